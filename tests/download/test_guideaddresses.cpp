// Guide addresses in the real window against nginx: added on the receiving
// panel and brought at once with one message, refreshed on their own at start
// without a box, a failure said in its row, removed on the user's word.
#include "common/TSettingsStore.h"
#include "skarvel/download/TGuideAddressDialog.h"
#include "skarvel/guides/GuideAddresses.h"
#include "skarvel/widgets/TDialogs.h"
#include "tests/download/ReceivingRig.h"
#include "tests/guides/GuideFixtures.h"
#include "tests/support/TestServers.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using namespace GuideFixtures;

class TestGuideAddresses : public QObject
{
    Q_OBJECT

    QTemporaryDir www;
    TNginx nginx;

    static QString rowState(TReceivingPanel *p, int row)
    {
        QTreeWidgetItem *item = p->GuideList->topLevelItem(row);
        return item ? item->text(1) : QString();
    }

private slots:
    void initTestCase()
    {
        if (TNginx::Binary().isEmpty())
            QSKIP("nginx is not installed");
        WriteFile(www.filePath(QStringLiteral("guide.xml.gz")), Gzip(Guide()));
        QString error;
        QVERIFY2(nginx.Start(www.path(), &error), qPrintable(error));
    }

    void addedAddressBringsItsGuide()
    {
        TReceivingRig w;
        TSkarvelForm *f = w.Form();
        w.EnterReceivingPanel(QStringLiteral("http://127.0.0.1:9/"));
        TReceivingPanel *p = f->Panel6;
        p->GuideZoneBox->setEditText(QStringLiteral("+03:00"));
        p->GuideDayStartBox->setValue(6);
        const QString url = nginx.BaseUrl() + QStringLiteral("guide.xml.gz");
        TDialogs::QueueInput(true, url);
        p->AddGuideButton->click();
        TDialogs::ClearShown();
        QCOMPARE(p->GuideList->topLevelItemCount(), 1);
        QCOMPARE(p->GuideList->topLevelItem(0)->text(0), url);
        QCOMPARE(ReadSetting(QStringLiteral("Guides"), QStringLiteral("Zone1")), QStringLiteral("+03:00"));

        // One message at the end, naming the address and what it brought.
        QTRY_COMPARE_WITH_TIMEOUT(TDialogs::Shown().size(), 1, 30000);
        QVERIFY2(TDialogs::Shown().constFirst().contains(url + QStringLiteral(": 1 weeks, 2 channels")),
                 qPrintable(TDialogs::Shown().constFirst()));
        QVERIFY2(rowState(p, 0).startsWith(QStringLiteral("Refreshed")), qPrintable(rowState(p, 0)));
        // The week is in the week list and shown at once.
        QCOMPARE(f->FlatComboBox1->count(), 1);
        QCOMPARE(f->FlatComboBox1->currentText(), QStringLiteral("14.12.2026"));
        QCOMPARE(f->Panel2->TextListBox1->count(), 2);
        QVERIFY(p->OpenGuideButton->isEnabled() && p->RefreshGuidesButton->isEnabled());

        // Removed on the user's word; the weeks it brought stay.
        p->GuideList->setCurrentItem(p->GuideList->topLevelItem(0));
        TDialogs::QueueAnswer(true);
        p->RemoveGuideButton->click();
        QCOMPARE(p->GuideList->topLevelItemCount(), 0);
        QCOMPARE(ReadSetting(QStringLiteral("Guides"), QStringLiteral("Count")), QStringLiteral("0"));
        QCOMPARE(w.Dir().Read("dats.dat"), QByteArray("14.12.2026\r\n"));
    }

    void failedRefreshSaysWhyInOneMessageAndInItsRow()
    {
        TReceivingRig w;
        TSkarvelForm *f = w.Form();
        w.EnterReceivingPanel(QStringLiteral("http://127.0.0.1:9/"));
        TReceivingPanel *p = f->Panel6;
        const QString url = nginx.BaseUrl() + QStringLiteral("missing.xml.gz");
        TDialogs::QueueInput(true, url);
        p->AddGuideButton->click();
        TDialogs::ClearShown();
        QTRY_COMPARE_WITH_TIMEOUT(TDialogs::Shown().size(), 1, 30000);
        QVERIFY2(TDialogs::Shown().constFirst().contains(url) && TDialogs::Shown().constFirst().contains("404"),
                 qPrintable(TDialogs::Shown().constFirst()));
        QVERIFY2(rowState(p, 0).contains("404"), qPrintable(rowState(p, 0)));
        QCOMPARE(w.Dir().Read("dats.dat"), QByteArray());
        QVERIFY(!QFile::exists("14122026"));

        // The button asks again, and ends with one message again.
        TDialogs::ClearShown();
        QTRY_VERIFY(p->RefreshGuidesButton->isEnabled());
        p->RefreshGuidesButton->click();
        QTRY_COMPARE_WITH_TIMEOUT(TDialogs::Shown().size(), 1, 30000);
        QVERIFY(TDialogs::Shown().constFirst().contains("404"));
        TSettingsStore settings;
        QCOMPARE(GuideAddresses::Load(settings).value(0).failures, 2);
    }

