/*
 * Builds and runs the main window: the constructor lays out a top strip with a clock, a week
 * chooser, five exclusive panel buttons and a stack of five panels, then runs numbered start-up
 * steps that open the settings, apply the font and language, fill the week list and press the
 * initial views. Each panel button shows its page through ShowPanel, which also enables the week
 * chooser only while the viewing button is checked. Closing saves the form storage and shuts the
 * transfer session and the settings store through one path that the closed_ flag guards, whether
 * the close event or the destructor gets there first.
 */
#include "skarvel/shell/TSkarvelForm.h"

#include "common/TClock.h"
#include "common/TSettingsStore.h"
#include "common/TextFile.h"
#include "common/WeekNaming.h"
#include "skarvel/selection/TSelectionStore.h"
#include "skarvel/shell/FlatButton.h"
#include "skarvel/shell/TDialogs.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton *makePanelButton(QWidget *parent, const char *name, const QString &caption)
{
    // A toggle kind button that stretches across the column but keeps a fixed height, and is never
    // narrower than 156 pixels, so the longest caption fits.
    auto *b = MakeFlatButton(parent, QLatin1String(name), caption, TFlatKind::Toggle);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    b->setMinimumWidth(156);
    return b;
}

} // namespace

// The selection store is created in the initializer list, so it already exists when FormCreate
// fills the week list and loads the selection lists.
TSkarvelForm::TSkarvelForm(QWidget *parent)
    : QMainWindow(parent), selections_(std::make_unique<TSelectionStore>())
{
    setObjectName(QStringLiteral("SkarvelForm"));
    FormCreate();
}

TSkarvelForm::~TSkarvelForm()
{
    // Covers a window destroyed without a close event: saving and closing still happen, and only
    // once, because FormClose sets closed_.
    if (!closed_) {
        SaveFormStorage();
        FormClose();
    }
}

void TSkarvelForm::ReportError(const QString &text)
{
    // Shows the message with this window as the dialog's parent; callers return right after it.
    TDialogs::Error(this, text);
}

void TSkarvelForm::StoreProperty(QWidget *control, const char *property)
{
    // Only the pair is recorded here; the value itself is read or applied later by the form
    // storage.
    storedProperties_.append({control, QByteArray(property)});
}

// ---------------------------------------------------------------------------
// Start-up

void TSkarvelForm::FormCreate()
{
    // 1-3: size, caption, the controls and their places.
    resize(660, 487);
    setMinimumSize(617, 418);
    setWindowTitle(QStringLiteral("Skarvel v.2.53"));
    BuildMenu();
    BuildTopStrip();
    BuildViewingPanel();
    BuildReceivingPanel();
    BuildSettingsPanel();
    BuildPrintingPanel();
    BuildNewsPanel();
    // The viewing panel and its button are the initial state; the button group is exclusive, so
    // checking this one leaves the other four unchecked.
    PanelStack->setCurrentWidget(Panel2);
    FlatSpeedButton11->setChecked(true);

    // These steps run only after every panel is built, because they reach controls from several
    // panels, such as FlatComboBox1, DayButtons and FlatSpeedButton9.
    OpenSettingsStore();   // 4
    FirstRunOrRestore();   // 5
    BuildLinksMenu();      // 6
    ApplyListingFont();    // 7
    ApplyStartupLanguage(); // 8
    FillWeekList();        // 9-11
    PressStartupViews();   // 12
}

void TSkarvelForm::FillWeekList()
{
    // On a failed read the chooser stays empty and the channel and selection lists are not loaded.
    FlatComboBox1->clear();
    QStringList labels;
    QString error;
    if (!WeekStore::ReadWeekList(&labels, &error)) {
        ReportError(error);
        return;
    }
    // Signals are blocked while the labels go in and the last label is selected, so listeners do
    // not react to the intermediate indexes; for three labels the chosen index is 2.
    FlatComboBox1->blockSignals(true);
    FlatComboBox1->addItems(labels);
    FlatComboBox1->setCurrentIndex(int(labels.size()) - 1);
    FlatComboBox1->blockSignals(false);

    const QString label = FlatComboBox1->currentText();
    QString why;
    // The label becomes a directory name, so it is checked before any path is built from it.
    if (!WeekNaming::IsSafeWeekLabel(label, &why)) {
        ReportError(QStringLiteral("The week label \"%1\" in \"dats.dat\" is refused (%2).").arg(label, why));
        return;
    }
    const QString weekDir = WeekNaming::WeekDirectoryOf(label);
    // A missing index at start-up is not an error: the channel lists stay empty.
    if (QFile::exists(weekDir + QLatin1String(WeekStore::ChannelIndexFile)) && !ReadChannelIndex(weekDir))
        return;
    // Reached when the index is absent or was read; a failed read has already stopped the method.
    LoadSelectionLists(weekDir);
}

void TSkarvelForm::PressStartupViews()
{
    FlatSpeedButton9->setChecked(true);
    // QDate::dayOfWeek gives 1 for Monday through 7 for Sunday, so a Wednesday gives 3 and checks
    // DayButtons[2]; the eighth button, next Monday, is never chosen here.
    DayButtons[TClock::Instance().Now().date().dayOfWeek() - 1]->setChecked(true);
    // setChecked does not emit clicked, so the handler the button would trigger is called
    // directly.
    FlatSpeedButton9Click();
}

// ---------------------------------------------------------------------------
// Window controls

