// The alarm settings group of the real main window, offscreen, and the
// autostart box and launcher button behind it.
#include "common/TSettingsStore.h"
#include "skarvel/settings/DesktopEntries.h"
#include "skarvel/widgets/TDialogs.h"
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
    void openingLoadsStoredValues();
    void leadRange();
    void saveRules_data();
    void saveRules();
    void autostartFollowsTheBox();
    void refreshRewritesTheEntry();
    void startUpRefreshStaysQuiet();
    void groupOpensInSight();
    void launcherOnTheDesktop();

private:
    std::unique_ptr<TTempProgramDir> dir_;
    std::unique_ptr<TSkarvelForm> form_;
    TSettingsStore *store() { return &form_->Settings(); }
};

void TestAlarmSettings::init()
{
    ResetSettingsFile();
    // A blocker left by a failed run, where the autostart folder belongs.
    QFile::remove(QFileInfo(DesktopEntries::AutostartFilePath()).absolutePath());
    QFile::remove(DesktopEntries::AutostartFilePath());
    QFile::remove(DesktopEntries::LauncherFilePath());
    TDialogs::SetRecordOnly(true);
    TDialogs::ClearShown();
    dir_ = std::make_unique<TTempProgramDir>();
    form_ = std::make_unique<TSkarvelForm>();
}

void TestAlarmSettings::cleanup()
{
    form_.reset();
    dir_.reset();
}

void TestAlarmSettings::openingLoadsStoredValues()
{
    QVERIFY(!form_->Panel4->AlarmSettings->GroupBox4->isVisibleTo(form_.get()));
    QCOMPARE(form_->Panel4->AlarmSettings->FlatSpeedButton44->text(), QStringLiteral("Настройки Dromletа"));
    QCOMPARE(form_->Panel4->AlarmSettings->GroupBox4->title(), QStringLiteral("Dromlet"));
    TSettingsStore *s = store();
    s->WriteText(Section, QStringLiteral("TimeSlideMin"), QStringLiteral("12"));
    s->WriteText(Section, QStringLiteral("WavNestandart"), QStringLiteral("1"));
    s->WriteText(Section, QStringLiteral("WavPath"), QStringLiteral("/snd/gong.wav"));
    s->WriteText(Section, QStringLiteral("SoftStart"), QStringLiteral("0"));
    s->WriteText(Section, QStringLiteral("SoftPath"), QStringLiteral("/usr/bin/vlc"));
    s->WriteText(Section, QStringLiteral("SoftParam"), QStringLiteral("--fullscreen"));
    s->WriteText(Section, QStringLiteral("OnlyZvuk"), QStringLiteral("1"));
    form_->Panel4->AlarmSettings->FlatSpeedButton44->click();
    QVERIFY(form_->Panel4->AlarmSettings->GroupBox4->isVisibleTo(form_.get()));
    QCOMPARE(form_->Panel4->AlarmSettings->RxSpinEdit9->value(), 12);
    QVERIFY(form_->Panel4->AlarmSettings->FlatCheckBox10->isChecked());
    QCOMPARE(form_->Panel4->AlarmSettings->FilenameEdit1->text(), QStringLiteral("/snd/gong.wav"));
    QVERIFY(!form_->Panel4->AlarmSettings->FlatCheckBox9->isChecked());
    QCOMPARE(form_->Panel4->AlarmSettings->FilenameEdit2->text(), QStringLiteral("/usr/bin/vlc"));
    QCOMPARE(form_->Panel4->AlarmSettings->Edit5->text(), QStringLiteral("--fullscreen"));
    QVERIFY(form_->Panel4->AlarmSettings->FlatCheckBox11->isChecked());
}

