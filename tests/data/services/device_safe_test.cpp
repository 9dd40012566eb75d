/*
 * Tests the installer that encrypts local boxes with a key held in secure storage. Installation
 * checks the stored key against sealed boxes already on disk, creates a key if there is neither
 * key nor sealed box, and moves clear boxes from the home directory into the safe. It ends as
 * sealed, migrated or unsealed, or throws a locked exception when sealed data exists that cannot
 * be opened. The sealed state belongs to the process, so tests call restart() to begin again. The
 * box files, the storage entries and that state are what the tests arrange and compare.
 */
#include "startup_test_support.h"

#include "box_store/crypto/box_aes_cipher.h"

using namespace velmora;
using namespace velmora::testing;
using box_store::BoxKey;
using box_store::BoxValue;

namespace {

// The stored form of a key made of one repeated byte. The size can be changed to produce a key of
// the wrong length.
QString base64Key(char fill, int size = 32)
{
    return QString::fromLatin1(QByteArray(size, fill).toBase64());
}

class DeviceSafeTest : public SafeTest {
public:
    // A sealed box "plays" written with the key of `fill`.
    void writeSealedBox(char fill)
    {
        // The same fill byte given to base64Key yields the matching stored key, and a different
        // one yields a key that must not open the box.
        const auto cipher = std::make_shared<box_store::BoxAesCipher>(QByteArray(32, fill));
        // The installer has not run yet at this point, so the safe directory has to be made by
        // hand.
        QDir().mkpath(safe());
        const auto box = engine().openBox(
            QStringLiteral("plays"), { .path = safe(), .encryptionCipher = cipher });
        box->put(BoxKey(QStringLiteral("a")), BoxValue(QStringLiteral("sealed")));
        // Closed so that the installer finds a finished file and no open handle.
        box->close();
    }
    void writeClearBox(const QString& name, std::vector<std::pair<QString, QString>> entries)
    {
        // Opened without path or cipher, so the box lands unencrypted in the home directory, where
        // the installer looks for boxes to move.
        const auto box = engine().openBox(name);
        for (const auto& [k, v] : entries)
            box->put(BoxKey(k), BoxValue(v));
        box->close();
    }
    QString lockedMessage()
    {
        // Runs an installation that should be refused and checks what the locked cases have in
        // common. If the expected exception does not come, the empty text fails the caller's
        // comparison.
        const auto error = failureOf<DeviceSafeLockedException>(installer().install());
        if (!error)
            return {};
        EXPECT_EQ(error->code(), QStringLiteral("DEVICE_SAFE_LOCKED"));
        EXPECT_EQ(error->severity(), ErrorSeverity::critical);
        EXPECT_EQ(error->category(), ErrorCategory::security);
        EXPECT_TRUE(error->isRecoverable());
        // A refusal must not leave the process marked as sealed, or later code would open boxes
        // without a working key.
        EXPECT_FALSE(DeviceSafe::isSealed());
        return error->message();
    }
};

TEST_F(DeviceSafeTest, FirstStartCreatesKeyAndSeals)
{
    EXPECT_EQ(settleMicrotasks(installer().install()), DeviceSafeOutcome::sealed);
    EXPECT_TRUE(DeviceSafe::isSealed());
    EXPECT_TRUE(QDir(safe()).exists());
    // Uses at(), so a missing entry throws instead of being created empty by the lookup.
    const QString stored = storage->entries.at(QString::fromLatin1(kDeviceSafeKeyEntry));
    // 32 key bytes take 44 characters in padded base64.
    EXPECT_EQ(stored.size(), 44);
    EXPECT_EQ(QByteArray::fromBase64(stored.toLatin1()).size(), 32);
    // A second installation in the same process changes nothing.
    storage->entries.clear();
    // The key entry is gone, yet no new one is written: once sealed, the call returns early with
    // the same outcome. A replacement key would not fit boxes sealed with the first.
    EXPECT_EQ(settleMicrotasks(installer().install()), DeviceSafeOutcome::sealed);
    EXPECT_TRUE(storage->entries.empty());
}

// Whenever a sealed box exists without a usable key, installation has to stop. Creating a key or
// clearing the safe would make the user's data unreadable for good, though the right key may still
// turn up.
TEST_F(DeviceSafeTest, LockedCasesKeepSafeAndKeyUntouched)
{
    struct Case {
        const char* name;
        std::function<void(DeviceSafeTest&)> arrange;
        QString message;
    };
    const std::vector<Case> cases = {
        { "box but no key", [](DeviceSafeTest& t) { t.writeSealedBox('\x01'); },
            QStringLiteral("Sealed boxes on disk but no device key in secure storage") },
        { "key of another device",
            [](DeviceSafeTest& t) {
                t.writeSealedBox('\x01');
                // Well formed and of the right length, so the mismatch shows only when the key is
                // tried on the box.
                t.storage->entries[QString::fromLatin1(kDeviceSafeKeyEntry)] = base64Key('\x02');
            },
            QStringLiteral("The device key does not open the sealed boxes") },
        { "16-byte key",
            [](DeviceSafeTest& t) {
                // The box is sealed with the same fill byte, so it is the length of 16 instead of
                // 32 that is refused, before the key is tried.
                t.writeSealedBox('\x01');
                t.storage->entries[QString::fromLatin1(kDeviceSafeKeyEntry)]
                    = base64Key('\x01', 16);
            },
            QStringLiteral("Sealed boxes on disk but the device key is unavailable: stored key "
                           "has 16 bytes") },
        { "not base64",
            [](DeviceSafeTest& t) {
                t.writeSealedBox('\x01');
                t.storage->entries[QString::fromLatin1(kDeviceSafeKeyEntry)]
                    = QStringLiteral("not*base64!");
            },
            QStringLiteral("Sealed boxes on disk but the device key is unavailable: stored key is "
                           "not base64") },
        { "storage unreadable",
            [](DeviceSafeTest& t) {
                t.writeSealedBox('\x01');
                t.storage->failReads = true;
            },
            QStringLiteral("Sealed boxes on disk but the device key is unavailable: secure "
                           "storage read failed") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an unsealed process, no safe and new storage; a box or a failing
        // read left by the previous case would change the message.
        restart();
        QDir(safe()).removeRecursively();
        storage = std::make_shared<MemorySecureStorage>();
        c.arrange(*this);
        // Taken after the arrangement, so a wrong or malformed key is part of what must remain.
        const auto before = storage->entries;
        EXPECT_EQ(lockedMessage(), c.message);
        EXPECT_EQ(storage->entries, before);
        EXPECT_TRUE(QFile::exists(safe() + QStringLiteral("/plays.box")));
    }
}

// The lock depends on box files, not on the directory: neither an existing safe nor a leftover
// lock file stops the creation of a key.
TEST_F(DeviceSafeTest, NotLockedWithoutSealedBoxes)
{
    // An empty safe, or one with other files only, plus no key: a key is created.
    for (const bool withLockFile : { false, true }) {
        SCOPED_TRACE(withLockFile);
        restart();
        storage = std::make_shared<MemorySecureStorage>();
        QDir(safe()).removeRecursively();
        QDir().mkpath(safe());
        if (withLockFile) {
            QFile lock(safe() + QStringLiteral("/plays.lock"));
            ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        }
        EXPECT_EQ(settleMicrotasks(installer().install()), DeviceSafeOutcome::sealed);
        // The single entry is the newly created key.
        EXPECT_EQ(storage->entries.size(), 1u);
    }
}

// A file of two bytes does not count against the key: this one is accepted although nothing was
// ever sealed with it, so a stub left on disk does not lock the user out.
TEST_F(DeviceSafeTest, EmptyBoxFilePassesAnyKey)
{
    QDir().mkpath(safe());
    QFile empty(safe() + QStringLiteral("/plays.box"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.write("ab");
    empty.close();
    storage->entries[QString::fromLatin1(kDeviceSafeKeyEntry)] = base64Key('\x09');
    EXPECT_EQ(settleMicrotasks(installer().install()), DeviceSafeOutcome::sealed);
}

// The counterpart to the locked cases. A matching key opens the box, and with no sealed boxes at
// stake a storage failure leads to unsealed operation instead of an exception.
TEST_F(DeviceSafeTest, RightKeyOpensAndUnreadableStorageWithoutBoxesStaysUnsealed)
{
    writeSealedBox('\x05');
    storage->entries[QString::fromLatin1(kDeviceSafeKeyEntry)] = base64Key('\x05');
    EXPECT_EQ(settleMicrotasks(installer().install()), DeviceSafeOutcome::sealed);
    EXPECT_EQ(DeviceSafe::openBox(engine(), QStringLiteral("plays"))
                  ->get(BoxKey(QStringLiteral("a")))
                  .toString(),
        QStringLiteral("sealed"));

    // Needed because an installation that follows a sealed one in the same process returns at
    // once.
    restart();
    QDir(safe()).removeRecursively();
    storage = std::make_shared<MemorySecureStorage>();
    storage->failReads = true;
    // Unlike sealed, this outcome is not final: the next call below tries again in the same
    // process.
    EXPECT_EQ(settleMicrotasks(installer().install()), DeviceSafeOutcome::unsealed);
    EXPECT_FALSE(DeviceSafe::isSealed());
    storage->failReads = false;
    // Reading now works and finds no key, but the new one cannot be saved. Sealing with it would
    // lock the data at the next start, so the boxes stay clear.
    storage->failWrites = true;
    EXPECT_EQ(settleMicrotasks(installer().install()), DeviceSafeOutcome::unsealed);
}

// The box plays exists on both sides and settings only in clear, so both merging and plain moving
// are covered. For a key present in both, the sealed value stays; entries found only in the clear
// box are added.
TEST_F(DeviceSafeTest, ClearBoxesMoveInAndSealedEntriesWin)
{
    writeClearBox(
        QStringLiteral("settings"), { { QStringLiteral("theme"), QStringLiteral("dark") } });
    writeClearBox(QStringLiteral("plays"),
        { { QStringLiteral("a"), QStringLiteral("clear") },
            { QStringLiteral("b"), QStringLiteral("only clear") } });
    writeSealedBox('\x05');
    storage->entries[QString::fromLatin1(kDeviceSafeKeyEntry)] = base64Key('\x05');

    EXPECT_EQ(settleMicrotasks(installer().install()), DeviceSafeOutcome::migrated);
    // The clear files have to go, otherwise readable copies would remain beside the sealed ones.
    EXPECT_FALSE(QFile::exists(home() + QStringLiteral("/settings.box")));
    EXPECT_FALSE(QFile::exists(home() + QStringLiteral("/plays.box")));
    const auto plays = DeviceSafe::openBox(engine(), QStringLiteral("plays"));
    EXPECT_EQ(plays->get(BoxKey(QStringLiteral("a"))).toString(), QStringLiteral("sealed"));
    EXPECT_EQ(plays->get(BoxKey(QStringLiteral("b"))).toString(), QStringLiteral("only clear"));
    EXPECT_EQ(DeviceSafe::openBox(engine(), QStringLiteral("settings"))
                  ->get(BoxKey(QStringLiteral("theme")))
                  .toString(),
        QStringLiteral("dark"));
    // The moved boxes are really sealed: a plain engine cannot read them with another key.
    restart();
    // The wrong key is tried as well, since a file left unencrypted might otherwise pass with the
    // right one.
    EXPECT_FALSE(DeviceSafeInstaller::keyOpensSealedBoxes(QByteArray(32, '\x06'), safe()));
    EXPECT_TRUE(DeviceSafeInstaller::keyOpensSealedBoxes(QByteArray(32, '\x05'), safe()));
}

// A box already open with its own value type must not block the move. The installer closes that
// handle, so code still holding it has to open the box again through the safe.
TEST_F(DeviceSafeTest, AClearBoxOpenForARecordTypeIsClosedAndMovedIn)
{
    const auto open = engine().openBox(QStringLiteral("strategy_groups"),
        { .path = home(),
            .encryptionCipher = nullptr,
            .valueType = QStringLiteral("StrategyGroup") });
    // Written but not closed by the test, so the entry must survive the closing done by the
    // installer.
    open->put(BoxKey(QStringLiteral("g")), BoxValue(QStringLiteral("folder")));

    EXPECT_EQ(settleMicrotasks(installer().install()), DeviceSafeOutcome::migrated);
    EXPECT_FALSE(open->isOpen());
    EXPECT_FALSE(QFile::exists(home() + QStringLiteral("/strategy_groups.box")));
    EXPECT_EQ(DeviceSafe::openBox(engine(), QStringLiteral("strategy_groups"))
                  ->get(BoxKey(QStringLiteral("g")))
                  .toString(),
        QStringLiteral("folder"));
}

// Reset is the way out of the locked state, so it has to finish whatever it finds: safe and key,
// nothing at all, or storage that refuses deletion.
TEST_F(DeviceSafeTest, ResetDeletesSafeAndKeyEvenWhenKeyIsGone)
{
    writeSealedBox('\x01');
    storage->entries[QString::fromLatin1(kDeviceSafeKeyEntry)] = base64Key('\x01');
    settleMicrotasks(installer().reset());
    EXPECT_FALSE(QDir(safe()).exists());
    EXPECT_TRUE(storage->entries.empty());
    settleMicrotasks(installer().reset()); // nothing left: still completes
    storage->failDeletes = true;
    settleMicrotasks(installer().reset()); // a key-store failure is ignored
    // After a reset, installation starts afresh with a new key and is not reported as locked.
    EXPECT_EQ(settleMicrotasks(installer().install()), DeviceSafeOutcome::sealed);
}

// The reason text reappears in the locked message, so its wording matters beyond logging. A cause,
// if given, follows in parentheses.
TEST(DeviceSafeKeyUnavailable, TextForm)
{
    EXPECT_EQ(DeviceSafeKeyUnavailable(QStringLiteral("stored key has 16 bytes")).toString(),
        QStringLiteral("DeviceSafeKeyUnavailable: stored key has 16 bytes"));
    EXPECT_EQ(DeviceSafeKeyUnavailable(QStringLiteral("secure storage read failed"),
                  ErrorCause::of(QStringLiteral("locked")))
                  .toString(),
        QStringLiteral("DeviceSafeKeyUnavailable: secure storage read failed (locked)"));
    EXPECT_EQ(toString(DeviceSafeOutcome::migrated), QStringLiteral("DeviceSafeOutcome.migrated"));
}

} // namespace
