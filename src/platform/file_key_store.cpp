/*
 * Keeps a key in the desktop's keyring through QtKeychain, with a time limit on the wait. read and
 * write build a job for the same service and entry and pass it to runJob, where the job's end and
 * a timer compete for one result. Keyring errors and timeouts come back as a status or as false,
 * not as exceptions.
 */
#include "platform/file_key_store.h"

#include "core/async/scheduler.h"

#include <qt6keychain/keychain.h>

namespace velmora {

namespace {

// Starts `job` and completes with `onFinished(job)`, or with `onTimeout()` once `limit` has
// passed; the job deletes itself when it finishes, late or not.
template<typename T, typename Finished, typename Timeout>
Task<T> runJob(
    QKeychain::Job* job, std::chrono::milliseconds limit, Finished onFinished, Timeout onTimeout)
{
    // Both lambdas hold a copy of this completer and check isCompleted first, because the job may
    // still finish after the timeout has answered.
    const Completer<T> result;
    job->setAutoDelete(true);
    const TimerHandle timer = Scheduler::current().singleShot(
        Scheduler::Milliseconds(limit.count()), [result, onTimeout] {
            if (!result.isCompleted())
                result.complete(onTimeout());
        });
    QObject::connect(
        job, &QKeychain::Job::finished, job, [result, timer, onFinished](QKeychain::Job* done) {
            timer.cancel();
            if (!result.isCompleted())
                result.complete(onFinished(done));
        });
    job->start();
    return result.task();
}

} // namespace

KeyringFileKeyStore::KeyringFileKeyStore(
    QString service, QString entry, std::chrono::milliseconds limit)
    : m_service(std::move(service))
    , m_entry(std::move(entry))
    , m_limit(limit)
{
}

Task<FileKeyStore::Answer> KeyringFileKeyStore::read()
{
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(m_entry);
    // Without the fallback QtKeychain reports an error when it has no secure backend, rather than
    // keeping the key in plain settings.
    job->setInsecureFallback(false);
    return runJob<Answer>(
        job, m_limit,
        [](QKeychain::Job* done) {
            if (done->error() == QKeychain::NoError) {
                return Answer { Status::found,
                    static_cast<QKeychain::ReadPasswordJob*>(done)->binaryData(), {} };
            }
            // Kept apart from unavailable because FileSecureStorage makes and writes a new key
            // only on missing.
            if (done->error() == QKeychain::EntryNotFound)
                return Answer { Status::missing, {}, done->errorString() };
            return Answer { Status::unavailable, {}, done->errorString() };
        },
        [] {
            return Answer { Status::unavailable, {}, QStringLiteral("the keyring did not answer") };
        });
}

// False after the limit does not prove that nothing was stored: the job is not stopped and may
// still write the entry.
Task<bool> KeyringFileKeyStore::write(QByteArray key)
{
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(m_entry);
    job->setInsecureFallback(false);
    job->setBinaryData(key);
    return runJob<bool>(
        job, m_limit, [](QKeychain::Job* done) { return done->error() == QKeychain::NoError; },
        [] { return false; });
}

} // namespace velmora
