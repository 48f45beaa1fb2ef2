/*
 * Holds the shown week's channel index and selection store and announces each change by a signal.
 * The signals are emitted whether or not the read succeeded, so listeners must check Channels() or
 * the returned status.
 */
#include "skarvel/store/TShownWeek.h"

TShownWeek::TShownWeek(QObject *parent) : QObject(parent)
{
}

bool TShownWeek::ReadChannelIndex(const QString &weekDir, QString *error)
{
    channels_.clear();
    const bool ok = WeekStore::ReadChannelIndex(weekDir, &channels_, error);
    if (!ok)
        channels_.clear();
    emit ChannelsChanged();
    return ok;
}

bool TShownWeek::LoadSelectionLists(const QString &weekDir, QString *error)
{
    const bool ok = selections_.LoadWeek(weekDir, error);
    emit SelectionsLoaded();
    return ok;
}

void TShownWeek::RemoveChannel(const QString &name)
{
    channels_.erase(std::remove_if(channels_.begin(), channels_.end(),
                                   [&](const WeekStore::TChannelIndexEntry &e) { return e.name == name; }),
                    channels_.end());
    emit ChannelRemoved(name);
}
