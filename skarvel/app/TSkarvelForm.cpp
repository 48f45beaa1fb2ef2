#include "skarvel/app/TSkarvelForm.h"

#include "common/ProductHome.h"

#include "common/Messages.h"

#include "common/TClock.h"
#include "common/TSettingsStore.h"
#include "common/TextFile.h"
#include "common/WeekNaming.h"
#include "skarvel/settings/TListingsUrlGroup.h"
#include "skarvel/export/TForm3.h"
#include "skarvel/export/WeekExport.h"
#include "skarvel/download/TReceivingPanel.h"
#include "skarvel/guides/TGuideRefresh.h"
#include "skarvel/net/TTransferSession.h"
#include "skarvel/settings/TAdministrationBox.h"
#include "skarvel/store/TShownWeek.h"
#include "skarvel/listings/Favourites.h"
#include "skarvel/listings/TViewingPanel.h"
#include "skarvel/settings/TFavouritesGroup.h"
#include "skarvel/news/TNewsPanel.h"
#include "skarvel/print/TPrintingPanel.h"
#include "skarvel/widgets/Controls.h"
#include "skarvel/widgets/EnterClicks.h"
#include "skarvel/widgets/FormStorage.h"
#include "skarvel/settings/TAlarmSettingsGroup.h"
#include "skarvel/widgets/TDialogs.h"
#include "skarvel/app/TLinksMenu.h"
#include "skarvel/widgets/TListingFont.h"
#include "skarvel/settings/TProxyGroup.h"
#include "skarvel/settings/TSettingsPanel.h"
#include "common/TTextTable.h"

#include <functional>

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton *makePanelButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = MakeFlatButton(parent, QLatin1String(name), caption, TFlatKind::Toggle);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    b->setMinimumWidth(156);
    return b;
}

// Date label text: day, month and four-digit year, separated by the
// system's date separator.
QString dateText(const QDate &date)
{
    QChar separator = QLatin1Char('/');
    for (const QChar c : QLocale::system().dateFormat(QLocale::ShortFormat))
        if (!c.isLetter() && !c.isSpace() && c != QLatin1Char('\'')) {
            separator = c;
            break;
        }
    return date.toString(QStringLiteral("dd%1MM%1yyyy").arg(separator));
}

// "Now" as the installed clock tells it at each call, so a clock set later counts.
class TInstalledClock : public TClock
{
public:
    QDateTime Now() const override { return TClock::Instance().Now(); }
};

// The favourites' outputs as the window wires them.
class TFavouritesByFunctions : public TFavouritesOutputs
{
public:
    std::function<void(const QString &)> tell, error, changed;
    void Tell(const QString &text) override { tell(text); }
    void ReportError(const QString &text) override { error(text); }
    void SelectionsChanged(const QString &weekDir) override { changed(weekDir); }
};

} // namespace

TSkarvelForm::TSkarvelForm(QWidget *parent) : TSkarvelForm(std::make_unique<TSettingsStore>(), parent) {}

TSkarvelForm::TSkarvelForm(std::unique_ptr<TSettingsStore> owned, QWidget *parent) : TSkarvelForm(*owned, parent)
{
    ownedSettings_ = std::move(owned);
}

TSkarvelForm::TSkarvelForm(TSettingsStore &settings, QWidget *parent)
    : QMainWindow(parent), settings_(settings), week_(std::make_unique<TShownWeek>()),
      transfer_(std::make_unique<TTransferSession>()),
      font_(std::make_unique<TListingFont>()), storage_(std::make_unique<TFormStorage>())
{
    setObjectName(QStringLiteral("SkarvelForm"));
    FormCreate();
}

TSkarvelForm::~TSkarvelForm()
{
    if (!closed_)
        KeepAndClose();
    // Nothing the session or the guide refresh still says may build a panel now.
    transfer_->disconnect(this);
    if (guides_)
        guides_->disconnect(this);
    // The panels go first, while what they share still exists.
    delete takeCentralWidget();
}

void TSkarvelForm::ReportError(const QString &text)
{
    TDialogs::Error(this, text);
}

int TSkarvelForm::LanguageOffset() const
{
    return TTextTable::LanguageOffset();
}

// ---------------------------------------------------------------------------
// Start-up

