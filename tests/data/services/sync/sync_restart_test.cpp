#include "data/models/id_utils.h"
#include "data/repositories/box/box_strategy_repository.h"
#include "data/repositories/remote/remote_strategy_repository.h"
#include "data/repositories/storage/box_opener.h"
#include "data/repositories/storage/storage_repository.h"
#include "data/services/sync/offline_queue_service.h"

#include "../../repositories/remote/standin_backend.h"
#include "../../repositories/storage_test_support.h"

#include "box_store/box_store.h"
#include "box_store/crypto/box_aes_cipher.h"
#include "support/sync_engine_driver.h"
#include "support/test_paths.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <random>

namespace velmora {
namespace {

constexpr const char* kPassword = "correct-horse-9";

// The library and queue of a driver's profile, opened in this process while no driver runs.
struct Profile {
    explicit Profile(const QString& dir)
    {
        boxes.init(dir);
        opener = std::make_shared<const BoxOpener>(boxes, dir + QStringLiteral("/safe"),
            std::make_shared<box_store::BoxAesCipher>(test::SyncDriverProfile::boxKey()));
        library = std::make_unique<StorageRepository>(*opener, UserRole::coach);
        testing::await(library->initialize());
        queue = std::make_unique<OfflineQueueService>(opener);
        testing::await(queue->initialize());
    }
    ~Profile()
    {
        testing::await(queue->dispose());
        testing::await(library->close());
    }

    box_store::BoxStore boxes;
    std::shared_ptr<const BoxOpener> opener;
    std::unique_ptr<StorageRepository> library;
    std::unique_ptr<OfflineQueueService> queue;
};

// A device's engine in a process of its own (the driver), killed at a point counted in the
// requests the stand-in has seen, then started again on the same profile.
class SyncRestartTest : public testing::StandinBackendTest {
protected:
    std::unique_ptr<QProcess> startDriver(const QString& address)
    {
        auto driver = std::make_unique<QProcess>();
        driver->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        driver->start(test::buildPath(QStringLiteral("tests/sync_engine_driver")),
            { profileDir.path(), s_standin->baseUrl(), s_standin->anonKey(), address,
                QString::fromLatin1(kPassword), QStringLiteral("device-restart") });
        EXPECT_TRUE(driver->waitForStarted(10000));
        return driver;
    }
    // Runs the event loop until the stand-in has a request that met `kind` (or the driver
    // ended first).
    bool awaitFault(QProcess& driver, const char* kind)
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 30000 && driver.state() != QProcess::NotRunning) {
            const std::vector<Json> all = journal("/rest/v1/");
            if (std::any_of(all.begin(), all.end(),
                    [&](const Json& e) { return e.value("fault", Json()) == kind; }))
                return true;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return false;
    }

