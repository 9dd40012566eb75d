/*
 * Tests that secrets kept in a file end up sealed under a key held by a desktop keyring. A test
 * opens a storage on a temporary folder, makes calls through it and then looks at the raw bytes on
 * disk; opening another storage on the same folder stands for a restart. The SealedStorage tests
 * use keyrings whose answers are set in memory, so that rare states such as a wrong key can be
 * staged. The KeyringSecureStorage tests repeat the main paths against a private Secret Service
 * shared by the whole process. Throughout, a sealed file that can't be opened must give an error
 * and keep its bytes.
 */
#include "file_bytes.h"
#include "private_keyring.h"
#include "private_session_bus.h"

#include "core/async/microtask_queue.h"
#include "core/errors/app_exception.h"
#include "data/services/platform/serialized_secure_storage.h"
#include "platform/file_key_store.h"
#include "platform/file_secure_storage.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velmora {
using velmora::testing::bytesOf;
using velmora::testing::PrivateKeyring;
using velmora::testing::pumpUntil;
using velmora::testing::writeBytes;

namespace {

// A plain file is a JSON object and so starts with a brace, while a sealed one starts with VMSS;
// the first byte is enough to tell them apart. Empty bytes count as not JSON.
bool isJson(const QByteArray& bytes)
{
    return bytes.startsWith('{');
}

// Waits on the real event loop: a keyring answers over the bus.
template<typename T> void finish(const Task<T>& task)
{
    // ASSERT_TRUE may only be used in a function returning void, so the wait has its own function
    // and the helpers that return a value call it.
    ASSERT_TRUE(pumpUntil([&] { return task.isReady(); }, 20000));
}

// Passes on just what result() returns, void included. A task that ended in an error makes
// result() throw, and that fails the test.
template<typename T> decltype(auto) settle(const Task<T>& task)
{
    finish(task);
    return task.result();
}

// True only when the task ended in a SecureStorageException. Success and an error of another type
// both give false, so a test can't pass on an unrelated failure.
template<typename T> bool failsWithSecureStorage(const Task<T>& task)
{
    finish(task);
    if (!task.hasError())
        return false;
    try {
        // The error is held as an exception pointer, whose type can only be looked at by throwing
        // it again and catching it.
        std::rethrow_exception(task.error());
    } catch (const SecureStorageException&) {
        return true;
    } catch (...) {
    }
    return false;
}

// A keyring whose answers a test sets.
class FakeKeyring final : public FileKeyStore {
public:
    // Missing means the keyring answers but holds no key yet, so a storage over a plain or absent
    // file makes one. Unavailable means there is no keyring to ask.
    Answer answer { Status::missing, {}, {} };
    bool acceptsWrites = true;
    int reads = 0;
    int writes = 0;