void TSkarvelForm::FormCreate()
{
    resize(660, 487);
    EnterClicksButtons(this);
    setMinimumSize(617, 418);
    setAcceptDrops(true);
    setWindowTitle(QStringLiteral("Skarvel v.") + ProductHome::Version());
    OpenSettingsStore();
    // Before the panels: their views are made in it.
    font_->Apply(settings_);
    BuildMenu();
    BuildTopStrip();
    BuildPanels();
    WirePanels();
    PanelStack->setCurrentWidget(Panel2);
    FlatSpeedButton11->setChecked(true);

    folderReadOnly_ = !WeekStore::StoreFolderWritable();
    FirstRunOrRestore();
    ApplyStartupLanguage();
    if (folderReadOnly_)
        TellReadOnlyFolder();
    // A read error of the week list or the channel index ends the start-up
    // at its step; the window still opens.
    StartGuideRefresh();
    if (!FillWeekList())
        return;
    Panel2->PressStartupViews(TClock::Instance().Now().date().dayOfWeek());
}

void TSkarvelForm::StartGuideRefresh()
{
    guides_ = std::make_unique<TGuideRefresh>(*transfer_, settings_, TClock::Instance());
    guides_->SetStoreBusySource([this] { return Panel6.IsBuilt() && Panel6->StoreBusy(); });
    // What an automatic refresh does is said in the receiving panel's status panel.
    connect(guides_.get(), &TGuideRefresh::StatusChanged, this,
            [this](const QString &text) {
                // A fetch cut short by the window closing has nobody left to tell.
                if (!closed_)
                    Panel6->Panel7->ShowText(text);
            });
    // The weeks a guide brought are in the week list at once; the week shown is read again.
    connect(guides_.get(), &TGuideRefresh::WeeksWritten, this, [this](const QStringList &registered, bool any) {
        if (closed_)
            return;
        const bool wasEmpty = FlatComboBox1->count() == 0;
        {
            const QSignalBlocker quiet(FlatComboBox1);
            // In the order of "dats.dat": by date, newest last.
            for (const QString &label : registered)
                if (FlatComboBox1->findText(label, Qt::MatchExactly) < 0)
                    FlatComboBox1->insertItem(int(WeekStore::WeekInsertPosition(WeekLabels(), label)), label);
            if (wasEmpty && FlatComboBox1->count() > 0)
                FlatComboBox1->setCurrentIndex(int(WeekStore::NewestWeek(WeekLabels())));
        }
        if (any && FlatComboBox1->count() > 0)
            LoadWeekView();
        if (Panel4.IsBuilt() && PanelStack->currentWidget() == Panel4)
            Panel4->Enter();
        // The favourites mark what the guide brought, after the viewer has it.
        if (any)
            favourites_->MarkWeeks();
    });
    // One writer of the store at a time: no week is deleted while a guide is written.
    // A settings panel built later takes the state in force then.
    connect(guides_.get(), &TGuideRefresh::Started, this, [this] {
        if (Panel4.IsBuilt())
            Panel4->AdministrationBox->FlatSpeedButton29->setEnabled(false);
    });
    connect(guides_.get(), &TGuideRefresh::Finished, this, [this] {
        if (Panel4.IsBuilt())
            Panel4->AdministrationBox->FlatSpeedButton29->setEnabled(true);
    });
    // At start once the window is up, then at each address's interval, checked every minute.
    guideTimer_ = new QTimer(this);
    guideTimer_->setInterval(60 * 1000);
    connect(guideTimer_, &QTimer::timeout, this, &TSkarvelForm::RefreshDueGuides);
    guideTimer_->start();
    QTimer::singleShot(2000, this, &TSkarvelForm::RefreshDueGuides);
}

void TSkarvelForm::RefreshDueGuides()
{
    if (closed_ || !guides_ || guides_->Running())
        return;
    const QStringList due = guides_->Due();
    // Busy now: the next minute tries again.
    if (!due.isEmpty())
        guides_->Start(due);
}

void TSkarvelForm::OpenSettingsStore()
{
    // Messages of the next steps (the password store) already speak the
    // stored language; the language step proper still runs in its place.
    TTextTable::SetLanguageOffset(settings_.ReadText(SettingsKeys::Lang) == QLatin1String("rus")
                                      ? TTextTable::Russian
                                      : TTextTable::English);
}

