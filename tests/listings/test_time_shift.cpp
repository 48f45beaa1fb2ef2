// The time-shift table writer and the editor on the settings panel.
#include "common/TClock.h"
#include "common/TextFile.h"
#include "skarvel/store/TimeShift.h"
#include "skarvel/store/WeekStore.h"
#include "skarvel/widgets/TDialogs.h"
#include "tests/support/WindowPanels.h"
#include "tests/support/TestSupport.h"

#include <QFrame>
#include <QListWidget>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

// Qt test object for storing channel time shifts and for the shift editor on Panel4. Each private
// slot runs as one test, and a slot ending in _data feeds rows to the slot of the same name. Every
// test builds its own temporary program directory, so no test sees another's times.dat.
class TestTimeShift : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives whether times.dat exists first, its exact bytes, the channel, the hours and
    // minutes to store, and the exact bytes expected afterwards. Together the rows fix the rules:
    // every line keyed by the name is rewritten where it stands, other lines keep their order, and
    // a name with no line is appended at the end.
    void storeShift_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("hours");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("first save creates the file")
            << false << QByteArray() << "Канал 1" << -1 << 0 << Cp1251Lines({"Канал 1|-1|0"});
        QTest::newRow("empty file") << true << QByteArray() << "Канал 1" << 2 << 5 << Cp1251Lines({"Канал 1|2|5"});
        QTest::newRow("two lines for one channel both replaced")
            << true << Cp1251Lines({"Канал 1|1|0", "Другой|2|0", "Канал 1|3|0"}) << "Канал 1" << -2 << 30
            << Cp1251Lines({"Канал 1|-2|30", "Другой|2|0", "Канал 1|-2|30"});
        QTest::newRow("case-sensitive names") << true << Cp1251Lines({"канал 1|5|0"}) << "Канал 1" << 1 << -30
                                              << Cp1251Lines({"канал 1|5|0", "Канал 1|1|-30"});
        // The input mixes "\r\n" and bare "\n" and has no final break. The expected bytes end
        // every line with "\r\n", so rewriting makes all line endings the same and keeps a line
        // with no bars unchanged.
        QTest::newRow("other lines kept in order")
            << true << QByteArray("B|1|0\r\nbare line\nA|2|0") << "A" << 0 << 0
            << QByteArray("B|1|0\r\nbare line\r\nA|0|0\r\n");
        // A line holding only the name still counts as that channel's line and gains both numbers.
        QTest::newRow("a line that is only the name") << true << Cp1251Lines({"Канал 1", "X|1|1"}) << "Канал 1" << 3
                                                      << 0 << Cp1251Lines({"Канал 1|3|0", "X|1|1"});
        // Matching is by name alone, so non-numeric fields are overwritten rather than refused.
        QTest::newRow("matching line with no numbers") << true << Cp1251Lines({"Канал 1|x|y"}) << "Канал 1" << 23
                                                       << 59 << Cp1251Lines({"Канал 1|23|59"});
    }
    void storeShift()
    {
        QFETCH(bool, exists);
        QFETCH(QByteArray, before);
        QFETCH(QString, name);
        QFETCH(int, hours);
        QFETCH(int, minutes);
        TTempProgramDir dir;
        if (exists)
            dir.Write("times.dat", before);
        // A stale work file, even a link, is replaced and never written through.
        dir.Write("elsewhere", "keep");
        QVERIFY(QFile::link("elsewhere", dir.FilePath("times.tmp")));
        QString error;
        QVERIFY2(TimeShift::StoreShift(name, hours, minutes, &error), qPrintable(error));
        QTEST(dir.Read("times.dat"), "after");
        // isSymLink is checked besides exists because a link whose target was removed would report
        // exists as false while still being there.
        QVERIFY(!QFileInfo::exists(dir.FilePath("times.tmp")) && !QFileInfo(dir.FilePath("times.tmp")).isSymLink());
        QCOMPARE(dir.Read("elsewhere"), QByteArray("keep"));
        // Reading back through LookupShift checks that the stored line is one the reader accepts,
        // not just the expected bytes.
        WeekStore::TShift shift;
        QVERIFY(WeekStore::LookupShift(name, &shift, &error));
        QCOMPARE(shift.hours, hours);
        QCOMPARE(shift.minutes, minutes);
    }

    // Each name would break the table if stored: a bar or a line break would split the line, and ✓
    // has no code in the file's code page.
    void unstorableNamesAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("bar") << "X|Y";
        QTest::newRow("line break") << "X\nY";
        QTest::newRow("outside the code page") << "Канал ✓";
    }
    void unstorableNamesAreRefused()
    {
        QFETCH(QString, name);
        TTempProgramDir dir;
        const QByteArray before = Cp1251Lines({"X|1|0"});
        dir.Write("times.dat", before);
        QString error;
        // The refusal is repeated so that a first failed attempt is shown to leave nothing behind
        // that changes the second. Each time the error names both the file and the channel, and
        // times.dat keeps its exact bytes.
        for (int i = 0; i < 2; ++i) {
            QVERIFY(!TimeShift::StoreShift(name, 3, 0, &error));
            QVERIFY2(error.contains("times.dat") && error.contains(name), qPrintable(error));
            QCOMPARE(dir.Read("times.dat"), before);
        }
        WeekStore::TShift shift;
        QVERIFY(WeekStore::LookupShift("X", &shift, &error));
        QCOMPARE(shift.hours, 1);
    }

    // A directory at the path of times.dat makes any write fail, and the error must name the file.
    void unwritableTableIsNamed()
    {
        TTempProgramDir dir;
        QDir().mkpath(dir.FilePath("times.dat"));
        QString error;
        QVERIFY(!TimeShift::StoreShift("А", 1, 0, &error));
        QVERIFY2(error.contains("times.dat"), qPrintable(error));
    }

    // The spin boxes allow −23..23 hours and −59..59 minutes. FlatSpeedButton22 enters the mode:
    // it shows Panel9, disables FlatSpeedButton30 and stops drag and drop on ListBox1, so channels
    // can't be reordered while a shift is edited. FlatSpeedButton33 undoes each of these.
    void editorModes()
    {
        TTempProgramDir dir;
        auto form = openForm(dir);
        QCOMPARE(form->Panel4->TimeShiftEditor->RxSpinEdit7->minimum(), -23);
        QCOMPARE(form->Panel4->TimeShiftEditor->RxSpinEdit7->maximum(), 23);
        QCOMPARE(form->Panel4->TimeShiftEditor->RxSpinEdit8->minimum(), -59);
        QCOMPARE(form->Panel4->TimeShiftEditor->RxSpinEdit8->maximum(), 59);
        QVERIFY(!form->Panel4->TimeShiftEditor->Panel9->isVisible());
        QCOMPARE(form->Panel4->ListBox1->dragDropMode(), QAbstractItemView::InternalMove);

        QTest::mouseClick(form->Panel4->TimeShiftEditor->FlatSpeedButton22, Qt::LeftButton);
        QVERIFY(form->Panel4->TimeShiftEditor->Panel9->isVisible());
        QVERIFY(form->Panel4->InTimeShiftMode());
        QVERIFY(!form->Panel4->AdministrationBox->FlatSpeedButton30->isEnabled());
        QCOMPARE(form->Panel4->ListBox1->dragDropMode(), QAbstractItemView::NoDragDrop);

        QTest::mouseClick(form->Panel4->TimeShiftEditor->FlatSpeedButton33, Qt::LeftButton);
        QVERIFY(!form->Panel4->TimeShiftEditor->Panel9->isVisible());
        QVERIFY(!form->Panel4->InTimeShiftMode());
        QVERIFY(form->Panel4->AdministrationBox->FlatSpeedButton30->isEnabled());
        QCOMPARE(form->Panel4->ListBox1->dragDropMode(), QAbstractItemView::InternalMove);
    }

    void clickLoadsAndSaveWrites()
    {
        TTempProgramDir dir;
        dir.WriteLines("times.dat", {"Канал 2|-1|30", "Канал 2|4|0", "Прочее|1|1"});
        auto form = openForm(dir);
        // Normal mode: a click chooses nothing for the editor.
        clickItem(form.get(), 1);
        QCOMPARE(form->Panel4->TimeShiftEditor->RxSpinEdit7->value(), 0);

        // Entering the mode shows the chosen channel's values (the last line wins).
        QTest::mouseClick(form->Panel4->TimeShiftEditor->FlatSpeedButton22, Qt::LeftButton);
        QCOMPARE(form->Panel4->TimeShiftEditor->RxSpinEdit7->value(), 4);
        // An unsaved value of 9 must be dropped when the same row is clicked again: the click
        // reloads 4 from the file.
        form->Panel4->TimeShiftEditor->RxSpinEdit7->setValue(9);
        clickItem(form.get(), 1);
        QCOMPARE(form->Panel4->TimeShiftEditor->RxSpinEdit7->value(), 4);
        QCOMPARE(form->Panel4->TimeShiftEditor->RxSpinEdit8->value(), 0);
        clickItem(form.get(), 0);
        QCOMPARE(form->Panel4->TimeShiftEditor->RxSpinEdit7->value(), 0);
        QCOMPARE(form->Panel4->TimeShiftEditor->RxSpinEdit8->value(), 0);
        // Moving by keyboard chooses as well.
        QTest::keyClick(form->Panel4->ListBox1, Qt::Key_Down);
        QCOMPARE(form->Panel4->TimeShiftEditor->RxSpinEdit7->value(), 4);
        QTest::keyClick(form->Panel4->ListBox1, Qt::Key_Up);
        QCOMPARE(form->Panel4->TimeShiftEditor->RxSpinEdit7->value(), 0);

        // Row 0 is Канал 1, which has no line, so saving appends "Канал 1|-2|15" and leaves both
        // Канал 2 lines untouched.
        form->Panel4->TimeShiftEditor->RxSpinEdit7->setValue(-2);
        form->Panel4->TimeShiftEditor->RxSpinEdit8->setValue(15);
        QTest::mouseClick(form->Panel4->TimeShiftEditor->FlatSpeedButton34, Qt::LeftButton);
        QCOMPARE(TDialogs::Shown(), QStringList{"Done"});
        QCOMPARE(dir.Read("times.dat"),
                 Cp1251Lines({"Канал 2|-1|30", "Канал 2|4|0", "Прочее|1|1", "Канал 1|-2|15"}));
    }

    // With nothing selected, saving shows only the message, and times.dat is never created.
    void saveWithoutAChannel()
    {
        TTempProgramDir dir;
        auto form = openForm(dir);
        QTest::mouseClick(form->Panel4->TimeShiftEditor->FlatSpeedButton22, Qt::LeftButton);
        form->Panel4->ListBox1->clearSelection();
        QTest::mouseClick(form->Panel4->TimeShiftEditor->FlatSpeedButton34, Qt::LeftButton);
        QCOMPARE(TDialogs::Shown(),
                 QStringList{"The Channel For Which We Set The Time Correction Is Not Selected"});
        QVERIFY(!QFile::exists(dir.FilePath("times.dat")));
    }

