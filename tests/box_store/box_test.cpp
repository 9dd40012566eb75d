/*
 * Drives boxes through the real engine and real files in a temporary folder, and checks both what
 * the box answers in memory and which bytes end up on disk. Many tests write, call restart() to
 * drop the engine and all its boxes, then reopen the same name so that the second half sees only
 * what the file held. Failures are provoked with a write fault set on the box's backend, which has
 * to be cleared again before later writes can succeed. File sizes, frame offsets and the backend's
 * write offset serve as evidence that no stray bytes were left.
 */
#include "box_test_support.h"

#include "box_store/crypto/box_aes_cipher.h"
#include "box_store/internal/box_store_internal.h"
#include "box_store/internal/frame_helper.h"
#include "box_store/internal/keystore.h"
#include "box_store/internal/storage_backend.h"

#include <QFile>

#include <algorithm>

namespace velmora::box_store::testing {
namespace {

using BoxOps = BoxFixture;

TEST_F(BoxOps, WritesChangeMemoryAtOnceAndPersist)
{
    auto box = open("plays");
    box->put("b", 2);
    EXPECT_EQ(box->get("b"), BoxValue(2));
    box->putAll({ { 1, "one" }, { "a", true } });
    // Integer keys sort before string keys, whatever the order of writing. Index 0 is therefore
    // key 1 and index 2 is "b".
    EXPECT_EQ(box->keys(), (std::vector<BoxKey> { 1, "a", "b" }));
    EXPECT_EQ(box->getAt(0), BoxValue("one"));
    EXPECT_EQ(box->keyAt(2), BoxKey("b"));
    EXPECT_EQ(box->get("missing", "fallback"), BoxValue("fallback"));
    box->deleteKey("a");
    EXPECT_FALSE(box->containsKey("a"));
    EXPECT_EQ(box->length(), 2);
    // With two entries left the valid indices are 0 and 1, so the index that worked above now
    // throws.
    EXPECT_THROW(box->keyAt(2), RangeError);

    restart();
    auto again = open("plays");
    // The old box is still held here, so the new one cannot reuse its address and the pointers are
    // bound to differ if a new box was made.
    EXPECT_NE(again.get(), box.get());
    EXPECT_EQ(again->toMap(), (std::vector<Box::Entry> { { 1, "one" }, { "b", 2 } }));
    // The file holds three puts and one deletion. Only the overtaken put of "a" counts; the
    // deletion frame adds nothing of its own.
    EXPECT_EQ(again->deletedEntries(), 1);
}

// Keys and values read at open share storage among themselves; each must still behave as its
// own value, outlive the box, and a value superseded in the file must not come back.
TEST_F(BoxOps, EntriesReadAtOpenAreIndependentValuesThatOutliveTheBox)
{
    const auto cipher = std::make_shared<BoxAesCipher>(QByteArray(32, '\x11'));
    // The null cipher gives the plain pass. The second pass reuses one cipher object for writing
    // and reading, as the key must match.
    for (const auto& sealing :
        { std::shared_ptr<BoxCipher>(), std::shared_ptr<BoxCipher>(cipher) }) {
        SCOPED_TRACE(sealing ? "encrypted" : "plain");
        const QString name = sealing ? QStringLiteral("sealed") : QStringLiteral("plain");
        {
            auto box = open(name, sealing);
            box->putAll({ { "alpha", BoxValue::bytes("first") },
                { "beta", BoxValue::bytes("second") },
                { QStringLiteral("gr\u00fc\u00dfe"), "text" }, { 7, BoxValue::bytes("seven") } });
            box->put("alpha", BoxValue::bytes("replaced"));
            box->deleteKey(7);
        }
        restart();
        std::vector<BoxKey> keys;
        std::vector<BoxValue> values;
        {
            auto box = open(name, sealing);
            keys = box->keys();
            for (int64_t i = 0; i < box->length(); ++i)
                values.push_back(box->getAt(i));
        }
        // The engine and box that produced the keys and values are gone before anything is
        // compared, so the checks below fail if an entry merely pointed into the box.
        restart();
        ASSERT_EQ(keys.size(), 3u);
        EXPECT_EQ(
            keys, (std::vector<BoxKey> { "alpha", "beta", QStringLiteral("gr\u00fc\u00dfe") }));
        EXPECT_EQ(values,
            (std::vector<BoxValue> {
                BoxValue::bytes("replaced"), BoxValue::bytes("second"), BoxValue("text") }));
        // A key's text ends where the key ends, for readers of a terminated string.
        EXPECT_EQ(keys[0].toString().utf16()[5], u'\0');
        // Growing and overwriting a copy must detach it first. If the append wrote on into shared
        // storage it would run over the neighbouring key, which is why keys[1] is checked as well
        // as keys[0].
        QString changed = keys[0].toString();
        changed.append(QStringLiteral("XYZ"));
        changed[0] = u'A';
        EXPECT_EQ(keys[0], BoxKey("alpha"));
        EXPECT_EQ(keys[1], BoxKey("beta"));
        QByteArray bytes = values[0].toBytes();
        bytes.append("!!");
        bytes[0] = 'R';
        EXPECT_EQ(values[0], BoxValue::bytes("replaced"));
        EXPECT_EQ(values[1], BoxValue::bytes("second"));
    }
}

TEST_F(BoxOps, BatchesThatChangeNothingWriteNothing)
{
    auto box = open("plays");
    box->putAll({});
    box->deleteAll({ "absent", 5 });
    EXPECT_EQ(readFile(boxPath("plays")).size(), 0);
}

TEST_F(BoxOps, DeletingAKeyTwiceInOneBatchCountsOnce)
{
    auto box = open("plays");
    box->put("k", 1);
    std::vector<BoxEvent> events;
    const Subscription watching = box->watch([&](const BoxEvent& e) { events.push_back(e); });
    const auto before = readFile(boxPath("plays")).size();
    box->deleteAll({ "k", "k" });
    // The file gets a frame for each listed key, 22 bytes in all, but only the first "k" finds an
    // entry to remove. That is why there is one event and one counted deletion.
    EXPECT_EQ(readFile(boxPath("plays")).size() - before, 2 * 11); // two deletion frames of key "k"
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].deleted);
    // A deletion event carries the value that was removed, not a null.
    EXPECT_EQ(events[0].value, BoxValue(1));
    EXPECT_EQ(box->deletedEntries(), 1);
}

