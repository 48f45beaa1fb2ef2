// The alarm settings group and the autostart box and launcher button behind
// it: on the settings panel alone, and on the real main window, offscreen,
// where the window's start or another panel takes part.
#include "common/TSettingsStore.h"
#include "skarvel/settings/DesktopEntries.h"
#include "skarvel/widgets/TDialogs.h"
#include "tests/support/TPanelRig.h"
#include "tests/support/WindowPanels.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QToolButton>
#include <QLabel>
#include <QtTest>
#include <memory>

namespace {

const QString Section = QStringLiteral("dromlet");

QString Exec(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    for (const QString &l : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')))
        if (l.startsWith(QLatin1String("Exec=")))
            return l.mid(5);
    return QString();
}

} // namespace

class TestAlarmSettings : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // On the settings panel alone.
    void openingLoadsStoredValues();
    void leadRange();
    void saveRules_data();
    void saveRules();
    void refreshRewritesTheEntry();
    void groupOpensInSight();
    void launcherOnTheDesktop();

    // On the window: the language switch reaches the printing panel too, and
    // the window's start restores the autostart box.
    void autostartFollowsTheBox();
    void startUpRefreshStaysQuiet();

private:
    // The settings panel alone, in a program directory of its own as the
    // window's first run leaves it, in the language that run picks here.
    TSettingsPanel &panel();
    // The window, not shown yet, in a program directory of its own.
    void openWindow();
    std::unique_ptr<TPanelRig> rig_;
    std::unique_ptr<TTempProgramDir> dir_;
    std::unique_ptr<TSkarvelForm> form_;
    TSettingsStore *store() { return &rig_->Settings(); }
};

void TestAlarmSettings::init()
{
    // A blocker left by a failed run, where the autostart folder belongs.
    QFile::remove(QFileInfo(DesktopEntries::AutostartFilePath()).absolutePath());
    QFile::remove(DesktopEntries::AutostartFilePath());
    QFile::remove(DesktopEntries::LauncherFilePath());
}

void TestAlarmSettings::cleanup()
{
    rig_.reset();
    form_.reset();
    dir_.reset();
}

TSettingsPanel &TestAlarmSettings::panel()
{
    rig_ = std::make_unique<TPanelRig>();
    rig_->Store().Markers();
    return rig_->SettingsPanelIn(false);
}

void TestAlarmSettings::openWindow()
{
    ResetSettingsFile();
    TDialogs::SetRecordOnly(true);
    TDialogs::ClearShown();
    dir_ = std::make_unique<TTempProgramDir>();
    form_ = std::make_unique<TSkarvelForm>();
}

void TestAlarmSettings::openingLoadsStoredValues()
{
    TSettingsPanel &p = panel();
    QVERIFY(!p.AlarmSettings->GroupBox4->isVisibleTo(&p));
    QCOMPARE(p.AlarmSettings->FlatSpeedButton44->text(), QStringLiteral("Настройки Dromletа"));
    QCOMPARE(p.AlarmSettings->GroupBox4->title(), QStringLiteral("Dromlet"));
    TSettingsStore *s = store();
    s->WriteText(Section, QStringLiteral("TimeSlideMin"), QStringLiteral("12"));
    s->WriteText(Section, QStringLiteral("WavNestandart"), QStringLiteral("1"));
    s->WriteText(Section, QStringLiteral("WavPath"), QStringLiteral("/snd/gong.wav"));
    s->WriteText(Section, QStringLiteral("SoftStart"), QStringLiteral("0"));
    s->WriteText(Section, QStringLiteral("SoftPath"), QStringLiteral("/usr/bin/vlc"));
    s->WriteText(Section, QStringLiteral("SoftParam"), QStringLiteral("--fullscreen"));
    s->WriteText(Section, QStringLiteral("OnlyZvuk"), QStringLiteral("1"));
    p.AlarmSettings->FlatSpeedButton44->click();
    QVERIFY(p.AlarmSettings->GroupBox4->isVisibleTo(&p));
    QCOMPARE(p.AlarmSettings->RxSpinEdit9->value(), 12);
    QVERIFY(p.AlarmSettings->FlatCheckBox10->isChecked());
    QCOMPARE(p.AlarmSettings->FilenameEdit1->text(), QStringLiteral("/snd/gong.wav"));
    QVERIFY(!p.AlarmSettings->FlatCheckBox9->isChecked());
    QCOMPARE(p.AlarmSettings->FilenameEdit2->text(), QStringLiteral("/usr/bin/vlc"));
    QCOMPARE(p.AlarmSettings->Edit5->text(), QStringLiteral("--fullscreen"));
    QVERIFY(p.AlarmSettings->FlatCheckBox11->isChecked());
}

