#pragma once

#include "dromlet/TSelectionAlarm.h"

#include <QIcon>
#include <QWidget>

class QSystemTrayIcon;
class QTextEdit;

// The alarm program's small always-on-top window with its two text boxes,
// and its tray icon. It is the alarm's outputs; it holds no alarm logic.
class TDromletWindow : public QWidget, public TAlarmOutputs
{
    Q_OBJECT

public:
    // programDir holds the main program; modulesDir the sound module (the same
    // folder unless the programs are installed).
    explicit TDromletWindow(const QString &programDir, const QString &modulesDir = QString(),
                            QWidget *parent = nullptr);
    ~TDromletWindow() override;

    static const QString Caption;
    // One of the built-in icons ("dromlet", "alarm-clock") from its PNG sizes.
    static QIcon BuiltInIcon(const QString &name);

    void AddTrayIcon();

    void SetStartingText(const QString &text) override;
    void SetWaitingText(const QString &text) override;
    void ShowWindow() override;
    void PlaySound(const QString &path) override;
    void Beep() override;
    void Launch(const QString &path, const QString &parameters, const QString &workingDirectory) override;

    QTextEdit *StartingBox() const { return startingBox_; }
    QTextEdit *WaitingBox() const { return waitingBox_; }
    QSystemTrayIcon *TrayIcon() const { return tray_; }
    // Starts the main program from the program directory.
    void OpenMainProgram();

signals:
    void Closed();

protected:
    // Minimising hides the window only where a tray icon can bring it back;
    // a desktop without a tray keeps the minimised window on its task bar.
    virtual bool CanHideToTray() const;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QString TrayToolTip() const;
    QTextEdit *makeBox(const QString &accessibleName);

    QString programDir_;
    QString modulesDir_;
    QTextEdit *startingBox_ = nullptr;
    QTextEdit *waitingBox_ = nullptr;
    QSystemTrayIcon *tray_ = nullptr;
    // Resolved at the first signal: the audio libraries are not loaded while the alarm only waits.
    using PlaySoundFunction = bool (*)(const QString &);
    PlaySoundFunction playSound_ = nullptr;
};
