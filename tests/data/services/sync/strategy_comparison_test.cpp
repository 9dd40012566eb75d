/*
 * Checks which sync state a local play or template and its cloud row are given, on values built in
 * memory and without a backend. LocalSide and CloudSide describe the two sides with defaults that
 * agree, so a case spells out just what differs, and the helper functions turn them into the real
 * types. The play tests call determineState for single pairs, compare for whole lists and
 * conflictOf for the details of a conflict. The template tests go through compareTemplates, which
 * also has to pair ids written with and without their prefix.
 */
#include "data/services/sync/strategy_comparison.h"
#include "data/services/sync/sync_template_handler.h"

#include "../../repositories/storage_test_support.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using State = StrategySyncState;
using namespace strategy_comparison;

// A null checksum is left unset on the play, while an empty string is set as an empty checksum;
// the table tests both. A null owner gives a play without an account stamp.
struct LocalSide {
    int64_t version = 3;
    const char* checksum = "c1";
    bool trashed = false;
    const char* owner = nullptr;
};

// The defaults repeat version 3 and checksum "c1" of LocalSide, so CloudSide {} against LocalSide
// {} is a pair in step.
struct CloudSide {
    int64_t version = 3;
    const char* checksum = "c1";
    bool deleted = false;
};

Strategy localPlay(const char* id, const LocalSide& side)
{
    Strategy base = testing::play(QString::fromLatin1(id), QStringLiteral("Play"),
        testing::at("2024-03-01T10:00:00Z"),
        side.owner ? std::optional<QString>(QString::fromLatin1(side.owner)) : std::nullopt);
    Strategy::Changes changes;
    changes.version = side.version;
    // Set just when there is one, because a play that was never uploaded is recognised by having
    // no checksum at all.
    if (side.checksum)
        changes.checksum = QString::fromLatin1(side.checksum);
    if (side.trashed)
        changes.deletedAt = testing::at("2024-03-02T10:00:00Z");
    return base.copyWith(changes);
}

// User, date and device are fixed values: the user matches the "u1" that the tests pass as the
// current one, and the conflict test reads date and device back.
RemoteStrategyMetadata cloudRow(const char* id, const CloudSide& side)
{
    RemoteStrategyMetadata row;
    row.id = QString::fromLatin1(id);
    row.userId = QStringLiteral("u1");
    row.version = side.version;
    row.checksum = QString::fromLatin1(side.checksum);
    row.lastModifiedAt = testing::at("2024-03-03T10:00:00Z");
    row.lastModifiedByDevice = QStringLiteral("device-2");
    if (side.deleted)
        row.deletedAt = testing::at("2024-03-04T10:00:00Z");
    return row;
}

// Where several rules fit a pair, the earlier one decides. The play trashed here and live there
// has equal versions and checksums, yet it comes out as cloudAhead and not as synced.
TEST(StrategyComparison, EachPairOfSidesGetsTheStateOfItsFirstMatchingRow)
{
    const struct {
        const char* name;
        std::optional<LocalSide> local;
        std::optional<CloudSide> cloud;
        // Says whether the cloud list was a full read. In a delta read a row may be missing
        // because it did not change, so an uploaded play without a row stays synced. In a full
        // read it is foreign unless it bears the user's own stamp.
        bool full;
        // The versions are compared first: 5 against 4 is localAhead, 4 against 5 is cloudAhead.
        // At equal versions "c1" against "c9" is a conflict, but a missing or empty local checksum
        // gives nothing to compare and counts as synced.
        State state;
    } cases[] = {
        { "cloud only", std::nullopt, CloudSide {}, false, State::cloudOnly },
        { "cloud only, deleted", std::nullopt, CloudSide { .deleted = true }, false,
            State::deletedCloud },
        { "both, cloud deleted", LocalSide {}, CloudSide { .deleted = true }, false,
            State::deletedCloud },
        { "trashed here, live there", LocalSide { .trashed = true }, CloudSide {}, false,
            State::cloudAhead },
        { "local ahead", LocalSide { .version = 5 }, CloudSide { .version = 4 }, false,
            State::localAhead },
        { "cloud ahead", LocalSide { .version = 4 }, CloudSide { .version = 5 }, false,
            State::cloudAhead },
        { "same version, no local checksum", LocalSide { .checksum = nullptr },
            CloudSide { .checksum = "c9" }, false, State::synced },
        { "same version, empty local checksum", LocalSide { .checksum = "" },
            CloudSide { .checksum = "c9" }, false, State::synced },
        { "same version, other checksum", LocalSide {}, CloudSide { .checksum = "c9" }, false,
            State::conflict },
        { "same version and checksum", LocalSide {}, CloudSide {}, true, State::synced },
        { "local only, trashed", LocalSide { .trashed = true }, std::nullopt, true, State::synced },
        { "local only, never uploaded", LocalSide { .checksum = nullptr }, std::nullopt, true,
            State::localOnly },
        { "local only, delta read", LocalSide {}, std::nullopt, false, State::synced },
        { "local only, full read, unstamped", LocalSide {}, std::nullopt, true, State::foreign },
        { "local only, full read, other owner", LocalSide { .owner = "u2" }, std::nullopt, true,
            State::foreign },
        { "local only, full read, own stamp", LocalSide { .owner = "u1" }, std::nullopt, true,
            State::synced },
    };
    for (const auto& c : cases) {
        std::optional<Strategy> local;
        if (c.local)
            local = localPlay("strategy_a", *c.local);
        std::optional<RemoteStrategyMetadata> cloud;
        if (c.cloud)
            cloud = cloudRow("strategy_a", *c.cloud);
        // No deletionQueued is given, so the trashed play of the table is judged without the
        // queue; the next test adds it.
        const Inputs inputs { .fullFetch = c.full, .userId = QStringLiteral("u1") };
        EXPECT_EQ(determineState(local, cloud, inputs), c.state) << c.name;
    }
}

