// The alarm settings group of the settings panel, autostart and the desktop launcher.
#include "common/TSettingsStore.h"
#include "skarvel/shell/DesktopEntries.h"
#include "skarvel/shell/FlatButton.h"
#include "skarvel/shell/TDialogs.h"
#include "skarvel/shell/TSkarvelForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Every alarm value is read and written under this one section of the settings store.
const QString Section = QStringLiteral("dromlet");

QToolButton *makeFlatButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = MakeFlatButton(parent, QLatin1String(name), caption, TFlatKind::Push);
    // Every push button of this group shows the pointing-hand cursor.
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QCheckBox *makeCheckBox(QWidget *parent, const char *name, const QString &caption)
{
    auto *c = new QCheckBox(caption, parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

QLineEdit *makeEdit(QWidget *parent, const char *name, const QString &accessibleName)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    // Each edit gets a name for screen readers, whether or not a label stands beside it.
    e->setAccessibleName(accessibleName);
    return e;
}

// A file-name edit: the line edit with a browse button behind it.
QWidget *withBrowseButton(QWidget *parent, QLineEdit *edit, const QString &filter, const QString &what)
{
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    // The edit moves into the box, so the caller places the returned box in the layout, not the
    // edit.
    edit->setParent(box);
    row->addWidget(edit, 1);
    auto *browse = new QToolButton(box);
    // The browse button is named after its edit, e.g. FilenameEdit1Browse.
    browse->setObjectName(edit->objectName() + QStringLiteral("Browse"));
    browse->setText(QStringLiteral("…"));
    browse->setAccessibleName(what);
    browse->setToolTip(what);
    browse->setFocusPolicy(Qt::StrongFocus);
    row->addWidget(browse);
    // Connected in the edit's context, so the handler goes away with the edit.
    QObject::connect(browse, &QToolButton::clicked, edit, [edit, filter, what] {
        // An empty edit opens the dialog with no start; otherwise the dialog starts in the
        // directory of the current file.
        QString chosen = edit->text().isEmpty() ? QString() : QFileInfo(edit->text()).absolutePath();
        // On cancel the edit keeps its text, and a chosen file is written with the platform's
        // separators.
        if (TDialogs::ChooseOpenFile(edit->window(), what, filter, &chosen))
            edit->setText(QDir::toNativeSeparators(chosen));
    });
    return box;
}

} // namespace

