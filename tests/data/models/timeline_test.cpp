/*
 * Checks the JSON forms, defaults, copies and equality of timeline frames, branches and visibility
 * presets. Three builders supply filled-in records; the tests send these through toJson() and
 * fromJson() and expect an equal record back. Sparse JSON shows which keys may be missing and what
 * value takes their place. Failure cases start from good data and spoil one thing at a time, so a
 * read that fails has a single cause. The list and map converters are checked with the same
 * records at the end of each test.
 */
#include "data/models/timeline_branch.h"
#include "data/models/timeline_frame.h"
#include "data/models/visibility_preset.h"

#include "model_test_support.h"

namespace velmora {
using namespace velmora::testing;

namespace {

// The shortest frame used here: no duration, stacks, branch or links. The frame number is written
// as 2.0 to show that a decimal form is accepted for an integer field.
const char* kFrameJson = R"({"frameNumber":2.0,"objectStates":{"p":{"position":{"x":0.5,"y":0.5}}},
  "createdAt":"2024-02-03T04:05:06.007"})";

// Fills each optional field with a value other than its default, so that a field lost in the round
// trip shows up as a difference. The undo stack has one action and the redo stack two, which would
// reveal swapped stacks. createdAt has microseconds and no zone, while modifiedAt is in UTC, so
// both time forms are covered.
TimelineFrame fullFrame()
{
    const HistoryAction action(QStringLiteral("1"), HistoryActionType::frameAdd,
        at("2024-01-01T00:00:00.000"), JsonMap(parse(R"({"a":1})")), JsonMap());
    return TimelineFrame({ .frameNumber = 4,
        .objectStates
        = ObjectStateMap { { QStringLiteral("p"), ObjectState::atPosition({ 0.1, 0.2 }) },
            { QStringLiteral("b"), ObjectState::hidden() } },
        .undoStack = { action },
        .redoStack = { action, action },
        .createdAt = at("2024-02-03T04:05:06.007008"),
        .modifiedAt = at("2024-02-03T05:00:00.000Z"),
        .duration = 2500,
        .branchId = QStringLiteral("b_1700000000000"),
        .magnetismLinks = JsonMap(parse(
            R"({"b":{"ballId":"b","playerId":"p","linkType":0,"linkOffset":{"dx":0.01,"dy":0.0},"linkStrength":1.0,"priority":0,"isActive":true}})")) });
}

// The colour 0xFF2196F3 is 4280391411, above the largest signed 32-bit value of 2147483647. It
// therefore has to travel as a 64-bit integer.
TimelineBranch branch(const char* id)
{
    return TimelineBranch({ .id = QString::fromLatin1(id),
        .name = QStringLiteral("Option"),
        .parentBranchId = QStringLiteral("main"),
        .branchPoint = 2,
        .frameIndices = { 3, 4 },
        .color = 0xFF2196F3,
        .createdAt = at("2024-02-03T04:05:06.000Z") });
}

// The description is left unset. Each kind of visibility map holds a false entry, so a form that
// kept just the visible ones would not survive the round trip.
VisibilityPreset preset()
{
    return VisibilityPreset({ .id = QStringLiteral("preset-1"),
        .name = QStringLiteral("Attack only"),
        .visibilityMap = { { QStringLiteral("a"), true }, { QStringLiteral("b"), false } },
        .tags = { QStringLiteral("attack") },
        .createdAt = at("2024-02-03T04:05:06.000"),
        .branchVisibilityMap = { { QStringLiteral("main"), false } } });
}

} // namespace

TEST(TimelineFrame, DefaultsAndTruncation)
{
    const TimelineFrame read = TimelineFrame::fromJson(parse(kFrameJson));
    EXPECT_EQ(read.frameNumber(), 2);
    // The JSON has no duration, so 1000 is the default, the same value createEmpty() uses.
    EXPECT_EQ(read.duration(), 1000);
    EXPECT_FALSE(read.branchId());
    EXPECT_FALSE(read.modifiedAt());
    EXPECT_TRUE(read.undoStack().empty());
    EXPECT_TRUE(read.redoStack().empty());
    EXPECT_TRUE(read.magnetismLinks().isEmpty());

    const Json written = read.toJson();
    expectKeys(written,
        { "frameNumber", "objectStates", "undoStack", "redoStack", "createdAt", "modifiedAt",
            "duration", "branchId", "magnetismLinks" });
    EXPECT_TRUE(written["branchId"].is_null());
    EXPECT_EQ(dumpJson(written["undoStack"]), "[]");
    // The number came in as 2.0 and goes out as 2, which shows that it is held as an integer.
    EXPECT_EQ(written["frameNumber"].dump(), "2");

    // Fractions are cut toward zero: 1500.9 becomes 1500 and -1500.9 becomes -1500, where rounding
    // down would give -1501. A null undo stack is accepted like a missing one.
    Json odd = parse(kFrameJson);
    odd["duration"] = 1500.9;
    odd["undoStack"] = nullptr;
    EXPECT_EQ(TimelineFrame::fromJson(odd).duration(), 1500);
    odd["duration"] = -1500.9;
    EXPECT_EQ(TimelineFrame::fromJson(odd).duration(), -1500);
}

