/*
 * Checks the local side of updating: the saved state record, the comparison of versions, the
 * detection of a folder install and the updater's argument lists. The state tests go from reading
 * raw bytes, over the JSON round trip, to the store, whose asynchronous edits need the event loop
 * pumped. Install detection runs on real folder trees in a temporary directory, and only the write
 * probe is replaced. The tests share no state, so they can run in any order.
 */
#include "core/semantic_version.h"
#include "data/services/update/update_state.h"
#include "data/services/update/update_test_support.h"
#include "data/services/update/velopack_layout.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(UpdateStateFile, UnreadableFilesReadAsTheEmptyRecord)
{
    // Text that is no JSON object gives the default record. Inside an object the damage stays
    // local: a bad field falls back to its default and its neighbours are kept. The staged object
    // lacks some of its members, so it is dropped whole rather than half filled.
    const struct {
        const char* bytes;
        UpdateStateRecord expected;
    } cases[] = {
        { "[]", {} },
        { "null", {} },
        { "not json", {} },
        { "\xFF\xFE", {} },
        { R"({"staged": {"version": "2.0.0", "sha256": "a", "size": 1}})", {} },
        { R"({"betaChannel": null, "minimumSupportedVersion": "1.0.0"})",
            [] {
                // The null betaChannel reads as false, and the minimum version beside it survives.
                UpdateStateRecord r;
                r.minimumSupportedVersion = QStringLiteral("1.0.0");
                return r;
            }() },
        { R"({"lastCheckAtMs": 1234.9})",
            [] {
                UpdateStateRecord r;
                // The fraction is cut off, not rounded: 1234.9 gives 1234.
                r.lastCheckAtMs = 1234;
                return r;
            }() },
        { R"({"betaChannel": true, "whatsNew": {"version": "2.0.0"}})",
            [] {
                UpdateStateRecord r;
                r.betaChannel = true;
                // The second member is optional, so its absence does not discard the entry.
                r.whatsNew = WhatsNew { QStringLiteral("2.0.0"), std::nullopt };
                return r;
            }() },
    };
    for (const auto& c : cases)
        EXPECT_EQ(readUpdateStateRecord(QByteArray(c.bytes)), c.expected) << c.bytes;
}

TEST(UpdateStateFile, RoundTripsEveryFieldAndWritesAllKeys)
{
    // Sets every field to something other than its default. A field that the writer or the reader
    // forgot would come back as the default and break the comparison. A new field belongs here
    // too.
    UpdateStateRecord full;
    full.lastAcceptedGeneratedAt = QStringLiteral("2026-12-01T10:00:00Z");
    full.minimumSupportedVersion = QStringLiteral("1.0.0");
    full.staged = StagedUpdate { QStringLiteral("2.0.0"), QStringLiteral("/p/V.nupkg"),
        QString(64, u'a'), 42, QStringLiteral("# Notes") };
    full.pendingApply
        = PendingApply { QStringLiteral("1.0.0"), QStringLiteral("2.0.0"), std::nullopt };
    full.whatsNew = WhatsNew { QStringLiteral("1.5.0"), QStringLiteral("n") };
    full.dismissedVersion = QStringLiteral("1.9.0");
    // Larger than 32 bits can hold, so a narrowing on the way through JSON would show.
    full.lastCheckAtMs = 1'700'000'000'000;
    full.betaChannel = true;
    EXPECT_EQ(readUpdateStateRecord(QByteArray::fromStdString(dumpJson(full.toJson()))), full);
    // Compares text, not values: unset fields are written as null instead of being left out, and
    // the order of the keys is fixed.
    EXPECT_EQ(dumpJson(UpdateStateRecord {}.toJson()),
        R"({"lastAcceptedGeneratedAt":null,"minimumSupportedVersion":null,"staged":null,)"
        R"("pendingApply":null,"whatsNew":null,"dismissedVersion":null,"lastCheckAtMs":null,)"
        R"("betaChannel":false})");
}

