/*
 * Runs AppUpdateService from a signed feed to the hand-over to the updater, against a local feed
 * server, generated packages and the real patch step; only the start of the updater is replaced by
 * a recorder. Most service tests publish assets, call check() to run checkAndStage, and then read
 * the state record from the store that the service also uses. Applying and reconciling work on
 * that record, whose staged entry and pending note say how far an update has come. Clock, process
 * id and running version are injected, so outcomes can be compared as fixed texts. Reading a
 * version out of package bytes is tested separately at the end.
 */
#include "data/services/update/app_update_service.h"
#include "data/services/update/update_downloader.h"
#include "data/services/update/update_failure.h"
#include "data/services/update/update_feed_client.h"
#include "data/services/update/update_test_support.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace velmora {
namespace {

using testing::UpdateFeedServer;

// Goes into both the client's trusted keys and the published manifests, so the two name the same
// key.
const QString keyId = QStringLiteral("k2026");

// Runs the real patch step and records the hand-offs instead of starting the updater.
class RecordingLauncher final : public UpdaterLauncher {
public:
    Task<void> apply(QString packagePath, bool restart, QString updateExe, qint64 waitPid) override
    {
        // Recorded before the failure below is thrown, so a failed attempt counts as an entry too.
        // The text is built by the real applyArguments, which lets tests check the updater's whole
        // command line.
        applied.append(applyArguments(packagePath, restart, waitPid).join(QLatin1Char(' ')));
        updaters.append(updateExe);
        // Thrown inside a coroutine, so the error ends up in the returned task and not at the
        // call.
        if (failApply)
            throw UpdateFailure(UpdateStage::apply, QStringLiteral("No such file or directory"));
        co_return;
    }
    Task<bool> patch(
        QString deltaPath, QString oldFullPath, QString outputPath, QString updateExe) override
    {
        // Counted before the real step runs, so a step that fails is counted as well.
        ++patches;
        return m_real.patch(deltaPath, oldFullPath, outputPath, updateExe);
    }
    QStringList applied;
    QStringList updaters;
    int patches = 0;
    bool failApply = false;

private:
    ProcessUpdaterLauncher m_real;
};

// Turns a finished task into one line of text, so that a test can compare success and failure in
// the same way. Any outcome other than a staged package reads as "up to date".
QString outcomeText(const Task<UpdateCheckOutcome>& task)
{
    if (const auto error = task.error()) {
        return testing::failureText(error);
    }
    // get_if gives null when the variant holds another alternative, so no exception is needed to
    // tell them apart.
    if (const auto* staged = std::get_if<CheckStaged>(&task.result()))
        return QStringLiteral("staged ") + staged->staged.version + QLatin1Char(' ')
            + QFileInfo(staged->staged.path).fileName();
    return QStringLiteral("up to date");
}

class AppUpdateServiceTest : public ::testing::Test {
protected:
    // Lays out an installed application: current/ with the program and its sq.version, packages/
    // beside it, and the updater at the root. makeService comes last because it uses the root, key
    // pair, launcher and store set up before it.
    void SetUp() override
    {
        m_root = m_dir.filePath(QStringLiteral("Velmora"));
        QDir().mkpath(m_root + QStringLiteral("/current"));
        QDir().mkpath(packages());
        testing::writeFile(m_root + QStringLiteral("/current/velmora"), "app");
        testing::writeFile(m_root + QStringLiteral("/current/sq.version"), "<id>Velmora</id>");
        // A link to the updater named by the build, so patch steps can run the real program. The
        // service must hand on the path of this link, which the apply test checks.
        QFile::link(QStringLiteral(VELMORA_UPDATER_EXE), m_root + QStringLiteral("/Update"));
        m_pair = generateEd25519KeyPair();
        m_launcher = std::make_shared<RecordingLauncher>();
        // Kept outside the install folder, so clearing packages/ in a test does not touch the
        // saved state.
        m_store = std::make_shared<UpdateStateStore>(m_dir.filePath(QStringLiteral("state")));
        makeService(true);
    }

