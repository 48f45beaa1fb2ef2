// Opening an XMLTV guide in the real window: the button with its progress and
// stop, the question before listings are replaced, a broken file, a file
// dropped on the window, and the options kept for the next time.
#include "common/TSettingsStore.h"
#include "common/TextFile.h"
#include "skarvel/store/ImportTexts.h"
#include "skarvel/store/XmltvImport.h"
#include "skarvel/widgets/TDialogs.h"
#include "tests/download/ReceivingRig.h"

#include <QComboBox>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSpinBox>
#include <QToolButton>
#include <QUrl>
#include <QtTest>

namespace {

// Two channels and four programmes, all at +0300. As the tests expect, the programmes from 14 to
// 16 December fall in week 14.12.2026 and the one on 21 December falls in week 21.12.2026.
const QByteArray guide = R"(<?xml version="1.0" encoding="UTF-8"?>
<tv>
  <channel id="one.ru"><display-name>Первый</display-name></channel>
  <channel id="ntv.ru"><display-name>НТВ</display-name></channel>
  <programme start="20261214063000 +0300" channel="one.ru"><title>Доброе утро</title></programme>
  <programme start="20261215003000 +0300" channel="one.ru"><title>Ночные новости</title></programme>
  <programme start="20261216190000 +0300" channel="ntv.ru"><title>Сегодня</title></programme>
  <programme start="20261221190000 +0300" channel="ntv.ru"><title>Сегодня</title></programme>
</tv>
)";

// Returns the item texts in list order, or an empty list when the box is empty.
QStringList comboItems(QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

} // namespace

class TestGuideWindow : public QObject
{
    Q_OBJECT

    // The guide's times are Moscow's, whatever zone this machine is in.
    static void moscow(TReceivingPanel *panel)
    {
        // Sets the zone to match the guide's +0300 offsets, so the results do not depend on the
        // machine's own zone.
        panel->GuideZoneBox->setEditText(QStringLiteral("+03:00"));
        // Sets the day start hour to 6, so programmes before 06:00 are counted in the day before.
        panel->GuideDayStartBox->setValue(6);
    }

    // Polls for up to 20 s until the import has finished; the test fails if it is still running
    // after that.
    static void waitIdle(TReceivingPanel *panel) { QTRY_VERIFY_WITH_TIMEOUT(!panel->GuideRunning(), 20000); }

private slots:
    void openWithTheButton()
    {
        TReceivingRig w;
        TSkarvelForm *f = w.Form();
        w.EnterReceivingPanel(QStringLiteral("http://127.0.0.1:9/"));
        TReceivingPanel *p = f->Panel6;
        moscow(p);
        w.Dir().Write("guide.xml", guide);
        // Queues the file chooser's answer before the click, because the dialog layer is in
        // record-only mode and returns the queued path.
        TDialogs::QueueFile(true, w.Dir().FilePath("guide.xml"));
        p->OpenGuideButton->click();
        // Running: progress and stop are shown, nothing else may write the store.
        QVERIFY(p->GuideRunning());
        QVERIFY(!p->GuideProgress->isHidden());
        QVERIFY(!p->GuideCancelButton->isHidden());
        QVERIFY(!p->OpenGuideButton->isEnabled());
        // The main window's button stays disabled while the import runs.
        QVERIFY(!f->FlatSpeedButton11->isEnabled());
        waitIdle(p);
        QVERIFY(p->GuideProgress->isHidden());
        QVERIFY(p->OpenGuideButton->isEnabled());
        QVERIFY(f->FlatSpeedButton11->isEnabled());
        // The summary goes into the panel's memo, and no dialog is recorded.
        QVERIFY2(p->FlatMemo1->toPlainText().contains("2 weeks (2 new), 3 channels added"),
                 qPrintable(p->FlatMemo1->toPlainText()));
        QCOMPARE(TDialogs::Shown(), QStringList());
        // The weeks join the week list and the newest is shown, as after a download.
        QCOMPARE(comboItems(f->FlatComboBox1), (QStringList{"14.12.2026", "21.12.2026"}));
        QCOMPARE(f->FlatComboBox1->currentText(), QStringLiteral("21.12.2026"));
        // Week 21.12.2026 has a single programme, on the НТВ channel, so its list shows one entry.
        QCOMPARE(f->Panel2->TextListBox1->count(), 1);
        // Each week gets its own folder named after the label without dots, 14.12.2026 becoming
        // 14122026; aplp.dat holds one line per channel, "name:file".
        QCOMPARE(w.Dir().Read("14122026/aplp.dat"), Cp1251Lines({"Первый:one.ru.txt", "НТВ:ntv.ru.txt"}));
        // Remembered for the next time.
        QCOMPARE(TSettingsStore().ReadText("Main", "XmltvZone"), QStringLiteral("+03:00"));
        // The day start is stored as text.
        QCOMPARE(TSettingsStore().ReadText("Main", "XmltvDayStart"), QStringLiteral("6"));
    }

