#include "domain/animation/keyframe_timeline.h"
#include "domain/neighbours/video_anchors.h"
#include "domain/timeline/branch_aware_frame_store.h"
#include "domain/video/video_pace.h"

#include <gtest/gtest.h>

#include <random>

namespace velmora {
namespace {

using video_pace::BranchLink;
using video_pace::ResolvedAnchor;

FrameData frame(const QString& id, int64_t duration)
{
    return FrameData(FrameData::Fields { .id = id, .duration = duration });
}

std::vector<FrameData> paceLine(const std::vector<int64_t>& durations)
{
    std::vector<FrameData> frames;
    for (std::size_t i = 0; i < durations.size(); ++i)
        frames.push_back(frame(QStringLiteral("f%1").arg(i), durations[i]));
    return frames;
}

VideoTimestamp paceAnchor(
    int64_t frameIndex, int64_t ms, std::optional<QString> branch = std::nullopt)
{
    return VideoTimestamp({ .videoPositionMs = ms, .frameIndex = frameIndex, .branchId = branch });
}

VideoReference reference(std::vector<VideoTimestamp> anchors, bool syncPace = true)
{
    return VideoReference({ .url = "https://youtu.be/abcdefghijk",
        .videoId = "abcdefghijk",
        .timestamps = std::move(anchors),
        .syncPace = syncPace });
}

TEST(VideoPace, UsableAnchorsOfABranchLine)
{
    // Branch b forks from main at index 2; c forks from b at index 3 (so shares main up to 2).
    const OrderedMap<QString, int64_t> forksOfC = video_pace::ancestorForks("c",
        { { "main", std::nullopt, -1 }, { "b", QString("main"), 2 }, { "c", QString("b"), 3 } });
    ASSERT_EQ(forksOfC.size(), 2u);
    EXPECT_EQ(*forksOfC.find("b"), 3);
    EXPECT_EQ(*forksOfC.find("main"), 2);

    const struct {
        const char* what;
        std::vector<VideoTimestamp> anchors;
        std::vector<ResolvedAnchor> usable;
    } cases[] = {
        { "own beats inherited, whatever the order",
            { paceAnchor(1, 900, "c"), paceAnchor(1, 500), paceAnchor(0, 100) },
            { { 0, 100 }, { 1, 900 } } },
        { "inherited after the fork is not this paceLine's",
            { paceAnchor(0, 100), paceAnchor(3, 800) }, { { 0, 100 } } },
        { "inherited from the parent up to its fork",
            { paceAnchor(0, 100), paceAnchor(3, 800, "b") }, { { 0, 100 }, { 3, 800 } } },
        { "video time must rise", { paceAnchor(1, 5000, "c"), paceAnchor(2, 4000, "c") },
            { { 1, 5000 } } },
        { "beyond the last frame", { paceAnchor(0, 0, "c"), paceAnchor(5, 900, "c") },
            { { 0, 0 } } },
        { "of a branch off the paceLine", { paceAnchor(1, 100, "x") }, {} },
        { "the later of two own anchors wins", { paceAnchor(1, 100, "c"), paceAnchor(1, 300, "c") },
            { { 1, 300 } } },
    };
    const std::vector<FrameData> frames = paceLine({ 1000, 1000, 1000, 1000, 1000 });
    for (const auto& c : cases)
        EXPECT_EQ(video_pace::usableAnchors(frames, reference(c.anchors), "c", forksOfC), c.usable)
            << c.what;
}

TEST(VideoPace, PaceViewRetimesOnlyWithAWindowAndTheSwitchOn)
{
    const std::vector<FrameData> frames = paceLine({ 1000, 1000, 2000, 500 });
    int linkCalls = 0;
    const auto links = [&] {
        ++linkCalls;
        return std::vector<BranchLink> { { "main", std::nullopt, -1 } };
    };
    const auto durations = [](const video_pace::PaceView& view) {
        std::vector<int64_t> out;
        for (const FrameData& f : view.frames)
            out.push_back(f.duration());
        return out;
    };

    const auto none = video_pace::paceViewOf(frames, reference({}), "main", links);
    EXPECT_EQ(linkCalls, 0) << "no anchors: the links are never worked out";
    EXPECT_FALSE(none.paced);

    const auto paced = video_pace::paceViewOf(
        frames, reference({ paceAnchor(0, 1000), paceAnchor(3, 4000) }), "main", links);
    EXPECT_TRUE(paced.paced);
    EXPECT_EQ(durations(paced), (std::vector<int64_t> { 750, 750, 1500, 500 }));
    EXPECT_TRUE(paced.frames[3].id() == frames[3].id());
    const struct {
        int64_t index;
        bool paced;
    } arrivals[] = { { 0, false }, { 1, true }, { 3, true }, { 4, false } };
    for (const auto& a : arrivals)
        EXPECT_EQ(paced.pacesArrivalOf(a.index), a.paced) << a.index;

    const auto own = video_pace::paceViewOf(
        frames, reference({ paceAnchor(0, 1000), paceAnchor(3, 4000) }, false), "main", links);
    EXPECT_FALSE(own.paced);
    EXPECT_TRUE(own.window);
    EXPECT_FALSE(own.pacesArrivalOf(2)) << "own tempo: the tempo controls keep the arrival";
    EXPECT_EQ(durations(own), (std::vector<int64_t> { 1000, 1000, 2000, 500 }));

    const auto falling = video_pace::paceViewOf(
        frames, reference({ paceAnchor(1, 5000), paceAnchor(2, 4000) }), "main", links);
    EXPECT_FALSE(falling.window);
    EXPECT_FALSE(falling.paced);
}

TEST(VideoPace, SharesRoundByTheLargestRemainderThenKeepAMillisecondAFrame)
{
    const struct {
        std::vector<int64_t> weights;
        int64_t total;
        std::vector<int64_t> shares;
    } cases[] = {
        { { 1, 1, 1 }, 1000, { 334, 333, 333 } }, // equal fractions: the lowest index first
        { { 5, 0 }, 10, { 9, 1 } }, // the largest share gives its millisecond
        { { 1, 1, 1 }, 2, { 1, 1, 1 } }, // too short a gap: the total exceeds it
        { { 0, 0 }, 7, { 4, 3 } }, // no weight: an equal split
        { { 1, 2 }, 10, { 3, 7 } }, // 3.33 and 6.67: the larger fraction takes the remainder
        { { -4, 2, 2 }, 9, { 1, 4, 4 } }, // a negative weight counts as none
        { {}, 50, {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ(video_pace::proportional(c.weights, c.total), c.shares) << c.total;
}

TEST(VideoPace, SharesFillTheGapWheneverItHoldsAMillisecondAFrame)
{
    std::mt19937 random(7);
    for (int round = 0; round < 2000; ++round) {
        const int n = 1 + static_cast<int>(random() % 12);
        std::vector<int64_t> weights;
        for (int i = 0; i < n; ++i)
            weights.push_back(static_cast<int64_t>(random() % 5000) - 200);
        const int64_t total = static_cast<int64_t>(random() % 20000);
        const std::vector<int64_t> shares = video_pace::proportional(weights, total);
        int64_t sum = 0;
        for (const int64_t share : shares) {
            EXPECT_GE(share, 1);
            sum += share;
        }
        if (total >= n)
            EXPECT_EQ(sum, total) << "round " << round;
        else
            EXPECT_EQ(sum, n) << "every frame keeps 1 ms";
    }
}

TEST(VideoPace, PlayTimeAndVideoTimeMapThroughTheAnchors)
{
    // Starts 0, 1000, 2000, 2000, 4000.
    const KeyframeTimeline timeline({ 1000, 1000, 0, 2000, 500 });
    const std::vector<ResolvedAnchor> anchors { { 1, 10'000 }, { 2, 12'000 }, { 3, 13'000 },
        { 4, 17'000 } };
    const struct {
        double playMs;
        std::optional<int64_t> videoMs;
    } forward[]
        = { { 999.9, std::nullopt }, { 1000, 10'000 }, { 1500, 11'000 }, { 1500.25, 11'001 },
              { 2000, 12'000 }, { 3000, 15'000 }, { 4000, 17'000 }, { 4000.5, std::nullopt } };
    for (const auto& c : forward)
        EXPECT_EQ(video_pace::videoMsAtPlayMs(timeline, anchors, c.playMs), c.videoMs) << c.playMs;
    const struct {
        int64_t videoMs;
        std::optional<double> playMs;
    } back[] = { { 9'999, std::nullopt }, { 11'000, 1500.0 }, { 12'500, 2000.0 },
        { 15'000, 3000.0 }, { 17'001, std::nullopt } };
    for (const auto& c : back)
        EXPECT_EQ(video_pace::playMsAtVideoMs(timeline, anchors, c.videoMs), c.playMs) << c.videoMs;
    EXPECT_EQ(video_pace::videoMsAtPlayMs(timeline, { { 0, 5 } }, 0.0), std::nullopt);
}

TEST(VideoPace, StoreLinksAndDescendantForksFollowTheBranchTree)
{
    BranchAwareFrameStore store;
    for (int i = 0; i < 4; ++i)
        store.addFrame(BranchNode::mainId);
    const QString b = QStringLiteral("b");
    const QString c = QStringLiteral("c");
    store.registerBranch(b, 2, "B", BranchNode::mainId);
    store.addFrame(b);
    store.registerBranch(c, 4, "C", b);
    const std::vector<BranchLink> links = video_pace::branchLinksOf(store);
    ASSERT_EQ(links.size(), 3u);
    EXPECT_EQ(links[0], (BranchLink { "main", std::nullopt, -1 }));
    EXPECT_EQ(links[1], (BranchLink { b, QString("main"), 2 }));
    EXPECT_EQ(links[2], (BranchLink { c, b, 4 }));

    const OrderedMap<QString, int64_t> forks = video_pace::descendantForks("main", links);
    EXPECT_EQ(*forks.find(b), 2);
    EXPECT_EQ(*forks.find(c), 2) << "c shares main only as far as b does";

    // Deleting main's frame 1 moves b's paceAnchor at 2 down; deleting frame 3 leaves b alone.
    const std::vector<VideoTimestamp> anchors { paceAnchor(1, 100), paceAnchor(2, 200, b),
        paceAnchor(3, 300) };
    EXPECT_EQ(anchorsAfterDelete(anchors, 1, "main", forks),
        (std::vector<VideoTimestamp> { paceAnchor(1, 200, b), paceAnchor(2, 300) }));
    EXPECT_EQ(anchorsAfterDelete(anchors, 3, "main", forks),
        (std::vector<VideoTimestamp> { paceAnchor(1, 100), paceAnchor(2, 200, b) }));

    const auto view
        = video_pace::paceViewOfStore(store, reference({ paceAnchor(0, 0), paceAnchor(2, 900) }));
    EXPECT_EQ(static_cast<int>(view.frames.size()), store.getFrameCount(BranchNode::mainId))
        << "the store's current branch";
    EXPECT_TRUE(view.paced);

    // The store's view of each paceLine reads its ancestors as the links over every branch give
    // them.
    const auto linked = reference(
        { paceAnchor(0, 0), paceAnchor(1, 400), paceAnchor(2, 900, b), paceAnchor(4, 2000, b),
            paceAnchor(3, 1500, c), paceAnchor(5, 2600, c), paceAnchor(3, 1200) });
    for (const QString& paceLine : { QString(BranchNode::mainId), b, c }) {
        const auto fromStore = video_pace::paceViewOfStore(store, linked, paceLine);
        const auto fromLinks = video_pace::paceViewOf(
            store.getResolvedFrames(paceLine).vector(), linked, paceLine, [&] { return links; });
        EXPECT_EQ(fromStore.anchors, fromLinks.anchors) << qPrintable(paceLine);
        EXPECT_EQ(fromStore.window, fromLinks.window) << qPrintable(paceLine);
        EXPECT_EQ(fromStore.frames, fromLinks.frames) << qPrintable(paceLine);
        EXPECT_TRUE(fromStore.paced) << qPrintable(paceLine);
    }
}

} // namespace
} // namespace velmora