QWidget *TSkarvelForm::BuildAlarmSettings(QWidget *panel)
{
    // The holder goes back to the caller. The two buttons sit above the group, which stays hidden
    // until FlatSpeedButton44Click.
    auto *holder = new QWidget(panel);
    holder->setObjectName(QStringLiteral("AlarmSettings"));
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);

    FlatSpeedButton32 = makeFlatButton(holder, "FlatSpeedButton32", QStringLiteral("Иконку на рабочий стол"));
    FlatSpeedButton44 = makeFlatButton(holder, "FlatSpeedButton44", QStringLiteral("Настройки Dromletа"));
    for (QToolButton *b : {FlatSpeedButton32, FlatSpeedButton44}) {
        // A minimum width of 167 makes both left-aligned buttons at least equally wide.
        b->setMinimumWidth(167);
        column->addWidget(b, 0, Qt::AlignLeft);
    }
    connect(FlatSpeedButton32, &QToolButton::clicked, this, &TSkarvelForm::FlatSpeedButton32Click);
    connect(FlatSpeedButton44, &QToolButton::clicked, this, &TSkarvelForm::FlatSpeedButton44Click);

    GroupBox4 = new QGroupBox(QStringLiteral("Dromlet"), holder);
    GroupBox4->setObjectName(QStringLiteral("GroupBox4"));
    auto *grid = new QGridLayout(GroupBox4);

    Label18 = new QLabel(QStringLiteral("Сигнализировать за"), GroupBox4);
    Label18->setObjectName(QStringLiteral("Label18"));
    RxSpinEdit9 = new QSpinBox(GroupBox4);
    RxSpinEdit9->setObjectName(QStringLiteral("RxSpinEdit9"));
    // The lead time runs from 0 to 30 minutes before the start, with 0 as the default.
    RxSpinEdit9->setRange(0, 30);
    RxSpinEdit9->setSingleStep(1);
    RxSpinEdit9->setValue(0);
    RxSpinEdit9->setFixedWidth(49 + 10);
    RxSpinEdit9->setAccessibleName(QStringLiteral("Сигнализировать за, минут до начала"));
    Label18->setBuddy(RxSpinEdit9);
    Label19 = new QLabel(QStringLiteral("минут до начала"), GroupBox4);
    Label19->setObjectName(QStringLiteral("Label19"));
    auto *leadRow = new QHBoxLayout;
    leadRow->addWidget(Label18);
    leadRow->addWidget(RxSpinEdit9);
    leadRow->addWidget(Label19);
    leadRow->addStretch(1);
    // Label, box and unit share one row across both grid columns and read as one phrase.
    grid->addLayout(leadRow, 0, 0, 1, 2);

    FlatCheckBox9 = makeCheckBox(GroupBox4, "FlatCheckBox9", QStringLiteral("Запустить приложение:"));
    FilenameEdit2 = makeEdit(GroupBox4, "FilenameEdit2", QStringLiteral("Приложение"));
    grid->addWidget(FlatCheckBox9, 1, 0);
    // No filter, so any file can be picked as the application.
    grid->addWidget(withBrowseButton(GroupBox4, FilenameEdit2, QString(), QStringLiteral("Выбрать приложение")), 1, 1);

    Label23 = new QLabel(QStringLiteral("с параметрами:"), GroupBox4);
    Label23->setObjectName(QStringLiteral("Label23"));
    Edit5 = makeEdit(GroupBox4, "Edit5", QStringLiteral("Параметры приложения"));
    Label23->setBuddy(Edit5);
    grid->addWidget(Label23, 2, 0, Qt::AlignRight);
    grid->addWidget(Edit5, 2, 1);

    FlatCheckBox10 = makeCheckBox(GroupBox4, "FlatCheckBox10", QStringLiteral("Воспроизвести нестандартный звук:"));
    FilenameEdit1 = makeEdit(GroupBox4, "FilenameEdit1", QStringLiteral("Звуковой файл"));
    grid->addWidget(FlatCheckBox10, 3, 0);
    grid->addWidget(withBrowseButton(GroupBox4, FilenameEdit1, QStringLiteral("Файлы wav (*.wav)"),
                                     QStringLiteral("Выбрать звуковой файл")),
                    3, 1);

    FlatCheckBox11 = makeCheckBox(GroupBox4, "FlatCheckBox11",
                                  QStringLiteral("Только звуковой сигнал, без вывода окна сообщения"));
    FlatCheckBox12 = makeCheckBox(GroupBox4, "FlatCheckBox12", QStringLiteral("Запускать вместе с Windows"));
    FlatCheckBox12->setToolTip(QStringLiteral("Dromlet запускается при входе в систему"));
    FlatCheckBox13 = makeCheckBox(GroupBox4, "FlatCheckBox13", QStringLiteral("Запускать в свернутом виде"));
    FlatCheckBox13->setToolTip(QStringLiteral("При входе в систему Dromlet сразу уходит в трей"));
    grid->addWidget(FlatCheckBox11, 4, 0, 1, 2);
    grid->addWidget(FlatCheckBox12, 5, 0, 1, 2);
    grid->addWidget(FlatCheckBox13, 6, 0, 1, 2);
    // The autostart boxes act at once; a restored state counts as a change, so a
    // checked box rewrites the entry with the directory of this start.
    connect(FlatCheckBox12, &QCheckBox::toggled, this, &TSkarvelForm::FlatCheckBox12Click);
    connect(FlatCheckBox13, &QCheckBox::toggled, this, &TSkarvelForm::FlatCheckBox13Click);
    StoreProperty(FlatCheckBox12, "checked");
    StoreProperty(FlatCheckBox13, "checked");

    FlatSpeedButton35 = makeFlatButton(GroupBox4, "FlatSpeedButton35", QStringLiteral("Сохранить"));
    FlatSpeedButton35->setMinimumWidth(121);
    grid->addWidget(FlatSpeedButton35, 7, 1, Qt::AlignRight);
    connect(FlatSpeedButton35, &QToolButton::clicked, this, &TSkarvelForm::FlatSpeedButton35Click);
    grid->setColumnStretch(1, 1);

    // Hidden at first. FlatSpeedButton44Click fills and shows it, and a successful save hides it.
    GroupBox4->hide();
    column->addWidget(GroupBox4);
    return holder;
}

