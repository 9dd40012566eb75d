#include "data/services/sync/conflict_resolver_service.h"

#include "data/models/id_utils.h"
#include "data/repositories/remote/remote_strategy_repository.h"
#include "data/services/crypto/crypto_service.h"
#include "data/services/crypto/key_manager.h"
#include "data/services/sharing/strategy_encoder_service.h"
#include "data/services/sync/sync_encoding_helper.h"

#include "memory_library.h"

#include "../../repositories/remote/standin_backend.h"
#include "../../repositories/storage_test_support.h"

#include "core/errors/network_exceptions.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(ConflictCopyName, ARecognisedSuffixCountsUpAndAnythingElseGetsOne)
{
    // The suffix is matched with its exact case, so "(copy)" counts as part of the name and gets a
    // suffix of its own. A bare "(Copy)" stands for the first copy and leads to 2, and the number
    // is read as a whole, so 9 becomes 10 and not another digit. Spaces before the suffix, and
    // spaces or a newline after it, do not hide it and are gone from the result.
    const struct {
        const char* name;
        const char* copy;
    } cases[] = {
        { "Lineout", "Lineout (Copy)" },
        { "Lineout (Copy)", "Lineout (Copy 2)" },
        { "Lineout (Copy 2)", "Lineout (Copy 3)" },
        { "Lineout (Copy 9)  ", "Lineout (Copy 10)" },
        { "Lineout   (Copy)", "Lineout (Copy 2)" },
        { "Lineout (copy)", "Lineout (copy) (Copy)" },
        { "Lineout (Copy)\n", "Lineout (Copy 2)" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConflictResolverService::generateCopyName(QString::fromLatin1(c.name)),
            QString::fromLatin1(c.copy))
            << c.name;
}

class ConflictResolverTest : public testing::StandinBackendTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first; device, used below for the backend, belongs to it.
        StandinBackendTest::SetUp();
        // Set before any test seals a play: putCloud encrypts with these same keys, so the
        // resolver can open the row.
        keys->setActiveDek(QByteArray(32, 'r'));
        remote = std::make_shared<RemoteStrategyRepository>(device->backend(), nullptr);
        ConflictResolverService::Callbacks callbacks;
        callbacks.deviceId = []() -> Task<QString> { co_return QStringLiteral("device-r"); };
        const SyncEngineContext::Storage storage = library.storage();
        callbacks.readPlay = storage.getLocalStrategy;
        // Wraps the library's own save to count calls, which lets a test tell "nothing was
        // written" from "the same content was written again".
        callbacks.savePlay = [this, save = storage.saveLocalStrategy](Strategy play) {
            ++saves;
            return save(std::move(play));
        };
        resolver = ConflictResolverFactory(keys, remote).create(std::move(callbacks));
    }

    // Both sides use the fixture's one id and the same time, so they differ just by name and
    // version, and the name shows which side won.
    Strategy play(const char* name, int64_t version)
    {
        return testing::play(id, QString::fromLatin1(name), testing::at("2024-04-01T08:00:00Z"))
            .copyWith({ .version = version });
    }
    // The cloud row of the play as another device wrote it.
    void putCloud(const Strategy& cloud)
    {
        const SyncEncodingHelper encoding(keys);
        EncryptedStrategyData record;
        // Fills the base part of the record with the sealed content; the row's identity, version
        // and device are set on top of it afterwards.
        static_cast<EncryptedRowFields&>(record)
            = await(encoding.seal(StrategyEncoderService().encodeStrategyForCloudSync(cloud)));
        record.id = cloud.id();
        record.version = cloud.version();
        record.lastModifiedByDevice = QStringLiteral("device-other");
        record.lastModifiedAt = testing::at("2024-04-02T08:00:00Z");
        record.createdAt = cloud.createdAt();
        await(remote->uploadStrategy(record));
    }
    // The versions are taken as given and not read from either side, so a caller passes the
    // numbers it stored.
    SyncConflict conflictOf(int64_t localVersion, int64_t cloudVersion) const
    {
        SyncConflict conflict;
        conflict.strategyId = id;
        conflict.localVersion = localVersion;
        conflict.cloudVersion = cloudVersion;
        return conflict;
    }
    QString messageOf(std::exception_ptr failure)
    {
        try {
            std::rethrow_exception(failure);
        } catch (const SyncException& e) {
            return e.message();
        } catch (...) {
            // A foreign exception becomes a fixed text, so the comparison in the test fails
            // readably instead of the exception escaping.
            return QStringLiteral("another failure");
        }
    }

    std::shared_ptr<KeyManager> keys
        = std::make_shared<KeyManager>(std::make_shared<CryptoService>());
    std::shared_ptr<RemoteStrategyRepository> remote;
    sync_fakes::MemoryLibrary library;
    std::shared_ptr<ConflictResolverService> resolver;
    QString id = IdUtils::generateStrategyId();
    int saves = 0;
};