void TSkarvelForm::FirstRunOrRestore()
{
    TSettingsStore &s = settings_;
    firstRun_ = !QFile::exists(QLatin1String(WeekStore::WeekListFile)) || !QFile::exists(QStringLiteral("ag_news.dat"));
    // Otherwise the settings panel restores the proxy fields when it is built.
    if (!firstRun_)
        return;
    TProxyGroup *proxy = Panel4->ProxyGroup;
    QString error;
    // A folder that cannot be written gets its own notice once the language is set.
    if (!folderReadOnly_ && (!TextFile::CreateEmptyIfMissing(QLatin1String(WeekStore::WeekListFile), &error) ||
        !TextFile::CreateEmptyIfMissing(QStringLiteral("ag_news.dat"), &error))) {
        ReportError(error);
        return;
    }
    const bool ok = s.WriteText(SettingsKeys::Lang, TTextTable::FirstRunLanguage(QLocale::system().language())) &&
                    proxy->WriteDefaults() && s.WriteDefault(SettingsKeys::LastDate);
    if (!ok) {
        ReportError(s.LastError());
        return;
    }
    proxy->ForgetKeptPassword();
    FlatSpeedButton13->setChecked(true);
    FlatSpeedButton13Click();
}

void TSkarvelForm::TellReadOnlyFolder()
{
    TDialogs::Message(
        this, Messages::Say("The program folder \"%1\" cannot be written to.\n\n"
                            "You can view the listings, find programmes, see what is on now, print and read the "
                            "saved news. Receiving listings, opening guides, selecting programmes, time corrections "
                            "and deleting weeks or channels need a folder you can write to.",
                            "В папку программы «%1» нельзя записывать.\n\n"
                            "Можно смотреть телепрограммы, искать передачи, смотреть, что идет сейчас, печатать и "
                            "читать сохраненные новости. Для получения телепрограмм, открытия телегидов, отбора "
                            "передач, поправок времени и удаления недель или каналов нужна папка, доступная для "
                            "записи.")
                  .arg(QDir::toNativeSeparators(QDir::currentPath())));
}

void TSkarvelForm::ApplyStartupLanguage()
{
    // The first start may have written the language since the store was opened.
    const bool russian = settings_.ReadText(SettingsKeys::Lang) == QLatin1String("rus");
    TTextTable::SetLanguageOffset(russian ? TTextTable::Russian : TTextTable::English);
    if (Panel4.IsBuilt())
        Panel4->ShowLanguage(russian);
    RetranslateUi();
    ShowDateLabels();
}

bool TSkarvelForm::FillWeekList()
{
    // A replace killed before its rename leaves its temporary file behind.
    TextFile::RemoveReplaceLeftovers(QStringLiteral("."));
    FlatComboBox1->clear();
    QStringList labels;
    QString error;
    // A week switch killed part-way is finished or undone before anything reads a week.
    if (!WeekStore::FinishWeekSwitches(&error))
        ReportError(error);
    if (!WeekStore::ReadWeekList(&labels, &error)) {
        ReportError(error);
        return false;
    }
    FlatComboBox1->blockSignals(true);
    FlatComboBox1->addItems(labels);
    // The newest week: the last line, unless an older version appended weeks
    // out of date order.
    FlatComboBox1->setCurrentIndex(int(WeekStore::NewestWeek(labels)));
    FlatComboBox1->blockSignals(false);

    const QString label = FlatComboBox1->currentText();
    QString why;
    if (!WeekNaming::IsSafeWeekLabel(label, &why)) {
        ReportError(Messages::Say("The week label \"%1\" in \"dats.dat\" is refused (%2).",
                                  "Метка недели \"%1\" в \"dats.dat\" отклонена (%2).")
                        .arg(label, why));
        return false;
    }
    const QString weekDir = WeekNaming::WeekDirectoryOf(label);
    TextFile::RemoveReplaceLeftovers(weekDir);
    // A missing index at start-up is not an error: the channel lists stay empty.
    if (QFile::exists(weekDir + QLatin1String(WeekStore::ChannelIndexFile)) && !ReadChannelIndex(weekDir))
        return false;
    LoadSelectionLists(weekDir);
    return true;
}

QStringList TSkarvelForm::WeekLabels() const
{
    QStringList labels;
    for (int i = 0; i < FlatComboBox1->count(); ++i)
        labels.append(FlatComboBox1->itemText(i));
    return labels;
}