    QTemporaryDir profileDir;
};

// Plays waiting in the queue and plays only in the library: the queue pass sends the first,
// the play pass the others, each by one insert. The driver is killed while a seeded insert
// hangs (mid-queue or mid-pass), or after the server committed the insert but lost its answer
// (between the remote write and its local stamp). Started again, it leaves each play once in
// the cloud and in the library, stamped with what the cloud holds, and the queue empty.
TEST_F(SyncRestartTest, AnEngineKilledMidwayConvergesWhenStartedAgain)
{
    struct Round {
        const char* name;
        bool loseAnswer;
        // The plays are synced first and then edited: the writes are version-checked updates.
        bool edits;
        // The fault meets a write of the queue pass, else one of the play pass.
        bool inQueue;
    };
    const Round rounds[] = {
        { "hung insert of the queue", false, false, true },
        { "hung insert of the pass", false, false, false },
        { "lost insert answer of the queue", true, false, true },
        { "lost insert answer of the pass", true, false, false },
        { "hung update of the queue", false, true, true },
        { "hung update of the pass", false, true, false },
        { "lost update answer of the queue", true, true, true },
        { "lost update answer of the pass", true, true, false },
    };
    constexpr int kQueued = 3;
    constexpr int kLocal = 3;
    std::mt19937 seeded(29);
    for (const Round& round : rounds) {
        // The queue pass writes the queued plays first, then the play pass the others.
        const int passedWrites = round.inQueue
            ? std::uniform_int_distribution<int>(0, kQueued - 1)(seeded)
            : std::uniform_int_distribution<int>(kQueued, kQueued + kLocal - 1)(seeded);
        SCOPED_TRACE(
            std::string(round.name) + " after " + std::to_string(passedWrites) + " writes");
        ASSERT_TRUE(profileDir.isValid());
        QDir(profileDir.path()).removeRecursively();
        QDir().mkpath(profileDir.path());
        const QString address = QStringLiteral("restart-%1-%2@example.test")
                                    .arg(QCoreApplication::applicationPid())
                                    .arg(++s_counter);
        const std::unique_ptr<Device> account = newDevice(address, true);

        QSet<QString> ids;
        QSet<QString> queued;
        {
            Profile profile(profileDir.path());
            for (int i = 0; i < kQueued + kLocal; ++i) {
                const Strategy play = testing::play(IdUtils::migrateStrategyId(QString()),
                    QStringLiteral("Play %1").arg(i), testing::at("2024-04-01T08:00:00Z"));
                ids.insert(play.id());
                testing::await(profile.library->strategies().createStrategy(play));
                if (i < kQueued) {
                    queued.insert(play.id());
                    testing::await(profile.queue->enqueue(SyncOperation::create(play.id(),
                        SyncEntityType::strategy, SyncOperationType::create, play.version())));
                }
            }
        }

        if (round.edits) {
            std::unique_ptr<QProcess> first = startDriver(address);
            ASSERT_TRUE(first->waitForFinished(60000));
            ASSERT_EQ(first->exitCode(), 0);
            Profile profile(profileDir.path());
            EXPECT_TRUE(profile.queue->getPending().empty());
            const std::vector<Strategy> synced
                = testing::await(profile.library->strategies().getAllStrategies());
            for (const Strategy& play : synced) {
                const Strategy edited = play.copyWith(
                    { .name = play.name() + QStringLiteral(" edited"), .version = 2 });
                testing::await(profile.library->strategies().updateStrategy(edited));
                if (queued.contains(play.id()))
                    testing::await(profile.queue->enqueue(SyncOperation::create(
                        play.id(), SyncEntityType::strategy, SyncOperationType::update, 2)));
            }
        }

        // The first writes pass, the next one meets the fault; every later write hangs.
        const char* method = round.edits ? "PATCH" : "POST";
        Json rules = Json::array();
        const auto write = [method](Json rule) {
            rule["method"] = method;
            rule["path_prefix"] = "/rest/v1/strategies";
            return rule;
        };
        for (int i = 0; i < passedWrites; ++i)
            rules.push_back(write({ { "kind", "latency" }, { "count", 1 } }));
        if (round.loseAnswer)
            rules.push_back(write({ { "kind", "lose_answer" }, { "count", 1 } }));
        rules.push_back(write({ { "kind", "hang" } }));
        control("DELETE", "/journal");
        fault(Json { { "rules", rules } });

        std::unique_ptr<QProcess> driver = startDriver(address);
        ASSERT_TRUE(awaitFault(*driver, "hang")) << "the driver reached the seeded write";
        if (round.loseAnswer) {
            const std::vector<Json> all = journal("/rest/v1/strategies", method);
            EXPECT_TRUE(std::any_of(all.begin(), all.end(),
                [](const Json& e) { return e.value("fault", Json()) == "lose_answer"; }));
        }
        ::kill(static_cast<pid_t>(driver->processId()), SIGKILL);
        ASSERT_TRUE(driver->waitForFinished(10000));
        EXPECT_EQ(driver->exitStatus(), QProcess::CrashExit);
        control("DELETE", "/faults");

        {
            Profile profile(profileDir.path());
            EXPECT_GE(profile.queue->getPending().size(),
                static_cast<size_t>(std::max(0, kQueued - passedWrites)))
                << "the queue survived the kill";
        }

        driver = startDriver(address);
        ASSERT_TRUE(driver->waitForFinished(60000));
        ASSERT_EQ(driver->exitStatus(), QProcess::NormalExit);
        ASSERT_EQ(driver->exitCode(), 0);
        const QString report = QString::fromUtf8(driver->readAllStandardOutput());
        EXPECT_TRUE(report.contains(QLatin1String("strategies success"))) << report.toStdString();
        EXPECT_TRUE(report.contains(QLatin1String("open conflicts 0")))
            << "no conflict of a play with this device's own write";

        RemoteStrategyRepository cloudRows(account->backend(), nullptr);
        std::map<QString, RemoteStrategyMetadata> cloud;
        for (const RemoteStrategyMetadata& row :
            await(cloudRows.fetchMetadataSince(account->userId))) {
            EXPECT_TRUE(cloud.emplace(row.id, row).second) << "one row per play";
        }
        EXPECT_EQ(cloud.size(), ids.size()) << "every play once in the cloud";
        Profile profile(profileDir.path());
        EXPECT_TRUE(profile.queue->getPending().empty()) << "the queue emptied";
        const std::vector<Strategy> local
            = testing::await(profile.library->strategies().getAllStrategiesIncludingTrashed());
        EXPECT_EQ(local.size(), ids.size()) << "no play added or lost";
        for (const Strategy& play : local) {
            SCOPED_TRACE(play.name().toStdString());
            EXPECT_TRUE(ids.contains(play.id())) << "kept its id";
            ASSERT_TRUE(cloud.count(play.id()));
            EXPECT_EQ(play.ownerUserId(), account->userId);
            const int64_t version = round.edits ? 2 : 1;
            EXPECT_EQ(play.version(), version);
            EXPECT_EQ(cloud.at(play.id()).version, version) << "the edit reached the cloud";
            EXPECT_EQ(play.name().endsWith(QStringLiteral(" edited")), round.edits);
            // A queued play is stamped by its upload. The play pass takes an unstamped play
            // whose row holds its version as synced and leaves it unstamped until its next
            // version goes up.
            if (queued.contains(play.id())) {
                EXPECT_TRUE(play.checksum()) << "stamped by the queue's upload";
            }
            if (play.checksum()) {
                EXPECT_EQ(play.checksum(), cloud.at(play.id()).checksum)
                    << "stamped with the cloud's checksum";
                EXPECT_EQ(play.lastModifiedByDevice(), QStringLiteral("device-restart"));
            }
        }
    }
}

} // namespace
} // namespace velmora
