// The main window's start-up and the single instance, on real files.
#include "common/TSettingsStore.h"
#include "skarvel/widgets/TDialogs.h"
#include "skarvel/app/TSkarvelApp.h"
#include "skarvel/net/TInstanceBeacon.h"
#include "tests/support/WindowPanels.h"
#include "common/TTextTable.h"
#include "tests/support/TStoreBuilder.h"
#include "tests/support/TestSupport.h"
#include "common/WeekNaming.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QLineEdit>
#include <QTimer>
#include <QLocalSocket>
#include <QLockFile>
#include <QSignalSpy>
#include <QProcess>
#include <QRadioButton>
#include <QSettings>
#include <QStackedWidget>
#include <QToolButton>
#include <QtTest>

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    // Unlike the links tests no language is written here, so the first-run test can check that
    // start-up writes one.
    void init()
    {
        ResetSettingsFile();
        TDialogs::SetRecordOnly(true);
        TDialogs::ClearShown();
    }

    void firstRunCreatesTheMarkersAndShowsSettings()
    {
        // An empty folder has neither marker file, so this start is a first run.
        TTempProgramDir dir;
        {
            TSkarvelForm form;
            // Both markers are created empty; the relative QFile::exists calls find them, so the
            // temp folder is the current directory while the form runs.
            QCOMPARE(dir.Read("dats.dat"), QByteArray());
            QCOMPARE(dir.Read("ag_news.dat"), QByteArray());
            QVERIFY(QFile::exists("dats.dat") && QFile::exists("ag_news.dat"));
            QCOMPARE(form.PanelStack->currentWidget(), form.Panel4);
            QVERIFY(form.FlatSpeedButton13->isChecked());
            // With no weeks listed, the week combo box is empty and disabled.
            QCOMPARE(form.FlatComboBox1->count(), 0);
            QVERIFY(!form.FlatComboBox1->isEnabled());
            QVERIFY(TDialogs::Shown().isEmpty());
        }
        // The store is read only after the form is destroyed, so what it holds is what the first
        // run left behind.
        TSettingsStore store;
        QVERIFY(store.Contains("Main", "Lang"));
        QCOMPARE(store.ReadText("Proxy", "port"), QString("0"));
        // Passing "x" as the default tells a stored empty value apart from a missing key.
        QCOMPARE(store.ReadText("Main", "lastdate", "x"), QString());
    }

    // A read error of the week list or of the week's channel index ends the
    // start-up at that step: reported once, and no later step runs.
    void readErrorStopsTheStartUp_data()
    {
        QTest::addColumn<QString>("unreadable");
        QTest::newRow("week list") << "dats.dat";
        QTest::newRow("channel index") << "05012004/aplp.dat";
    }
    void readErrorStopsTheStartUp()
    {
        QFETCH(QString, unreadable);
        TTempProgramDir dir;
        dir.Write("ag_news.dat", "");
        // In the "channel index" row dats.dat lists the week so start-up gets as far as aplp.dat;
        // in the "week list" row it is left out and the folder made below takes its place.
        if (unreadable != "dats.dat")
            dir.WriteLines("dats.dat", {"05.01.2004"});
        // A selection line that a start running to the end would show in the selections view.
        dir.WriteLines("05012004/selpn", {"20:00 Фильм - Канал 1"});
        // A folder where the file belongs: it exists but cannot be read.
        QVERIFY(QDir().mkpath(dir.FilePath(unreadable)));
        TSkarvelForm form;
        QCOMPARE(TDialogs::Shown().size(), 1);
        // The message names the file by its last part only, "dats.dat" or "aplp.dat".
        QVERIFY2(TDialogs::Shown().first().contains(QFileInfo(unreadable).fileName()),
                 qPrintable(TDialogs::Shown().first()));
        // Neither the selection lists nor the selections view of step 12.
        QVERIFY(form.Panel2->SelectionViews[0]->toPlainText().isEmpty());
        QVERIFY(!form.Panel2->FlatSpeedButton9->isChecked());
    }

    void lostMarkerMakesAFirstRunAgainKeepingTheWeeks()
    {
        TTempProgramDir dir;
        // dats.dat without ag_news.dat: the missing marker alone makes this a first run.
        dir.WriteLines("dats.dat", {"05.01.2004"});
        {
            TSettingsStore store;
            store.WriteText("Main", "lastdate", "05.01.2004");
            store.WriteFlag("Proxy", "proxy", true);
        }
        TSkarvelForm form;
        // The week list still holds its week, exactly as "05.01.2004\r\n".
        QCOMPARE(dir.Read("dats.dat"), QByteArray("05.01.2004\r\n"));
        QVERIFY(QFile::exists("ag_news.dat"));
        QCOMPARE(form.PanelStack->currentWidget(), form.Panel4);
        TSettingsStore store;
        // The settings written before the start are reset, though: lastdate is empty and the proxy
        // flag is false even when read with a default of true.
        QCOMPARE(store.ReadText("Main", "lastdate", "x"), QString());
        QVERIFY(!store.ReadFlag("Proxy", "proxy", true));
    }

    // Keyboard users: Enter presses the focused button as Space does, and Tab
    // leaves the Now list, which stays editable.
    void enterPressesTheFocusedButton_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }
    void enterPressesTheFocusedButton()
    {
        QFETCH(int, key);
        TTempProgramDir dir;
        // An empty week list plus ag_news.dat is a normal start on the viewing panel, so the
        // settings panel is reached only if the key press works.
        dir.Write("dats.dat", "");
        dir.Write("ag_news.dat", "");
        TSkarvelForm form;
        form.show();
        // Key events go to the focused widget, which needs the window to be active first.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.FlatSpeedButton13->setFocus();
        QTRY_VERIFY(form.FlatSpeedButton13->hasFocus());
        // For every row the key must press the button and switch PanelStack to the settings panel.
        QTest::keyClick(form.FlatSpeedButton13, Qt::Key(key));
        QTRY_COMPARE(form.PanelStack->currentWidget(), form.Panel4);
    }

    void tabLeavesTheNowList()
    {
        TTempProgramDir dir;
        // The Now list shows this week's listings.
        const QString week = WeekNaming::MondayOf(QDate::currentDate()).toString("dd.MM.yyyy");
        // Entries at 00:01 and 23:59 sit at the two ends of the day.
        TStoreBuilder(dir).Markers().Week(week).Channel("Канал 1", "k1.txt", {"", "00:01 Ночь", "23:59 Вечер"});
        TSkarvelForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // FlatSpeedButton31 brings up the Now list, RichEdit17.
        form.Panel2->FlatSpeedButton31->click();
        QTextEdit *now = form.Panel2->RichEdit17;
        QVERIFY(now->isVisible() && !now->isReadOnly());
        now->setFocus();
        QTRY_VERIFY(now->hasFocus());
        const QString before = now->toPlainText();
        QTest::keyClick(now, Qt::Key_Tab);
        QTRY_VERIFY(!now->hasFocus());
        // Tab moved the focus instead of inserting a tab character, so the text is unchanged.
        QCOMPARE(now->toPlainText(), before);
    }

    void normalStartShowsTheViewingPanel()
    {
        TTempProgramDir dir;
        dir.Write("dats.dat", "");
        dir.Write("ag_news.dat", "");
        TSkarvelForm form;
        QCOMPARE(form.PanelStack->currentWidget(), form.Panel2);
        QVERIFY(form.FlatComboBox1->isEnabled());
        // The start builds the first screen and the settings panel only.
        QVERIFY(!form.Panel6.IsBuilt() && !form.Panel5.IsBuilt() && !form.Panel10.IsBuilt());
    }

    void laterPanelsKeepTheWindowSize_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("rus") << "rus";
        QTest::newRow("eng") << "eng";
    }

    // A panel built when first reached fits the window as it is: reaching it
    // at the smallest size does not grow the window, and the window's minimum
    // still holds every panel.
    void laterPanelsKeepTheWindowSize()
    {
        QFETCH(QString, language);
        TTempProgramDir dir;
        dir.Write("dats.dat", "");
        dir.Write("ag_news.dat", "");
        // The language is written before the form is built, since the captions and therefore the
        // widths differ between the two rows.
        WriteSetting("Main", "Lang", language);
        TSkarvelForm form;
        form.show();
        // Starting at the minimum size makes any growth caused by a later panel show up as a
        // change of size.
        form.resize(form.minimumSize());
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QSize size = form.size();
        for (QToolButton *b :
             {form.FlatSpeedButton12, form.FlatSpeedButton13, form.FlatSpeedButton14, form.FlatSpeedButton36}) {
            // processEvents lets the layout settle after a panel is built before the size is
            // compared.
            b->click();
            QCoreApplication::processEvents();
            QCOMPARE(form.size(), size);
            // The hint of the window with the new panel must fit inside the minimum fixed at
            // start, or the user could shrink the window below what the panel needs.
            const QSize needed = form.minimumSizeHint();
            QVERIFY2(needed.width() <= form.minimumWidth() && needed.height() <= form.minimumHeight(),
                     qPrintable(b->objectName()));
        }
    }

    void closingWhileTheSettingsAreSavedLosesNothingAndDoesNotCrash()
    {
        TTempProgramDir dir;
        dir.Write("dats.dat", "");
        dir.Write("ag_news.dat", "");
        TSkarvelForm form;
        // Turns the proxy on and fills in host, port and a password, so the save has several
        // values to write.
        form.Panel4->ProxyGroup->CheckBox1->click();
        form.Panel4->ProxyGroup->Edit1->setText("proxy.local");
        form.Panel4->ProxyGroup->Edit2->setText("3128");
        form.Panel4->ProxyGroup->CheckBox2->click();
        form.Panel4->ProxyGroup->CheckBox3->setChecked(true);
        form.Panel4->ProxyGroup->Edit4->setText("secret");
        // The password store's wait lets the close in; the rest of the save must notice.
        QTimer::singleShot(0, &form, &QWidget::close);
        form.Panel4->FlatSpeedButton24Click();
        // The save noticed the close, yet the host typed before it still reached the store.
        QVERIFY(form.Transfer().WindowClosing());
        QCOMPARE(TSettingsStore().ReadText("Proxy", "host"), QString("proxy.local"));
    }

    // Every text of the table that names a control lands on exactly one
    // control of the window, in both languages. The links menu's items come
    // with the links menu.
    void captionReachesExactlyOneControl_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("detailId");
        QTest::addColumn<QString>("property");
        // Each row gives an object name, its text id in the table and the property that carries
        // the text; Edit1 to Edit4 carry the text of their label as accessibleName, so Label4 and
        // Edit1 share id 37.
        const struct { const char *control; int id; const char *property; } captions[] = {
            {"FlatSpeedButton11", 2, "text"},   {"FlatSpeedButton12", 3, "text"},  {"FlatSpeedButton13", 4, "text"},
            {"FlatSpeedButton14", 5, "text"},   {"FlatSpeedButton19", 6, "text"},  {"FlatSpeedButton20", 7, "text"},
            {"FlatSpeedButton27", 10, "text"},  {"FlatSpeedButton15", 11, "text"}, {"FlatSpeedButton16", 12, "text"},
            {"FlatSpeedButton17", 13, "text"},  {"FlatSpeedButton18", 14, "text"}, {"FlatCheckBox1", 15, "text"},
            {"FlatCheckBox2", 16, "text"},      {"FlatCheckBox3", 17, "text"},     {"FlatCheckBox4", 18, "text"},
            {"FlatCheckBox5", 19, "text"},      {"FlatCheckBox6", 20, "text"},     {"FlatCheckBox7", 21, "text"},
            {"FlatButton1", 22, "text"},        {"FlatSpeedButton1", 23, "text"},  {"FlatSpeedButton2", 24, "text"},
            {"FlatSpeedButton3", 25, "text"},   {"FlatSpeedButton4", 26, "text"},  {"FlatSpeedButton5", 27, "text"},
            {"FlatSpeedButton6", 28, "text"},   {"FlatSpeedButton7", 29, "text"},  {"FlatSpeedButton8", 30, "text"},
            {"FlatSpeedButton9", 31, "text"},   {"FlatSpeedButton31", 32, "text"}, {"FlatSpeedButton22", 33, "text"},
            {"FlatSpeedButton23", 34, "text"},  {"FlatSpeedButton24", 35, "text"}, {"GroupBox1", 36, "title"},
            {"Label4", 37, "text"},             {"Edit1", 37, "accessibleName"},   {"Label5", 38, "text"},
            {"Edit2", 38, "accessibleName"},    {"Label6", 39, "text"},            {"Edit3", 39, "accessibleName"},
            {"Label7", 40, "text"},             {"Edit4", 40, "accessibleName"},   {"CheckBox1", 41, "text"},
            {"CheckBox2", 42, "text"},          {"CheckBox3", 43, "text"},         {"Label1", 44, "text"},
            {"N1", 48, "title"},                {"N5", 52, "text"},                {"N6", 53, "title"},
            {"GroupBox2", 56, "title"},         {"RadioButton1", 57, "text"},      {"RadioButton2", 58, "text"},
            {"N14", 81, "title"},               {"FlatSpeedButton29", 83, "text"}, {"FlatSpeedButton28", 84, "text"},
            {"FlatSpeedButton32", 85, "text"},  {"FlatSpeedButton30", 86, "text"}, {"Label16", 88, "text"},
            {"Label17", 89, "text"},            {"FlatSpeedButton34", 90, "text"}, {"FlatSpeedButton33", 91, "text"},
            {"Label15", 92, "text"},            {"FlatCheckBox8", 93, "text"},     {"Label8", 94, "text"},
            {"Label14", 95, "text"},            {"Label13", 96, "text"},           {"Label9", 97, "text"},
            {"Label10", 98, "text"},            {"Label11", 99, "text"},           {"Label12", 100, "text"},
            {"FlatSpeedButton10", 101, "text"},
        };
        // Row names join control and id, e.g. "Label4 37" and "Edit1 37".
        for (const auto &c : captions)
            QTest::addRow("%s %d", c.control, c.id) << QString(c.control) << c.id << 0 << QString(c.property);
        // Views without a caption are named for screen readers: "Selected: Monday".
        const struct { const char *control; int id; int detailId; } views[] = {
            {"RichEdit2", 15, 0},   {"RichEdit3", 16, 0},   {"RichEdit4", 17, 0},   {"RichEdit5", 18, 0},
            {"RichEdit6", 19, 0},   {"RichEdit7", 20, 0},   {"RichEdit8", 21, 0},   {"RichEdit9", 31, 15},
            {"RichEdit10", 31, 16}, {"RichEdit11", 31, 17}, {"RichEdit12", 31, 18}, {"RichEdit13", 31, 19},
            {"RichEdit14", 31, 20}, {"RichEdit15", 31, 21}, {"RichEdit16", 31, 101}, {"RichEdit17", 32, 0},
        };
        // A detailId of 0 means the name is text id alone; otherwise it is both texts joined by ":
        // ", e.g. RichEdit9 gets text 31, ": " and text 15.
        for (const auto &v : views)
            QTest::addRow("%s %d", v.control, v.id) << QString(v.control) << v.id << v.detailId
                                                    << QString("accessibleName");
    }

    void captionReachesExactlyOneControl()
    {
        QFETCH(QString, control);
        QFETCH(int, id);
        QFETCH(int, detailId);
        QFETCH(QString, property);
        TTempProgramDir dir;
        dir.Write("dats.dat", "");
        dir.Write("ag_news.dat", "");
        TSkarvelForm form;
        QList<QObject *> found;
        // English first, then Russian, so each caption must follow a switch of language, not just
        // the first build.
        for (const char *language : {"RadioButton2", "RadioButton1"}) {
            form.Panel4->findChild<QRadioButton *>(language)->setChecked(true);
            if (found.isEmpty()) {
                // The panels built when first reached are reached after the
                // switch: they come up in the language in force.
                form.Panel6.get();
                form.Panel5.get();
                form.Panel10.get();
                // The lookup runs once, after the lazily built panels exist, and must find exactly
                // one object in the whole window; the same object is then checked in both
                // languages.
                found = form.findChildren<QObject *>(control);
                QCOMPARE(found.size(), 1);
            }
            // TextOf reads the table in the language in force after the switch.
            const QString expected = detailId ? TextOf(id) + ": " + TextOf(detailId) : TextOf(id);
            QCOMPARE(found[0]->property(property.toLatin1().constData()).toString(), expected);
        }
    }

    // The values kept in section "fm" are named after their controls, so each
    // such name must belong to one control of the window only.
    void storedControlNamesAreUnique()
    {
        TTempProgramDir dir;
        dir.Write("dats.dat", "");
        dir.Write("ag_news.dat", "");
        QStringList names;
        {
            TSkarvelForm form;
            form.show();
            // Every panel reached, as a user going through them.
            form.Panel4.get();
            form.Panel6.get();
            form.Panel5.get();
            form.Panel10.get();
            form.close();
            // Each key in "fm" that holds an underscore yields the part before the first
            // underscore as a control name.
            QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "Plinvast", "skarvel");
            settings.beginGroup("fm");
            for (const QString &key : settings.childKeys())
                if (key.contains('_'))
                    names << key.section('_', 0, 0);
            for (const QString &name : std::as_const(names))
                QVERIFY2(form.findChildren<QObject *>(name).size() == 1, qPrintable(name));
        }
        // Sorted, the list pins the exact set; a control stored under two keys would appear twice
        // and fail the comparison.
        names.sort();
        QCOMPARE(names, QStringList({"CheckBox5", "FlatCheckBox12", "FlatCheckBox13", "RxSpinEdit1", "RxSpinEdit10",
                                     "RxSpinEdit2", "RxSpinEdit3", "RxSpinEdit4", "RxSpinEdit5", "RxSpinEdit6"}));
    }

    void secondInstanceEndsAtOnceWithoutWriting()
    {
        // The program's folder comes from the environment; the test is skipped when the program is
        // missing.
        const QString program = qEnvironmentVariable("SKARVEL_TEST_PROGRAM_DIR") + "/skarvel";
        if (!QFile::exists(program))
            QSKIP("the skarvel program is not built");
        // The test holds the instance lock itself, so the started program finds it taken.
        QLockFile first(InstanceLockPath("Skarvel24"));
        QVERIFY(first.tryLock(0));
        TTempProgramDir dir;
        QProcess second;
        second.setWorkingDirectory(dir.Path());
        second.start(program, {});
        // The second start must end on its own within 20 seconds, normally and with code 0.
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        // The temp folder stays empty: the second start wrote no markers or other files.
        QCOMPARE(QDir(dir.Path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    }

    // A second start asks the running window to come forward, then ends as
    // silently as before.
    void secondStartRaisesTheRunningWindow()
    {
        const QString program = qEnvironmentVariable("SKARVEL_TEST_PROGRAM_DIR") + "/skarvel";
        if (!QFile::exists(program))
            QSKIP("the skarvel program is not built");
        QLockFile first(InstanceLockPath("Skarvel24"));
        QVERIFY(first.tryLock(0));
        // The beacon listens under the instance name so the second start's request arrives here;
        // the spy counts ShowRequested.
        TInstanceBeacon beacon;
        QVERIFY(beacon.Listen("Skarvel24"));
        QSignalSpy asked(&beacon, &TInstanceBeacon::ShowRequested);
        TTempProgramDir dir;
        QProcess second;
        second.setWorkingDirectory(dir.Path());
        second.start(program, {});
        // QTRY keeps the event loop turning, which lets the beacon accept the connection while the
        // test waits.
        QTRY_COMPARE_WITH_TIMEOUT(asked.count(), 1, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 20000);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(QDir(dir.Path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    }

    // Only the one word counts; a peer that says anything else is let go.
    void beaconIgnoresOtherWords()
    {
        TInstanceBeacon beacon;
        QVERIFY(beacon.Listen("SkarvelBeaconTest"));
        QSignalSpy asked(&beacon, &TInstanceBeacon::ShowRequested);
        QLocalSocket other;
        other.connectToServer(TInstanceBeacon::SocketPath("SkarvelBeaconTest"));
        QVERIFY(other.waitForConnected(2000));
        // Any word but the expected one makes the beacon drop the peer, so the socket goes
        // unconnected and no signal is sent.
        other.write("quit\n");
        QTRY_COMPARE(other.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(asked.count(), 0);
        // With no listener under the name, AskToShow gives up within 500 ms and returns false.
        QVERIFY(!TInstanceBeacon::AskToShow("SkarvelNobodyListens", 500));
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
