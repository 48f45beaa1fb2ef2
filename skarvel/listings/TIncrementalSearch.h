#pragma once

#include "skarvel/listings/ProgrammeSearch.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

// The find as one types, done in steps of bounded work so that the window
// handles its keys in between: each key starts a run, and a newer key's run
// replaces the older one unfinished. A run checks the week's files, loads the
// week when it is new or has changed on disk (a load under way is carried on
// by the next key's run), then matches; a query that only adds to the last
// finished one looks only among that one's matches.
class TIncrementalSearch
{
public:
    // Work of one step: a programme matched counts 1, a listing file loaded
    // ChannelCost (reading and preparing its lines).
    static constexpr int StepBudget = 40000;
    static constexpr int ChannelCost = 500;

    // Starts a run for the week directory and the query; the older run, if
    // any, is dropped.
    void Start(const QString &weekDir, const QString &query);
    // One step; true while the run has more to do.
    bool Step();
    // The steps left, at once.
    void Finish();
    bool Running() const { return stage_ != TStage::Idle; }
    // Loading the week is what the run is doing now.
    bool Loading() const { return stage_ == TStage::Load; }
    // Forget the loaded week (another week is shown).
    void Reset();

    // What the last finished run found: the week it searched (it stays as it
    // is while it is shown, also when a later run loads the week afresh),
    // its matches in the order of TProgrammeSearch::Find, or the error that
    // ended it.
    std::shared_ptr<const TProgrammeSearch> Week() const { return found_; }
    const QList<int> &Matches() const { return matches_; }
    QString Error() const { return error_; }

private:
    enum class TStage { Idle, Check, Load, Match };
    void Fail(const QString &error);
    void Done();

    TStage stage_ = TStage::Idle;
    QString weekDir_;
    QStringList words_;
    std::shared_ptr<TProgrammeSearch> week_;      // loaded and searchable
    std::shared_ptr<TProgrammeSearch> loading_;   // being loaded, in parts
    // The run's matching: over every programme, or over the last finished
    // run's matches when the query refines it.
    bool narrowed_ = false;
    int next_ = 0;
    QList<int> running_;
    // The last finished run.
    std::shared_ptr<const TProgrammeSearch> found_;
    QStringList foundWords_;
    QList<int> matches_;
    QString error_;
};