    // Can be called again within a test: the new service uses the same server, key pair, launcher
    // and store, so published feeds and saved state carry over. With installed false the program's
    // path lies outside the layout, and the locator finds no install.
    void makeService(bool installed)
    {
        AppUpdateService::Parts parts;
        parts.locator = std::make_shared<const VelopackLocator>();
        parts.feedClient = std::make_shared<UpdateFeedClient>(
            QUrl(m_server.url()), testing::trustOf(keyId, m_pair));
        parts.downloader = std::make_shared<UpdateDownloader>();
        parts.launcher = m_launcher;
        parts.stateStore = m_store;
        // Reads the member at each call, so a test can change the running version without building
        // a new service.
        parts.runningVersion = [this] { return m_running; };
        // A fixed clock; the saved time of the last check is compared with this very value.
        parts.nowMs = [] { return int64_t(1'800'000'000'000); };
        parts.processId = [] { return qint64(4242); };
        const QString executable = installed ? m_root + QStringLiteral("/current/velmora")
                                             : m_dir.filePath(QStringLiteral("velmora"));
        // Captures the path by value, because the local variable is gone by the time the service
        // calls this.
        parts.locate
            = [executable](const VelopackLocator& locator) { return locator.locate(executable); };
        m_service = std::make_unique<AppUpdateService>(std::move(parts));
    }

    QString packages() const { return m_root + QStringLiteral("/packages"); }

    // Publishes `assets` (with their bytes served under their names) on `channel`.
    void publish(const std::vector<std::pair<UpdateAsset, QByteArray>>& assets,
        const QString& channel = QStringLiteral("linux"),
        const QString& generatedAt = QStringLiteral("2026-12-01T10:00:00Z"))
    {
        UpdateFeed feed;
        for (const auto& [asset, bytes] : assets) {
            feed.assets.push_back(asset);
            m_server.set(channel + QLatin1Char('/') + asset.fileName, { 200, bytes });
        }
        // Serialised once: the manifest is made from the same bytes that are served as the release
        // list, so the two cannot differ.
        const QByteArray releases = testing::bytesOf(feed.toJson());
        testing::publish(m_server, channel,
            testing::signChannel(m_pair,
                testing::bytesOf(testing::manifestJson(channel, releases, keyId, generatedAt)),
                releases));
    }

    // Gives "pending" when the task does not finish within the limit, so an unfinished result is
    // not read and the comparison in the test fails with a clear text.
    QString check()
    {
        const Task<UpdateCheckOutcome> done = m_service->checkAndStage([](double) {});
        if (!testing::pumpUntil(done, 30000))
            return QStringLiteral("pending");
        return outcomeText(done);
    }

    // Loads the state again on each call, so tests see what was last saved and not an earlier
    // copy.
    UpdateStateRecord record()
    {
        const Task<UpdateStateRecord> loaded = m_store->load();
        testing::pumpUntil(loaded);
        return loaded.result();
    }

    // Asserts only that the task finished; one that finished with an error passes too. Tests that
    // care look at the record, the launcher or the task's error. A failed assertion returns from
    // this helper, not from the calling test.
    template<typename T> void run(Task<T> task) { ASSERT_TRUE(testing::pumpUntil(task, 30000)); }

    // Sorted by name, so it can be compared with a fixed list.
    QStringList packageFiles() const { return QDir(packages()).entryList(QDir::Files, QDir::Name); }