void TestAlarmSettings::leadRange()
{
    TSettingsPanel &p = panel();
    p.AlarmSettings->FlatSpeedButton44->click();
    QCOMPARE(p.AlarmSettings->RxSpinEdit9->minimum(), 0);
    QCOMPARE(p.AlarmSettings->RxSpinEdit9->maximum(), 30);
    p.AlarmSettings->RxSpinEdit9->setValue(45);
    QCOMPARE(p.AlarmSettings->RxSpinEdit9->value(), 30);
    p.AlarmSettings->FlatSpeedButton35->click();
    QCOMPARE(store()->ReadText(Section, QStringLiteral("TimeSlideMin")), QStringLiteral("30"));
    QVERIFY(!p.AlarmSettings->GroupBox4->isVisibleTo(&p));
    // Said on the panel's status line, without a box.
    QCOMPARE(p.StatusLabel->text(), QStringLiteral("The alarm settings are saved."));
    QVERIFY(TDialogs::Shown().isEmpty());
}

void TestAlarmSettings::saveRules_data()
{
    QTest::addColumn<bool>("soundBox");
    QTest::addColumn<QString>("soundFile"); // relative to the program directory; "" for an empty field
    QTest::addColumn<bool>("appBox");
    QTest::addColumn<QString>("appFile");
    QTest::addColumn<QStringList>("expected"); // WavNestandart WavPath SoftStart SoftPath SoftParam
    const QString oldWav = QStringLiteral("/old/ring.wav");
    const QString oldApp = QStringLiteral("/old/app");
    QTest::newRow("both files exist") << true << "gong.wav" << true << "viewer"
                                      << QStringList{"1", "{dir}/gong.wav", "1", "{dir}/viewer", "-x 1"};
    QTest::newRow("sound box with an empty field keeps the old path")
        << true << "" << false << "viewer" << QStringList{"0", oldWav, "0", oldApp, "-old"};
    QTest::newRow("files missing") << true << "none.wav" << true << "none"
                                   << QStringList{"0", oldWav, "0", oldApp, "-old"};
    QTest::newRow("boxes unticked keep the stored paths")
        << false << "gong.wav" << false << "viewer" << QStringList{"0", oldWav, "0", oldApp, "-old"};
}

