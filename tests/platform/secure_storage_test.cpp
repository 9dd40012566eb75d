/*
 * Runs the file-backed secure storage behind its serialising wrapper against a real temporary
 * folder and checks both the answers and what lies on disk. The fixture keeps one
 * FileSecureStorage and builds wrappers whose backup watches the same data file, so a test can
 * delete, corrupt or age that file behind the wrapper's back. Storage calls hand back Tasks that
 * settle while microtasks are drained, so a test drains before it looks at a result. Two local
 * storages, one slow and one failing, stand in for the file where order or repetition is the
 * point.
 */
#include "core/async/microtask_queue.h"
#include "core/errors/app_exception.h"
#include "data/services/platform/serialized_secure_storage.h"
#include "file_bytes.h"
#include "platform/file_secure_storage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace velmora {
using velmora::testing::bytesOf;
using velmora::testing::writeBytes;

namespace {

// Drains for at most 100 rounds, so a task that never settles ends the loop instead of hanging the
// test. What result() returns is passed on unchanged, a reference included, so the value is best
// used in the expression that made the task.
template<typename T> decltype(auto) resultAfterDrain(const Task<T>& task)
{
    for (int i = 0; i < 100 && !task.isReady(); ++i)
        drainMicrotasks();
    return task.result();
}

// Gives 0 when the path cannot be read, so a missing file fails a comparison with 0600 or 0700
// instead of passing by accident.
unsigned modeOf(const QString& path)
{
    struct stat info { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    // The mask drops the file type: a regular file's 0100600 becomes 0600.
    return info.st_mode & 0777;
}

class SecureStorageTest : public ::testing::Test {
protected:
    QString folder() const { return m_dir.path() + QStringLiteral("/secure_storage"); }
    std::shared_ptr<FileSecureStorage> file() const { return m_file; }
    QString data() const { return m_file->dataFilePath(); }
    QString copy() const { return data() + QStringLiteral(".bak"); }
    // Each call gives a new wrapper with a new backup over the same file, so nothing a former
    // wrapper remembered carries over; only the files do.
    std::shared_ptr<SerializedSecureStorage> serialized()
    {
        return std::make_shared<SerializedSecureStorage>(m_file, SecureStorageBackup(data()));
    }

private:
    QTemporaryDir m_dir;
    // Must stay below m_dir: the initialiser calls folder(), which reads m_dir, and members are
    // built in the order they are declared.
    std::shared_ptr<FileSecureStorage> m_file = std::make_shared<FileSecureStorage>(folder());
};

TEST_F(SecureStorageTest, FileIsOwnerOnlyAndRoundTrips)
{
    const auto storage = serialized();
    resultAfterDrain(storage->write(QStringLiteral("device_safe_key"), QStringLiteral("abc")));
    resultAfterDrain(storage->write(QStringLiteral("other"), QStringLiteral("x")));
    EXPECT_EQ(
        resultAfterDrain(storage->read(QStringLiteral("device_safe_key"))), QStringLiteral("abc"));
    EXPECT_EQ(resultAfterDrain(storage->readAll()).size(), 2u);
    EXPECT_EQ(modeOf(folder()), 0700u);
    EXPECT_EQ(modeOf(data()), 0600u);
    EXPECT_EQ(modeOf(copy()), 0600u);
    // The copy is compared byte for byte, so it has to hold both entries, not just the first
    // write.
    EXPECT_EQ(bytesOf(copy()), bytesOf(data()));
    EXPECT_FALSE(QFile::exists(data() + QStringLiteral(".bak.tmp")));
}

// Three kinds of bad content: text that is no JSON, JSON that is no object, and an object whose
// value is not a string.
TEST_F(SecureStorageTest, CorruptFileIsReportedAndNeverOverwritten)
{
    QDir().mkpath(folder());
    for (const QByteArray& bad :
        { QByteArray("not json"), QByteArray("[1,2]"), QByteArray("{\"k\": 5}") }) {
        SCOPED_TRACE(bad.constData());
        writeBytes(data(), bad);
        // A new wrapper for each content, so a backup state left by one pass cannot decide the
        // next.
        const auto storage = serialized();
        // The task is kept, not unwrapped, because the test needs the error itself to check its
        // type.
        const Task<std::optional<QString>> read = storage->read(QStringLiteral("k"));
        drainMicrotasks();
        ASSERT_TRUE(read.hasError());
        EXPECT_THROW(std::rethrow_exception(read.error()), SecureStorageException);
        const Task<void> write = storage->write(QStringLiteral("k"), QStringLiteral("v"));
        drainMicrotasks();
        EXPECT_TRUE(write.hasError());
        // The refused write must leave the damaged bytes in place: with "v" written over them,
        // whatever could still be recovered would be gone.
        EXPECT_EQ(bytesOf(data()), bad);
    }
}

TEST_F(SecureStorageTest, CallsRunOneAtATimeInCallOrder)
{
    // A storage whose writes complete only when released shows the queue's order.
    class Slow final : public SecureStorage {
    public:
        std::vector<QString> log;
        // One completer for each write that has started, in order; the test completes them by
        // index.
        std::vector<Completer<void>> pending;
        QString value;
        Task<std::optional<QString>> read(QString) override
        {
            log.push_back(QStringLiteral("read"));
            return Task<std::optional<QString>>::ready(value);
        }
        Task<bool> containsKey(QString) override { return Task<bool>::ready(true); }
        Task<std::map<QString, QString>> readAll() override
        {
            return Task<std::map<QString, QString>>::ready({});
        }
        Task<void> write(QString, QString v) override
        {
            log.push_back(QStringLiteral("write ") + v);
            // Set when the write starts, not when it completes, so the value a later read returns
            // tells which writes had started before it.
            value = v;
            pending.emplace_back();
            return pending.back().task();
        }
        Task<void> remove(QString) override { return Task<void>::ready(); }
        QString dataFilePath() const override { return {}; }
    };
    const auto slow = std::make_shared<Slow>();
    // No backup here, so the log shows the queue alone.
    SerializedSecureStorage storage(slow, std::nullopt);
    const Task<void> first = storage.write(QStringLiteral("k"), QStringLiteral("1"));
    const Task<void> second = storage.write(QStringLiteral("k"), QStringLiteral("2"));
    const Task<std::optional<QString>> read = storage.read(QStringLiteral("k"));
    drainMicrotasks();
    // The second write and the read are already called but must not have reached the storage while
    // the first write is open.
    EXPECT_EQ(slow->log, std::vector<QString> { QStringLiteral("write 1") });
    slow->pending[0].complete();
    drainMicrotasks();
    // Completing one write lets exactly the next call in; the read still waits, so it is not in
    // the log yet.
    EXPECT_EQ(
        slow->log, (std::vector<QString> { QStringLiteral("write 1"), QStringLiteral("write 2") }));
    slow->pending[1].complete();
    // A read that overtook the second write would have returned "1".
    EXPECT_EQ(resultAfterDrain(read), QStringLiteral("2"));
}

TEST_F(SecureStorageTest, DeletedDataFileIsRestoredBeforeTheNextCall)
{
    const auto storage = serialized();
    resultAfterDrain(storage->write(QStringLiteral("device_safe_key"), QStringLiteral("abc")));
    // Deleted behind the wrapper's back: only the copy made by the write is left to restore from.
    QFile::remove(data());
    EXPECT_EQ(
        resultAfterDrain(storage->read(QStringLiteral("device_safe_key"))), QStringLiteral("abc"));
    // The restored file must be owner-only again, not created with the process's default mode.
    EXPECT_EQ(modeOf(data()), 0600u);
    // An empty data file counts as missing too.
    writeBytes(data(), QByteArray());
    EXPECT_EQ(
        resultAfterDrain(storage->read(QStringLiteral("device_safe_key"))), QStringLiteral("abc"));
}

TEST_F(SecureStorageTest, DeleteDropsTheEntryFromTheCopyToo)
{
    const auto storage = serialized();
    resultAfterDrain(storage->write(QStringLiteral("a"), QStringLiteral("1")));
    resultAfterDrain(storage->write(QStringLiteral("b"), QStringLiteral("2")));
    resultAfterDrain(storage->remove(QStringLiteral("a")));
    EXPECT_EQ(bytesOf(copy()), bytesOf(data()));
    // Forces the next read to restore from the copy, so a copy that still held "a" would bring the
    // deleted entry back.
    QFile::remove(data());
    EXPECT_EQ(resultAfterDrain(storage->read(QStringLiteral("a"))), std::nullopt);
    EXPECT_EQ(resultAfterDrain(storage->read(QStringLiteral("b"))), QStringLiteral("2"));
    // The last entry removed: no data file and no copy remain.
    resultAfterDrain(storage->remove(QStringLiteral("b")));
    EXPECT_FALSE(QFile::exists(data()));
    EXPECT_FALSE(QFile::exists(copy()));
}

TEST_F(SecureStorageTest, ReadOnlyCallsMakeAMissingCopyButLeaveANewerOneAlone)
{
    // Written through the bare file storage, which makes no copy; building the wrapper makes none
    // either, only its first call does.
    resultAfterDrain(file()->write(QStringLiteral("a"), QStringLiteral("1")));
    const auto storage = serialized();
    EXPECT_FALSE(QFile::exists(copy()));
    resultAfterDrain(storage->read(QStringLiteral("a")));
    ASSERT_TRUE(QFile::exists(copy()));
    // A copy at least as new as the data file stays as it is.
    writeBytes(copy(), QByteArray("{\"a\":\"copy\"}"));
    QFile copyFile(copy());
    ASSERT_TRUE(copyFile.open(QIODevice::ReadWrite));
    // Five seconds ahead of the data file, so the comparison of times does not hang on how fine
    // the file system's clock is.
    copyFile.setFileTime(
        QFileInfo(data()).lastModified().addSecs(5), QFileDevice::FileModificationTime);
    copyFile.close();
    resultAfterDrain(storage->read(QStringLiteral("a")));
    // The planted value differs from the data file's "1", so a refreshed copy would show here.
    EXPECT_EQ(bytesOf(copy()), QByteArray("{\"a\":\"copy\"}"));
}

TEST_F(SecureStorageTest, ARepeatedFailureAfterARestoreSwitchesTheBackupOff)
{
    // A storage that loses its data file on every read and then fails.
    class LosesFile final : public SecureStorage {
    public:
        // Keeps the real storage for everything but read(), so the wrapper sees a genuine data
        // file path to watch and restore.
        explicit LosesFile(std::shared_ptr<FileSecureStorage> inner)
            : m_inner(std::move(inner))
        {
        }
        int reads = 0;
        Task<std::optional<QString>> read(QString) override
        {
            ++reads;
            QFile::remove(m_inner->dataFilePath());
            return Task<std::optional<QString>>::failed(
                SecureStorageException(QStringLiteral("no data file")));
        }
        Task<bool> containsKey(QString key) override { return m_inner->containsKey(key); }
        Task<std::map<QString, QString>> readAll() override { return m_inner->readAll(); }
        Task<void> write(QString k, QString v) override { return m_inner->write(k, v); }
        Task<void> remove(QString k) override { return m_inner->remove(k); }
        QString dataFilePath() const override { return m_inner->dataFilePath(); }

    private:
        std::shared_ptr<FileSecureStorage> m_inner;
    };
    resultAfterDrain(file()->write(QStringLiteral("a"), QStringLiteral("1")));
    // The bare storage wrote no copy, so one is placed by hand; without it there would be nothing
    // to restore after the first read.
    QFile::copy(data(), copy());
    const auto inner = std::make_shared<LosesFile>(file());
    SerializedSecureStorage storage(inner, SecureStorageBackup(data()));
    const auto read = storage.read(QStringLiteral("a"));
    drainMicrotasks();
    EXPECT_TRUE(read.hasError());
    // The first read deletes the file and fails, the wrapper restores it and asks once more, and
    // the second failure ends the attempts.
    EXPECT_EQ(inner->reads, 2); // one restore, one repetition
    ASSERT_TRUE(storage.backup());
    EXPECT_TRUE(storage.backup()->isSwitchedOff());
    // Still serialised, without a backup from now on.
    const auto again = storage.read(QStringLiteral("a"));
    drainMicrotasks();
    EXPECT_TRUE(again.hasError());
    // Run once and not repeated: 2 reads before and 1 now make 3.
    EXPECT_EQ(inner->reads, 3);
}

TEST(SerializedSecureStorageInstall, WrapsOnce)
{
    QTemporaryDir dir;
    SecureStorage::setInstance(std::make_shared<FileSecureStorage>(dir.path()));
    installSerializedSecureStorage();
    const auto first = SecureStorage::instance();
    installSerializedSecureStorage();
    // The second install must keep the same object; a wrapper around a wrapper would be a
    // different pointer.
    EXPECT_EQ(SecureStorage::instance(), first);
    EXPECT_TRUE(std::dynamic_pointer_cast<SerializedSecureStorage>(first));
    // The instance is shared by the whole process, so it is cleared before a later test could use
    // a storage whose folder goes with `dir`.
    SecureStorage::setInstance(nullptr);
}

} // namespace

} // namespace velmora
