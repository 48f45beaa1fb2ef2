#pragma once

#include "skarvel/store/XmltvImport.h"

#include <QObject>
#include <atomic>
#include <functional>

class QThread;

// Opens a guide without holding up the window: reading and writing run on a
// worker thread, the questions are asked on the caller's thread between the
// two, and progress arrives as a signal. One task, one guide.
class TXmltvImportTask : public QObject
{
    Q_OBJECT

public:
    using TAsk = std::function<TXmltvImport::TAnswer(const TXmltvImport::TWeekPlan &)>;

    TXmltvImportTask(const TXmltvGuide::TOptions &options, TAsk ask, QObject *parent = nullptr);
    // Cancels and waits for the worker, so no thread outlives the task.
    ~TXmltvImportTask() override;

    void Start(const QString &path);
    // Reading stops at once; writing stops before the next week.
    void Cancel();
    bool Running() const { return running_; }

    TXmltvImport::TResult Result() const { return result_; }
    QString Error() const { return error_; }
    const TXmltvImport::TSummary &Summary() const { return import_.Summary(); }
    // The weeks the guide covers, oldest first.
    QList<QDate> Mondays() const { return import_.Guide().Mondays(); }
    int ChannelCount() const { return import_.Guide().ChannelCount(); }

signals:
    void Progress(int percent);
    void Finished();

private:
    void RunOnWorker(std::function<void()> work, void (TXmltvImportTask::*then)());
    void AfterRead();
    void AfterWrite();
    void Finish(TXmltvImport::TResult result);
    TXmltvGuide::TProgress Reporter(int from, int span);

    TXmltvImport import_;
    TAsk ask_;
    QString path_;
    QList<TXmltvImport::TWeekPlan> plans_;
    QThread *worker_ = nullptr;
    std::atomic<bool> cancel_{false};
    std::atomic<int> lastPercent_{-1};
    bool ok_ = false;
    bool running_ = false;
    TXmltvImport::TResult result_ = TXmltvImport::TResult::Done;
    QString error_;
};
