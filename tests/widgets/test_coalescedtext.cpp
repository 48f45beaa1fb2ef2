// A fast stream of texts reaches the screen a few times a second: the first
// at once, the newest of a burst after the interval, never an older one last.
#include "skarvel/widgets/TCoalescedText.h"

#include <QtTest>

class TestCoalescedText : public QObject
{
    Q_OBJECT

private slots:
    void burstEndsOnItsNewestText();
    void flushAndShowNowLeaveNothingWaiting();
};

void TestCoalescedText::burstEndsOnItsNewestText()
{
    QStringList shown;
    TCoalescedText text([&](const QString &t) { shown << t; }, 100);
    for (int i = 1; i <= 200; ++i)
        text.Show(QString::number(i));
    QCOMPARE(shown, QStringList{"1"});
    QVERIFY(text.Waiting());
    QTRY_COMPARE(shown, (QStringList{"1", "200"}));
    QVERIFY(!text.Waiting());

    // After a quiet spell the next text is shown at once again.
    QTest::qWait(150);
    text.Show(QStringLiteral("later"));
    QCOMPARE(shown.last(), QStringLiteral("later"));
}

void TestCoalescedText::flushAndShowNowLeaveNothingWaiting()
{
    QStringList shown;
    TCoalescedText text([&](const QString &t) { shown << t; }, 60000);
    text.Show(QStringLiteral("first"));
    text.Show(QStringLiteral("second"));
    text.Show(QStringLiteral("third"));
    text.Flush();
    QCOMPARE(shown, (QStringList{"first", "third"}));
    text.Flush();
    QCOMPARE(shown.size(), 2);

    // A text that ends a step wins over one still waiting from the burst.
    text.Show(QStringLiteral("progress"));
    text.ShowNow(QStringLiteral("done"));
    QCOMPARE(shown, (QStringList{"first", "third", "done"}));
    QVERIFY(!text.Waiting());
}

QTEST_GUILESS_MAIN(TestCoalescedText)
#include "test_coalescedtext.moc"
