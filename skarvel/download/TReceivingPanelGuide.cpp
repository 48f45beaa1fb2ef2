// The receiving panel's second way to listings: an XMLTV guide file opened
// from disk (button or a file dropped onto the window) straight into the week store.
#include "skarvel/download/TReceivingPanel.h"

#include "common/TSettingsStore.h"
#include "skarvel/net/TTransferSession.h"
#include "skarvel/guides/TGuideRefresh.h"
#include "skarvel/store/ImportTexts.h"
#include "skarvel/store/XmltvImportTask.h"
#include "skarvel/widgets/Controls.h"
#include "skarvel/widgets/TCoalescedText.h"
#include "skarvel/widgets/TDialogs.h"

#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

using ImportTexts::Id;
using ImportTexts::Text;

namespace {

// Zones offered in the list; any other IANA name or offset can be typed.
const char *const offeredZones[] = {"UTC",          "Europe/Moscow", "Europe/Kyiv",   "Europe/Minsk",
                                    "Europe/Riga",  "Asia/Almaty",   "Europe/London", "Europe/Berlin"};

} // namespace

// Returns a path only when the drop carries exactly one local URL whose name ends in .xml, .gz or
// .xmltv in any letter case and names an existing regular file. For example "Week.XML" qualifies,
// while two dropped files or a web link give an empty string, which the callers read as "no guide
// here".
QString TReceivingPanel::GuideFileOf(const QMimeData *mime)
{
    if (!mime || !mime->hasUrls() || mime->urls().size() != 1 || !mime->urls().first().isLocalFile())
        return QString();
    const QString path = mime->urls().first().toLocalFile();
    // Lowered only for the suffix test; the path itself is returned with its case unchanged, so
    // file systems that care about case still find it.
    const QString name = path.toLower();
    const bool guideName = name.endsWith(QLatin1String(".xml")) || name.endsWith(QLatin1String(".gz")) ||
                           name.endsWith(QLatin1String(".xmltv"));
    // isFile turns away directories that happen to be named like "guide.xml" and paths that no
    // longer exist.
    return guideName && QFileInfo(path).isFile() ? path : QString();
}

// Lays out Panel12 from the top down: the open button, the zone label and combo, the day-start
// label and box, then the hidden progress bar and cancel button, with a stretch holding everything
// at the top. It ends by setting the texts and loading the saved options, so it must run before
// any other guide method touches these controls.
void TReceivingPanel::BuildGuideControls()
{
    auto *box = new QVBoxLayout(Panel12);
    box->setContentsMargins(8, 8, 8, 8);
    OpenGuideButton = MakeFlatButton(Panel12, QStringLiteral("OpenGuideButton"), Text(Id::OpenButton));
    box->addWidget(OpenGuideButton);

    GuideZoneLabel = MakeLabel(Panel12, QStringLiteral("GuideZoneLabel"), Text(Id::ZoneLabel));
    GuideZoneLabel->setWordWrap(true);
    GuideZoneBox = new QComboBox(Panel12);
    GuideZoneBox->setObjectName(QStringLiteral("GuideZoneBox"));
    // Editable so that any zone can be typed; NoInsert keeps typed text out of the list, so the
    // list stays the system entry plus the offered zones.
    GuideZoneBox->setEditable(true);
    GuideZoneBox->setInsertPolicy(QComboBox::NoInsert);
    // Entry 0 is the system-zone choice; its data is an empty string, which OpenGuide reads as
    // "set no zone".
    GuideZoneBox->addItem(Text(Id::ZoneSystem), QString());
    for (const char *zone : offeredZones)
        GuideZoneBox->addItem(QLatin1String(zone), QLatin1String(zone));
    GuideZoneLabel->setBuddy(GuideZoneBox);
    box->addWidget(GuideZoneLabel);
    box->addWidget(GuideZoneBox);

    GuideDayStartLabel = MakeLabel(Panel12, QStringLiteral("GuideDayStartLabel"), Text(Id::DayStartLabel));
    GuideDayStartLabel->setWordWrap(true);
    GuideDayStartBox = MakeSpinBox(Panel12, QStringLiteral("GuideDayStartBox"), 0, 23, 6, GuideDayStartLabel);
    box->addWidget(GuideDayStartLabel);
    box->addWidget(GuideDayStartBox);

    GuideProgress = new QProgressBar(Panel12);
    GuideProgress->setObjectName(QStringLiteral("GuideProgress"));
    GuideProgress->setRange(0, 100);
    // The progress bar and cancel button show only while a task runs: OpenGuide shows them and
    // GuideFinished hides them again.
    GuideProgress->hide();
    GuideCancelButton = MakeFlatButton(Panel12, QStringLiteral("GuideCancelButton"), Text(Id::CancelButton));
    GuideCancelButton->hide();
    box->addWidget(GuideProgress);
    box->addWidget(GuideCancelButton);
    box->addStretch(1);

    connect(OpenGuideButton, &QToolButton::clicked, this, &TReceivingPanel::OpenGuideButtonClick);
    connect(GuideCancelButton, &QToolButton::clicked, this, &TReceivingPanel::GuideCancelButtonClick);

    RetranslateGuideControls();
    LoadGuideOptions();
}