private:
    // Builds a minimal store of one week, 05.01.2004, whose index lists two channels as
    // "name:file", plus an empty ag_news.dat. Dialogs are recorded instead of shown. The window is
    // shown and waited for, because clickItem clicks at on-screen item positions; if the window is
    // never exposed, only a warning is logged. FlatSpeedButton13 then switches to Panel4, and the
    // dialog record is cleared so each test sees only its own messages.
    static std::unique_ptr<TSkarvelForm> openForm(TTempProgramDir &dir)
    {
        ResetSettingsFile();
        TDialogs::SetRecordOnly(true);
        dir.WriteLines("dats.dat", {"05.01.2004"});
        dir.Write("ag_news.dat", "");
        dir.WriteLines("05012004/aplp.dat", {"Канал 1:k1.txt", "Канал 2:k2.txt"});
        auto form = std::make_unique<TSkarvelForm>();
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get()))
            qWarning("window not exposed");
        form->FlatSpeedButton13->click();
        TDialogs::ClearShown();
        return form;
    }

    static void clickItem(TSkarvelForm *form, int row)
    {
        // The click goes to the viewport, where QListWidget receives mouse events. This runs the
        // same selection path as a user's click, which setCurrentRow would skip.
        const QRect r = form->Panel4->ListBox1->visualItemRect(form->Panel4->ListBox1->item(row));
        QTest::mouseClick(form->Panel4->ListBox1->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    }
};

int main(int argc, char **argv)
{
    // Set before QApplication is built because the platform plugin is chosen in its constructor,
    // so the test needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestTimeShift t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_time_shift.moc"
