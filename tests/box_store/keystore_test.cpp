/*
 * Checks that a keystore shows a batch's changes as soon as the batch begins and puts the right
 * values back if it is cancelled. Batches wait in the order they began, and each commit or cancel
 * settles the oldest one.
 */
#include "box_store/internal/keystore.h"

#include <gtest/gtest.h>

namespace velmora::box_store {
namespace {

BoxValue valueOf(const Keystore& store, const BoxKey& key)
{
    const FramePtr frame = store.get(key);
    return frame ? frame->value : BoxValue("<none>");
}

// Two batches in flight over the same key, settled oldest first.
TEST(BoxKeystore, RollbackLeavesLaterBatchesRight)
{
    struct Case {
        const char* name;
        bool firstFails;
        bool secondFails;
        BoxValue expected;
    };
    const Case cases[] = {
        { "first fails, second succeeds", true, false, "second" },
        { "both fail", true, true, "before" },
        { "first succeeds, second fails", false, true, "first" },
        { "both succeed", false, false, "second" },
    };
    for (const Case& c : cases) {
        for (bool existed : { true, false }) {
            SCOPED_TRACE(std::string(c.name) + (existed ? ", key existed" : ", new key"));
            Keystore store;
            if (existed)
                store.insert(Frame::put("k", "before"), false);
            // "x" is written by the first batch alone, so whether it remains shows that batch's
            // fate apart from the fight over "k".
            ASSERT_TRUE(store.beginTransaction({ Frame::put("k", "first"), Frame::put("x", 1) }));
            ASSERT_TRUE(store.beginTransaction({ Frame::put("k", "second") }));
            EXPECT_EQ(valueOf(store, "k"), BoxValue("second"));
            c.firstFails ? store.cancelTransaction() : store.commitTransaction();
            c.secondFails ? store.cancelTransaction() : store.commitTransaction();
            // If both batches fail and the key was new, there is no earlier value to return to, so
            // the key must be gone.
            const BoxValue expected
                = !existed && c.expected == BoxValue("before") ? BoxValue("<none>") : c.expected;
            EXPECT_EQ(valueOf(store, "k"), expected);
            EXPECT_EQ(store.containsKey("x"), !c.firstFails);
            EXPECT_EQ(store.pendingTransactions(), 0u);
        }
    }
}

TEST(BoxKeystore, RollbackOfADeletionRestoresTheValue)
{
    Keystore store;
    store.insert(Frame::put("k", "v"), false);
    std::vector<BoxEvent> events;
    const Subscription watching = store.watch([&](const BoxEvent& e) { events.push_back(e); });
    ASSERT_TRUE(store.beginTransaction({ Frame::deletion("k") }));
    EXPECT_FALSE(store.containsKey("k"));
    store.cancelTransaction();
    EXPECT_EQ(valueOf(store, "k"), BoxValue("v"));
    // Watching began after the insert, so the events are the deletion and then the restoring of
    // "v", reported like a write.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(events[0].deleted);
    EXPECT_FALSE(events[1].deleted);
    EXPECT_EQ(events[1].value, BoxValue("v"));
}

TEST(BoxKeystore, KeyWrittenTwiceInAFailedBatchComesBackAsBefore)
{
    Keystore store;
    store.insert(Frame::put("k", "before"), false);
    // The second write replaces "a" within the same batch. Cancelling must go back past both
    // writes to "before", not stop at "a".
    ASSERT_TRUE(store.beginTransaction({ Frame::put("k", "a"), Frame::put("k", "b") }));
    store.cancelTransaction();
    EXPECT_EQ(valueOf(store, "k"), BoxValue("before"));
}

} // namespace
} // namespace velmora::box_store
