/*
 * Tests the proxy group of the settings panel: which of its fields are enabled as its boxes
 * change, what the save button and the window's close write to the settings file and the secret
 * store, how a later start fills the group back, and what the user is told when no store answers.
 * init gives each test a fresh program directory and settings file, and cleanup takes down the
 * panel rig before checking dialog answers and removing the directory. Dialogs only record their
 * texts, so tests count messages through TDialogs::Shown rather than answering boxes. Tests that
 * need a store, or need its absence, skip themselves in the other run.
 */
#include "skarvel/widgets/TDialogs.h"
#include "skarvel/settings/TSecretStore.h"
#include "tests/support/TPanelRig.h"
#include "tests/support/WindowPanels.h"
#include "tests/support/TStoreBuilder.h"
#include "tests/support/TWindowRig.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>
#include <memory>


// The proxy group of the settings panel: alone, and on the real window where
// the window's start or close takes part. Runs twice: with a real secret
// store (SKARVEL_TEST_SECRET_STORE=1) and with none.
class TestProxySettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // On the settings panel alone.
    void enablingRules();

    // On the window: each reads what the window's start restores, the first
    // run or what its close saves.
    void savingCases_data();
    void savingCases();
    void passwordWithoutStoreIsKeptForTheSessionOnly();
    void badPortIsRefused();
    void firstRunForgetsTheKeptPassword();
    void legacyPasswordMovesIntoTheStore();

private:
    // True only when the variable is exactly "1"; unset or any other value means the run without a
    // store.
    static bool haveStore() { return qgetenv("SKARVEL_TEST_SECRET_STORE") == "1"; }
    static QString storedPassword()
    {
        QString secret;
        const auto r = TSecretStore::Read(TSecretStore::ProxyPasswordKey(), &secret);
        return r == TSecretStore::Result::Ok ? secret : QStringLiteral("<none>");
    }
    // Counts recorded dialog texts that mention the password store, in the English or the Russian
    // wording, so the count holds whichever language the window speaks.
    static int storeMessages()
    {
        int n = 0;
        for (const QString &m : TDialogs::Shown())
            if (m.contains(QStringLiteral("password store")) || m.contains(QStringLiteral("Хранилище паролей")))
                ++n;
        return n;
    }
    // The settings panel alone, in a program directory of its own.
    TSettingsPanel &panelAlone();
    // Made in init; panelAlone drops it, so it can already be null by cleanup.
    std::unique_ptr<TTempProgramDir> dir_;
    // Only set by panelAlone; the tests on the window leave it null.
    std::unique_ptr<TPanelRig> rig_;
};

void TestProxySettings::initTestCase()
{
    // From here on dialogs are recorded instead of shown, so no test waits on a box.
    TDialogs::SetRecordOnly(true);
}

void TestProxySettings::init()
{
    dir_ = std::make_unique<TTempProgramDir>();
    // The builder's markers go into the fresh directory before any window reads it.
    TStoreBuilder(*dir_).Markers();
    ResetSettingsFile();
    // English is stored so every window here starts in one known language.
    WriteSetting(QStringLiteral("Main"), QStringLiteral("Lang"), QStringLiteral("eng"));
    TDialogs::ClearShown();
    // Clears any proxy password left by an earlier test or run; a store that fails to remove it
    // fails init rather than the test.
    if (haveStore())
        QCOMPARE(TSecretStore::Remove(TSecretStore::ProxyPasswordKey()), TSecretStore::Result::Ok);
}

void TestProxySettings::cleanup()
{
    // The rig and its panel go first, then the check that every queued dialog answer was used,
    // then the directory, so nothing still uses the directory when it is removed.
    rig_.reset();
    ExpectDialogAnswersUsed();
    dir_.reset();
}

TSettingsPanel &TestProxySettings::panelAlone()
{
    // init's directory is released; the rig's own store takes the markers instead.
    dir_.reset();
    rig_ = std::make_unique<TPanelRig>();
    rig_->Store().Markers();
    return rig_->SettingsPanelIn(false);
}