void TestAlarmSettings::saveRules()
{
    QFETCH(bool, soundBox);
    QFETCH(QString, soundFile);
    QFETCH(bool, appBox);
    QFETCH(QString, appFile);
    QFETCH(QStringList, expected);
    TSettingsPanel &p = panel();
    rig_->Dir().Write(QStringLiteral("gong.wav"), "RIFF");
    rig_->Dir().Write(QStringLiteral("viewer"), "#!/bin/sh\n");
    TSettingsStore *s = store();
    s->WriteText(Section, QStringLiteral("WavPath"), QStringLiteral("/old/ring.wav"));
    s->WriteText(Section, QStringLiteral("SoftPath"), QStringLiteral("/old/app"));
    s->WriteText(Section, QStringLiteral("SoftParam"), QStringLiteral("-old"));

    p.AlarmSettings->FlatSpeedButton44->click();
    p.AlarmSettings->FlatCheckBox10->setChecked(soundBox);
    p.AlarmSettings->FilenameEdit1->setText(soundFile.isEmpty() ? QString() : rig_->Dir().FilePath(soundFile));
    p.AlarmSettings->FlatCheckBox9->setChecked(appBox);
    p.AlarmSettings->FilenameEdit2->setText(rig_->Dir().FilePath(appFile));
    p.AlarmSettings->Edit5->setText(QStringLiteral("-x 1"));
    p.AlarmSettings->FlatCheckBox11->setChecked(true);
    p.AlarmSettings->FlatSpeedButton35->click();

    expected.replaceInStrings(QStringLiteral("{dir}"), rig_->Dir().Path());
    const QStringList names{"WavNestandart", "WavPath", "SoftStart", "SoftPath", "SoftParam"};
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(s->ReadText(Section, names[i]), expected[i]);
    QCOMPARE(s->ReadText(Section, QStringLiteral("OnlyZvuk")), QStringLiteral("1"));
    QVERIFY(!p.AlarmSettings->GroupBox4->isVisibleTo(&p));

    // Opened again: an unticked flag beside the kept path.
    p.AlarmSettings->FlatSpeedButton44->click();
    QCOMPARE(p.AlarmSettings->FlatCheckBox10->isChecked(), expected[0] == QLatin1String("1"));
    QCOMPARE(p.AlarmSettings->FilenameEdit1->text(), expected[1]);
    QCOMPARE(p.AlarmSettings->FilenameEdit2->text(), expected[3]);
    QCOMPARE(p.AlarmSettings->Edit5->text(), expected[4]);
    QVERIFY(TDialogs::Shown().isEmpty());
}

void TestAlarmSettings::refreshRewritesTheEntry()
{
    TSettingsPanel &p = panel();
    const QString entry = DesktopEntries::AutostartFilePath();
    p.AlarmSettings->RefreshAutostart();
    QVERIFY(!QFile::exists(entry));

    // The stored state says checked, the entry still names an old folder.
    QString error;
    QVERIFY(DesktopEntries::WriteAutostart(QStringLiteral("/old/place"), false, &error));
    p.AlarmSettings->FlatCheckBox12->blockSignals(true);
    p.AlarmSettings->FlatCheckBox12->setChecked(true);
    p.AlarmSettings->FlatCheckBox12->blockSignals(false);
    p.AlarmSettings->RefreshAutostart();
    QCOMPARE(Exec(entry), DesktopEntries::ExecArgument(QApplication::applicationDirPath() + QStringLiteral("/dromlet")));
}

// At the design size the group opens where the user sees it.
void TestAlarmSettings::groupOpensInSight()
{
    TSettingsPanel &p = panel();
    rig_->Show(p);
    p.Enter();
    QGroupBox *group = p.AlarmSettings->GroupBox4;
    auto *scroll = p.findChild<QScrollArea *>(QStringLiteral("SettingsScroll"));
    QVERIFY(scroll);
    // The user has scrolled down to the button, as the page asks at this size.
    QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    p.AlarmSettings->FlatSpeedButton44->click();
    // As much of the group as the page's viewport can hold, its top included.
    auto inSight = [&] {
        const int top = group->mapTo(scroll->viewport(), QPoint(0, 0)).y();
        const int shown = qMin(scroll->viewport()->height() - top, group->height());
        return top >= 0 && shown >= qMin(group->height(), scroll->viewport()->height()) - 1;
    };
    QTRY_VERIFY2(inSight(), qPrintable(QStringLiteral("top %1, group %2, viewport %3")
                                           .arg(group->mapTo(scroll->viewport(), QPoint(0, 0)).y())
                                           .arg(group->height())
                                           .arg(scroll->viewport()->height())));
}