void TSkarvelForm::FlatSpeedButton44Click()
{
    // The boxes are refilled from the store at each opening, so unsaved edits from an earlier
    // opening are dropped; without a store they keep what they show.
    if (TSettingsStore *s = Settings()) {
        RxSpinEdit9->setValue(s->ReadInteger(Section, QStringLiteral("TimeSlideMin"), 0));
        FlatCheckBox10->setChecked(s->ReadFlag(Section, QStringLiteral("WavNestandart"), false));
        FilenameEdit1->setText(s->ReadText(Section, QStringLiteral("WavPath")));
        FlatCheckBox9->setChecked(s->ReadFlag(Section, QStringLiteral("SoftStart"), false));
        FilenameEdit2->setText(s->ReadText(Section, QStringLiteral("SoftPath")));
        Edit5->setText(s->ReadText(Section, QStringLiteral("SoftParam")));
        FlatCheckBox11->setChecked(s->ReadFlag(Section, QStringLiteral("OnlyZvuk"), false));
    }
    // Raised so the group draws above its siblings while open; the save lowers it again.
    GroupBox4->raise();
    GroupBox4->show();
    // Focus starts on the lead-time box.
    RxSpinEdit9->setFocus();
}

void TSkarvelForm::FlatSpeedButton35Click()
{
    // Without a store nothing is written and the group stays open.
    TSettingsStore *s = Settings();
    if (!s)
        return;
    // A flag is stored true only with a file behind it; the old path then stays
    // for the next time the box is ticked.
    const QString wav = FilenameEdit1->text();
    // Example: the sound box ticked with a path to a missing file stores WavNestandart false and
    // leaves WavPath as it was.
    const bool custom = FlatCheckBox10->isChecked() && !wav.isEmpty() && QFileInfo(wav).isFile();
    const QString app = FilenameEdit2->text();
    const bool launch = FlatCheckBox9->isChecked() && !app.isEmpty() && QFileInfo(app).isFile();

    // Each write runs only while all the writes before it succeeded, so the first failure stops
    // the rest.
    bool ok = s->WriteInteger(Section, QStringLiteral("TimeSlideMin"), RxSpinEdit9->value());
    ok = ok && s->WriteFlag(Section, QStringLiteral("WavNestandart"), custom);
    if (custom)
        ok = ok && s->WriteText(Section, QStringLiteral("WavPath"), wav);
    ok = ok && s->WriteFlag(Section, QStringLiteral("SoftStart"), launch);
    // The parameters are written only together with the application, so they keep their old value
    // while no application is set.
    if (launch)
        ok = ok && s->WriteText(Section, QStringLiteral("SoftPath"), app) &&
             s->WriteText(Section, QStringLiteral("SoftParam"), Edit5->text());
    ok = ok && s->WriteFlag(Section, QStringLiteral("OnlyZvuk"), FlatCheckBox11->isChecked());
    // On failure the group stays open with its edits, so the save can be tried again.
    if (!ok) {
        ReportError(s->LastError());
        return;
    }
    GroupBox4->hide();
    GroupBox4->lower();
}

void TSkarvelForm::FlatCheckBox12Click()
{
    QString error;
    // A ticked box writes the entry with the running program's directory and the minimised option;
    // an unticked box removes the entry.
    const bool ok = FlatCheckBox12->isChecked()
                        ? DesktopEntries::WriteAutostart(QApplication::applicationDirPath(),
                                                         FlatCheckBox13->isChecked(), &error)
                        : DesktopEntries::RemoveAutostart(&error);
    // A failure of either writing or removing is reported.
    if (!ok)
        ReportError(error);
}

void TSkarvelForm::FlatCheckBox13Click()
{
    // Only the autostart entry carries this option; without it there is nothing to change.
    if (FlatCheckBox12->isChecked())
        FlatCheckBox12Click();
}

void TSkarvelForm::RefreshAutostart()
{
    // There is nothing to refresh while autostart is off, and the entry is not removed here.
    if (!FlatCheckBox12->isChecked())
        return;
    // Runs at every start: a failure here stays quiet, the box click reports it.
    QString error;
    // Rewrites the entry with this start's directory, so the entry follows the program if its
    // directory changed.
    DesktopEntries::WriteAutostart(QApplication::applicationDirPath(), FlatCheckBox13->isChecked(), &error);
}

void TSkarvelForm::FlatSpeedButton32Click()
{
    QString error;
    // The launcher is given the program file itself, whereas autostart gets only its directory.
    if (!DesktopEntries::WriteLauncher(QApplication::applicationFilePath(), &error))
        ReportError(error);
}
