/*
 * Checks history actions: their JSON form, the errors for bad input, and the factories that build
 * one action per kind of edit. Each factory splits an edit into two maps, the new values in the
 * action data and the old ones in the previous state, with the object's id repeated where both
 * sides are filled. The tests compare those maps key by key, since later readers find values by
 * these names. Optional arguments that are not given generally leave no key behind, and the built
 * actions must also survive a trip through JSON.
 */
#include "data/models/history_action.h"
#include "data/models/object_state.h"
#include "data/models/strategy_object.h"

#include "model_test_support.h"

#include "core/platform_errors.h"

namespace velmora {
using namespace velmora::testing;

namespace {

// Id and time are fixed, unlike in the factories, which take the current moment, so the output is
// the same on each run. The type is a parameter because the round-trip test runs through many of
// them.
HistoryAction sampleAction(HistoryActionType type = HistoryActionType::frameReorder)
{
    return HistoryAction(QStringLiteral("1714560000000"), type, at("2024-05-01T12:00:00.000"),
        JsonMap(parse(R"({"objectId":"a","toPosition":{"x":0.5,"y":1.0}})")),
        JsonMap(parse(R"({"objectId":"a"})")), QStringLiteral("Moved object a"));
}

} // namespace

TEST(HistoryAction, JsonFormAndRoundTrip)
{
    const HistoryAction action = sampleAction();
    const Json json = action.toJson();
    expectKeys(json, { "id", "type", "timestamp", "actionData", "previousState", "description" });
    EXPECT_EQ(json["type"], "frameReorder");
    expectRoundTrip(action);
    // The cast relies on the enumerators being numbered from 0 without gaps up to 17. A type
    // numbered 18 or higher is not reached by this loop until the bound is raised.
    for (int i = 0; i < 18; ++i)
        expectRoundTrip(sampleAction(static_cast<HistoryActionType>(i)));

    // The description is optional: with the key missing or null, the action reads with an empty
    // text.
    Json noDescription = json;
    noDescription.erase("description");
    EXPECT_EQ(HistoryAction::fromJson(noDescription).description(), QString());
    noDescription["description"] = nullptr;
    EXPECT_EQ(HistoryAction::fromJson(noDescription).description(), QString());

    EXPECT_TRUE(
        action.toString().startsWith(QStringLiteral("HistoryAction(id: 1714560000000, "
                                                    "type: HistoryActionType.frameReorder")));
}

TEST(HistoryAction, ReadFailures)
{
    const Json good = sampleAction().toJson();
    Json unknown = good;
    unknown["type"] = "objectTeleport";
    // The exception is caught by hand because its message is inspected; FAIL is reached only if
    // the read does not throw.
    try {
        HistoryAction::fromJson(unknown);
        FAIL();
    } catch (const ArgumentError& e) {
        // The message has to quote the offending name and list accepted ones, of which
        // videoReferenceChange is checked as a sample.
        EXPECT_TRUE(e.message().contains(QStringLiteral("\"objectTeleport\"")));
        EXPECT_TRUE(e.message().contains(QStringLiteral("videoReferenceChange")));
    }
    // A type that is not a text gives the same error class as an unknown name, so callers can
    // catch one kind for both.
    unknown["type"] = 4;
    EXPECT_THROW(HistoryAction::fromJson(unknown), ArgumentError);
    for (const char* missing : { "type" }) {
        Json broken = good;
        broken.erase(missing);
        EXPECT_THROW(HistoryAction::fromJson(broken), ArgumentError);
        // The key was erased above, so this assignment puts it back as null; both forms must give
        // the same error.
        broken[missing] = nullptr;
        EXPECT_THROW(HistoryAction::fromJson(broken), ArgumentError);
    }
    // The description may be absent or null, yet a number in its place is refused. An id must be
    // text too, so a bare 7 fails although ids consist of digits.
    const KeyChange cases[] = { { "id", nullptr }, { "id", "7" }, { "timestamp", nullptr },
        { "timestamp", "\"now\"" }, { "actionData", nullptr }, { "actionData", "[]" },
        { "previousState", "null" }, { "description", "1" } };
    for (const KeyChange& c : cases)
        expectReadFails<HistoryAction>(changed(good, c));
}

TEST(HistoryAction, ObjectMoveSplitsBothSides)
{
    // Taken just before and after the build, these two times bracket the moment from which the id
    // is made, so the test needs no fixed clock.
    const DateTime before = DateTime::now();
    const HistoryAction plain = HistoryAction::objectMove({ .objectId = QStringLiteral("p1"),
        .fromPosition = Position(0.1, 0.2),
        .toPosition = Position(0.3, 0.4),
        .fromCustomProperties = JsonMap(),
        .toCustomProperties = JsonMap() });
    const DateTime after = DateTime::now();
    EXPECT_EQ(plain.type(), HistoryActionType::objectMove);
    EXPECT_EQ(plain.description(), QStringLiteral("Moved object p1"));
    // Only the target position is in the action data and only the starting one in the previous
    // state. The rotations were not given and the property maps were empty, and neither leaves a
    // key.
    EXPECT_EQ(
        dumpJson(plain.actionData().json()), R"({"objectId":"p1","toPosition":{"x":0.3,"y":0.4}})");
    EXPECT_EQ(dumpJson(plain.previousState().json()),
        R"({"objectId":"p1","fromPosition":{"x":0.1,"y":0.2}})");
    // The id is the epoch milliseconds of the moment of building.
    bool digits = !plain.id().isEmpty();
    // The flag starts false for an empty id, so an id with no characters cannot pass as all
    // digits.
    for (QChar c : plain.id())
        digits = digits && c.isDigit();
    EXPECT_TRUE(digits);
    EXPECT_GE(plain.id().toLongLong(), before.millisecondsSinceEpoch());
    EXPECT_LE(plain.id().toLongLong(), after.millisecondsSinceEpoch());
    // The time of the action is kept as local time.
    EXPECT_FALSE(plain.timestamp().isUtc);

    // Sets both sides of each pair, so the key lists below show which side each argument ends up
    // on.
    const HistoryAction full = HistoryAction::objectMove({ .objectId = QStringLiteral("p1"),
        .fromPosition = Position(0.1, 0.2),
        .toPosition = Position(0.3, 0.4),
        .fromRotation = 0.5,
        .toRotation = 1.0,
        .fromTrajectoryIn = Trajectory({ Position(0, 0) }),
        .toTrajectoryIn = Trajectory({ Position(1, 1) }, TrajectoryKind::catmullRom),
        .fromCustomProperties = JsonMap(parse(R"({"inAir":false})")),
        .toCustomProperties = JsonMap(parse(R"({"inAir":true})")),
        .frameNumber = 3,
        .branchId = QStringLiteral("main"),
        .oldLinkOffset = HistoryAction::LinkOffset { 0.01, 0.02 },
        .newLinkOffset = HistoryAction::LinkOffset { 0.03, 0.04 } });
    EXPECT_EQ(full.description(), QStringLiteral("Moved object p1 on frame 3"));
    // Frame number and branch belong to both sides, because they say where the edit took place;
    // the other keys besides the object's id appear on one side only.
    expectKeys(full.actionData().json(),
        { "objectId", "toPosition", "toCustomProperties", "frameNumber", "branchId",
            "newLinkOffset", "toRotation", "toTrajectoryIn" });
    expectKeys(full.previousState().json(),
        { "objectId", "fromPosition", "fromCustomProperties", "oldLinkOffset", "frameNumber",
            "branchId", "fromRotation", "fromTrajectoryIn" });
    // Knots are written as a flat list of x and y, so the single point (1, 1) becomes [1.0,1.0].
    EXPECT_EQ(dumpJson(full.actionData().json()["toTrajectoryIn"]),
        R"({"knots":[1.0,1.0],"kind":"catmullRom"})");
    // Built without a kind, this trajectory must read back equal to one with the default kind.
    EXPECT_EQ(Trajectory::fromJson(full.previousState().json()["fromTrajectoryIn"]),
        Trajectory({ Position(0, 0) }));

    // An offset on one side only must not create a counterpart on the other: a missing
    // oldLinkOffset means there was none, which differs from an offset of zero.
    const HistoryAction onlyNewOffset = HistoryAction::objectMove({ .objectId = QStringLiteral("b"),
        .newLinkOffset = HistoryAction::LinkOffset { 0.5, -0.5 } });
    EXPECT_TRUE(onlyNewOffset.actionData().json().contains("newLinkOffset"));
    EXPECT_FALSE(onlyNewOffset.previousState().json().contains("oldLinkOffset"));
    EXPECT_EQ(
        dumpJson(onlyNewOffset.actionData().json()["newLinkOffset"]), R"({"dx":0.5,"dy":-0.5})");
}

TEST(HistoryAction, OtherFactories)
{
    const StrategyObject cone({ .id = QStringLiteral("cone_1"),
        .name = QStringLiteral("Cone"),
        .type = StrategyObjectType::cone,
        .createdAt = at("2024-01-01T00:00:00.000Z") });
    // Deleting stores the whole object and its last state in the previous state, enough to build
    // the object again, while the action data needs just the id.
    const HistoryAction deleted = HistoryAction::objectDelete(cone, ObjectState::hidden());
    EXPECT_EQ(deleted.description(), QStringLiteral("Deleted Cone"));
    EXPECT_EQ(dumpJson(deleted.actionData().json()), R"({"objectId":"cone_1"})");
    EXPECT_EQ(StrategyObject::fromJson(deleted.previousState().json()["object"]), cone);
    EXPECT_EQ(
        ObjectState::fromJson(deleted.previousState().json()["lastState"]), ObjectState::hidden());

    // The old properties come first and the new ones second: endDx 1 lands in the previous state
    // and 2 in the action data.
    const HistoryAction modified
        = HistoryAction::objectModify(QStringLiteral("m"), JsonMap(parse(R"({"endDx":1})")),
            JsonMap(parse(R"({"endDx":2})")), QStringLiteral("Adjusted measure endpoint"));
    EXPECT_EQ(
        dumpJson(modified.actionData().json()), R"({"objectId":"m","properties":{"endDx":2}})");
    EXPECT_EQ(
        dumpJson(modified.previousState().json()), R"({"objectId":"m","properties":{"endDx":1}})");
    EXPECT_EQ(modified.description(), QStringLiteral("Adjusted measure endpoint"));

    const HistoryAction::Link link { .linkType = 1, .offsetX = 0.1, .offsetY = 0.2, .strength = 1 };
    // Nothing existed before a link is created, so the previous state is empty. The strength is
    // written as 1.0 and the link type as a plain 1, which shows that one is a double and the
    // other an integer.
    const HistoryAction created
        = HistoryAction::magnetismLinkCreate(QStringLiteral("ball"), QStringLiteral("p9"), link);
    EXPECT_TRUE(created.previousState().isEmpty());
    EXPECT_EQ(dumpJson(created.actionData().json()),
        R"({"ballId":"ball","playerId":"p9","linkType":1,"offsetX":0.1,"offsetY":0.2,"strength":1.0})");
    EXPECT_EQ(
        created.description(), QStringLiteral("Created magnetism link: Ball ball -> Player p9"));

    // Here the link passed last is the previous one: the expected old linkType is 2, not the 1 of
    // the first. This is the reverse of objectModify, so take care not to swap them. The variable
    // also hides the helper of the same name used in the read-failure test.
    const HistoryAction changed = HistoryAction::magnetismLinkModify(QStringLiteral("ball"),
        QStringLiteral("p9"), link, { .linkType = 2, .offsetX = 0, .offsetY = 0, .strength = 0.5 });
    EXPECT_EQ(changed.previousState().json()["linkType"], 2);
    EXPECT_EQ(changed.previousState().json()["playerId"], "p9");
    EXPECT_EQ(changed.description(), QStringLiteral("Modified magnetism link: Ball ball"));

    // The link's values go to the previous state alone, while the ball's rotation is kept on both
    // sides.
    const HistoryAction removed
        = HistoryAction::magnetismLinkRemove({ .ballId = QStringLiteral("ball"),
            .playerId = QStringLiteral("p9"),
            .link = link,
            .ballRotation = 0.25 });
    expectKeys(removed.actionData().json(), { "ballId", "ballRotation" });
    expectKeys(removed.previousState().json(),
        { "ballId", "playerId", "linkType", "offsetX", "offsetY", "strength", "ballRotation" });
    EXPECT_EQ(removed.description(), QStringLiteral("Removed magnetism link: Ball ball"));

    // No link type, offsets, strengths or original ball position are given, yet their keys are
    // still expected on both sides. A pass writes its defaults where objectMove would leave the
    // key out.
    const HistoryAction pass = HistoryAction::magnetismPass({ .ballId = QStringLiteral("ball"),
        .fromPlayerId = QStringLiteral("a"),
        .toPlayerId = QStringLiteral("b"),
        .finalBallPosition = Position(1, 1) });
    expectKeys(pass.actionData().json(),
        { "ballId", "toPlayerId", "linkType", "toOffsetX", "toOffsetY", "toStrength",
            "finalBallPosition" });
    expectKeys(pass.previousState().json(),
        { "ballId", "fromPlayerId", "linkType", "fromOffsetX", "fromOffsetY", "fromStrength",
            "originalBallPosition" });
    EXPECT_EQ(pass.description(), QStringLiteral("Pass ball ball from a to b"));

    // The old trajectory is stored only in the previous state; the action data just says which
    // object, frame and branch were cleared.
    const HistoryAction cleared = HistoryAction::trajectoryClear({ .objectId = QStringLiteral("o"),
        .branchId = QStringLiteral("b_1"),
        .frameNumber = 3,
        .previousTrajectory = Trajectory({ Position(0.5, 0.5) }) });
    expectKeys(cleared.actionData().json(), { "objectId", "frameNumber", "branchId" });
    expectKeys(cleared.previousState().json(),
        { "objectId", "previousTrajectory", "frameNumber", "branchId" });
    EXPECT_EQ(cleared.description(), QStringLiteral("Straightened trajectory for o on frame 3"));
    // Without a frame and an old trajectory the action data shrinks to two keys, and the
    // description loses its "on frame" ending.
    const HistoryAction clearedNoFrame = HistoryAction::trajectoryClear(
        { .objectId = QStringLiteral("o"), .branchId = QStringLiteral("main") });
    expectKeys(clearedNoFrame.actionData().json(), { "objectId", "branchId" });
    EXPECT_EQ(clearedNoFrame.description(), QStringLiteral("Straightened trajectory for o"));

    // Runs the actions with their differing maps through JSON, including the created one, whose
    // previous state is an empty object.
    for (const HistoryAction& a : { deleted, modified, created, changed, removed, pass, cleared })
        expectRoundTrip(a);
}

} // namespace velmora