    void editedInItsDialog()
    {
        TReceivingRig w;
        TSkarvelForm *f = w.Form();
        {
            TSettingsStore settings;
            TGuideAddress a;
            a.url = QStringLiteral("http://127.0.0.1:9/guide.xml");
            a.lastGood = QDateTime::currentDateTimeUtc();
            QVERIFY(GuideAddresses::Save(settings, {a}));
        }
        w.EnterReceivingPanel(QStringLiteral("http://127.0.0.1:9/"));
        TReceivingPanel *p = f->Panel6;
        p->ShowGuideAddresses();
        p->GuideList->setCurrentItem(p->GuideList->topLevelItem(0));
        // First a zone nobody knows: the dialog says why and stays; then good values.
        int problemsShown = 0;
        QTimer::singleShot(0, this, [&] {
            auto *d = qobject_cast<TGuideAddressDialog *>(QApplication::activeModalWidget());
            QVERIFY(d);
            d->GuideUrlZoneBox->setEditText(QStringLiteral("Mars/Olympus"));
            d->accept();
            problemsShown += d->isVisible() && !d->GuideUrlProblem->isHidden();
            d->GuideUrlZoneBox->setEditText(QStringLiteral("Europe/Moscow"));
            d->GuideUrlDayStartBox->setValue(5);
            d->GuideUrlEveryBox->setValue(6);
            d->GuideUrlLimitBox->setValue(200);
            d->accept();
        });
        p->EditGuideButton->click();
        QCOMPARE(problemsShown, 1);
        TSettingsStore settings;
        const TGuideAddress a = GuideAddresses::Load(settings).value(0);
        QCOMPARE(a.zone, QStringLiteral("Europe/Moscow"));
        QCOMPARE(a.dayStartHour, 5);
        QCOMPARE(a.everyHours, 6);
        QCOMPARE(a.limitMegabytes, 200);
        // The same address keeps what its last refresh did.
        QVERIFY(a.lastGood.isValid());
    }

    void windowClosedWhileAGuideArrives()
    {
        TScriptedServer stalling;
        TScriptedServer::TReply stall;
        stall.stall = true;
        stalling.SetDefault(stall);
        TWindowRig w;
        w.Store().Markers();
        {
            TSettingsStore settings;
            TGuideAddress a;
            a.url = stalling.Url(QStringLiteral("/guide.xml"));
            QVERIFY(GuideAddresses::Save(settings, {a}));
        }
        TSkarvelForm *f = w.OpenForm();
        // The refresh starts two seconds after the window; the window is closed
        // while its request waits for the server (from inside that wait).
        QTimer::singleShot(4000, f, [&w] { w.CloseForm(); });
        QTRY_VERIFY_WITH_TIMEOUT(!f->isVisible(), 20000);
        // Closing ends the transfer; nothing is written and nothing is left behind.
        QTRY_VERIFY_WITH_TIMEOUT(QDir(w.Dir().Path()).entryList({QStringLiteral("guide-*")}, QDir::Files).isEmpty(), 10000);
        QCOMPARE(stalling.Requests().size(), 1);
        QCOMPARE(w.Dir().Read("dats.dat"), QByteArray());
    }

    void dueAddressRefreshedAtStartWithoutABox()
    {
        TWindowRig w;
        w.Store().Markers();
        TGuideAddress a;
        a.url = nginx.BaseUrl() + QStringLiteral("guide.xml.gz");
        a.zone = QStringLiteral("+03:00");
        {
            TSettingsStore settings;
            QVERIFY(GuideAddresses::Save(settings, {a}));
        }
        TSkarvelForm *f = w.OpenForm();
        QTRY_COMPARE_WITH_TIMEOUT(f->FlatComboBox1->count(), 1, 30000);
        QCOMPARE(f->FlatComboBox1->currentText(), QStringLiteral("14.12.2026"));
        QTRY_VERIFY_WITH_TIMEOUT(!ReadSetting(QStringLiteral("Guides"), QStringLiteral("LastGood1")).isEmpty(), 10000);
        // It asked nothing and opened no box; the status panel says what it did.
        QCOMPARE(TDialogs::Shown(), QStringList());
        QVERIFY2(f->Panel6->Panel7->text().contains(QStringLiteral("1 weeks, 2 channels")),
                 qPrintable(f->Panel6->Panel7->text()));
        QVERIFY(f->FlatSpeedButton11->isEnabled());
    }
};

QTEST_MAIN(TestGuideAddresses)
#include "test_guideaddresses.moc"
