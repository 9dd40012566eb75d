/*
 * Drives an ObjectStateManagerComponent joined to a BranchAwareFrameStore and checks four things
 * that can drift apart: the states in the manager's memory, the keyframes in the store, the
 * listener calls and the per-keyframe change log. An ordinary write goes to memory, store and log,
 * while an adopted state stops at memory and listeners. Plain listeners are tied to the current
 * keyframe, so the tests move between current and other keyframes to tell the cases apart. The
 * fixture gives each test a new store with keyframes 0 to 2 on the branch "main".
 */
#include "domain/editor/object_state_manager.h"
#include "domain/frame_store_support.h"
#include "domain/timeline/branch_aware_frame_store.h"

#include "core/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <tuple>

namespace velmora {
namespace {

using testing::statesAt;

class ObjectStateManagerTest : public ::testing::Test {
protected:
    // Three keyframes give the tests a current one (0), two others, and a known end: a write to
    // index 9 or 5 has no keyframe in the store to land in.
    void SetUp() override
    {
        // The manager gets a function that returns the store, not the store itself. The lambda
        // captures the fixture, which owns the manager too, so the capture stays valid for the
        // manager's whole life.
        manager.setFrameStoreAccessor([this] { return store; });
        for (int i = 0; i < 3; ++i)
            store->addFrame(QStringLiteral("main"));
        m_listener = manager.addListener([this] { ++notified; });
    }

    // Member order matters, since members are destroyed in reverse: the subscription goes first,
    // then the counter its callback increments, then the manager, and the store last.
    std::shared_ptr<BranchAwareFrameStore> store = std::make_shared<BranchAwareFrameStore>();
    ObjectStateManagerComponent manager;
    int notified = 0;

private:
    // Held for the length of the test, because a subscription that is given up stops its listener
    // and the counter would no longer move.
    Subscription m_listener;
};

// Sets the position and leaves every other property at its default, so a test adds through
// copyWith just the properties it is about.
ObjectState stateAt(double x, double y)
{
    return ObjectState::atPosition(Position(x, y));
}

// A write throws the first error it finds, whereas validateState returns all of them, and both
// follow the same order: position, rotation, scale.
TEST_F(ObjectStateManagerTest, ValidationErrorsCarryTheirCodesInOrder)
{
    manager.setValidationEnabled(true);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        QString objectId;
        ObjectState state;
        const char* message;
        const char* code;
    };
    // The second case is wrong in two ways, x = 1.5 and a NaN rotation, and expects the position
    // error, which pins the order. The last one shows that a NaN coordinate is reported as a
    // position out of bounds and not as a separate kind of error.
    const std::vector<Case> cases {
        { QString(), stateAt(0.5, 0.5), "Object ID cannot be empty", "EMPTY_OBJECT_ID" },
        { QStringLiteral("p1"), stateAt(1.5, 0.5).copyWith({ .rotation = nan }),
            "Position is outside valid field bounds", "INVALID_POSITION" },
        { QStringLiteral("p1"), stateAt(0.5, 0.5).copyWith({ .rotation = INFINITY }),
            "Rotation must be a finite number", "INVALID_ROTATION" },
        { QStringLiteral("p1"), stateAt(0.5, 0.5).copyWith({ .scale = 0.0 }),
            "Scale must be a positive finite number", "INVALID_SCALE" },
        { QStringLiteral("p1"), stateAt(nan, 0.5), "Position is outside valid field bounds",
            "INVALID_POSITION" },
    };
    for (const Case& c : cases) {
        try {
            // A write that is wrongly accepted goes on to ADD_FAILURE, which records the case's
            // code and lets the remaining cases run.
            manager.setObjectStateForFrame(c.objectId, c.state, 0);
            ADD_FAILURE() << c.code;
        } catch (const ValidationException& e) {
            EXPECT_EQ(e.message(), c.message);
            EXPECT_EQ(e.code(), c.code);
        }
    }
    // None of the refused writes may leave a trace in keyframe 0, not even under the empty id.
    EXPECT_TRUE(manager.getFrameStates(0).isEmpty());
    // The bounds include their edges, so x = 1.0 and y = 0.0 pass. The scale of 12.0 after it
    // shows that a large scale is accepted as long as it is positive and finite.
    EXPECT_TRUE(manager.setObjectStateForFrame(QStringLiteral("p1"), stateAt(1.0, 0.0), 0));
    EXPECT_TRUE(manager.setObjectStateForFrame(
        QStringLiteral("p1"), stateAt(0.5, 0.5).copyWith({ .scale = 12.0 }), 0));

