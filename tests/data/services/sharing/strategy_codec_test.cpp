/*
 * Builds small stored plays, passes them through StrategyCodec and checks the frames, branches,
 * links and paths that come out. playOf writes a play as a JSON map and reads it with
 * Strategy::fromJson, so a test starts from what the records' own reading accepts; where that
 * reading would remove a bad value, the test puts it back with copyWith. describe flattens frames
 * to text for comparison. The VideoPace tests check how a span of time is shared out among frames,
 * first as bare numbers and then through decodeFramesForBranch.
 */
#include "sharing_test_support.h"

#include "data/services/sharing/strategy_codec.h"
#include "domain/video/video_pace.h"

#include "data/models/strategy.h"

#include "core/ids.h"
#include "core/numbers.h"
#include "core/platform_errors.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Plays, frames and branches share this time, so the main line that decoding adds can be checked
// against the time of its play.
const char* kCodecCreated = "2024-03-01T10:00:00.000";

// A play from frames given as (branch, number, x of object "o") and branches as JSON.
Strategy playOf(
    const std::vector<std::tuple<const char*, int, double>>& frames, const char* branches)
{
    // The order of the tuples becomes the order of the stored list, and tests refer to frames by
    // that position.
    Json list = Json::array();
    for (const auto& [branch, number, x] : frames) {
        Json frame = { { "frameNumber", number }, { "createdAt", kCodecCreated },
            { "objectStates", { { "o", { { "position", { { "x", x }, { "y", 0.5 } } } } } } } };
        // A null branch leaves the key out. Decoding counts such a frame to the main line, next to
        // those marked "main".
        if (branch)
            frame["branchId"] = branch;
        list.push_back(frame);
    }
    return Strategy::fromJson(Json { { "id", "s" }, { "name", "Play" },
        { "fieldConfiguration",
            { { "fieldType", "rugby" }, { "length", 100.0 }, { "width", 70.0 } } },
        { "objects", Json::object() }, { "frames", list }, { "createdAt", kCodecCreated },
        { "branches", parseJson(branches) } });
}

// Frames as "x@number" joined by spaces.
std::string describe(const std::vector<FrameData>& frames)
{
    std::string text;
    for (const FrameData& f : frames) {
        if (!text.empty())
            text += ' ';
        // The result of find is dereferenced at once, so each frame must hold an object "o", as
        // those of playOf do. Frame 1 with x 0.7 becomes 0.7@1.
        text += formatDoubleUtf8(f.objectStates().find(QStringLiteral("o"))->position().x()) + "@"
            + std::to_string(f.frameNumber());
    }
    return text;
}

Json branch(const char* parent, int branchPoint)
{
    Json b = { { "name", "B" }, { "branchPoint", branchPoint }, { "createdAt", kCodecCreated } };
    if (parent)
        b["parentBranchId"] = parent;
    return b;
}

// A stored branch says where it forks by an index into its parent's frames; decoding replaces the
// index with the id of that frame, or with "root" if there is none. Index 3 shows that the
// parent's line counts and not the whole list: the play has four frames, but the fourth belongs to
// b, so main ends at index 2.
TEST(StrategyCodec, ForksByIndexBecomeForksByFrameId)
{
    const auto play = [](int branchPoint, const char* parent) {
        Json branches = Json::object();
        Json b = branch(parent, branchPoint);
        b["id"] = "b";
        branches["b"] = b;
        return playOf(
            { { nullptr, 0, 0.1 }, { "main", 1, 0.2 }, { nullptr, 2, 0.3 }, { "b", 3, 0.9 } },
            branches.dump().c_str());
    };
    const struct {
        int branchPoint;
        const char* parent;
        int forkFrame; // -1: "root"
    } cases[] = { { 2, "main", 2 }, { 0, "main", 0 }, { 3, "main", -1 }, { -1, "main", -1 },
        { 1, nullptr, -1 }, { 1, "gone", -1 } };
    for (const auto& c : cases) {
        const Strategy stored = play(c.branchPoint, c.parent);
        const StrategyData data = StrategyCodec::decode(stored);
        ASSERT_EQ(data.frames.size(), 4u);
        const BranchNode* b = data.branches.find(QStringLiteral("b"));
        ASSERT_TRUE(b);
        // The main frames come first in the list, so a position in the main line is the same
        // position in data.frames.
        const QString expected
            = c.forkFrame < 0 ? QStringLiteral("root") : data.frames[c.forkFrame].id();
        EXPECT_EQ(b->branchPointFrameId(), expected) << c.branchPoint;
        // Back again: the index when the fork frame exists in the parent's line, else 0.
        const Strategy back = StrategyCodec::encode(data);
        EXPECT_EQ(back.branches().find(QStringLiteral("b"))->branchPoint(),
            c.forkFrame < 0 || !c.parent || QLatin1String(c.parent) != QLatin1String("main")
                ? 0
                : c.branchPoint)
            << c.branchPoint;
        EXPECT_EQ(
            back.branches().find(QStringLiteral("b"))->frameIndices(), std::vector<int64_t> { 3 });
    }
}

