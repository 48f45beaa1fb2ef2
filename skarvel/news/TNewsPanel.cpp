/*
 * Builds the news panel: flat buttons at fixed positions, a status panel, and a text area and a
 * page view that share one rectangle. Each source button maps through sourceOf_ to a TNewsSource.
 * RunNewsSource runs a TNewsWorkflow synchronously over the transfer session, the cache, this
 * panel and the settings store, in view or download mode as chosen by the two exclusive mode
 * buttons. The workflow calls back into the panel's Show and SetLines methods, which switch areas
 * and fill them. runInProgress_ and running_ refuse a second run while one is under way.
 */
#include "skarvel/news/TNewsPanel.h"

#include "common/TClock.h"
#include "common/TSettingsStore.h"
#include "skarvel/news/FeedSources.h"
#include "skarvel/news/TNewsCache.h"
#include "skarvel/news/TNewsTextArea.h"
#include "skarvel/news/TNewsTransfer.h"
#include "skarvel/widgets/Controls.h"
#include "skarvel/widgets/TDialogs.h"
#include "skarvel/widgets/TListingFont.h"
#include "common/TTextTable.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QToolButton>
#include <QUrl>

namespace {

QLabel *PlacedLabel(QWidget *parent, const char *name, const QString &caption, int x, int y)
{
    // The label is moved and sized to its caption; it has no fixed width.
    QLabel *label = MakeLabel(parent, QLatin1String(name), caption);
    label->move(x, y);
    label->adjustSize();
    return label;
}

QToolButton *PlacedButton(QWidget *parent, const char *name, const QString &caption, const QRect &geometry,
                          TFlatKind kind = TFlatKind::Toggle)
{
    // Defaults to a toggle button so the button can sit in an exclusive group.
    QToolButton *button = MakeFlatButton(parent, QLatin1String(name), caption, kind);
    button->setGeometry(geometry);
    return button;
}

} // namespace

