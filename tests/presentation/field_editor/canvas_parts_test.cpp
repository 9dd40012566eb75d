/*
 * Checks the small helpers behind the field editor without building a canvas: jersey numbering,
 * copying of play data, error wording and the choice made by repeated taps. Most checks feed a
 * table of inputs through one call and label a failure with the case name or the input itself. The
 * numbering tests also follow state over time, since a number handed out, a number marked used and
 * a restore from a play each change what comes next. Metadata saved from one numbering object is
 * loaded into a second one, so the two directions have to agree on the stored form.
 */
#include "presentation/field_editor/canvas_error_text.h"
#include "presentation/field_editor/jersey_numbering.h"
#include "presentation/field_editor/play_copies.h"
#include "presentation/field_editor/tap_cycle_decision.h"

#include "domain/timeline/branch_aware_frame_store.h"

#include "core/errors/business_exceptions.h"
#include "core/errors/storage_exceptions.h"
#include "core/errors/system_exceptions.h"
#include "core/errors/validation_exceptions.h"
#include "core/json.h"
#include "core/platform_errors.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using namespace std::chrono_literals;

// Colours are 64-bit integers because their top byte is set: 0xFFFF0000 is 4294901760, too large
// for a signed 32-bit value. The JSON texts below use that decimal form as the map key.
constexpr int64_t red = 0xFFFF0000;
// In decimal this is 4278190335, the form in which a later test writes it as a "teamColor".
constexpr int64_t blue = 0xFF0000FF;

TEST(JerseyNumbering, NumbersPerColourSkipUsedAndWrap)
{
    // Each colour has its own counter, so three red numbers leave blue still starting at 1.
    JerseyNumbering n;
    EXPECT_EQ(n.nextNumber(red), "1");
    EXPECT_EQ(n.nextNumber(red), "2");
    EXPECT_EQ(n.nextNumber(red), "3");
    EXPECT_EQ(n.nextNumber(blue), "1");

    // The counter stored after a call is one past the number given, not one past the stored start.
    // In the wrap case 99 is used, the search goes on at 1, finds that used too, gives 2 and
    // leaves 3.
    struct Case {
        const char* name;
        const char* metadata;
        const char* expected;
        int64_t counterAfter;
    } cases[] = {
        { "used 1 and 2, counter 1",
            R"({"nextJerseyNumberByColor":{"4294901760":1},
                "usedJerseyNumbersByColor":{"4294901760":["1","2"]}})",
            "3", 4 },
        { "wrap from 99 past a used 1",
            R"({"nextJerseyNumberByColor":{"4294901760":99},
                "usedJerseyNumbersByColor":{"4294901760":["99","1"]}})",
            "2", 3 },
        { "a stored 100 is given once, then 1", R"({"nextJerseyNumberByColor":{"4294901760":100}})",
            "100", 1 },
        { "a used list that is no map is passed over",
            R"({"nextJerseyNumberByColor":{"4294901760":5},"usedJerseyNumbersByColor":[1,2]})", "5",
            6 },
    };
    for (const Case& c : cases) {
        JerseyNumbering j;
        Json play = Json::object();
        // The metadata sits beside a missing "objects" map, so the counters here can come from the
        // stored maps alone.
        play["metadata"] = parseJson(c.metadata);
        j.restoreFrom(play);
        EXPECT_EQ(j.nextNumber(red), c.expected) << c.name;
        // The fallback of -1 is no valid counter, so a colour that lost its entry fails the
        // comparison instead of matching by chance.
        EXPECT_EQ(j.nextByColor().valueOr(red, -1), c.counterAfter) << c.name;
    }
}

TEST(JerseyNumbering, AllUsedGivesTheSmallestFreeNumberAbove99)
{
    JerseyNumbering j;
    // Marking 1 to 100 leaves nothing free in the normal range and also takes 100, so the answer
    // has to go on to 101.
    for (int i = 1; i <= 100; ++i)
        j.markUsed(red, QString::number(i));
    EXPECT_EQ(j.nextNumber(red), "101");
    EXPECT_EQ(j.nextNumber(red), "101"); // never marked used, so it stays the answer
}