TEST_F(ConflictResolverTest, KeepLocalWritesOneVersionAboveBothSidesEverywhere)
{
    putCloud(play("Cloud", 6));
    library.plays = { play("Local", 4) };
    const std::optional<Strategy> after
        = await(resolver->resolve(conflictOf(4, 6), ConflictResolution::keepLocal));
    ASSERT_TRUE(after);
    // One above the higher side: max(4, 6) + 1 = 7. Counting from the local version would give 5,
    // which is below the cloud's 6.
    EXPECT_EQ(after->version(), 7);
    EXPECT_EQ(after->name(), QStringLiteral("Local"));
    EXPECT_EQ(after->lastModifiedByDevice(), QStringLiteral("device-r"));
    const auto row = await(remote->fetchMetadata(id));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->checksum, after->checksum()) << "both sides hold the same checksum";
    EXPECT_EQ(row->lastModifiedByDevice, QStringLiteral("device-r"));
}

TEST_F(ConflictResolverTest, KeepLocalFailsAsTheForcedUpdateWhenTheCloudRowCannotBeRead)
{
    putCloud(play("Cloud", 6));
    library.plays = { play("Local", 4) };
    // Refuses the read of the cloud row, without which the resolver does not know the version it
    // has to exceed.
    fault(testing::restRefusalFault("strategies", "GET", "no read"));
    const std::exception_ptr failure
        = failureOf(resolver->resolve(conflictOf(4, 6), ConflictResolution::keepLocal));
    EXPECT_EQ(testing::failureChain(failure),
        QStringLiteral("SyncException: Failed to force update strategy <- "
                       "SupabaseException(fetchMetadata): no read"));
    // Uses the same fetchMetadata call that was refused, so it relies on the refusal having been
    // spent on the resolver.
    const auto row = await(remote->fetchMetadata(id));
    EXPECT_EQ(row->version, 6) << "the cloud keeps its copy";
    EXPECT_EQ(row->lastModifiedByDevice, QStringLiteral("device-other"));
    EXPECT_FALSE(library.play(id)->checksum()) << "the local copy is not stamped as sent";
}

TEST_F(ConflictResolverTest, KeepCloudStoresTheCloudCopyAndFailsCleanlyWithoutARow)
{
    // No cloud row exists yet. Both versions are 3 throughout this test, so the outcome follows
    // from the chosen resolution and not from a higher number.
    library.plays = { play("Local", 3) };
    const std::exception_ptr missing
        = failureOf(resolver->resolve(conflictOf(3, 3), ConflictResolution::keepCloud));
    EXPECT_EQ(messageOf(missing), QStringLiteral("Cannot resolve: cloud strategy not found"));
    EXPECT_EQ(saves, 0);

    putCloud(play("Cloud", 3));
    const std::optional<Strategy> after
        = await(resolver->resolve(conflictOf(3, 3), ConflictResolution::keepCloud));
    ASSERT_TRUE(after);
    EXPECT_EQ(after->name(), QStringLiteral("Cloud"));
    EXPECT_EQ(after->lastModifiedByDevice(), QStringLiteral("device-other"));
    // The stored checksum is the row's own, so the two sides compare as equal after the
    // resolution.
    EXPECT_EQ(after->checksum(), await(remote->fetchMetadata(id))->checksum);
}

TEST_F(ConflictResolverTest, KeepBothKeepsTheCloudUnderTheIdAndTheLocalAsAFreshCopy)
{
    // The cloud row is present and the library empty, so the resolver could save the cloud copy
    // before it notices that the local play is gone; the count of 0 below rules that out.
    putCloud(play("Cloud", 5));
    const std::exception_ptr gone
        = failureOf(resolver->resolve(conflictOf(5, 5), ConflictResolution::keepBoth));
    EXPECT_EQ(messageOf(gone), QStringLiteral("Cannot resolve: local strategy not found"));
    EXPECT_EQ(saves, 0) << "nothing is written when the local play is missing";

    library.plays = { play("Drill", 5) };
    const std::optional<Strategy> copy
        = await(resolver->resolve(conflictOf(5, 5), ConflictResolution::keepBoth));
    ASSERT_TRUE(copy);
    EXPECT_TRUE(IdUtils::isValidStrategyId(copy->id())) << copy->id().toStdString();
    EXPECT_NE(copy->id(), id);
    EXPECT_EQ(copy->name(), QStringLiteral("Drill (Copy)"));
    // The copy starts its own history at 1 instead of carrying on from 5.
    EXPECT_EQ(copy->version(), 1);
    EXPECT_EQ(library.play(id)->name(), QStringLiteral("Cloud"));
    EXPECT_EQ(library.play(copy->id())->checksum(), copy->checksum());
    const auto row = await(remote->fetchMetadata(copy->id()));
    ASSERT_TRUE(row) << "the copy has a cloud row of its own";
    EXPECT_EQ(row->checksum, copy->checksum());
    EXPECT_EQ(row->version, 1);
}

} // namespace
} // namespace velmora
