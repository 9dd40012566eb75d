/*
 * Exercises the state one sync engine keeps: its stored cursors and account, the change to another
 * account, and the list of open conflicts. Contexts are built over the fixture's boxes and an
 * in-memory library, so what one context stores can be read by the next after the first closes its
 * box. Cursor access depends on that order: before initialization reads give defaults and writes
 * do nothing, and after closing a read throws.
 */
#include "data/services/sync/sync_engine_context.h"

#include "data/models/box/sync_type_adapters.h"
#include "data/models/record_owner.h"
#include "data/services/sync/sync_quarantine_store.h"

#include "../../repositories/storage_test_support.h"

#include "box_store/box_store_error.h"

#include <gtest/gtest.h>

#include <map>

namespace velmora {
namespace {

using testing::at;
using testing::await;

// Both role libraries as one in-memory list per kind, in saving order.
struct MemoryLibrary {
    std::vector<Strategy> plays;

    // The play callbacks capture this object, so it must stay in place for as long as a context
    // uses them. Templates and both kinds of folders are answered with empty lists, which leaves
    // plays as the only records an account change can touch.
    SyncEngineContext::Storage storage()
    {
        SyncEngineContext::Storage s;
        s.getLocalStrategies = [this]() -> Task<std::vector<Strategy>> { co_return plays; };
        // Replaces a play with the same id in place and appends it otherwise, so a record saved
        // again with a new owner does not become a second entry.
        s.saveLocalStrategy = [this](Strategy play) -> Task<void> {
            for (auto& p : plays)
                if (p.id() == play.id()) {
                    p = play;
                    co_return;
                }
            plays.push_back(play);
        };
        s.getLocalTemplates
            = []() -> Task<std::vector<Strategy>> { co_return std::vector<Strategy> {}; };
        s.getLocalStrategyGroups
            = []() -> Task<std::vector<StrategyGroup>> { co_return std::vector<StrategyGroup> {}; };
        s.getLocalTemplateGroups
            = []() -> Task<std::vector<TemplateGroup>> { co_return std::vector<TemplateGroup> {}; };
        return s;
    }
    // Throws for an unknown id, so a play that went missing fails the test at once. The reference
    // is valid only until plays is assigned again or grows.
    const Strategy& play(const char* id) const
    {
        for (const auto& p : plays)
            if (p.id() == QLatin1String(id))
                return p;
        throw std::runtime_error("no play");
    }
};

class SyncEngineContextTest : public testing::StorageTest {
protected:
    // Each context gets its own opener over the same boxes. The signed-in account is read from the
    // fixture at call time, not fixed when the context is built.
    std::unique_ptr<SyncEngineContext> newContext()
    {
        SyncEngineContext::Services services;
        services.opener = std::make_shared<const BoxOpener>(opener());
        services.currentUserId = [this] { return signedIn; };
        return std::make_unique<SyncEngineContext>(services, library.storage());
    }
    // Writes the record straight into the metadata box, so a test can start from a state that the
    // context's own setters would not produce, such as an old cursor schema. The adapters are
    // registered first because the record is stored as an object.
    void storeCursors(const SyncMetadata& metadata)
    {
        SyncTypeAdapters::registerAdapters(engine());
        opener()
            .openBox(QString::fromLatin1(SyncEngineContext::metadataBoxName))
            ->put(QString::fromLatin1(SyncEngineContext::metadataKey),
                box_store::BoxValue::object(metadata));
    }
    // Builds a play whose owner and checksum can each be absent; together they decide whether an
    // account change stamps it.
    Strategy stamped(const char* id, std::optional<QString> owner, std::optional<QString> sum)
    {
        return testing::play(QString::fromLatin1(id), QStringLiteral("P"), at("2024-01-01"), owner)
            .copyWith({ .checksum = sum ? CopyArg<QString>(*sum) : CopyArg<QString>() });
    }