bool TSkarvelForm::ReadChannelIndex(const QString &weekDir)
{
    QString error;
    if (week_->ReadChannelIndex(weekDir, &error))
        return true;
    ReportError(error);
    return false;
}

void TSkarvelForm::LoadSelectionLists(const QString &weekDir)
{
    QString error;
    if (!week_->LoadSelectionLists(weekDir, &error))
        ReportError(error);
}

void TSkarvelForm::FlatComboBox1Change()
{
    LoadWeekView();
}

void TSkarvelForm::LoadWeekView()
{
    Panel2->ClearDayViews();
    const QString label = FlatComboBox1->currentText();
    QString why;
    if (!WeekNaming::IsSafeWeekLabel(label, &why)) {
        Panel2->TextListBox1->clear();
        ReportError(Messages::Say("The week label \"%1\" is refused (%2).", "Метка недели \"%1\" отклонена (%2).")
                        .arg(label, why));
        return;
    }
    const QString weekDir = WeekNaming::WeekDirectoryOf(label);
    if (!ReadChannelIndex(weekDir))
        return;
    LoadSelectionLists(weekDir);
}

// ---------------------------------------------------------------------------
// Window controls

void TSkarvelForm::BuildMenu()
{
    LinksMenu = new TLinksMenu(menuBar(), settings_, this);
    N1 = LinksMenu->N1;
    N14 = LinksMenu->N14;
    N6 = LinksMenu->N6;
    N5 = menuBar()->addAction(QStringLiteral("Выход"));
    N5->setObjectName(QStringLiteral("N5"));
    connect(N5, &QAction::triggered, this, &TSkarvelForm::N5Click);
}

void TSkarvelForm::BuildTopStrip()
{
    auto *central = new QWidget(this);
    auto *outer = new QVBoxLayout(central);
    outer->setContentsMargins(2, 2, 2, 2);
    outer->setSpacing(2);

    auto *strip = new QHBoxLayout;
    strip->setSpacing(4);

    auto *left = new QVBoxLayout;
    left->setSpacing(1);
    Panel1 = new QFrame(central);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    Panel1->setFixedWidth(120);
    auto *clockBox = new QVBoxLayout(Panel1);
    clockBox->setContentsMargins(4, 2, 4, 2);
    clockBox->setSpacing(0);
    auto *firstRow = new QHBoxLayout;
    Label1 = MakeLabel(Panel1, QStringLiteral("Label1"), QStringLiteral("Сейчас:"));
    RxClock1 = MakeLabel(Panel1, QStringLiteral("RxClock1"), QString());
    QFont clockFont = RxClock1->font();
    clockFont.setBold(true);
    RxClock1->setFont(clockFont);
    firstRow->addWidget(Label1);
    firstRow->addWidget(RxClock1, 1, Qt::AlignRight);
    clockBox->addLayout(firstRow);
    Label3 = MakeLabel(Panel1, QStringLiteral("Label3"), QString());
    Label2 = MakeLabel(Panel1, QStringLiteral("Label2"), QString());
    clockBox->addWidget(Label3);
    clockBox->addWidget(Label2);
    left->addWidget(Panel1);

    FlatComboBox1 = new QComboBox(central);
    FlatComboBox1->setObjectName(QStringLiteral("FlatComboBox1"));
    FlatComboBox1->setEditable(false);
    FlatComboBox1->setFixedWidth(120);
    connect(FlatComboBox1, &QComboBox::activated, this, [this](int) { FlatComboBox1Change(); });
    left->addWidget(FlatComboBox1);
    strip->addLayout(left);

    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(0);
    panelButtons_ = new QButtonGroup(this);
    panelButtons_->setExclusive(true);
    FlatSpeedButton11 = makePanelButton(central, "FlatSpeedButton11", QStringLiteral("Просмотр телепрограмм"));
    FlatSpeedButton12 = makePanelButton(central, "FlatSpeedButton12", QStringLiteral("Получение телепрограмм"));
    FlatSpeedButton13 = makePanelButton(central, "FlatSpeedButton13", QStringLiteral("Настройки"));
    FlatSpeedButton14 = makePanelButton(central, "FlatSpeedButton14", QStringLiteral("Печать телепрограмм"));
    FlatSpeedButton36 = makePanelButton(central, "FlatSpeedButton36", QStringLiteral("Новости"));
    for (QToolButton *b : {FlatSpeedButton11, FlatSpeedButton12, FlatSpeedButton13, FlatSpeedButton14,
                           FlatSpeedButton36}) {
        panelButtons_->addButton(b);
        buttons->addWidget(b);
    }
    connect(FlatSpeedButton11, &QToolButton::clicked, this, &TSkarvelForm::FlatSpeedButton11Click);
    connect(FlatSpeedButton12, &QToolButton::clicked, this, &TSkarvelForm::FlatSpeedButton12Click);
    connect(FlatSpeedButton13, &QToolButton::clicked, this, &TSkarvelForm::FlatSpeedButton13Click);
    connect(FlatSpeedButton14, &QToolButton::clicked, this, &TSkarvelForm::FlatSpeedButton14Click);
    connect(FlatSpeedButton36, &QToolButton::clicked, this, &TSkarvelForm::FlatSpeedButton36Click);
    strip->addLayout(buttons);

    Panel3 = new QFrame(central);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFrameShape(QFrame::StyledPanel);
    Panel3->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    Panel3->setStyleSheet(QStringLiteral(
        "#Panel3 { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #1c3f6e, stop:1 #6d9bd1); }"));
    auto *brand = new QLabel(QStringLiteral("Skarvel"), Panel3);
    brand->setStyleSheet(QStringLiteral("color: white; font-size: 22pt; font-weight: bold;"));
    auto *brandBox = new QHBoxLayout(Panel3);
    brandBox->addWidget(brand, 0, Qt::AlignCenter);
    strip->addWidget(Panel3, 1);
    outer->addLayout(strip);

    PanelStack = new QStackedWidget(central);
    PanelStack->setObjectName(QStringLiteral("PanelStack"));
    outer->addWidget(PanelStack, 1);
    setCentralWidget(central);

    clockTimer_ = new QTimer(this);
    connect(clockTimer_, &QTimer::timeout, this, &TSkarvelForm::UpdateClock);
    clockTimer_->start(1000);
    UpdateClock();
}

