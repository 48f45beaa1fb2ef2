/*
 * Shows the export dialog: a fixed-size window with a checkable channel list and the export and
 * close buttons. Export gathers the checked rows as index positions with names, reads the
 * converter options and collects those channels' week. It then asks for a save path and writes
 * XMLTV or JTV according to the file's extension. A failure at any stage shows an error and leaves
 * the dialog open. Open runs the dialog modally and deletes it once exec returns.
 */
#include "skarvel/export/TForm3.h"

#include "common/Messages.h"
#include "skarvel/export/JtvExport.h"
#include "skarvel/export/WeekExport.h"
#include "skarvel/export/XmltvExport.h"
#include "skarvel/widgets/EnterClicks.h"
#include "skarvel/widgets/FlatButton.h"
#include "skarvel/widgets/TDialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QStandardPaths>
#include <QToolButton>

#include <memory>

// The flags ask for a fixed-size window with only a title and a close button.
TForm3::TForm3(const QStringList &channelNames, const QString &weekDir, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      weekDir_(weekDir)
{
    setObjectName(QStringLiteral("Form3"));
    EnterClicksButtons(this);
    setWindowTitle(QStringLiteral("Экспорт"));
    setFixedSize(297, 304);
    move(281, 151);
    QPalette p = palette();
    // The window background takes the button colour.
    p.setColor(QPalette::Window, p.color(QPalette::Button));
    setPalette(p);
    setAutoFillBackground(true);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(11);
    setFont(f);

    CheckListBox1 = new QListWidget(this);
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    CheckListBox1->setGeometry(8, 8, 281, 265);
    CheckListBox1->setAccessibleName(Messages::Say("Channels to export", "Каналы для экспорта"));

    FlatSpeedButton1 = MakeFlatButton(this, QStringLiteral("FlatSpeedButton1"), QStringLiteral("Экспорт"));
    FlatSpeedButton1->setGeometry(8, 280, 137, 17);
    FlatSpeedButton1->setCursor(Qt::PointingHandCursor);
    connect(FlatSpeedButton1, &QToolButton::clicked, this, &TForm3::FlatSpeedButton1Click);

    FlatSpeedButton2 = MakeFlatButton(this, QStringLiteral("FlatSpeedButton2"), QStringLiteral("Закрыть"));
    FlatSpeedButton2->setGeometry(152, 280, 137, 17);
    FlatSpeedButton2->setCursor(Qt::PointingHandCursor);
    connect(FlatSpeedButton2, &QToolButton::clicked, this, &TForm3::FlatSpeedButton2Click);

    setTabOrder(CheckListBox1, FlatSpeedButton1);
    setTabOrder(FlatSpeedButton1, FlatSpeedButton2);
    // Filled after the buttons exist, then focus goes to the list so the keyboard starts there.
    FormCreate(channelNames);
    CheckListBox1->setFocus();
}

void TForm3::FormCreate(const QStringList &channelNames)
{
    for (const QString &name : channelNames) {
        auto *item = new QListWidgetItem(name, CheckListBox1);
        // The place in the week's index tells apart channels that share a name.
        item->setData(Qt::UserRole, CheckListBox1->count() - 1);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // Row 0 becomes current only when there is a row, so an empty week leaves no current item.
    if (CheckListBox1->count() > 0)
        CheckListBox1->setCurrentRow(0);
}

// Gives names only, so two checked channels with the same name cannot be told apart; CheckedRefs
// keeps the row for that.
QStringList TForm3::CheckedChannels() const
{
    QStringList out;
    for (int i = 0; i < CheckListBox1->count(); ++i)
        if (CheckListBox1->item(i)->checkState() == Qt::Checked)
            out.append(CheckListBox1->item(i)->text());
    return out;
}

QList<WeekExport::TChannelRef> TForm3::CheckedRefs() const
{
    QList<WeekExport::TChannelRef> out;
    for (int i = 0; i < CheckListBox1->count(); ++i) {
        const QListWidgetItem *item = CheckListBox1->item(i);
        if (item->checkState() == Qt::Checked)
            out.append({item->data(Qt::UserRole).toInt(), item->text()});
    }
    return out;
}

// Steps run in order: the checked refs, the options, the week's data, the path, the write. Because
// the options and data are read before the file chooser opens, a bad settings file or week stops
// the export before any path is asked for.
void TForm3::FlatSpeedButton1Click()
{
    const QList<WeekExport::TChannelRef> channels = CheckedRefs();
    if (channels.isEmpty()) {
        TDialogs::Message(this, QStringLiteral("Отметьте каналы, которые нужно экспортировать."));
        return;
    }
    QString error;
    WeekExport::TExportOptions options;
    QList<WeekExport::TChannelWeek> week;
    if (!WeekExport::ReadExportOptions(QLatin1String(WeekExport::ConverterSettingsFile), &options, &error) ||
        !WeekExport::CollectChannels(weekDir_, channels, &week, &error)) {
        TDialogs::Error(this, error);
        return;
    }

    QString weekName = weekDir_;
    // The week directory "ddmmyyyy/" loses its slash, so the default file is "ddmmyyyy.zip" in the
    // user's documents folder.
    if (weekName.endsWith(QLatin1Char('/')))
        weekName.chop(1);
    QString path = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                       .filePath(weekName + QStringLiteral(".zip"));
    if (!TDialogs::ChooseSaveFile(this, QStringLiteral("Экспорт в JTV"),
                                  Messages::Say("JTV archive (*.zip);;XMLTV (*.xml)", "Архив JTV (*.zip);;XMLTV (*.xml)"), &path))
        return;
    // Only "xml" in any case picks XMLTV; any other suffix is written as JTV under the name given,
    // and a name with no suffix gets ".zip".
    const QString suffix = QFileInfo(path).suffix().toLower();
    const bool xmltv = suffix == QLatin1String("xml");
    if (suffix.isEmpty())
        path += QStringLiteral(".zip");

    const bool written = xmltv ? XmltvExport::WriteGuide(path, week, options, &error)
                               : JtvExport::WriteArchive(path, week, options, &error);
    if (!written) {
        TDialogs::Error(this, error);
        return;
    }
    // The count is the number of channels written, week.size().
    TDialogs::Message(this, Messages::Say("Channels exported: %1 (%2) to the file \"%3\".",
                                         "Экспортировано каналов: %1 (%2) в файл \"%3\".")
                                .arg(week.size())
                                .arg(xmltv ? QStringLiteral("XMLTV") : QStringLiteral("JTV"))
                                .arg(QDir::toNativeSeparators(path)));
}

void TForm3::FlatSpeedButton2Click()
{
    reject();
}

void TForm3::Open(QWidget *owner, const QStringList &channelNames, const QString &weekDir)
{
    // The unique_ptr deletes the dialog when Open returns, on every path out of it.
    const std::unique_ptr<TForm3> dialog(new TForm3(channelNames, weekDir, owner));
    // Replaces the title the constructor set.
    dialog->setWindowTitle(QStringLiteral("Экспорт в JTV"));
    dialog->exec();
}
