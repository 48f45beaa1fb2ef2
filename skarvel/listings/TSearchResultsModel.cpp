/*
 * Feeds a Qt list view with the results of a programme search, making each row's text only when
 * data asks for it. ShowMatches and ShowMessage each reset the whole model; a non-empty match list
 * gives up to ShownLimit hit rows plus a summary row, and an empty one gives a single message row
 * or no row at all.
 */
#include "skarvel/listings/TSearchResultsModel.h"

#include "common/TTextTable.h"
#include "skarvel/store/ImportTexts.h"

#include <QLocale>

using ImportTexts::Id;
using ImportTexts::Text;

namespace {
// Counts as the language in force writes them: "2,000" and "2 000".
QString number(int n)
{
    const bool russian = TTextTable::LanguageOffset() == TTextTable::Russian;
    return QLocale(russian ? QLocale::Russian : QLocale::English).toString(n);
}
} // namespace

TSearchResultsModel::TSearchResultsModel(QObject *parent) : QAbstractListModel(parent) {}

void TSearchResultsModel::ShowMatches(std::shared_ptr<const TProgrammeSearch> week, const QList<int> &matches)
{
    beginResetModel();
    week_ = std::move(week);
    matches_ = matches;
    message_.clear();
    // The week directory's first eight characters are read as the Monday's date; with no week, or
    // a name that does not parse, the date is invalid.
    monday_ = week_ ? QDate::fromString(week_->WeekDir().left(8), QStringLiteral("ddMMyyyy")) : QDate();
    dayNames_ = Text(Id::DayNames).split(QLatin1Char('|'));
    // An empty result still shows one row: the nothing-found message.
    if (matches_.isEmpty())
        message_ = Text(Id::NothingFound);
    endResetModel();
}

void TSearchResultsModel::ShowMessage(const QString &message)
{
    beginResetModel();
    week_.reset();
    matches_.clear();
    message_ = message;
    endResetModel();
}

void TSearchResultsModel::Clear()
{
    ShowMessage(QString());
}

int TSearchResultsModel::HitRows() const
{
    return int(std::min<qsizetype>(matches_.size(), ShownLimit));
}

int TSearchResultsModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    if (matches_.isEmpty())
        return message_.isEmpty() ? 0 : 1;
    // With 2500 matches there are 2000 hit rows plus one summary row, 2001 in all; with exactly
    // 2000 there is no summary row.
    return HitRows() + (matches_.size() > ShownLimit ? 1 : 0);
}

bool TSearchResultsModel::HitAt(int row, TProgrammeSearch::THit *hit) const
{
    // Row 2000 in the 2500 example is past HitRows, so this answers false and data shows the
    // summary on that row.
    if (!week_ || row < 0 || row >= HitRows())
        return false;
    *hit = week_->HitOf(matches_.at(row));
    return true;
}

QString TSearchResultsModel::Summary() const
{
    if (matches_.size() > ShownLimit)
        return Text(Id::MoreFound).arg(number(ShownLimit), number(int(matches_.size())));
    // Below the limit only the total is given, as a plain number.
    return Text(Id::FoundCount).arg(matches_.size());
}

QVariant TSearchResultsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return QVariant();
    if (matches_.isEmpty())
        return message_;
    TProgrammeSearch::THit hit;
    if (!HitAt(index.row(), &hit))
        return Summary();
    return TProgrammeSearch::Format(hit, monday_, dayNames_);
}

Qt::ItemFlags TSearchResultsModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Message and summary rows stay enabled but cannot be selected.
    if (index.row() < HitRows())
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return Qt::ItemIsEnabled;
}
