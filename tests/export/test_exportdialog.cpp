/*
 * Drives the export dialog TForm3 through its widgets and checks what it writes into a temporary
 * program directory. Each test gets a fresh directory and an emptied TDialogs record. The
 * directory holds one week folder with three listed channels plus a times.dat. TDialogs::Shown()
 * then holds only the messages that test raised. TDialogs::QueueFile decides how the save step
 * ends: with a path, or with false for a cancel. The tests cover the fixed layout, ticking by
 * keyboard, refusals that write nothing, JTV or XMLTV output chosen by the file name, and the
 * modal Open path, which must delete the form once it closes.
 */
#include "common/Messages.h"
#include "skarvel/export/TForm3.h"
#include "skarvel/widgets/TDialogs.h"
#include "tests/support/TestSupport.h"

#include <QListWidget>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QXmlStreamReader>
#include <QtTest>

#include <zip.h>

namespace {

// Display names in aplp.dat order; the form is built from this list, so item i of CheckListBox1 is
// expected to read channels[i].
const QStringList channels = {"Первый канал", "Спорт", "Культура"};

// Each listing starts with a blank line that opens the week's first day, and the times.dat line
// shifts Спорт by one hour.
void writeWeek(const TTempProgramDir &dir)
{
    dir.WriteLines("05012004/aplp.dat", {"Первый канал:perviy.txt", "Спорт:sport.txt", "Культура:kultura.txt"});
    dir.WriteLines("05012004/perviy.txt", {"", "06:00 Новости", "23:00 Фильм"});
    dir.WriteLines("05012004/sport.txt", {"", "07:00 Матч"});
    dir.WriteLines("05012004/kultura.txt", {"", "08:00 Концерт"});
    // times.dat sits at the top level, so tests that expect no export compare the top-level file
    // list against this single name, since the week files live in the subfolder.
    dir.WriteLines("times.dat", {"Спорт|1|0"});
}

// Returns the entry names of a zip, or an empty list when libzip cannot open it; zip_discard
// closes the archive without writing, as it is only read.
QStringList zipNames(const QString &path)
{
    QStringList out;
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!z)
        return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i)
        out.append(QString::fromUtf8(zip_get_name(z, zip_uint64_t(i), ZIP_FL_ENC_GUESS)));
    zip_discard(z);
    return out;
}

// Ticks every item whose text is in names and unticks all others, so duplicate display names are
// ticked together; the shared-name test ticks one row directly for that reason.
void check(TForm3 &form, const QStringList &names)
{
    for (int i = 0; i < form.CheckListBox1->count(); ++i)
        form.CheckListBox1->item(i)->setCheckState(names.contains(form.CheckListBox1->item(i)->text())
                                                       ? Qt::Checked
                                                       : Qt::Unchecked);
}

} // namespace

class TestExportDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<TTempProgramDir> dir;

