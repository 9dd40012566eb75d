/*
 * Checks the store that keeps keyframes for a tree of branches. A branch owns some keyframes and
 * inherits the rest from its parent up to the fork, so most tests edit one branch and then compare
 * the resolved keyframes of all branches as one line of text. In that line a number is the
 * keyframe's place and a letter its identity: a kept letter with a new number means a shift, and a
 * new letter means a new keyframe. Other tests count change notifications, which must follow real
 * changes only.
 */
#include "domain/frame_store_support.h"
#include "domain/timeline/branch_aware_frame_store.h"

#include "core/errors/business_exceptions.h"
#include "core/platform_errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace velmora {
namespace {

using testing::statesAt;
using testing::StoreText;

// The labels live as long as the fixture, so a letter means the same keyframe in each text() call
// of a test. Letters are handed out at the first call that sees an id, so adding or moving a
// text() call can change the letters expected later.
class FrameStoreTest : public ::testing::Test {
protected:
    // "main" owning keyframes 0..count-1, keyframe i holding p1 at x = i / 10.
    void fillMain(int count)
    {
        // Expects main to be empty: the states are written by index from 0, so on a filled branch
        // they would land on the older keyframes instead of the new ones.
        for (int i = 0; i < count; ++i) {
            store.addFrame(QStringLiteral("main"));
            store.updateObjectStates(QStringLiteral("main"), i, statesAt(i / 10.0));
        }
    }
    std::string text() { return labels.describe(store).toStdString(); }
    int notifications() const { return *m_count; }
    void countNotifications()
    {
        // The listener holds its own reference to the counter. Keyframes added before this call
        // are not counted, so tests fill the store first and expect counts from zero.
        m_listener = store.addListener([count = m_count] { ++*count; });
    }