    MemoryLibrary library;
    std::optional<QString> signedIn = QStringLiteral("user-b");
};

TEST_F(SyncEngineContextTest, BeforeInitializationTheDefaultRecordAndNoWrites)
{
    auto context = newContext();
    EXPECT_EQ(context->getSyncMetadata(), SyncMetadata {});
    context->setLastStrategySync(at("2024-01-01T00:00:00Z"));
    context->resetSyncCursors();
    EXPECT_FALSE(context->getLastStrategySync());
    EXPECT_EQ(context->currentUserId(), QStringLiteral("user-b"));
    EXPECT_FALSE(context->isDekAvailable());
}

TEST_F(SyncEngineContextTest, CursorsWrittenBeforeTheSchemaAreDroppedKeepingTheAccount)
{
    storeCursors({ .lastStrategySync = at("2024-01-01T00:00:00Z"),
        .userId = QStringLiteral("user-a"),
        .cursorSchema = 0 });
    auto context = newContext();
    await(context->initializeSyncMetadata());
    // The comparison covers the whole record: the cursor is gone, the schema is back at its
    // default value, and only the account survives.
    EXPECT_EQ(context->getSyncMetadata(), SyncMetadata { .userId = QStringLiteral("user-a") });

    // Current schema: kept as stored.
    context->setLastStrategySync(at("2024-02-01T00:00:00Z"));
    context->setLastTemplateGroupSync(at("2024-02-02T00:00:00Z"));
    // Closing before the second context opens the box means the values below come from storage and
    // not from the first context.
    await(context->closeMetadataBox());
    auto reopened = newContext();
    await(reopened->initializeSyncMetadata());
    EXPECT_EQ(reopened->getLastStrategySync(), at("2024-02-01T00:00:00Z"));
    EXPECT_EQ(reopened->getLastTemplateGroupSync(), at("2024-02-02T00:00:00Z"));
}

TEST_F(SyncEngineContextTest, SettersKeepEachOtherAndResetKeepsTheAccount)
{
    auto context = newContext();
    await(context->initializeSyncMetadata());
    context->setStoredUserId(QStringLiteral("user-b"));
    context->setLastStrategySync(at("2024-03-01T00:00:00Z"));
    context->setLastStrategyGroupSync(at("2024-03-02T00:00:00Z"));
    context->setLastOwnedShareSync(at("2024-03-03T00:00:00Z"));
    const SyncMetadata m = context->getSyncMetadata();
    EXPECT_EQ(m.lastStrategySync, at("2024-03-01T00:00:00Z"));
    EXPECT_EQ(m.lastStrategyGroupSync, at("2024-03-02T00:00:00Z"));
    EXPECT_EQ(m.lastOwnedShareSync, at("2024-03-03T00:00:00Z"));
    // An absent time clears the cursor and does not count as "leave unchanged".
    context->setLastStrategySync(std::nullopt);
    EXPECT_FALSE(context->getLastStrategySync());
    context->resetSyncCursors();
    EXPECT_EQ(context->getSyncMetadata(), SyncMetadata { .userId = QStringLiteral("user-b") });
    await(context->closeMetadataBox());
    // A closed box raises, unlike a context that was not initialised, which answers with the
    // default record.
    EXPECT_THROW(context->getSyncMetadata(), box_store::BoxStoreError);
}

TEST_F(SyncEngineContextTest, AnotherAccountRehomesUnstampedSavedRecordsAndWipes)
{
    struct Case {
        const char* name;
        std::optional<QString> stored;
        bool settled;
    };
    const Case cases[] = {
        { "another account", QStringLiteral("user-a"), true },
        { "the same account", QStringLiteral("user-b"), false },
        { "first sync on this device", std::nullopt, false },
    };
    for (const Case& c : cases) {
        // Of the three plays only the first has a checksum and no owner. The draft lacks the
        // checksum and the last one already has an owner, so both must come through every row
        // unchanged.
        library.plays = { stamped("strategy_saved", std::nullopt, QStringLiteral("sum")),
            stamped("strategy_draft", std::nullopt, std::nullopt),
            stamped("strategy_b", QStringLiteral("user-b"), QStringLiteral("sum")) };
        storeCursors({ .lastStrategySync = at("2024-01-01T00:00:00Z"), .userId = c.stored });
        auto context = newContext();
        await(context->initializeSyncMetadata());
        // Leaves one quarantine attempt, so the count afterwards tells a wipe (0) from no change
        // (1).
        await(context->quarantine().recordFailure(
            QStringLiteral("UNSUPPORTED_VERSION"), QStringLiteral("strategy_q"), "m"));

        await(context->settleAccountChange(QStringLiteral("user-b")));

        const auto& saved = library.play("strategy_saved");
        EXPECT_EQ(saved.ownerUserId(),
            c.settled ? std::optional<QString>(QStringLiteral("user-a")) : std::nullopt)
            << c.name;
        // Stamping the former account on the play is what hides it from user-b; with no owner it
        // stays visible to whoever is signed in.
        EXPECT_EQ(
            RecordOwner::isVisibleTo(saved.ownerUserId(), QStringLiteral("user-b")), !c.settled)
            << c.name;
        EXPECT_FALSE(library.play("strategy_draft").ownerUserId()) << c.name;
        EXPECT_EQ(library.play("strategy_b").ownerUserId(), QStringLiteral("user-b")) << c.name;
        EXPECT_EQ(context->getLastStrategySync().has_value(), !c.settled) << c.name;
        EXPECT_EQ(
            context->quarantine().attemptCount(QStringLiteral("strategy_q")), c.settled ? 0 : 1)
            << c.name;
        // Settling leaves the stored account empty and does not put user-b in its place.
        if (c.settled) {
            EXPECT_FALSE(context->getSyncMetadata().userId) << c.name;
        }
        // The box is closed before it is wiped, and wiped so that the next row starts without this
        // row's metadata.
        await(context->closeMetadataBox());
        await(SyncEngineContext::wipeMetadata(opener()));
    }
}

TEST_F(SyncEngineContextTest, OneOpenConflictPerPlayIsPublished)
{
    auto context = newContext();
    std::vector<size_t> sizes;
    const auto subscription = context->conflictsController().listen(
        [&](const std::vector<SyncConflict>& list) { sizes.push_back(list.size()); });
    context->recordConflict({ .strategyId = QStringLiteral("strategy_a"), .cloudVersion = 2 });
    context->recordConflict({ .strategyId = QStringLiteral("strategy_a"), .cloudVersion = 3 });
    context->recordConflict({ .strategyId = QStringLiteral("strategy_b") });
    context->removeConflict(QStringLiteral("strategy_a"));
    context->removeConflict(QStringLiteral("strategy_none"));
    // Traced: strategy_a gives 1, its second conflict replaces the first and gives 1 again,
    // strategy_b gives 2, and removing strategy_a gives 1. Removing an unknown id publishes
    // nothing.
    EXPECT_EQ(sizes, (std::vector<size_t> { 1, 1, 2, 1 }));
    ASSERT_EQ(context->activeConflicts.size(), 1u);
    EXPECT_EQ(context->activeConflicts[0].strategyId, QStringLiteral("strategy_b"));
}

} // namespace
} // namespace velmora
