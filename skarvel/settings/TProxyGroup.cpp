/*
 * Holds the proxy fields of the settings panel, their enabling rules and where each value is kept.
 * Host, port, login and flags go to the settings store; the password goes to TSecretStore.
 * proxyPasswordKnown_ and storedProxyPassword_ track what the secret store holds, so an unchanged
 * password is not written again and an empty field does not erase a password that could not be
 * read at start. ReadPasswordState must run before RestoreProxyFields, whose password read
 * overwrites the state it sets.
 */
#include "skarvel/settings/TProxyGroup.h"

#include "common/Messages.h"
#include "common/TSettingsStore.h"
#include "skarvel/widgets/TDialogs.h"
#include "skarvel/settings/TSecretStore.h"
#include "common/TTextTable.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>


TProxyGroup::TProxyGroup(TSettingsStore &store, QWidget *parent)
    : QWidget(parent), store_(store)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    GroupBox1 = new QGroupBox(QStringLiteral("Параметры прокси"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto *grid = new QGridLayout(GroupBox1);
    auto makeCheck = [this](const char *name, const char *caption) {
        auto *c = new QCheckBox(QString::fromUtf8(caption), GroupBox1);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    auto makeEdit = [this](const char *name, const char *labelName, const char *caption, QLabel **label) {
        auto *e = new QLineEdit(GroupBox1);
        e->setObjectName(QLatin1String(name));
        // Every edit starts disabled; CheckBox1Click and CheckBox2Click enable them.
        e->setEnabled(false);
        *label = new QLabel(QString::fromUtf8(caption), GroupBox1);
        (*label)->setObjectName(QLatin1String(labelName));
        (*label)->setBuddy(e);
        return e;
    };
    CheckBox1 = makeCheck("CheckBox1", "Использовать прокси сервер");
    Edit1 = makeEdit("Edit1", "Label4", "адрес", &Label4);
    Edit2 = makeEdit("Edit2", "Label5", "порт", &Label5);
    // The validator limits typing to 0–65535 but still lets the field be empty, so SaveProxyValues
    // checks the number again.
    Edit2->setValidator(new QIntValidator(0, 65535, Edit2));
    Edit2->setMaxLength(5);
    CheckBox2 = makeCheck("CheckBox2", "Прокси требует пароль");
    CheckBox2->setEnabled(false);
    Edit3 = makeEdit("Edit3", "Label6", "логин", &Label6);
    Edit4 = makeEdit("Edit4", "Label7", "пароль", &Label7);
    Edit4->setEchoMode(QLineEdit::Password);
    Edit4->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    CheckBox3 = makeCheck("CheckBox3", "Сохранить пароль");
    // Save is ticked by default and stays disabled until a password is required.
    CheckBox3->setChecked(true);
    CheckBox3->setEnabled(false);

    grid->addWidget(CheckBox1, 0, 0, 1, 2);
    grid->addWidget(Label4, 1, 0);
    grid->addWidget(Edit1, 1, 1);
    grid->addWidget(Label5, 2, 0);
    grid->addWidget(Edit2, 2, 1);
    grid->addWidget(CheckBox2, 3, 0, 1, 2);
    grid->addWidget(Label6, 4, 0);
    grid->addWidget(Edit3, 4, 1);
    grid->addWidget(Label7, 5, 0);
    grid->addWidget(Edit4, 5, 1);
    grid->addWidget(CheckBox3, 6, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    column->addWidget(GroupBox1);

    // Toggled, not clicked: the enabling rules also follow a tick set by the program.
    connect(CheckBox1, &QCheckBox::toggled, this, &TProxyGroup::CheckBox1Click);
    connect(CheckBox2, &QCheckBox::toggled, this, &TProxyGroup::CheckBox2Click);
}

void TProxyGroup::RetranslateUi()
{
    GroupBox1->setTitle(TextOf(36));
    Label4->setText(TextOf(37));
    Edit1->setAccessibleName(TextOf(37));
    Label5->setText(TextOf(38));
    Edit2->setAccessibleName(TextOf(38));
    Label6->setText(TextOf(39));
    Edit3->setAccessibleName(TextOf(39));
    Label7->setText(TextOf(40));
    Edit4->setAccessibleName(TextOf(40));
    CheckBox1->setText(TextOf(41));
    CheckBox2->setText(TextOf(42));
    CheckBox3->setText(TextOf(43));
}

void TProxyGroup::CheckBox1Click()
{
    const bool on = CheckBox1->isChecked();
    Edit1->setEnabled(on);
    Edit2->setEnabled(on);
    CheckBox2->setEnabled(on);
    // The login row follows CheckBox2 only while CheckBox2 is enabled, so unticking the proxy also
    // disables login and password even when CheckBox2 stays ticked.
    const bool login = CheckBox2->isEnabled() && CheckBox2->isChecked();
    Edit3->setEnabled(login);
    Edit4->setEnabled(login);
    CheckBox3->setEnabled(login);
}

void TProxyGroup::CheckBox2Click()
{
    const bool on = CheckBox2->isChecked();
    Edit3->setEnabled(on);
    Edit4->setEnabled(on);
    CheckBox3->setEnabled(on);
}

TProxyParameters TProxyGroup::Parameters() const
{
    TProxyParameters p;
    // Values as typed: the port stays text and is not checked, and the password is taken even when
    // its field is disabled.
    p.use = CheckBox1->isChecked();
    p.host = Edit1->text();
    p.port = Edit2->text();
    p.passwordRequired = CheckBox2->isChecked();
    p.login = Edit3->text();
    p.password = Edit4->text();
    return p;
}

void TProxyGroup::ReadPasswordState()
{
    // With "save" off nothing was put in the secret store; otherwise it is
    // asked only when the password is needed.
    proxyPasswordKnown_ = !store_.ReadFlag(SettingsKeys::ProxySave);
    storedProxyPassword_.clear();
}

void TProxyGroup::RestoreProxyFields()
{
    const TSettingsStore &s = store_;
    // setChecked emits toggled only when the state changes, so CheckBox1Click is called directly
    // to apply the enabling rules in every case.
    CheckBox1->setChecked(true);
    CheckBox1Click();
    Edit1->setText(s.ReadText(SettingsKeys::ProxyHost));
    Edit2->setText(QString::number(s.ReadInteger(SettingsKeys::ProxyPort)));
    // Login and password come back only when both flags are set; SaveProxyValues writes ProxyAuth
    // and ProxySave with the same value.
    if (s.ReadFlag(SettingsKeys::ProxyAuth) && s.ReadFlag(SettingsKeys::ProxySave)) {
        CheckBox2->setChecked(true);
        CheckBox2Click();
        CheckBox3->setChecked(true);
        Edit3->setText(s.ReadText(SettingsKeys::ProxyLogin));
        Edit4->setText(ReadProxyPassword());
    }
}

bool TProxyGroup::WriteDefaults()
{
    TSettingsStore &s = store_;
    // The first failed write ends the loop with false, and the keys before it stay written.
    for (const TSettingsKey &key : {SettingsKeys::ProxyUse, SettingsKeys::ProxyHost, SettingsKeys::ProxyPort,
                                    SettingsKeys::ProxyAuth, SettingsKeys::ProxyLogin, SettingsKeys::ProxyPassword,
                                    SettingsKeys::ProxySave})
        if (!s.WriteDefault(key))
            return false;
    return true;
}

void TProxyGroup::ForgetKeptPassword()
{
    // A removal is tried only when ReadPasswordState found save set, that is, when the store may
    // hold a password.
    if (!proxyPasswordKnown_)
        ForgetProxyPassword();
}

QString TProxyGroup::ReadProxyPassword()
{
    // A password an older version left in the settings file is used once and
    // moves into the secret store at the next save.
    const QString legacy = store_.ReadText(SettingsKeys::ProxyPassword);
    QString secret, why;
    // Ok takes the stored secret. NotFound falls back to the settings-file value, with the store
    // known to be empty, so the next save writes that password into it. NoStore leaves the state
    // unknown.
    switch (TSecretStore::Read(TSecretStore::ProxyPasswordKey(), &secret, &why)) {
    case TSecretStore::Result::Ok:
        proxyPasswordKnown_ = true;
        storedProxyPassword_ = secret;
        return secret;
    case TSecretStore::Result::NotFound:
        proxyPasswordKnown_ = true;
        storedProxyPassword_.clear();
        return legacy;
    case TSecretStore::Result::NoStore:
        break;
    }
    proxyPasswordKnown_ = false;
    // Said when a transfer needs the password, not at every start.
    unreadPasswordWhy_ = why.isNull() ? QStringLiteral("") : why;
    return legacy;
}

TProxyParameters TProxyGroup::ParametersForTransfer()
{
    const TProxyParameters p = Parameters();
    // The user is told only when the proxy is on, a password is required, the field is empty and
    // the start-up read failed.
    if (p.use && p.passwordRequired && p.password.isEmpty() && !proxyPasswordKnown_ &&
        !unreadPasswordWhy_.isNull())
        ReportNoSecretStore(unreadPasswordWhy_);
    return p;
}

void TProxyGroup::KeepProxyPassword(const QString &password)
{
    // An empty field after a start-up read that got no answer means "unknown",
    // not "forget": the stored password stays until the user changes it.
    if (password.isEmpty() && !proxyPasswordKnown_)
        return;
    if (password.isEmpty()) {
        ForgetProxyPassword();
        return;
    }
    if (proxyPasswordKnown_ && storedProxyPassword_ == password)
        return;
    QString why;
    // On success the store's content becomes known; on failure the state turns unknown, so a later
    // empty field removes nothing.
    if (TSecretStore::Write(TSecretStore::ProxyPasswordKey(), password, &why) == TSecretStore::Result::Ok) {
        proxyPasswordKnown_ = true;
        storedProxyPassword_ = password;
        return;
    }
    // The field keeps the password for this run; nothing else does.
    proxyPasswordKnown_ = false;
    ReportNoSecretStore(why);
}

void TProxyGroup::ForgetProxyPassword()
{
    // Known and empty means the store holds nothing, so no call is made.
    if (proxyPasswordKnown_ && storedProxyPassword_.isEmpty())
        return;
    // Without a store nothing could have been kept in it this run: nothing to tell.
    if (TSecretStore::Remove(TSecretStore::ProxyPasswordKey()) == TSecretStore::Result::Ok) {
        // Remove counts a missing entry as Ok, so afterwards the store is known to be empty; on
        // failure the state stays as it was.
        proxyPasswordKnown_ = true;
        storedProxyPassword_.clear();
    }
}

void TProxyGroup::ReportNoSecretStore(const QString &why)
{
    // Nothing resets proxyNoStoreReported_, so at most one message is shown per run, however many
    // writes or transfers fail.
    if (proxyNoStoreReported_)
        return;
    proxyNoStoreReported_ = true;
    QString text = Messages::Say(
        "No password store of the desktop answers, so the proxy password cannot be saved. "
        "It is kept until the program is closed.",
        "Хранилище паролей рабочего стола не отвечает, поэтому пароль прокси сохранить нельзя. "
        "Он будет использоваться до закрытия программы.");
    if (!why.isEmpty())
        text += QStringLiteral("\n\n") + why;
    TDialogs::Message(this, text);
}

bool TProxyGroup::SaveProxyValues()
{
    TSettingsStore &s = store_;
    bool ok = false;
    bool keepPassword = false;
    if (CheckBox1->isChecked()) {
        bool portOk = false;
        const int port = Edit2->text().trimmed().toInt(&portOk);
        // The port is checked before any write, so a bad port leaves every stored proxy value
        // unchanged.
        if (!portOk || port < 0 || port > 65535) {
            TDialogs::Error(this, Messages::Say("The proxy port must be a whole number from 0 to 65535. "
                                                "The proxy settings were not saved.",
                                                "Порт прокси должен быть целым числом от 0 до 65535. "
                                                "Параметры прокси не сохранены."));
            return false;
        }
        // A password is kept only when both "requires" and "save" are ticked; otherwise ProxyAuth
        // and ProxySave are written false and the login is written empty.
        keepPassword = CheckBox2->isChecked() && CheckBox3->isChecked();
        // The && chain stops at the first failed write. The settings-file password is always
        // written empty, which clears any value left there.
        ok = s.WriteFlag(SettingsKeys::ProxyUse, true) &&
             s.WriteText(SettingsKeys::ProxyHost, Edit1->text()) &&
             s.WriteInteger(SettingsKeys::ProxyPort, port) &&
             s.WriteFlag(SettingsKeys::ProxyAuth, keepPassword) &&
             s.WriteText(SettingsKeys::ProxyLogin, keepPassword ? Edit3->text() : QString()) &&
             s.WriteText(SettingsKeys::ProxyPassword, QString()) &&
             s.WriteFlag(SettingsKeys::ProxySave, keepPassword);
    } else {
        ok = WriteDefaults();
    }
    if (!ok) {
        TDialogs::Error(this, s.LastError());
        return false;
    }
    // The secret store is touched only after every settings write has succeeded.
    if (keepPassword)
        KeepProxyPassword(Edit4->text());
    else
        ForgetProxyPassword();
    return true;
}
