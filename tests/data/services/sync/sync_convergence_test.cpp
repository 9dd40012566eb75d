#include "data/providers/sync/sync_engine_factory.h"

#include "data/models/id_utils.h"
#include "data/repositories/remote/remote_group_repositories.h"
#include "data/repositories/remote/remote_strategy_repository.h"
#include "data/repositories/remote/remote_template_repository.h"
#include "data/repositories/storage/box_opener.h"
#include "data/services/crypto/crypto_service.h"
#include "data/services/crypto/key_manager.h"
#include "data/services/sync/offline_queue_service.h"
#include "data/services/sync/sync_engine_service.h"

#include "memory_library.h"

#include "../../repositories/remote/standin_backend.h"
#include "../../repositories/storage_test_support.h"

#include "box_store/box_store.h"
#include "box_store/crypto/box_aes_cipher.h"

#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace velmora {
namespace {

// One device of the account: its own boxes, library in memory and engine.
struct SyncDevice : sync_fakes::MemoryLibrary {
    QTemporaryDir dir;
    box_store::BoxStore boxes;
    std::shared_ptr<SyncEngineService> engine;
};

class SyncConvergenceTest : public testing::StandinBackendTest {
protected:
    std::unique_ptr<SyncDevice> deviceOf(StandinBackendTest::Device& account, const char* deviceId)
    {
        auto d = std::make_unique<SyncDevice>();
        d->boxes.init(d->dir.path());
        SyncEngineFactory::Services services;
        services.backend = account.backend();
        services.keyManager = keys;
        services.strategies
            = std::make_shared<RemoteStrategyRepository>(account.backend(), nullptr);
        services.templates = std::make_shared<RemoteTemplateRepository>(account.backend(), nullptr);
        services.templateGroups
            = std::make_shared<RemoteTemplateGroupRepository>(account.backend(), nullptr);
        services.strategyGroups
            = std::make_shared<RemoteStrategyGroupRepository>(account.backend(), nullptr);
        services.opener
            = std::make_shared<const BoxOpener>(d->boxes, d->dir.path() + QStringLiteral("/safe"),
                std::make_shared<box_store::BoxAesCipher>(QByteArray(32, '\x07')));
        services.offlineQueue = std::make_shared<OfflineQueueService>(services.opener);
        await(services.offlineQueue->initialize());
        const QString id = QString::fromLatin1(deviceId);
        services.deviceId = [id]() -> Task<QString> { co_return id; };
        services.isNetworkOffline = [] { return false; };
        d->engine = SyncEngineFactory(services).create(d->storage());
        await(d->engine->initializeSyncMetadata());
        return d;
    }
    void TearDown() override
    {
        for (SyncDevice* d : { a.get(), b.get() })
            if (d)
                await(d->engine->dispose());
        a.reset();
        b.reset();
        second.reset();
        StandinBackendTest::TearDown();
    }
    SyncResult sync(SyncDevice& d)
    {
        const SyncPhaseResults results = await(d.engine->performUnifiedStartupSync(), 60000);
        const auto it = results.find(QStringLiteral("strategies"));
        return it != results.end() ? it->second : SyncResult::failure(QStringLiteral("none"));
    }
    static Strategy playNamed(const char* name, std::optional<QString> folder = {})
    {
        Strategy::Changes changes;
        if (folder)
            changes.groupId = *folder;
        return testing::play(IdUtils::migrateStrategyId(QString()), QString::fromLatin1(name),
            testing::at("2024-04-01T08:00:00Z"))
            .copyWith(changes);
    }
    size_t cloudRows()
    {
        RemoteStrategyRepository repository(device->backend(), nullptr);
        return await(repository.fetchMetadataSince(device->userId)).size();
    }

    std::shared_ptr<KeyManager> keys = [] {
        auto k = std::make_shared<KeyManager>(std::make_shared<CryptoService>());
        k->setActiveDek(QByteArray(32, 'a'));
        return k;
    }();
    std::unique_ptr<SyncDevice> a;
    std::unique_ptr<SyncDevice> b;
    std::unique_ptr<StandinBackendTest::Device> second;
};

TEST_F(SyncConvergenceTest, TwoDevicesConvergeAndAFailedUploadIsSentByTheNextPass)
{
    a = deviceOf(*device, "device-a");
    second = newDevice(email, false);
    b = deviceOf(*second, "device-b");
    const QString folderId
        = QStringLiteral("strategygroup_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    a->folders = { StrategyGroup({ .id = folderId, .name = QStringLiteral("Attack") }) };
    a->plays = { playNamed("Scrum"), playNamed("Lineout", folderId) };
    const QString scrum = a->plays[0].id();
    const QString lineout = a->plays[1].id();

    EXPECT_EQ(sync(*a).uploaded, 2);
    const SyncResult first = sync(*b);
    EXPECT_TRUE(first.success) << first.toString().toStdString();
    EXPECT_EQ(first.downloaded, 2);
    ASSERT_TRUE(b->play(lineout));
    EXPECT_EQ(b->play(lineout)->groupId(), folderId) << "the folder phase ran before the plays";
    ASSERT_EQ(b->folders.size(), 1u);
    EXPECT_EQ(b->folders[0].name(), QStringLiteral("Attack"));

    // An edit on the second device reaches the first.
    Strategy edited = *b->play(scrum);
    edited = edited.copyWith(
        { .name = QStringLiteral("Scrum, wide"), .modifiedAt = DateTime::now(), .version = 2 });
    SyncDevice::put(b->plays, edited);
    EXPECT_EQ(sync(*b).uploaded, 1);
    EXPECT_EQ(sync(*a).downloaded, 1);
    EXPECT_EQ(a->play(scrum)->name(), QStringLiteral("Scrum, wide"));
    EXPECT_EQ(a->play(scrum)->version(), 2);

    // A new play whose insert the server refuses once: counted, left unstamped, sent next time.
    a->plays.push_back(playNamed("Maul"));
    const QString maul = a->plays.back().id();
    fault({ { "kind", "status" }, { "path_prefix", "/rest/v1/strategies" }, { "method", "POST" },
        { "status", 503 }, { "body", "busy" }, { "count", 1 } });
    const SyncResult faulted = sync(*a);
    EXPECT_FALSE(faulted.success);
    EXPECT_EQ(faulted.failed, 1);
    EXPECT_FALSE(a->play(maul)->checksum());
    control("DELETE", "/faults");
    EXPECT_EQ(sync(*a).uploaded, 1);
    EXPECT_TRUE(a->play(maul)->checksum());
    EXPECT_EQ(sync(*b).downloaded, 1);
    ASSERT_TRUE(b->play(maul));
    EXPECT_EQ(b->play(maul)->checksum(), a->play(maul)->checksum());
    EXPECT_EQ(cloudRows(), 3u) << "every play once in the cloud";
    EXPECT_EQ(a->plays.size(), 3u);
    EXPECT_EQ(b->plays.size(), 3u);
}

} // namespace
} // namespace velmora