TEST(JerseyNumbering, RebuildsFromPlayersAndRoundTripsThroughMetadata)
{
    // Only "a", "b" and "c" count. "d" is a cone and the colour of "e" is text, so neither leaves
    // a trace. The integer 9 is accepted like the text "7", and "GK" is used without affecting the
    // counter.
    const Json play = parseJson(R"({"objects":{
        "a":{"type":"player","properties":{"jerseyNumber":"7","teamColor":4294901760}},
        "b":{"type":"player","properties":{"jerseyNumber":9,"teamColor":4294901760}},
        "c":{"type":"player","properties":{"jerseyNumber":"GK","teamColor":4294901760}},
        "d":{"type":"cone","properties":{"jerseyNumber":"3","teamColor":4294901760}},
        "e":{"type":"player","properties":{"jerseyNumber":"5","teamColor":"red"}}}})");
    JerseyNumbering j;
    j.restoreFrom(play);
    // The highest whole number among the red players is 9, hence 10, and the call moves the
    // counter on to 11.
    EXPECT_EQ(j.nextNumber(red), "10");
    // Saving keeps unrelated metadata such as "creator". The "10" just handed out is missing from
    // the used list, because asking for a number does not mark it used.
    const Json saved = j.savedInto(parseJson(R"({"creator":"me"})"));
    EXPECT_EQ(dumpJson(saved),
        R"({"creator":"me","nextJerseyNumberByColor":{"4294901760":11},)"
        R"("usedJerseyNumbersByColor":{"4294901760":["7","9","GK"]}})");

    JerseyNumbering back;
    Json withMetadata = Json::object();
    withMetadata["metadata"] = saved;
    back.restoreFrom(withMetadata);
    EXPECT_EQ(back.nextNumber(red), "11");

    JerseyNumbering broken;
    // Gives the object a red counter first, so the empty maps below prove that a restore replaces
    // old state even when the stored key "red" is no integer.
    broken.nextNumber(red);
    broken.restoreFrom(parseJson(R"({"metadata":{"nextJerseyNumberByColor":{"red":1}}})"));
    EXPECT_TRUE(broken.nextByColor().isEmpty());
    EXPECT_TRUE(broken.usedByColor().isEmpty());
    // Empty counters and empty used lists are left out of the metadata, and null metadata is
    // turned into an empty object.
    EXPECT_EQ(dumpJson(broken.savedInto(Json())), "{}");
}

// Players the editor made keep their colour in their state; their team id names it, and the
// rebuild reads it there. An integer "teamColor" wins; a team id of another form names no colour.
TEST(JerseyNumbering, RebuildReadsTheColourOfEditorMadePlayersFromTheirTeamId)
{
    // "a" gets red from its team id, while "b" counts for 4278190335 despite its red team id. The
    // ids of "c" to "f" are refused, including the negative number and the one with a leading
    // zero.
    const Json play = parseJson(R"({"objects":{
        "a":{"type":"player","properties":{"jerseyNumber":"4","teamId":"team_4294901760"}},
        "b":{"type":"player","properties":{"jerseyNumber":"8","teamId":"team_4294901760",
            "teamColor":4278190335}},
        "c":{"type":"player","properties":{"jerseyNumber":"12","teamId":"team_red"}},
        "d":{"type":"player","properties":{"jerseyNumber":"13","teamId":"team_-5"}},
        "e":{"type":"player","properties":{"jerseyNumber":"14","teamId":"team_04294901760"}},
        "f":{"type":"player","properties":{"jerseyNumber":"15","teamId":"custom"}}}})");
    JerseyNumbering j;
    j.restoreFrom(play);
    // With the 8 of "b" counted for the other colour, red has seen only 4 and continues with 5.
    EXPECT_EQ(j.nextNumber(red), "5");
    EXPECT_EQ(j.nextByColor().valueOr(4278190335, 0), 9);
    // Two colours in total: had a refused team id been read as a colour, a third counter would
    // show up here.
    EXPECT_EQ(j.nextByColor().size(), 2u);
}

