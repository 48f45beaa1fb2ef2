// Deleting weeks and channels and sorting the settings channel list.
#include "common/TSettingsStore.h"
#include "skarvel/store/Administration.h"
#include "skarvel/store/TSelectionStore.h"
#include "skarvel/widgets/TDialogs.h"
#include "common/TTextTable.h"
#include "tests/support/WindowPanels.h"
#include "tests/support/TStoreBuilder.h"
#include "tests/support/TestSupport.h"

#include <QComboBox>
#include <QMimeData>
#include <QListWidget>
#include <QToolButton>
#include <QTextEdit>
#include <QtTest>

using Administration::TWeekDeletion;
// Registering TWeekDeletion lets it be a test data column compared with QTEST.
Q_DECLARE_METATYPE(TWeekDeletion)

namespace {

// Texts of the list's items in display order.
QStringList itemsOf(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out.append(list->item(i)->text());
    return out;
}

// Texts of the combo box's items in display order.
QStringList itemsOf(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out.append(box->itemText(i));
    return out;
}

} // namespace

class TestAdministration : public QObject
{
    Q_OBJECT

private slots:
    // lastDate is the week that must not be deleted. setup selects how the first week's folder is
    // damaged or modified before deletion.
    void deleteWeek_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("lastDate");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<TWeekDeletion>("result");
        QTest::addColumn<QStringList>("weeksAfter");
        const QStringList all{"29.12.2003", "05.01.2004"};
        // The folder name is the label with its dots removed, and an index and a nested file are
        // removed with it.
        QTest::newRow("deleted") << "29.12.2003" << "05.01.2004" << "plain" << TWeekDeletion::Deleted
                                 << QStringList{"05.01.2004"};
        // The label equals lastDate, so nothing is removed from the list or the disk.
        QTest::newRow("last downloaded week refused") << "05.01.2004" << "05.01.2004" << "plain"
                                                      << TWeekDeletion::LastDownloaded << all;
        // Read-only files and a read-only subfolder do not stop the deletion.
        QTest::newRow("read-only file and folder") << "29.12.2003" << "" << "read-only" << TWeekDeletion::Deleted
                                                   << QStringList{"05.01.2004"};
        // The folder is already gone, which is reported as DirectoryFailed, but the week still
        // leaves the list.
        QTest::newRow("directory removed by hand") << "29.12.2003" << "" << "missing"
                                                   << TWeekDeletion::DirectoryFailed << QStringList{"05.01.2004"};
        // A symlink inside the week points to an outside folder. The link is removed, and
        // outside/keep.txt must survive.
        QTest::newRow("links are removed, not followed") << "29.12.2003" << "" << "link" << TWeekDeletion::Deleted
                                                         << QStringList{"05.01.2004"};
    }
    void deleteWeek()
    {
        QFETCH(QString, label);
        QFETCH(QString, lastDate);
        QFETCH(QString, setup);
        TTempProgramDir dir;
        dir.WriteLines("dats.dat", {"29.12.2003", "05.01.2004"});
        dir.WriteLines("outside/keep.txt", {"keep"});
        // In the "missing" row the first week's folder is never created.
        if (setup != "missing") {
            dir.WriteLines("29122003/aplp.dat", {"А:a.txt"});
            dir.WriteLines("29122003/sub/a.txt", {"x"});
        }
        dir.WriteLines("05012004/aplp.dat", {"Б:b.txt"});
        if (setup == "read-only") {
            QFile::setPermissions(dir.FilePath("29122003/aplp.dat"), QFile::ReadOwner);
            QFile::setPermissions(dir.FilePath("29122003/sub/a.txt"), QFile::ReadOwner);
            // The subfolder keeps read and execute but loses write, so its entries can still be
            // listed.
            QFile::setPermissions(dir.FilePath("29122003/sub"), QFile::ReadOwner | QFile::ExeOwner);
        }
        if (setup == "link")
            QVERIFY(QFile::link(dir.FilePath("outside"), dir.FilePath("29122003/sub/out")));

        QStringList weeks{"29.12.2003", "05.01.2004"};
        QString error;
        // DeleteWeek edits the weeks list in place and rewrites dats.dat to match it.
        QTEST(Administration::DeleteWeek(label, lastDate, &weeks, &error), "result");
        QTEST(weeks, "weeksAfter");
        QFETCH(QStringList, weeksAfter);
        // The week list file holds the remaining labels as CP1251 lines.
        QCOMPARE(dir.Read("dats.dat"), Cp1251Lines(weeksAfter));
        // The folder remains only in the refused row, where the label equals lastDate.
        QCOMPARE(QFileInfo::exists(dir.FilePath("29122003")), label == lastDate);
        QVERIFY(QFileInfo::exists(dir.FilePath("05012004/aplp.dat")));
        // Neither the other week nor the folder behind the link is touched.
        QCOMPARE(dir.Read("outside/keep.txt"), Cp1251Lines({"keep"}));
    }

    // Labels whose folder name, after dots are removed, is empty, contains a separator, or reduces
    // to nothing from a run of dots.
    void deleteWeekNeverLeavesItsDirectory_data()
    {
        QTest::addColumn<QString>("label");
        QTest::newRow("empty label") << "";
        QTest::newRow("directory with a separator") << "ab.cd.e/f";
        QTest::newRow("parent directory") << "...";
    }
    void deleteWeekNeverLeavesItsDirectory()
    {
        QFETCH(QString, label);
        TTempProgramDir dir;
        dir.WriteLines("dats.dat", {label, "05.01.2004"});
        // The label "ab.cd.e/f" would map to abcde/f, so a file is placed there that must survive.
        dir.WriteLines("abcde/f/x.txt", {"x"});
        QStringList weeks{label, "05.01.2004"};
        QString error;
        // Each such label is refused as a folder, yet it is still dropped from the week list.
        QCOMPARE(Administration::DeleteWeek(label, "05.01.2004", &weeks, &error), TWeekDeletion::DirectoryFailed);
        QCOMPARE(dir.Read("dats.dat"), Cp1251Lines({"05.01.2004"}));
        QVERIFY(QFileInfo::exists(dir.FilePath("abcde/f/x.txt")));
    }

    // Index lines are "name:file". gone and kept list files relative to the week folder. notes
    // counts the remarks DeleteChannel appends.
    void deleteChannel_data()
    {
        QTest::addColumn<QStringList>("index");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("indexAfter");
        QTest::addColumn<QStringList>("gone");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<int>("notes");
        const QStringList two{"Канал 1:k1.txt", "Канал 2:k2.txt"};
        QTest::newRow("line and listing go") << two << "Канал 1" << QStringList{"Канал 2:k2.txt"}
                                             << QStringList{"k1.txt"} << QStringList{"k2.txt"} << 0;
        // The name ends at the first colon. The rest, "b:c.txt", has its colons removed, so bc.txt
        // is deleted and b:c.txt stays.
        QTest::newRow("colons removed from the file name")
            << QStringList{"А:b:c.txt", "Канал 2:k2.txt"} << "А" << QStringList{"Канал 2:k2.txt"}
            << QStringList{"bc.txt"} << QStringList{"k2.txt", "b:c.txt"} << 0;
        // An unknown name still succeeds and leaves the index unchanged.
        QTest::newRow("unknown name keeps the content") << two << "Нет" << two << QStringList()
                                                        << QStringList{"k1.txt", "k2.txt"} << 0;
        // The lowercase line survives with its listing k2.txt. Only the exactly matching line and
        // its k1.txt go.
        QTest::newRow("exact name, case significant")
            << QStringList{"канал 1:k2.txt", "Канал 1:k1.txt"} << "Канал 1" << QStringList{"канал 1:k2.txt"}
            << QStringList{"k1.txt"} << QStringList{"k2.txt"} << 0;
        // A file name leaving the week folder is not deleted. The line still leaves the index and
        // one note is added.
        QTest::newRow("index line naming ../x") << QStringList{"Канал 1:../x", "Канал 2:k2.txt"} << "Канал 1"
                                                << QStringList{"Канал 2:k2.txt"} << QStringList()
                                                << QStringList{"../x", "k1.txt"} << 1;
        // A listing that is already missing produces no note.
        QTest::newRow("missing listing not reported") << QStringList{"Канал 1:gone.txt", "Канал 2:k2.txt"}
                                                      << "Канал 1" << QStringList{"Канал 2:k2.txt"} << QStringList()
                                                      << QStringList{"k2.txt"} << 0;
        // A line with no colon names no file, so only the line goes.
        QTest::newRow("line without a file name") << QStringList{"Канал 1", "Канал 2:k2.txt"} << "Канал 1"
                                                  << QStringList{"Канал 2:k2.txt"} << QStringList()
                                                  << QStringList{"k1.txt", "k2.txt"} << 0;
    }
    void deleteChannel()
    {
        QFETCH(QStringList, index);
        QFETCH(QString, name);
        TTempProgramDir dir;
        dir.WriteLines("05012004/aplp.dat", index);
        // "x" sits in the program folder itself, where "05012004/../x" would point.
        for (const char *f : {"05012004/k1.txt", "05012004/k2.txt", "05012004/b:c.txt", "05012004/bc.txt", "x"})
            dir.WriteLines(f, {"listing"});
        QStringList notes;
        QString error;
        // Every row succeeds. Problems with single files are reported through notes, not the
        // return value.
        QVERIFY2(Administration::DeleteChannel("05012004/", name, &notes, &error), qPrintable(error));
        QFETCH(QStringList, indexAfter);
        QCOMPARE(dir.Read("05012004/aplp.dat"), Cp1251Lines(indexAfter));
        // Neither the temporary index nor the deletion note file is left behind.
        QVERIFY(!QFileInfo::exists(dir.FilePath("05012004/aplp.tmp")));
        QVERIFY(!QFileInfo::exists(dir.FilePath("05012004/deleting.dat")));
        QFETCH(QStringList, gone);
        for (const QString &f : gone)
            QVERIFY2(!QFileInfo::exists(dir.FilePath("05012004/" + f)), qPrintable(f));
        QFETCH(QStringList, kept);
        for (const QString &f : kept)
            QVERIFY2(QFileInfo::exists(dir.FilePath("05012004/" + f)), qPrintable(f));
        QTEST(int(notes.size()), "notes");
    }

    // A deletion killed after the index changed, before its files went: the
    // next deletion removes the noted files the index no longer names.
    void killedChannelDeletionIsFinishedByTheNext()
    {
        TTempProgramDir dir;
        dir.WriteLines("05012004/aplp.dat", {"Канал 1:k1.txt", "Канал 3:k3.txt"});
        for (const char *f : {"05012004/k1.txt", "05012004/k2.txt", "05012004/k3.txt"})
            dir.WriteLines(f, {"listing"});
        // Noted: k2 (gone from the index) and k1 (still named: a kill before the index changed).
        dir.WriteLines("05012004/deleting.dat", {"k2.txt", "k1.txt"});
        QStringList notes;
        QString error;
        // k3.txt goes with its channel. k2.txt was noted and is no longer in the index, so it goes
        // too. k1.txt was noted but the index still names it, so it stays.
        QVERIFY2(Administration::DeleteChannel("05012004/", "Канал 3", &notes, &error), qPrintable(error));
        QCOMPARE(dir.Read("05012004/aplp.dat"), Cp1251Lines({"Канал 1:k1.txt"}));
        QVERIFY(QFileInfo::exists(dir.FilePath("05012004/k1.txt")));
        QVERIFY(!QFileInfo::exists(dir.FilePath("05012004/k2.txt")));
        QVERIFY(!QFileInfo::exists(dir.FilePath("05012004/k3.txt")));
        // After the leftovers are handled, the note file is removed.
        QVERIFY(!QFileInfo::exists(dir.FilePath("05012004/deleting.dat")));
    }

    // No week folder exists at all.
    void deleteChannelOfAWeekRemovedByHand()
    {
        TTempProgramDir dir;
        QStringList notes;
        QString error;
        // Fails on reading the index, names that index in the error, and does not create the
        // folder.
        QVERIFY(!Administration::DeleteChannel("05012004/", "Канал 1", &notes, &error));
        QVERIFY2(error.contains("05012004/aplp.dat"), qPrintable(error));
        QVERIFY(!QFileInfo::exists(dir.FilePath("05012004")));
    }

    // target is the row dropped on, and -1 means below the last item. Moving 0 onto 2 removes A
    // first, so A ends up at row 2 with B and C before it.
    void moveChannel_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("target");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("down onto an item") << 0 << 2 << QStringList{"B", "C", "A", "D"};
        QTest::newRow("up onto an item") << 3 << 0 << QStringList{"D", "A", "B", "C"};
        QTest::newRow("below the last item") << 0 << -1 << QStringList{"B", "C", "D", "A"};
        QTest::newRow("onto itself") << 1 << 1 << QStringList{"A", "B", "C", "D"};
    }
    void moveChannel()
    {
        QStringList items{"A", "B", "C", "D"};
        QFETCH(int, from);
        QFETCH(int, target);
        Administration::MoveChannel(&items, from, target);
        QTEST(items, "after");
    }

    // The window: weeks A 29.12.2003, B 05.01.2004, C 12.01.2004, each with two channels.
    void deleteWeekInTheWindow_data()
    {
        QTest::addColumn<QString>("lastDate");
        QTest::addColumn<int>("row");
        // When yes is false and a question is shown, the answer is no and nothing is deleted.
        QTest::addColumn<bool>("yes"); // the answer to the question, when one is asked
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("weeksAfter");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QStringList>("channels"); // of the week the viewer shows afterwards
        const QStringList all{"29.12.2003", "05.01.2004", "12.01.2004"};
        // The question asked before deleting the last of the three weeks.
        const QString askC = "Delete the week 12.01.2004 with its listings? The programmes selected in it "
                             "are deleted with it.";
        // Deleting the shown week moves the viewer to the last remaining entry of the week list.
        QTest::newRow("shown week: the viewer moves to the week the list shows")
            << "" << 2 << true << QStringList{askC, "The Week Is Successfully Deleted"}
            << QStringList{"29.12.2003", "05.01.2004"} << "05.01.2004" << QStringList{"B1", "B2"};
        QTest::newRow("answered no: nothing changes")
            << "" << 2 << false << QStringList{askC} << all << "12.01.2004" << QStringList{"C1", "C2"};
        // Only the refusal is shown. No question is asked, so no answer is queued.
        QTest::newRow("last downloaded: not even asked") << "12.01.2004" << 2 << true
                                         << QStringList{"It Is The Last Downloaded Week. It Cannot Be Deleted"}
                                         << all << "12.01.2004" << QStringList{"C1", "C2"};
        // The first week's folder is removed by hand. The failure is reported after the question,
        // yet the week leaves both lists and dats.dat.
        QTest::newRow("removed by hand")
            << "" << 0 << true
            << QStringList{"Delete the week 29.12.2003 with its listings? The programmes selected in it are deleted "
                           "with it.",
                           "Attempt To Delete The Directory With Files Of The Week Failed"}
            << QStringList{"05.01.2004", "12.01.2004"} << "12.01.2004" << QStringList{"C1", "C2"};
        // Row -1 leaves nothing chosen, so the button shows no dialog.
        QTest::newRow("nothing chosen") << "" << -1 << true << QStringList() << all << "12.01.2004"
                                        << QStringList{"C1", "C2"};
    }
    void deleteWeekInTheWindow()
    {
        QFETCH(QString, lastDate);
        QFETCH(int, row);
        QFETCH(bool, yes);
        QFETCH(QStringList, shown);
        TTempProgramDir dir;
        // openForm starts with the last week shown, since the list is in date order.
        auto form = openForm(dir, lastDate);
        // Every row loses the first week's folder, which only matters in the row that deletes it.
        QVERIFY(QDir(dir.FilePath("29122003")).removeRecursively());
        form->Panel4->ListBox2->setCurrentRow(row);
        // Answers are queued only where a question will be answered: the yes rows that show a
        // question and a result, and the row answered no.
        if (shown.size() > 1 || (shown.size() == 1 && !yes))
            TDialogs::QueueAnswer(yes);
        // This button deletes the week chosen in the administration list.
        QTest::mouseClick(form->Panel4->AdministrationBox->FlatSpeedButton29, Qt::LeftButton);
        QCOMPARE(TDialogs::Shown(), shown);
        QFETCH(QStringList, weeksAfter);
        QCOMPARE(itemsOf(form->Panel4->ListBox2), weeksAfter);
        // The week combo box holds the same weeks as the administration list.
        QCOMPARE(itemsOf(form->FlatComboBox1), weeksAfter);
        QTEST(form->FlatComboBox1->currentText(), "current");
        QCOMPARE(dir.Read("dats.dat"), Cp1251Lines(weeksAfter));
        // The viewer shows the week of the week list, so a channel click or a
        // channel deletion never reaches into a week that is gone.
        QTEST(itemsOf(form->Panel2->TextListBox1), "channels");
        TDialogs::ClearShown();
        form->Panel2->TextListBox1->setCurrentRow(0);
        // Calls the click handler directly after selecting the first channel. It must show no
        // error and must fill the first day view from a week that still exists.
        form->Panel2->TextListBox1Click();
        QVERIFY2(TDialogs::Shown().isEmpty(), qPrintable(TDialogs::Shown().join('|')));
        QVERIFY(!form->Panel2->DayViews[0]->toPlainText().isEmpty());
    }

    // A list an older version appended out of date order: the start and a
    // deletion of the shown week land on the newest week, not the last line.
    void outOfOrderListLandsOnTheNewestWeek()
    {
        TTempProgramDir dir;
        // The newest week is second in the list and the oldest is last. The form must start on the
        // newest, not on the last line.
        auto form = openForm(dir, "", {"05.01.2004", "12.01.2004", "29.12.2003"});
        QCOMPARE(form->FlatComboBox1->currentText(), QStringLiteral("12.01.2004"));
        QCOMPARE(itemsOf(form->Panel2->TextListBox1), QStringList({"C1", "C2"}));
        // Row 1 is the newest week, the one shown. Once it is deleted, the viewer lands on the
        // next newest week.
        form->Panel4->ListBox2->setCurrentRow(1);
        TDialogs::QueueAnswer(true);
        QTest::mouseClick(form->Panel4->AdministrationBox->FlatSpeedButton29, Qt::LeftButton);
        QCOMPARE(form->FlatComboBox1->currentText(), QStringLiteral("05.01.2004"));
        QCOMPARE(itemsOf(form->Panel2->TextListBox1), QStringList({"B1", "B2"}));
    }

    void deleteChannelInTheWindow()
    {
        TTempProgramDir dir;
        // The form starts on the last week. The first week is then chosen, and its change handler
        // is called explicitly.
        auto form = openForm(dir, "");
        // Show week A: a channel deletion changes only the week shown.
        form->FlatComboBox1->setCurrentIndex(0);
        form->FlatComboBox1Change();

        form->Panel4->ListBox1->setCurrentRow(0);
        const QString ask = "Delete the channel \"A1\" from the week 29.12.2003? Its listings of that week are "
                            "deleted with it; the programmes selected from it and its time correction stay.";
        // Asked first; no keeps everything.
        TDialogs::QueueAnswer(false);
        // The no answer is queued before the click, so the question is recorded and nothing is
        // removed.
        QTest::mouseClick(form->Panel4->AdministrationBox->FlatSpeedButton30, Qt::LeftButton);
        QCOMPARE(TDialogs::Shown(), QStringList{ask});
        QCOMPARE(itemsOf(form->Panel4->ListBox1), QStringList({"A1", "A2"}));
        QVERIFY(QFileInfo::exists(dir.FilePath("29122003/1.txt")));
        TDialogs::ClearShown();
        TDialogs::QueueAnswer(true);
        // The second click, answered yes, removes A1 from both lists, its index line and 1.txt.
        // The last week's index stays as it was.
        QTest::mouseClick(form->Panel4->AdministrationBox->FlatSpeedButton30, Qt::LeftButton);
        QCOMPARE(TDialogs::Shown(), QStringList({ask, "The Channel Is Successfully Deleted"}));
        QCOMPARE(itemsOf(form->Panel2->TextListBox1), QStringList{"A2"});
        QCOMPARE(itemsOf(form->Panel4->ListBox1), QStringList{"A2"});
        QCOMPARE(dir.Read("29122003/aplp.dat"), Cp1251Lines({"A2:2.txt"}));
        QVERIFY(!QFileInfo::exists(dir.FilePath("29122003/1.txt")));
        QCOMPARE(dir.Read("12012004/aplp.dat"), Cp1251Lines({"C1:1.txt", "C2:2.txt"}));

        // The deleted channel is gone, so nothing is chosen the second time.
        TDialogs::ClearShown();
        // With no current row, no question or message appears and the index is unchanged.
        QTest::mouseClick(form->Panel4->AdministrationBox->FlatSpeedButton30, Qt::LeftButton);
        QCOMPARE(TDialogs::Shown().size(), 0);
        QCOMPARE(dir.Read("29122003/aplp.dat"), Cp1251Lines({"A2:2.txt"}));

        // After the time-shift editor's button 22 is clicked, the delete-channel button and button
        // 23 are disabled.
        QTest::mouseClick(form->Panel4->TimeShiftEditor->FlatSpeedButton22, Qt::LeftButton);
        QVERIFY(!form->Panel4->AdministrationBox->FlatSpeedButton30->isEnabled());
        QVERIFY(!form->Panel4->AdministrationBox->FlatSpeedButton23->isEnabled());
    }

    // The settings and printing panels alone share the shown week: a channel
    // deleted on one leaves the other's list too, without a window between.
    void deletedChannelLeavesEveryPanelOnTheWeek()
    {
        TTempProgramDir dir;
        ResetSettingsFile();
        TDialogs::SetRecordOnly(true);
        TDialogs::ClearShown();
        // English texts are selected so the success message matches the literal below.
        TTextTable::SetLanguageOffset(TTextTable::English);
        TStoreBuilder(dir).Markers().Week("05.01.2004").Channel("K1", "1.txt", {"", "10:00 A"}).Channel(
            "K2", "2.txt", {"", "11:00 B"});
        TShownWeek week;
        TListingFont font;
        TFormStorage storage;
        TSettingsStore store;
        // Both panels are built without a window and share one TShownWeek, which is loaded for the
        // week before any deletion.
        TSettingsPanel settings(week, font, storage, store);
        TPrintingPanel printing(week, font, storage);
        QString error;
        QVERIFY(week.ReadChannelIndex("05012004/", &error));
        QVERIFY(week.LoadSelectionLists("05012004/", &error));
        QCOMPARE(itemsOf(printing.CheckListBox1), QStringList({"K1", "K2"}));
        settings.ListBox1->setCurrentRow(0);
        TDialogs::QueueAnswer(true);
        // Calls the handler directly because there is no window to click in.
        settings.AdministrationBox->FlatSpeedButton30Click();
        // The question and then the success message.
        QCOMPARE(TDialogs::Shown().size(), 2);
        QCOMPARE(TDialogs::Shown()[1], QStringLiteral("The Channel Is Successfully Deleted"));
        QCOMPARE(itemsOf(settings.ListBox1), QStringList{"K2"});
        // The printing panel's list loses K1 too, through the shared week alone.
        QCOMPARE(itemsOf(printing.CheckListBox1), QStringList{"K2"});
        QCOMPARE(dir.Read("05012004/aplp.dat"), Cp1251Lines({"K2:2.txt"}));
    }

    void dropMovesWithinTheSettingsListOnly()
    {
        TTempProgramDir dir;
        dir.WriteLines("12012004/aplp.dat", {"C1:1.txt", "C2:2.txt", "C3:3.txt"});
        auto form = openForm(dir, "");
        QListWidget *list = form->Panel4->ListBox1;
        // A point 20 pixels below the last item counts as a drop below the list's end.
        const QPoint below = list->visualItemRect(list->item(2)).bottomLeft() + QPoint(5, 20);
        form->Panel4->AdministrationBox->MoveChannel(0, below);
        QCOMPARE(itemsOf(list), QStringList({"C2", "C3", "C1"}));
        // The current row follows the moved item to its new place.
        QCOMPARE(list->currentRow(), 2);
        // C1 at row 2 dropped onto row 1's centre lands at row 1.
        form->Panel4->AdministrationBox->MoveChannel(2, list->visualItemRect(list->item(1)).center());
        QCOMPARE(itemsOf(list), QStringList({"C2", "C1", "C3"}));
        // Reordering changes only the settings list. The viewer's list and the week's index keep
        // their order.
        QCOMPARE(itemsOf(form->Panel2->TextListBox1), QStringList({"C1", "C2", "C3"}));
        QCOMPARE(dir.Read("12012004/aplp.dat"), Cp1251Lines({"C1:1.txt", "C2:2.txt", "C3:3.txt"}));

        // Only the list's own items are taken: a drop from elsewhere changes nothing.
        QMimeData foreign;
        foreign.setText("C3");
        const QPoint at = list->visualItemRect(list->item(0)).center();
        // The text payload does not come from the list's own items, so it is refused at drag
        // enter.
        QDragEnterEvent enter(at, Qt::MoveAction | Qt::CopyAction, &foreign, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list->viewport(), &enter);
        QVERIFY(!enter.isAccepted());
        // A drop sent without an accepted enter is refused as well, leaving the order unchanged.
        QDropEvent drop(QPointF(at), Qt::MoveAction | Qt::CopyAction, &foreign, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list->viewport(), &drop);
        QVERIFY(!drop.isAccepted());
        QCOMPARE(itemsOf(list), QStringList({"C2", "C1", "C3"}));
    }