// Both plays are trashed here and live in the cloud at the same version, and just the queue tells
// them apart. While the deletion of strategy_a waits to be sent, downloading the row would bring
// back a play the user has thrown away.
TEST(StrategyComparison, ATrashedPlayWhoseDeletionIsQueuedIsNotDownloadedAgain)
{
    const Strategy trashed = localPlay("strategy_a", { .trashed = true });
    const Inputs inputs { .userId = QStringLiteral("u1"),
        .deletionQueued = [](const QString& id) { return id == QLatin1String("strategy_a"); } };
    EXPECT_EQ(determineState(trashed, cloudRow("strategy_a", {}), inputs), State::synced);
    const Strategy other = localPlay("strategy_b", { .trashed = true });
    EXPECT_EQ(determineState(other, cloudRow("strategy_b", {}), inputs), State::cloudAhead);
}

TEST(StrategyComparison, IdsComeLocalFirstThenCloudOnlyInTheirOwnOrder)
{
    const std::vector<Strategy> local = { localPlay("strategy_b", {}),
        localPlay("strategy_a", { .version = 4 }), localPlay("strategy_b", { .version = 9 }) };
    // strategy_z stands before strategy_y, so a result sorted by id would fail the check.
    const std::vector<RemoteStrategyMetadata> cloud = { cloudRow("strategy_z", {}),
        cloudRow("strategy_a", { .version = 5 }), cloudRow("strategy_y", { .deleted = true }) };
    // Without fullFetch this counts as a delta read: strategy_b, which has no row, comes out
    // synced, where a full read would make it foreign for want of an owner stamp.
    const auto results = compare(local, cloud, { .userId = QStringLiteral("u1") });
    std::vector<QString> ids;
    std::vector<State> states;
    for (const auto& r : results) {
        // A result has at least one side. The local id is preferred, and the remote one is read
        // just for the entries that exist in the cloud alone.
        ids.push_back(r.local ? r.local->id() : r.remote->id);
        states.push_back(r.state);
    }
    EXPECT_EQ(
        ids, (std::vector<QString> { "strategy_b", "strategy_a", "strategy_z", "strategy_y" }));
    EXPECT_EQ(states,
        (std::vector<State> {
            State::synced, State::cloudAhead, State::cloudOnly, State::deletedCloud }));
    EXPECT_EQ(results[0].local->version(), 9) << "the later play of an id replaces the earlier";
}

TEST(StrategyComparison, AConflictCarriesBothSidesAsTheDialogShowsThem)
{
    const Strategy local = localPlay("strategy_a", { .version = 3 });
    // Both sides are at version 3 and differ in the checksum, "c1" here and "c9" there. The device
    // id of this side is passed in, while the other side's comes from the row.
    const SyncConflict conflict
        = conflictOf(local, cloudRow("strategy_a", { .checksum = "c9" }), QStringLiteral("here"));
    EXPECT_EQ(conflict.strategyId, QStringLiteral("strategy_a"));
    EXPECT_EQ(conflict.strategyName, QStringLiteral("Play"));
    EXPECT_EQ(conflict.localVersion, 3);
    EXPECT_EQ(conflict.cloudVersion, 3);
    EXPECT_EQ(conflict.localModifiedAt, testing::at("2024-03-01T10:00:00Z"))
        << "creation time when never modified";
    EXPECT_EQ(conflict.cloudModifiedAt, testing::at("2024-03-03T10:00:00Z"));
    EXPECT_EQ(conflict.localDeviceId, QStringLiteral("here"));
    EXPECT_EQ(conflict.cloudDeviceId, QStringLiteral("device-2"));
    EXPECT_EQ(conflict.localFrameCount, 1);
    EXPECT_EQ(conflict.localObjectCount, 0);
    // conflictOf has just the row's metadata for the cloud side, so the number of frames there
    // stays unset instead of being given as 0.
    EXPECT_FALSE(conflict.cloudFrameCount);
    EXPECT_FALSE(conflict.detectedAt);
}