TEST(TimelineFrame, RoundTripCopyWithAndFailures)
{
    const TimelineFrame frame = fullFrame();
    expectRoundTrip(frame);
    EXPECT_TRUE(frame.toString().startsWith(QStringLiteral("TimelineFrame(frameNumber: 4, ")));

    EXPECT_EQ(frame.copyWith({}), frame);
    // Naming a field with nullopt clears it, while an omitted field such as objectStates keeps its
    // value.
    const TimelineFrame cleared
        = frame.copyWith({ .modifiedAt = std::nullopt, .branchId = std::nullopt });
    EXPECT_FALSE(cleared.modifiedAt());
    EXPECT_FALSE(cleared.branchId());
    EXPECT_EQ(cleared.objectStates(), frame.objectStates());
    // A given map replaces the old one and is not merged into it: the copy has one object, the
    // source still has two.
    const TimelineFrame moved = frame.copyWith(
        { .objectStates = ObjectStateMap { { QStringLiteral("p"), ObjectState::hidden() } } });
    EXPECT_EQ(moved.objectStates().size(), 1u);
    EXPECT_EQ(frame.objectStates().size(), 2u);

    const TimelineFrame empty = TimelineFrame::createEmpty();
    EXPECT_EQ(empty.frameNumber(), 0);
    EXPECT_EQ(empty.branchId(), QStringLiteral("main"));
    EXPECT_EQ(empty.duration(), 1000);
    EXPECT_FALSE(empty.createdAt().isUtc);
    // Two empty frames made at different moments can differ in createdAt. The second takes over
    // the time of the first before they are compared, so the result does not depend on the clock.
    const TimelineFrame again = TimelineFrame::createEmpty();
    EXPECT_EQ(again.copyWith({ .createdAt = empty.createdAt() }), empty);

    const Json good = frame.toJson();
    // The values are JSON text, hence the inner quotes around strings. 30 February does not exist
    // and must be refused, not moved on to March.
    const KeyChange cases[] = { { "frameNumber", nullptr }, { "frameNumber", "\"2\"" },
        { "objectStates", nullptr }, { "objectStates", "[]" }, { "objectStates", R"({"p":1})" },
        { "undoStack", "{}" }, { "redoStack", "[1]" }, { "createdAt", "null" },
        { "createdAt", "\"2024-02-30T00:00:00\"" }, { "modifiedAt", "5" },
        { "duration", "\"long\"" }, { "branchId", "3" }, { "magnetismLinks", "[]" } };
    for (const KeyChange& c : cases)
        expectReadFails<TimelineFrame>(changed(good, c));

    const std::vector<TimelineFrame> frames = { frame, empty, cleared };
    EXPECT_EQ(
        TimelineFrameListConverter::fromJson(TimelineFrameListConverter::toJson(frames)), frames);
}