TEST_F(BoxOps, AWatchLastsAsLongAsItsSubscription)
{
    auto box = open("plays");
    std::vector<QString> seen;
    auto listener = [&](const QString& tag) {
        return [&seen, tag](const BoxEvent& e) { seen.push_back(tag + e.key.toString()); };
    };

    Subscription kept = box->watch(listener("kept:"));
    {
        const Subscription scoped = box->watch(listener("scoped:"));
        box->put("a", 1);
    }
    box->put("b", 2);
    // Listeners run during the put itself, in the order they were added. The scoped one ended at
    // the closing brace, so "b" reaches only the first.
    EXPECT_EQ(seen, (std::vector<QString> { "kept:a", "scoped:a", "kept:b" }));

    // The moved-to subscription owns the watch; resetting the moved-from one does nothing.
    seen.clear();
    Subscription moved = std::move(kept);
    kept.reset();
    EXPECT_FALSE(kept.isActive());
    box->put("c", 3);
    EXPECT_EQ(seen, (std::vector<QString> { "kept:c" }));

    seen.clear();
    moved.reset();
    // A second reset on an ended subscription has to be a no-op.
    moved.reset();
    box->put("d", 4);
    EXPECT_TRUE(seen.empty());

    // Assigning over a subscription ends the watch it held.
    Subscription assigned = box->watch(listener("first:"));
    assigned = box->watch(listener("second:"));
    box->put("e", 5);
    EXPECT_EQ(seen, (std::vector<QString> { "second:e" }));
}