void TestAlarmSettings::launcherOnTheDesktop()
{
    TSettingsPanel &p = panel();
    QCOMPARE(p.AlarmSettings->FlatSpeedButton32->objectName(), QStringLiteral("FlatSpeedButton32"));
    p.AlarmSettings->FlatSpeedButton32->click();
    const QString launcher = DesktopEntries::LauncherFilePath();
    QVERIFY(QFileInfo(launcher).isExecutable());
    QCOMPARE(Exec(launcher), DesktopEntries::ExecArgument(QApplication::applicationFilePath()));
    QVERIFY(TDialogs::Shown().isEmpty());
    QCOMPARE(p.StatusLabel->text(), QStringLiteral("The Skarvel icon is on the desktop."));
}

// ---------------------------------------------------------------------------
// On the window

void TestAlarmSettings::autostartFollowsTheBox()
{
    openWindow();
    // The entry is one of the desktop session, in both languages.
    form_->Panel4->RadioButton1->click();
    QCOMPARE(form_->Panel4->AlarmSettings->FlatCheckBox12->text(), QStringLiteral("Запускать вместе с системой"));
    form_->Panel4->RadioButton2->click();
    QCOMPARE(form_->Panel4->AlarmSettings->FlatCheckBox12->text(), QStringLiteral("Start with the system"));
    // Accessible names that stayed Russian in English.
    QCOMPARE(form_->Panel4->AlarmSettings->RxSpinEdit9->accessibleName(), QStringLiteral("Signal, minutes before the start"));
    QCOMPARE(form_->Panel4->TimeShiftEditor->RxSpinEdit7->accessibleName(), QStringLiteral("Hours"));
    QCOMPARE(form_->Panel4->TimeShiftEditor->RxSpinEdit8->accessibleName(), QStringLiteral("Minutes"));
    QCOMPARE(form_->Panel5->CheckListBox1->accessibleName(), QStringLiteral("TV channels to print"));
    form_->Panel4->RadioButton1->click();
    QCOMPARE(form_->Panel4->TimeShiftEditor->RxSpinEdit7->accessibleName(), QStringLiteral("Часы"));
    form_->Panel4->RadioButton2->click();

    const QString entry = DesktopEntries::AutostartFilePath();
    const QString dromlet = DesktopEntries::ExecArgument(QApplication::applicationDirPath() + QStringLiteral("/dromlet"));
    form_->Panel4->AlarmSettings->FlatCheckBox12->click();
    QVERIFY(QFile::exists(entry));
    QCOMPARE(Exec(entry), dromlet);
    form_->Panel4->AlarmSettings->FlatCheckBox13->click();
    QCOMPARE(Exec(entry), dromlet + QStringLiteral(" --minimized"));
    form_->Panel4->AlarmSettings->FlatCheckBox12->click();
    QVERIFY(!QFile::exists(entry));
    // Without autostart the second box writes nothing.
    form_->Panel4->AlarmSettings->FlatCheckBox13->click();
    QVERIFY(!QFile::exists(entry));
    QVERIFY(TDialogs::Shown().isEmpty());
}

// The stored checked state is restored at every start; when the entry cannot
// be written then, nothing is shown. A click's failure is still reported.
void TestAlarmSettings::startUpRefreshStaysQuiet()
{
    openWindow();
    form_.reset();
    TSettingsStore().WriteText(QStringLiteral("fm"), QStringLiteral("FlatCheckBox12_Checked"), QStringLiteral("True"));
    // A file where the autostart folder belongs: no entry can be written.
    const QString folder = QFileInfo(DesktopEntries::AutostartFilePath()).absolutePath();
    QDir(folder).removeRecursively();
    QFile blocker(folder);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    form_ = std::make_unique<TSkarvelForm>();
    form_->show();
    QVERIFY(form_->Panel4->AlarmSettings->FlatCheckBox12->isChecked());
    QVERIFY2(TDialogs::Shown().isEmpty(), qPrintable(TDialogs::Shown().join('|')));

    form_->Panel4->AlarmSettings->FlatCheckBox12->click();
    form_->Panel4->AlarmSettings->FlatCheckBox12->click();
    QCOMPARE(TDialogs::Shown().size(), 1);
    QVERIFY(QFile::remove(folder));
}

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestAlarmSettings test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_alarm_settings.moc"
