// The settings panel alone: its save button and its language choice, each
// test in its own program directory with a fresh settings file. What the
// window does with the panel is tested in test_settingswindow.cpp.
#include "common/Messages.h"
#include "common/TSettingsStore.h"
#include "skarvel/settings/TProxyGroup.h"
#include "skarvel/settings/TSettingsPanel.h"
#include "skarvel/widgets/TDialogs.h"
#include "tests/support/TPanelRig.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>
#include <memory>

class TestSettingsPanel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void failedWriteStopsTheSave();
    void qtsOwnTextsFollowTheLanguage();

private:
    // The panel, in the language the window's tests start in here.
    TSettingsPanel &panel() { return rig_->SettingsPanelIn(false); }
    std::unique_ptr<TPanelRig> rig_;
};

void TestSettingsPanel::init()
{
    rig_ = std::make_unique<TPanelRig>();
}

void TestSettingsPanel::cleanup()
{
    rig_.reset();
    // What a failed run of the write test left where the settings file belongs.
    const QString path = TSettingsStore().FileName();
    if (QFileInfo(path).isDir())
        QDir(path).removeRecursively();
}

void TestSettingsPanel::failedWriteStopsTheSave()
{
    rig_->Store().Markers();
    WriteSetting(QStringLiteral("Proxy"), QStringLiteral("host"), QStringLiteral("old.example"));
    TSettingsPanel &p = panel();
    p.ProxyGroup->CheckBox1->setChecked(true);
    p.ProxyGroup->Edit1->setText(QStringLiteral("new.example"));
    p.ProxyGroup->Edit2->setText(QStringLiteral("3128"));
    const QString path = TSettingsStore().FileName();
    QVERIFY(QFile::remove(path));
    QVERIFY(QDir().mkpath(path));
    TDialogs::ClearShown();
    p.FlatSpeedButton24->click();
    // One message, naming the first value that failed; nothing after it was tried.
    QCOMPARE(TDialogs::Shown().size(), 1);
    QVERIFY2(TDialogs::Shown().first().contains(QStringLiteral("Main\\Lang")), qPrintable(TDialogs::Shown().first()));
    // A failed save is no success on the status line.
    QCOMPARE(p.StatusLabel->text(), QString());
    QVERIFY(QDir(path).removeRecursively());
    p.FlatSpeedButton24->click();
    QCOMPARE(TDialogs::Shown().size(), 1);
    QCOMPARE(ReadSetting(QStringLiteral("Proxy"), QStringLiteral("host")), QStringLiteral("new.example"));
    // Done is said there, without a box.
    QCOMPARE(p.StatusLabel->text(), Messages::Say("The settings are saved.", "Настройки сохранены."));
}

// Qt's dialog buttons and choosers speak the interface language.
void TestSettingsPanel::qtsOwnTextsFollowTheLanguage()
{
    TSettingsPanel &p = panel();
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    p.RadioButton1->click();
    QTRY_COMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Отмена"));
    p.RadioButton2->click();
    QTRY_COMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancel"));
}

QTEST_MAIN(TestSettingsPanel)
#include "test_settingspanel.moc"
