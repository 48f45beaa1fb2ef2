#include "skarvel/news/TNewsPageView.h"

#include "common/Messages.h"
#include "skarvel/news/PageBrowser.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLibraryInfo>
#include <QOpenGLContext>
#include <QPluginLoader>
#include <QVBoxLayout>

#include <unistd.h>

// QtGui's own setter, exported in its ABI though declared in a private header.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);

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
        return Messages::Say("%1 was not found", "не найден %1").arg(helper);
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        return Messages::Say("the built-in browser does not run as root",
                             "встроенный браузер не запускается от имени root");
    return QString();
}

// WebEngine renders with the application's shared OpenGL context and crashes
// without one where OpenGL is there. The program does not open it at start
// (Qt::AA_ShareOpenGLContexts would, and that was most of the start-up), so
// it is opened here, before the browser module is loaded, as the application
// would have. No other OpenGL context exists before it.
void EnsureShareContext()
{
    if (QOpenGLContext::globalShareContext())
        return;
    // Set even when it cannot be made, as the application sets it: WebEngine
    // then draws in software, but it reads the context's format either way.
    auto *context = new QOpenGLContext(QCoreApplication::instance());
    context->setFormat(QSurfaceFormat::defaultFormat());
    context->create();
    qt_gl_set_global_share_context(context);
}

QString &modulePath()
{
    static QString path;
    return path;
}

// The module stays loaded once loaded (a plugin loader going away leaves it
// loaded): WebEngine is never unloaded from a running program.
TPageBrowserFactory *LoadFactory(QString *why)
{
    static TPageBrowserFactory *factory = nullptr;
    if (factory)
        return factory;
    EnsureShareContext();
    QPluginLoader loader(PageBrowserModulePath());
    factory = qobject_cast<TPageBrowserFactory *>(loader.instance());
    if (!factory)
        *why = Messages::Say("the module %1 does not load (%2)", "не загружается модуль %1 (%2)")
                   .arg(PageBrowserModulePath(), loader.errorString());
    return factory;
}

} // namespace

QString PageBrowserModulePath()
{
    return modulePath().isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/skarvel_web.so")
                                  : modulePath();
}

void SetPageBrowserModulePath(const QString &path)
{
    modulePath() = path;
}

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
    WebBrowser3 = factory_->CreateBrowser(this, [this](bool ok) { emit PageLoaded(ok); });
    WebBrowser3->setObjectName(QStringLiteral("WebBrowser3"));
    layout()->addWidget(WebBrowser3);
}

void TNewsPageView::ShowNote(const QString &text)
{
    if (!Unavailable) {
        Unavailable = new QLabel(this);
        Unavailable->setObjectName(QStringLiteral("Unavailable"));
        Unavailable->setAlignment(Qt::AlignCenter);
        Unavailable->setWordWrap(true);
        layout()->addWidget(Unavailable);
    }
    Unavailable->setText(text);
    Unavailable->setAccessibleName(text);
    Unavailable->show();
    if (WebBrowser3)
        WebBrowser3->hide();
}

void TNewsPageView::ShowUnavailable(const QString &reason)
{
    ShowNote(Messages::Say("The page cannot be shown: %1.", "Страница не может быть показана: %1.").arg(reason));
}

void TNewsPageView::ShowNothingSaved()
{
    ShowNote(Messages::Say("No page of this source was kept yet: choose \"Загрузка\" and press its button.",
                           "Страница этого источника еще не сохранена: выберите \"Загрузка\" и нажмите его кнопку."));
}

bool TNewsPageView::EnsureBrowser()
{
    if (!WebBrowser3) {
        QString reason = BrowserUnavailableReason();
        if (reason.isEmpty() && !factory_)
            factory_ = LoadFactory(&reason);
        if (!reason.isEmpty()) {
            ShowUnavailable(reason);
            emit PageLoaded(false);
            return false;
        }
        CreateBrowser();
    }
    delete Unavailable;
    Unavailable = nullptr;
    WebBrowser3->show();
    return true;
}

void TNewsPageView::Navigate(const QUrl &address)
{
    if (EnsureBrowser())
        factory_->Load(WebBrowser3, address);
}

void TNewsPageView::ShowSaved(const QString &html, const QUrl &address)
{
    if (EnsureBrowser())
        factory_->ShowHtml(WebBrowser3, html, address);
}