TEST(TimelineBranch, JsonDefaultsAndEquality)
{
    // isVisible is null and isActive is missing, and both read as true. A null colour stays unset,
    // because it has no default to fall back on.
    const TimelineBranch read = TimelineBranch::fromJson(parse(
        R"({"id":"main","name":"Main","branchPoint":0.0,"isVisible":null,"color":null,"createdAt":"2024-01-01T00:00:00.000Z"})"));
    EXPECT_TRUE(read.isActive());
    EXPECT_TRUE(read.isVisible());
    EXPECT_FALSE(read.color());
    EXPECT_FALSE(read.parentBranchId());
    EXPECT_TRUE(read.frameIndices().empty());
    const Json written = read.toJson();
    expectKeys(written,
        { "id", "name", "parentBranchId", "branchPoint", "frameIndices", "color", "createdAt",
            "isActive", "isVisible" });
    EXPECT_TRUE(written["color"].is_null());

    const TimelineBranch option = branch("b_1");
    expectRoundTrip(option);
    EXPECT_EQ(option.toJson()["color"].get<int64_t>(), 0xFF2196F3);
    // The order of the frame indices is part of equality: 3, 4 and 4, 3 are different branches.
    EXPECT_NE(option.copyWith({ .frameIndices = std::vector<int64_t> { 4, 3 } }), option);
    EXPECT_FALSE(option.copyWith({ .color = std::nullopt }).color());
    EXPECT_EQ(option.copyWith({ .isVisible = false }).isVisible(), false);
    EXPECT_FALSE(option.copyWith({ .parentBranchId = std::nullopt }).parentBranchId());

    // Each text has one defect, from a missing branchPoint to a missing id. The colour
    // 4294901760.5 is refused, whereas a frame duration with a fraction is cut to an integer.
    for (const char* bad :
        { R"({"id":"x","name":"X","createdAt":"2024-01-01T00:00:00.000Z"})",
            R"({"id":"x","name":"X","branchPoint":"0","createdAt":"2024-01-01T00:00:00.000Z"})",
            R"({"id":"x","name":"X","branchPoint":0,"frameIndices":["1"],"createdAt":"2024-01-01T00:00:00.000Z"})",
            R"({"id":"x","name":"X","branchPoint":0,"color":"blue","createdAt":"2024-01-01T00:00:00.000Z"})",
            R"({"id":"x","name":"X","branchPoint":0,"color":4294901760.5,"createdAt":"2024-01-01T00:00:00.000Z"})",
            R"({"id":"x","name":"X","branchPoint":0,"isActive":"no","createdAt":"2024-01-01T00:00:00.000Z"})",
            R"({"name":"X","branchPoint":0,"createdAt":"2024-01-01T00:00:00.000Z"})" })
        expectReadFails<TimelineBranch>(parse(bad));

    // The map key differs from the branch id on purpose. After the round trip the branch b_1 must
    // still be found under "key", so the converter has to store the key itself and not derive it
    // from the id.
    const TimelineBranchMap map = { { QStringLiteral("key"), option } };
    const TimelineBranchMap back
        = TimelineBranchMapConverter::fromJson(TimelineBranchMapConverter::toJson(map));
    EXPECT_EQ(back, map);
    EXPECT_EQ(back.find(QStringLiteral("key"))->id(), QStringLiteral("b_1"));
}

TEST(VisibilityPreset, JsonDefaultsAndFailures)
{
    const VisibilityPreset read = VisibilityPreset::fromJson(parse(
        R"({"id":"p","name":"P","description":null,"visibilityMap":{"a":true},"createdAt":"2024-01-01T00:00:00.000"})"));
    // A null description reads as empty text, so the getter can be used without a check for a
    // missing value.
    EXPECT_EQ(read.description(), QString());
    EXPECT_TRUE(read.tags().isEmpty());
    EXPECT_TRUE(read.branchVisibilityMap().isEmpty());
    expectKeys(read.toJson(),
        { "id", "name", "description", "visibilityMap", "tags", "createdAt",
            "branchVisibilityMap" });

    expectRoundTrip(preset());
    // The order in which map entries were inserted does not count for equality. The hash must
    // agree, since equal records with different hashes would break lookups in hashed containers.
    const VisibilityPreset reordered = preset().copyWith({ .visibilityMap
        = VisibilityMap { { QStringLiteral("b"), false }, { QStringLiteral("a"), true } } });
    EXPECT_EQ(reordered, preset());
    EXPECT_EQ(reordered.hash(), preset().hash());
    // Dropping the entry b, whose value is false, makes the preset different: hidden and not
    // mentioned are separate states.
    EXPECT_NE(
        preset().copyWith({ .visibilityMap = VisibilityMap { { QStringLiteral("a"), true } } }),
        preset());

    const Json good = preset().toJson();
    // Visibility values must be real booleans; neither "yes" nor 0 is converted. A tag list with
    // one number in it fails as a whole.
    const KeyChange cases[] = { { "visibilityMap", nullptr }, { "visibilityMap", R"({"a":"yes"})" },
        { "visibilityMap", "[]" }, { "tags", R"(["a",1])" },
        { "branchVisibilityMap", R"({"main":0})" }, { "createdAt", nullptr }, { "name", "false" } };
    for (const KeyChange& c : cases)
        expectReadFails<VisibilityPreset>(changed(good, c));
    const VisibilityPresetMap presets = { { QStringLiteral("preset-1"), preset() } };
    EXPECT_EQ(VisibilityPresetMapConverter::fromJson(VisibilityPresetMapConverter::toJson(presets)),
        presets);
}

} // namespace velmora