    void asksBeforeReplacing_data()
    {
        // Each row is run once: one answers yes to the replace question, the other answers no.
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes replaces") << true;
        QTest::newRow("no keeps") << false;
    }
    void asksBeforeReplacing()
    {
        QFETCH(bool, yes);
        TReceivingRig w;
        w.EnterReceivingPanel(QStringLiteral("http://127.0.0.1:9/"));
        TReceivingPanel *p = w.Form()->Panel6;
        moscow(p);
        w.Dir().Write("guide.xml", guide);
        // This week already exists with the user's own name for one.ru, so the import must ask
        // before it overwrites that channel.
        w.Dir().WriteLines("dats.dat", {"14.12.2026"});
        w.Dir().WriteLines("14122026/aplp.dat", {"Мой первый:one.ru.txt"});
        w.Dir().WriteLines("14122026/one.ru.txt", {"mine"});
        w.Dir().WriteLines("14122026/selpn", {"06:30 Доброе утро - Мой первый"});
        // The answer is queued before the import starts, because the question is asked while the
        // import runs.
        TDialogs::QueueAnswer(yes);
        QVERIFY(p->OpenGuide(w.Dir().FilePath("guide.xml")));
        waitIdle(p);
        // Exactly one question is asked, naming the week and the clashing name already there.
        QCOMPARE(TDialogs::Shown(), QStringList{ImportTexts::AskReplace("14.12.2026", {"Мой первый"})});
        // The user's channel file stays only when the answer is no.
        QCOMPARE(w.Dir().Read("14122026/one.ru.txt") == Cp1251Lines({"mine"}), !yes);
        // In both cases aplp.dat keeps the user's name and adds only the new channel, and selpn is
        // left as it was.
        QCOMPARE(w.Dir().Read("14122026/aplp.dat"), Cp1251Lines({"Мой первый:one.ru.txt", "НТВ:ntv.ru.txt"}));
        QCOMPARE(w.Dir().Read("14122026/selpn"), Cp1251Lines({"06:30 Доброе утро - Мой первый"}));
        // Week 21.12.2026 is added either way, since it clashes with nothing.
        QCOMPARE(w.Dir().Read("dats.dat"), QByteArray("14.12.2026\r\n21.12.2026\r\n"));
    }