// Players in document order; a jersey that is not a whole number is used but moves no counter.
TEST(JerseyNumbering, RebuiltCountersFollowWholeNumbersOnly)
{
    struct Case {
        // Listed in document order, which the loop keeps by naming the players p0, p1 and so on.
        std::vector<const char*> jerseys;
        int64_t next; // 0: no counter for the colour
        std::size_t used;
    };
    const Case cases[] = {
        { { "10A" }, 0, 1 },
        { { "2", "7" }, 8, 2 }, // 2 sets the next number to 3; 7 is at least 3
        { { "7", "2" }, 8, 2 }, // a smaller number never lowers it
        { { "10A", "3" }, 4, 2 },
        { { "7", "7" }, 8, 1 },
    };
    for (const Case& c : cases) {
        Json objects = Json::object();
        for (std::size_t i = 0; i < c.jerseys.size(); ++i)
            objects["p" + std::to_string(i)] = Json { { "type", "player" },
                { "properties", Json { { "jerseyNumber", c.jerseys[i] }, { "teamColor", red } } } };
        JerseyNumbering j;
        j.restoreFrom(Json { { "objects", objects } });
        const std::string label = dumpJson(objects);
        EXPECT_EQ(j.nextByColor().valueOr(red, 0), c.next) << label;
        // A colour without an entry yields a null pointer, read as zero used numbers. Two players
        // wearing "7" count once, as the used numbers are distinct.
        const auto* used = j.usedByColor().find(red);
        EXPECT_EQ(used ? used->size() : 0u, c.used) << label;
    }
}

TEST(PlayCopies, MapsAreCopiedListsOneLevel)
{
    const Json live = parseJson(R"({"objects":{"p":{"properties":{"vertices":[{"x":1.0}],
        "position":{"x":0.5}}}},"list":[{"a":1},[2]],"n":3})");
    Json copy = deepCopyStrategy(&live);
    EXPECT_TRUE(deepEquals(copy, live));
    // Writes three maps below the top. Had an inner map been shared with the live play, the 0.5
    // read next would have become 0.9.
    copy["objects"]["p"]["properties"]["position"]["x"] = 0.9;
    EXPECT_EQ(live["objects"]["p"]["properties"]["position"]["x"], 0.5);
    // A missing play copies to an empty object, so callers get a map in either case.
    EXPECT_EQ(dumpJson(deepCopyStrategy(nullptr)), "{}");
}

TEST(PlayCopies, DescendantsInheritTheFrameOnlyFromTheirBranchPointOn)
{
    BranchAwareFrameStore store;
    for (int i = 0; i < 5; ++i)
        store.addFrame(QStringLiteral("main"));
    // A leaves main at frame 2 and B leaves A at frame 4, so B reaches main's frame 2 only by way
    // of A.
    store.registerBranch(QStringLiteral("A"), 2, QStringLiteral("A"), QStringLiteral("main"));
    store.addFrame(QStringLiteral("A"));
    store.addFrame(QStringLiteral("A"));
    store.registerBranch(QStringLiteral("B"), 4, QStringLiteral("B"), QStringLiteral("A"));
    EXPECT_EQ(descendantBranches(QStringLiteral("main"), 2, store),
        (std::vector<QString> { QStringLiteral("A"), QStringLiteral("B") }));
    // Frame 3 of main lies after the point where A left it, so neither A nor B inherits it.
    EXPECT_TRUE(descendantBranches(QStringLiteral("main"), 3, store).empty());
    EXPECT_EQ(descendantBranches(QStringLiteral("A"), 4, store),
        std::vector<QString> { QStringLiteral("B") });
}