void TSkarvelForm::BuildPanels()
{
    Panel2 = new TViewingPanel(*week_, *font_, *storage_, PanelStack);
    PanelStack->addWidget(Panel2);
}

TSettingsPanel *TSkarvelForm::BuildSettingsPanel()
{
    auto *panel = new TSettingsPanel(*week_, *font_, *storage_, settings_, PanelStack);
    BuildExportButtons(panel);
    TProxyGroup *proxy = panel->ProxyGroup;
    proxy->ReadPasswordState();
    if (!firstRun_ && settings_.ReadFlag(SettingsKeys::ProxyUse))
        proxy->RestoreProxyFields();
    panel->ShowLanguage(TTextTable::LanguageOffset() == TTextTable::Russian);
    if (guides_ && guides_->Running())
        panel->AdministrationBox->FlatSpeedButton29->setEnabled(false);

    // The viewer keeps the week it shows until another one is picked, so the
    // week list changes without running its change handler.
    connect(panel->AdministrationBox, &TAdministrationBox::WeekDeleted, this, [this](const QString &label) {
        {
            const QSignalBlocker quiet(FlatComboBox1);
            const int inCombo = FlatComboBox1->findText(label, Qt::MatchExactly);
            if (inCombo >= 0)
                FlatComboBox1->removeItem(inCombo);
            FlatComboBox1->setCurrentIndex(int(WeekStore::NewestWeek(WeekLabels())));
        }
        // The viewer follows the week list: the week it showed may be gone.
        LoadWeekView();
    });
    connect(panel, &TSettingsPanel::LanguageChosen, this, [this] {
        RetranslateUi();
        ShowDateLabels();
    });
    connect(panel->FavouritesGroup, &TFavouritesGroup::FavouriteAdded, this,
            [this](const TFavourite &favourite) { favourites_->MarkFavourite(favourite); });
    panel->RetranslateUi();
    AddLatePanel(panel);
    return panel;
}

TReceivingPanel *TSkarvelForm::BuildReceivingPanel()
{
    auto *panel = new TReceivingPanel(*transfer_, settings_, PanelStack);
    WireReceivingPanel(panel);
    panel->RetranslateUi();
    AddLatePanel(panel);
    return panel;
}

