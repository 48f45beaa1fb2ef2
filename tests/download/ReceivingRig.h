#pragma once

#include "tests/support/TWindowRig.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

// The window rig with a normal start (not a first run), the given "Main"
// values in the settings, the window open, and the receiving panel's steps.
class TReceivingRig : public TWindowRig
{
public:
    explicit TReceivingRig(const QList<QPair<QString, QString>> &mainValues = {});
    // The listings server address and the panel entered, as the user would.
    void EnterReceivingPanel(const QString &baseUrl);
    QString Value(const QString &name, const QString &def = QString()) const;
    // The visible one of the three stacked buttons, or empty.
    QStringList VisibleButtons() const;
    QStringList Items() const;
    QList<bool> Marks() const;
    void Mark(const QList<int> &rows);
};

// Answers the week chooser the next time it is shown: keeps the offered
// entries, optionally types a text, and presses its button.
class TChooserAnswer : public QObject
{
public:
    explicit TChooserAnswer(const QString &typed = QString());
    QStringList offered;
    QString selected;
    int shown = 0;

private:
    QTimer timer_;
    QString typed_;
};