TEST(UpdateStateStore, CreatesOnFirstUpdateAndSerialisesEdits)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("support/updates"));
    UpdateStateStore store(folder);
    const Task<UpdateStateRecord> empty = store.load();
    ASSERT_TRUE(testing::pumpUntil(empty));
    EXPECT_EQ(empty.result(), UpdateStateRecord {});
    // Loading alone must not create the folder; only an update does.
    EXPECT_FALSE(QFileInfo::exists(folder));
    // This edit is not awaited before the next one is queued. The second edit still sees the
    // version set here, so edits run one after the other, each on the result of the one before.
    const Task<UpdateStateRecord> first = store.update([](UpdateStateRecord r) {
        r.dismissedVersion = QStringLiteral("1.0.0");
        return r;
    });
    const Task<UpdateStateRecord> second = store.update([](UpdateStateRecord r) {
        r.betaChannel = true;
        EXPECT_EQ(r.dismissedVersion, QStringLiteral("1.0.0"));
        return r;
    });
    // Waiting for the second edit is enough, as the first has to finish before it.
    ASSERT_TRUE(testing::pumpUntil(second));
    EXPECT_TRUE(second.result().betaChannel);
    EXPECT_EQ(second.result().dismissedVersion, QStringLiteral("1.0.0"));
    EXPECT_TRUE(QFileInfo::exists(store.filePath()));
    // No temporary file may remain once an update is done.
    EXPECT_FALSE(QFileInfo::exists(store.filePath() + QStringLiteral(".tmp")));
    // A damaged file resets everything, and the next edit writes a whole record.
    ASSERT_TRUE(testing::writeFile(store.filePath(), "{broken"));
    const Task<UpdateStateRecord> repaired = store.update([](UpdateStateRecord r) {
        r.lastCheckAtMs = 5;
        return r;
    });
    ASSERT_TRUE(testing::pumpUntil(repaired));
    // Reads the file directly, past the store, to see what is really on disk.
    QFile file(store.filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Starts from a default record: the dismissed version and the beta flag of the earlier edits
    // must be gone. The store therefore reads the file again for this edit instead of using a
    // remembered record.
    UpdateStateRecord expected;
    expected.lastCheckAtMs = 5;
    EXPECT_EQ(readUpdateStateRecord(file.readAll()), expected);
}