    // Members are destroyed in reverse order: the service goes before the store, launcher and
    // server it uses, and the folder is removed after them.
    QTemporaryDir m_dir;
    QString m_root;
    UpdateFeedServer m_server;
    Ed25519KeyPair m_pair;
    std::shared_ptr<RecordingLauncher> m_launcher;
    std::shared_ptr<UpdateStateStore> m_store;
    std::unique_ptr<AppUpdateService> m_service;
    QString m_running = QStringLiteral("1.0.0");
};

// Version 1.0.0, 1.1.0 and 1.2.0 of a small application; the full packages carry a large file
// that the deltas leave alone, so that the deltas are much smaller.
struct Releases {
    // Each delta describes one step: delta110 changes velmora and removes old.txt, delta120
    // changes velmora and adds new.txt. Applied in this order to full100 they give the entries of
    // full120; big.bin comes from the base.
    QByteArray full100, full110, full120, delta110, delta120;
    Releases()
    {
        // Bytes that do not compress, so that the full packages stay large.
        QByteArray large;
        // The fixed seed gives the same bytes on every run.
        std::mt19937 random(7);
        for (int i = 0; i < 40000; ++i)
            large.append(char(random() & 0xFF));
        full100 = testing::makePackage(QStringLiteral("1.0.0"),
            { { "velmora", "v1.0.0" }, { "assets/big.bin", large }, { "old.txt", "gone later" } });
        full110 = testing::makePackage(
            QStringLiteral("1.1.0"), { { "velmora", "v1.1.0" }, { "assets/big.bin", large } });
        full120 = testing::makePackage(QStringLiteral("1.2.0"),
            { { "velmora", "v1.2.0" }, { "assets/big.bin", large }, { "new.txt", "n" } });
        // Files are named relative to lib/app, but removed entries by their full path in the
        // package. The last argument marks the package as a delta.
        delta110 = testing::makePackage(
            QStringLiteral("1.1.0"), { { "velmora", "v1.1.0" } }, { "lib/app/old.txt" }, true);
        delta120 = testing::makePackage(
            QStringLiteral("1.2.0"), { { "velmora", "v1.2.0" }, { "new.txt", "n" } }, {}, true);
    }
    // Pairs the feed entry with the bytes to serve. Size and digest are worked out from the bytes
    // passed in, so the entry matches them even when they are deliberately bad.
    std::pair<UpdateAsset, QByteArray> full(const char* version, const QByteArray& bytes) const
    {
        const QString v = QString::fromLatin1(version);
        return { testing::assetOf(
                     v, UpdateAssetType::full, AppUpdateService::fullPackageName(v), bytes),
            bytes };
    }
    // Such a delta passes the download check even with broken content, so the failure shows up
    // only in the patch step.
    std::pair<UpdateAsset, QByteArray> delta(const char* version, const QByteArray& bytes) const
    {
        const QString v = QString::fromLatin1(version);
        return { testing::assetOf(v, UpdateAssetType::delta,
                     QStringLiteral("Velmora-") + v + QStringLiteral("-delta.nupkg"), bytes),
            bytes };
    }
};

TEST_F(AppUpdateServiceTest, TwoDeltaStepsRebuildTheNewestFullPackage)
{
    const Releases r;
    // The full package of the running version has to be on disk first, as the deltas are applied
    // on top of it.
    ASSERT_TRUE(testing::writeFile(
        QDir(packages()).filePath(AppUpdateService::fullPackageName("1.0.0")), r.full100));
    publish({ r.full("1.1.0", r.full110), r.full("1.2.0", r.full120), r.delta("1.1.0", r.delta110),
        r.delta("1.2.0", r.delta120) });
    EXPECT_EQ(check(), QStringLiteral("staged 1.2.0 Velmora-1.2.0-full.nupkg"));
    // One step from 1.0.0 to 1.1.0 and one from there to 1.2.0.
    EXPECT_EQ(m_launcher->patches, 2);
    EXPECT_EQ(m_server.requests(QStringLiteral("linux/Velmora-1.2.0-full.nupkg")), 0);
    EXPECT_EQ(m_server.requests(QStringLiteral("linux/Velmora-1.2.0-delta.nupkg")), 1);
    const UpdateStateRecord state = record();
    ASSERT_TRUE(state.staged);
    // Compared with the file on disk and not with full120: the rebuilt zip holds the same entries
    // but may differ in its bytes.
    EXPECT_EQ(state.staged->sha256, UpdateDownloader::digestOf(state.staged->path));
    EXPECT_EQ(state.lastAcceptedGeneratedAt, QStringLiteral("2026-12-01T10:00:00Z"));
    EXPECT_EQ(state.lastCheckAtMs, int64_t(1'800'000'000'000));
    const QMap<QString, QByteArray> entries = testing::zipEntries(state.staged->path);
    // Shows both steps at work: old.txt is gone through the first delta, new.txt came with the
    // second, and big.bin was carried over from the base.
    EXPECT_EQ(entries.keys(),
        (QStringList {
            "Velmora.nuspec", "lib/app/assets/big.bin", "lib/app/new.txt", "lib/app/velmora" }));
    EXPECT_EQ(entries.value("lib/app/velmora"), QByteArray("v1.2.0"));
    EXPECT_EQ(packageVersionOf(state.staged->path), QStringLiteral("1.2.0"));
    // The base and the staged package stay; the deltas and the steps are swept.
    EXPECT_EQ(
        packageFiles(), (QStringList { "Velmora-1.0.0-full.nupkg", "Velmora-1.2.0-full.nupkg" }));
}

TEST_F(AppUpdateServiceTest, EachReasonToSkipTheDeltasDownloadsTheFullPackage)
{
    const Releases r;
    const QByteArray notAZip(200, 'z');
    // Offered as the 1.2.0 delta, but its own version says 1.1.5, so the patch succeeds and only
    // the check of the result can reject it.
    const QByteArray wrongVersion
        = testing::makePackage(QStringLiteral("1.1.5"), { { "velmora", "v1.2.0" } }, {}, true);
    // The count of patches tells where the deltas were given up: 0 means before any step, 1 means
    // after the first one ran. With 1.1.0 in the feed two deltas are needed, so a missing 1.1.0
    // delta leaves a gap. Where the feed lists only 1.2.0, its one delta is the whole way from
    // 1.0.0.
    const struct {
        const char* what;
        bool baseOnDisk;
        std::vector<std::pair<UpdateAsset, QByteArray>> assets;
        int patches;
    } cases[] = {
        { "no base on disk", false,
            { r.full("1.1.0", r.full110), r.full("1.2.0", r.full120), r.delta("1.1.0", r.delta110),
                r.delta("1.2.0", r.delta120) },
            0 },
        { "a delta missing", true,
            { r.full("1.1.0", r.full110), r.full("1.2.0", r.full120),
                r.delta("1.2.0", r.delta120) },
            0 },
        { "a delta without a digest", true,
            { r.full("1.1.0", r.full110), r.full("1.2.0", r.full120),
                [&] {
                    // Built by a lambda called on the spot, so only this case's copy of the delta
                    // is altered.
                    auto d = r.delta("1.1.0", r.delta110);
                    d.first.sha256.reset();
                    return d;
                }(),
                r.delta("1.2.0", r.delta120) },
            0 },
        { "a patch step fails", true,
            { r.full("1.1.0", r.full110), r.full("1.2.0", r.full120), r.delta("1.1.0", notAZip),
                r.delta("1.2.0", r.delta120) },
            1 },
        { "the result names another version", true,
            { r.full("1.2.0", r.full120), r.delta("1.2.0", wrongVersion) }, 1 },
        { "another package id's delta", true,
            { r.full("1.2.0", r.full120),
                [&] {
                    auto d = r.delta("1.2.0", r.delta120);
                    d.first.packageId = QStringLiteral("Other");
                    return d;
                }() },
            0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with an empty folder. Otherwise the 1.2.0 package staged by the case
        // before would be reused without a request, and the base would still be there for a case
        // that needs it missing.
        QDir(packages()).removeRecursively();
        QDir().mkpath(packages());
        m_launcher->patches = 0;
        if (c.baseOnDisk) {
            ASSERT_TRUE(testing::writeFile(
                QDir(packages()).filePath(AppUpdateService::fullPackageName("1.0.0")), r.full100));
        }
        // The server counts over the whole test, so only the difference within one case is
        // checked.
        const int before = m_server.requests(QStringLiteral("linux/Velmora-1.2.0-full.nupkg"));
        publish(c.assets);
        EXPECT_EQ(check(), QStringLiteral("staged 1.2.0 Velmora-1.2.0-full.nupkg"));
        EXPECT_EQ(m_launcher->patches, c.patches);
        EXPECT_EQ(m_server.requests(QStringLiteral("linux/Velmora-1.2.0-full.nupkg")), before + 1);
        // Here the file was downloaded and not rebuilt, so its digest must equal that of the
        // published bytes.
        EXPECT_EQ(record().staged->sha256, sha256Hex(r.full120));
        // A chain that stops half way must not leave its intermediate files behind.
        for (const QString& name : packageFiles())
            EXPECT_FALSE(name.endsWith(QStringLiteral(".tmp"))) << name.toStdString();
    }
}

TEST_F(AppUpdateServiceTest, ChecksThatStageNothing)
{
    const Releases r;
    // The first of two equal newest versions wins.
    auto first = r.full("1.2.0", r.full120);
    // Same version, bytes and digest under another file name, so the staged name shows which entry
    // was picked.
    auto second = first;
    second.first.fileName = QStringLiteral("Velmora-1.2.0-second.nupkg");
    publish({ r.full("1.1.0", r.full110), first, second });
    EXPECT_EQ(check(), QStringLiteral("staged 1.2.0 Velmora-1.2.0-full.nupkg"));
    // Running the newest: up to date, and the staged package is cleared.
    m_running = QStringLiteral("1.2.0");
    // The feed is unchanged; only the running version moved, which the service reads anew at each
    // check.
    EXPECT_EQ(check(), QStringLiteral("up to date"));
    EXPECT_EQ(record().staged, std::nullopt);
    // A version that does not parse fails before any request.
    const int requests = m_server.totalRequests();
    m_running = QStringLiteral("dev");
    EXPECT_EQ(check(), QStringLiteral("UpdateFailure(check: version dev)"));
    // An equal count proves that the version was parsed before the feed was asked for.
    EXPECT_EQ(m_server.totalRequests(), requests);
    // An asset without a digest fails before any transfer.
    m_running = QStringLiteral("1.0.0");
    auto bare = r.full("1.2.0", r.full120);
    bare.first.sha256.reset();
    publish({ bare });
    // Removes the package staged earlier, so no file on disk could stand in for the download.
    QDir(packages()).removeRecursively();
    EXPECT_EQ(
        check(), QStringLiteral("UpdateFailure(verify: Velmora-1.2.0-full.nupkg: no sha256)"));
    // The feed still offers the asset without a digest, but the missing install is reported first,
    // as a failure of the check stage.
    makeService(false);
    EXPECT_EQ(check(), QStringLiteral("UpdateFailure(check: not a Velopack install)"));
}

TEST_F(AppUpdateServiceTest, BetaChannelDropsTheReplayGuard)
{
    const Releases r;
    publish({ r.full("1.1.0", r.full110) }, QStringLiteral("linux"),
        QStringLiteral("2026-12-10T00:00:00Z"));
    EXPECT_EQ(check(), QStringLiteral("staged 1.1.0 Velmora-1.1.0-full.nupkg"));
    // Generated nine days before the list accepted on the other channel. If that time were kept
    // across the switch, this feed would count as a replay and be refused.
    publish({ r.full("1.2.0", r.full120) }, QStringLiteral("linux-beta"),
        QStringLiteral("2026-12-01T00:00:00Z"));
    run(m_service->setBetaChannel(true));
    // The package staged from the old channel is dropped by the switch itself, before the next
    // check.
    EXPECT_EQ(record().staged, std::nullopt);
    EXPECT_EQ(check(), QStringLiteral("staged 1.2.0 Velmora-1.2.0-full.nupkg"));
    // The one request shows that the check really went to the beta channel.
    EXPECT_EQ(m_server.requests(QStringLiteral("linux-beta/manifest.json")), 1);
}

TEST_F(AppUpdateServiceTest, ApplyHandsOverOnceAndRestoresOnAStartFailure)
{
    const Releases r;
    publish({ r.full("1.2.0", r.full120) });
    ASSERT_EQ(check(), QStringLiteral("staged 1.2.0 Velmora-1.2.0-full.nupkg"));
    // Copied out because a successful hand-over clears the staged entry; the later calls need the
    // same value again.
    const StagedUpdate staged = *record().staged;

    m_launcher->failApply = true;
    // Pumped directly instead of through run, since the task's error is looked at afterwards.
    const Task<void> failing = m_service->apply(true, staged);
    ASSERT_TRUE(testing::pumpUntil(failing));
    EXPECT_TRUE(failing.error());
    // After a failed start the record is as before: the package is staged again and no pending
    // note remains, so the update can be tried once more.
    EXPECT_EQ(record().staged, staged);
    EXPECT_EQ(record().pendingApply, std::nullopt);

    m_launcher->failApply = false;
    run(m_service->apply(false, staged));
    // Passing false for restart adds --norestart, and 4242 is the injected process id that the
    // updater waits for.
    EXPECT_EQ(m_launcher->applied.last(),
        QStringLiteral("apply --package ") + staged.path
            + QStringLiteral(" --waitPid 4242 --silent --norestart"));
    EXPECT_EQ(m_launcher->updaters.last(), m_root + QStringLiteral("/Update"));
    EXPECT_EQ(record().staged, std::nullopt);
    // The note holds the version left, the version aimed at and the notes, here none. Reconciling
    // reads it at a later start.
    EXPECT_EQ(record().pendingApply,
        (PendingApply { QStringLiteral("1.0.0"), QStringLiteral("1.2.0"), std::nullopt }));
    // The package was already handed over, so this call finishes without reaching the launcher.
    // The two entries are the failed attempt and the successful one.
    run(m_service->apply(true, staged));
    EXPECT_EQ(m_launcher->applied.size(), 2);
}

TEST_F(AppUpdateServiceTest, AnAlteredStagedPackageIsNeverHandedOver)
{
    const Releases r;
    publish({ r.full("1.2.0", r.full120) });
    ASSERT_EQ(check(), QStringLiteral("staged 1.2.0 Velmora-1.2.0-full.nupkg"));
    const StagedUpdate staged = *record().staged;
    QByteArray altered = r.full120;
    // Flips one bit and keeps the length, so a size check alone would not notice; only the digest
    // can.
    altered[10] = char(altered[10] ^ 1);
    ASSERT_TRUE(testing::writeFile(staged.path, altered));
    const Task<void> applying = m_service->apply(true, staged);
    ASSERT_TRUE(testing::pumpUntil(applying));
    try {
        std::rethrow_exception(applying.error());
    } catch (const UpdateFailure& failure) {
        EXPECT_EQ(
            failure.toString(), QStringLiteral("UpdateFailure(apply: staged package altered)"));
    }
    EXPECT_TRUE(m_launcher->applied.isEmpty());
    // The altered package is also dropped from the record, and no note is left that would later be
    // taken for an attempted update.
    EXPECT_EQ(record().staged, std::nullopt);
    EXPECT_EQ(record().pendingApply, std::nullopt);
}

TEST_F(AppUpdateServiceTest, ReconcileTable)
{
    // The file holds the 7 bytes "package", and the staged entry below gives exactly this size and
    // digest, so it counts as intact.
    const QString intact = QDir(packages()).filePath(QStringLiteral("Velmora-1.3.0-full.nupkg"));
    ASSERT_TRUE(testing::writeFile(intact, "package"));
    const StagedUpdate staged130 { QStringLiteral("1.3.0"), intact,
        sha256Hex(QByteArray("package")), 7, std::nullopt };
    // Points to the same intact file, so only the version, equal to the running one, can cause it
    // to be cleared.
    StagedUpdate staged120 = staged130;
    staged120.version = QStringLiteral("1.2.0");
    StagedUpdate gone = staged130;
    // Keeps the newer version and digest, but no file exists at the path.
    gone.path = QDir(packages()).filePath(QStringLiteral("missing.nupkg"));
    // Every case starts with these older notes; they are replaced only when an update is found to
    // be applied.
    const WhatsNew earlier { QStringLiteral("1.1.0"), QStringLiteral("old notes") };
    // With a pending note the running version decides: at or above the target means applied, below
    // it or an unreadable target means failed. For a target of 1.2.0, running 1.3.0 is applied and
    // 1.1.0 is failed. The new notes carry the target's version, not the running one. Without a
    // note there is no outcome, and only the staged entry is judged.
    const struct {
        const char* what;
        const char* running;
        std::optional<PendingApply> note;
        std::optional<StagedUpdate> staged;
        std::optional<UpdateReconciliation> outcome;
        std::optional<WhatsNew> whatsNew;
        bool stagedStays;
    } cases[] = {
        { "reached", "1.2.0", PendingApply { "1.0.0", "1.2.0", "notes" }, std::nullopt,
            UpdateReconciliation::applied, WhatsNew { "1.2.0", "notes" }, false },
        { "passed", "1.3.0", PendingApply { "1.0.0", "1.2.0", std::nullopt }, std::nullopt,
            UpdateReconciliation::applied, WhatsNew { "1.2.0", std::nullopt }, false },
        { "not arrived", "1.1.0", PendingApply { "1.0.0", "1.2.0", std::nullopt }, std::nullopt,
            UpdateReconciliation::failed, earlier, false },
        { "target unreadable", "1.2.0", PendingApply { "1.0.0", "next", std::nullopt },
            std::nullopt, UpdateReconciliation::failed, earlier, false },
        { "no note, staged is running", "1.2.0", std::nullopt, staged120, std::nullopt, earlier,
            false },
        { "no note, staged newer and intact", "1.2.0", std::nullopt, staged130, std::nullopt,
            earlier, true },
        { "no note, staged file gone", "1.2.0", std::nullopt, gone, std::nullopt, earlier, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_running = QString::fromLatin1(c.running);
        // Ignores the stored record and builds a new one, so nothing carries over from the case
        // before. Capturing by reference works because run waits until the update is done.
        run(m_store->update([&c, &earlier](UpdateStateRecord) {
            UpdateStateRecord r;
            r.pendingApply = c.note;
            r.staged = c.staged;
            r.whatsNew = earlier;
            return r;
        }));
        const Task<std::optional<UpdateReconciled>> done = m_service->reconcile();
        ASSERT_TRUE(testing::pumpUntil(done));
        ASSERT_FALSE(done.error());
        EXPECT_EQ(done.result().has_value(), c.outcome.has_value());
        // The check above does not stop the test, so the values are read only when both are
        // present.
        if (done.result() && c.outcome) {
            EXPECT_EQ(done.result()->outcome, *c.outcome);
        }
        const UpdateStateRecord after = record();
        // The note is used up whatever the outcome, so the same update is not reported twice.
        EXPECT_EQ(after.pendingApply, std::nullopt);
        EXPECT_EQ(after.whatsNew, c.whatsNew);
        EXPECT_EQ(after.staged.has_value(), c.stagedStays);
    }
}

TEST(PackageVersion, ReadsTheFirstRootNuspecOnly)
{
    // The first .nuspec at the root wins, and the blanks around its version are trimmed: " 1.0.0 "
    // gives "1.0.0". One inside a folder does not count. Broken or empty input gives nullopt and
    // no exception.
    const struct {
        const char* what;
        QByteArray zip;
        std::optional<QString> version;
    } cases[] = {
        { "plain", testing::makePackage(QStringLiteral("2.0.0"), {}), QStringLiteral("2.0.0") },
        { "two at the root",
            testing::makeZip({ { "a.nuspec", "<version> 1.0.0 </version>", 0644 },
                { "b.nuspec", "<version>3.0.0</version>", 0644 } }),
            QStringLiteral("1.0.0") },
        { "inside a folder",
            testing::makeZip({ { "lib/x.nuspec", "<version>1.0.0</version>", 0644 } }),
            std::nullopt },
        { "no version element", testing::makeZip({ { "x.nuspec", "<id>Velmora</id>", 0644 } }),
            std::nullopt },
        { "not a zip", QByteArray("PK\x03\x04 broken"), std::nullopt },
        { "empty", QByteArray(), std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(packageVersionOfBytes(c.zip), c.version) << c.what;
}

} // namespace
} // namespace velmora