    Task<Answer> read() override
    {
        ++reads;
        return Task<Answer>::ready(answer);
    }
    Task<bool> write(QByteArray key) override
    {
        ++writes;
        // A key that is accepted becomes the next answer, so a second storage opened on the same
        // object finds it, as after a restart. A refused write leaves the answer as it was.
        if (acceptsWrites)
            answer = { Status::found, key, {} };
        return Task<bool>::ready(acceptsWrites);
    }
};

class SealedStorage : public ::testing::Test {
protected:
    QString folder() const { return m_dir.path() + QStringLiteral("/secure_storage"); }
    QString data() const { return folder() + QStringLiteral("/secure_storage.json"); }
    QString copy() const { return data() + QStringLiteral(".bak"); }
    // The storage as the application builds it: the serialised wrapper with its backup.
    std::shared_ptr<SecureStorage> open(std::shared_ptr<FileKeyStore> keys) const
    {
        return std::make_shared<SerializedSecureStorage>(
            std::make_shared<FileSecureStorage>(folder(), std::move(keys)),
            SecureStorageBackup(data()));
    }
    void writePlain(const QByteArray& json) const
    {
        // The temporary directory exists but its subfolder doesn't until a storage writes there,
        // so it is made first. File and copy both start plain, which lets a test see that both get
        // sealed.
        QDir().mkpath(folder());
        writeBytes(data(), json);
        writeBytes(copy(), json);
    }

private:
    QTemporaryDir m_dir;
};

TEST_F(SealedStorage, WithoutAKeyringTheFileStaysPlainUntilOneAnswers)
{
    for (const auto status : { FileKeyStore::Status::unavailable }) {
        auto keys = std::make_shared<FakeKeyring>();
        // Unavailable has to keep the write working with a plain file; failing here would leave a
        // desktop without a keyring unable to store anything.
        keys->answer = { status, {}, QStringLiteral("no service") };
        const auto storage = open(keys);
        settle(storage->write(QStringLiteral("device_safe_key"), QStringLiteral("abc")));
        EXPECT_TRUE(isJson(bytesOf(data())));
        EXPECT_EQ(keys->writes, 0); // no key is made without a keyring
    }
    // The next start finds a keyring: the file and its copy are sealed, nothing is lost.
    auto keys = std::make_shared<FakeKeyring>();
    // A read alone is enough to seal. The fake answers missing by default, so this call makes one
    // key and rewrites both files, which is why the write count is 1 although nothing was stored.
    const auto storage = open(keys);
    EXPECT_EQ(settle(storage->read(QStringLiteral("device_safe_key"))), QStringLiteral("abc"));
    EXPECT_EQ(keys->writes, 1);
    EXPECT_FALSE(isJson(bytesOf(data())));
    EXPECT_FALSE(bytesOf(data()).contains("abc"));
    EXPECT_FALSE(isJson(bytesOf(copy())));
    EXPECT_FALSE(bytesOf(copy()).contains("abc"));
}

TEST_F(SealedStorage, APlainFileAndItsCopyAreSealedInPlaceAndReadBack)
{
    writePlain(R"({"device_safe_key":"a2V5","refresh_token":"secret-token"})");
    auto keys = std::make_shared<FakeKeyring>();
    {
        // The inner scope ends this storage before the second one opens, so the later calls can't
        // rely on a key it held in memory.
        const auto storage = open(keys);
        const auto all = settle(storage->readAll());
        EXPECT_EQ(all.size(), 2u);
        EXPECT_EQ(all.at(QStringLiteral("refresh_token")), QStringLiteral("secret-token"));
    }
    for (const QString& path : { data(), copy() }) {
        SCOPED_TRACE(path.toStdString());
        const QByteArray bytes = bytesOf(path);
        EXPECT_TRUE(bytes.startsWith("VMSS"));
        EXPECT_FALSE(bytes.contains("secret-token"));
        EXPECT_FALSE(QFile::exists(path + QStringLiteral(".tmp")));
    }
    // A later start with the same keyring opens it and keeps writing it sealed.
    const auto storage = open(keys);
    settle(storage->write(QStringLiteral("other"), QStringLiteral("value")));
    EXPECT_EQ(
        settle(storage->read(QStringLiteral("refresh_token"))), QStringLiteral("secret-token"));
    EXPECT_FALSE(bytesOf(data()).contains("value"));
    // Still the one key from the first start: the second storage found it in the keyring and made
    // none.
    EXPECT_EQ(keys->writes, 1);
}

TEST_F(SealedStorage, ASealedFileWithoutItsKeyFailsAndIsNeverOverwritten)
{
    auto keys = std::make_shared<FakeKeyring>();
    settle(open(keys)->write(QStringLiteral("device_safe_key"), QStringLiteral("abc")));
    const QByteArray sealed = bytesOf(data());
    // The loop below replaces the fake's answer, so the working one is set aside for the last
    // step.
    const FileKeyStore::Answer good = keys->answer;
    struct Case {
        const char* name;
        FileKeyStore::Answer answer;
    };
    // Missing is the answer that lets a key be made over a plain file; over a sealed one it must
    // fail, since a new key would make the old content unreadable for good. The last two rows do
    // hand over bytes: 32 that aren't the key the file was sealed with, and 5 that can't be a key.
    const Case cases[] = {
        { "locked or entry deleted", { FileKeyStore::Status::missing, {}, {} } },
        { "keyring gone", { FileKeyStore::Status::unavailable, {}, QStringLiteral("no bus") } },
        { "another keyring's key", { FileKeyStore::Status::found, QByteArray(32, 'k'), {} } },
        { "not a key", { FileKeyStore::Status::found, QByteArray("short"), {} } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        keys->answer = c.answer;
        const int writesBefore = keys->writes;
        // A new storage for each row, so that a key held by an earlier one can't open the file.
        const auto storage = open(keys);
        EXPECT_TRUE(failsWithSecureStorage(storage->read(QStringLiteral("device_safe_key"))));
        // Writing and removing must fail as well: both would have to rewrite a file whose other
        // entries could not be read.
        EXPECT_TRUE(
            failsWithSecureStorage(storage->write(QStringLiteral("x"), QStringLiteral("y"))));
        EXPECT_TRUE(failsWithSecureStorage(storage->remove(QStringLiteral("device_safe_key"))));
        EXPECT_EQ(bytesOf(data()), sealed);
        EXPECT_EQ(keys->writes, writesBefore); // never a new key over a sealed file
    }
    // Once the keyring gives the key again (unlocked), the same storage object opens the file.
    keys->answer = { FileKeyStore::Status::missing, {}, {} };
    const auto storage = open(keys);
    // This failure must not be remembered. The next read on the same object has to ask the keyring
    // again, or unlocking it would only help after a restart.
    EXPECT_TRUE(failsWithSecureStorage(storage->read(QStringLiteral("device_safe_key"))));
    keys->answer = good;
    EXPECT_EQ(settle(storage->read(QStringLiteral("device_safe_key"))), QStringLiteral("abc"));
}

TEST_F(SealedStorage, ADamagedSealedFileFailsAndAMissingOneComesBackFromItsSealedCopy)
{
    auto keys = std::make_shared<FakeKeyring>();
    {
        const auto storage = open(keys);
        settle(storage->write(QStringLiteral("device_safe_key"), QStringLiteral("abc")));
        settle(storage->write(QStringLiteral("other"), QStringLiteral("x")));
    }
    // The restore at the end relies on the copy being level with the file after the second write,
    // not one write behind.
    ASSERT_EQ(bytesOf(copy()), bytesOf(data()));
    // A changed byte: the tag no longer matches; the file is reported, not replaced.
    QByteArray damaged = bytesOf(data());
    // Flipping one bit changes the byte whatever its value was, and the middle of the file lies
    // past the VMSS start, so the file is still taken for a sealed one.
    damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x40);
    writeBytes(data(), damaged);
    EXPECT_TRUE(failsWithSecureStorage(open(keys)->read(QStringLiteral("device_safe_key"))));
    // The good copy isn't used for a damaged file, only for a missing one.
    EXPECT_EQ(bytesOf(data()), damaged);
    // A missing file is restored from the sealed copy before the call and opens.
    QFile::remove(data());
    EXPECT_EQ(settle(open(keys)->read(QStringLiteral("device_safe_key"))), QStringLiteral("abc"));
    EXPECT_TRUE(bytesOf(data()).startsWith("VMSS"));
}

TEST_F(SealedStorage, CallsMadeWhileTheKeyringIsAskedShareOneAnswer)
{
    // A keyring that answers later: every call waits for the one read, and one key is made.
    class Slow final : public FileKeyStore {
    public:
        // The task handed out by read() stays open until the test completes it, which holds the
        // storage at the point where it waits for its key.
        Completer<Answer> pending;
        int reads = 0;
        int writes = 0;
        Task<Answer> read() override
        {
            ++reads;
            return pending.task();
        }
        Task<bool> write(QByteArray) override
        {
            ++writes;
            return Task<bool>::ready(true);
        }
    };
    auto keys = std::make_shared<Slow>();
    // Used without the serialising wrapper, so that both writes reach the file storage while the
    // key is still awaited.
    auto file = std::make_shared<FileSecureStorage>(folder(), keys);
    const auto a = file->write(QStringLiteral("a"), QStringLiteral("1"));
    const auto b = file->write(QStringLiteral("b"), QStringLiteral("2"));
    // Runs the steps already queued, so that the checks below show calls waiting for the keyring
    // and not calls that have yet to begin.
    drainMicrotasks();
    EXPECT_FALSE(a.isReady());
    EXPECT_FALSE(b.isReady());
    keys->pending.complete(FileKeyStore::Answer { FileKeyStore::Status::missing, {}, {} });
    settle(a);
    settle(b);
    EXPECT_EQ(keys->reads, 1);
    EXPECT_EQ(keys->writes, 1);
    // Two entries: neither write replaced the other's file content with its own.
    EXPECT_EQ(settle(file->readAll()).size(), 2u);
}

// The same paths through the real keyring: a Secret Service of the test's own.
class KeyringSecureStorage : public SealedStorage {
protected:
    // A skip or a failed assertion here keeps the test body from running, so keyring() is only
    // reached with m_keyring set.
    void SetUp() override
    {
        if (!PrivateKeyring::installed())
            GTEST_SKIP() << "gnome-keyring-daemon or dbus-daemon is not installed";
        m_keyring = PrivateKeyring::shared();
        ASSERT_NE(m_keyring, nullptr) << "the private keyring did not start";
    }
    PrivateKeyring& keyring() { return *m_keyring; }
    // Each test its own entry, so that tests do not see each other's keys.
    std::shared_ptr<KeyringFileKeyStore> keys(const QString& service = {}) const
    {
        // Calls without a service name give the same entry throughout one test, so calling keys()
        // again finds the key stored before. A name passed in reaches a separate entry.
        const QString name = service.isEmpty() ? QStringLiteral("Velmora test ")
                + QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name())
                                               : service;
        return std::make_shared<KeyringFileKeyStore>(
            name, QStringLiteral("secure_storage_file_key"), std::chrono::seconds(5));
    }

private:
    // Not owned: the keyring is made once and serves the tests that follow, so a test must leave
    // it unlocked.
    PrivateKeyring* m_keyring = nullptr;
};