TNewsPanel::TNewsPanel(TTransferSession &transfer, TListingFont &font, TSettingsStore &store,
                       QWidget *parent)
    : QWidget(parent), store_(store), session_(std::make_unique<TNewsTransfer>(transfer)),
      // The program directory is the working directory of the main program.
      cache_(std::make_unique<TNewsCache>(QDir::currentPath()))
{
    setObjectName(QStringLiteral("Panel10"));

    FlatSpeedButton49 = PlacedButton(this, "FlatSpeedButton49", QStringLiteral("Загрузить все новости"),
                                     QRect(8, 8, 185, 17), TFlatKind::Push);
    FlatSpeedButton49->setEnabled(false);

    FlatSpeedButton37 = PlacedButton(this, "FlatSpeedButton37", QStringLiteral("Просмотр"), QRect(8, 32, 92, 17));
    FlatSpeedButton38 = PlacedButton(this, "FlatSpeedButton38", QStringLiteral("Загрузка"), QRect(102, 32, 91, 17));
    // Exclusive, so exactly one of view and download is down; DownloadMode reads
    // FlatSpeedButton38.
    ModeGroup = new QButtonGroup(this);
    ModeGroup->setObjectName(QStringLiteral("ModeGroup"));
    ModeGroup->setExclusive(true);
    ModeGroup->addButton(FlatSpeedButton37);
    ModeGroup->addButton(FlatSpeedButton38);
    // The mode is never stored: view mode at every start.
    FlatSpeedButton37->setChecked(true);

    // Exclusive: at most one source button appears pressed.
    SourceGroup = new QButtonGroup(this);
    SourceGroup->setObjectName(QStringLiteral("SourceGroup"));
    SourceGroup->setExclusive(true);

    Label24 = PlacedLabel(this, "Label24", QStringLiteral("Курсы валют:"), 11, 62);
    Label21 = PlacedLabel(this, "Label21", QStringLiteral("Новости:"), 75, 82);
    AddSourceButtons();

    FlatComboBox2 = new QComboBox(this);
    FlatComboBox2->setObjectName(QStringLiteral("FlatComboBox2"));
    // An empty list that shows its text until a city list exists.
    FlatComboBox2->setPlaceholderText(QStringLiteral("выбрать город"));
    FlatComboBox2->setGeometry(8, 224, 129, 21);
    FlatSpeedButton54 = PlacedButton(this, "FlatSpeedButton54", QStringLiteral("Погода"), QRect(144, 224, 49, 21));
    SourceGroup->addButton(FlatSpeedButton54);

    FlatSpeedButton41 = PlacedButton(this, "FlatSpeedButton41", QStringLiteral("пустышка"), QRect(200, 168, 185, 17));
    FlatSpeedButton41->hide();
    // The hidden button lets the group release its visible buttons, because an exclusive group
    // cannot be left with none checked. Its slot is empty, so checking it runs nothing.
    SourceGroup->addButton(FlatSpeedButton41);
    connect(FlatSpeedButton41, &QToolButton::clicked, this, &TNewsPanel::FlatSpeedButton41Click);

    Label26 = PlacedLabel(this, "Label26", QStringLiteral("Афиша:"), 79, 264);
    Label26->hide();
    FlatSpeedButton46 = PlacedButton(this, "FlatSpeedButton46", QStringLiteral("Москва"), QRect(8, 278, 89, 17));
    FlatSpeedButton42 = PlacedButton(this, "FlatSpeedButton42", QString(), QRect(104, 278, 89, 17));
    FlatSpeedButton50 = PlacedButton(this, "FlatSpeedButton50", QString(), QRect(8, 295, 89, 17));
    FlatSpeedButton45 = PlacedButton(this, "FlatSpeedButton45", QString(), QRect(104, 295, 89, 17));
    for (QToolButton *b : {FlatSpeedButton46, FlatSpeedButton42, FlatSpeedButton50, FlatSpeedButton45}) {
        b->hide();
        // Hidden but kept in the group, like the dummy button.
        SourceGroup->addButton(b);
    }

    FetchStopButton = PlacedButton(this, "FetchStopButton", QString(), QRect(8, 250, 185, 19), TFlatKind::Push);
    FetchStopButton->hide();
    // The button is shown only while a download run is in progress; see RunNewsSource.
    connect(FetchStopButton, &QToolButton::clicked, this, &TNewsPanel::FetchStopButtonClick);

    Panel11 = new TStatusPanel(this, QStringLiteral("Panel11"));
    Panel11->setGeometry(8, 320, 185, 19);
    // A reason that does not fit one line is wrapped onto more rather than cut.
    Panel11->setWordWrap(true);

    RxRichEdit2 = new TNewsTextArea(this);
    RxRichEdit2->setObjectName(QStringLiteral("RxRichEdit2"));
    connect(RxRichEdit2, &TNewsTextArea::URLClick, this, &TNewsPanel::RxRichEdit2URLClick);
    Panel13 = new TNewsPageView(this);
    Panel13->setObjectName(QStringLiteral("Panel13"));
    Panel13->hide();
    // Navigation goes through PageRequested, and the page view receives the text address as a
    // QUrl.
    connect(this, &TNewsPanel::PageRequested, Panel13,
            [this](const QString &address) { Panel13->Navigate(QUrl(address)); });
    PlaceAreas();

    // The font is applied now and again each time the shared listing font changes.
    SetListingFont(font.ShownFont(), font.ShownColor());
    connect(&font, &TListingFont::Changed, this, &TNewsPanel::SetListingFont);
    RetranslateUi();
}

TNewsPanel::~TNewsPanel() = default;

