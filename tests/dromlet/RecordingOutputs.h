/*
 * Implements the alarm's outputs for tests by appending one short tagged line to events per call,
 * in call order. The waiting text is also kept on its own, so tests can read the latest one.
 */
#pragma once

#include "dromlet/TSelectionAlarm.h"

#include <QStringList>

// Records the alarm's outputs as short lines, in order.
class TRecordingOutputs : public TAlarmOutputs
{
public:
    void SetStartingText(const QString &text) override { events << QStringLiteral("start:") + text; }
    void SetWaitingText(const QString &text) override
    {
        waiting = text;
        events << QStringLiteral("wait:") + text;
    }
    void ShowWindow() override { events << QStringLiteral("show"); }
    void PlaySound(const QString &path) override { events << QStringLiteral("play:") + path; }
    void Beep() override { events << QStringLiteral("beep"); }
    void Launch(const QString &path, const QString &parameters, const QString &dir) override
    {
        events << QStringLiteral("launch:%1|%2|%3").arg(path, parameters, dir);
    }

    // Signals are the events that only SignalProgramme produces.
    QStringList Signals() const
    {
        QStringList out;
        // Keeps start: events in order, with the six-character prefix cut off.
        for (const QString &e : events)
            if (e.startsWith(QLatin1String("start:")))
                out << e.mid(6);
        return out;
    }
    int Shows() const { return int(events.count(QStringLiteral("show"))); }
    void Clear() { events.clear(); }

    QStringList events;
    // Latest waiting text only; earlier ones remain in events.
    QString waiting;
};
