// Opening a guide off the caller's thread: progress, the question on the
// caller's thread, cancel, and a task destroyed while it runs.
#include "skarvel/store/XmltvImportTask.h"
#include "common/TextFile.h"
#include "tests/support/TestSupport.h"

#include <QSignalSpy>
#include <QThread>
#include <QtTest>
#include <sys/stat.h>

namespace {

// One channel "one" and, for each day from 14.12.2026, programmes at hours 6 to 23, so 18 a day;
// day 0 hour 6 starts "20261214060000 +0000".
QByteArray guide(int days)
{
    QByteArray xml = "<tv><channel id=\"one\"><display-name>Один</display-name></channel>";
    for (int d = 0; d < days; ++d)
        for (int h = 6; h < 24; ++h)
            xml += "<programme start=\"" + QDate(2026, 12, 14).addDays(d).toString("yyyyMMdd").toLatin1() +
                   QByteArray::number(h).rightJustified(2, '0') + "0000 +0000\" channel=\"one\"><title>Передача " +
                   QByteArray::number(h) + "</title></programme>";
    return xml + "</tv>";
}

// UTC options, so the "+0000" start times land on the same dates whatever zone the machine runs
// in.
TXmltvGuide::TOptions utc()
{
    TXmltvGuide::TOptions o;
    o.zone = QTimeZone::utc();
    return o;
}

} // namespace

class TestXmltvImportTask : public QObject
{
    Q_OBJECT

private slots:
    // A list already exists for the week of 14.12.2026, so only that week is asked about; the
    // guide's second week, 21.12.2026, needs no question.
    void opensWithProgressAndAsksOnTheCallersThread()
    {
        TTempProgramDir dir;
        dir.Write("g.xml", guide(14));
        // Channel "Свой" with file one.txt makes that week a kept week, which is why the callback
        // is called for it.
        dir.WriteLines("14122026/aplp.dat", {"Свой:one.txt"});
        dir.WriteLines("14122026/one.txt", {"mine"});
        QStringList asked;
        QThread *askedOn = nullptr;
        // Records the label and the thread of each question, and answers Replace so the kept
        // one.txt is overwritten.
        TXmltvImportTask task(utc(), [&](const TXmltvImport::TWeekPlan &week) {
            askedOn = QThread::currentThread();
            asked << week.label;
            return TXmltvImport::TAnswer::Replace;
        });
        QSignalSpy progress(&task, &TXmltvImportTask::Progress);
        QSignalSpy finished(&task, &TXmltvImportTask::Finished);
        task.Start(dir.FilePath("g.xml"));
        // Start returns while the work goes on; QTRY_COMPARE spins this thread's event loop, which
        // is what lets the question and Finished arrive here.
        QVERIFY(task.Running());
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(task.Result(), TXmltvImport::TResult::Done);
        QVERIFY(!task.Running());
        QCOMPARE(asked, QStringList{"14.12.2026"});
        QCOMPARE(askedOn, QThread::currentThread());
        QCOMPARE(progress.last().at(0).toInt(), 100);
        QCOMPARE(task.Summary().replaced, 1);
        QCOMPARE(task.Summary().newWeeks, 2);
        // The replaced file now begins with the guide's channel name, in the program's text
        // encoding.
        QVERIFY(dir.Read("14122026/one.txt").startsWith(TextFile::Encode(QStringLiteral("Один"))));
        // Both weeks of the 14-day guide are listed, each line ending in CRLF.
        QCOMPARE(dir.Read("dats.dat"), QByteArray("14.12.2026\r\n21.12.2026\r\n"));
    }

