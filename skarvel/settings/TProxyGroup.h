#pragma once

#include "skarvel/net/THttpSession.h"

#include <QWidget>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class TSettingsStore;

// The proxy group of the settings panel. The proxy password lives in the
// desktop's secret store; "pasw" in the settings file stays empty.
class TProxyGroup : public QWidget
{
    Q_OBJECT

public:
    // store: the window's settings, null once the window has closed.
    TProxyGroup(TSettingsStore &store, QWidget *parent = nullptr);

    QGroupBox *GroupBox1 = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    QCheckBox *CheckBox2 = nullptr;
    QCheckBox *CheckBox3 = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *Label5 = nullptr;
    QLabel *Label6 = nullptr;
    QLabel *Label7 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QLineEdit *Edit2 = nullptr;
    QLineEdit *Edit3 = nullptr;
    QLineEdit *Edit4 = nullptr;

    void CheckBox1Click();
    void CheckBox2Click();
    // Start-up: whether the secret store may hold a password ("save" set).
    void ReadPasswordState();
    // Start-up of a later run with the proxy on: the stored fields.
    void RestoreProxyFields();
    // The first run's values of section "Proxy"; false when a write failed.
    bool WriteDefaults();
    // The first run starts the proxy settings afresh: a kept password goes too.
    void ForgetKeptPassword();
    // The proxy values to the store; false (after a message) when a write failed.
    bool SaveProxyValues();
    // The fields as typed, for a new transfer session.
    TProxyParameters Parameters() const;
    // The parameters a transfer uses. When the proxy wants a password that
    // the desktop's store could not give at start, this is when the user is
    // told (once a run).
    TProxyParameters ParametersForTransfer();
    void RetranslateUi();

private:
    QString ReadProxyPassword();
    void KeepProxyPassword(const QString &password);
    void ForgetProxyPassword();
    void ReportNoSecretStore(const QString &why);

    TSettingsStore &store_;
    // What the secret store holds as the proxy password (empty: nothing), when
    // known, so an unchanged password is not written again.
    QString storedProxyPassword_;
    bool proxyPasswordKnown_ = false;
    // The user is told once per run that no secret store answers.
    bool proxyNoStoreReported_ = false;
    // Why the start-up read of the password got no answer; null when it did.
    QString unreadPasswordWhy_;
};
