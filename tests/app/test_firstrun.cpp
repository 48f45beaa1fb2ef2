/*
 * Checks what building the main form does on a start with fresh settings, and in a directory that
 * has dats.dat but no ag_news.dat. The form creates the data files, stores the system language,
 * clears the proxy and date settings, and opens the settings panel in that language. Each test
 * starts from a reset settings file and an empty record of shown texts. Dialogs are only recorded,
 * so the first-run test can also demand that no message was shown.
 */
#include "skarvel/widgets/TDialogs.h"
#include "tests/support/WindowPanels.h"
#include "tests/support/TStoreBuilder.h"

#include <QComboBox>
#include <QLocale>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QtTest>


// First start under the system language this run was given:
// SKARVEL_EXPECTED_LANG is "rus" under a Russian locale, "eng" otherwise.
class TestFirstRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void firstRunDefaults();
    void missingMarkerResetsProxyAndLanguage();

private:
    QString expectedLang_;
};

void TestFirstRun::initTestCase()
{
    // Record-only mode keeps a modal box from blocking the run while still recording its text.
    TDialogs::SetRecordOnly(true);
    expectedLang_ = QString::fromLatin1(qgetenv("SKARVEL_EXPECTED_LANG"));
    QVERIFY(expectedLang_ == QLatin1String("rus") || expectedLang_ == QLatin1String("eng"));
    // The run really has the locale it claims.
    QCOMPARE(QLocale::system().language() == QLocale::Russian, expectedLang_ == QLatin1String("rus"));
}

void TestFirstRun::init()
{
    // Every test begins from reset settings and an empty record of shown texts.
    ResetSettingsFile();
    TDialogs::ClearShown();
}

void TestFirstRun::firstRunDefaults()
{
    TTempProgramDir dir;
    TSkarvelForm form;
    QVERIFY(QFile::exists(dir.FilePath(QStringLiteral("dats.dat"))));
    QVERIFY(QFile::exists(dir.FilePath(QStringLiteral("ag_news.dat"))));
    // On first run dats.dat is created empty.
    QCOMPARE(dir.Read(QStringLiteral("dats.dat")), QByteArray());
    QCOMPARE(ReadSetting(QStringLiteral("Main"), QStringLiteral("Lang")), expectedLang_);
    QCOMPARE(ReadSetting(QStringLiteral("Main"), QStringLiteral("lastdate")), QString());
    QCOMPARE(ReadSetting(QStringLiteral("Proxy"), QStringLiteral("proxy")), QStringLiteral("0"));
    QCOMPARE(ReadSetting(QStringLiteral("Proxy"), QStringLiteral("host")), QString());
    QCOMPARE(ReadSetting(QStringLiteral("Proxy"), QStringLiteral("port")), QStringLiteral("0"));
    QCOMPARE(ReadSetting(QStringLiteral("Proxy"), QStringLiteral("avt")), QStringLiteral("0"));
    QCOMPARE(ReadSetting(QStringLiteral("Proxy"), QStringLiteral("login")), QString());
    QCOMPARE(ReadSetting(QStringLiteral("Proxy"), QStringLiteral("pasw")), QString());
    QCOMPARE(ReadSetting(QStringLiteral("Proxy"), QStringLiteral("save")), QStringLiteral("0"));
    // The settings panel in front, the week list empty and disabled.
    QVERIFY(form.FlatSpeedButton13->isChecked());
    QCOMPARE(form.PanelStack->currentWidget(), form.Panel4);
    QCOMPARE(form.FlatComboBox1->count(), 0);
    QVERIFY(!form.FlatComboBox1->isEnabled());
    // The window speaks the language just chosen.
    const bool russian = expectedLang_ == QLatin1String("rus");
    // In Russian the first radio button is checked, and in English it is not.
    QCOMPARE(form.Panel4->RadioButton1->isChecked(), russian);
    QCOMPARE(form.FlatSpeedButton11->text(),
             russian ? QStringLiteral("Просмотр телепрограмм") : QStringLiteral("View TV Programs"));
    QVERIFY(TDialogs::Shown().isEmpty());
}

void TestFirstRun::missingMarkerResetsProxyAndLanguage()
{
    TTempProgramDir dir;
    dir.WriteLines(QStringLiteral("dats.dat"), {QStringLiteral("07.12.2026")});
    // The opposite of the system language is stored, so the check below proves it is replaced
    // rather than kept.
    WriteSetting(QStringLiteral("Main"), QStringLiteral("Lang"), expectedLang_ == QLatin1String("rus") ? "eng" : "rus");
    WriteSetting(QStringLiteral("Main"), QStringLiteral("lastdate"), QStringLiteral("07.12.2026"));
    WriteSetting(QStringLiteral("Proxy"), QStringLiteral("proxy"), QStringLiteral("1"));
    WriteSetting(QStringLiteral("Proxy"), QStringLiteral("host"), QStringLiteral("proxy.example"));
    WriteSetting(QStringLiteral("Proxy"), QStringLiteral("port"), QStringLiteral("3128"));
    TSkarvelForm form;
    QCOMPARE(ReadSetting(QStringLiteral("Main"), QStringLiteral("Lang")), expectedLang_);
    QCOMPARE(ReadSetting(QStringLiteral("Main"), QStringLiteral("lastdate")), QString());
    QCOMPARE(ReadSetting(QStringLiteral("Proxy"), QStringLiteral("proxy")), QStringLiteral("0"));
    QCOMPARE(ReadSetting(QStringLiteral("Proxy"), QStringLiteral("host")), QString());
    QCOMPARE(ReadSetting(QStringLiteral("Proxy"), QStringLiteral("port")), QStringLiteral("0"));
    // The existing dats.dat keeps its line, read back with CR LF after it, while the missing
    // ag_news.dat is created.
    QCOMPARE(dir.Read(QStringLiteral("dats.dat")), QByteArray("07.12.2026\r\n"));
    QVERIFY(QFile::exists(dir.FilePath(QStringLiteral("ag_news.dat"))));
}

QTEST_MAIN(TestFirstRun)
#include "test_firstrun.moc"
