/*
 * Edits one guide address in a modal form: its URL, the time zone its times are read in, the hour
 * the TV day starts, the refresh interval and a size limit. The constructor fills the fields from
 * the given address and keeps a copy. Address reads the fields back over that copy. The accept
 * override checks the result with GuideAddresses::CheckOptions and keeps the dialog open, showing
 * the problem, until the check passes. Edit runs the whole sequence and writes back only when the
 * user closes with OK.
 */
#include "skarvel/download/TGuideAddressDialog.h"

#include "common/Messages.h"
#include "skarvel/widgets/Controls.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// These IANA zone names follow the system-zone entry, and each one serves as both the shown text
// and the stored data.
const char *const offeredZones[] = {"UTC",          "Europe/Moscow", "Europe/Kyiv",   "Europe/Minsk",
                                    "Europe/Riga",  "Asia/Almaty",   "Europe/London", "Europe/Berlin"};

} // namespace

TGuideAddressDialog::TGuideAddressDialog(const TGuideAddress &address, QWidget *parent)
    : QDialog(parent), address_(address)
{
    setObjectName(QStringLiteral("GuideAddressDialog"));
    setWindowTitle(Messages::Say("Guide address", "Адрес телепрограммы"));
    auto *box = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    box->addLayout(form);

    GuideUrlEdit = MakeLineEdit(this, QStringLiteral("GuideUrlEdit"), Messages::Say("Address", "Адрес"));
    GuideUrlEdit->setMinimumWidth(360);
    GuideUrlEdit->setText(address.url);
    form->addRow(Messages::Say("&Address:", "&Адрес:"), GuideUrlEdit);

    GuideUrlZoneBox = new QComboBox(this);
    GuideUrlZoneBox->setObjectName(QStringLiteral("GuideUrlZoneBox"));
    GuideUrlZoneBox->setEditable(true);
    GuideUrlZoneBox->setInsertPolicy(QComboBox::NoInsert);
    // The first entry stores an empty string as its data, so choosing it yields an empty zone from
    // Address.
    GuideUrlZoneBox->addItem(Messages::Say("System time zone", "Часовой пояс системы"), QString());
    for (const char *zone : offeredZones)
        GuideUrlZoneBox->addItem(QLatin1String(zone), QLatin1String(zone));
    // A zone equal to one of the offered data values selects that item. Any other zone is put into
    // the edit text, so a zone typed earlier reappears as typed.
    const int zone = GuideUrlZoneBox->findData(address.zone);
    if (zone >= 0)
        GuideUrlZoneBox->setCurrentIndex(zone);
    else
        GuideUrlZoneBox->setEditText(address.zone);
    GuideUrlZoneBox->setAccessibleName(Messages::Say("Time zone", "Часовой пояс"));
    form->addRow(Messages::Say("Time &zone:", "Часовой &пояс:"), GuideUrlZoneBox);

    GuideUrlDayStartBox = MakeSpinBox(this, QStringLiteral("GuideUrlDayStartBox"), 0, 23, address.dayStartHour);
    GuideUrlDayStartBox->setAccessibleName(Messages::Say("TV day starts at hour", "Телесутки начинаются в час"));
    form->addRow(Messages::Say("TV day &starts at:", "Телесутки &начинаются в:"), GuideUrlDayStartBox);

    // 24 * 31 is 744 hours, so the longest interval is one refresh per 31 days.
    GuideUrlEveryBox = MakeSpinBox(this, QStringLiteral("GuideUrlEveryBox"), 1, 24 * 31, address.everyHours);
    GuideUrlEveryBox->setSuffix(Messages::Say(" h", " ч"));
    GuideUrlEveryBox->setAccessibleName(Messages::Say("Refresh every, hours", "Обновлять каждые, часов"));
    form->addRow(Messages::Say("Refresh &every:", "Обновлять &каждые:"), GuideUrlEveryBox);

    GuideUrlLimitBox = MakeSpinBox(this, QStringLiteral("GuideUrlLimitBox"), 1, 65536, address.limitMegabytes);
    GuideUrlLimitBox->setSuffix(Messages::Say(" MB", " МБ"));
    GuideUrlLimitBox->setAccessibleName(Messages::Say("Size limit, megabytes", "Предел размера, мегабайт"));
    form->addRow(Messages::Say("Size &limit:", "&Предел размера:"), GuideUrlLimitBox);

    // This label stays hidden until accept finds a problem, and it then holds the CheckOptions
    // text.
    GuideUrlProblem = new QLabel(this);
    GuideUrlProblem->setObjectName(QStringLiteral("GuideUrlProblem"));
    GuideUrlProblem->setWordWrap(true);
    GuideUrlProblem->hide();
    box->addWidget(GuideUrlProblem);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(Messages::Say("OK", "ОК"));
    buttons->button(QDialogButtonBox::Cancel)->setText(Messages::Say("Cancel", "Отмена"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TGuideAddressDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TGuideAddressDialog::reject);
    box->addWidget(buttons);
}

// Starting from the stored copy keeps the parts of the address that this dialog does not edit. The
// URL is trimmed before it is returned.
TGuideAddress TGuideAddressDialog::Address() const
{
    TGuideAddress a = address_;
    a.url = GuideUrlEdit->text().trimmed();
    // findText matches exactly and is case-sensitive by default. The shown "System time zone" text
    // therefore maps to the empty data of the first item, and "Europe/Berlin" maps to itself.
    // Typed text such as "europe/berlin" matches nothing and is stored trimmed, just as typed.
    const int offered = GuideUrlZoneBox->findText(GuideUrlZoneBox->currentText());
    a.zone = offered >= 0 ? GuideUrlZoneBox->itemData(offered).toString() : GuideUrlZoneBox->currentText().trimmed();
    a.dayStartHour = GuideUrlDayStartBox->value();
    a.everyHours = GuideUrlEveryBox->value();
    a.limitMegabytes = GuideUrlLimitBox->value();
    return a;
}

// OK ends the dialog only when CheckOptions returns an empty string. Otherwise the dialog stays
// open with the problem shown, and the user can correct it and press OK again.
void TGuideAddressDialog::accept()
{
    const QString problem = GuideAddresses::CheckOptions(Address());
    if (!problem.isEmpty()) {
        // Said where the user looks, and to screen readers with the focus on the field.
        GuideUrlProblem->setText(problem);
        GuideUrlProblem->show();
        GuideUrlEdit->setAccessibleDescription(problem);
        return;
    }
    QDialog::accept();
}

// Cancel or close leaves address untouched. Only an accepted dialog, which has therefore passed
// CheckOptions, writes the result back.
bool TGuideAddressDialog::Edit(QWidget *parent, TGuideAddress *address)
{
    TGuideAddressDialog dialog(*address, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *address = dialog.Address();
    return true;
}
