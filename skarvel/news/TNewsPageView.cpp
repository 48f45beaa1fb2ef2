#include "skarvel/news/TNewsPageView.h"

#include <QFileInfo>
#include <QLabel>
#include <QLibraryInfo>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <unistd.h>

namespace {

// WebEngine ends the whole program, rather than failing, when its helper
// process is missing or when it runs as root with its sandbox on. Both are
// read where WebEngine itself reads them.
QString BrowserUnavailableReason()
{
    const QString helper = qEnvironmentVariable(
        "QTWEBENGINEPROCESS_PATH",
        QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + QStringLiteral("/QtWebEngineProcess"));
    if (!QFileInfo(helper).isExecutable())
        return QStringLiteral("не найден %1").arg(helper);
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        return QStringLiteral("встроенный браузер не запускается от имени root");
    return QString();
}

} // namespace

TNewsPageView::TNewsPageView(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

TNewsPageView::~TNewsPageView()
{
    // The page must go before the profile it was made with.
    delete WebBrowser3;
}

void TNewsPageView::CreateBrowser()
{
    // Off the record: the pages leave no cookies, cache or storage behind in
    // the user's folders.
    profile_ = new QWebEngineProfile(this);
    QWebEngineSettings *settings = profile_->settings();
    // The page the user chose may run its scripts, but nothing else: no
    // plug-ins or built-in PDF viewer, no pop-up windows, no clipboard.
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
    settings->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
    settings->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    settings->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);

    WebBrowser3 = new QWebEngineView(profile_, this);
    WebBrowser3->setObjectName(QStringLiteral("WebBrowser3"));
    // A screen reader names the area after the page it shows.
    connect(WebBrowser3, &QWebEngineView::titleChanged, WebBrowser3, &QWidget::setAccessibleName);
    connect(WebBrowser3, &QWebEngineView::loadFinished, this, &TNewsPageView::PageLoaded);
    layout()->addWidget(WebBrowser3);
}

void TNewsPageView::ShowUnavailable(const QString &reason)
{
    if (!Unavailable) {
        Unavailable = new QLabel(this);
        Unavailable->setObjectName(QStringLiteral("Unavailable"));
        Unavailable->setAlignment(Qt::AlignCenter);
        Unavailable->setWordWrap(true);
        layout()->addWidget(Unavailable);
    }
    Unavailable->setText(QStringLiteral("Страница не может быть показана: ") + reason + QLatin1Char('.'));
}

void TNewsPageView::Navigate(const QUrl &address)
{
    if (!WebBrowser3) {
        const QString reason = BrowserUnavailableReason();
        if (!reason.isEmpty()) {
            ShowUnavailable(reason);
            emit PageLoaded(false);
            return;
        }
        delete Unavailable;
        Unavailable = nullptr;
        CreateBrowser();
    }
    WebBrowser3->load(address);
}
