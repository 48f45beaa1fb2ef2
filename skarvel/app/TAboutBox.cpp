/*
 * Builds the about dialog: a white framed panel with the program's icon, name and version, two
 * address links, a scrolling description strip and OK. The constructor runs BuildFrame,
 * BuildHeading and BuildAddressLinks in that order, because each step places its widgets on or
 * loops over widgets made by the one before. The dialog filters mouse, key and focus events of the
 * links and of Panel1 itself, turning them into the colour and click methods. The strip's timer
 * runs only between showEvent and done.
 */
#include "skarvel/app/TAboutBox.h"

#include "common/Messages.h"
#include "common/ProductHome.h"
#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace {

void setTextColour(QWidget *w, const QColor &colour)
{
    // Changing a copy of the palette and setting it back affects only this widget and the children
    // that inherit from it.
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, colour);
    w->setPalette(p);
}

void setBackground(QWidget *w, const QColor &colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    w->setPalette(p);
    // Without auto-fill a plain QWidget or QLabel does not paint its palette's Window colour.
    w->setAutoFillBackground(true);
}

} // namespace

// ---------------------------------------------------------------------------

TSecretPanel::TSecretPanel(const QStringList &lines, QWidget *parent) : QWidget(parent), Lines(lines)
{
    setObjectName(QStringLiteral("SecretPanel1"));
    setBackground(this, Qt::white);
    setAccessibleName(Messages::Say("About the program", "О программе"));
    // Screen readers get the whole description as one line, because the strip itself shows only a
    // few moving lines at a time.
    setAccessibleDescription(lines.join(QLatin1Char(' ')).simplified());
    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(StepMs);
    connect(Timer, &QTimer::timeout, this, &TSecretPanel::Step);
}

int TSecretPanel::textHeight() const
{
    // The full height of the scrolling text, e.g. 13 lines at a line spacing of 14 pixels give
    // 182.
    return fontMetrics().lineSpacing() * int(Lines.size());
}

void TSecretPanel::Step()
{
    // The text enters at the bottom edge and leaves at the top; then again.
    offset_ = offset_ >= height() + textHeight() ? 0 : offset_ + 1;
    // One pixel per tick; e.g. a 42-pixel strip with 182 pixels of text wraps after 224 ticks,
    // about 20 seconds at 90 ms a tick.
    update();
}

void TSecretPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(TAboutBox::Teal());
    const int lineHeight = fontMetrics().lineSpacing();
    // At offset 0 the first line starts at the bottom edge, so it is just out of view and slides
    // in line by line.
    int y = height() - offset_;
    for (const QString &line : Lines) {
        // Only lines at least partly inside the strip are drawn.
        if (y + lineHeight > 0 && y < height())
            painter.drawText(QRect(0, y, width(), lineHeight), Qt::AlignHCenter | Qt::AlignVCenter, line);
        y += lineHeight;
    }
}

// ---------------------------------------------------------------------------

QColor TAboutBox::Teal()
{
    return QColor(0, 128, 128);
}

QStringList TAboutBox::DescriptionLines()
{
    return {
        QStringLiteral("Skarvel — телегид на каждый день."),
        QStringLiteral("Программы передач многих телеканалов"),
        QStringLiteral("на всю неделю, новости дня"),
        QStringLiteral("и курсы валют — в одном окне."),
        QString(),
        QStringLiteral("Список каналов постоянно растёт,"),
        QStringLiteral("а программа совершенствуется."),
        QString(),
        QStringLiteral("Пишите нам о замечаниях и идеях:"),
        QStringLiteral("мы читаем каждое письмо."),
        QString(),
        QStringLiteral("Подробности — в справке,"),
        QStringLiteral("меню «Помощь»."),
    };
}

