#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QWidget;

// Every message, question and chooser of the main program goes through here,
// so window tests can answer them in advance instead of blocking on a modal box.
class TDialogs
{
public:
    static void Message(QWidget *parent, const QString &text);
    static void Error(QWidget *parent, const QString &text);
    // True for Yes.
    static bool Question(QWidget *parent, const QString &text);
    // False when cancelled.
    static bool InputText(QWidget *parent, const QString &title, const QString &label, QString *text);
    static bool ChooseFont(QWidget *parent, QFont *font);
    static bool ChooseColor(QWidget *parent, QColor *color);
    // File choosers; false when cancelled.
    static bool ChooseSaveFile(QWidget *parent, const QString &title, const QString &filter, QString *path);
    static bool ChooseOpenFile(QWidget *parent, const QString &title, const QString &filter, QString *path);

    // Test seam: queued answers are used (and removed) by the next calls;
    // without one, the real dialog is shown. Every shown text is recorded.
    static void QueueAnswer(bool yes);
    static void QueueInput(bool accepted, const QString &text = QString());
    static void QueueFont(bool accepted, const QFont &font = QFont());
    static void QueueColor(bool accepted, const QColor &color = QColor());
    static void QueueFile(bool accepted, const QString &path = QString());
    // Queued answers no call has taken yet; a test that leaves one fails.
    static int UnusedAnswers();
    static void ClearAnswers();
    // While set, messages are only recorded (tests under the offscreen platform).
    static void SetRecordOnly(bool on);
    static QStringList Shown();
    static void ClearShown();
};
