/*
 * Builds the alarm program's part of the settings page: two buttons above a hidden group holding
 * the lead time, a program to launch, a custom sound, sound-only mode and two autostart boxes.
 * FlatSpeedButton44 loads every field of the group from the settings store, shows it and scrolls
 * it into view; FlatSpeedButton35 writes the fields back and hides it again. The autostart boxes
 * bypass that save and write or remove the desktop entry through DesktopEntries on each click, and
 * RefreshAutostart rewrites the entry at start from either the boxes or their kept flags. Done
 * carries a status message after a save or a placed launcher.
 */
#include "skarvel/settings/TAlarmSettingsGroup.h"

#include "common/Messages.h"

#include "common/TSettingsStore.h"
#include "skarvel/widgets/Controls.h"
#include "skarvel/settings/DesktopEntries.h"
#include "skarvel/widgets/FormStorage.h"
#include "skarvel/widgets/TDialogs.h"
#include "common/TTextTable.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Flat push buttons showing a hand cursor.
QToolButton *makeFlatButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = MakeFlatButton(parent, QLatin1String(name), caption, TFlatKind::Push);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace

TAlarmSettingsGroup::TAlarmSettingsGroup(TSettingsStore &store, TFormStorage &storage,
                                         QWidget *parent)
    : QWidget(parent), store_(store)
{
    setObjectName(QStringLiteral("AlarmSettings"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    FlatSpeedButton32 = makeFlatButton(this, "FlatSpeedButton32", QStringLiteral("Иконку на рабочий стол"));
    FlatSpeedButton44 = makeFlatButton(this, "FlatSpeedButton44", QStringLiteral("Настройки Dromletа"));
    for (QToolButton *b : {FlatSpeedButton32, FlatSpeedButton44}) {
        b->setMinimumWidth(167);
        column->addWidget(b, 0, Qt::AlignLeft);
    }
    connect(FlatSpeedButton32, &QToolButton::clicked, this, &TAlarmSettingsGroup::FlatSpeedButton32Click);
    connect(FlatSpeedButton44, &QToolButton::clicked, this, &TAlarmSettingsGroup::FlatSpeedButton44Click);

    GroupBox4 = new QGroupBox(QStringLiteral("Dromlet"), this);
    GroupBox4->setObjectName(QStringLiteral("GroupBox4"));
    auto *grid = new QGridLayout(GroupBox4);

    // The builders need GroupBox4 and its grid to exist and use fixed grid rows: lead time 0,
    // launch 1 to 3, sound 4 and 5, startup 6 to 9, leaving row 10 for the save button.
    BuildLeadRow(grid);
    BuildLaunchAndSound(grid);
    BuildStartupBoxes(grid, storage);
    FlatSpeedButton35 = makeFlatButton(GroupBox4, "FlatSpeedButton35", QStringLiteral("Сохранить"));
    FlatSpeedButton35->setMinimumWidth(121);
    grid->addWidget(FlatSpeedButton35, 10, 0, 1, 3, Qt::AlignRight);
    connect(FlatSpeedButton35, &QToolButton::clicked, this, &TAlarmSettingsGroup::FlatSpeedButton35Click);
    // Column 2, which holds the edits, takes the spare width.
    grid->setColumnStretch(2, 1);

    // Hidden until FlatSpeedButton44Click has loaded the stored values into it.
    GroupBox4->hide();
    column->addWidget(GroupBox4);
}

// "Сигнализировать за N минут до начала" on the group's first row.
void TAlarmSettingsGroup::BuildLeadRow(QGridLayout *grid)
{
    Label18 = MakeLabel(GroupBox4, QStringLiteral("Label18"), QStringLiteral("Сигнализировать за"));
    RxSpinEdit9 = new QSpinBox(GroupBox4);
    RxSpinEdit9->setObjectName(QStringLiteral("RxSpinEdit9"));
    // Lead time in minutes from 0 to 30; a stored value outside that range is clamped by the spin
    // box when loaded.
    RxSpinEdit9->setRange(0, 30);
    RxSpinEdit9->setSingleStep(1);
    RxSpinEdit9->setValue(0);
    RxSpinEdit9->setFixedWidth(49 + 10);
    Label18->setBuddy(RxSpinEdit9);
    Label19 = MakeLabel(GroupBox4, QStringLiteral("Label19"), QStringLiteral("минут до начала"));
    auto *leadRow = new QHBoxLayout;
    leadRow->addWidget(Label18);
    leadRow->addWidget(RxSpinEdit9);
    leadRow->addWidget(Label19);
    leadRow->addStretch(1);
    grid->addLayout(leadRow, 0, 0, 1, 3);
}

// The program to start and the sound to play, each with its file under its box.
void TAlarmSettingsGroup::BuildLaunchAndSound(QGridLayout *grid)
{
    // Each box on its own line with its file and parameters under it, indented:
    // the group stays as narrow as the settings page.
    const int indent = 20;
    FlatCheckBox9 = MakeCheckBox(GroupBox4, QStringLiteral("FlatCheckBox9"), QStringLiteral("Запустить приложение:"));
    FilenameEdit2 = MakeLineEdit(GroupBox4, QStringLiteral("FilenameEdit2"), QString());
    grid->addWidget(FlatCheckBox9, 1, 0, 1, 3);
    // WithBrowseButton gets the address of FilenameEdit2Browse, which RetranslateUi then uses; the
    // empty filter lets any file be chosen.
    grid->addWidget(WithBrowseButton(GroupBox4, FilenameEdit2, QString(), &FilenameEdit2Browse), 2, 1,
                    1, 2);

    Label23 = MakeLabel(GroupBox4, QStringLiteral("Label23"), QStringLiteral("с параметрами:"));
    Edit5 = MakeLineEdit(GroupBox4, QStringLiteral("Edit5"), QString());
    Label23->setBuddy(Edit5);
    grid->addWidget(Label23, 3, 1);
    grid->addWidget(Edit5, 3, 2);

    FlatCheckBox10 = MakeCheckBox(GroupBox4, QStringLiteral("FlatCheckBox10"),
                                  QStringLiteral("Воспроизвести нестандартный звук:"));
    FilenameEdit1 = MakeLineEdit(GroupBox4, QStringLiteral("FilenameEdit1"), QString());
    grid->addWidget(FlatCheckBox10, 4, 0, 1, 3);
    grid->addWidget(WithBrowseButton(GroupBox4, FilenameEdit1, QStringLiteral("Файлы wav (*.wav)"),
                                     &FilenameEdit1Browse),
                    5, 1, 1, 2);
    // Column 0 is empty except under the check boxes, which span all three columns, so rows
    // starting at column 1 are indented by this width.
    grid->setColumnMinimumWidth(0, indent);
}

// How the alarm shows itself and whether it starts with the desktop session.
void TAlarmSettingsGroup::BuildStartupBoxes(QGridLayout *grid, TFormStorage &storage)
{
    FlatCheckBox11 = MakeCheckBox(GroupBox4, QStringLiteral("FlatCheckBox11"),
                                  QStringLiteral("Только звуковой сигнал, без вывода окна сообщения"));
    FlatCheckBox12 = MakeCheckBox(GroupBox4, QStringLiteral("FlatCheckBox12"), QStringLiteral("Запускать вместе с системой"));
    FlatCheckBox13 = MakeCheckBox(GroupBox4, QStringLiteral("FlatCheckBox13"), QStringLiteral("Запускать в свернутом виде"));
    grid->addWidget(FlatCheckBox11, 6, 0, 1, 3);
    grid->addWidget(FlatCheckBox12, 7, 0, 1, 3);
    grid->addWidget(FlatCheckBox13, 8, 0, 1, 3);
    AutostartNote = new QLabel(GroupBox4);
    AutostartNote->setObjectName(QStringLiteral("AutostartNote"));
    AutostartNote->setWordWrap(true);
    // The note shows only when the entry goes to a folder the desktop does not read; its text is
    // set in RetranslateUi.
    AutostartNote->setVisible(!DesktopEntries::AutostartReadByDesktop());
    grid->addWidget(AutostartNote, 9, 1, 1, 2);
    // The autostart boxes act at once on a click. The state restored at start
    // is written by RefreshAutostart, which stays quiet.
    connect(FlatCheckBox12, &QCheckBox::clicked, this, &TAlarmSettingsGroup::FlatCheckBox12Click);
    connect(FlatCheckBox13, &QCheckBox::clicked, this, &TAlarmSettingsGroup::FlatCheckBox13Click);
    storage.StoreProperty(FlatCheckBox12, "checked");
    storage.StoreProperty(FlatCheckBox13, "checked");
}

void TAlarmSettingsGroup::RetranslateUi()
{
    FlatSpeedButton32->setText(TextOf(85));
    using Messages::Say;
    RxSpinEdit9->setAccessibleName(Say("Signal, minutes before the start", "Сигнализировать за, минут до начала"));
    // On this system the alarm starts with the desktop session, not with Windows.
    FlatCheckBox12->setText(Say("Start with the system", "Запускать вместе с системой"));
    FlatCheckBox12->setToolTip(Say("Dromlet starts when you log in", "Dromlet запускается при входе в систему"));
    FlatCheckBox13->setToolTip(
        Say("When you log in, Dromlet goes straight to the tray", "При входе в систему Dromlet сразу уходит в трей"));
    AutostartNote->setText(Say("Only for these settings: the desktop does not read their autostart folder.",
                               "Только для этих настроек: рабочий стол не читает их папку автозапуска."));
    // The folder itself may be long and cannot wrap, so it is in the tooltip.
    AutostartNote->setToolTip(Say("The entry is written to %1; the desktop reads ~/.config/autostart.",
                                  "Элемент записывается в %1; рабочий стол читает ~/.config/autostart.")
                                  .arg(QDir::toNativeSeparators(QFileInfo(DesktopEntries::AutostartFilePath()).absolutePath())));
    // Copied after the text and tooltip are set, so screen readers get the same wording.
    AutostartNote->setAccessibleName(AutostartNote->text());
    AutostartNote->setAccessibleDescription(AutostartNote->toolTip());
    FilenameEdit2->setAccessibleName(Say("Application", "Приложение"));
    Edit5->setAccessibleName(Say("Application parameters", "Параметры приложения"));
    FilenameEdit1->setAccessibleName(Say("Sound file", "Звуковой файл"));
    FilenameEdit2Browse->setAccessibleName(Say("Choose the application", "Выбрать приложение"));
    FilenameEdit1Browse->setAccessibleName(Say("Choose the sound file", "Выбрать звуковой файл"));
    // Runs after the accessible names above, whose wording the tooltips reuse.
    for (QToolButton *browse : {FilenameEdit2Browse, FilenameEdit1Browse})
        browse->setToolTip(browse->accessibleName());
}

void TAlarmSettingsGroup::FlatSpeedButton44Click()
{
    const TSettingsStore &s = store_;
    // Every field is reloaded on each opening, dropping edits that were not saved.
    RxSpinEdit9->setValue(s.ReadInteger(SettingsKeys::AlarmLead));
    FlatCheckBox10->setChecked(s.ReadFlag(SettingsKeys::AlarmCustomSound));
    FilenameEdit1->setText(s.ReadText(SettingsKeys::AlarmSoundPath));
    FlatCheckBox9->setChecked(s.ReadFlag(SettingsKeys::AlarmLaunch));
    FilenameEdit2->setText(s.ReadText(SettingsKeys::AlarmLaunchPath));
    Edit5->setText(s.ReadText(SettingsKeys::AlarmLaunchParameters));
    FlatCheckBox11->setChecked(s.ReadFlag(SettingsKeys::AlarmSoundOnly));
    GroupBox4->raise();
    GroupBox4->show();
    RxSpinEdit9->setFocus();
    // The settings page scrolls: bring the group's top into view, or it opens
    // below what a window of the design size shows. The page takes its new
    // height only when its layout has run, so this waits for the event loop.
    QTimer::singleShot(0, this, [this] {
        // The first enclosing QScrollArea with a content widget is scrolled so the group's top
        // lands at its top edge; with none, nothing scrolls.
        for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
            auto *scroll = qobject_cast<QScrollArea *>(w);
            if (!scroll || !scroll->widget())
                continue;
            scroll->verticalScrollBar()->setValue(GroupBox4->mapTo(scroll->widget(), QPoint(0, 0)).y());
            scroll->horizontalScrollBar()->setValue(0);
            break;
        }
    });
}

void TAlarmSettingsGroup::FlatSpeedButton35Click()
{
    TSettingsStore *s = &store_;
    if (!s)
        return;
    // A flag is stored true only with a file behind it; the old path then stays
    // for the next time the box is ticked.
    const QString wav = FilenameEdit1->text();
    // Example: the sound box ticked but its path empty or not an existing file gives custom false,
    // and AlarmSoundPath is then not written, so the previous path stays.
    const bool custom = FlatCheckBox10->isChecked() && !wav.isEmpty() && QFileInfo(wav).isFile();
    const QString app = FilenameEdit2->text();
    const bool launch = FlatCheckBox9->isChecked() && !app.isEmpty() && QFileInfo(app).isFile();

    // The writes chain through ok, so the first failure skips the rest; values written before it
    // stay written, and LastError reports that failure.
    bool ok = s->WriteInteger(SettingsKeys::AlarmLead, RxSpinEdit9->value());
    ok = ok && s->WriteFlag(SettingsKeys::AlarmCustomSound, custom);
    if (custom)
        ok = ok && s->WriteText(SettingsKeys::AlarmSoundPath, wav);
    ok = ok && s->WriteFlag(SettingsKeys::AlarmLaunch, launch);
    if (launch)
        ok = ok && s->WriteText(SettingsKeys::AlarmLaunchPath, app) &&
             s->WriteText(SettingsKeys::AlarmLaunchParameters, Edit5->text());
    ok = ok && s->WriteFlag(SettingsKeys::AlarmSoundOnly, FlatCheckBox11->isChecked());
    if (!ok) {
        TDialogs::Error(this, s->LastError());
        return;
    }
    // Reached only when every write succeeded; on failure the group stays open with the user's
    // entries.
    GroupBox4->hide();
    GroupBox4->lower();
    emit Done(Messages::Say("The alarm settings are saved.", "Настройки будильника сохранены."));
}

void TAlarmSettingsGroup::FlatCheckBox12Click()
{
    QString error;
    // A tick writes the entry with the current minimized choice for the program in the running
    // executable's directory; an untick removes it.
    const bool ok = FlatCheckBox12->isChecked()
                        ? DesktopEntries::WriteAutostart(QApplication::applicationDirPath(),
                                                         FlatCheckBox13->isChecked(), &error)
                        : DesktopEntries::RemoveAutostart(&error);
    if (!ok)
        TDialogs::Error(this, error);
}

void TAlarmSettingsGroup::FlatCheckBox13Click()
{
    // Only the autostart entry carries this option; without it there is nothing to change.
    if (FlatCheckBox12->isChecked())
        FlatCheckBox12Click();
}

namespace {

void writeAutostart(bool withSystem, bool minimised)
{
    // An unticked box leaves an existing entry in place; only FlatCheckBox12Click removes it.
    if (!withSystem)
        return;
    // Runs at every start: a failure here stays quiet, the box click reports it.
    QString error;
    // Rewriting at each start keeps the entry's paths on the folder the program now runs from.
    DesktopEntries::WriteAutostart(QApplication::applicationDirPath(), minimised, &error);
}

} // namespace

void TAlarmSettingsGroup::RefreshAutostart()
{
    // Uses the boxes' checked state as it is now.
    writeAutostart(FlatCheckBox12->isChecked(), FlatCheckBox13->isChecked());
}

void TAlarmSettingsGroup::RefreshAutostart(const TSettingsStore &store)
{
    // The boxes' design state is unchecked.
    writeAutostart(FormStorage::KeptFlag(store, QStringLiteral("FlatCheckBox12"), false),
                   FormStorage::KeptFlag(store, QStringLiteral("FlatCheckBox13"), false));
}

void TAlarmSettingsGroup::FlatSpeedButton32Click()
{
    QString error;
    // The launcher points at the running executable, so it follows wherever this copy was started
    // from.
    if (!DesktopEntries::WriteLauncher(QApplication::applicationFilePath(), &error)) {
        TDialogs::Error(this, error);
        return;
    }
    emit Done(Messages::Say("The Skarvel icon is on the desktop.", "Значок Skarvel помещен на рабочий стол."));
}