private slots:
    void init()
    {
        // A fresh directory and an emptied Shown() list per test keep messages and files from
        // leaking between tests.
        dir = std::make_unique<TTempProgramDir>();
        writeWeek(*dir);
        TDialogs::SetRecordOnly(true);
        TDialogs::ClearShown();
    }
    void cleanup() { dir.reset(); }

    void laidOutAsDesigned()
    {
        TForm3 form(channels, "05012004/");
        QCOMPARE(form.objectName(), QString("Form3"));
        QCOMPARE(form.windowTitle(), QString("Экспорт"));
        QCOMPARE(form.size(), QSize(297, 304));
        // Equal minimum and maximum sizes mean the dialog cannot be resized.
        QCOMPARE(form.minimumSize(), form.maximumSize());
        QCOMPARE(form.pos(), QPoint(281, 151));
        QCOMPARE(form.CheckListBox1->geometry(), QRect(8, 8, 281, 265));
        QCOMPARE(form.FlatSpeedButton1->geometry(), QRect(8, 280, 137, 17));
        QCOMPARE(form.FlatSpeedButton2->geometry(), QRect(152, 280, 137, 17));
        QCOMPARE(form.FlatSpeedButton1->text(), QString("Экспорт"));
        QCOMPARE(form.FlatSpeedButton2->text(), QString("Закрыть"));
        QCOMPARE(form.FlatSpeedButton1->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(form.font().pixelSize(), 11);
        QCOMPARE(form.CheckListBox1->count(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(form.CheckListBox1->item(i)->text(), channels[i]);
            QCOMPARE(form.CheckListBox1->item(i)->checkState(), Qt::Unchecked);
        }
        QVERIFY(!form.CheckListBox1->accessibleName().isEmpty());
        // findChild by name only succeeds if the widgets carry exactly these objectName values.
        for (const char *name : {"CheckListBox1", "FlatSpeedButton1", "FlatSpeedButton2"})
            QVERIFY2(form.findChild<QWidget *>(name), name);
    }

    void keyboardChecksAChannel()
    {
        TForm3 form(channels, "05012004/");
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.CheckListBox1->setFocus();
        // Row 1 is Спорт; Space toggles the current item's check state, so CheckedChannels returns
        // that single name.
        form.CheckListBox1->setCurrentRow(1);
        QTest::keyClick(form.CheckListBox1, Qt::Key_Space);
        QCOMPARE(form.CheckedChannels(), QStringList({"Спорт"}));
    }

    void nothingChecked()
    {
        TForm3 form(channels, "05012004/");
        // No channel is ticked, so the click only raises the prompt and no export file appears
        // beside times.dat.
        form.FlatSpeedButton1->click();
        QCOMPARE(TDialogs::Shown(), QStringList({"Отметьте каналы, которые нужно экспортировать."}));
        QCOMPARE(QDir(dir->Path()).entryList(QDir::Files), QStringList({"times.dat"}));
    }

    void exportsTheCheckedChannels_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        // The chosen name's extension picks the format: .zip gives JTV, a name with no extension
        // gets .zip appended, and .XML in capitals still gives XMLTV.
        QTest::newRow("JTV") << "week.zip" << "week.zip";
        QTest::newRow("JTV, extension added") << "week" << "week.zip";
        QTest::newRow("XMLTV") << "week.XML" << "week.XML";
    }
    void exportsTheCheckedChannels()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        TForm3 form(channels, "05012004/");
        form.show();
        check(form, {"Первый канал", "Культура"});
        TDialogs::QueueFile(true, dir->FilePath(chosen));
        form.FlatSpeedButton1->click();
        QVERIFY(form.isVisible()); // an export does not close the dialog
        QVERIFY(QFile::exists(dir->FilePath(written)));
        // Exactly one message, opening with the count of exported channels.
        QCOMPARE(TDialogs::Shown().size(), 1);
        QVERIFY2(TDialogs::Shown()[0].startsWith(Messages::Say("Channels exported: 2", "Экспортировано каналов: 2")), qPrintable(TDialogs::Shown()[0]));
        if (written.endsWith(".zip")) {
            // Two ticked channels give one .pdt and one .ndx each, so four entries.
            QCOMPARE(zipNames(dir->FilePath(written)).size(), 4);
        } else {
            QFile f(dir->FilePath(written));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QXmlStreamReader xml(&f);
            QStringList names;
            // Collects the text of every display-name element; the XMLTV file must name exactly
            // the ticked channels, in list order.
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isStartElement() && xml.name() == u"display-name")
                    names.append(xml.readElementText());
            }
            QVERIFY(!xml.hasError());
            QCOMPARE(names, QStringList({"Первый канал", "Культура"}));
        }
    }

    // The dialog exports the ticked line, not the first channel of its name.
    void sharedDisplayNameExportsTheTickedChannel()
    {
        // Rows 0 and 2 share the name Спорт but point to different files; ticking row 2 must
        // export sport2.txt's Гонка and not sport.txt's Матч.
        dir->WriteLines("05012004/aplp.dat", {"Спорт:sport.txt", "Культура:kultura.txt", "Спорт:sport2.txt"});
        dir->WriteLines("05012004/sport2.txt", {"", "09:00 Гонка"});
        TForm3 form({"Спорт", "Культура", "Спорт"}, "05012004/");
        form.CheckListBox1->item(2)->setCheckState(Qt::Checked);
        TDialogs::QueueFile(true, dir->FilePath("week.xml"));
        form.FlatSpeedButton1->click();
        QFile f(dir->FilePath("week.xml"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray xml = f.readAll();
        QVERIFY2(xml.contains("Гонка"), xml.constData());
        QVERIFY2(!xml.contains("Матч"), xml.constData());
    }

    void cancelledFileDialogWritesNothing()
    {
        TForm3 form(channels, "05012004/");
        check(form, {"Спорт"});
        // A cancelled save shows no message and writes no file.
        TDialogs::QueueFile(false);
        form.FlatSpeedButton1->click();
        QVERIFY(TDialogs::Shown().isEmpty());
        QCOMPARE(QDir(dir->Path()).entryList(QDir::Files), QStringList({"times.dat"}));
    }

    void unreadableChannelIsReportedBeforeAnyFileIsChosen()
    {
        // Deleting sport.txt leaves Спорт without a listing; no save answer is queued, and the
        // single message must name the missing file.
        QFile::remove(dir->FilePath("05012004/sport.txt"));
        TForm3 form(channels, "05012004/");
        check(form, {"Первый канал", "Спорт"});
        form.FlatSpeedButton1->click();
        QCOMPARE(TDialogs::Shown().size(), 1);
        QVERIFY2(TDialogs::Shown()[0].contains("sport.txt"), qPrintable(TDialogs::Shown()[0]));
        QCOMPARE(QDir(dir->Path()).entryList(QDir::Files), QStringList({"times.dat"}));
    }

    void badConverterSettingsAreReported()
    {
        // An unparsable TimeZone in txt2jtv.ini must stop the export with one message naming the
        // key; no save answer is queued here either.
        dir->Write("txt2jtv.ini", "[JTV]\nTimeZone=somewhere\n");
        TForm3 form(channels, "05012004/");
        check(form, {"Спорт"});
        form.FlatSpeedButton1->click();
        QCOMPARE(TDialogs::Shown().size(), 1);
        QVERIFY2(TDialogs::Shown()[0].contains("TimeZone"), qPrintable(TDialogs::Shown()[0]));
    }

    void emptyWeek()
    {
        // An empty channel list still builds the dialog, just with no rows.
        TForm3 form({}, "05012004/");
        QCOMPARE(form.CheckListBox1->count(), 0);
    }

    void openIsModalAndDestroysTheDialog()
    {
        QWidget owner;
        owner.show();
        QPointer<TForm3> seen;
        QString title;
        // The zero-delay timer fires once Open's modal loop is running; it takes the active modal
        // widget, records its title, checks its parent and presses Закрыть to end the loop.
        QTimer::singleShot(0, this, [&] {
            seen = qobject_cast<TForm3 *>(QApplication::activeModalWidget());
            if (!seen)
                return;
            title = seen->windowTitle();
            QCOMPARE(seen->parentWidget(), &owner);
            seen->FlatSpeedButton2->click();
        });
        TForm3::Open(&owner, channels, "05012004/");
        // Open gives the form its own title, unlike the plain constructor's Экспорт.
        QCOMPARE(title, QString("Экспорт в JTV"));
        // The QPointer turning null shows the form was deleted after closing, not merely hidden.
        QVERIFY(seen.isNull());
        QVERIFY(owner.findChildren<TForm3 *>().isEmpty());
    }
};

QTEST_MAIN(TestExportDialog)
#include "test_exportdialog.moc"
