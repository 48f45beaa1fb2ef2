/*
 * Turns QtKeychain's asynchronous jobs into blocking calls that read, write and remove one secret
 * under a fixed service name. run waits for a job in a local event loop, for at most
 * answerTimeoutMs. resultOf folds the outcome into Ok, NotFound or NoStore, and passes the reason
 * only for NoStore.
 */
#include "skarvel/settings/TSecretStore.h"

#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace {

const QString service = QStringLiteral("Plinvast skarvel");

// An unlock prompt of the store may wait for the user; a store that never
// answers counts as no store at all.
constexpr int answerTimeoutMs = 60000;

struct Answer
{
    bool done = false;
    QKeychain::Error error = QKeychain::NoError;
    QString errorText;
    QString data;
};

Answer run(QKeychain::Job *job)
{
    Answer answer;
    // The job deletes itself once it finishes; setInsecureFallback(false) keeps the library from
    // storing the secret outside the desktop's store.
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    QEventLoop loop;
    // The connection's context is the local loop, so a job that finishes after run has returned no
    // longer reaches answer.
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&answer, &loop](QKeychain::Job *j) {
        answer.done = true;
        answer.error = j->error();
        answer.errorText = j->errorString();
        if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(j))
            answer.data = read->textData();
        loop.quit();
    });
    QTimer::singleShot(answerTimeoutMs, &loop, &QEventLoop::quit);
    job->start();
    // A job that already finished inside start skips the loop, which would otherwise wait until
    // the time-out.
    if (!answer.done)
        loop.exec();
    // After 60 s without an answer the job counts as an error, so the caller sees NoStore.
    if (!answer.done) {
        answer.error = QKeychain::OtherError;
        answer.errorText = QStringLiteral("The secret store did not answer.");
    }
    return answer;
}

TSecretStore::Result resultOf(const Answer &answer, bool missingIsOk, QString *error)
{
    if (answer.error == QKeychain::NoError)
        return TSecretStore::Result::Ok;
    if (answer.error == QKeychain::EntryNotFound)
        return missingIsOk ? TSecretStore::Result::Ok : TSecretStore::Result::NotFound;
    if (error)
        *error = answer.errorText;
    return TSecretStore::Result::NoStore;
}

} // namespace

TSecretStore::Result TSecretStore::Read(const QString &key, QString *secret, QString *error)
{
    auto *job = new QKeychain::ReadPasswordJob(service);
    job->setKey(key);
    const Answer answer = run(job);
    const Result result = resultOf(answer, false, error);
    if (result == Result::Ok)
        *secret = answer.data;
    return result;
}

TSecretStore::Result TSecretStore::Write(const QString &key, const QString &secret, QString *error)
{
    auto *job = new QKeychain::WritePasswordJob(service);
    job->setKey(key);
    job->setTextData(secret);
    return resultOf(run(job), false, error);
}

TSecretStore::Result TSecretStore::Remove(const QString &key, QString *error)
{
    auto *job = new QKeychain::DeletePasswordJob(service);
    job->setKey(key);
    return resultOf(run(job), true, error);
}
