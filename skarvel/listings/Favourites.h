#pragma once

#include "skarvel/store/FavouriteList.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

class TClock;

// What the favourites do to the outside world; the window implements it.
class TFavouritesOutputs
{
public:
    virtual ~TFavouritesOutputs() = default;
    // How many programmes were marked, for each week that got marks.
    virtual void Tell(const QString &text) = 0;
    virtual void ReportError(const QString &text) = 0;
    // The selection files of the week changed on disk.
    virtual void SelectionsChanged(const QString &weekDir) = 0;
};

// Marks every programme that a favourite finds (as find finds it) in the
// current and later weeks, writing exactly what the user's own marking would
// write: the same entry, the same list, the same place in it, no duplicates.
// Past programmes and programmes the user unmarked are left alone; the last
// run's marks can be taken back.
class TFavourites
{
public:
    // favourites: the list as the user keeps it now; endTimes: the state of
    // the end-time option ("время оконч. в Отобранных") now.
    TFavourites(const TClock &clock, std::function<QList<TFavourite>()> favourites, std::function<bool()> endTimes,
                TFavouritesOutputs &outputs);

    struct TMark
    {
        QString weekDir;
        int day = 0;
        QString entry;   // as written, line breaks as "\n"
    };

    // A week arrived: every favourite over the current and later weeks.
    void MarkWeeks();
    // A favourite was added: that favourite over the current and later weeks.
    void MarkFavourite(const TFavourite &favourite);
    // Marks one week with the favourites given; the marks made are appended to
    // made (also those made before a failure). False with the error.
    bool MarkWeek(const QString &weekDir, const QList<TFavourite> &favourites, QList<TMark> *made,
                  QString *error) const;

    // The marks of the last run that marked anything.
    const QList<TMark> &LastMarks() const { return lastMarks_; }
    bool CanUndo() const { return !lastMarks_.isEmpty(); }
    // Removes exactly the last run's marks that are still there; nothing the
    // user marked by hand. They are not marked again by the same favourite.
    void UndoLastMarks();

    // "Favourites marked 7 programmes in the week 14.12.2026", in the interface language.
    static QString MarkedText(int count, const QDate &monday);
    static QString UndoneText(int count);

private:
    // The week directories of "dats.dat" whose days are not all past.
    QStringList CurrentWeeks(QString *error) const;
    void Run(const QList<TFavourite> &favourites, bool tellNothingMarked);

    const TClock &clock_;
    std::function<QList<TFavourite>()> favourites_;
    std::function<bool()> endTimes_;
    TFavouritesOutputs &outputs_;
    QList<TMark> lastMarks_;
};