void TestProxySettings::enablingRules()
{
    TSettingsPanel &p = panelAlone();
    // As designed: everything but the first box disabled, "save" ticked.
    QVERIFY(!p.ProxyGroup->CheckBox1->isChecked());
    for (QWidget *w : {static_cast<QWidget *>(p.ProxyGroup->Edit1), static_cast<QWidget *>(p.ProxyGroup->Edit2),
                       static_cast<QWidget *>(p.ProxyGroup->CheckBox2), static_cast<QWidget *>(p.ProxyGroup->Edit3),
                       static_cast<QWidget *>(p.ProxyGroup->Edit4), static_cast<QWidget *>(p.ProxyGroup->CheckBox3)})
        QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    QVERIFY(p.ProxyGroup->CheckBox3->isChecked());
    QCOMPARE(p.ProxyGroup->Edit4->echoMode(), QLineEdit::Password);

    // Ticking the proxy box enables host, port and the login box, but not the login fields, which
    // still wait on the login box.
    p.ProxyGroup->CheckBox1->click();
    QVERIFY(p.ProxyGroup->Edit1->isEnabled() && p.ProxyGroup->Edit2->isEnabled() && p.ProxyGroup->CheckBox2->isEnabled());
    QVERIFY(!p.ProxyGroup->Edit3->isEnabled() && !p.ProxyGroup->Edit4->isEnabled() && !p.ProxyGroup->CheckBox3->isEnabled());
    p.ProxyGroup->CheckBox2->click();
    QVERIFY(p.ProxyGroup->Edit3->isEnabled() && p.ProxyGroup->Edit4->isEnabled() && p.ProxyGroup->CheckBox3->isEnabled());
    // Unticking the proxy disables the login part too; ticking it again brings it back.
    p.ProxyGroup->CheckBox1->click();
    QVERIFY(!p.ProxyGroup->Edit1->isEnabled() && !p.ProxyGroup->CheckBox2->isEnabled());
    QVERIFY(!p.ProxyGroup->Edit3->isEnabled() && !p.ProxyGroup->Edit4->isEnabled() && !p.ProxyGroup->CheckBox3->isEnabled());
    // The login box kept its tick while disabled, so re-ticking the proxy brings the login fields
    // back at once.
    p.ProxyGroup->CheckBox1->click();
    QVERIFY(p.ProxyGroup->Edit3->isEnabled() && p.ProxyGroup->CheckBox3->isEnabled());
}

// ---------------------------------------------------------------------------
// On the window

void TestProxySettings::savingCases_data()
{
    QTest::addColumn<bool>("proxy");
    QTest::addColumn<bool>("avt");
    QTest::addColumn<bool>("save");
    QTest::addColumn<QStringList>("stored"); // proxy, host, port, avt, login, pasw, save
    // All three boxes ticked: everything but the password is stored; pasw stays empty in every
    // row.
    QTest::newRow("proxy, login, save") << true << true << true
                                        << QStringList{"1", "proxy.example", "8080", "1", "user", "", "1"};
    // Without save, the login box is stored as 0 and the login cleared, though the box was ticked.
    QTest::newRow("proxy, login, no save") << true << true << false
                                           << QStringList{"1", "proxy.example", "8080", "0", "", "", "0"};
    // Without the login box, the login is cleared and save is stored as 0 as well.
    QTest::newRow("proxy, no login") << true << false << true
                                     << QStringList{"1", "proxy.example", "8080", "0", "", "", "0"};
    // Without the proxy, host and login are emptied and the port reads 0.
    QTest::newRow("no proxy") << false << true << true << QStringList{"0", "", "0", "0", "", "", "0"};
}

