// The main window's start-up and the single instance, on real files.
#include "common/TSettingsStore.h"
#include "skarvel/shell/TDialogs.h"
#include "skarvel/shell/TSkarvelApp.h"
#include "skarvel/shell/TSkarvelForm.h"
#include "tests/support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <QLockFile>
#include <QProcess>
#include <QStackedWidget>
#include <QToolButton>
#include <QtTest>

// Each private slot is a Qt Test case. init runs before every one, so each case starts with the
// settings file reset and an empty record of dialogs.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        ResetSettingsFile();
        // Dialogs are recorded instead of shown, so a case can check TDialogs::Shown() afterwards.
        TDialogs::SetRecordOnly(true);
        TDialogs::ClearShown();
    }

    void firstRunCreatesTheMarkersAndShowsSettings()
    {
        // The fresh directory has neither marker, so the form takes the first-run path and creates
        // both files empty.
        TTempProgramDir dir;
        {
            // The inner block destroys the form before the settings are read back below.
            TSkarvelForm form;
            QCOMPARE(dir.Read("dats.dat"), QByteArray());
            QCOMPARE(dir.Read("ag_news.dat"), QByteArray());
            QVERIFY(QFile::exists("dats.dat") && QFile::exists("ag_news.dat"));
            QCOMPARE(form.PanelStack->currentWidget(), form.Panel4);
            QVERIFY(form.FlatSpeedButton13->isChecked());
            // On first run FlatComboBox1 is empty and disabled. normalStartShowsTheViewingPanel
            // checks that it is enabled on a normal start.
            QCOMPARE(form.FlatComboBox1->count(), 0);
            QVERIFY(!form.FlatComboBox1->isEnabled());
            QVERIFY(TDialogs::Shown().isEmpty());
        }
        TSettingsStore store;
        QVERIFY(store.Contains("Main", "Lang"));
        QCOMPARE(store.ReadText("Proxy", "port"), QString("0"));
        // An empty result rather than the fallback "x" means lastdate was written empty, not just
        // left missing.
        QCOMPARE(store.ReadText("Main", "lastdate", "x"), QString());
    }

    // Only "dats.dat" is present, so the first run repeats: its week list must survive unchanged
    // while lastdate and the proxy flag are reset.
    void lostMarkerMakesAFirstRunAgainKeepingTheWeeks()
    {
        TTempProgramDir dir;
        dir.WriteLines("dats.dat", {"05.01.2004"});
        {
            TSettingsStore store;
            store.WriteText("Main", "lastdate", "05.01.2004");
            store.WriteFlag("Proxy", "proxy", true);
        }
        TSkarvelForm form;
        // WriteLines ends each line with CR LF, so the one label reads back as "05.01.2004\r\n".
        QCOMPARE(dir.Read("dats.dat"), QByteArray("05.01.2004\r\n"));
        QVERIFY(QFile::exists("ag_news.dat"));
        QCOMPARE(form.PanelStack->currentWidget(), form.Panel4);
        TSettingsStore store;
        QCOMPARE(store.ReadText("Main", "lastdate", "x"), QString());
        QVERIFY(!store.ReadFlag("Proxy", "proxy", true));
    }

    void normalStartShowsTheViewingPanel()
    {
        TTempProgramDir dir;
        // Empty markers are enough for a normal start.
        dir.Write("dats.dat", "");
        dir.Write("ag_news.dat", "");
        TSkarvelForm form;
        QCOMPARE(form.PanelStack->currentWidget(), form.Panel2);
        QVERIFY(form.FlatComboBox1->isEnabled());
    }

    void closingWhileTheSettingsAreSavedLosesNothingAndDoesNotCrash()
    {
        TTempProgramDir dir;
        dir.Write("dats.dat", "");
        dir.Write("ag_news.dat", "");
        TSkarvelForm form;
        form.CheckBox1->click();
        form.Edit1->setText("proxy.local");
        form.Edit2->setText("3128");
        form.CheckBox2->click();
        form.CheckBox3->setChecked(true);
        form.Edit4->setText("secret");
        // The password store's wait lets the close in; the rest of the save must notice.
        QTimer::singleShot(0, &form, &QWidget::close);
        // The click handler is called directly, and the zero-delay close can run only when the
        // save gives the event loop a turn.
        form.FlatSpeedButton24Click();
        // Settings() is false after the close, yet the proxy host written before it is in the
        // store.
        QVERIFY(!form.Settings());
        QCOMPARE(TSettingsStore().ReadText("Proxy", "host"), QString("proxy.local"));
    }

    void secondInstanceEndsAtOnceWithoutWriting()
    {
        // The case is skipped unless SKARVEL_TEST_PROGRAM_DIR points at a built program.
        const QString program = qEnvironmentVariable("SKARVEL_TEST_PROGRAM_DIR") + "/skarvel";
        if (!QFile::exists(program))
            QSKIP("the skarvel program is not built");
        QLockFile first(InstanceLockPath("Skarvel24"));
        // tryLock(0) takes the instance lock without waiting, so the started program finds it
        // held.
        QVERIFY(first.tryLock(0));
        TTempProgramDir dir;
        QProcess second;
        second.setWorkingDirectory(dir.Path());
        second.start(program, {});
        // The wait is bounded at 20000 ms, and the process must then exit normally with code 0.
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        // An empty working directory shows the second instance created no marker or other file.
        QCOMPARE(QDir(dir.Path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
