#pragma once

#include "skarvel/listings/ProgrammeSearch.h"

#include <QAbstractListModel>
#include <QDate>
#include <QList>
#include <QStringList>
#include <memory>

// The find's result list: one row per programme found, its text made only
// when the row is shown, at most ShownLimit of them with a last row that
// counts the rest; or a single message row (nothing found, an error, the week
// being read). Message rows cannot be chosen.
class TSearchResultsModel : public QAbstractListModel
{
    Q_OBJECT

public:
    static constexpr int ShownLimit = 2000;

    explicit TSearchResultsModel(QObject *parent = nullptr);

    // The matches of a finished search over week (programme numbers of it);
    // the texts in the language in force.
    void ShowMatches(std::shared_ptr<const TProgrammeSearch> week, const QList<int> &matches);
    void ShowMessage(const QString &message);
    void Clear();

    // The programmes found, the ones beyond the limit included.
    int FoundCount() const { return int(matches_.size()); }
    QString Message() const { return message_; }
    // The hit a row shows; false for a message row.
    bool HitAt(int row, TProgrammeSearch::THit *hit) const;
    // What a screen reader says of the list as a whole: how many were found,
    // and how many of them are listed.
    QString Summary() const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    int HitRows() const;

    std::shared_ptr<const TProgrammeSearch> week_;
    QList<int> matches_;
    QString message_;
    QDate monday_;
    QStringList dayNames_;
};