TEST_F(KeyringSecureStorage, APlainFileIsSealedAndOpensAfterRestartButNotUnderAnotherKeyring)
{
    writePlain(R"({"device_safe_key":"a2V5","refresh_token":"secret-token"})");
    EXPECT_EQ(settle(open(keys())->read(QStringLiteral("refresh_token"))),
        QStringLiteral("secret-token"));
    EXPECT_TRUE(bytesOf(data()).startsWith("VMSS"));
    EXPECT_TRUE(bytesOf(copy()).startsWith("VMSS"));
    // The next start reads the key back from the keyring.
    EXPECT_EQ(
        settle(open(keys())->read(QStringLiteral("device_safe_key"))), QStringLiteral("a2V5"));
    // The folder taken to another user's keyring, which holds a key of its own: it stays shut.
    const auto other = keys(QStringLiteral("Velmora test another user"));
    QTemporaryDir otherHome;
    FileSecureStorage otherOwn(otherHome.path(), other);
    // Without this write the other entry would be missing, and the check below would test an
    // absent key instead of a wrong one.
    settle(otherOwn.write(QStringLiteral("x"), QStringLiteral("y"))); // that keyring's own key
    const QByteArray sealed = bytesOf(data());
    const auto otherFolder = std::make_shared<FileSecureStorage>(folder(), other);
    EXPECT_TRUE(failsWithSecureStorage(otherFolder->read(QStringLiteral("device_safe_key"))));
    EXPECT_EQ(bytesOf(data()), sealed);
}

