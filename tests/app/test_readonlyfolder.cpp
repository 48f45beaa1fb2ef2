// A program folder the user cannot write: told once at start with what still
// works, and a failed import shows only its error.
#include "skarvel/store/ImportTexts.h"
#include "skarvel/store/WeekStore.h"
#include "skarvel/widgets/TDialogs.h"
#include "tests/download/ReceivingRig.h"
#include "tests/support/ReadOnlyFolder.h"

#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QtTest>

namespace {

// A guide with one channel and one programme at 06:30 on 14.12.2026 (+0300); importing it needs a
// new week folder in the store.
const QByteArray guide = R"(<?xml version="1.0" encoding="UTF-8"?>
<tv>
  <channel id="one.ru"><display-name>Первый</display-name></channel>
  <programme start="20261214063000 +0300" channel="one.ru"><title>Доброе утро</title></programme>
</tv>
)";

} // namespace

class TestReadOnlyFolder : public QObject
{
    Q_OBJECT

private slots:
    void toldOnceAtStartAndTheWeekStillShows()
    {
        TWindowRig w;
        w.Store().Markers().Week("14.12.2026").Channel("Первый", "one.txt", {"", "06:30 Доброе утро"});
        // The folder is made read-only only after the store is filled; the skip covers accounts
        // whose rights ignore folder permissions.
        TReadOnlyFolder readOnly(w.Dir().Path());
        if (WeekStore::StoreFolderWritable())
            QSKIP("running with rights that ignore folder permissions");
        TSkarvelForm *f = w.OpenForm();
        QCOMPARE(TDialogs::Shown().size(), 1);
        QVERIFY2(TDialogs::Shown()[0].contains("cannot be written to"), qPrintable(TDialogs::Shown()[0]));
        QVERIFY2(TDialogs::Shown()[0].contains("You can view the listings"), qPrintable(TDialogs::Shown()[0]));
        // Despite the notice the stored week is chosen and its one channel listed.
        QCOMPARE(f->FlatComboBox1->currentText(), QStringLiteral("14.12.2026"));
        QCOMPARE(f->Panel2->TextListBox1->count(), 1);
    }

    void writableFolderSaysNothing()
    {
        TWindowRig w;
        w.Store().Markers().Week("14.12.2026");
        w.OpenForm();
        QCOMPARE(TDialogs::Shown(), QStringList());
    }

    void failedImportShowsOnlyItsError()
    {
        TReceivingRig w;
        w.EnterReceivingPanel(QStringLiteral("http://127.0.0.1:9/"));
        TReceivingPanel *p = w.Form()->Panel6;
        w.Dir().Write("guide.xml", guide);
        // Dialogs from entering the panel are cleared, so only the import's messages are counted.
        TDialogs::ClearShown();
        TReadOnlyFolder readOnly(w.Dir().Path());
        if (WeekStore::StoreFolderWritable())
            QSKIP("running with rights that ignore folder permissions");
        QVERIFY(p->OpenGuide(w.Dir().FilePath("guide.xml")));
        // Waits up to 20 seconds for the import to finish.
        QTRY_VERIFY_WITH_TIMEOUT(!p->GuideRunning(), 20000);
        QCOMPARE(TDialogs::Shown().size(), 1);
        QVERIFY2(TDialogs::Shown()[0].contains("Cannot create the week directory"), qPrintable(TDialogs::Shown()[0]));
        QVERIFY2(!TDialogs::Shown()[0].contains("The guide is open"), qPrintable(TDialogs::Shown()[0]));
        QVERIFY2(!p->FlatMemo1->toPlainText().contains("The guide is open"), qPrintable(p->FlatMemo1->toPlainText()));
        // The failed import added no week to the combo box.
        QCOMPARE(w.Form()->FlatComboBox1->count(), 0);
    }
};

QTEST_MAIN(TestReadOnlyFolder)
#include "test_readonlyfolder.moc"
