/*
 * Runs TXmltvImport's Read and then its Write, each on its own QThread. Plan and the questions run
 * on the owner's thread in AfterRead, between the two. RunOnWorker starts one step and, once the
 * thread has finished, deletes it and calls the next member. Finish records the result, clears
 * running_ and emits Finished. cancel_ and lastPercent_ are atomic because the worker's progress
 * callback uses them while the owner's thread may call Cancel.
 */
#include "skarvel/store/XmltvImportTask.h"

#include <QThread>

TXmltvImportTask::TXmltvImportTask(const TXmltvGuide::TOptions &options, TAsk ask, QObject *parent)
    : QObject(parent), import_(options), ask_(std::move(ask))
{
}

TXmltvImportTask::~TXmltvImportTask()
{
    // Setting cancel_ first makes the running step's Reporter return false, so the wait that
    // follows ends early.
    cancel_ = true;
    if (worker_) {
        worker_->wait();
        delete worker_;
    }
}

void TXmltvImportTask::Start(const QString &path)
{
    // A second Start while running is ignored. The path is kept in path_ for the worker lambda to
    // read.
    if (running_)
        return;
    running_ = true;
    path_ = path;
    RunOnWorker([this] { ok_ = import_.Read(path_, &error_, Reporter(0, 80)); }, &TXmltvImportTask::AfterRead);
}

void TXmltvImportTask::Cancel()
{
    cancel_ = true;
}

TXmltvGuide::TProgress TXmltvImportTask::Reporter(int from, int span)
{
    // Runs on the worker: the signal reaches the caller's thread queued, and
    // only when the percentage moves.
    return [this, from, span](qint64 done, qint64 total) {
        const int percent = from + (total > 0 ? int(done * span / total) : span);
        // exchange returns the previous value, so reports of 41, 41 and then 42 emit only twice.
        if (lastPercent_.exchange(percent) != percent)
            emit Progress(percent);
        return !cancel_;
    };
}

void TXmltvImportTask::RunOnWorker(std::function<void()> work, void (TXmltvImportTask::*then)())
{
    worker_ = QThread::create(std::move(work));
    // The receiver context is this, so the lambda runs on this object's thread once the worker has
    // finished. The thread is waited on before it is deleted.
    connect(worker_, &QThread::finished, this, [this, then] {
        worker_->wait();
        delete worker_;
        worker_ = nullptr;
        (this->*then)();
    });
    worker_->start();
}

void TXmltvImportTask::AfterRead()
{
    if (!ok_) {
        Finish(import_.Cancelled() ? TXmltvImport::TResult::Cancelled : TXmltvImport::TResult::Unreadable);
        return;
    }
    if (!import_.Plan(&plans_, &error_)) {
        Finish(TXmltvImport::TResult::Unreadable);
        return;
    }
    for (TXmltvImport::TWeekPlan &p : plans_) {
        // Cancel is honoured between the questions, before Write is started.
        if (cancel_) {
            Finish(TXmltvImport::TResult::Cancelled);
            return;
        }
        if (p.present.isEmpty())
            continue;
        const TXmltvImport::TAnswer a = ask_(p);
        if (a == TXmltvImport::TAnswer::Cancel) {
            Finish(TXmltvImport::TResult::Cancelled);
            return;
        }
        p.replacePresent = a == TXmltvImport::TAnswer::Replace;
    }
    RunOnWorker([this] { ok_ = import_.Write(plans_, &error_, Reporter(80, 20)); }, &TXmltvImportTask::AfterWrite);
}

void TXmltvImportTask::AfterWrite()
{
    if (!ok_)
        Finish(TXmltvImport::TResult::WriteFailed);
    else
        Finish(import_.Cancelled() ? TXmltvImport::TResult::Cancelled : TXmltvImport::TResult::Done);
}

void TXmltvImportTask::Finish(TXmltvImport::TResult result)
{
    result_ = result;
    running_ = false;
    emit Finished();
}