void TNewsPanel::AddSourceButtons()
{
    // The design's names of the source buttons, kept as members for code and tests.
    static const struct
    {
        const char *name;
        QToolButton *TNewsPanel::*member;
    } named[] = {
        {"FlatSpeedButton39", &TNewsPanel::FlatSpeedButton39}, {"FlatSpeedButton40", &TNewsPanel::FlatSpeedButton40},
        {"FlatSpeedButton48", &TNewsPanel::FlatSpeedButton48}, {"FlatSpeedButton43", &TNewsPanel::FlatSpeedButton43},
        {"FlatSpeedButton47", &TNewsPanel::FlatSpeedButton47}, {"FlatSpeedButton51", &TNewsPanel::FlatSpeedButton51},
        {"FlatSpeedButton26", &TNewsPanel::FlatSpeedButton26}, {"FlatSpeedButton25", &TNewsPanel::FlatSpeedButton25},
        {"FlatSpeedButton52", &TNewsPanel::FlatSpeedButton52}, {"FlatSpeedButton53", &TNewsPanel::FlatSpeedButton53},
    };
    // Creates one button per entry in NewsSources(). Sources whose button name is not in the named
    // table still work through the two maps.
    for (const TNewsSource &source : NewsSources()) {
        const QString caption = FeedSources::CaptionOf(source, store_);
        QToolButton *button =
            MakeFlatButton(this, source.button, caption, source.inGroup ? TFlatKind::Toggle : TFlatKind::Push);
        button->setGeometry(source.place);
        if (source.inGroup)
            SourceGroup->addButton(button);
        // The layout's widths were made for a smaller system font: a caption
        // that would be cut is set a little smaller instead.
        QFont font = button->font();
        // Shrinks the font in half-point steps until the caption fits within the width minus 4
        // pixels, stopping at 6 points even if it still does not fit.
        while (QFontMetrics(font).horizontalAdvance(caption) > source.place.width() - 4 && font.pointSizeF() > 6)
            font.setPointSizeF(font.pointSizeF() - 0.5);
        button->setFont(font);
        connect(button, &QToolButton::clicked, this, [this, button] { RunSourceOf(button); });
        // Stores the entry's address, so the container NewsSources() returns must outlive the
        // panel.
        sourceOf_.insert(button, &source);
        buttonOf_.insert(source.button, button);
        for (const auto &n : named)
            if (source.button == QLatin1String(n.name))
                this->*n.member = button;
    }
}

bool TNewsPanel::DownloadMode() const
{
    return FlatSpeedButton38->isChecked();
}

void TNewsPanel::Enter()
{
    // The area starts at (208, 8) and leaves these amounts of the panel's width and height;
    // PlaceAreas uses them.
    areaMargin_ = QSize(213, 13);
    PlaceAreas();
    // The text area takes the place the page area leaves, with the text it kept.
    Panel13->hide();
    RxRichEdit2->show();
}

void TNewsPanel::PlaceAreas()
{
    // For example, an 800x600 panel with margin (213, 13) gets a 587x587 area. The size is clamped
    // to zero when the panel is smaller than the margin.
    const QRect area(208, 8, qMax(0, width() - areaMargin_.width()), qMax(0, height() - areaMargin_.height()));
    RxRichEdit2->setGeometry(area);
    Panel13->setGeometry(area);
}

void TNewsPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    PlaceAreas();
}

void TNewsPanel::RunSourceOf(QToolButton *button)
{
    // A button missing from sourceOf_ yields null and runs nothing.
    if (const TNewsSource *source = sourceOf_.value(button))
        RunNewsSource(*source);
}

