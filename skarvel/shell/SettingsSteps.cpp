// Start-up and shutdown steps of the settings store, the listing font and the
// language, and the proxy group of the settings panel.
#include "common/TSettingsStore.h"
#include "common/TextFile.h"
#include "common/WeekNaming.h"
#include "skarvel/shell/TDialogs.h"
#include "skarvel/shell/TSkarvelForm.h"

#include <QFile>
#include <QLocale>
#include <QRadioButton>
#include <QToolButton>

void TSkarvelForm::OpenSettingsStore()
{
    settings_ = std::make_unique<TSettingsStore>();
}

void TSkarvelForm::FirstRunOrRestore()
{
    const bool firstRun = !QFile::exists(QLatin1String(WeekStore::WeekListFile)) ||
                          !QFile::exists(QStringLiteral("ag_news.dat"));
    if (!firstRun)
        return;
    QString error;
    if (!TextFile::CreateEmptyIfMissing(QLatin1String(WeekStore::WeekListFile), &error) ||
        !TextFile::CreateEmptyIfMissing(QStringLiteral("ag_news.dat"), &error)) {
        ReportError(error);
        return;
    }
    const bool russian = QLocale::system().language() == QLocale::Russian;
    TSettingsStore &s = *settings_;
    const bool ok = s.WriteText(QStringLiteral("Main"), QStringLiteral("Lang"),
                                russian ? QStringLiteral("rus") : QStringLiteral("eng")) &&
                    s.WriteFlag(QStringLiteral("Proxy"), QStringLiteral("proxy"), false) &&
                    s.WriteText(QStringLiteral("Proxy"), QStringLiteral("host"), QString()) &&
                    s.WriteInteger(QStringLiteral("Proxy"), QStringLiteral("port"), 0) &&
                    s.WriteFlag(QStringLiteral("Proxy"), QStringLiteral("avt"), false) &&
                    s.WriteText(QStringLiteral("Proxy"), QStringLiteral("login"), QString()) &&
                    s.WriteText(QStringLiteral("Proxy"), QStringLiteral("pasw"), QString()) &&
                    s.WriteFlag(QStringLiteral("Proxy"), QStringLiteral("save"), false) &&
                    s.WriteText(QStringLiteral("Main"), QStringLiteral("lastdate"), QString());
    if (!ok)
        ReportError(s.LastError());
    FlatSpeedButton13->setChecked(true);
    FlatSpeedButton13Click();
}

void TSkarvelForm::BuildLinksMenu()
{
}

void TSkarvelForm::ApplyListingFont()
{
}

void TSkarvelForm::ApplyStartupLanguage()
{
    const bool russian = settings_->ReadText(QStringLiteral("Main"), QStringLiteral("Lang"),
                                             QStringLiteral("eng")) == QLatin1String("rus");
    languageOffset_ = russian ? 200 : 0;
    (russian ? RadioButton1 : RadioButton2)->setChecked(true);
    ApplyLanguage();
}

void TSkarvelForm::ApplyLanguage()
{
}

QWidget *TSkarvelForm::BuildProxyGroup(QWidget *panel)
{
    return nullptr;
}

void TSkarvelForm::SaveAtClose()
{
    if (!settings_->WriteText(QStringLiteral("Main"), QStringLiteral("Lang"),
                              RadioButton1->isChecked() ? QStringLiteral("rus") : QStringLiteral("eng")))
        ReportError(settings_->LastError());
}