TEST(VersionRules, PrecedenceAndParsing)
{
    // The sign is that of a compared with b. Build numbers after "+" do not count, beta.2 comes
    // before beta.10 because numeric parts compare as numbers, a pre-release comes before its
    // release, and outer spaces are ignored.
    const struct {
        const char* a;
        const char* b;
        int sign;
    } order[] = { { "1.2.3", "1.2.3+5", 0 }, { "1.2.3+7", "1.2.3+9", 0 },
        { "1.2.3-beta.2", "1.2.3-beta.10", -1 }, { "1.2.3-beta", "1.2.3", -1 },
        { "1.2.3-alpha", "1.2.3-alpha.1", -1 }, { "1.2.3-alpha.1", "1.2.3-alpha.beta", -1 },
        { "2.0.0", "1.99.99", 1 }, { " 1.0.0 ", "1.0.0", 0 } };
    for (const auto& c : order) {
        const auto a = tryParseVersion(QString::fromLatin1(c.a));
        const auto b = tryParseVersion(QString::fromLatin1(c.b));
        ASSERT_TRUE(a && b) << c.a << " " << c.b;
        const int r = compareVersions(*a, *b);
        // Reduces the result to -1, 0 or 1, so that only its sign matters: 7 gives 1 - 0 = 1, and
        // -7 gives 0 - 1 = -1.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
    // The last entry has the right form, but its first number does not fit in 64 bits; it must be
    // refused, not wrapped.
    for (const char* bad : { "1.2", "v1.2.3", "dev", "", "1.2.3.4", "99999999999999999999.0.0" })
        EXPECT_EQ(tryParseVersion(QString::fromLatin1(bad)), std::nullopt) << bad;
    EXPECT_EQ(tryParseVersion(std::nullopt), std::nullopt);
    EXPECT_TRUE(isSameVersion(QStringLiteral("1.2.3+1"), QStringLiteral(" 1.2.3 ")));
    // Text that is no version equals nothing, not even itself.
    EXPECT_FALSE(isSameVersion(QStringLiteral("dev"), QStringLiteral("dev")));
    EXPECT_FALSE(isSameVersion(QStringLiteral("1.2"), QStringLiteral("1.2.0")));
}

// Probes that answer as a test says: the tests run as root, where every folder is writable.
class FakeProbe final : public IoFileProbe {
public:
    bool writable = true;
    bool canWrite(const QString&) const override { return writable; }
};

TEST(VelopackLocator, RecognisesTheFolderInstall)
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("Velmora"));
    const struct {
        const char* what;
        const char* currentName;
        const char* manifest; // null: no sq.version
        bool updater;
        bool writable;
        std::optional<bool> located; // none: not located; else writable
    } cases[] = {
        { "plain", "current", "<id>Velmora</id><version>1.0.0</version>", true, true, true },
        { "any case", "Current", "<id> Velmora </id>", true, true, true },
        { "no id element", "current", "<version>1.0.0</version>", true, true, true },
        { "other application", "current", "<id>Other</id>", true, true, std::nullopt },
        { "no manifest", "current", nullptr, true, true, std::nullopt },
        { "no updater", "current", "<id>Velmora</id>", false, true, std::nullopt },
        { "not in current", "build", "<id>Velmora</id>", true, true, std::nullopt },
        { "unwritable root", "current", "<id>Velmora</id>", true, false, false },
    };
    // Gives each row its own folder, Velmora0, Velmora1 and so on, so that an updater or manifest
    // left by an earlier row cannot make a later one pass.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString base = root + QString::number(n++);
        const QString current = base + QLatin1Char('/') + QString::fromLatin1(c.currentName);
        QDir().mkpath(current);
        ASSERT_TRUE(testing::writeFile(current + QStringLiteral("/velmora"), "app"));
        if (c.manifest) {
            ASSERT_TRUE(testing::writeFile(current + QStringLiteral("/sq.version"), c.manifest));
        }
        if (c.updater) {
            // The updater lies beside the "current" folder, not inside it.
            ASSERT_TRUE(testing::writeFile(base + QStringLiteral("/Update"), "updater"));
        }
        auto probe = std::make_shared<FakeProbe>();
        probe->writable = c.writable;
        const VelopackLocator locator(probe);
        const std::optional<VelopackInstall> found
            = locator.locate(current + QStringLiteral("/velmora"));
        // Stops the test on a mismatch, so that past the check below both optionals hold a value
        // and can be read.
        ASSERT_EQ(found.has_value(), c.located.has_value());
        if (!found)
            continue;
        // An install in an unwritable folder is still found; it is only marked as not writable.
        EXPECT_EQ(found->writable, *c.located);
        EXPECT_EQ(found->paths.host, VelopackHost::linuxFolder);
        EXPECT_EQ(found->paths.updateExe, base + QStringLiteral("/Update"));
        // The test never creates this folder, so finding an install does not depend on it.
        EXPECT_EQ(found->paths.packagesDir, base + QStringLiteral("/packages"));
        EXPECT_EQ(found->paths.writableRoots, QStringList { base });
    }
    // The real probe creates and deletes its file.
    EXPECT_TRUE(IoFileProbe().canWrite(dir.path()));
    // A missing folder counts as not writable.
    EXPECT_FALSE(IoFileProbe().canWrite(dir.filePath(QStringLiteral("missing"))));
    // The probe's file name begins with a dot. Without the Hidden filter the listing would skip a
    // file left behind, and the check could not fail.
    EXPECT_EQ(QDir(dir.path())
                  .entryList(QStringList { QStringLiteral(".velmora-write-*") },
                      QDir::Hidden | QDir::Files),
        QStringList());
}

TEST(UpdaterCommandLines, ApplyAndPatch)
{
    // True leaves the restart on; false adds "--norestart" at the end. The process id is passed as
    // decimal text.
    EXPECT_EQ(applyArguments(QStringLiteral("/p/V.nupkg"), true, 42),
        (QStringList { "apply", "--package", "/p/V.nupkg", "--waitPid", "42", "--silent" }));
    EXPECT_EQ(applyArguments(QStringLiteral("/p/V.nupkg"), false, 42),
        (QStringList {
            "apply", "--package", "/p/V.nupkg", "--waitPid", "42", "--silent", "--norestart" }));
    EXPECT_EQ(patchArguments(QStringLiteral("o"), QStringLiteral("d"), QStringLiteral("x")),
        (QStringList { "patch", "--old", "o", "--delta", "d", "--output", "x" }));
}

} // namespace
} // namespace velmora