TPrintingPanel *TSkarvelForm::BuildPrintingPanel()
{
    auto *panel = new TPrintingPanel(*week_, *font_, *storage_, PanelStack);
    connect(panel, &TPrintingPanel::DayViewsUsed, Panel2, &TViewingPanel::ClearDayViews);
    panel->RetranslateUi();
    AddLatePanel(panel);
    return panel;
}

TNewsPanel *TSkarvelForm::BuildNewsPanel()
{
    auto *panel = new TNewsPanel(*transfer_, *font_, settings_, PanelStack);
    panel->RetranslateUi();
    AddLatePanel(panel);
    return panel;
}

void TSkarvelForm::AddLatePanel(QWidget *panel)
{
    PanelStack->addWidget(panel);
    if (formStorageRestored_)
        storage_->RestoreAdded(settings_);
}

// The export buttons have their own group in the settings page, with their
// design size; their captions are the same in both languages.
void TSkarvelForm::BuildExportButtons(TSettingsPanel *panel)
{
    FlatButton2 = new QPushButton(QStringLiteral("Экспорт в JTV"), panel);
    FlatButton2->setObjectName(QStringLiteral("FlatButton2"));
    FlatButton3 = new QPushButton(QStringLiteral("Экспорт в ListTV"), panel);
    FlatButton3->setObjectName(QStringLiteral("FlatButton3"));
    for (QPushButton *b : {FlatButton2, FlatButton3}) {
        b->setFlat(true);
        b->setFixedSize(167, 17);
        b->setCursor(Qt::PointingHandCursor);
        b->hide();
        panel->AddExportButton(b);
    }
    connect(FlatButton2, &QPushButton::clicked, this, &TSkarvelForm::FlatButton2Click);
    // The converter is built in: its settings file alone offers the export.
    FlatButton2->setVisible(WeekExport::ExportOffered());
}

void TSkarvelForm::FlatButton2Click()
{
    QStringList channels;
    for (int i = 0; i < Panel5->CheckListBox1->count(); ++i)
        channels.append(Panel5->CheckListBox1->item(i)->text());
    TForm3::Open(this, channels, week_->Directory());
}

// Every effect of one panel on another, and of the shared objects on the
// panels that do not watch them themselves.
void TSkarvelForm::WirePanels()
{
    // One session for the window: its time-out and proxy are the settings
    // panel's fields, its status shows on the receiving and the news panel.
    transfer_->SetTimeoutSource([this] { return Panel4->ListingsUrlGroup->RxSpinEdit11->value(); });
    transfer_->SetProxySource([this] { return Panel4->ProxyGroup->ParametersForTransfer(); });
    transfer_->SetIdentificationSource(
        [this] { return ProductHome::Identification(ProductHome::Address(settings_)); });
    transfer_->SetInvalidHostHandler([this](QString *host) {
        QString text;
        if (!TDialogs::InputText(this, QStringLiteral("Invalid Host!"), QStringLiteral("Specify a new host:"), &text))
            return false;
        *host = text;
        return true;
    });
    connect(transfer_.get(), &TTransferSession::StatusChanged, this, [this](const QString &text, bool receivingOnly) {
        Panel6->Panel7->ShowProgressText(text);
        if (!receivingOnly)
            Panel10->Panel11->ShowProgressText(text);
    });
    // When a session ends, and before a box, the last state is on screen. The
    // status above builds both panels, so each shows the session's last text.
    auto showLastState = [this] {
        if (Panel6.IsBuilt())
            Panel6->Panel7->Flush();
        if (Panel10.IsBuilt())
            Panel10->Panel11->Flush();
    };
    connect(transfer_.get(), &TTransferSession::Closed, this, showLastState);
    connect(transfer_.get(), &TTransferSession::ConnectionFailed, this, [this, showLastState] {
        showLastState();
        if (transfer_->Quiet())
            return;
        TDialogs::Message(this, TextOf(75));
    });


    WireFavourites();
}