    const auto result
        = manager.validateState(stateAt(-1, -1).copyWith({ .rotation = nan, .scale = -1 }));
    // An assertion that ends the test, because the lines below index the three errors.
    ASSERT_EQ(result.errors.size(), 3u);
    EXPECT_EQ(result.errors[0].code(), "INVALID_POSITION");
    // The position error carries the refused coordinates in its details, so a caller can report
    // the value and not just the code.
    EXPECT_EQ(result.errors[0].context().details()["position"]["x"], -1.0);
    EXPECT_EQ(result.errors[1].code(), "INVALID_ROTATION");
    EXPECT_EQ(result.errors[2].code(), "INVALID_SCALE");
}

// An older play may hold an object past today's bounds: what is stored loads whole, and only a
// value the user changes now is checked; a refused write changes nothing.
TEST_F(ObjectStateManagerTest, AnObjectPastTheBoundsIsKeptAndOnlyWhatChangesIsChecked)
{
    manager.setValidationEnabled(true);
    const QString outside = QStringLiteral("player_0");
    const QString inside = QStringLiteral("player_1");
    ObjectStateMap stored;
    // With the right edge at 1.0, x = 1.17 would be refused as a new write. It is the value the
    // rest of the test carries around.
    stored.set(outside, stateAt(1.17, 0.5));
    stored.set(inside, stateAt(0.5, 0.5));
    manager.loadStoredFrame(0, stored);
    EXPECT_EQ(manager.getFrameStates(0), stored);
    // Loading two objects into the current keyframe is heard as one change, not one per object.
    EXPECT_EQ(notified, 1);
    // Adopting and carrying both skip the bounds check, but they differ in reach: the carried
    // state is expected in the store's keyframe 2 straight afterwards, whereas adopting leaves the
    // store alone.
    EXPECT_TRUE(manager.adoptStoredObjectState(outside, stateAt(1.17, 0.6), 1));
    EXPECT_TRUE(manager.carryObjectState(outside, stateAt(1.17, 0.5), 2));
    EXPECT_EQ(*store->getFrame(QStringLiteral("main"), 2)->objectStates().find(outside),
        stateAt(1.17, 0.5));

    // Neither write touches the position. Each new state is compared with the one held, so the
    // unchanged x = 1.17 is not checked again when the visibility or the rotation changes.
    EXPECT_TRUE(manager.updateObjectVisibility(outside, false, 0));
    EXPECT_TRUE(manager.setObjectState(
        outside, manager.getObjectState(outside)->copyWith({ .rotation = 45.0 })));
    // A copy of the state as it now stands: x = 1.17, rotation 45, hidden. The refused moves start
    // from it, so the position is the one property that differs.
    const ObjectState kept = *manager.getObjectState(outside);
    struct Refused {
        const char* name;
        QString id;
        ObjectState state;
    };
    // Each case changes the position in its own way: from 1.17 to 1.2, from nothing to 1.5, and
    // from 0.5 to 1.17. An object not held before has no earlier value to excuse it, so its whole
    // state counts as changed.
    const Refused refused[] = {
        { "a move further out", outside, kept.copyWith({ .position = Position(1.2, 0.5) }) },
        { "a new object outside", QStringLiteral("player_2"), stateAt(1.5, 0.5) },
        { "a move of an object inside out", inside, stateAt(1.17, 0.5) },
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.name);
        // Taken by value before the attempt, so it still shows the old states if the write should
        // alter the keyframe before throwing.
        const ObjectStateMap before = manager.getFrameStates(0);
        try {
            manager.setObjectState(r.id, r.state);
            ADD_FAILURE() << "accepted";
        } catch (const ValidationException& e) {
            EXPECT_EQ(e.code(), "INVALID_POSITION");
        }
        EXPECT_EQ(manager.getFrameStates(0), before);
    }
    // Moving to 0.9 passes because the new position is itself valid. From then on 0.9 is the held
    // value, so the same state that was tolerated before is now a change to 1.17 and is refused.
    EXPECT_TRUE(manager.setObjectState(outside, kept.copyWith({ .position = Position(0.9, 0.5) })));
    EXPECT_THROW(manager.setObjectState(outside, kept), ValidationException)
        << "once inside, a move back out is the user's";
}

