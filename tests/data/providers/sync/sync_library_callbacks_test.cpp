#include "data/providers/sync/sync_library_callbacks.h"

#include "data/providers/strategy/document_services.h"
#include "data/repositories/box/box_sharing_repositories.h"
#include "data/repositories/box/box_strategy_repository.h"
#include "data/repositories/storage/storage_repository.h"

#include "../../repositories/storage_test_support.h"

#include "core/json.h"
#include "core/platform_errors.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using testing::await;

// Records the plays whose share links were refreshed; fails when told to.
class RecordingShares final : public OwnedShareService {
public:
    Task<bool> updateCloudShareIfExists(QString strategyId, Strategy) override
    {
        refreshed.push_back(strategyId);
        if (fail)
            throw StateError(QStringLiteral("link service down"));
        co_return true;
    }
    std::vector<QString> refreshed;
    bool fail = false;
};

class SyncLibraryCallbacksTest : public testing::StorageTest {
protected:
    void SetUp() override
    {
        StorageTest::SetUp();
        coach = std::make_shared<StorageRepository>(opener(), UserRole::coach);
        player = std::make_shared<StorageRepository>(opener(), UserRole::player);
        await(coach->initialize());
        await(player->initialize());
        storage = syncLibraryCallbacks(
            coach, player, [this] { return role; },
            [this]() -> std::shared_ptr<OwnedShareService> { return shares; });
    }
    void TearDown() override
    {
        await(coach->close());
        await(player->close());
        StorageTest::TearDown();
    }
    static ReceivedShare received(const char* id, const char* cachedPlay, const char* name)
    {
        return ReceivedShare({ .id = QString::fromLatin1(id),
            .shareId = QStringLiteral("share-") + QString::fromLatin1(id),
            .cachedStrategyId = QString::fromLatin1(cachedPlay),
            .originalName = QString::fromLatin1(name),
            .receivedAt = testing::at("2024-05-01T00:00:00Z") });
    }
    static Strategy withMetadata(Strategy play, Json metadata)
    {
        return play.copyWith({ .metadata = JsonMap(std::move(metadata)) });
    }

    std::shared_ptr<StorageRepository> coach;
    std::shared_ptr<StorageRepository> player;
    std::shared_ptr<RecordingShares> shares = std::make_shared<RecordingShares>();
    UserRole role = UserRole::coach;
    SyncEngineContext::Storage storage;
};

TEST_F(SyncLibraryCallbacksTest, ReceivedSharesReadOncePerIdAndTheirDeletionTrashesTheCopy)
{
    const Strategy copy = testing::play(QStringLiteral("strategy_copy"), QStringLiteral("Copy"),
        testing::at("2024-05-01T00:00:00Z"));
    await(coach->strategies().createStrategy(copy));
    await(coach->receivedShares().createReceivedShare(
        received("receivedshare_a", "strategy_copy", "coach's")));
    await(player->receivedShares().createReceivedShare(
        received("receivedshare_a", "strategy_copy", "player's")));
    await(player->receivedShares().createReceivedShare(received("receivedshare_b", "", "bare")));

    const std::vector<ReceivedShare> all = await(storage.getLocalReceivedShares());
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].originalName(), QStringLiteral("coach's")) << "the coach library wins";
    EXPECT_EQ(all[1].id(), QStringLiteral("receivedshare_b"));

    await(storage.deleteLocalReceivedShare(QStringLiteral("receivedshare_a")));
    EXPECT_TRUE(await(storage.getLocalReceivedShares()).size() == 1u) << "gone from both";
    const std::optional<Strategy> trashed
        = await(coach->strategies().getStrategy(QStringLiteral("strategy_copy")));
    ASSERT_TRUE(trashed);
    EXPECT_TRUE(trashed->deletedAt()) << "its cached play is in the trash";

    // Without a cached play only the records go; a missing record is no failure.
    await(storage.deleteLocalReceivedShare(QStringLiteral("receivedshare_b")));
    await(storage.deleteLocalReceivedShare(QStringLiteral("receivedshare_none")));
    EXPECT_TRUE(await(storage.getLocalReceivedShares()).empty());
}