TAboutBox::TAboutBox(const LinksFile::TWebAddresses &addresses, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      addresses_(addresses)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("О программе"));
    setWindowIcon(QApplication::windowIcon());
    // A fixed size keeps every child's hand-set geometry valid.
    setFixedSize(312, 223);
    setBackground(this, Teal());
    // The design's small dialog font.
    QFont small = font();
    small.setPixelSize(11);
    // Set before any child is built, so every child inherits it unless it sets its own.
    setFont(small);

    BuildFrame();
    BuildHeading();
    BuildAddressLinks();

    SecretPanel1 = new TSecretPanel(DescriptionLines(), this);
    // Placed directly under Panel1, which ends at y 140.
    SecretPanel1->setGeometry(8, 146, 296, 42);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(118, 194, 75, 23);
    OKButton->setDefault(true);
    // With OK as the default button, Enter closes the box unless a focused link takes the key
    // first.
    OKButton->setAutoDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    // Tab runs OK, icon, feedback link, home page link; only widgets with a focus policy take
    // part.
    setTabOrder(OKButton, ProgramIcon);
    setTabOrder(ProgramIcon, Label1);
    setTabOrder(Label1, Label2);
    OKButton->setFocus();
}

// The white raised panel with its sunken inner edge, as the design draws it.
void TAboutBox::BuildFrame()
{
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(8, 8, 296, 132);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(2);
    setBackground(Panel1, Qt::white);
    // Tracking gives the panel move events without a pressed button, so moving off a link back
    // onto the panel resets both link colours.
    Panel1->setMouseTracking(true);
    Panel1->installEventFilter(this);
    auto *inner = new QFrame(Panel1);
    inner->setGeometry(4, 4, 288, 124);
    inner->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // The inner frame sits 4 pixels inside Panel1 (296 - 8 = 288, 132 - 8 = 124); being
    // transparent to the mouse, it lets moves over it reach Panel1.
    inner->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// The program's icon, name and version.
void TAboutBox::BuildHeading()
{
    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setGeometry(12, 10, 65, 57);
    ProgramIcon->setScaledContents(true);
    // The pixmap is taken at twice the label's 65 by 57 size and scaled down into it.
    ProgramIcon->setPixmap(QApplication::windowIcon().pixmap(130, 114));
    ProgramIcon->setToolTip(QStringLiteral("На домашнюю страницу в Интернет за последней версией"));

    ProductName = new QLabel(QStringLiteral("Skarvel"), Panel1);
    ProductName->setObjectName(QStringLiteral("ProductName"));
    ProductName->setGeometry(90, 18, 196, 40);
    QFont bold = ProductName->font();
    bold.setBold(true);
    bold.setPixelSize(24);
    ProductName->setFont(bold);
    setTextColour(ProductName, Teal());

    // The version is filled into the translated text's %1.
    VersionLabel = new QLabel(Messages::Say("Version %1", "Версия %1").arg(ProductHome::Version()), Panel1);
    VersionLabel->setObjectName(QStringLiteral("VersionLabel"));
    VersionLabel->setGeometry(90, 54, 196, 16);
}

// The feedback and home page addresses, links for the mouse and the keyboard;
// an address that is not set is not offered.
void TAboutBox::BuildAddressLinks()
{
    // Each address on a line of its own below its caption, so a long one is not cut.
    Label1 = new QLabel(QStringLiteral("Отзывы и пожелания - \n") + addresses_.feedback, Panel1);
    // A two-line label, 28 pixels high for the caption line and the address line.
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(10, 72, 276, 28);
    Label1->setToolTip(QStringLiteral("Отправить письмо создателю программы"));

    Label2 = new QLabel(QStringLiteral("Домашняя страница - \n") + addresses_.HomePage(), Panel1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(10, 100, 276, 28);
    Label2->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);

    // The three links answer the mouse and, for keyboard users, Tab and Enter.
    for (QLabel *link : {ProgramIcon, Label1, Label2}) {
        // This loop needs ProgramIcon, so BuildHeading must run first.
        link->setCursor(Qt::PointingHandCursor);
        link->setFocusPolicy(Qt::StrongFocus);
        link->setMouseTracking(true);
        link->installEventFilter(this);
        // Label2 has no tooltip, so its description stays empty.
        link->setAccessibleDescription(link->toolTip());
    }
    ProgramIcon->setAccessibleName(Messages::Say("Home page", "Домашняя страница"));
    Label1->setAccessibleName(Label1->text().simplified());
    Label2->setAccessibleName(Label2->text().simplified());
    // Both links start teal, as if the mouse were over neither.
    colourLinks(nullptr);
    Label1->setVisible(!addresses_.feedback.isEmpty());
    // A hidden label gets no clicks or focus, so Label1Click and Label2Click are never reached for
    // an unset address.
    Label2->setVisible(!addresses_.site.isEmpty());
    if (addresses_.site.isEmpty()) {
        // The icon stays visible but stops looking and acting like a link; ProgramIconClick checks
        // the address as well.
        ProgramIcon->setCursor(Qt::ArrowCursor);
        ProgramIcon->setFocusPolicy(Qt::NoFocus);
        ProgramIcon->setToolTip(QString());
        ProgramIcon->setAccessibleDescription(QString());
    }
}

void TAboutBox::showEvent(QShowEvent *event)
{
    // The base show comes first, so the window and its frame geometry exist before the box is
    // centred on its screen's available area.
    QDialog::showEvent(event);
    if (QScreen *s = screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(s->availableGeometry().center());
        move(frame.topLeft());
    }
    // Scrolling starts only while the box is shown.
    SecretPanel1->Timer->start();
}

void TAboutBox::done(int result)
{
    // OK, Esc and the close button all end in done, so the timer stops in each of these cases.
    SecretPanel1->Timer->stop();
    QDialog::done(result);
}

void TAboutBox::colourLinks(QLabel *underMouse)
{
    // Only the label given is blue; passing nullptr makes both teal.
    setTextColour(Label1, underMouse == Label1 ? QColor(Qt::blue) : Teal());
    setTextColour(Label2, underMouse == Label2 ? QColor(Qt::blue) : Teal());
}

void TAboutBox::Label1MouseMove() { colourLinks(Label1); }
void TAboutBox::Label2MouseMove() { colourLinks(Label2); }
void TAboutBox::Panel1MouseMove() { colourLinks(nullptr); }

void TAboutBox::ProgramIconClick()
{
    if (!addresses_.site.isEmpty())
        TAddressOpener::Open(QUrl(addresses_.HomePage()));
}
void TAboutBox::Label1Click() { TAddressOpener::Open(QUrl(addresses_.FeedbackUrl())); }
void TAboutBox::Label2Click() { TAddressOpener::Open(QUrl(addresses_.HomePage())); }

bool TAboutBox::eventFilter(QObject *watched, QEvent *event)
{
    // Chooses the click method from the watched widget; Panel1 matches none, so it never clicks.
    auto click = [&]() {
        if (watched == ProgramIcon)
            ProgramIconClick();
        else if (watched == Label1)
            Label1Click();
        else if (watched == Label2)
            Label2Click();
    };
    switch (event->type()) {
    case QEvent::MouseMove:
        // Move events reach the filter only because the links and Panel1 have mouse tracking on.
        if (watched == Label1)
            Label1MouseMove();
        else if (watched == Label2)
            Label2MouseMove();
        else if (watched == Panel1)
            Panel1MouseMove();
        break;
    case QEvent::MouseButtonRelease:
        // Only a release of the left button over a link counts; the event is then eaten so the
        // label does nothing else with it.
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && watched != Panel1) {
            click();
            return true;
        }
        break;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Returning true keeps the key from passing up from the label to the dialog, whose default
        // OK would otherwise close the box as well.
        if (watched != Panel1 && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
            click();
            return true;
        }
        break;
    }
    case QEvent::FocusIn:
        // The focused link looks like the one under the mouse.
        if (watched == Label1 || watched == Label2)
            colourLinks(static_cast<QLabel *>(watched));
        break;
    case QEvent::FocusOut:
        if (watched == Label1 || watched == Label2)
            colourLinks(nullptr);
        break;
    default:
        break;
    }
    // Everything not eaten above goes on to the normal handling.
    return QDialog::eventFilter(watched, event);
}