void TestAlarmSettings::leadRange()
{
    form_->Panel4->AlarmSettings->FlatSpeedButton44->click();
    QCOMPARE(form_->Panel4->AlarmSettings->RxSpinEdit9->minimum(), 0);
    QCOMPARE(form_->Panel4->AlarmSettings->RxSpinEdit9->maximum(), 30);
    form_->Panel4->AlarmSettings->RxSpinEdit9->setValue(45);
    QCOMPARE(form_->Panel4->AlarmSettings->RxSpinEdit9->value(), 30);
    form_->Panel4->AlarmSettings->FlatSpeedButton35->click();
    QCOMPARE(store()->ReadText(Section, QStringLiteral("TimeSlideMin")), QStringLiteral("30"));
    QVERIFY(!form_->Panel4->AlarmSettings->GroupBox4->isVisibleTo(form_.get()));
    // Said on the panel's status line, without a box.
    QCOMPARE(form_->Panel4->StatusLabel->text(), QStringLiteral("The alarm settings are saved."));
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
    dir_->Write(QStringLiteral("gong.wav"), "RIFF");
    dir_->Write(QStringLiteral("viewer"), "#!/bin/sh\n");
    TSettingsStore *s = store();
    s->WriteText(Section, QStringLiteral("WavPath"), QStringLiteral("/old/ring.wav"));
    s->WriteText(Section, QStringLiteral("SoftPath"), QStringLiteral("/old/app"));
    s->WriteText(Section, QStringLiteral("SoftParam"), QStringLiteral("-old"));

    form_->Panel4->AlarmSettings->FlatSpeedButton44->click();
    form_->Panel4->AlarmSettings->FlatCheckBox10->setChecked(soundBox);
    form_->Panel4->AlarmSettings->FilenameEdit1->setText(soundFile.isEmpty() ? QString() : dir_->FilePath(soundFile));
    form_->Panel4->AlarmSettings->FlatCheckBox9->setChecked(appBox);
    form_->Panel4->AlarmSettings->FilenameEdit2->setText(dir_->FilePath(appFile));
    form_->Panel4->AlarmSettings->Edit5->setText(QStringLiteral("-x 1"));
    form_->Panel4->AlarmSettings->FlatCheckBox11->setChecked(true);
    form_->Panel4->AlarmSettings->FlatSpeedButton35->click();

    expected.replaceInStrings(QStringLiteral("{dir}"), dir_->Path());
    const QStringList names{"WavNestandart", "WavPath", "SoftStart", "SoftPath", "SoftParam"};
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(s->ReadText(Section, names[i]), expected[i]);
    QCOMPARE(s->ReadText(Section, QStringLiteral("OnlyZvuk")), QStringLiteral("1"));
    QVERIFY(!form_->Panel4->AlarmSettings->GroupBox4->isVisibleTo(form_.get()));

    // Opened again: an unticked flag beside the kept path.
    form_->Panel4->AlarmSettings->FlatSpeedButton44->click();
    QCOMPARE(form_->Panel4->AlarmSettings->FlatCheckBox10->isChecked(), expected[0] == QLatin1String("1"));
    QCOMPARE(form_->Panel4->AlarmSettings->FilenameEdit1->text(), expected[1]);
    QCOMPARE(form_->Panel4->AlarmSettings->FilenameEdit2->text(), expected[3]);
    QCOMPARE(form_->Panel4->AlarmSettings->Edit5->text(), expected[4]);
    QVERIFY(TDialogs::Shown().isEmpty());
}

void TestAlarmSettings::autostartFollowsTheBox()
{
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

void TestAlarmSettings::refreshRewritesTheEntry()
{
    const QString entry = DesktopEntries::AutostartFilePath();
    form_->Panel4->AlarmSettings->RefreshAutostart();
    QVERIFY(!QFile::exists(entry));

    // The stored state says checked, the entry still names an old folder.
    QString error;
    QVERIFY(DesktopEntries::WriteAutostart(QStringLiteral("/old/place"), false, &error));
    form_->Panel4->AlarmSettings->FlatCheckBox12->blockSignals(true);
    form_->Panel4->AlarmSettings->FlatCheckBox12->setChecked(true);
    form_->Panel4->AlarmSettings->FlatCheckBox12->blockSignals(false);
    form_->Panel4->AlarmSettings->RefreshAutostart();
    QCOMPARE(Exec(entry), DesktopEntries::ExecArgument(QApplication::applicationDirPath() + QStringLiteral("/dromlet")));
}

// The stored checked state is restored at every start; when the entry cannot
// be written then, nothing is shown. A click's failure is still reported.
void TestAlarmSettings::startUpRefreshStaysQuiet()
{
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

// At the design size the group opens where the user sees it.
void TestAlarmSettings::groupOpensInSight()
{
    form_->show();
    form_->resize(660, 487);
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    form_->FlatSpeedButton13->click();
    QGroupBox *group = form_->Panel4->AlarmSettings->GroupBox4;
    auto *scroll = form_->Panel4->findChild<QScrollArea *>(QStringLiteral("SettingsScroll"));
    QVERIFY(scroll);
    // The user has scrolled down to the button, as the page asks at this size.
    QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    form_->Panel4->AlarmSettings->FlatSpeedButton44->click();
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
    QCOMPARE(form_->Panel4->AlarmSettings->FlatSpeedButton32->objectName(), QStringLiteral("FlatSpeedButton32"));
    form_->Panel4->AlarmSettings->FlatSpeedButton32->click();
    const QString launcher = DesktopEntries::LauncherFilePath();
    QVERIFY(QFileInfo(launcher).isExecutable());
    QCOMPARE(Exec(launcher), DesktopEntries::ExecArgument(QApplication::applicationFilePath()));
    QVERIFY(TDialogs::Shown().isEmpty());
    QCOMPARE(form_->Panel4->StatusLabel->text(), QStringLiteral("The Skarvel icon is on the desktop."));
}

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestAlarmSettings test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_alarm_settings.moc"