TEST_F(SyncLibraryCallbacksTest, SharesAreWrittenToBothLibrariesAndDeletedFromBoth)
{
    const OwnedShare owned({ .id = QStringLiteral("ownedshare_a"),
        .shareId = QStringLiteral("s1"),
        .strategyId = QStringLiteral("strategy_p"),
        .createdAt = testing::at("2024-05-01T00:00:00Z") });
    await(storage.saveLocalOwnedShare(owned));
    EXPECT_EQ(await(coach->ownedShares().getAllOwnedShares()).size(), 1u);
    EXPECT_EQ(await(player->ownedShares().getAllOwnedShares()).size(), 1u);
    EXPECT_EQ(await(storage.getLocalOwnedShares()).size(), 1u);
    await(storage.deleteLocalOwnedShare(owned.id()));
    EXPECT_TRUE(await(storage.getLocalOwnedShares()).empty());

    await(storage.saveLocalReceivedShare(received("receivedshare_c", "", "c")));
    EXPECT_EQ(await(coach->receivedShares().getAllReceivedShares()).size(), 1u);
    EXPECT_EQ(await(player->receivedShares().getAllReceivedShares()).size(), 1u);
}

TEST_F(SyncLibraryCallbacksTest, TemplatesKeepTheirTimesAndMetadataAndGoToTheirRolesLibrary)
{
    const DateTime edited = testing::at("2024-06-02T10:00:00Z");
    const Strategy item
        = withMetadata(testing::play(QStringLiteral("template_t"), QStringLiteral("Drill"),
                           testing::at("2024-06-01T10:00:00Z")),
            Json { { "userRole", "player" }, { "originalId", "t-old" } })
              .copyWith({ .modifiedAt = edited, .version = 3 });
    await(storage.saveLocalTemplate(item));
    const std::optional<Strategy> stored = await(storage.getLocalTemplate(item.id()));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->modifiedAt(), edited) << "a synced template keeps its own time";
    EXPECT_EQ(stored->version(), 3);
    EXPECT_EQ(stored->metadata().json().value("originalId", ""), "t-old");
    EXPECT_TRUE(await(player->strategies().getStrategy(item.id()))) << "the player's library";
    EXPECT_FALSE(await(coach->strategies().getStrategy(item.id())));
    const std::vector<Strategy> listed = await(storage.getLocalTemplates());
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].id(), item.id());
}

TEST_F(SyncLibraryCallbacksTest, AReceivedCopyOfAnotherRoleIsFiledUnderTheCurrentOne)
{
    role = UserRole::player;
    const Strategy copy
        = withMetadata(testing::play(QStringLiteral("strategy_r"), QStringLiteral("R"),
                           testing::at("2024-05-01T00:00:00Z")),
            Json { { "userRole", "coach" }, { "isReceivedShare", true } });
    await(storage.saveLocalStrategy(copy));
    const std::optional<Strategy> stored
        = await(player->strategies().getStrategy(QStringLiteral("strategy_r")));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->metadata().json().value("userRole", ""), "player");
    EXPECT_FALSE(await(coach->strategies().getStrategy(QStringLiteral("strategy_r"))));
}

TEST_F(SyncLibraryCallbacksTest, AnUploadRefreshesTheShareLinksOfOwnPlaysOnlyAndNeverFails)
{
    const Strategy own = testing::play(
        QStringLiteral("strategy_own"), QStringLiteral("Own"), testing::at("2024-05-01T00:00:00Z"));
    const Strategy copy
        = withMetadata(testing::play(QStringLiteral("strategy_copy"), QStringLiteral("C"),
                           testing::at("2024-05-01T00:00:00Z")),
            Json { { "isReceivedShare", true } });
    await(storage.onStrategyUploaded(own));
    await(storage.onStrategyUploaded(copy));
    EXPECT_EQ(shares->refreshed, (std::vector<QString> { own.id() }));
    shares->fail = true;
    EXPECT_NO_THROW(await(storage.onStrategyUploaded(own)));
    shares.reset();
    EXPECT_NO_THROW(await(storage.onStrategyUploaded(own))) << "no link service";
}

} // namespace
} // namespace velmora
