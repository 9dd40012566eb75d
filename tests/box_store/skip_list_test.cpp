#include "box_store/internal/indexable_skip_list.h"

#include "core/platform_errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <random>
#include <set>

namespace velmora::box_store {
namespace {

std::vector<BoxKey> keysOf(const IndexableSkipList& list)
{
    std::vector<BoxKey> keys;
    for (auto it = list.begin(); it != list.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

TEST(BoxKeyOrder, IntegersFirstThenStringsByCodeUnit)
{
    IndexableSkipList list;
    for (const BoxKey& key : { BoxKey("a"), BoxKey(10), BoxKey("B"), BoxKey(2), BoxKey("k10"),
             BoxKey("k2"), BoxKey("k"), BoxKey(4294967295LL) })
        list.insert(key, Frame::put(key, 0));
    EXPECT_EQ(
        keysOf(list), (std::vector<BoxKey> { 2, 10, 4294967295LL, "B", "a", "k", "k10", "k2" }));
}

TEST(BoxKeyOrder, TextKeysCompareAsTheirCodeUnits)
{
    // Prefixes, differences before, at and after four units and at each unit inside a group of
    // four, units above 0x7fff (surrogates, private use) against ASCII, and equal keys.
    const QString keys[] = { "", "a", "ab", "abc", "abcd", "abcde", "abcdefgh", "abcdefgi",
        "abcdefghi", "abcdzfgh", "azcdefgh", "abzdefgh", "abczefgh", "abcdezgh", "abcdefzh",
        "play_00009", "play_00010", QString::fromUtf16(u"a\xff00"),
        QString::fromUtf16(u"a\U0001F600"), QString::fromUtf16(u"abcd\xe000"), "abcd\x7f" };
    auto sign = [](int c) { return c < 0 ? -1 : (c > 0 ? 1 : 0); };
    for (const QString& a : keys) {
        for (const QString& b : keys) {
            SCOPED_TRACE((a + " / " + b).toStdString());
            EXPECT_EQ(defaultKeyComparator(a, b), sign(QString::compare(a, b)));
        }
    }
}

TEST(BoxSkipList, ReplacingKeepsLengthAndPosition)
{
    IndexableSkipList list;
    list.insert(1, Frame::put(1, "a"));
    list.insert(2, Frame::put(2, "b"));
    const FramePtr old = list.insert(1, Frame::put(1, "c"));
    ASSERT_TRUE(old);
    EXPECT_EQ(old->value, BoxValue("a"));
    EXPECT_EQ(list.length(), 2);
    EXPECT_EQ(list.keyAt(0), BoxKey(1));
    EXPECT_EQ(list.valueAt(0)->value, BoxValue("c"));
    const int height = list.height();
    EXPECT_FALSE(list.remove(99));
    EXPECT_EQ(list.height(), height);
    EXPECT_EQ(list.length(), 2);
    EXPECT_TRUE(list.checkInvariants());
}

// The index reads a key's text from the frame stored under it: replacing the frame, and letting
// the old one go, must leave lookups reading the new frame's key.
TEST(BoxSkipList, ReplacedFramesTakeTheirKeysAlong)
{
    IndexableSkipList list;
    for (const char* key : { "b", "a", "c" })
        list.insert(key, Frame::put(key, 0));
    {
        FramePtr old = list.insert(QStringLiteral("a"), Frame::put(QString("xa").mid(1), 1));
        ASSERT_TRUE(old);
    } // the old frame of "a" and its key text are gone
    EXPECT_EQ(list.get("a")->value, BoxValue(1));
    EXPECT_EQ(list.keyAt(0), BoxKey("a"));
    EXPECT_TRUE(list.checkInvariants());
    list.insert("a0", Frame::put("a0", 2)); // searches past "a"
    EXPECT_TRUE(list.remove("a"));
    EXPECT_EQ(list.keyAt(0), BoxKey("a0"));
    EXPECT_TRUE(list.checkInvariants());
}

TEST(BoxSkipList, RefusesAFrameOfAnotherKey)
{
    IndexableSkipList list;
    EXPECT_THROW(list.insert("a", Frame::put("b", 1)), ArgumentError);
    EXPECT_THROW(list.insert(1, nullptr), ArgumentError);
    EXPECT_EQ(list.length(), 0);
}

TEST(BoxSkipList, PositionsStayRightUnderRandomInsertsAndDeletes)
{
    IndexableSkipList list;
    std::set<int64_t> model;
    std::mt19937 random(7);
    for (int i = 0; i < 1000; ++i) {
        const int before = list.height();
        // A list that was flat builds all its levels at once.
        const bool wasFlat = list.isFlat();
        const int64_t key = random() % 5000;
        list.insert(key, Frame::put(key, key));
        model.insert(key);
        if (!wasFlat) {
            EXPECT_LE(list.height(), before + 1);
        }
    }
    std::vector<int64_t> present(model.begin(), model.end());
    std::shuffle(present.begin(), present.end(), random);
    for (int i = 0; i < 500; ++i) {
        const int before = list.height();
        ASSERT_TRUE(list.remove(present[static_cast<size_t>(i)]));
        model.erase(present[static_cast<size_t>(i)]);
        EXPECT_GE(list.height(), before - 1);
    }
    ASSERT_TRUE(list.checkInvariants());
    ASSERT_EQ(list.length(), static_cast<int64_t>(model.size()));
    int64_t index = 0;
    for (int64_t key : model) {
        EXPECT_EQ(list.keyAt(index), BoxKey(key));
        ++index;
    }
    EXPECT_LE(list.height(), IndexableSkipList::maxHeight);
    EXPECT_THROW(list.keyAt(list.length()), RangeError);
    EXPECT_THROW(list.keyAt(-1), RangeError);
}

// Keys after the last one take a shortcut; mixing them with deletes of the last keys keeps
// positions right.
TEST(BoxSkipList, AppendingAfterTheLastKeyKeepsPositions)
{
    IndexableSkipList list;
    std::set<int64_t> model;
    std::mt19937 random(11);
    for (int64_t key = 0; key < 2000; ++key) {
        list.insert(key, Frame::put(key, key));
        model.insert(key);
        if (random() % 4 == 0) {
            const int64_t last = *model.rbegin();
            list.remove(last);
            model.erase(last);
        }
        if (random() % 7 == 0) {
            const int64_t some = static_cast<int64_t>(random() % (key + 1));
            list.remove(some);
            model.erase(some);
        }
    }
    ASSERT_TRUE(list.checkInvariants());
    ASSERT_EQ(list.length(), static_cast<int64_t>(model.size()));
    int64_t index = 0;
    for (int64_t key : model)
        ASSERT_EQ(list.keyAt(index++), BoxKey(key));
}

// Reading positions in ascending order steps from the entry read last; changes in between must
// not leave that shortcut pointing at the wrong entry.
TEST(BoxSkipList, PositionReadsStayRightAcrossChanges)
{
    IndexableSkipList list;
    std::set<int64_t> model;
    std::mt19937 random(5);
    for (int64_t key = 0; key < 400; key += 2) {
        list.insert(key, Frame::put(key, key));
        model.insert(key);
    }
    const auto expectedAt = [&](int64_t index) { return *std::next(model.begin(), index); };
    int64_t index = 0;
    for (int step = 0; step < 3000 && !model.empty(); ++step) {
        switch (random() % 6) {
        case 0: { // a key anywhere, often before the entry read last
            const int64_t key = static_cast<int64_t>(random() % 500);
            list.insert(key, Frame::put(key, key));
            model.insert(key);
            break;
        }
        case 1: {
            const int64_t key = expectedAt(static_cast<int64_t>(random() % model.size()));
            list.remove(key);
            model.erase(key);
            break;
        }
        case 2:
            index = static_cast<int64_t>(random() % model.size()); // a jump
            break;
        default:
            ++index; // the next position
        }
        if (model.empty())
            break;
        index %= static_cast<int64_t>(model.size());
        ASSERT_EQ(list.keyAt(index), BoxKey(expectedAt(index))) << "step " << step;
        ASSERT_EQ(list.valueAt(index)->value, BoxValue(expectedAt(index)));
        if (step % 100 == 0) {
            ASSERT_TRUE(list.checkInvariants()) << "step " << step;
        }
    }
    ASSERT_TRUE(list.checkInvariants());
}

// Keys that come in order (a file read in key order) are kept as a sorted array; replacing a
// value keeps it, the first new key before the last one or the first removal builds the skip
// list. Either way positions, lookups and iteration read the same entries.
TEST(BoxSkipList, KeysInOrderStayAnArrayUntilAnInsertBeforeTheLastOrARemoval)
{
    struct Step {
        BoxKey key;
        bool remove = false;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        bool flat;
    };
    const std::vector<Case> cases {
        // By UTF-16 code unit: a surrogate pair before U+FFFD.
        { "appends of both kinds",
            { { 1 }, { 7 }, { "B" }, { "a" }, { "b2" }, { "\u00e9" }, { "\U0001F600" },
                { "\uFFFD" } },
            true },
        { "a value replaced", { { 1 }, { 7 }, { "a" }, { 7 }, { 1 }, { "a" } }, true },
        { "an absent key removed", { { 1 }, { 7 }, { 3, true }, { "z", true } }, true },
        { "a key before the last", { { 1 }, { 7 }, { "a" }, { 3 }, { "c" } }, false },
        { "a string key before an integer", { { "a" }, { 2 } }, false },
        { "a key removed", { { 1 }, { 7 }, { "a" }, { 7, true }, { "b" } }, false },
        { "the last key removed", { { 1 }, { 7 }, { 7, true }, { 7 } }, false },
    };
    const BoxKey absent[] = { 0, 2, 8, "", "a0", "zz", "\uE000", "\uFFFF" };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IndexableSkipList list;
        std::map<int64_t, int> ints;
        std::map<QString, int> texts;
        int value = 0;
        for (const Step& step : c.steps) {
            ++value;
            const FramePtr before = list.get(step.key);
            if (step.remove) {
                EXPECT_EQ(list.remove(step.key), before);
                step.key.isInt() ? ints.erase(step.key.toInt()) : texts.erase(step.key.toString());
                continue;
            }
            EXPECT_EQ(list.insert(step.key, Frame::put(step.key, value)), before);
            if (step.key.isInt())
                ints[step.key.toInt()] = value;
            else
                texts[step.key.toString()] = value;
        }
        EXPECT_EQ(list.isFlat(), c.flat);
        ASSERT_TRUE(list.checkInvariants());
        std::vector<std::pair<BoxKey, int>> expected;
        for (const auto& [key, v] : ints)
            expected.emplace_back(key, v);
        for (const auto& [key, v] : texts)
            expected.emplace_back(key, v);
        ASSERT_EQ(list.length(), static_cast<int64_t>(expected.size()));
        auto it = list.begin();
        for (size_t i = 0; i < expected.size(); ++i, ++it) {
            const auto& [key, v] = expected[i];
            ASSERT_NE(it, list.end());
            EXPECT_EQ(it.key(), key);
            EXPECT_EQ(it.frame()->value, BoxValue(v));
            EXPECT_EQ(list.keyAt(static_cast<int64_t>(i)), key);
            EXPECT_EQ(list.valueAt(static_cast<int64_t>(i))->value, BoxValue(v));
            ASSERT_TRUE(list.get(key));
            EXPECT_EQ(list.get(key)->value, BoxValue(v));
        }
        EXPECT_EQ(it, list.end());
        for (const BoxKey& key : absent) {
            if (!(key.isInt() ? ints.count(key.toInt()) : texts.count(key.toString()))) {
                EXPECT_FALSE(list.get(key)) << key.displayText().toStdString();
            }
        }
        EXPECT_THROW(list.keyAt(list.length()), RangeError);
        EXPECT_THROW(list.valueAt(-1), RangeError);
    }
}

TEST(BoxSkipList, ClearStartsOver)
{
    IndexableSkipList list;
    for (int i = 0; i < 300; ++i)
        list.insert(i, Frame::put(i, i));
    list.clear();
    EXPECT_EQ(list.length(), 0);
    EXPECT_EQ(list.height(), 1);
    list.insert("x", Frame::put("x", 1));
    EXPECT_EQ(list.keyAt(0), BoxKey("x"));
    EXPECT_TRUE(list.checkInvariants());
}

} // namespace
} // namespace velmora::box_store