// Validation is never switched on here, so the test also pins that a new manager starts with it
// off; the other tests rely on that.
TEST_F(ObjectStateManagerTest, WithValidationOffAnythingGoes)
{
    EXPECT_TRUE(manager.setObjectStateForFrame(QStringLiteral("p1"),
        stateAt(7, 7).copyWith({ .rotation = std::numeric_limits<double>::quiet_NaN() }), 0));
}

TEST_F(ObjectStateManagerTest, WritesGoThroughToTheStoreAndEqualWritesDoNothing)
{
    std::vector<StateChangeNotification> logged;
    auto subscription = manager.addStateChangeListener(
        [&](const StateChangeNotification& n) { logged.push_back(n); });
    // The return value tells whether the write changed anything: true here, false for the same
    // state a few lines below.
    EXPECT_TRUE(manager.setObjectStateForFrame(QStringLiteral("p1"), stateAt(0.2, 0.2), 1));
    EXPECT_EQ(notified, 0); // not the current keyframe
    EXPECT_EQ(
        *store->getFrame(QStringLiteral("main"), 1)->objectStates().find(QStringLiteral("p1")),
        stateAt(0.2, 0.2));
    EXPECT_FALSE(manager.setObjectStateForFrame(QStringLiteral("p1"), stateAt(0.2, 0.2), 1));
    // Without a frame argument the write goes to the current keyframe, which is 0 at the start,
    // and so the plain listener hears it.
    EXPECT_TRUE(manager.setObjectState(QStringLiteral("p1"), stateAt(0.3, 0.3)));
    EXPECT_EQ(notified, 1);
    // The store ends at keyframe 2. The manager still takes the state for index 9 and reports a
    // change, but the store must not grow to make room for it.
    EXPECT_TRUE(manager.setObjectStateForFrame(QStringLiteral("p1"), stateAt(0.3, 0.3), 9));
    EXPECT_EQ(store->getFrameCount(QStringLiteral("main")), 3);
    // Three entries for the writes to keyframes 1, 0 and 9. The equal write in between logs
    // nothing.
    ASSERT_EQ(logged.size(), 3u);
    EXPECT_EQ(logged[0].toString(),
        "StateChangeNotification(type: StateChangeType.objectAdded, object: p1, frame: 1)");
    // After the reset the next write still changes the state, so an unchanged log size proves that
    // the listener is gone.
    subscription.reset();
    manager.setObjectStateForFrame(QStringLiteral("p1"), stateAt(0.4, 0.4), 1);
    EXPECT_EQ(logged.size(), 3u);
}

// Undo writes a state into the keyframe itself, then hands it to the component: the component
// takes it into memory and tells its listeners, but neither logs it nor writes the store again
// (in a batch either).
TEST_F(ObjectStateManagerTest, AStateTheStoreHoldsIsTakenWithoutWritingItBack)
{
    int storeChanges = 0;
    auto storeListener = store->addListener([&] { ++storeChanges; });
    std::vector<StateChangeNotification> logged;
    auto subscription = manager.addStateChangeListener(
        [&](const StateChangeNotification& n) { logged.push_back(n); });
    // Reads the store directly, past the manager's memory, and gives nullopt when the keyframe
    // holds no p1. The frame pointer is not checked, so the index must be one the store has.
    const auto storedAt = [this](int frame) {
        const ObjectState* state = store->getFrame(QStringLiteral("main"), frame)
                                       ->objectStates()
                                       .find(QStringLiteral("p1"));
        return state ? std::optional<ObjectState>(*state) : std::nullopt;
    };
    EXPECT_TRUE(manager.adoptStoredObjectState(QStringLiteral("p1"), stateAt(0.2, 0.2), 0));
    EXPECT_FALSE(manager.adoptStoredObjectState(QStringLiteral("p1"), stateAt(0.2, 0.2), 0));
    {
        // Closing a batch normally writes the touched keyframes to the store. Adopted states must
        // not mark a keyframe as touched, or undo would write back what it has just read.
        ObjectStateManagerComponent::WriteBatch batch(manager);
        EXPECT_TRUE(manager.adoptStoredObjectState(QStringLiteral("p1"), stateAt(0.3, 0.3), 1));
        EXPECT_TRUE(manager.adoptStoredObjectState(QStringLiteral("p1"), stateAt(0.4, 0.4), 0));
    }
    // Memory has both adopted states while the store, read below, still has no p1. In real use the
    // store would hold them already; leaving it empty here makes a stray write visible.
    EXPECT_EQ(*manager.getObjectState(QStringLiteral("p1"), 0), stateAt(0.4, 0.4));
    EXPECT_EQ(*manager.getObjectState(QStringLiteral("p1"), 1), stateAt(0.3, 0.3));
    EXPECT_EQ(notified, 2); // the first write and the batch, both on the current keyframe
    EXPECT_EQ(storedAt(0), std::nullopt);
    EXPECT_EQ(storedAt(1), std::nullopt);
    EXPECT_EQ(storeChanges, 0);
    EXPECT_TRUE(logged.empty());
    // A later write of the same object goes through as ever.
    EXPECT_TRUE(manager.setObjectState(QStringLiteral("p1"), stateAt(0.5, 0.5)));
    // Adopting leaves no lasting mark on the object: the ordinary write from 0.4 to 0.5 reaches
    // the store and the log again.
    EXPECT_EQ(storedAt(0), stateAt(0.5, 0.5));
    EXPECT_EQ(logged.size(), 1u);
}