TEST_F(BoxOps, AListenerMayEndItsOwnWatch)
{
    auto box = open("plays");
    int calls = 0;
    // Declared before the watch so that the listener can capture it by reference and end it from
    // inside the call.
    Subscription self;
    self = box->watch([&](const BoxEvent&) {
        ++calls;
        self.reset();
    });
    box->putAll({ { "a", 1 }, { "b", 2 } });
    // The batch has two entries, yet the second is not delivered: ending a watch takes effect in
    // the middle of a batch.
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(self.isActive());
}

TEST_F(BoxOps, ASubscriptionOutlivingItsBoxIsHarmless)
{
    auto box = open("plays");
    int calls = 0;
    Subscription late = box->watch([&](const BoxEvent&) { ++calls; });
    Subscription alsoLate = box->watch([&](const BoxEvent&) { ++calls; });
    box->close();
    const std::weak_ptr<Box> gone = box;
    box.reset();
    // Proves that neither the engine, after the close, nor the two live subscriptions keep the box
    // alive. The resets that follow thus really run without a box.
    ASSERT_TRUE(gone.expired());
    late.reset();
    EXPECT_EQ(calls, 0);
    // alsoLate ends in its destructor, after the box.
}

TEST_F(BoxOps, AFailedWriteRollsBackAndLeavesNoBytes)
{
    auto box = open("plays");
    box->put("kept", 1);
    const QByteArray committed = readFile(boxPath("plays"));
    // The fault receives the size of a write and returns how many bytes get through before it
    // fails, here half, so a partial batch has to be undone.
    BoxStoreInternal::setWriteFaultForTesting(
        BoxStoreInternal::backend(*box), [](size_t size) { return std::optional(size / 2); });
    EXPECT_THROW(box->putAll({ { "kept", 2 }, { "new", 3 } }), FileSystemError);
    // Rollback restores the old value of an overwritten key, while a key new in the batch
    // disappears.
    EXPECT_EQ(box->get("kept"), BoxValue(1));
    EXPECT_FALSE(box->containsKey("new"));
    EXPECT_EQ(readFile(boxPath("plays")), committed);

    BoxStoreInternal::setWriteFaultForTesting(BoxStoreInternal::backend(*box), {});
    box->put("after", 4);
    // If the failed write had moved the offset, the next frame would not follow the committed
    // bytes. Offset and file size must agree after the retry.
    EXPECT_EQ(BoxStoreInternal::backend(*box).writeOffset(), readFile(boxPath("plays")).size());
    restart();
    auto again = open("plays");
    EXPECT_EQ(again->toMap(), (std::vector<Box::Entry> { { "after", 4 }, { "kept", 1 } }));
}

// Large values reach the file from their own storage, in more pieces than one system call
// takes: the file holds what the frames encode to, and a write that stops inside such a value
// leaves nothing behind.
TEST_F(BoxOps, BatchesOfLargeValuesReachTheFileWhole)
{
    const TypeRegistry registry;
    std::vector<Box::Entry> entries;
    BinaryWriter expected(&registry);
    for (int i = 0; i < 1500; ++i) {
        // Lengths cycle through 1024, 1025 and 1026 and the fill letter through 26, so neighbours
        // differ (entry 1 is 1025 times 'b') and a swapped or shifted piece changes the
        // comparison.
        const QByteArray value(1024 + i % 3, static_cast<char>('a' + i % 26));
        entries.emplace_back(QStringLiteral("k%1").arg(i), BoxValue::bytes(value));
        expected.writeFrame(*Frame::put(entries.back().first, entries.back().second), nullptr);
    }
    auto box = open("plays");
    box->putAll(entries);
    EXPECT_EQ(readFile(boxPath("plays")), toBytes(expected.toBytes()));
    const QByteArray committed = readFile(boxPath("plays"));

    const size_t insideFirstValue = 514; // of either batch below
    // The second cut lies deep inside the batch, past 768,000 bytes. For the single put of about
    // 4,000 bytes it is larger than the whole frame, and that write is still expected to fail.
    for (const size_t cut : { insideFirstValue, expected.toBytes().size() / 2 + 7 }) {
        BoxStoreInternal::setWriteFaultForTesting(
            BoxStoreInternal::backend(*box), [cut](size_t) { return std::optional(cut); });
        EXPECT_THROW(box->put("late", BoxValue::bytes(QByteArray(4000, 'z'))), FileSystemError);
        EXPECT_THROW(box->putAll(entries), FileSystemError);
        // Both failed writes must be cut off completely, or the second would already start behind
        // leftovers of the first.
        EXPECT_EQ(readFile(boxPath("plays")), committed);
    }
    BoxStoreInternal::setWriteFaultForTesting(BoxStoreInternal::backend(*box), {});
    restart();
    auto again = open("plays");
    EXPECT_EQ(again->length(), 1500);
    EXPECT_EQ(again->get("k1499"), entries.back().second);
    EXPECT_FALSE(again->containsKey("late"));
}

