#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

// Puts the newest of a fast stream of texts on screen a few times a second
// rather than at every step: the first text after a quiet spell at once, the
// newest one of a burst when the interval has passed. A download of hundreds
// of small files would otherwise lay out and repaint the window for each file.
class TCoalescedText : public QObject
{
public:
    static constexpr int DefaultIntervalMs = 200;

    explicit TCoalescedText(std::function<void(const QString &)> show, int intervalMs = DefaultIntervalMs,
                            QObject *parent = nullptr);

    void Show(const QString &text);
    // Shows the text now, dropping one that waits: for texts that end a step.
    void ShowNow(const QString &text);
    // Shows a text that waits, if any: the last state is on screen afterwards.
    void Flush();
    bool Waiting() const { return waiting_; }

private:
    void Put(const QString &text);

    std::function<void(const QString &)> show_;
    int intervalMs_;
    QElapsedTimer sinceShown_;
    QTimer timer_;
    QString pending_;
    bool waiting_ = false;
};