// A keyframe's states taken in at once leave what writing them one by one leaves.
TEST_F(ObjectStateManagerTest, AKeyframesStatesTakenInAtOnceLeaveWhatWritingEachLeaves)
{
    ObjectStateMap states;
    states.set(QStringLiteral("p1"), stateAt(0.1, 0.1));
    states.set(QStringLiteral("p2"), stateAt(0.2, 0.2));
    states.set(QStringLiteral("p3"), stateAt(0.3, 0.3));
    // The same states with an empty id added. That id is refused even while validation is off, so
    // this map tests what remains when taking in stops with an exception.
    ObjectStateMap unnamed = states;
    unnamed.set(QString(), stateAt(0.4, 0.4));
    unnamed.set(QStringLiteral("p5"), stateAt(0.5, 0.5));

    struct Case {
        const char* name;
        int frame;
        bool heldBefore; // the keyframe holds a state of its own first
        const ObjectStateMap* taken;
    };
    for (const Case& c : { Case { "a keyframe not shown", 2, false, &states },
             Case { "the keyframe shown", 0, false, &states },
             Case { "a keyframe holding a state", 2, true, &states },
             Case { "a state without an id", 2, false, &unnamed } }) {
        SCOPED_TRACE(c.name);
        // Fills a new component one way or the other and returns what can be seen from outside:
        // the entries, the revision, how often a listener was called and whether an exception
        // came. Comparing the tuples means the quick way must match the slow one in its
        // notifications and revision too, not just in the states.
        const auto fill = [&](ObjectStateManagerComponent& target, bool atOnce) {
            target.setFrameStoreAccessor([this] { return store; });
            int heard = 0;
            Subscription listening = target.addListener([&heard] { ++heard; });
            // Puts p2 at 0.9 first, so that taking in p2 at 0.2 has to replace a state and not
            // just add one.
            if (c.heldBefore)
                target.adoptStoredObjectState(QStringLiteral("p2"), stateAt(0.9, 0.9), c.frame);
            bool refused = false;
            try {
                if (atOnce) {
                    target.adoptStoredFrameStates(*c.taken, c.frame);
                } else {
                    for (const auto& [id, state] : *c.taken)
                        target.adoptStoredObjectState(id, state, c.frame);
                }
            } catch (const ValidationException&) {
                // The exception is recorded, not passed on, so the states taken in before it can
                // still be compared.
                refused = true;
            }
            return std::tuple(
                target.getFrameStates(c.frame).entries(), target.revision(), heard, refused);
        };
        // Both components are new for each case but share the fixture's store. That is harmless
        // only while adopting writes nothing, which the check after the loop confirms.
        ObjectStateManagerComponent oneByOne;
        ObjectStateManagerComponent atOnce;
        const auto expected = fill(oneByOne, false);
        EXPECT_EQ(fill(atOnce, true), expected);
        // Guards against two ways that agree on the wrong outcome: the map with the empty id must
        // be refused and the others must not.
        EXPECT_EQ(std::get<3>(expected), c.taken == &unnamed);
    }
    EXPECT_EQ(store->getFrame(QStringLiteral("main"), 2)->objectStates().size(), 0u)
        << "nothing is written back to the store";
}