// The stored play has no branches at all, yet decoding must give a main line for its frames to
// belong to.
TEST(StrategyCodec, MainLineIsAddedWithThePlaysCreationTime)
{
    const StrategyData data = StrategyCodec::decode(playOf({ { nullptr, 0, 0.1 } }, "{}"));
    ASSERT_EQ(data.branches.size(), 1u);
    const BranchNode& main = *data.branches.find(QStringLiteral("main"));
    EXPECT_EQ(main.name(), QStringLiteral("Main Timeline"));
    EXPECT_EQ(main.branchPointFrameId(), QStringLiteral("root"));
    EXPECT_EQ(main.parentBranchId(), std::nullopt);
    EXPECT_EQ(main.color(), std::nullopt);
    EXPECT_EQ(main.createdAt(), DateTime::parse(QString::fromLatin1(kCodecCreated)));
    EXPECT_TRUE(main.isActive() && main.isVisible());
    EXPECT_EQ(data.metadata.json()["id"], "s");
    EXPECT_EQ(data.metadata.json()["modifiedAt"], nullptr);
}

// A branch's line is its parent's frames up to and including the fork, and then its own. b forks
// at 1 and inherits 0.1@0 and 0.2@1; its own frame is also number 1, so 0.7 takes the place of
// 0.2. An unknown parent gives nothing to inherit, and an unknown branch gives no frames.
TEST(StrategyCodec, ResolvedFramesOfBranches)
{
    const char* branches = R"({
      "b": {"id":"b","name":"B","parentBranchId":"main","branchPoint":1,"createdAt":"2024-03-01T10:00:00.000"},
      "c": {"id":"c","name":"C","parentBranchId":"main","branchPoint":2,"createdAt":"2024-03-01T10:00:00.000"},
      "orphan": {"id":"orphan","name":"O","parentBranchId":"gone","branchPoint":0,"createdAt":"2024-03-01T10:00:00.000"},
      "loop1": {"id":"loop1","name":"L","parentBranchId":"loop2","branchPoint":0,"createdAt":"2024-03-01T10:00:00.000"},
      "loop2": {"id":"loop2","name":"L","parentBranchId":"loop1","branchPoint":0,"createdAt":"2024-03-01T10:00:00.000"}
    })";
    // loop1 and loop2 name each other as parent. loop2 has no frames, so loop1 resolves to its
    // single own frame.
    const Strategy play
        = playOf({ { nullptr, 0, 0.1 }, { "main", 1, 0.2 }, { nullptr, 2, 0.3 }, { "b", 1, 0.7 },
                     { "c", 5, 0.8 }, { "orphan", 0, 0.6 }, { "loop1", 0, 0.5 } },
            branches);
    const struct {
        const char* branch;
        const char* frames;
    } cases[] = {
        { "main", "0.1@0 0.2@1 0.3@2" },
        // Its own frame 1 replaces the inherited one; sorted by number.
        { "b", "0.1@0 0.7@1" },
        // All own numbers are new: inherited, then own, unsorted.
        { "c", "0.1@0 0.2@1 0.3@2 0.8@5" },
        { "orphan", "0.6@0" },
        { "nobody", "" },
        // A parent chain that loops ends without recursing for ever.
        { "loop1", "0.5@0" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            describe(StrategyCodec::decodeFramesForBranch(play, QLatin1String(c.branch))), c.frames)
            << c.branch;
}