private:
    // Builds three weeks with two channels each and opens the main window. An existing index is
    // kept, so a test may write its own first. Dialogs only record, and the record is cleared
    // before returning.
    static std::unique_ptr<TSkarvelForm> openForm(TTempProgramDir &dir, const QString &lastDate,
                                                  const QStringList &weeks = {"29.12.2003", "05.01.2004", "12.01.2004"})
    {
        ResetSettingsFile();
        TSettingsStore().WriteText("Main", "lastdate", lastDate);
        TDialogs::SetRecordOnly(true);
        dir.WriteLines("dats.dat", weeks);
        dir.Write("ag_news.dat", "");
        for (const char *week : {"29122003", "05012004", "12012004"}) {
            // Each week folder gets its letter for channel names, matching the A, B and C used by
            // the tests.
            const QString letter = QString(week) == "29122003" ? "A" : QString(week) == "05012004" ? "B" : "C";
            if (!QFile::exists(dir.FilePath(QString(week) + "/aplp.dat")))
                dir.WriteLines(QString(week) + "/aplp.dat", {letter + "1:1.txt", letter + "2:2.txt"});
            dir.WriteLines(QString(week) + "/1.txt", {"", "07:00 А"});
            dir.WriteLines(QString(week) + "/2.txt", {"", "08:00 Б"});
        }
        auto form = std::make_unique<TSkarvelForm>();
        form->show();
        // An unexposed window only warns; the test goes on.
        if (!QTest::qWaitForWindowExposed(form.get()))
            qWarning("window not exposed");
        // Button 13 is clicked once while opening. Any dialog it records is cleared below.
        form->FlatSpeedButton13->click();
        TDialogs::ClearShown();
        return form;
    }
};

int main(int argc, char **argv)
{
    // The offscreen platform must be chosen before QApplication is created, so the widgets run
    // without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A widget-based QApplication is required here, unlike the GUI-less main of the other tests.
    TestAdministration t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_administration.moc"