void TSkarvelForm::BuildMenu()
{
    N1 = menuBar()->addMenu(QStringLiteral("Ссылки"));
    N1->setObjectName(QStringLiteral("N1"));
    N14 = menuBar()->addMenu(QStringLiteral("Ещё ссылки"));
    N14->setObjectName(QStringLiteral("N14"));
    N6 = menuBar()->addMenu(QStringLiteral("Помощь"));
    N6->setObjectName(QStringLiteral("N6"));
    N5 = menuBar()->addAction(QStringLiteral("Выход"));
    N5->setObjectName(QStringLiteral("N5"));
    // Exit goes through close(), so the same closeEvent saving runs as for the window's own close
    // button.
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
    Label1 = new QLabel(QStringLiteral("Сейчас:"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    RxClock1 = new QLabel(Panel1);
    RxClock1->setObjectName(QStringLiteral("RxClock1"));
    QFont clockFont = RxClock1->font();
    clockFont.setBold(true);
    RxClock1->setFont(clockFont);
    firstRow->addWidget(Label1);
    firstRow->addWidget(RxClock1, 1, Qt::AlignRight);
    clockBox->addLayout(firstRow);
    Label3 = new QLabel(Panel1);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label2 = new QLabel(Panel1);
    Label2->setObjectName(QStringLiteral("Label2"));
    clockBox->addWidget(Label3);
    clockBox->addWidget(Label2);
    left->addWidget(Panel1);

    FlatComboBox1 = new QComboBox(central);
    FlatComboBox1->setObjectName(QStringLiteral("FlatComboBox1"));
    FlatComboBox1->setEditable(false);
    FlatComboBox1->setFixedWidth(120);
    // Only activated is connected, which fires on user choices and not on programmatic index
    // changes.
    connect(FlatComboBox1, &QComboBox::activated, this, [this](int) { FlatComboBox1Change(); });
    left->addWidget(FlatComboBox1);
    strip->addLayout(left);

    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(0);
    panelButtons_ = new QButtonGroup(this);
    // Exclusive: exactly one panel button stays checked once any is, and clicking the checked one
    // does not uncheck it.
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
    auto makePanel = [this](const char *name) {
        auto *p = new QWidget(PanelStack);
        p->setObjectName(QLatin1String(name));
        PanelStack->addWidget(p);
        return p;
    };
    // Stack order follows the panel buttons 11, 12, 13, 14 and 36: viewing, receiving, settings,
    // printing and news.
    Panel2 = makePanel("Panel2");
    Panel6 = makePanel("Panel6");
    Panel4 = makePanel("Panel4");
    Panel5 = makePanel("Panel5");
    Panel10 = makePanel("Panel10");
    outer->addWidget(PanelStack, 1);
    setCentralWidget(central);

    clockTimer_ = new QTimer(this);
    connect(clockTimer_, &QTimer::timeout, this, &TSkarvelForm::UpdateClock);
    // Ticks once a second; the direct call below fills the label at once instead of leaving it
    // blank for the first second.
    clockTimer_->start(1000);
    UpdateClock();
}

void TSkarvelForm::UpdateClock()
{
    RxClock1->setText(TClock::Instance().Now().time().toString(QStringLiteral("HH:mm:ss")));
}

void TSkarvelForm::ShowPanel(QWidget *panel)
{
    // When called from a clicked handler the pressed button is already checked, so the week
    // chooser is enabled only while the viewing panel is shown.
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
    // The receiving panel may not have created this button; when it exists it is shown and enabled
    // again each time the panel opens.
    if (FlatSpeedButton19) {
        FlatSpeedButton19->setVisible(true);
        FlatSpeedButton19->setEnabled(true);
    }
}

void TSkarvelForm::FlatSpeedButton13Click()
{
    ShowPanel(Panel4);
    // The list is rebuilt from the week list file on every visit, so weeks added or deleted since
    // are reflected; on a read failure it stays empty.
    ListBox2->clear();
    QStringList labels;
    QString error;
    if (!WeekStore::ReadWeekList(&labels, &error)) {
        ReportError(error);
        return;
    }
    ListBox2->addItems(labels);
}

void TSkarvelForm::FlatSpeedButton14Click()
{
    ShowPanel(Panel5);
}

// ---------------------------------------------------------------------------
// Show and close

void TSkarvelForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Runs on every show, not only the first, so the date labels are refreshed each time the
    // window reappears.
    FormShow();
}

void TSkarvelForm::FormShow()
{
    ShowDateLabels();
    // Relative names resolve against the process's current directory; the export button is visible
    // only when both files are there.
    if (FlatButton2)
        FlatButton2->setVisible(QFile::exists(QStringLiteral("txt2jtv.dll")) &&
                                QFile::exists(QStringLiteral("txt2jtv.ini")));
}

void TSkarvelForm::closeEvent(QCloseEvent *event)
{
    if (!closed_) {
        SaveFormStorage();
        FormClose();
    }
    // The close is always accepted; nothing here can cancel it.
    event->accept();
}

void TSkarvelForm::FormClose()
{
    // Set first, so the destructor does not save and close a second time.
    closed_ = true;
    // A transfer still running ends here, before the store it reports to closes.
    CloseSession();
    // Without an open settings store there is nothing to save or close.
    if (!settings_)
        return;
    SaveAtClose();
    settings_.reset();
}

void TSkarvelForm::N5Click()
{
    close();
}