void TestProxySettings::savingCases()
{
    QFETCH(bool, proxy);
    QFETCH(bool, avt);
    QFETCH(bool, save);
    QFETCH(QStringList, stored);
    const QStringList names{"proxy", "host", "port", "avt", "login", "pasw", "save"};
    // A password kept earlier, which every case but the first must remove.
    WriteSetting(QStringLiteral("Proxy"), QStringLiteral("save"), QStringLiteral("1"));
    // The store half of that earlier password, so its removal can be seen; without a store only
    // save=1 is written.
    if (haveStore())
        QCOMPARE(TSecretStore::Write(TSecretStore::ProxyPasswordKey(), QStringLiteral("old")),
                 TSecretStore::Result::Ok);
    // Only when the proxy, login and save boxes are all ticked does the password survive; every
    // later check turns on this.
    const bool keeps = proxy && avt && save;
    {
        TSkarvelForm form;
        // Fill every field first, then set the boxes of the case.
        form.Panel4->ProxyGroup->CheckBox1->setChecked(true);
        form.Panel4->ProxyGroup->CheckBox2->setChecked(true);
        form.Panel4->ProxyGroup->Edit1->setText(QStringLiteral("proxy.example"));
        form.Panel4->ProxyGroup->Edit2->setText(QStringLiteral("8080"));
        form.Panel4->ProxyGroup->Edit3->setText(QStringLiteral("user"));
        form.Panel4->ProxyGroup->Edit4->setText(QStringLiteral("s3cret"));
        // The boxes are set inner to outer, save, then login, then proxy last, so the outer box
        // changes after the fields are filled.
        form.Panel4->ProxyGroup->CheckBox3->setChecked(save);
        form.Panel4->ProxyGroup->CheckBox2->setChecked(avt);
        form.Panel4->ProxyGroup->CheckBox1->setChecked(proxy);
        // The save button writes the group now, before the window closes.
        form.Panel4->FlatSpeedButton24->click();
        for (int i = 0; i < names.size(); ++i)
            QCOMPARE(ReadSetting(QStringLiteral("Proxy"), names[i]), stored[i]);
        // The password never reaches the settings file, in any row and in either run.
        QVERIFY(!SettingsFileText().contains("s3cret"));
        if (haveStore()) {
            // With a store, the store holds the typed password exactly when it is kept, and
            // nothing is said.
            QCOMPARE(storedPassword(), keeps ? QStringLiteral("s3cret") : QStringLiteral("<none>"));
            QCOMPARE(storeMessages(), 0);
        } else {
            // Without a store, keeping the password is announced once; rows that keep nothing need
            // no store and say nothing.
            QCOMPARE(storeMessages(), keeps ? 1 : 0);
        }
    }
    // Closing saved the same again; the next start fills the group from it.
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(ReadSetting(QStringLiteral("Proxy"), names[i]), stored[i]);
    // A new window reading the same file: fields come back only where something was stored.
    TSkarvelForm again;
    QCOMPARE(again.Panel4->ProxyGroup->CheckBox1->isChecked(), proxy);
    QCOMPARE(again.Panel4->ProxyGroup->Edit1->isEnabled(), proxy);
    QCOMPARE(again.Panel4->ProxyGroup->Edit1->text(), proxy ? QStringLiteral("proxy.example") : QString());
    QCOMPARE(again.Panel4->ProxyGroup->Edit2->text(), proxy ? QStringLiteral("8080") : QString());
    QCOMPARE(again.Panel4->ProxyGroup->CheckBox2->isChecked(), keeps);
    QCOMPARE(again.Panel4->ProxyGroup->Edit3->text(), keeps ? QStringLiteral("user") : QString());
    // The password only returns from the store, so without one the field is empty even when it was
    // kept.
    QCOMPARE(again.Panel4->ProxyGroup->Edit4->text(), keeps && haveStore() ? QStringLiteral("s3cret") : QString());
    QCOMPARE(again.Panel4->ProxyGroup->Edit3->isEnabled(), keeps);
}

void TestProxySettings::passwordWithoutStoreIsKeptForTheSessionOnly()
{
    if (haveStore())
        QSKIP("a secret store answers in this run");
    {
        TSkarvelForm form;
        // click rather than setChecked, so each box's enabling runs as it does for the user.
        form.Panel4->ProxyGroup->CheckBox1->click();
        form.Panel4->ProxyGroup->CheckBox2->click();
        form.Panel4->ProxyGroup->Edit1->setText(QStringLiteral("proxy.example"));
        form.Panel4->ProxyGroup->Edit2->setText(QStringLiteral("3128"));
        form.Panel4->ProxyGroup->Edit3->setText(QStringLiteral("user"));
        form.Panel4->ProxyGroup->Edit4->setText(QStringLiteral("s3cret"));
        // The first save with a password to keep and no store gives one message.
        form.Panel4->FlatSpeedButton24->click();
        QCOMPARE(storeMessages(), 1);
        // Told once a run: saving again, and closing, say nothing more.
        form.Panel4->ProxyGroup->Edit4->setText(QStringLiteral("other"));
        form.Panel4->FlatSpeedButton24->click();
        // The new password stays in the field for this session although nothing could store it.
        QCOMPARE(form.Panel4->ProxyGroup->Edit4->text(), QStringLiteral("other"));
        form.close();
        QCOMPARE(storeMessages(), 1);
    }
    // Neither password reached the file.
    QVERIFY(!SettingsFileText().contains("s3cret"));
    QVERIFY(!SettingsFileText().contains("other"));
    // The next run restores the login and the choice. That the password
    // could not be read is said once, when a transfer needs it, not at start.
    TDialogs::ClearShown();
    TSkarvelForm again;
    QVERIFY(again.Panel4->ProxyGroup->CheckBox3->isChecked());
    QCOMPARE(again.Panel4->ProxyGroup->Edit3->text(), QStringLiteral("user"));
    QCOMPARE(again.Panel4->ProxyGroup->Edit4->text(), QString());
    QCOMPARE(storeMessages(), 0);
    // Fetching transfer parameters with the saved choice and no password gives the one message;
    // the second fetch repeats nothing.
    again.Panel4->ProxyGroup->ParametersForTransfer();
    QCOMPARE(storeMessages(), 1);
    again.Panel4->ProxyGroup->ParametersForTransfer();
    QCOMPARE(storeMessages(), 1);
    // Typed in for this run: nothing to tell.
    TDialogs::ClearShown();
    TSkarvelForm third;
    // With a password typed before the fetch, the absent store is never needed.
    third.Panel4->ProxyGroup->Edit4->setText(QStringLiteral("typed"));
    third.Panel4->ProxyGroup->ParametersForTransfer();
    QCOMPARE(storeMessages(), 0);
}