// Assigns just the part that play and template metadata have in common; fields that belong to
// templates alone keep their defaults.
RemoteTemplateMetadata templateRow(const char* id, const CloudSide& side)
{
    RemoteTemplateMetadata row;
    static_cast<RemoteRowMetadata&>(row) = cloudRow(id, side);
    return row;
}

// Templates follow the plays' table, but pair ids with or without "template_" and have no
// queued-deletion rule; the foreign state needs a full read.
TEST(TemplateComparison, IdsPairWithOrWithoutThePrefixAndEachPairGetsItsState)
{
    const struct {
        const char* name;
        std::optional<LocalSide> local;
        std::optional<CloudSide> cloud;
        bool full;
        State expected;
    } cases[] = {
        { "in step", LocalSide {}, CloudSide {}, false, State::synced },
        { "equal versions, other checksum", LocalSide {}, CloudSide { .checksum = "c2" }, false,
            State::conflict },
        { "local newer", LocalSide { .version = 4 }, CloudSide {}, false, State::localAhead },
        { "cloud newer", LocalSide {}, CloudSide { .version = 5 }, false, State::cloudAhead },
        { "trashed here, live there", LocalSide { .trashed = true }, CloudSide {}, false,
            State::cloudAhead },
        { "deleted there", LocalSide {}, CloudSide { .deleted = true }, false,
            State::deletedCloud },
        { "only there", std::nullopt, CloudSide {}, false, State::cloudOnly },
        { "never sent", LocalSide { .checksum = nullptr }, std::nullopt, false, State::localOnly },
        { "sent, missing, delta read", LocalSide { .owner = "u2" }, std::nullopt, false,
            State::synced },
        { "sent, missing, full read, other owner", LocalSide { .owner = "u2" }, std::nullopt, true,
            State::foreign },
        { "sent, missing, full read, own", LocalSide { .owner = "u1" }, std::nullopt, true,
            State::synced },
    };
    for (const auto& c : cases) {
        std::vector<Strategy> local;
        if (c.local)
            local.push_back(localPlay("7f1c", *c.local));
        std::vector<RemoteTemplateMetadata> cloud;
        if (c.cloud)
            cloud.push_back(templateRow("template_7f1c", *c.cloud));
        const auto results
            = SyncTemplateHandler::compareTemplates(local, cloud, c.full, QStringLiteral("u1"));
        // The local id is "7f1c" and the cloud id "template_7f1c". If they were not paired, a case
        // with both sides would give two results and fail here.
        ASSERT_EQ(results.size(), 1u) << c.name;
        EXPECT_EQ(results[0].state, c.expected) << c.name;
        // The result must carry the sides it was given and no others, since the code that acts on
        // a state takes the play or row from it.
        EXPECT_EQ(results[0].local.has_value(), c.local.has_value()) << c.name;
        EXPECT_EQ(results[0].remote.has_value(), c.cloud.has_value()) << c.name;
    }
}

TEST(TemplateComparison, LocalIdsComeFirstThenCloudOnlyIdsInRowOrder)
{
    const std::vector<Strategy> local { localPlay("template_b", {}), localPlay("template_a", {}),
        localPlay("template_b", { .version = 9 }) };
    // template_a is on both sides and keeps its local place, second, and does not show up again
    // among the cloud ids. The other two follow in row order, z before y.
    const std::vector<RemoteTemplateMetadata> cloud { templateRow("template_z", {}),
        templateRow("template_a", {}), templateRow("template_y", {}) };
    const auto results
        = SyncTemplateHandler::compareTemplates(local, cloud, false, QStringLiteral("u1"));
    std::vector<QString> order;
    for (const auto& r : results)
        order.push_back(r.local ? r.local->id() : r.remote->id);
    EXPECT_EQ(order,
        (std::vector<QString> { QStringLiteral("template_b"), QStringLiteral("template_a"),
            QStringLiteral("template_z"), QStringLiteral("template_y") }));
    EXPECT_EQ(results[0].local->version(), 9) << "a later duplicate replaces the earlier one";
}

} // namespace
} // namespace velmora
