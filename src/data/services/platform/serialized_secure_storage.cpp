/*
 * Puts a queue and a file backup in front of another secure storage. Each public storage call
 * enters queued(), which waits for the call before it, and then runs the wrapped operation through
 * guarded(), which restores the data file if needed, retries once and refreshes the copy. Deletion
 * takes its own path, erasing(), because a retry from the copy could bring the deleted value back.
 * Code that already runs inside a turn must use the wrapped storage directly: awaiting a queued
 * method there would wait for itself.
 */
#include "data/services/platform/serialized_secure_storage.h"

namespace velmora {

namespace {
// Awaits `task` and hands back its error instead of throwing it.
template<typename T> Task<std::exception_ptr> settle(Task<T> task)
{
    try {
        co_await task;
    } catch (...) {
        co_return std::current_exception();
    }
    co_return std::exception_ptr {};
}
} // namespace

SerializedSecureStorage::SerializedSecureStorage(
    std::shared_ptr<SecureStorage> inner, std::optional<SecureStorageBackup> backup)
    : m_inner(std::move(inner))
    , m_backup(std::move(backup))
{
}

template<typename T> Task<T> SerializedSecureStorage::queued(std::function<Task<T>()> operation)
{
    // The tail is swapped before the first co_await, so calls form a chain: with A running, B
    // waits for A's turn and C for B's, even if B has not started its operation.
    const Task<void> previous = m_tail;
    const Completer<void> turn;
    m_tail = turn.task();
    struct Release {
        Completer<void> turn;
        ~Release() { turn.complete(); }
    };
    // Completes the turn on every way out, including an exception; otherwise all later calls would
    // wait forever.
    const Release release { turn };
    co_await settle(previous);
    co_return co_await operation();
}

template<typename T>
Task<T> SerializedSecureStorage::guarded(std::function<Task<T>()> operation, bool changed)
{
    if (!m_backup || m_backup->isSwitchedOff())
        co_return co_await operation();
    m_backup->restoreIfMissing();
    for (int attempt = 0;; ++attempt) {
        Task<T> run;
        try {
            // An operation may throw before it yields a task; that error is turned into a failed
            // task so both kinds meet the same retry logic.
            run = operation();
        } catch (...) {
            run = Task<T>::failed(std::current_exception());
        }
        const std::exception_ptr error = co_await settle(run);
        if (!error) {
            m_backup->refresh(changed);
            co_return run.result();
        }
        // The operation failed again on a restored file, so the copy is no help. The backup stays
        // off for the life of this object.
        if (attempt == 1) {
            m_backup->switchOff();
            std::rethrow_exception(error);
        }
        // A retry makes sense only if the file was really missing or empty and has been put back;
        // otherwise the first error goes to the caller.
        if (!m_backup->restoreIfMissing())
            std::rethrow_exception(error);
    }
}

Task<std::optional<QString>> SerializedSecureStorage::read(QString key)
{
    return queued<std::optional<QString>>([this, key] {
        return guarded<std::optional<QString>>([this, key] { return m_inner->read(key); }, false);
    });
}

Task<bool> SerializedSecureStorage::containsKey(QString key)
{
    return queued<bool>([this, key] {
        return guarded<bool>([this, key] { return m_inner->containsKey(key); }, false);
    });
}

Task<std::map<QString, QString>> SerializedSecureStorage::readAll()
{
    return queued<std::map<QString, QString>>([this] {
        return guarded<std::map<QString, QString>>([this] { return m_inner->readAll(); }, false);
    });
}

Task<void> SerializedSecureStorage::write(QString key, QString value)
{
    return queued<void>([this, key, value] {
        return guarded<void>([this, key, value] { return m_inner->write(key, value); }, true);
    });
}

Task<void> SerializedSecureStorage::remove(QString key)
{
    return queued<void>([this, key] { return erasing(key); });
}

Task<void> SerializedSecureStorage::erasing(QString key)
{
    if (!m_backup || m_backup->isSwitchedOff()) {
        co_await m_inner->remove(key);
        co_return;
    }
    // Restores the data file if needed and proves it readable while the copy still exists. If this
    // throws, nothing has been deleted.
    co_await guarded<bool>(
        [this] { return m_inner->containsKey(QString::fromLatin1(kSecureStorageProbeKey)); },
        false);
    // The copy still holds the value, so it goes before the deletion. If the deletion then throws,
    // the next successful guarded call makes a new copy.
    m_backup->drop();
    co_await m_inner->remove(key);
    m_backup->refresh(true);
}

void installSerializedSecureStorage()
{
    std::shared_ptr<SecureStorage> current = SecureStorage::instance();
    // A second call finds the wrapper in place and does nothing, so queues are not nested.
    if (!current || std::dynamic_pointer_cast<SerializedSecureStorage>(current))
        return;
    const QString dataFile = current->dataFilePath();
    SecureStorage::setInstance(std::make_shared<SerializedSecureStorage>(
        current, dataFile.isEmpty() ? std::nullopt : std::optional(SecureStorageBackup(dataFile))));
}

Task<void> consolidateSecureStore()
{
    return Task<void>::ready();
}

} // namespace velmora