    BranchAwareFrameStore store;
    StoreText labels;
    QString main = QStringLiteral("main");
    QString b1 = QStringLiteral("b1");

private:
    std::shared_ptr<int> m_count = std::make_shared<int>(0);
    // Declared after store, so it is destroyed before the store it listens to.
    Subscription m_listener;
};

TEST_F(FrameStoreTest, NewStoreHasAnEmptyMainAndUnknownBranchesResolveEmpty)
{
    EXPECT_EQ(text(), "main:");
    EXPECT_EQ(store.getFrameCount(main), 0);
    EXPECT_TRUE(store.getResolvedFrames(QStringLiteral("nope")).empty());
    EXPECT_EQ(store.getBranch(main)->name(), "Main Timeline");
    EXPECT_EQ(store.getBranch(main)->branchPointFrameId(), "root");
}

// A fork at index 2 shares a, b and c with main. The branch then gets its own keyframe 3, a copy
// of d's states under the new id g; main's keyframes 4 and 5 do not reach it.
TEST_F(FrameStoreTest, BranchInheritsUpToItsForkAndCopiesTheNextKeyframe)
{
    fillMain(6);
    store.registerBranch(b1, 2, QStringLiteral("Alt"), main);
    EXPECT_EQ(text(), "main: 0a 1b 2c 3d 4e 5f | b1: 0a 1b 2c 3g");
    const FrameData first = store.getOwnedFrames(b1).front();
    EXPECT_EQ(first.objectStates(), store.getFrame(main, 3)->objectStates());
    EXPECT_EQ(first.branchId(), b1);
}

// With no next keyframe to copy, the branch starts from a copy of the fork itself, numbered 6. The
// path into keyframe 5 is left out of the copy, since the object is already at the end of that
// path; main keeps it.
TEST_F(FrameStoreTest, BranchAtTheLastKeyframeRollsItForward)
{
    fillMain(6);
    store.updateSingleObjectState(main, 5, QStringLiteral("p1"),
        ObjectState::atPosition(Position(0.5, 0.5))
            .copyWith({ .trajectoryIn = Trajectory({ Position(0, 0), Position(1, 1) }) }));
    store.registerBranch(b1, 5, QStringLiteral("Alt"), main);
    const FrameData first = store.getOwnedFrames(b1).front();
    EXPECT_EQ(first.frameNumber(), 6);
    EXPECT_FALSE(first.objectStates().find(QStringLiteral("p1"))->trajectoryIn());
    EXPECT_TRUE(store.getFrame(main, 5)->objectStates().find(QStringLiteral("p1"))->trajectoryIn());
}

// With six keyframes the valid fork indexes are 0 to 5. The check must come before the branch is
// added, or a failed call would leave a branch behind.
TEST_F(FrameStoreTest, RegisterOutsideTheParentThrowsAndAddsNothing)
{
    fillMain(6);
    try {
        store.registerBranch(b1, 6, QStringLiteral("Alt"), main);
        FAIL() << "no error";
    } catch (const ArgumentError& e) {
        EXPECT_EQ(e.message(), "frameIndex 6 out of bounds for branch main (6 frames)");
    }
    EXPECT_FALSE(store.getBranch(b1));
}

// Inheritance is found through the fork's id, not its number. Once that keyframe is removed, even
// keyframes 0 and 1 no longer resolve in the branch, and its own keyframe keeps number 3.
TEST_F(FrameStoreTest, BranchWhoseForkIsGoneShowsItsOwnKeyframesOnly)
{
    fillMain(4);
    store.registerBranch(b1, 2, QStringLiteral("Alt"), main);
    EXPECT_TRUE(store.removeFrameAndShift(main, 2));
    EXPECT_EQ(text(), "main: 0a 1b 2c | b1: 3d");
}

// One hundred keyframes are numbered 0 to 99, so the bypassed add gets number 100. Inserting a
// duplicate is held to the same cap as adding.
TEST_F(FrameStoreTest, FrameCapStopsAtOneHundredUnlessBypassed)
{
    for (int i = 0; i < 100; ++i)
        store.addFrame(main);
    try {
        store.addFrame(main);
        FAIL() << "no error";
    } catch (const BusinessRuleException& e) {
        EXPECT_EQ(e.message(), "Branch \"main\" reached the maximum of 100 frames");
        EXPECT_EQ(e.code(), "MAX_FRAMES_EXCEEDED");
        EXPECT_EQ(e.businessRule(), "MAX_FRAMES_PER_BRANCH");
    }
    EXPECT_THROW(store.insertDuplicateFrame(main, 0, 1), BusinessRuleException);
    EXPECT_EQ(store.addFrame(main, std::nullopt, true).frameNumber(), 100);
    EXPECT_EQ(store.getFrameCount(main), 101);
}

TEST_F(FrameStoreTest, EqualStatesChangeNothingAndNotifyNobody)
{
    fillMain(2);
    countNotifications();
    const FrameData before = *store.getFrame(main, 1);
    // fillMain put p1 at 1 / 10.0 in this keyframe, so this writes an equal value. The keyframe
    // must stay the very same object, without a notification.
    store.updateObjectStates(main, 1, statesAt(0.1));
    EXPECT_EQ(notifications(), 0);
    EXPECT_TRUE(store.getFrame(main, 1)->isSameAs(before));
    store.updateObjectStates(main, 1, statesAt(0.2));
    EXPECT_EQ(notifications(), 1);
    EXPECT_TRUE(store.getFrame(main, 1)->modifiedAt());
}

TEST_F(FrameStoreTest, AChangedLinkOfTheSamePairReachesTheKeyframe)
{
    fillMain(2);
    MagnetismLinkMap links;
    links.set("b1", MagnetismLink::possession("b1", "p1", { 0.0, 0.1 }));
    store.setMagnetismLinks(main, 1, links);
    countNotifications();
    store.setMagnetismLinks(main, 1, links);
    // Read back from its stored form (a new time): still the same link.
    MagnetismLinkMap reread;
    reread.set("b1", MagnetismLink::fromJson(links.find("b1")->toKeyframeJson()));
    store.setMagnetismLinks(main, 1, reread);
    EXPECT_EQ(notifications(), 0);

    // Links of one pair are "equal" whatever they carry: the write must look at every field.
    const MagnetismLink& stored = *links.find("b1");
    const std::vector<MagnetismLink> changes = {
        stored.copyWith({ .linkOffset = LinkOffset { 0.2, 0.0 } }),
        stored.copyWith({ .linkType = MagnetismLinkType::support }),
        stored.copyWith({ .linkStrength = 0.5 }),
        stored.copyWith({ .priority = 7 }),
        stored.copyWith({ .isActive = false }),
    };
    int expected = 0;
    for (const MagnetismLink& changed : changes) {
        SCOPED_TRACE(changed.toString().toStdString());
        MagnetismLinkMap next;
        next.set("b1", changed);
        store.setMagnetismLinks(main, 1, next);
        EXPECT_EQ(notifications(), ++expected);
        // Uses isIdenticalTo because plain equality would accept any link of this pair and hide a
        // lost field.
        EXPECT_TRUE(store.getFrame(main, 1)->magnetismLinks().find("b1")->isIdenticalTo(changed));
    }
}

// Durations are held between 50 and 5000, and a new keyframe starts at 1000. The value returned is
// the one that was stored, not the one asked for: after a request for 20, the next call returns
// 50. An index past the end returns nothing.
TEST_F(FrameStoreTest, DurationIsClampedAndReturnsThePreviousValue)
{
    fillMain(2);
    struct Case {
        int64_t requested;
        int64_t stored;
    };
    int64_t previous = 1000;
    for (Case c : { Case { 20, 50 }, Case { 9000, 5000 }, Case { 1200, 1200 } }) {
        EXPECT_EQ(store.setFrameDuration(main, 0, c.requested), previous);
        EXPECT_EQ(store.getFrame(main, 0)->duration(), c.stored);
        previous = c.stored;
    }
    EXPECT_EQ(store.setFrameDuration(main, 2, 500), std::nullopt);
}

// Writing a duration through the branch gives it its own copy, e, in place of b. The copy replaces
// the inherited keyframe in the resolved list, so the count stays at 4, and main keeps its old
// duration.
TEST_F(FrameStoreTest, DurationOfAnInheritedKeyframeCopiesOnWrite)
{
    fillMain(4);
    store.registerBranch(b1, 2, QStringLiteral("Alt"), main);
    store.setFrameDuration(b1, 1, 700);
    EXPECT_EQ(text(), "main: 0a 1b 2c 3d | b1: 0a 1e 2c 3f");
    EXPECT_EQ(store.getFrame(b1, 1)->duration(), 700);
    EXPECT_EQ(store.getFrame(main, 1)->duration(), 1000);
    EXPECT_EQ(store.getFrameCount(b1), 4);
}

// Unlike a duration, object states written through a branch change the owner's keyframe. No copy
// is made, so b keeps its letter in both branches and main sees the new position as well.
TEST_F(FrameStoreTest, StatesOfAnInheritedKeyframeWriteThroughToTheOwner)
{
    fillMain(4);
    store.registerBranch(b1, 2, QStringLiteral("Alt"), main);
    store.updateObjectStates(b1, 1, statesAt(0.9));
    EXPECT_EQ(text(), "main: 0a 1b 2c 3d | b1: 0a 1b 2c 3e");
    EXPECT_EQ(store.getFrame(main, 1)->objectStates(), statesAt(0.9));
    EXPECT_TRUE(store.getFrame(b1, 1)->isSameAs(*store.getFrame(main, 1)));
}

// b2 forks at g, so the h later added to b1 never appears in it. Removing b from main shifts the
// keyframes that b1 and b2 own down by one, as they come after it in the chain: g goes from 4 to
// 3, and h and i from 5 to 4.
TEST_F(FrameStoreTest, RemovalRefusesInheritedKeyframesAndRenumbersDescendants)
{
    fillMain(6);
    store.registerBranch(b1, 3, QStringLiteral("Alt"), main);
    store.registerBranch(QStringLiteral("b2"), 4, QStringLiteral("Alt 2"), b1);
    store.addFrame(b1);
    EXPECT_EQ(text(), "main: 0a 1b 2c 3d 4e 5f | b1: 0a 1b 2c 3d 4g 5h | b2: 0a 1b 2c 3d 4g 5i");
    EXPECT_FALSE(store.removeFrameAndShift(b1, 1));
    EXPECT_TRUE(store.removeFrameAndShift(main, 1));
    EXPECT_EQ(text(), "main: 0a 1c 2d 3e 4f | b1: 0a 1c 2d 3g 4h | b2: 0a 1c 2d 3g 4i");
    // After the fork the removal reaches no branch.
    EXPECT_TRUE(store.removeFrameAndShift(main, 4));
    EXPECT_EQ(text(), "main: 0a 1c 2d 3e | b1: 0a 1c 2d 3g 4h | b2: 0a 1c 2d 3g 4i");
}

// A path into a keyframe starts where the object stood in the keyframe before it. Removing
// keyframe 1, with p1 at 0.1, leaves keyframe 0 with p1 at 0.0 as the new start, so the path no
// longer fits and is dropped.
TEST_F(FrameStoreTest, RemovalKeepsAPathOnlyWhereTheObjectStoodStill)
{
    fillMain(3);
    const Trajectory path({ Position(0, 0), Position(0.3, 0.1), Position(1, 1) });
    auto withPath = [&](double x) {
        ObjectStateMap s;
        s.set(QStringLiteral("p1"),
            ObjectState::atPosition(Position(x, 0.5)).copyWith({ .trajectoryIn = path }));
        return s;
    };
    store.updateObjectStates(main, 2, withPath(0.9));
    EXPECT_TRUE(store.removeFrameAndShift(main, 1));
    EXPECT_FALSE(
        store.getFrame(main, 1)->objectStates().find(QStringLiteral("p1"))->trajectoryIn());

    // Keyframes 0 and 1 hold p1 at the same place: its path into keyframe 2 survives.
    store.updateObjectStates(main, 1, statesAt(0.0));
    store.addFrame(main);
    store.updateObjectStates(main, 2, withPath(0.7));
    EXPECT_TRUE(store.removeFrameAndShift(main, 1));
    EXPECT_TRUE(store.getFrame(main, 1)->objectStates().find(QStringLiteral("p1"))->trajectoryIn());
}

// The current index follows the last keyframe down and rests at 0 when the branch becomes empty;
// it does not go negative.
TEST_F(FrameStoreTest, RemovingTheLastCurrentKeyframeMovesTheCurrentIndex)
{
    fillMain(3);
    EXPECT_TRUE(store.navigateTo(std::nullopt, 2));
    EXPECT_TRUE(store.removeFrameAndShift(main, 2));
    EXPECT_EQ(store.currentFrameIndex(), 1);
    store.removeFrameAndShift(main, 1);
    store.removeFrameAndShift(main, 0);
    EXPECT_EQ(store.currentFrameIndex(), 0);
}

// The result tells whether the position changed, so going to the place already current returns
// false, just like an index out of range or an unknown branch. Without a branch id the current
// branch is meant.
TEST_F(FrameStoreTest, Navigation)
{
    EXPECT_TRUE(store.navigateTo(std::nullopt, 7)); // an empty branch takes any index
    fillMain(3);
    EXPECT_FALSE(store.navigateTo(std::nullopt, 3));
    EXPECT_FALSE(store.navigateTo(QStringLiteral("nope")));
    EXPECT_TRUE(store.navigateTo(main, 2));
    EXPECT_FALSE(store.navigateTo(main, 2));
    EXPECT_FALSE(store.navigateTo(std::nullopt, -1));
}

// b2 hangs from b1 and goes with it, while b3 hangs from main and stays. Main itself cannot be
// deleted.
TEST_F(FrameStoreTest, DeletingABranchTakesItsSubtree)
{
    fillMain(3);
    store.registerBranch(b1, 1, QStringLiteral("a"), main);
    store.registerBranch(QStringLiteral("b2"), 2, QStringLiteral("b"), b1);
    store.registerBranch(QStringLiteral("b3"), 0, QStringLiteral("c"), main);
    store.navigateTo(b1, 0);
    EXPECT_FALSE(store.deleteBranch(main));
    EXPECT_FALSE(store.deleteBranch(QStringLiteral("nope")));
    EXPECT_TRUE(store.deleteBranch(b1));
    EXPECT_EQ(text(), "main: 0a 1b 2c | b3: 0a 1d");
    // Deleting the current branch does not change the current branch id.
    EXPECT_EQ(store.currentBranchId(), b1);
    EXPECT_TRUE(store.getOwnedFrames(QStringLiteral("b2")).empty());
}

// Keyframes without a branch id go to main, and each branch is sorted by number whatever the order
// of input. The loaded nodes have no main, so the store adds one, after b1. The fork id matches no
// keyframe, so b1 shows just its own.
TEST_F(FrameStoreTest, LoadingGroupsSortsAndNotifiesOnce)
{
    const QString none;
    auto frame = [](int64_t n, const QString& branch) {
        return branch.isEmpty() ? FrameData::createEmpty(n, std::nullopt)
                                : FrameData::createEmpty(n, branch);
    };
    BranchNodeMap nodes;
    nodes.set(b1,
        BranchNode({ .id = b1,
            .name = QStringLiteral("Alt"),
            .parentBranchId = main,
            .branchPointFrameId = QStringLiteral("unknown") }));
    countNotifications();
    // While this flag is set, clearing and loading notify nobody; the one notification covers the
    // whole load.
    store.setLoadingFrames(true);
    store.clear();
    store.loadFromStrategy(
        { frame(2, none), frame(0, none), frame(4, b1), frame(1, main), frame(3, b1) }, nodes);
    store.setLoadingFrames(false);
    EXPECT_EQ(notifications(), 1);
    EXPECT_EQ(text(), "b1: 3a 4b | main: 0c 1d 2e");
    EXPECT_EQ(store.getBranch(main)->name(), "Main Timeline");
}

// A loop of parents can only come from a file (hand-edited or received): each branch of the
// loop shows what it can reach without walking round it for ever.
TEST_F(FrameStoreTest, ALoopOfParentsInLoadedDataResolvesWithoutEnd)
{
    const QString b2 = QStringLiteral("b2");
    auto node = [](const QString& id, const QString& parent, const QString& fork) {
        return BranchNode(
            { .id = id, .name = id, .parentBranchId = parent, .branchPointFrameId = fork });
    };
    struct Case {
        const char* name;
        std::vector<BranchNode> nodes;
    };
    const std::vector<Case> cases = {
        { "its own parent", { node(b1, b1, QStringLiteral("x")) } },
        { "two in a ring",
            { node(b1, b2, QStringLiteral("x")), node(b2, b1, QStringLiteral("y")) } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BranchNodeMap nodes;
        for (const BranchNode& n : c.nodes)
            nodes.set(n.id(), n);
        // Loading replaces what the store held, so the second case again finds two keyframes in b1
        // and one in main.
        store.loadFromStrategy({ FrameData::createEmpty(0, std::nullopt),
                                   FrameData::createEmpty(0, b1), FrameData::createEmpty(1, b1) },
            nodes);
        EXPECT_EQ(store.getFrameCount(b1), 2);
        EXPECT_EQ(store.getFrameCount(main), 1);
        for (const BranchNode& n : c.nodes)
            EXPECT_GE(store.getFrameCount(n.id()), 0) << n.id().toStdString();
        // No keyframe has this id, so the search for its owner must follow the parents to their
        // end, and has to stop in a loop as well.
        EXPECT_FALSE(store.getFrameOwner(QStringLiteral("nothing"), b1).isEmpty());
    }
}

// The store still accepts the new keyframe after dispose; it is only the listeners that are cut
// off.
TEST_F(FrameStoreTest, DisposedStoreCallsNoListener)
{
    countNotifications();
    store.dispose();
    store.addFrame(main);
    EXPECT_EQ(notifications(), 0);
}

// A change builds a new resolved list, but the keyframes it did not touch are carried over as the
// same objects. A list taken earlier can thus be used to detect a change by identity.
TEST_F(FrameStoreTest, ResolvedListsAreSharedUntilTheNextChange)
{
    fillMain(2);
    const FrameList first = store.getResolvedFrames(main);
    EXPECT_TRUE(store.getResolvedFrames(main).isSameAs(first));
    store.addFrame(main);
    EXPECT_FALSE(store.getResolvedFrames(main).isSameAs(first));
    EXPECT_TRUE(store.getResolvedFrames(main)[0].isSameAs(first[0]));
}

// A copy-on-write copy moves with the inherited keyframe it stands for.
TEST_F(FrameStoreTest, CopyOnWriteCopyFollowsTheKeyframeItReplaces)
{
    fillMain(5);
    store.registerBranch(b1, 3, QStringLiteral("Alt"), main);
    store.setFrameDuration(b1, 1, 700);
    EXPECT_EQ(text(), "main: 0a 1b 2c 3d 4e | b1: 0a 1f 2c 3d 4g");

    // The duplicate h takes place 1, so b moves to 2 and f, the branch's copy of b, must move with
    // it. Were f left at 1, it would hide h and let b show through.
    store.insertDuplicateFrame(main, 0, 1);
    EXPECT_EQ(text(), "main: 0a 1h 2b 3c 4d 5e | b1: 0a 1h 2f 3c 4d 5g");
    store.removeFrameAndShift(main, 0);
    EXPECT_EQ(text(), "main: 0h 1b 2c 3d 4e | b1: 0h 1f 2c 3d 4g");
    // Removing b removes f too, which leaves b1 owning g alone.
    store.removeFrameAndShift(main, 1); // the keyframe the copy stood for
    EXPECT_EQ(text(), "main: 0h 1c 2d 3e | b1: 0h 1c 2d 3g");
    EXPECT_EQ(store.getOwnedFrames(b1).size(), 1u);
    // Nor can the branch remove a copy of an inherited keyframe itself.
    store.setFrameDuration(b1, 1, 800);
    // The branch now owns a copy at index 1, yet the refusal stands, because the place belongs to
    // the parent.
    EXPECT_FALSE(store.removeFrameAndShift(b1, 1));
}

// Copies of inherited keyframes take the places of the keyframes they stand for, in number
// order whatever order they were written in, down the whole chain of branches.
TEST_F(FrameStoreTest, CopiesOfSeveralInheritedKeyframesResolveByNumber)
{
    const std::vector<std::vector<int>> writeOrders = { { 1, 3 }, { 3, 1 }, { 2, 0, 3, 1 } };
    for (const std::vector<int>& order : writeOrders) {
        BranchAwareFrameStore chain;
        StoreText names;
        for (int i = 0; i < 5; ++i)
            chain.addFrame(main);
        chain.registerBranch(b1, 3, QStringLiteral("Alt"), main);
        chain.registerBranch(QStringLiteral("b2"), 4, QStringLiteral("Alt 2"), b1);
        EXPECT_EQ(names.describe(chain).toStdString(),
            "main: 0a 1b 2c 3d 4e | b1: 0a 1b 2c 3d 4f | b2: 0a 1b 2c 3d 4f 5g");
        // Each copy gets a duration made from its index, so a copy resolved at the wrong place
        // shows up in the checks below.
        for (int index : order)
            chain.setFrameDuration(b1, index, 700 + index);
        const FrameList resolved = chain.getResolvedFrames(b1);
        ASSERT_EQ(resolved.size(), 5);
        for (int i = 0; i < 5; ++i) {
            const bool copied = std::find(order.begin(), order.end(), i) != order.end();
            EXPECT_EQ(resolved[i].frameNumber(), i);
            EXPECT_EQ(resolved[i].duration(), copied ? 700 + i : 1000) << i;
            // Index 4 belongs to b1 without any write, as its first keyframe after the fork; the
            // uncopied ones before it still belong to main.
            EXPECT_EQ(resolved[i].branchId(), copied || i == 4 ? b1 : main) << i;
            // b2 forks from b1 at index 4, so it must see b1's copies and not the main keyframes
            // they replace.
            EXPECT_TRUE(chain.getResolvedFrames(QStringLiteral("b2"))[i].isSameAs(resolved[i]));
        }
        EXPECT_EQ(chain.getFrameCount(QStringLiteral("b2")), 6);
    }
}

// The second argument is the keyframe to copy and the third is the place it takes. Copying 1 into
// place 2 pushes c to 3. A source index that does not exist, such as 9, gives an empty keyframe
// instead of an error.
TEST_F(FrameStoreTest, InsertionShiftsLaterOwnedKeyframes)
{
    fillMain(3);
    EXPECT_EQ(text(), "main: 0a 1b 2c");
    const FrameData copy = store.insertDuplicateFrame(main, 1, 2);
    EXPECT_EQ(text(), "main: 0a 1b 2d 3c");
    EXPECT_EQ(copy.objectStates(), statesAt(0.1));
    const FrameData empty = store.insertDuplicateFrame(main, 9, 0);
    EXPECT_TRUE(empty.objectStates().isEmpty());
    EXPECT_EQ(text(), "main: 0e 1a 2b 3d 4c");
}

// Main owns two keyframes and b1 one, the copy made at its fork, so the export holds three: the
// keyframe b1 inherits is not listed again.
TEST_F(FrameStoreTest, ExportListsEveryOwnedKeyframeBranchByBranch)
{
    fillMain(2);
    store.registerBranch(b1, 0, QStringLiteral("Alt"), main);
    const auto all = store.exportAllFrames();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[2].branchId(), b1);
    // The search starts at b1, does not find the keyframe among its own and goes up to main.
    EXPECT_EQ(store.getFrameOwner(all[0].id(), b1), main);
    EXPECT_EQ(store.getFrameOwner(all[2].id(), b1), b1);
    EXPECT_EQ(store.getChildBranches(main), std::vector<QString> { b1 });
}

} // namespace
} // namespace velmora
