/*
 * Checks the helpers that turn the lines of a links file into a menu plan and an address. They
 * split a line on its bars into tag and caption and group captions under "i" lines. They find the
 * address of the first "s" line with a caption, decide which addresses may be opened, and shorten
 * captions for menus. The tests also read a file written in Windows-1251 bytes, the web addresses
 * kept in the settings and the help file chosen for a language offset. Only
 * readsBytesAsWindows1251 and shippedFiles touch files, and webAddresses resets the settings file
 * before it reads.
 */
#include "common/TSettingsStore.h"
#include "skarvel/app/LinksFile.h"
#include "tests/support/TestSupport.h"

#include <QtTest>

using namespace LinksFile;

class TestLinksFile : public QObject
{
    Q_OBJECT

private slots:
    // The tag is the text before the first bar and the caption is the text between the first and
    // second bar; any further bars stay in the address. A line with no bar is all tag and has an
    // empty caption, and blanks around fields are kept, not trimmed.
    void fields_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("caption");
        QTest::newRow("item") << "s|Газета|http://a/b" << "s" << "Газета";
        QTest::newRow("bars in the address") << "s|Газета|http://a/?x=1|2" << "s" << "Газета";
        // A line with a single bar still yields its caption; only the address is absent.
        QTest::newRow("no second bar") << "s|Газета" << "s" << "Газета";
        QTest::newRow("no bar") << "просто текст" << "просто текст" << "";
        QTest::newRow("blanks kept") << " s | Газета |x" << " s " << " Газета ";
        QTest::newRow("empty caption") << "s||x" << "s" << "";
    }
    void fields()
    {
        QFETCH(QString, line);
        QFETCH(QString, tag);
        QFETCH(QString, caption);
        QCOMPARE(TagOf(line), tag);
        QCOMPARE(CaptionOf(line), caption);
    }

    // An "s" line before any "i" line is a loose item, and each "i" line opens a group whose
    // caption is everything after its first bar, later bars included. "s" and "u" lines alike
    // become items of the current group, while empty and blank-only lines are skipped.
    void menuPlan()
    {
        const TLinksMenuPlan plan = PlanMenu({
            "s|До групп|http://loose",
            "i|Новости",
            "s|Газета|http://paper",
            "",
            "   ",
            "u|Без адреса",
            "i|Погода | и климат",
            "s|Прогноз |http://weather",
            "i|",
            "i",
            "без черты",
        });
        QCOMPARE(plan.looseItems, QStringList({"До групп"}));
        QCOMPARE(plan.groups.size(), 4);
        QCOMPARE(plan.groups[0].caption, QString("Новости"));
        QCOMPARE(plan.groups[0].items, QStringList({"Газета", "Без адреса"}));
        QCOMPARE(plan.groups[1].caption, QString("Погода | и климат"));
        QCOMPARE(plan.groups[1].items, QStringList({"Прогноз "}));
        // Both "i|" and a bare "i" open a group with an empty caption. The last line has no bar
        // and so no known tag, yet it still counts as an item of the current group, with an empty
        // caption.
        QCOMPARE(plan.groups[2].caption, QString());
        QCOMPARE(plan.groups[3].caption, QString());
        QCOMPARE(plan.groups[3].items, QStringList({""}));
    }

    // FindAddress goes through the lines in order and stops at the first "s" line whose caption
    // equals the given one exactly. Case and trailing blanks count, while "u" lines and the group
    // a line sits in are ignored. The address is the rest of the line after the second bar, bars
    // included; an "s" line with no second bar is still found, with an empty address.
    void findAddress_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("address");
        QTest::newRow("first s line wins") << "Газета" << true << "http://first";
        QTest::newRow("case counts") << "газета" << false << "";
        QTest::newRow("trailing blank must match") << "Прогноз " << true << "http://weather";
        QTest::newRow("without the blank") << "Прогноз" << false << "";
        QTest::newRow("only s lines open") << "Без адреса" << false << "";
        QTest::newRow("rest of the line") << "С чертой" << true << "http://a/?q=1|2";
        QTest::newRow("no address field") << "Пусто" << true << "";
    }
    void findAddress()
    {
        QFETCH(QString, caption);
        QFETCH(bool, found);
        QFETCH(QString, address);
        const QStringList lines = {
            "i|Новости", "u|Газета|http://u-line", "s|Газета|http://first", "i|Ещё", "s|Газета|http://second",
            "s|Прогноз |http://weather", "u|Без адреса|http://u", "s|С чертой|http://a/?q=1|2", "s|Пусто",
        };
        QString got;
        // got starts empty, and the rows expecting no match show that it stays empty.
        QCOMPARE(FindAddress(lines, caption, &got), found);
        QCOMPARE(got, address);
    }

    // Only http and https addresses with a host, and mailto, are openable, whatever their case and
    // surrounding blanks. Local paths, file and javascript addresses, an empty string and control
    // bytes are refused.
    void openable_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("openable");
        QTest::newRow("http") << "http://tv.example/" << true;
        QTest::newRow("https, blanks around") << "  https://tv.example/a?b=c  " << true;
        QTest::newRow("HTTP upper case") << "HTTP://tv.example/" << true;
        QTest::newRow("cyrillic path") << "https://tv.example/программа" << true;
        QTest::newRow("mail") << "mailto:someone@example.org" << true;
        QTest::newRow("local program") << "/usr/bin/xterm" << false;
        QTest::newRow("file url") << "file:///usr/bin/xterm" << false;
        QTest::newRow("windows program") << "C:\\Windows\\calc.exe" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("http without host") << "http:/etc/passwd" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("binary") << QString::fromLatin1("\x01\x02\xff") << false;
    }
    void openable()
    {
        QFETCH(QString, address);
        QFETCH(bool, openable);
        QUrl url;
        QCOMPARE(IsOpenableAddress(address, &url), openable);
        // The url is filled only when the address is accepted, so a refused address leaves it
        // empty.
        QCOMPARE(url.isEmpty(), !openable);
    }

    // MenuText doubles an ampersand so the menu shows it instead of taking it as a shortcut mark.
    // It turns tabs and control characters into blanks and cuts a long caption to 80 characters,
    // the last being an ellipsis.
    void menuText()
    {
        QCOMPARE(MenuText("Tom & Jerry"), QString("Tom && Jerry"));
        QCOMPARE(MenuText("a\tb\x01" "c"), QString("a b c"));
        const QString shown = MenuText(QString(5000, QChar(u'Ж')));
        QCOMPARE(shown.size(), 80);
        QVERIFY(shown.endsWith(QChar(0x2026)));
    }

    // The bytes are two Cyrillic lines converted to Windows-1251, a line of a NUL, two high bytes
    // and a bar, and a line of 100000 letters. ReadLines keeps all four lines and decodes the
    // first back to the original text. The plan has one group of three items: the "s" line, the
    // byte line and the long line.
    void readsBytesAsWindows1251()
    {
        TTempProgramDir dir;
        QByteArray bytes = Cp1251Lines({"i|Новости", "s|Газета|http://paper"});
        bytes += QByteArray("\x00\xff\x98|\n", 5) + QByteArray(100000, 'x') + "\n";
        dir.Write("links", bytes);
        QStringList lines;
        QString error;
        QVERIFY(ReadLines("links", &lines, &error));
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[0], QString("i|Новости"));
        const TLinksMenuPlan plan = PlanMenu(lines);
        QCOMPARE(plan.groups.size(), 1);
        QCOMPARE(plan.groups[0].items.size(), 3);
    }

    // With an empty settings file the default addresses apply. Once set, the site and subscription
    // values are joined to page paths without doubling a slash, and the feedback value becomes a
    // mailto address. A site value of blanks only counts as unset.
    void webAddresses()
    {
        ResetSettingsFile();
        TSettingsStore settings;
        TWebAddresses a = ReadWebAddresses(settings);
        QCOMPARE(a.site, DefaultWebAddresses().site);
        QVERIFY(a.HomePage().endsWith("/tv/skarvel.html"));
        QVERIFY(settings.WriteText("Main", SiteSetting, "http://my.site/"));
        QVERIFY(settings.WriteText("Main", SubscriptionSetting, "http://jokes.site"));
        QVERIFY(settings.WriteText("Main", FeedbackSetting, "me@my.site"));
        a = ReadWebAddresses(settings);
        QCOMPARE(a.HomePage(), QString("http://my.site/tv/skarvel.html"));
        QCOMPARE(a.SitePage("/anekdot/"), QString("http://my.site/anekdot/"));
        QCOMPARE(a.SubscriptionPage("/index.cgi"), QString("http://jokes.site/index.cgi"));
        QCOMPARE(a.FeedbackUrl(), QString("mailto:me@my.site"));
        QVERIFY(settings.WriteText("Main", SiteSetting, "  "));
        QCOMPARE(ReadWebAddresses(settings).site, DefaultWebAddresses().site);
    }

    // The links file shipped with the program, in the directory named by SKARVEL_TEST_PROGRAM_DIR,
    // must start with a group, have at least two groups and no loose items. Every item must
    // resolve to an openable address.
    void shippedFiles()
    {
        const QDir program(qEnvironmentVariable("SKARVEL_TEST_PROGRAM_DIR"));
        QStringList lines;
        QString error;
        QVERIFY2(ReadLines(program.filePath(FileName), &lines, &error), qPrintable(error));
        const TLinksMenuPlan plan = PlanMenu(lines);
        QVERIFY(plan.looseItems.isEmpty());
        QVERIFY(plan.groups.size() >= 2);
        QCOMPARE(plan.groups[0].caption, QString("Телеканалы"));
        for (const TLinkGroup &group : plan.groups)
            for (const QString &caption : group.items) {
                QString address;
                QUrl url;
                QVERIFY2(FindAddress(lines, caption, &address) && IsOpenableAddress(address, &url),
                         qPrintable(caption));
            }
        // Offset 200 picks the Russian help page and 0 the English one, as helpFollowsTheLanguage
        // checks; both must exist in the program directory.
        for (int offset : {0, 200})
            QVERIFY(QFile::exists(program.filePath(HelpFileFor(offset))));
    }

    void helpFollowsTheLanguage()
    {
        QCOMPARE(HelpFileFor(200), QString("help/skarvel-ru.html"));
        QCOMPARE(HelpFileFor(0), QString("help/skarvel-en.html"));
    }
};

// QTEST_GUILESS_MAIN is enough here, since none of these helpers builds a widget.
QTEST_GUILESS_MAIN(TestLinksFile)
#include "test_linksfile.moc"