TEST_F(BoxOps, UnwritableValuesAndKeysAreRefusedWithoutChange)
{
    auto box = open("plays");
    EXPECT_THROW(box->put("k", BoxValue::object(UnregisteredRecord {})), BoxStoreError);
    EXPECT_FALSE(box->containsKey("k"));
    // Integer keys must lie in 0 to 4294967295, and string keys may take at most 255 bytes as
    // stored. The length that counts is the encoded one: 86 characters of three bytes are too
    // many.
    for (const BoxKey& key :
        { BoxKey(-1), BoxKey(int64_t { 4294967296 }), BoxKey(QString(256, u'x')),
            // Stored as U+FFFD, three bytes each: 258 bytes.
            BoxKey(QString(86, QChar(0xd800))), BoxKey(QString(86, QChar(0xdc00))) })
        EXPECT_EQ(thrownText([&] { box->put(key, 1); }).left(19), "Invalid argument(s)");
    EXPECT_EQ(box->length(), 0);
    // These four sit on the accepted edges, including the empty string and 85 × 3 = 255 bytes.
    box->put(int64_t { 4294967295 }, 1);
    box->put(QString(255, u'x'), 1);
    box->put("", 1);
    box->put(QString(85, QChar(0xd800)), 1);
    restart();
    auto again = open("plays");
    EXPECT_EQ(again->length(), 4);
    // An unpaired surrogate does not survive the encoding, so after reopening the key is found
    // under its replacement characters.
    EXPECT_TRUE(again->containsKey(QString(85, QChar(QChar::ReplacementCharacter))));
}

TEST_F(BoxOps, ClearEmptiesFileAndEntries)
{
    auto box = open("plays");
    for (int i = 0; i < 5; ++i)
        box->put(i, i);
    // Overwriting key 0 leaves six frames for five entries. The result of clear() counts entries,
    // and the superseded frame is forgotten too.
    box->put(0, 9);
    EXPECT_EQ(box->clear(), 5);
    EXPECT_EQ(box->length(), 0);
    EXPECT_EQ(box->deletedEntries(), 0);
    EXPECT_EQ(readFile(boxPath("plays")).size(), 0);
    // A write after clearing must start at the beginning of the emptied file, or the reopened box
    // would not read back just "x".
    box->put("x", 1);
    restart();
    EXPECT_EQ(open("plays")->keys(), std::vector<BoxKey> { "x" });
}

TEST_F(BoxOps, ClosedBoxesRefuseWork)
{
    auto box = open("plays");
    box->put("k", 1);
    box->close();
    // Closing twice is allowed and must not throw.
    box->close();
    EXPECT_FALSE(box->isOpen());
    EXPECT_FALSE(engine().isBoxOpen("plays"));
    EXPECT_EQ(thrownText([&] { box->get("k"); }), "BoxStoreError: Box has already been closed.");
    // A closed box refuses get(), but toMap() still returns the entries it had in memory.
    EXPECT_EQ(box->toMap().size(), 1u);
    EXPECT_FALSE(QFile::exists(folder() + "/plays.lock"));
    EXPECT_NE(thrownText([&] { box->flush(); }), "<none>");
}