void TestProxySettings::badPortIsRefused()
{
    // Stored values for the refused save to leave alone.
    WriteSetting(QStringLiteral("Proxy"), QStringLiteral("proxy"), QStringLiteral("1"));
    WriteSetting(QStringLiteral("Proxy"), QStringLiteral("host"), QStringLiteral("kept.example"));
    WriteSetting(QStringLiteral("Proxy"), QStringLiteral("port"), QStringLiteral("3128"));
    TSkarvelForm form;
    // The window starts with the stored port.
    QCOMPARE(form.Panel4->ProxyGroup->Edit2->text(), QStringLiteral("3128"));
    form.Panel4->ProxyGroup->Edit1->setText(QStringLiteral("new.example"));
    // An empty port with a new host makes the save fail.
    form.Panel4->ProxyGroup->Edit2->clear();
    TDialogs::ClearShown();
    form.Panel4->FlatSpeedButton24->click();
    // One message, and it names the port.
    QCOMPARE(TDialogs::Shown().size(), 1);
    QVERIFY(TDialogs::Shown().first().contains(QStringLiteral("port")));
    // The stored values stay as they were; the language was saved before.
    QCOMPARE(ReadSetting(QStringLiteral("Proxy"), QStringLiteral("host")), QStringLiteral("kept.example"));
    QCOMPARE(ReadSetting(QStringLiteral("Proxy"), QStringLiteral("port")), QStringLiteral("3128"));
    // Only whole numbers can be typed.
    QTest::keyClicks(form.Panel4->ProxyGroup->Edit2, QStringLiteral("8a0-8"));
    // keyClicks types each character; the letter and the minus sign are dropped, leaving 808.
    QCOMPARE(form.Panel4->ProxyGroup->Edit2->text(), QStringLiteral("808"));
}

void TestProxySettings::firstRunForgetsTheKeptPassword()
{
    if (!haveStore())
        QSKIP("needs a secret store");
    // With ag_news.dat gone from the program directory, starting the window sets save back to 0
    // and removes the kept password, as the next lines check.
    QFile::remove(dir_->FilePath(QStringLiteral("ag_news.dat")));
    WriteSetting(QStringLiteral("Proxy"), QStringLiteral("save"), QStringLiteral("1"));
    // A password kept from before, for the start to remove.
    QCOMPARE(TSecretStore::Write(TSecretStore::ProxyPasswordKey(), QStringLiteral("old")), TSecretStore::Result::Ok);
    TSkarvelForm form;
    QCOMPARE(ReadSetting(QStringLiteral("Proxy"), QStringLiteral("save")), QStringLiteral("0"));
    QCOMPARE(storedPassword(), QStringLiteral("<none>"));
}

void TestProxySettings::legacyPasswordMovesIntoTheStore()
{
    // A settings file from a version that kept the password in it.
    for (const auto &[name, value] : {std::pair{"proxy", "1"}, {"host", "h"}, {"port", "1"}, {"avt", "1"},
                                      {"login", "user"}, {"pasw", "legacy"}, {"save", "1"}})
        WriteSetting(QStringLiteral("Proxy"), QLatin1String(name), QLatin1String(value));
    {
        // The start reads the plaintext password from the file into the field.
        TSkarvelForm form;
        QCOMPARE(form.Panel4->ProxyGroup->Edit4->text(), QStringLiteral("legacy"));
    }
    // Once the window is gone the file's pasw is empty and the text is nowhere in the file; with a
    // store the password now sits there.
    QCOMPARE(ReadSetting(QStringLiteral("Proxy"), QStringLiteral("pasw")), QString());
    QVERIFY(!SettingsFileText().contains("legacy"));
    if (haveStore())
        QCOMPARE(storedPassword(), QStringLiteral("legacy"));
}

QTEST_MAIN(TestProxySettings)
#include "test_proxysettings.moc"