TEST(CanvasErrorText, FriendlyTextsByKindAndCode)
{
    // Each exception carries the message "raw", which makes it visible when a code has no friendly
    // text and the message itself is passed on.
    const auto validation = [](const char* code) {
        return std::make_exception_ptr(
            ValidationException(QStringLiteral("raw"), { .code = QString::fromLatin1(code) }));
    };
    struct Case {
        const char* name;
        std::exception_ptr error;
        const char* text;
    } cases[] = {
        { "area bounds", validation("INVALID_AREA_BOUNDS"),
            "Object placed outside the field area." },
        { "drawing position", validation("INVALID_DRAWING_POSITION"),
            "Object placed outside the field area." },
        { "empty path", validation("EMPTY_DRAWING_PATH"),
            "Drawing is empty — try drawing a longer stroke." },
        { "jersey", validation("INVALID_JERSEY_NUMBER"), "Invalid jersey number." },
        { "unknown code", validation("SOMETHING_ELSE"), "raw" },
        { "too many points, a business rule",
            std::make_exception_ptr(BusinessRuleException(
                QStringLiteral("Too many"), { .code = QStringLiteral("TOO_MANY_DRAWING_POINTS") })),
            "Drawing is too complex. Try a simpler shape." },
        { "canvas failure",
            std::make_exception_ptr(
                FieldEditorException(QStringLiteral("Canvas painting failed: x"))),
            "Canvas painting failed: x" },
        { "migration (storage)", std::make_exception_ptr(MigrationException(QStringLiteral("m"))),
            "Failed to save changes. Please try again." },
        { "platform argument error", std::make_exception_ptr(ArgumentError(QStringLiteral("bad"))),
            "An unexpected error occurred" },
    };
    // The expected texts are read as UTF-8 because one of them contains a dash outside ASCII.
    for (const Case& c : cases)
        EXPECT_EQ(formatUserFriendlyError(c.error), QString::fromUtf8(c.text)) << c.name;
}

TEST(TapCycle, Decisions)
{
    // The next index is the previous one plus one, wrapped to the list. From -5 that gives -4,
    // which wraps to 2 and picks "C". A reordered hit list still cycles through the earlier order.
    const std::vector<QString> abc { "A", "B", "C" };
    struct Case {
        const char* name;
        std::vector<QString> candidates;
        std::optional<std::vector<QString>> previous;
        int previousIndex;
        std::chrono::microseconds since;
        QPointF at;
        TapCycleDecision expected;
    } cases[] = {
        { "nothing hit", {}, abc, 0, 100ms, { 0, 0 }, { std::nullopt, 0 } },
        { "one candidate", { "A" }, std::vector<QString> { "A" }, 0, 100ms, { 0, 0 }, { "A", 0 } },
        { "next", abc, abc, 0, 200ms, { 10, 0 }, { "B", 1 } },
        { "after next", abc, abc, 1, 200ms, { 10, 0 }, { "C", 2 } },
        { "round", abc, abc, 2, 200ms, { 10, 0 }, { "A", 0 } },
        { "same set, other order", { "C", "A", "B" }, abc, 0, 200ms, { 0, 0 }, { "A", 1 } },
        { "window is exclusive", abc, abc, 0, 500ms, { 0, 0 }, { "A", 0 } },
        { "30 px restarts", abc, abc, 0, 200ms, { 30, 0 }, { "A", 0 } },
        { "other set", { "A", "B" }, abc, 0, 200ms, { 0, 0 }, { "A", 0 } },
        { "previous hit nothing", abc, std::nullopt, 0, 200ms, { 0, 0 }, { "A", 0 } },
        { "negative index wraps", abc, abc, -5, 200ms, { 0, 0 }, { "C", 2 } },
    };
    for (const Case& c : cases) {
        // A fixed present of 10 s leaves room to subtract each case's gap. The earlier tap is at
        // the origin, so the x of "at" is the distance in pixels between the taps.
        const auto now = std::chrono::microseconds(10'000'000);
        EXPECT_EQ(decideTapCycle(500ms, c.candidates, c.previous, c.previousIndex, QPointF(0, 0),
                      now - c.since, now, c.at),
            c.expected)
            << c.name;
    }
}

} // namespace
} // namespace velmora