void TReceivingPanel::RetranslateGuideControls()
{
    OpenGuideButton->setText(Text(Id::OpenButton));
    GuideZoneLabel->setText(Text(Id::ZoneLabel));
    // Item 0 is the only combo item to retranslate; the others are zone names, which stay the same
    // in every language.
    GuideZoneBox->setItemText(0, Text(Id::ZoneSystem));
    GuideZoneBox->setAccessibleName(Text(Id::ZoneLabel));
    GuideDayStartLabel->setText(Text(Id::DayStartLabel));
    GuideDayStartBox->setAccessibleName(Text(Id::DayStartLabel));
    GuideProgress->setAccessibleName(Text(Id::OpenButton));
    GuideCancelButton->setText(Text(Id::CancelButton));
}

void TReceivingPanel::LoadGuideOptions()
{
    // A saved zone that matches an entry's data selects that entry; any other saved zone, such as
    // a typed offset, is put back as the edit text.
    const QString zone = TXmltvImport::ZoneText(store_);
    const int index = GuideZoneBox->findData(zone);
    if (index >= 0)
        GuideZoneBox->setCurrentIndex(index);
    else
        GuideZoneBox->setEditText(zone);
    GuideDayStartBox->setValue(TXmltvImport::LoadOptions(store_).dayStartHour);
}

bool TReceivingPanel::GuideRunning() const
{
    // False also when no task has ever been created.
    return guide_ && guide_->Running();
}

void TReceivingPanel::OpenGuideButtonClick()
{
    QString path;
    // A cancelled chooser or an empty path leaves everything as it was.
    if (!TDialogs::ChooseOpenFile(this, Text(Id::ChooserTitle), Text(Id::ChooserFilter), &path) || path.isEmpty())
        return;
    OpenGuide(path);
}

void TReceivingPanel::GuideCancelButtonClick()
{
    // Only asks the task to stop; the controls come back later, when its Finished signal reaches
    // GuideFinished.
    if (guide_)
        guide_->Cancel();
}