TEST_F(KeyringSecureStorage, ADeletedEntryFailsAndALockedKeyringFailsUntilUnlocked)
{
    settle(open(keys())->write(QStringLiteral("device_safe_key"), QStringLiteral("abc")));
    const QByteArray sealed = bytesOf(data());
    ASSERT_TRUE(sealed.startsWith("VMSS"));

    // A deleted entry: never a new key over the sealed file.
    const auto fresh = keys(QStringLiteral("Velmora test entry never written"));
    // An entry that was never written looks the same to the storage as one that was deleted: the
    // keyring answers, but without a key.
    EXPECT_TRUE(failsWithSecureStorage(open(fresh)->read(QStringLiteral("device_safe_key"))));
    EXPECT_EQ(bytesOf(data()), sealed);

    ASSERT_TRUE(keyring().lock());
    // An expectation that doesn't end the test on failure, so the unlock below still runs and
    // later tests don't find the shared keyring locked.
    EXPECT_TRUE(failsWithSecureStorage(open(keys())->read(QStringLiteral("device_safe_key"))));
    EXPECT_EQ(bytesOf(data()), sealed);
    ASSERT_TRUE(keyring().unlock());
    EXPECT_EQ(settle(open(keys())->read(QStringLiteral("device_safe_key"))), QStringLiteral("abc"));
}

} // namespace

} // namespace velmora
