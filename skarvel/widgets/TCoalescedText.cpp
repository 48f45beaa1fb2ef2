/*
 * Throttles calls to show_: Show either passes a text at once or parks the newest one for a
 * single-shot timer, and Put is the only caller of show_ and restarts the interval.
 */
#include "skarvel/widgets/TCoalescedText.h"

#include <utility>

TCoalescedText::TCoalescedText(std::function<void(const QString &)> show, int intervalMs, QObject *parent)
    : QObject(parent), show_(std::move(show)), intervalMs_(intervalMs)
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &TCoalescedText::Flush);
}

void TCoalescedText::Show(const QString &text)
{
    // Before anything has been shown, the interval counts as already passed. Example: with 200 ms
    // and 50 ms elapsed, the timer waits 150 ms.
    const qint64 since = sinceShown_.isValid() ? sinceShown_.elapsed() : intervalMs_;
    if (!waiting_ && since >= intervalMs_) {
        Put(text);
        return;
    }
    pending_ = text;
    waiting_ = true;
    if (!timer_.isActive())
        timer_.start(int(qMax<qint64>(0, intervalMs_ - since)));
}

void TCoalescedText::ShowNow(const QString &text)
{
    Put(text);
}

void TCoalescedText::Flush()
{
    if (waiting_)
        Put(std::exchange(pending_, QString()));
}

void TCoalescedText::Put(const QString &text)
{
    timer_.stop();
    waiting_ = false;
    pending_.clear();   // never the text itself: Flush hands over a copy
    sinceShown_.start();
    show_(text);
}
