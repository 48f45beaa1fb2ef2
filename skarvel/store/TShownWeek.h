#pragma once

#include "skarvel/store/WeekStore.h"
#include "skarvel/store/TSelectionStore.h"

#include <QList>
#include <QObject>
#include <QString>

// The week the panels work on: its directory, its channel index and its
// selection lists. The viewing, printing and settings panels each keep their
// own channel list in step with it through its signals.
class TShownWeek : public QObject
{
    Q_OBJECT

public:
    explicit TShownWeek(QObject *parent = nullptr);

    // The directory of the week the viewer has loaded: after a week deletion
    // the week list may already show another label while this stays.
    QString Directory() const { return selections_.WeekDirectory(); }
    const QList<WeekStore::TChannelIndexEntry> &Channels() const { return channels_; }
    TSelectionStore &Selections() { return selections_; }
    const TSelectionStore &Selections() const { return selections_; }

    // Reads the week's "aplp.dat". The channel lists follow; they stay empty
    // when the index cannot be read (false with the error).
    bool ReadChannelIndex(const QString &weekDir, QString *error);
    // The eight selection lists of the week; false with an error naming the
    // files that could not be read (the others are loaded all the same).
    bool LoadSelectionLists(const QString &weekDir, QString *error);
    // A channel deleted from the week: every channel list drops it.
    void RemoveChannel(const QString &name);

signals:
    void ChannelsChanged();
    void ChannelRemoved(const QString &name);
    void SelectionsLoaded();

private:
    QList<WeekStore::TChannelIndexEntry> channels_;
    TSelectionStore selections_;
};