// Refuses with false while a guide import, a transfer or a guide refresh runs, or while the window
// closes, so only one job writes the store at a time. It then settles the zone and day start,
// saves them and starts the task, in that order. A zone that does not parse or a failed save stops
// it before any task is made.
bool TReceivingPanel::OpenGuide(const QString &path)
{
    if (GuideRunning() || transferring_ || transfer_.WindowClosing() || (guides_ && guides_->Running()))
        return false;
    // The typed text unless it is one of the offered entries, whose data is stored.
    const int offered = GuideZoneBox->findText(GuideZoneBox->currentText());
    const QString zoneText =
        offered >= 0 ? GuideZoneBox->itemData(offered).toString() : GuideZoneBox->currentText().trimmed();
    TXmltvGuide::TOptions options;
    // Empty text leaves options.zone at its default; any other text must parse to a valid zone, or
    // an error names it and nothing is saved.
    if (!zoneText.isEmpty()) {
        options.zone = TXmltvGuide::ZoneFrom(zoneText);
        if (!options.zone.isValid()) {
            TDialogs::Error(this, Text(Id::UnknownZone).arg(zoneText));
            return false;
        }
    }
    options.dayStartHour = GuideDayStartBox->value();
    // The options are stored before the import runs, so the next LoadGuideOptions shows them
    // whatever the import's result.
    if (!TXmltvImport::SaveOptions(store_, zoneText, options.dayStartHour)) {
        TDialogs::Error(this, store_.LastError());
        return false;
    }

    // The previous task is deleted only here, and the GuideRunning check above means it has
    // already finished. Until then GuideFinished can still read its Summary and Result.
    delete guide_;
    guide_ = new TXmltvImportTask(
        options,
        [this](const TXmltvImport::TWeekPlan &week) {
            // Asked once for each week the store already holds: Yes replaces it, and any other
            // answer keeps it.
            return TDialogs::Question(this, ImportTexts::AskReplace(week.label, week.presentNames))
                       ? TXmltvImport::TAnswer::Replace
                       : TXmltvImport::TAnswer::Keep;
        },
        this);
    connect(guide_, &TXmltvImportTask::Progress, GuideProgress, &QProgressBar::setValue);
    connect(guide_, &TXmltvImportTask::Finished, this, &TReceivingPanel::GuideFinished);

    // The window stays live; only what would write the store meanwhile waits.
    messages_->ShowNow(Text(Id::Reading).arg(QFileInfo(path).fileName()));
    GuideProgress->setValue(0);
    GuideProgress->show();
    GuideCancelButton->show();
    OpenGuideButton->setEnabled(false);
    // The check and download buttons' states are recorded so GuideFinished can restore them as
    // they were instead of enabling both.
    checkWasEnabled_ = FlatSpeedButton19->isEnabled();
    downloadWasEnabled_ = FlatSpeedButton20->isEnabled();
    FlatSpeedButton19->setEnabled(false);
    FlatSpeedButton20->setEnabled(false);
    // Paired with TransferRunning(false) in GuideFinished.
    emit TransferRunning(true);
    // Started only after the signals are connected, so no Progress or Finished emission is missed.
    guide_->Start(path);
    UpdateGuideButtons();
    return true;
}

// Puts the controls back before anything else, even when the window is closing, and only then
// reports according to the task's result.
void TReceivingPanel::GuideFinished()
{
    GuideProgress->hide();
    GuideCancelButton->hide();
    OpenGuideButton->setEnabled(true);
    FlatSpeedButton19->setEnabled(checkWasEnabled_);
    FlatSpeedButton20->setEnabled(downloadWasEnabled_);
    emit TransferRunning(false);
    UpdateGuideButtons();
    // A window closed meanwhile has nobody left to tell.
    if (transfer_.WindowClosing())
        return;

    // A reference into guide_, valid until the next OpenGuide deletes that task.
    const TXmltvImport::TSummary &s = guide_->Summary();
    const QString done = ImportTexts::Done(s.weeks, s.newWeeks, s.added, s.replaced, s.kept);
    switch (guide_->Result()) {
    case TXmltvImport::TResult::Done:
        messages_->ShowNow(done);
        // While the panel is hidden its status line goes unseen, so the summary also appears in a
        // message box.
        if (!isVisible())
            TDialogs::Message(this, done);
        break;
    case TXmltvImport::TResult::Cancelled:
        messages_->ShowNow(Text(Id::Cancelled));
        break;
    case TXmltvImport::TResult::Unreadable:
        messages_->ShowNow(Text(Id::NothingWritten));
        TDialogs::Error(this, Text(Id::Failed).arg(guide_->Error()) + QLatin1Char('\n') + Text(Id::NothingWritten));
        break;
    case TXmltvImport::TResult::WriteFailed: {
        // Only what was written before the failure is worth a word besides it.
        QString failed = Text(Id::Failed).arg(guide_->Error());
        messages_->ShowNow(failed);
        // With weeks = 0 the summary would only say that nothing was written, so it is added only
        // when some weeks reached the store.
        if (s.weeks > 0)
            failed += QLatin1Char('\n') + done;
        TDialogs::Error(this, failed);
        break;
    }
    }
    // The weeks written are shown as a download shows its week.
    for (const QString &label : s.registered)
        emit WeekReceived(label);
    // Sent once for the whole import, and only when at least one week was written.
    if (s.weeks > 0)
        emit ChannelsReceived();
}

bool TReceivingPanel::TakesGuideDrop(const QMimeData *mime) const
{
    // Repeats OpenGuide's checks except the window-closing test and the zone check, so a drop
    // accepted here can still be refused when it arrives.
    return !GuideFileOf(mime).isEmpty() && !GuideRunning() && !transferring_ && !(guides_ && guides_->Running());
}

bool TReceivingPanel::DropGuide(const QMimeData *mime)
{
    const QString path = GuideFileOf(mime);
    // True only when the import actually started.
    return !path.isEmpty() && OpenGuide(path);
}