void TNewsPanel::RunNewsSource(const TNewsSource &source)
{
    QToolButton *clicked = buttonOf_.value(source.button);
    // A click that arrives during a run finds runInProgress_ set, and a busy session may belong to
    // another operation.
    if (runInProgress_ || session_->IsBusy()) {
        // Nothing starts: the button of the run in progress stays the one down.
        ShowStatus(TNewsWorkflow::BusyText());
        // Qt has already checked the clicked toggle. Re-checking the running button takes the
        // check back from it; with no run of its own, the hidden dummy takes the check, so no
        // source looks selected.
        if (running_)
            running_->setChecked(true);
        else if (clicked && clicked->isChecked())
            FlatSpeedButton41->setChecked(true);
        return;
    }
    // Recorded so a refused click can restore the check to this button.
    running_ = clicked;
    runInProgress_ = true;
    const bool download = DownloadMode();
    FetchStopButton->setVisible(download);
    // Made for each run: the settings store may have been replaced since the last one.
    TNewsWorkflow workflow(*session_, *cache_, *this, store_, TClock::Instance());
    workflow.RunNewsSource(source, download ? TNewsWorkflow::Mode::Download : TNewsWorkflow::Mode::View);
    // Runs only after the workflow returns, ending the stop button's visibility and clearing the
    // busy flags.
    FetchStopButton->hide();
    runInProgress_ = false;
    running_ = nullptr;
}

void TNewsPanel::FetchStopButtonClick()
{
    // Only this panel's own fetch: the session may be another operation's by now.
    if (runInProgress_)
        session_->Abort();
}

void TNewsPanel::FlatSpeedButton39Click()
{
    // Same path as the connection made in AddSourceButtons.
    RunSourceOf(FlatSpeedButton39);
}

void TNewsPanel::FlatSpeedButton40Click()
{
    RunSourceOf(FlatSpeedButton40);
}

void TNewsPanel::FlatSpeedButton48Click()
{
    RunSourceOf(FlatSpeedButton48);
}

void TNewsPanel::FlatSpeedButton41Click()
{
}

void TNewsPanel::RxRichEdit2URLClick(const QUrl &url)
{
    // Links are handed to the desktop's handler rather than opened in the panel.
    QDesktopServices::openUrl(url);
}

void TNewsPanel::SetListingFont(const QFont &font, const QColor &color)
{
    RxRichEdit2->setFont(font);
    QPalette p = RxRichEdit2->palette();
    // The text colour is set through the palette's Text role, not through a style sheet.
    p.setColor(QPalette::Text, color);
    RxRichEdit2->setPalette(p);
    // The links were drawn with the old font; draw them again.
    RxRichEdit2->SetLines(RxRichEdit2->Lines());
}

void TNewsPanel::RetranslateUi()
{
    // Chooses the accessible names from the current language offset.
    const bool russian = TTextTable::LanguageOffset() == TTextTable::Russian;
    RxRichEdit2->setAccessibleName(russian ? QStringLiteral("Текст новостей") : QStringLiteral("News text"));
    FlatComboBox2->setAccessibleName(russian ? QStringLiteral("Город") : QStringLiteral("City"));
    FetchStopButton->setText(TextOf(10));
    Panel11->RetranslateUi();
}

void TNewsPanel::ShowTextArea()
{
    // Both areas share one rectangle, so only one is shown at a time.
    Panel13->hide();
    RxRichEdit2->show();
}

void TNewsPanel::ShowPageArea()
{
    RxRichEdit2->hide();
    Panel13->show();
}

void TNewsPanel::SetLines(const QStringList &lines)
{
    RxRichEdit2->SetLines(lines);
}

void TNewsPanel::ShowPage(const QString &address)
{
    // Only navigates; the caller switches areas with ShowPageArea.
    emit PageRequested(address);
}

void TNewsPanel::ShowSavedPage(const QString &page, const QString &address)
{
    // An empty page means nothing was kept, and the view shows a note instead.
    if (page.isEmpty())
        Panel13->ShowNothingSaved();
    else
        Panel13->ShowSaved(page, QUrl(address));
}

void TNewsPanel::ShowMessage(const QString &text)
{
    TDialogs::Message(this, text);
}

void TNewsPanel::ShowStatus(const QString &text)
{
    Panel11->ShowText(text);
}

void TNewsPanel::ReleaseSourceGroup()
{
    // click() checks the hidden button in the exclusive group, which releases whichever source was
    // down; its slot is empty, so nothing runs.
    FlatSpeedButton41->click();
}
