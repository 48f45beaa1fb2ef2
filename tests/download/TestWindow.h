#pragma once

#include "tests/support/WindowPanels.h"
#include "tests/support/TestSupport.h"

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <memory>

// A fresh program directory (not a first run), a fresh settings file with the
// given values, and the real main window on top, with every dialog recorded.
class TWindowFixture
{
public:
    explicit TWindowFixture(const QList<QPair<QString, QString>> &mainValues = {});
    ~TWindowFixture();
    TSkarvelForm *Form() const { return form_.get(); }
    TTempProgramDir &Dir() { return dir_; }
    // The listings server address and the panel entered, as the user would.
    void EnterReceivingPanel(const QString &baseUrl);
    QString Value(const QString &name, const QString &def = QString()) const;
    // The visible one of the three stacked buttons, or empty.
    QStringList VisibleButtons() const;
    QStringList Items() const;
    QList<bool> Marks() const;
    void Mark(const QList<int> &rows);

private:
    TTempProgramDir dir_;
    std::unique_ptr<TSkarvelForm> form_;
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
