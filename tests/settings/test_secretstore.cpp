/*
 * Tests the secret store's three calls by their results alone: with a store, a value written under
 * a key is read back, overwritten, removed and then reported NotFound; with no session bus every
 * call returns NoStore. Each test skips itself in the run it does not fit.
 */
#include "skarvel/settings/TSecretStore.h"

#include <QtTest>

// Runs twice: inside a private D-Bus session with a real secret store
// (SKARVEL_TEST_SECRET_STORE=1), and with a session bus that is not there.
class TestSecretStore : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip();
    void noStore();

private:
    static bool haveStore() { return qgetenv("SKARVEL_TEST_SECRET_STORE") == "1"; }
};

void TestSecretStore::roundTrip()
{
    if (!haveStore())
        QSKIP("no secret store in this run");
    const QString key = QStringLiteral("Test/roundTrip");
    QString secret;
    // Removing first clears anything an earlier failed run left under the key.
    QCOMPARE(TSecretStore::Remove(key), TSecretStore::Result::Ok);
    QCOMPARE(TSecretStore::Read(key, &secret), TSecretStore::Result::NotFound);
    // A non-ASCII value checks that the text survives the round trip; nullptr asks for no reason
    // text.
    QCOMPARE(TSecretStore::Write(key, QStringLiteral("пароль 1"), nullptr), TSecretStore::Result::Ok);
    QCOMPARE(TSecretStore::Read(key, &secret), TSecretStore::Result::Ok);
    QCOMPARE(secret, QStringLiteral("пароль 1"));
    // A second write replaces the value.
    QCOMPARE(TSecretStore::Write(key, QStringLiteral("second"), nullptr), TSecretStore::Result::Ok);
    QCOMPARE(TSecretStore::Read(key, &secret), TSecretStore::Result::Ok);
    QCOMPARE(secret, QStringLiteral("second"));
    QCOMPARE(TSecretStore::Remove(key), TSecretStore::Result::Ok);
    QCOMPARE(TSecretStore::Read(key, &secret), TSecretStore::Result::NotFound);
    // Removing what is not there is no failure.
    QCOMPARE(TSecretStore::Remove(key), TSecretStore::Result::Ok);
}

void TestSecretStore::noStore()
{
    if (haveStore())
        QSKIP("a secret store answers in this run");
    // Preset so the failed read can be seen to leave its output alone.
    QString secret = QStringLiteral("untouched");
    QString why;
    QCOMPARE(TSecretStore::Write(QStringLiteral("Test/none"), QStringLiteral("pw"), &why),
             TSecretStore::Result::NoStore);
    // A refused write fills the reason text.
    QVERIFY(!why.isEmpty());
    QCOMPARE(TSecretStore::Read(QStringLiteral("Test/none"), &secret), TSecretStore::Result::NoStore);
    QCOMPARE(secret, QStringLiteral("untouched"));
    QCOMPARE(TSecretStore::Remove(QStringLiteral("Test/none")), TSecretStore::Result::NoStore);
}

QTEST_GUILESS_MAIN(TestSecretStore)
#include "test_secretstore.moc"
