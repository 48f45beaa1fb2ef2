#pragma once

#include <QDateTime>
#include <QString>

class TClock;
class TSettingsStore;

// What the alarm does to the outside world. The window, the tray icon, the
// sound and the launcher stay behind this interface, so the alarm runs and
// is tested without any of them.
class TAlarmOutputs
{
public:
    virtual ~TAlarmOutputs() = default;
    virtual void SetStartingText(const QString &text) = 0;
    virtual void SetWaitingText(const QString &text) = 0;
    // Shows the window in its normal state, bringing it back from the tray.
    virtual void ShowWindow() = 0;
    // Starts playing a WAV file and returns at once.
    virtual void PlaySound(const QString &path) = 0;
    virtual void Beep() = 0;
    // Opens a file with parameters in a working directory; failures are not reported.
    virtual void Launch(const QString &path, const QString &parameters, const QString &workingDirectory) = 0;
};

// The alarm: once a minute it looks at today's selection file and announces
// the next selected programme, the lead minutes before its start.
class TSelectionAlarm
{
public:
    // programDir is the folder that holds the week directories; shippedDir the
    // standard sound "begin.wav" (the same folder unless the programs are installed).
    TSelectionAlarm(const TClock &clock, TSettingsStore &settings, TAlarmOutputs &outputs,
                    const QString &programDir, const QString &shippedDir = QString());

    static const QString SettingsSection;
    static const QString StandardSound;

    // Start-up steps after the window and the tray icon exist: the lead is read
    // once, the first search is ten seconds ahead, the start text is shown.
    void Start();
    // The once-a-minute step.
    void Tick();

    QString TodaySelectionPath(const QDateTime &now) const;
    static qint32 SelectionStamp(const QString &path);
    void FindNextProgramme(const QDateTime &now);
    void SignalProgramme(const QString &line);

    // Reads "h<sep>mm" from the first five characters of a line; false when they are no time.
    bool ReadLineTime(const QString &line, int *minutesOfDay) const;

    // The separator between hours and minutes in the user's short time format.
    static QString LocaleTimeSeparator();
    void SetTimeSeparator(const QString &separator) { timeSeparator_ = separator; }

    int LeadMinutes() const { return leadMinutes_; }
    QString CurrentLine() const { return currentLine_; }
    QDateTime AlarmMoment() const { return alarmMoment_; }
    qint32 LastSeenStamp() const { return lastSeenStamp_; }

    static QString StartText();
    static QString NothingLeftText();
    static QString WaitingPrefix();
    static QString StartingPrefix();
    // Today's file exists but cannot be read; file is the week folder and name.
    static QString UnreadableText(const QString &file);

private:
    void ShowWaitingText(const QDateTime &now);
    QString InProgramDir(const QString &name) const;

    const TClock &clock_;
    TSettingsStore &settings_;
    TAlarmOutputs &outputs_;
    QString programDir_;
    QString shippedDir_;
    QString timeSeparator_;

    int leadMinutes_ = 0;
    QString currentLine_;
    QDateTime alarmMoment_;
    qint32 lastSeenStamp_ = -1;
    // A file that exists but could not be read is searched again at the next tick.
    bool searchFailed_ = false;
};