// One bad entry must not cost the others. An entry is dropped when it is not a map (k5) or when
// its strength is text (k6); the other odd values here fall back to defaults.
TEST(StrategyCodec, LinksAreReadLeniently)
{
    // The entries mix spellings: strength or linkStrength, offsetX or a nested linkOffset, and a
    // link type by number or by name. 9 and "spin" match no type and become possession.
    const JsonMap stored(parseJson(R"({
      "k1": {"ballId":"ball","playerId":"p","linkType":1,"strength":0.5},
      "k2": {"linkType":"tracking","offsetX":0.1,"linkStrength":0.25,"priority":7.9,"isActive":false},
      "k3": {"linkType":9,"linkOffset":{"dy":0.3}},
      "k4": {"linkType":"spin"},
      "k5": "not a map",
      "k6": {"linkStrength":"strong"},
      "k7": {"playerId":3,"linkType":3}
    })"));
    const MagnetismLinkMap links = StrategyCodec::deserializeLinks(stored);
    EXPECT_EQ(links.keys(),
        (std::vector<QString> { QStringLiteral("k1"), QStringLiteral("k2"), QStringLiteral("k3"),
            QStringLiteral("k4"), QStringLiteral("k7") }));
    const MagnetismLink& k1 = *links.find(QStringLiteral("k1"));
    EXPECT_EQ(k1.ballId(), QStringLiteral("ball"));
    EXPECT_EQ(k1.playerId(), QStringLiteral("p"));
    EXPECT_EQ(k1.linkType(), MagnetismLinkType::support);
    EXPECT_EQ(k1.linkStrength(), 0.5);
    EXPECT_EQ(k1.priority(), 0);
    EXPECT_TRUE(k1.isActive());
    EXPECT_EQ(k1.linkOffset(), (LinkOffset { 0, 0 }));
    const MagnetismLink& k2 = *links.find(QStringLiteral("k2"));
    EXPECT_EQ(k2.ballId(), QStringLiteral("k2")); // the entry's key
    EXPECT_EQ(k2.playerId(), QString());
    EXPECT_EQ(k2.linkType(), MagnetismLinkType::tracking);
    EXPECT_EQ(k2.linkOffset(), (LinkOffset { 0.1, 0 }));
    EXPECT_EQ(k2.linkStrength(), 0.25);
    // 7.9 is cut to 7, not rounded to 8.
    EXPECT_EQ(k2.priority(), 7);
    EXPECT_FALSE(k2.isActive());
    EXPECT_EQ(links.find(QStringLiteral("k3"))->linkType(), MagnetismLinkType::possession);
    EXPECT_EQ(links.find(QStringLiteral("k3"))->linkOffset(), (LinkOffset { 0, 0.3 }));
    EXPECT_EQ(links.find(QStringLiteral("k3"))->linkStrength(), 1.0);
    EXPECT_EQ(links.find(QStringLiteral("k4"))->linkType(), MagnetismLinkType::possession);
    EXPECT_EQ(links.find(QStringLiteral("k7"))->linkType(), MagnetismLinkType::custom);
    // A number where an id is expected reads as an empty id and does not drop the entry.
    EXPECT_EQ(links.find(QStringLiteral("k7"))->playerId(), QString());
}

// A path that is too long (300 knots) or reaches too far (an x of 12) is removed, while the object
// state that held it stays.
TEST(StrategyCodec, InvalidTrajectoriesAreDroppedOnDecoding)
{
    Json map = playOf({ { nullptr, 0, 0.1 } }, "{}").toJson();
    Json knots = Json::array();
    for (int i = 0; i < 300; ++i)
        knots.push_back(Json { { "x", 0.1 }, { "y", 0.1 } });
    // The state must be in the play under this id, because its record is looked up and copied
    // below.
    map["frames"][0]["objectStates"]["long"] = { { "position", { { "x", 0.2 }, { "y", 0.2 } } },
        { "trajectoryIn", { { "knots", { 0.1, 0.1, 0.2, 0.2 } } } } };
    // Four flat numbers are two points, (0.1, 0.1) and (0.3, 0.4); this path is valid and must
    // survive.
    map["frames"][0]["objectStates"]["o"]["trajectoryIn"] = { { "knots", { 0.1, 0.1, 0.3, 0.4 } } };
    const Strategy play = Strategy::fromJson(map);
    // Put the bad paths in after the records' own reading, which drops them already.
    ObjectStateMap states = play.frames()[0].objectStates();
    states.set(QStringLiteral("long"),
        states.find(QStringLiteral("long"))
            ->copyWith(
                { .trajectoryIn = Trajectory(std::vector<Position>(300, Position(0.1, 0.1))) }));
    states.set(QStringLiteral("far"),
        ObjectState({ .trajectoryIn = Trajectory({ Position(0, 0), Position(12, 0) }) }));
    const Strategy withBad = play.copyWith({ .frames
        = std::vector<TimelineFrame> { play.frames()[0].copyWith({ .objectStates = states }) } });
    const FrameData frame = StrategyCodec::decode(withBad).frames[0];
    EXPECT_FALSE(frame.objectStates().find(QStringLiteral("long"))->trajectoryIn());
    EXPECT_FALSE(frame.objectStates().find(QStringLiteral("far"))->trajectoryIn());
    ASSERT_TRUE(frame.objectStates().find(QStringLiteral("o"))->trajectoryIn());
    EXPECT_EQ(frame.objectStates().find(QStringLiteral("o"))->trajectoryIn()->knots().size(), 2u);
}

