#include "dromlet/TDromletWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFontInfo>
#include <QProcess>
#include <QImageReader>
#include <QLibrary>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

const QString TDromletWindow::Caption = QStringLiteral("Dromlet 2.4");

QIcon TDromletWindow::BuiltInIcon(const QString &name)
{
    QIcon icon;
    const QDir icons(QStringLiteral(":/icons"));
    for (const QString &file : icons.entryList({name + QStringLiteral("-*.png")}, QDir::Files)) {
        // Known to be PNG: without auto-detection the reader loads no image format plugin.
        QImageReader reader(icons.filePath(file), "png");
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

TDromletWindow::TDromletWindow(const QString &programDir, const QString &modulesDir, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint),
      programDir_(programDir), modulesDir_(modulesDir.isEmpty() ? programDir : modulesDir)
{
    setObjectName(QStringLiteral("DromletWindow"));
    setWindowTitle(Caption);
    setWindowIcon(BuiltInIcon(QStringLiteral("dromlet")));
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);

    startingBox_ = makeBox(QStringLiteral("Начинается"));
    startingBox_->setObjectName(QStringLiteral("StartingBox"));
    waitingBox_ = makeBox(QStringLiteral("Ждем передачу"));
    waitingBox_->setObjectName(QStringLiteral("WaitingBox"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(4, 5, 3, 1);
    column->setSpacing(1);
    column->addWidget(startingBox_);
    column->addWidget(waitingBox_);

    // Two 290 x 46 boxes at (4, 5) and (4, 52); the frame makes the outer 305 x 130.
    resize(297, 99);
    move(100, 50);
}

TDromletWindow::~TDromletWindow() = default;

QTextEdit *TDromletWindow::makeBox(const QString &accessibleName)
{
    auto *box = new QTextEdit(this);
    box->setReadOnly(true);
    box->setAcceptRichText(false);
    box->setAccessibleName(accessibleName);
    box->setFrameShape(QFrame::StyledPanel);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setLineWrapMode(QTextEdit::WidgetWidth);
    box->setMinimumSize(120, 46);
    QTextOption centred = box->document()->defaultTextOption();
    centred.setAlignment(Qt::AlignHCenter);
    box->document()->setDefaultTextOption(centred);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    // Where that face is missing, the system's face at the same height: at
    // the system's own size the start text would not fit its box.
    if (!QFontInfo(font).exactMatch()) {
        font = box->font();
        font.setPixelSize(11);
    }
    box->setFont(font);
    box->document()->setDocumentMargin(2);
    return box;
}

QString TDromletWindow::TrayToolTip() const
{
    const QString waiting = waitingBox_->toPlainText();
    return waiting.isEmpty() ? Caption : Caption + QLatin1Char('\n') + waiting;
}

void TDromletWindow::AddTrayIcon()
{
    tray_ = new QSystemTrayIcon(BuiltInIcon(QStringLiteral("alarm-clock")), this);
    tray_->setToolTip(TrayToolTip());
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            ShowWindow();
        else if (reason == QSystemTrayIcon::Context)
            OpenMainProgram();
    });
    tray_->show();
}

void TDromletWindow::SetStartingText(const QString &text)
{
    startingBox_->setPlainText(QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
}

void TDromletWindow::SetWaitingText(const QString &text)
{
    waitingBox_->setPlainText(QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    // What the alarm waits for, also while the window is in the tray.
    if (tray_)
        tray_->setToolTip(TrayToolTip());
}

void TDromletWindow::ShowWindow()
{
    setWindowState(windowState() & ~Qt::WindowMinimized);
    showNormal();
    raise();
}

void TDromletWindow::PlaySound(const QString &path)
{
    if (!playSound_) {
        QLibrary module(QDir(modulesDir_).filePath(QStringLiteral("dromlet_sound")));
        playSound_ = reinterpret_cast<PlaySoundFunction>(module.resolve("DromletPlaySound"));
    }
    // Without the player module or an audio output the alarm still makes itself heard.
    if (!playSound_ || !playSound_(path))
        Beep();
}

void TDromletWindow::Beep()
{
    QApplication::beep();
}

void TDromletWindow::Launch(const QString &path, const QString &parameters, const QString &workingDirectory)
{
    const QFileInfo info(path);
    // A program is started with its parameters; any other file opens in the
    // desktop's application for it, as a double click would.
    if (info.isExecutable())
        QProcess::startDetached(info.absoluteFilePath(), QProcess::splitCommand(parameters), workingDirectory);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}

void TDromletWindow::OpenMainProgram()
{
    // The main program finds its data files in its working directory.
    const QString exe = QDir(programDir_).filePath(QStringLiteral("skarvel"));
    QProcess::startDetached(exe, {}, programDir_);
}

bool TDromletWindow::CanHideToTray() const
{
    // Asked each time: a panel started after the alarm (both at login) still counts.
    return tray_ && QSystemTrayIcon::isSystemTrayAvailable();
}

void TDromletWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized() && CanHideToTray())
        QTimer::singleShot(0, this, &QWidget::hide);
}

void TDromletWindow::closeEvent(QCloseEvent *event)
{
    if (tray_)
        tray_->hide();
    event->accept();
    emit Closed();
}