    void cancelledWritesNothing_data()
    {
        // True cancels before Start; false lets the callback answer Cancel at the question.
        QTest::addColumn<bool>("beforeStart");
        QTest::newRow("cancel while reading") << true;
        QTest::newRow("cancel at the question") << false;
    }
    void cancelledWritesNothing()
    {
        QFETCH(bool, beforeStart);
        TTempProgramDir dir;
        dir.Write("g.xml", guide(3));
        dir.WriteLines("14122026/aplp.dat", {"Свой:one.txt"});
        const QByteArray before = dir.Read("14122026/aplp.dat");
        TXmltvImportTask task(utc(), [](const TXmltvImport::TWeekPlan &) { return TXmltvImport::TAnswer::Cancel; });
        QSignalSpy finished(&task, &TXmltvImportTask::Finished);
        // A Cancel made before Start still ends the run as Cancelled.
        if (beforeStart)
            task.Cancel();
        task.Start(dir.FilePath("g.xml"));
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(task.Result(), TXmltvImport::TResult::Cancelled);
        // Nothing written: the week holds only its old aplp.dat, byte for byte, and no week list
        // appears.
        QCOMPARE(QDir(dir.FilePath("14122026")).entryList(QDir::Files), QStringList{"aplp.dat"});
        QCOMPARE(dir.Read("14122026/aplp.dat"), before);
        QVERIFY(!QFile::exists(dir.FilePath("dats.dat")));
    }

    // A FIFO must be refused before it is opened, since opening one for reading blocks until a
    // writer opens it.
    void fifoIsRefusedAtOnce()
    {
        TTempProgramDir dir;
        const QString fifo = dir.FilePath("g.xml");
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        TXmltvImportTask task(utc(), [](const TXmltvImport::TWeekPlan &) { return TXmltvImport::TAnswer::Keep; });
        QSignalSpy finished(&task, &TXmltvImportTask::Finished);
        task.Start(fifo);
        // A bounded wait instead of QTRY, so the unblocking below can run before the test fails.
        const bool done = QTest::qWaitFor([&] { return finished.size() == 1; }, 5000);
        if (!done) {
            // Lets a reader that waits on the FIFO go, so the test fails instead of hanging.
            task.Cancel();
            QFile writer(fifo);
            writer.open(QIODevice::WriteOnly);
        }
        QVERIFY(done);
        QCOMPARE(task.Result(), TXmltvImport::TResult::Unreadable);
        // The error text names why the file was refused.
        QVERIFY2(task.Error().contains("not a regular file"), qPrintable(task.Error()));
    }

    void brokenGuideNamesLineAndColumn()
    {
        TTempProgramDir dir;
        // The bad start "x" sits on the guide's second line.
        dir.Write("g.xml", "<tv>\n <programme start=\"x\" channel=\"c\"/>\n</tv>");
        TXmltvImportTask task(utc(), [](const TXmltvImport::TWeekPlan &) { return TXmltvImport::TAnswer::Keep; });
        QSignalSpy finished(&task, &TXmltvImportTask::Finished);
        task.Start(dir.FilePath("g.xml"));
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(task.Result(), TXmltvImport::TResult::Unreadable);
        QVERIFY2(task.Error().contains("g.xml:2:"), qPrintable(task.Error()));
        QCOMPARE(QDir(dir.Path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"g.xml"});
    }

    void destroyedWhileRunning()
    {
        TTempProgramDir dir;
        // 300 days makes a long guide, so the task is very likely still reading when it is
        // destroyed.
        dir.Write("g.xml", guide(300));
        auto task = std::make_unique<TXmltvImportTask>(
            utc(), [](const TXmltvImport::TWeekPlan &) { return TXmltvImport::TAnswer::Keep; });
        task->Start(dir.FilePath("g.xml"));
        // Destroying the task must stop its worker here; the listing below runs right after, with
        // no waiting.
        task.reset();
        // The worker is gone with the task, and the writing never began.
        QCOMPARE(QDir(dir.Path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"g.xml"});
    }
};

// Runs with a QCoreApplication, so no widgets are needed.
QTEST_GUILESS_MAIN(TestXmltvImportTask)
#include "test_xmltvimporttask.moc"