void TSkarvelForm::WireFavourites()
{
    static const TInstalledClock clock;
    auto outputs = std::make_unique<TFavouritesByFunctions>();
    outputs->tell = [this](const QString &text) {
        Panel2->ShowFavouritesNotice(text, favourites_->CanUndo());
        // A week arrives on the receiving panel: it is told there too.
        if (Panel6.IsBuilt())
            Panel6->Panel7->ShowText(QString(text).replace(QLatin1Char('\n'), QStringLiteral("; ")));
    };
    outputs->error = [this](const QString &text) { ReportError(text); };
    // Only the shown week's lists are held in memory; other weeks are files alone.
    outputs->changed = [this](const QString &weekDir) {
        if (weekDir != week_->Directory())
            return;
        QString error;
        if (!week_->LoadSelectionLists(weekDir, &error))
            ReportError(error);
    };
    favouritesOutputs_ = std::move(outputs);
    favourites_ = std::make_unique<TFavourites>(
        clock,
        [this] {
            QList<TFavourite> list;
            QString error;
            if (!FavouriteList::Read(&list, &error))
                ReportError(error);
            return list;
        },
        [this] { return Panel2->CheckBox5->isChecked(); }, *favouritesOutputs_);

    connect(Panel2, &TViewingPanel::FavouriteRequested, this, &TSkarvelForm::AddFavourite);
    connect(Panel2, &TViewingPanel::FavouritesUndoRequested, this, [this] { favourites_->UndoLastMarks(); });
}

void TSkarvelForm::AddFavourite(const QString &phrase)
{
    TFavourite favourite;
    favourite.phrase = FavouriteList::CleanPhrase(phrase);
    if (favourite.phrase.isEmpty())
        return;
    QList<TFavourite> list;
    QString error;
    if (!FavouriteList::Read(&list, &error)) {
        ReportError(error);
        return;
    }
    // Already kept: it runs again all the same, which marks what is new.
    if (FavouriteList::Add(&list, favourite)) {
        if (!FavouriteList::Write(list, &error)) {
            ReportError(error);
            return;
        }
        if (Panel4.IsBuilt())
            Panel4->FavouritesGroup->Reload();
    }
    favourites_->MarkFavourite(favourite);
}

void TSkarvelForm::WireReceivingPanel(TReceivingPanel *panel)
{
    // The receiving panel asks the listings server typed on the settings panel;
    // while it transfers, no other panel can be entered.
    panel->SetListingsAddressSource([this] { return Panel4->ListingsUrlGroup->ListingsUrlEdit->text(); });
    panel->SetGuideRefresh(guides_.get());
    connect(panel, &TReceivingPanel::TransferRunning, this, [this](bool running) {
        for (QToolButton *b : {FlatSpeedButton11, FlatSpeedButton12, FlatSpeedButton13, FlatSpeedButton14,
                               FlatSpeedButton36})
            b->setEnabled(!running);
    });
    // The week list keeps the order of "dats.dat": by date, newest last.
    connect(panel, &TReceivingPanel::WeekReceived, this, [this](const QString &label) {
        if (FlatComboBox1->findText(label, Qt::MatchExactly) < 0)
            FlatComboBox1->insertItem(int(WeekStore::WeekInsertPosition(WeekLabels(), label)), label);
    });
    connect(panel, &TReceivingPanel::ChannelsReceived, this, [this] {
        if (FlatComboBox1->count() == 0)
            return;
        FlatComboBox1->setCurrentIndex(int(WeekStore::NewestWeek(WeekLabels())));
        FlatComboBox1Change();
    });
    // A week arrived (downloaded, opened or refreshed from a guide): the
    // favourites mark it, after the viewer has it.
    connect(panel, &TReceivingPanel::ChannelsReceived, this, [this] { favourites_->MarkWeeks(); });
}

void TSkarvelForm::RetranslateUi()
{
    FlatSpeedButton11->setText(TextOf(2));
    FlatSpeedButton12->setText(TextOf(3));
    FlatSpeedButton13->setText(TextOf(4));
    FlatSpeedButton14->setText(TextOf(5));
    Label1->setText(TextOf(44));
    LinksMenu->RetranslateUi();
    N5->setText(TextOf(52));
    Panel2->RetranslateUi();
    // A panel built later takes the language in force then.
    if (Panel4.IsBuilt())
        Panel4->RetranslateUi();
    if (Panel6.IsBuilt())
        Panel6->RetranslateUi();
    if (Panel5.IsBuilt())
        Panel5->RetranslateUi();
    if (Panel10.IsBuilt())
        Panel10->RetranslateUi();
}

void TSkarvelForm::UpdateClock()
{
    RxClock1->setText(TClock::Instance().Now().time().toString(QStringLiteral("HH:mm:ss")));
}

