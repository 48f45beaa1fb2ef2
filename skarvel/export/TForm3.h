#pragma once

#include "skarvel/export/WeekExport.h"

#include <QDialog>
#include <QStringList>

class QListWidget;
class QToolButton;

// The export dialog: the shown week's channels to check, "Экспорт" to write
// the checked ones as a JTV archive or an XMLTV guide (by the chosen file's
// extension), "Закрыть" to leave. Texts are Russian in both languages.
class TForm3 : public QDialog
{
    Q_OBJECT

public:
    // channelNames: the print panel's channel list, the week's index in order; weekDir: the week
    // directory the viewer shows ("ddmmyyyy/").
    TForm3(const QStringList &channelNames, const QString &weekDir, QWidget *parent = nullptr);

    QListWidget *CheckListBox1 = nullptr;
    QToolButton *FlatSpeedButton1 = nullptr;
    QToolButton *FlatSpeedButton2 = nullptr;

    void FormCreate(const QStringList &channelNames);
    void FlatSpeedButton1Click();
    void FlatSpeedButton2Click();

    QStringList CheckedChannels() const;
    // The checked channels with their places in the week's index.
    QList<WeekExport::TChannelRef> CheckedRefs() const;
    QString WeekDirectory() const { return weekDir_; }

    // The opening handler: creates the dialog owned by owner, captions it
    // "Экспорт в JTV", shows it modally and destroys it when it closes or when
    // anything fails on the way.
    static void Open(QWidget *owner, const QStringList &channelNames, const QString &weekDir);

private:
    QString weekDir_;
};
