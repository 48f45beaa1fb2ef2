/*
 * Runs a week's programme search in small budgeted steps so a window can keep handling keys
 * between them. Start sets the query and the first stage, and each Step spends StepBudget going
 * from Check (reuse the loaded week if its files are unchanged) through Load (channels, then
 * arranging) to Match over a range of programmes. Matches build up in running_ and reach matches_
 * only through Done, once the whole range is matched.
 */
#include "skarvel/listings/TIncrementalSearch.h"

#include <algorithm>

// Can be called while steps are under way: only the partial matches are dropped, while found_,
// foundWords_ and matches_ of the last finished search stay for narrowing.
void TIncrementalSearch::Start(const QString &weekDir, const QString &query)
{
    weekDir_ = weekDir;
    words_ = TProgrammeSearch::Words(query);
    running_.clear();
    next_ = 0;
    // A load of this week under way goes on where it is.
    stage_ = loading_ && loading_->WeekDir() == weekDir ? TStage::Load : TStage::Check;
}

void TIncrementalSearch::Reset()
{
    stage_ = TStage::Idle;
    week_.reset();
    loading_.reset();
    found_.reset();
    foundWords_.clear();
    matches_.clear();
    running_.clear();
    error_.clear();
}

// Reset comes first so the stage is Idle and Step stops, leaving error_ as the only state.
void TIncrementalSearch::Fail(const QString &error)
{
    Reset();
    error_ = error;
}

// found_ records which loaded week matches_ belong to, so Check narrows only while week_ is still
// that same object.
void TIncrementalSearch::Done()
{
    found_ = week_;
    foundWords_ = words_;
    matches_ = std::move(running_);
    running_.clear();
    error_.clear();
    stage_ = TStage::Idle;
}

bool TIncrementalSearch::Step()
{
    int budget = StepBudget;
    while (stage_ != TStage::Idle && budget > 0) {
        switch (stage_) {
        case TStage::Idle:
            break;
        case TStage::Check:
            // The files are compared with what was read at every run, so
            // nothing shown is older than the files on disk.
            if (week_ && week_->WeekDir() == weekDir_ && !week_->Changed()) {
                // A query typed further, such as "фил" then "фильм" on the same week, tests only
                // the previous matches instead of every programme.
                narrowed_ = found_ == week_ && TProgrammeSearch::Refines(words_, foundWords_);
                stage_ = TStage::Match;
            } else {
                QString error;
                loading_ = std::make_shared<TProgrammeSearch>();
                if (!loading_->BeginLoad(weekDir_, &error)) {
                    Fail(error);
                    return false;
                }
                stage_ = TStage::Load;
            }
            budget -= ChannelCost;
            break;
        case TStage::Load: {
            QString error;
            if (loading_->ChannelsRead() < loading_->ChannelCount()) {
                const int before = loading_->ChannelsRead();
                // At least one channel per call, so a step always makes progress even when the
                // budget left is below ChannelCost.
                if (!loading_->LoadSome(std::max(1, budget / ChannelCost), &error)) {
                    Fail(error);
                    return false;
                }
                budget -= (loading_->ChannelsRead() - before) * ChannelCost;
            } else {
                // Every channel read: the programmes are put in order, a part at a time.
                budget -= std::max(1, loading_->ArrangeSome(budget));
            }
            if (loading_->Loaded()) {
                week_ = std::move(loading_);
                loading_.reset();
                // found_ still points to the previous week object, so the old matches must not be
                // narrowed against the new one.
                narrowed_ = false;
                stage_ = TStage::Match;
            }
            break;
        }
        case TStage::Match: {
            const int total = narrowed_ ? int(matches_.size()) : week_->ProgrammeCount();
            // The range ends after at most budget programmes (or candidates) past next_; the sum
            // is taken in 64 bits so it cannot overflow.
            const int to = int(std::min<qint64>(total, qint64(next_) + budget));
            if (narrowed_)
                week_->MatchAmong(words_, matches_, next_, to, &running_);
            else
                week_->Match(words_, next_, to, &running_);
            budget -= to - next_;
            next_ = to;
            if (next_ >= total)
                Done();
            break;
        }
        }
    }
    return stage_ != TStage::Idle;
}

void TIncrementalSearch::Finish()
{
    // Steps with no time limit until the stage is Idle, after either Done or Fail.
    while (Step()) {
    }
}