void TSkarvelForm::ShowDateLabels()
{
    const QDate today = TClock::Instance().Now().date();
    Label3->setText(dateText(today));
    Label2->setText(TextOf(14 + today.dayOfWeek()));
}

void TSkarvelForm::ShowPanel(QWidget *panel)
{
    FlatComboBox1->setEnabled(FlatSpeedButton11->isChecked());
    // The stack shows one panel and hides the other four in one step, without flicker.
    PanelStack->setCurrentWidget(panel);
}

void TSkarvelForm::FlatSpeedButton11Click()
{
    ShowPanel(Panel2);
}

void TSkarvelForm::FlatSpeedButton12Click()
{
    ShowPanel(Panel6);
    Panel6->Enter();
}

void TSkarvelForm::FlatSpeedButton13Click()
{
    ShowPanel(Panel4);
    Panel4->Enter();
}

void TSkarvelForm::FlatSpeedButton14Click()
{
    ShowPanel(Panel5);
}

void TSkarvelForm::FlatSpeedButton36Click()
{
    ShowPanel(Panel10);
    Panel10->Enter();
}

// ---------------------------------------------------------------------------
// Show and close

void TSkarvelForm::setVisible(bool visible)
{
    if (visible && !formStorageRestored_)
        RestoreFormStorage();
    QMainWindow::setVisible(visible);
}

void TSkarvelForm::RestoreFormStorage()
{
    formStorageRestored_ = true;
    storage_->Restore(settings_, this);
    // The autostart entry follows the kept box at every start, so a moved
    // program directory is picked up.
    if (Panel4.IsBuilt())
        Panel4->AlarmSettings->RefreshAutostart();
    else
        TAlarmSettingsGroup::RefreshAutostart(settings_);
}

void TSkarvelForm::SaveFormStorage()
{
    // A window that was never shown has nothing of the user's to keep, and
    // saving its design values would overwrite what the last run left.
    if (!formStorageRestored_ || formStorageSaved_)
        return;
    formStorageSaved_ = true;
    QString error;
    if (!storage_->Save(settings_, this, &error))
        ReportError(error);
}

void TSkarvelForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    FormShow();
}

void TSkarvelForm::FormShow()
{
    ShowDateLabels();
    // The converter is built in: its settings file alone offers the export.
    if (Panel4.IsBuilt())
        FlatButton2->setVisible(WeekExport::ExportOffered());
}

void TSkarvelForm::dragEnterEvent(QDragEnterEvent *event)
{
    dragMoveEvent(event);
}

void TSkarvelForm::dragMoveEvent(QDragMoveEvent *event)
{
    // Only a guide file reaches the receiving panel (built then, if need be).
    if (!TReceivingPanel::GuideFileOf(event->mimeData()).isEmpty() && Panel6->TakesGuideDrop(event->mimeData()))
        event->acceptProposedAction();
}

void TSkarvelForm::dropEvent(QDropEvent *event)
{
    if (!TReceivingPanel::GuideFileOf(event->mimeData()).isEmpty() && Panel6->DropGuide(event->mimeData()))
        event->acceptProposedAction();
}

void TSkarvelForm::closeEvent(QCloseEvent *event)
{
    if (!closed_)
        KeepAndClose();
    event->accept();
}

// Everything the window keeps at close reaches the settings file in one
// write with one sync, not one rewrite of the file per value.
void TSkarvelForm::KeepAndClose()
{
    settings_.BeginBatch();
    SaveFormStorage();
    FormClose();
}

void TSkarvelForm::FormClose()
{
    closed_ = true;
    if (guideTimer_)
        guideTimer_->stop();
    // A transfer still running ends here; an operation that waited in a box
    // or for a reply learns from the session that the window is closing.
    transfer_->CloseWindow();
    SaveAtClose();
    if (!settings_.EndBatch())
        ReportError(settings_.LastError());
}

bool TSkarvelForm::SaveListingFont()
{
    QString error;
    if (font_->Save(settings_, &error))
        return true;
    ReportError(error);
    return false;
}

void TSkarvelForm::SaveAtClose()
{
    // A settings panel never built changed neither the language nor the proxy.
    if (!Panel4.IsBuilt()) {
        SaveListingFont();
        return;
    }
    if (Panel4->SaveLanguage() && SaveListingFont())
        Panel4->ProxyGroup->SaveProxyValues();
}

void TSkarvelForm::N5Click()
{
    close();
}