    void brokenGuideSaysWhereAndWritesNothing()
    {
        TReceivingRig w;
        TReceivingPanel *p = w.Form()->Panel6;
        w.Dir().Write("broken.xml", "<tv>\n  <programme start=\"20261214063000\" channel=\"c\">\n</tv>");
        QVERIFY(p->OpenGuide(w.Dir().FilePath("broken.xml")));
        waitIdle(p);
        QCOMPARE(TDialogs::Shown().size(), 1);
        QVERIFY2(TDialogs::Shown().first().contains("broken.xml:3:"), qPrintable(TDialogs::Shown().first()));
        QVERIFY(TDialogs::Shown().first().contains(ImportTexts::Text(ImportTexts::Id::NothingWritten)));
        // Only the two files the fixture made and the input file remain, so no week folder or
        // other output was created.
        QCOMPARE(QDir(w.Dir().Path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 (QStringList{"ag_news.dat", "broken.xml", "dats.dat"}));
        QCOMPARE(w.Dir().Read("dats.dat"), QByteArray());
    }

    void stopWritesNothing()
    {
        TReceivingRig w;
        TReceivingPanel *p = w.Form()->Panel6;
        moscow(p);
        w.Dir().Write("guide.xml", guide);
        QVERIFY(p->OpenGuide(w.Dir().FilePath("guide.xml")));
        // Pressed before the window has run again: the guide is never written.
        p->GuideCancelButton->click();
        waitIdle(p);
        QCOMPARE(p->FlatMemo1->toPlainText(), ImportTexts::Text(ImportTexts::Id::Cancelled));
        QVERIFY(!QFile::exists(w.Dir().FilePath("14122026")));
        QCOMPARE(w.Dir().Read("dats.dat"), QByteArray());
    }

    void droppedOnTheWindow()
    {
        TReceivingRig w;
        TSkarvelForm *f = w.Form();
        // The zone and day start remembered from an earlier guide; the
        // receiving panel is not built yet, and the window takes the drop.
        QVERIFY(TXmltvImport::SaveOptions(f->Settings(), QStringLiteral("+03:00"), 6));
        // The receiving panel is built only when it is first shown; the drop must work without it.
        QVERIFY(!f->Panel6.IsBuilt());
        w.Dir().Write("guide.xml", guide);
        w.Dir().Write("notes.txt", "not a guide");
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(w.Dir().FilePath("guide.xml"))});
        const QPoint centre = f->rect().center();
        // The drag has to be accepted on entry before the drop event.
        QDragEnterEvent enter(centre, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(centre, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f, &drop);
        QVERIFY(drop.isAccepted());
        // The drop starts the import on the receiving panel, which now exists.
        QVERIFY(f->Panel6->GuideRunning());
        // A second guide while the first is opened is refused, and so is a file that is no guide.
        QMimeData other;
        other.setUrls({QUrl::fromLocalFile(w.Dir().FilePath("guide.xml"))});
        QDragEnterEvent busy(centre, Qt::CopyAction, &other, Qt::LeftButton, Qt::NoModifier);
        // Events start out accepted, so ignore() makes isAccepted report only what the window's
        // handler decided.
        busy.ignore();
        QApplication::sendEvent(f, &busy);
        QVERIFY(!busy.isAccepted());
        waitIdle(f->Panel6);
        QMimeData notes;
        notes.setUrls({QUrl::fromLocalFile(w.Dir().FilePath("notes.txt"))});
        QDragEnterEvent text(centre, Qt::CopyAction, &notes, Qt::LeftButton, Qt::NoModifier);
        text.ignore();
        QApplication::sendEvent(f, &text);
        QVERIFY(!text.isAccepted());
        // The week list after the first import has finished: both of the guide's weeks.
        QCOMPARE(comboItems(f->FlatComboBox1), (QStringList{"14.12.2026", "21.12.2026"}));
        // Dropped while another panel was shown: the result is also said in a box.
        QCOMPARE(TDialogs::Shown().size(), 1);
    }

    void optionsComeBack()
    {
        {
            TReceivingRig w;
            TReceivingPanel *p = w.Form()->Panel6;
            w.EnterReceivingPanel(QStringLiteral("http://127.0.0.1:9/"));
            // A zone picked from the list, not typed, and a day start other than the default.
            p->GuideZoneBox->setCurrentIndex(p->GuideZoneBox->findText("Europe/Moscow"));
            p->GuideDayStartBox->setValue(5);
            w.Dir().Write("guide.xml", guide);
            QVERIFY(p->OpenGuide(w.Dir().FilePath("guide.xml")));
            waitIdle(p);
            // The settings file outlives this window; the next one reads it.
            TSkarvelForm next;
            // Opening the receiving panel builds it and fills its options from the settings.
            next.FlatSpeedButton12->click();
            QCOMPARE(next.Panel6->GuideZoneBox->currentText(), QStringLiteral("Europe/Moscow"));
            QCOMPARE(next.Panel6->GuideDayStartBox->value(), 5);
        }
    }

    void unknownZoneIsRefused()
    {
        TReceivingRig w;
        TReceivingPanel *p = w.Form()->Panel6;
        p->GuideZoneBox->setEditText(QStringLiteral("Mars/Olympus"));
        w.Dir().Write("guide.xml", guide);
        // An unknown zone is refused at once: OpenGuide returns false, records one message naming
        // the zone, and writes no week folder.
        QVERIFY(!p->OpenGuide(w.Dir().FilePath("guide.xml")));
        QCOMPARE(TDialogs::Shown(), QStringList{ImportTexts::Text(ImportTexts::Id::UnknownZone).arg("Mars/Olympus")});
        QVERIFY(!QFile::exists(w.Dir().FilePath("14122026")));
    }
};

QTEST_MAIN(TestGuideWindow)
#include "test_guidewindow.moc"
