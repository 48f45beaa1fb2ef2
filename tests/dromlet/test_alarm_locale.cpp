// The time separator comes from the user's locale: this test runs in a
// Finnish locale, whose short time format is "H.mm".
#include "common/TClock.h"
#include "common/TSettingsStore.h"
#include "dromlet/TSelectionAlarm.h"
#include "tests/dromlet/RecordingOutputs.h"
#include "tests/support/TestSupport.h"

#include <QtTest>

class TestAlarmLocale : public QObject
{
    Q_OBJECT

private slots:
    void separatorOfTheLocale();
};

void TestAlarmLocale::separatorOfTheLocale()
{
    QCOMPARE(QLocale::system().language(), QLocale::Finnish);
    QCOMPARE(TSelectionAlarm::LocaleTimeSeparator(), QStringLiteral("."));

    ResetSettingsFile();
    TTempProgramDir dir;
    TFixedClock clock(QDateTime(QDate(2004, 9, 8), QTime(18, 0)));
    TSettingsStore settings;
    TRecordingOutputs outputs;
    TSelectionAlarm alarm(clock, settings, outputs, dir.Path());
    dir.WriteLines(QStringLiteral("06092004/selsr"), {QStringLiteral("20:00 Kaksoispiste"), QStringLiteral("21.00 Piste")});
    alarm.FindNextProgramme(clock.Now());
    QCOMPARE(alarm.CurrentLine(), QStringLiteral("21.00 Piste"));
}

QTEST_GUILESS_MAIN(TestAlarmLocale)
#include "test_alarm_locale.moc"