// Missing identity values get defaults, a fresh version 4 UUID among them, but a value of the
// wrong kind stops the encoding with FormatError instead of being replaced.
TEST(StrategyCodec, EncodingIdentityValues)
{
    StrategyData empty;
    const Strategy untitled = StrategyCodec::encode(empty);
    EXPECT_EQ(untitled.name(), QStringLiteral("Untitled"));
    EXPECT_EQ(untitled.activityId(), QStringLiteral("rugby"));
    EXPECT_EQ(untitled.version(), 1);
    EXPECT_TRUE(isUuidV4(untitled.id()));
    EXPECT_EQ(untitled.createdAt(), untitled.modifiedAt());
    EXPECT_TRUE(untitled.metadata().isEmpty());

    const char* bad[]
        = { R"({"id":5})", R"({"tags":"a"})", R"({"tags":["a",1]})", R"({"version":1.5})" };
    for (const char* metadata : bad) {
        StrategyData data;
        data.metadata = JsonMap(parseJson(metadata));
        EXPECT_THROW(StrategyCodec::encode(data), FormatError) << metadata;
    }
    StrategyData full;
    full.metadata = JsonMap(parseJson(R"({"id":"x","name":"N","description":"D","tags":["t"],
        "version":4,"activityId":"soccer","checksum":"c","groupId":"g"})"));
    const Strategy named = StrategyCodec::encode(full);
    EXPECT_EQ(named.id(), QStringLiteral("x"));
    EXPECT_EQ(named.tags(), QStringList { QStringLiteral("t") });
    EXPECT_EQ(named.version(), 4);
    EXPECT_EQ(named.checksum(), QStringLiteral("c"));
    EXPECT_EQ(named.groupId(), QStringLiteral("g"));
}

// Shares follow the weights, with 1 as the least share. 1000 over three equal weights is 333 each,
// and the 1 left over goes to the first. For 5 and 0 over 10 the zero weight still gets 1, which
// leaves 9. The minimum wins over the total, so three weights over 2 give a sum of 3. Weights that
// are all zero share evenly, 7 as 4 and 3.
TEST(VideoPace, ProportionalShares)
{
    const struct {
        std::vector<int64_t> weights;
        int64_t total;
        std::vector<int64_t> shares;
    } cases[] = { { { 1, 1, 1 }, 1000, { 334, 333, 333 } }, { { 5, 0 }, 10, { 9, 1 } },
        { { 1, 1, 1 }, 2, { 1, 1, 1 } }, { { 0, 0 }, 7, { 4, 3 } }, { {}, 5, {} },
        { { 1000, 1000, 2000 }, 3000, { 750, 750, 1500 } } };
    for (const auto& c : cases)
        EXPECT_EQ(video_pace::proportional(c.weights, c.total), c.shares) << c.total;
}

TEST(VideoPace, FramesOfABranchAreRetimedWhenTheVideoSetsThePace)
{
    Json map = playOf(
        { { nullptr, 0, 0.1 }, { nullptr, 1, 0.2 }, { nullptr, 2, 0.3 }, { nullptr, 3, 0.4 } },
        "{}")
                   .toJson();
    const int64_t durations[] = { 1000, 1000, 2000, 500 };
    for (int i = 0; i < 4; ++i)
        map["frames"][i]["duration"] = durations[i];
    // Frame 0 is pinned at 1000 ms and frame 3 at 4000 ms, so frames 0 to 2 must fill 3000 ms.
    // Their durations add up to 4000 and are scaled by 3/4: 1000, 1000, 2000 become 750, 750,
    // 1500. Frame 3 has no later timestamp to reach and keeps its 500.
    map["videoReference"] = parseJson(R"({"url":"u","videoId":"v","timestamps":[
        {"videoPositionMs":1000,"frameIndex":0},{"videoPositionMs":4000,"frameIndex":3}],"syncPace":true})");
    const auto timed = [](const Strategy& play) {
        std::vector<int64_t> result;
        for (const FrameData& f : StrategyCodec::decodeFramesForBranch(play))
            result.push_back(f.duration());
        return result;
    };
    EXPECT_EQ(timed(Strategy::fromJson(map)), (std::vector<int64_t> { 750, 750, 1500, 500 }));
    // The timestamps stay in place; without syncPace they must not touch the durations.
    map["videoReference"]["syncPace"] = false;
    EXPECT_EQ(timed(Strategy::fromJson(map)), (std::vector<int64_t> { 1000, 1000, 2000, 500 }));
}

} // namespace
} // namespace velmora