// A drag moves many objects an update: the store and the listeners hear of them once.
TEST_F(ObjectStateManagerTest, ABatchWritesEachTouchedKeyframeOnceAndNotifiesOnce)
{
    int storeChanges = 0;
    auto storeListener = store->addListener([&] { ++storeChanges; });
    std::vector<StateChangeNotification> logged;
    auto subscription = manager.addStateChangeListener(
        [&](const StateChangeNotification& n) { logged.push_back(n); });
    // Written before the batch and left alone inside it. It must still be in keyframe 0
    // afterwards, so writing the batch may not drop objects the batch did not touch.
    manager.setObjectState(QStringLiteral("still"), stateAt(0.9, 0.9));
    // Baselines, because the write above has already moved both counters.
    const int changesBefore = storeChanges;
    const int notifiedBefore = notified;
    {
        ObjectStateManagerComponent::WriteBatch outer(manager);
        {
            ObjectStateManagerComponent::WriteBatch inner(manager);
            for (int i = 0; i < 5; ++i)
                manager.setObjectState(QStringLiteral("p%1").arg(i), stateAt(0.1 * i, 0.5));
            manager.setObjectState(QStringLiteral("p0"), stateAt(0.05, 0.5)); // moved again
            // Keyframe 2 is not the current one. It adds a second store change when the batch
            // closes, but no second notification.
            manager.setObjectStateForFrame(QStringLiteral("p9"), stateAt(0.3, 0.3), 2);
            // Closes the inner batch while the outer one is still open; the checks that follow
            // show that this writes and announces nothing.
            inner.close();
        }
        // Only the outermost batch writes: the memory has them, the store not yet.
        EXPECT_EQ(*manager.getObjectState(QStringLiteral("p0")), stateAt(0.05, 0.5));
        EXPECT_FALSE(store->getFrame(QStringLiteral("main"), 0)
                         ->objectStates()
                         .contains(QStringLiteral("p0")));
        EXPECT_EQ(storeChanges, changesBefore);
        EXPECT_EQ(notified, notifiedBefore);
        outer.close();
        outer.close(); // closing twice closes once
    }
    EXPECT_EQ(storeChanges, changesBefore + 2); // keyframes 0 and 2, one change each
    EXPECT_EQ(notified, notifiedBefore + 1);
    const ObjectStateMap& stored = store->getFrame(QStringLiteral("main"), 0)->objectStates();
    // Six objects: "still" and p0 to p4. p9 went to keyframe 2, and moving p0 twice leaves one
    // entry with the later position.
    EXPECT_EQ(stored.size(), 6u);
    EXPECT_EQ(*stored.find(QStringLiteral("p0")), stateAt(0.05, 0.5));
    EXPECT_EQ(*stored.find(QStringLiteral("p4")), stateAt(0.4, 0.5));
    EXPECT_EQ(*stored.find(QStringLiteral("still")), stateAt(0.9, 0.9));
    EXPECT_EQ(
        *store->getFrame(QStringLiteral("main"), 2)->objectStates().find(QStringLiteral("p9")),
        stateAt(0.3, 0.3));
    // Every write is still logged, as it happens.
    EXPECT_EQ(logged.size(), 8u);

    // A batch of equal writes leaves the store alone; a batch left by an exception still writes.
    {
        ObjectStateManagerComponent::WriteBatch batch(manager);
        // The loop above left p1 at exactly (0.1, 0.5), so this write is equal and the batch has
        // nothing to close with.
        manager.setObjectState(QStringLiteral("p1"), stateAt(0.1, 0.5));
    }
    EXPECT_EQ(storeChanges, changesBefore + 2);
    try {
        // The batch is never closed by hand. Its destructor runs while the exception unwinds the
        // block, and that is what brings p1 = (0.7, 0.7) to the store.
        ObjectStateManagerComponent::WriteBatch batch(manager);
        manager.setObjectState(QStringLiteral("p1"), stateAt(0.7, 0.7));
        throw std::runtime_error("gesture failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(
        *store->getFrame(QStringLiteral("main"), 0)->objectStates().find(QStringLiteral("p1")),
        stateAt(0.7, 0.7));
    // One more than after the first batch: the batch of equal writes notified nobody, the
    // interrupted one notified once.
    EXPECT_EQ(notified, notifiedBefore + 2);
}

// A view that read the states stateAt some revision learns the ids written to the current keyframe
// since, and that it must read everything again after any other change.
TEST_F(ObjectStateManagerTest, WritesSinceARevisionNameTheIdsOrSayReadAll)
{
    using Ids = std::vector<QString>;
    manager.setObjectState("a", stateAt(0.1, 0.1));
    const std::uint64_t read = manager.revision();
    // An empty list and no list mean different things. Empty says that nothing was written and the
    // view is up to date; no value says that the ids are unknown and everything must be read
    // again.
    EXPECT_EQ(manager.currentFrameWritesSince(read), Ids {});
    manager.setObjectState("b", stateAt(0.2, 0.2));
    manager.setObjectState("b", stateAt(0.2, 0.2)); // equal: no write
    manager.setObjectStateForFrame("c", stateAt(0.3, 0.3), 2); // another keyframe: not shown
    manager.setObjectState("a", stateAt(0.4, 0.4));
    EXPECT_GT(manager.revision(), read);
    // The ids come in the order of the writes, so b stands before a. The equal write of b adds
    // nothing, and c is left out because it went to keyframe 2.
    EXPECT_EQ(manager.currentFrameWritesSince(read), (Ids { "b", "a" }));
    {
        ObjectStateManagerComponent::WriteBatch batch(manager);
        manager.setObjectState("d", stateAt(0.5, 0.5));
    }
    EXPECT_EQ(manager.currentFrameWritesSince(read), (Ids { "b", "a", "d" }));
    // A revision the manager has not reached yet cannot be answered, so the caller is told to read
    // everything.
    EXPECT_FALSE(manager.currentFrameWritesSince(manager.revision() + 1));

    struct Case {
        const char* name;
        std::function<void()> change;
    };
    // The cases run in this order on one manager and build on each other. After the switch the
    // current keyframe is 1, so clearing keyframe 2 touches one that is not shown and still asks
    // for a full read.
    const std::vector<Case> wholeChanges {
        { "removal", [&] { manager.removeObject("a", 0); } },
        { "keyframe switch", [&] { manager.setCurrentFrame(1); } },
        { "keyframe cleared", [&] { manager.clearFrameStates(2); } },
        { "all cleared", [&] { manager.clearAllStates(); } },
        { "keyframes shifted", [&] { manager.shiftFrameStatesAfterDeletion(1); } },
    };
    double y = 0.0;
    for (const Case& c : wholeChanges) {
        SCOPED_TRACE(c.name);
        // Without a new y the writes of "a" and "e" could equal those of the pass before, and an
        // equal write leaves no record to find.
        y += 0.1; // every write below changes a state
        manager.setObjectState("a", stateAt(0.6, y));
        const std::uint64_t before = manager.revision();
        c.change();
        EXPECT_FALSE(manager.currentFrameWritesSince(before));
        // Reading again after the change starts a fresh record.
        const std::uint64_t after = manager.revision();
        // The revision taken after the change is a valid starting point again: a single write
        // since then is named by its id, with no further full read.
        manager.setObjectState("e", stateAt(0.7, y));
        EXPECT_EQ(manager.currentFrameWritesSince(after), Ids { "e" });
    }

    // A record that no longer reaches back says so.
    const std::uint64_t old = manager.revision();
    // Writes 300 different objects to outgrow the record, which is bounded. The test does not fix
    // the limit itself, just that 300 writes exceed it and that a recent revision can still be
    // answered.
    for (int i = 0; i < 300; ++i)
        manager.setObjectState(QStringLiteral("n%1").arg(i), stateAt(0.5, 0.001 * i));
    EXPECT_FALSE(manager.currentFrameWritesSince(old));
    const std::uint64_t recent = manager.revision();
    manager.setObjectState("n0", stateAt(0.9, 0.9));
    EXPECT_EQ(manager.currentFrameWritesSince(recent), Ids { "n0" });
}

// A write may change several properties at once but is logged under one type. Position is tested
// before rotation, and rotation before visibility.
TEST_F(ObjectStateManagerTest, ChangesAreClassifiedFirstMatchWins)
{
    const QString id = QStringLiteral("p1");
    struct Case {
        ObjectState next;
        StateChangeType type;
    };
    const ObjectState base = stateAt(0.5, 0.5);
    // Each state is compared with the one before it, so the order of the cases matters. The second
    // moves x from 0.5 to 0.6 and also rotates, and counts as a move. The third turns from 1 to 2
    // and hides the object, and counts as a rotation. The fourth just shows it again, which leaves
    // visibility as the sole difference.
    const std::vector<Case> cases {
        { base, StateChangeType::objectAdded },
        { stateAt(0.6, 0.5).copyWith({ .rotation = 1.0 }), StateChangeType::positionUpdate },
        { stateAt(0.6, 0.5).copyWith({ .rotation = 2.0, .isVisible = false }),
            StateChangeType::rotationUpdate },
        { stateAt(0.6, 0.5).copyWith({ .rotation = 2.0 }), StateChangeType::visibilityUpdate },
        { stateAt(0.6, 0.5).copyWith({ .rotation = 2.0, .scale = 2.0 }),
            StateChangeType::scaleUpdate },
        { stateAt(0.6, 0.5).copyWith({ .rotation = 2.0,
              .scale = 2.0,
              .trajectoryIn = Trajectory({ Position(0, 0), Position(1, 1) }) }),
            StateChangeType::propertiesUpdate },
    };
    for (const Case& c : cases)
        manager.setObjectStateForFrame(id, c.next, 0);
    const auto log = manager.stateChanges(0);
    // Ends the test on a mismatch, since the loop below uses one index for both lists.
    ASSERT_EQ(log.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(log[i].type, cases[i].type) << i;
}

TEST_F(ObjectStateManagerTest, LogKeepsTheLastHundredPerKeyframe)
{
    manager.setObjectStateForFrame(QStringLiteral("other"), stateAt(0.1, 0.1), 1);
    // The first of the 101 writes adds p1 and the other 100 move it. Dropping the oldest entry
    // removes the objectAdded one, which is why the list then begins with a positionUpdate.
    // Dividing by 1000.0 gives each write its own x; with equal ones the log would stay short.
    for (int i = 0; i < 101; ++i)
        manager.setObjectStateForFrame(QStringLiteral("p1"), stateAt(i / 1000.0, 0.5), 0);
    const auto log = manager.stateChanges(0);
    ASSERT_EQ(log.size(), 100u);
    EXPECT_EQ(log.front().type, StateChangeType::positionUpdate);
    // The limit counts per keyframe, so the flood in keyframe 0 leaves the single entry of
    // keyframe 1 in place.
    EXPECT_EQ(manager.stateChanges(1).size(), 1u);
}

TEST_F(ObjectStateManagerTest, ShowingAnInheritedKeyframeForksNothing)
{
    store->updateObjectStates(QStringLiteral("main"), 1, statesAt(0.4));
    // The branch leaves "main" at keyframe 2, so its keyframe 1 is inherited: it is read from
    // "main" until the branch changes it.
    store->registerBranch(QStringLiteral("b1"), 2, QStringLiteral("Alt"), QStringLiteral("main"));
    store->navigateTo(QStringLiteral("b1"), 1);
    // Loading a keyframe writes every state it holds back through the manager.
    for (const auto& [id, state] : store->getFrame(QStringLiteral("b1"), 1)->objectStates())
        manager.setObjectStateForFrame(id, state, 1, false);
    // The one keyframe the branch owns was there before the loop. Writing the inherited states
    // back unchanged must not add a copy.
    EXPECT_EQ(store->getOwnedFrames(QStringLiteral("b1")).size(), 1u);
    // A real change still gives the branch its own copy.
    manager.setObjectStateForFrame(QStringLiteral("p1"), stateAt(0.9, 0.9), 1);
    EXPECT_EQ(store->getOwnedFrames(QStringLiteral("b1")).size(), 2u);
    // The change to p1 went to the branch's copy, so "main" still has the states it began with.
    EXPECT_EQ(store->getFrame(QStringLiteral("main"), 1)->objectStates(), statesAt(0.4));
}

TEST_F(ObjectStateManagerTest, CurrentFrameAndRemoval)
{
    try {
        // A negative index is refused although validation is off here; that switch covers object
        // states, not frame indexes.
        manager.setCurrentFrame(-1);
        FAIL();
    } catch (const ValidationException& e) {
        EXPECT_EQ(e.message(), "Frame index cannot be negative");
        EXPECT_EQ(e.code(), "INVALID_FRAME_INDEX");
    }
    // Keyframe 0 is current already, so setting it again is no change and nobody is told.
    manager.setCurrentFrame(0);
    EXPECT_EQ(notified, 0);
    manager.setCurrentFrame(2);
    EXPECT_EQ(notified, 1);
    // Removing an object the keyframe does not hold returns false and leaves no log entry.
    EXPECT_FALSE(manager.removeObject(QStringLiteral("p1"), 2));
    EXPECT_TRUE(manager.stateChanges(2).empty());
    manager.setObjectState(QStringLiteral("p1"), stateAt(0.1, 0.1));
    EXPECT_TRUE(manager.removeObject(QStringLiteral("p1"), 2));
    EXPECT_EQ(manager.stateChanges(2).back().type, StateChangeType::objectRemoved);
    // Keyframes with entries but no states count for nothing.
    EXPECT_EQ(manager.toString(),
        "ObjectStateManagerComponent(currentFrame: 2, frameCount: 0, currentObjects: 0)");
    manager.setObjectStateForFrame(QStringLiteral("p1"), stateAt(0.1, 0.1), 0);
    manager.setObjectStateForFrame(QStringLiteral("p1"), stateAt(0.1, 0.1), 5);
    // The count is the highest keyframe with states plus one, gaps included: states at 0 and 5
    // give 6, though 1 to 4 are empty.
    EXPECT_EQ(manager.frameCount(), 6);
}

TEST_F(ObjectStateManagerTest, ShiftAfterDeletionAndVisibility)
{
    // Keyframe i gets x = i / 10, so after a shift the x value tells which keyframe a state came
    // from.
    for (int i = 0; i < 4; ++i)
        manager.setObjectStateForFrame(QStringLiteral("p1"), stateAt(i / 10.0, 0.5), i);
    manager.setCurrentFrame(2);
    // Deleting keyframe 1 moves 2 to 1 and 3 to 2. The current index goes from 2 to 1 with it, so
    // the same content stays current: x = 0.2.
    manager.shiftFrameStatesAfterDeletion(1);
    EXPECT_EQ(manager.currentFrame(), 1);
    EXPECT_EQ(manager.frameCount(), 3);
    EXPECT_EQ(manager.getObjectState(QStringLiteral("p1"), 1)->position().x(), 0.2);
    // The change lists move with their keyframes and their entries are renumbered. This one was
    // logged for keyframe 3.
    EXPECT_EQ(manager.stateChanges(2).front().frameNumber, 2);
    // A keyframe left without states loses its change list on a shift.
    manager.setObjectStateForFrame(QStringLiteral("p2"), stateAt(0.5, 0.5), 4);
    // Leaves keyframe 4 with no states but with a change list, for the addition and the removal.
    manager.removeObject(QStringLiteral("p2"), 4);
    ASSERT_FALSE(manager.stateChanges(4).empty());
    manager.shiftFrameStatesAfterDeletion(0);
    // Keyframe 4 would have become 3, but its list was dropped. Keyframe 1, which still has p1,
    // keeps its list.
    EXPECT_TRUE(manager.stateChanges(3).empty());
    EXPECT_FALSE(manager.stateChanges(1).empty());

    // Hiding an object the keyframe does not know creates it at the centre of the field, hidden,
    // and counts as a change.
    EXPECT_TRUE(manager.updateObjectVisibility(QStringLiteral("ghost"), false, 0));
    const auto ghost = manager.getObjectState(QStringLiteral("ghost"), 0);
    EXPECT_EQ(ghost->position(), Position(0.5, 0.5));
    EXPECT_FALSE(ghost->isVisible());
    EXPECT_TRUE(manager.updateObjectVisibility(QStringLiteral("p1"), false, 0));
    // The two shifts brought the state first written to keyframe 2 down to 0, hence x = 0.2.
    EXPECT_EQ(manager.getObjectState(QStringLiteral("p1"), 0)->position().x(), 0.2)
        << "only the visibility changes";
}

} // namespace
} // namespace velmora