TEST(BoxCompactionRule, CountsSupersededFramesAgainstLiveEntries)
{
    // Arguments are live entries, then superseded frames. The cases fit two conditions that must
    // both hold: more than 60 superseded, and more than 15% of the live entries. For 500 entries,
    // 75 is exactly 15% and not enough, while 76 is.
    EXPECT_FALSE(Box::defaultCompactionStrategy(100, 60));
    EXPECT_TRUE(Box::defaultCompactionStrategy(100, 61));
    EXPECT_FALSE(Box::defaultCompactionStrategy(500, 61));
    EXPECT_FALSE(Box::defaultCompactionStrategy(500, 75));
    EXPECT_TRUE(Box::defaultCompactionStrategy(500, 76));
    EXPECT_TRUE(Box::defaultCompactionStrategy(0, 61));
}

TEST_F(BoxOps, CompactionKeepsOneFramePerKeyInFileOrder)
{
    auto box = open("plays");
    for (int i = 0; i < 100; ++i)
        box->put(i, i);
    for (int i = 0; i < 60; ++i)
        box->put(i, i + 1000);
    EXPECT_EQ(box->deletedEntries(), 60);
    box->put(99, "last"); // the 61st overwrite starts the compaction
    EXPECT_EQ(box->deletedEntries(), 0);

    const QByteArray bytes = readFile(boxPath("plays"));
    // The file is scanned into a separate keystore, so the result does not depend on what the box
    // believes about its own offsets.
    Keystore scanned;
    ASSERT_EQ(framesFromBytes(reinterpret_cast<const uint8_t*>(bytes.constData()),
                  static_cast<size_t>(bytes.size()), scanned, &engine(), nullptr),
        -1);
    EXPECT_EQ(scanned.length(), 100);
    EXPECT_EQ(scanned.deletedEntries(), 0);
    // Old file order: keys 60..98 (never rewritten), then 0..59, then 99.
    int64_t expected = 0;
    // The keystore iterates by key, so sorting by offset is what recovers the order in the file.
    std::vector<std::pair<int64_t, int64_t>> order; // offset, key
    for (auto it = scanned.entries().begin(); it != scanned.entries().end(); ++it)
        order.emplace_back(it.frame()->offset, it.key().toInt());
    std::sort(order.begin(), order.end());
    std::vector<int64_t> keys;
    for (const auto& [offset, key] : order) {
        // Each frame must begin where the one before it ended. Summing the lengths therefore also
        // detects gaps, and the final sum has to equal the file size.
        EXPECT_EQ(offset, expected);
        expected += *scanned.get(key)->length;
        keys.push_back(key);
    }
    EXPECT_EQ(keys.front(), 60);
    // Keys 60 to 98 fill indices 0 to 38, so key 0 comes at index 39.
    EXPECT_EQ(keys[39], 0);
    EXPECT_EQ(keys.back(), 99);
    EXPECT_EQ(expected, bytes.size());
    EXPECT_EQ(BoxStoreInternal::backend(*box).writeOffset(), bytes.size());

    // A second compaction copies from the new offsets the first one gave the live frames.
    box->put("next", 1);
    // Overwrites keys 10 to 70 with 2000 to 2060. The 61st is again the one that triggers, as 61
    // of 101 entries is well over 15%.
    for (int i = 0; i < 61; ++i)
        box->put(i + 10, i + 2000);
    EXPECT_EQ(box->deletedEntries(), 0);
    restart();
    auto again = open("plays");
    EXPECT_EQ(again->length(), 101);
    // Key 0 was outside the second round and keeps its value from the first, so this frame has
    // been moved by both compactions.
    EXPECT_EQ(again->get(0), BoxValue(1000));
    EXPECT_EQ(again->get(70), BoxValue(2060));
    EXPECT_EQ(again->get(99), BoxValue("last"));
    EXPECT_EQ(again->deletedEntries(), 0);
}

} // namespace
} // namespace velmora::box_store::testing
