/*
 * Turns keyframes and branches into the form they are stored in and checks what comes back. A
 * FrameData goes through a TimelineFrame, with its magnetism links handed back separately, and
 * returns equal except for a new id. A BranchNode is checked as JSON, down to the order of its
 * keys. The last test covers how copies of a FrameData relate to each other.
 */
#include "domain/timeline/branch_node.h"
#include "domain/timeline/frame_data.h"

#include "core/ids.h"
#include "core/json.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Fills the fields with values that are easy to tell from defaults, such as a duration of 1500
// where an empty keyframe has 1000, so a field lost on the way shows up as an inequality.
FrameData sampleFrame()
{
    ObjectStateMap states;
    states.set(QStringLiteral("p1"),
        ObjectState::atPosition(Position(0.25, 0.75))
            .copyWith({ .trajectoryIn = Trajectory({ Position(0, 0), Position(1, 1) }) }));
    MagnetismLinkMap links;
    links.set(QStringLiteral("b1"), MagnetismLink::tracking("b1", "p1", { 0.05, 0.05 }));
    return FrameData({ .id = randomUuidV4(),
        .frameNumber = 3,
        .objectStates = states,
        .magnetismLinks = links,
        .duration = 1500,
        .branchId = QStringLiteral("b_1"),
        .createdAt = DateTime::fromMillisecondsSinceEpoch(1000),
        .modifiedAt = DateTime::fromMillisecondsSinceEpoch(2000) });
}

TEST(PersistedFormTest, RoundTripKeepsEverythingButTheId)
{
    const FrameData frame = sampleFrame();
    const TimelineFrame stored = frame.toTimelineFrame();
    // A FrameData has no undo history to give, so the stored keyframe starts with both stacks
    // empty.
    EXPECT_TRUE(stored.undoStack().empty());
    EXPECT_TRUE(stored.redoStack().empty());
    // The link type is stored as a number, 2 for a tracking link. Renumbering the types would
    // change the meaning of plays already stored.
    EXPECT_EQ(stored.magnetismLinks().json()["b1"]["linkType"], 2);

    MagnetismLinkMap links;
    // The stored keyframe keeps its links as JSON, so they are parsed here and passed to
    // fromTimelineFrame as its second argument.
    for (const auto& [ball, json] : stored.magnetismLinks().json().items())
        links.set(QString::fromStdString(ball), MagnetismLink::fromJson(json));
    const FrameData back = FrameData::fromTimelineFrame(stored, links);
    EXPECT_NE(back.id(), frame.id());
    EXPECT_TRUE(isUuidV4(back.id()));
    // Putting the old id back makes one comparison cover all the other fields.
    EXPECT_EQ(back.copyWith({ .id = frame.id() }), frame);
    EXPECT_EQ(back.magnetismLinks().find(QStringLiteral("b1"))->linkOffset(),
        (LinkOffset { 0.05, 0.05 }));
}

TEST(PersistedFormTest, KeyframeWithoutLinksStoresAnEmptyMap)
{
    const TimelineFrame stored = FrameData::createEmpty(0, std::nullopt).toTimelineFrame();
    EXPECT_TRUE(stored.magnetismLinks().isEmpty());
    EXPECT_EQ(stored.duration(), 1000);
    EXPECT_FALSE(stored.branchId());
}

TEST(PersistedFormTest, BranchNodeMap)
{
    const BranchNode node({ .id = QStringLiteral("b_5"),
        .name = QStringLiteral("Alt"),
        .parentBranchId = QStringLiteral("main"),
        .branchPointFrameId = QStringLiteral("f1"),
        .color = 0xFF00FF00,
        .createdAt = DateTime::fromMillisecondsSinceEpoch(0),
        .isActive = true,
        .isVisible = false });
    const Json json = node.toJson();
    EXPECT_EQ(json["color"], 0xFF00FF00);
    EXPECT_EQ(json["isVisible"], false);
    std::vector<std::string> keys;
    for (const auto& [k, v] : json.items())
        keys.push_back(k);
    // Compares the order too, so the keys must be written in this sequence and not sorted by name.
    EXPECT_EQ(keys,
        (std::vector<std::string> { "id", "name", "parentBranchId", "branchPointFrameId", "color",
            "createdAt", "isActive", "isVisible" }));
    const Json root = BranchNode::root().toJson();
    // The root has no parent and no colour, yet both keys are present with null and not left out.
    EXPECT_TRUE(root["parentBranchId"].is_null());
    EXPECT_TRUE(root["color"].is_null());
    EXPECT_EQ(root["branchPointFrameId"], "root");
}

TEST(PersistedFormTest, CopiesShareTheValueAndIdentityIsTestable)
{
    const FrameData frame = sampleFrame();
    const FrameData copy = frame;
    EXPECT_TRUE(copy.isSameAs(frame));
    // An empty copyWith changes nothing but still makes a new value: equal to the first, yet not
    // the same one, unlike the plain copy above.
    const FrameData equal = frame.copyWith({});
    EXPECT_EQ(equal, frame);
    EXPECT_FALSE(equal.isSameAs(frame));
    EXPECT_TRUE(frame.toString().startsWith("FrameData(id: "));
}

} // namespace
} // namespace velmora
