/*
 * Records history actions by hand, undoes and redoes them, and compares the resulting play with
 * what it should be. The fixture supplies the parts that must agree after a replay: the shown
 * object states, the stored keyframes, the link controller, the project document and the two
 * history stacks. Recording an action does not perform the edit, so a test that needs the edit in
 * place applies it separately. Stamps in milliseconds decide which neighbouring entries one undo
 * or redo takes together.
 */
#include "domain/history/batch_operation.h"
#include "domain/history/history_fixture.h"

#include "core/async/microtask_queue.h"
#include "core/diagnostic_log.h"
#include "core/errors/business_exceptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace velmora {
namespace {

using testing::HistoryEditorFixture;
using testing::mainBranch;
using testing::stampedAt;

// Builds the x/y map in which positions appear inside an action's JSON, for fields such as
// originalBallPosition, dragFromPosition and newBallPosition that the tests add by hand.
Json pos(double x, double y)
{
    return Json { { "x", x }, { "y", y } };
}

// Builds a move without carrying it out. With no frame number the replay writes the current
// keyframe, and with no branch it stays on the shown one, so tests about navigation have to pass
// both.
HistoryAction move(const QString& id, Position from, Position to,
    std::optional<int64_t> frameNumber = std::nullopt,
    std::optional<QString> branchId = std::nullopt)
{
    return HistoryAction::objectMove({ .objectId = id,
        .fromPosition = from,
        .toPosition = to,
        .frameNumber = frameNumber,
        .branchId = branchId });
}

// Describes a link of type 0 with offset (0.04, 0) and strength 1, stamped at 0 ms. Keys in extra
// go into the action data and win over these values: passing linkType 2 makes redo create a
// tracking link instead of a possession link.
HistoryAction linkCreate(const QString& ball, const QString& player, Json extra = Json::object())
{
    const auto a = HistoryAction::magnetismLinkCreate(
        ball, player, { .linkType = 0, .offsetX = 0.04, .offsetY = 0.0, .strength = 1.0 });
    return stampedAt(a, 0, std::move(extra));
}

// Describes the removal of a link of type 1 with offset (0, 0.05) and strength 0.8, values unlike
// those of linkCreate so that a restored link can be told from a made one. The extra keys go into
// the previous state, which undo reads, and not into the action data.
HistoryAction linkRemove(const QString& ball, const QString& player, Json extraPrevious)
{
    const auto a = HistoryAction::magnetismLinkRemove({ .ballId = ball,
        .playerId = player,
        .link = { .linkType = 1, .offsetX = 0.0, .offsetY = 0.05, .strength = 0.8 } });
    return stampedAt(a, 0, Json::object(), std::move(extraPrevious));
}

// Captures the replay log's lines.
class LogCapture {
public:
    // Swaps in a sink that keeps lines from one log name and drops the others. The sink captures
    // this object's address, so the capture must stay where it was built until its destructor
    // runs.
    LogCapture()
    {
        m_previous = DiagnosticLog::setSink([this](const QString& name, int, const QString& line) {
            if (name == QStringLiteral("HistoryManager.ActionReplay"))
                lines.push_back(line);
        });
    }
    // Puts the earlier sink back, so that no later log line reaches a callback pointing at a
    // destroyed object. Nested captures must therefore end in reverse order of their creation.
    ~LogCapture() { DiagnosticLog::setSink(m_previous); }
    std::vector<QString> lines;

private:
    DiagnosticLog::Sink m_previous;
};

// Gives the tests two views of a position: at() reads the live state shown on the canvas, stored()
// reads a keyframe in the store. A replay has to keep both right, so several tests check the two.
// Both helpers dereference what they find, so the object and the frame must exist.
class HistoryReplayTest : public ::testing::Test, public HistoryEditorFixture {
protected:
    Position at(const QString& id) const { return states->getObjectState(id)->position(); }
    Position stored(const QString& branch, int frame, const QString& id) const
    {
        return store->getFrame(branch, frame)->objectStates().find(id)->position();
    }
};

TEST_F(HistoryReplayTest, UndoOfAMoveOnAnotherBranchNavigatesThereFirst)
{
    place("player_b", 0.3, 0.3, 0);
    timeline->switchBranch("b");
    timeline->setCurrentFrame(3);
    states->setObjectState("player_a", ObjectState::atPosition(Position(0.7, 0.7)));
    history.recordGlobalAction(move("player_a", Position(0.1, 0.1), Position(0.7, 0.7), 3, "b"));
    // Leaving the branch and the frame where the move was made forces the undo to travel. The
    // navigation list is cleared afterwards, so it holds just what the replay itself does.
    timeline->switchBranch(mainBranch);
    timeline->setCurrentFrame(0);
    navigations.clear();

    ASSERT_TRUE(undo().result());
    // The branch comes first because the frame number refers to a keyframe of that branch.
    // Selecting frame 3 before switching would address a frame of main.
    EXPECT_EQ(navigations, std::vector<QString>({ "branch b", "frame 3" }));
    EXPECT_EQ(store->currentBranchId(), "b");
    EXPECT_EQ(stored("b", 3, "player_a"), Position(0.1, 0.1));
    EXPECT_EQ(at("player_a"), Position(0.1, 0.1));
    // Although the replay navigates twice, the frame is applied once, after the stored state has
    // changed.
    EXPECT_EQ(framesApplied, 1);

    ASSERT_TRUE(redo().result());
    EXPECT_EQ(stored("b", 3, "player_a"), Position(0.7, 0.7));
    // The single action is already redone, so the redo stack is empty. That gives false as the
    // result, not an error.
    EXPECT_FALSE(redo().result());
}

TEST(HistoryReplayBranches, AMoveIsUndoneOnItsOwnBranchWhateverItsName)
{
    // Names of one length, in ASCII and beyond it, shown and recorded.
    const struct {
        // The names are UTF-8 bytes. The two accented ones differ in their last byte alone, so a
        // comparison that looks at length or at the leading part would take them for the same
        // branch and skip the switch.
        const char* shown;
        const char* recorded;
    } cases[] = { { "c", "b" }, { "b", "b" }, { "\xc3\xa9", "\xc3\xa8" },
        { "\xc3\xa9", "\xc3\xa9" }, { "a\xc3\xa9", "ab" }, { "ab", "a\xc3\xa9" }, { "ab", "ab" } };
    for (const auto& c : cases) {
        const QString shown = QString::fromUtf8(c.shown);
        const QString recorded = QString::fromUtf8(c.recorded);
        SCOPED_TRACE(c.shown + std::string(" / ") + c.recorded);
        // A fresh editor for each pair keeps the branches, frames and history of one case out of
        // the next.
        HistoryEditorFixture f;
        // When both names are equal, the second pass finds the branch just registered and skips
        // it. The same check covers names the fixture already has.
        for (const QString& id : { shown, recorded })
            if (!f.store->getBranch(id))
                f.store->registerBranch(id, 1, id, mainBranch);
        f.timeline->switchBranch(recorded);
        f.timeline->setCurrentFrame(1);
        f.states->setObjectState("player_a", ObjectState::atPosition(Position(0.7, 0.7)));
        f.history.recordGlobalAction(
            move("player_a", Position(0.1, 0.1), Position(0.7, 0.7), 1, recorded));
        f.timeline->switchBranch(shown);
        f.navigations.clear();

        ASSERT_TRUE(f.undo().result());
        EXPECT_EQ(f.store->currentBranchId(), recorded);
        // Searches for the branch entry instead of comparing the whole list, since the replay may
        // also list a frame navigation.
        const bool switched = std::find(f.navigations.begin(), f.navigations.end(),
                                  QStringLiteral("branch ") + recorded)
            != f.navigations.end();
        EXPECT_EQ(switched, shown != recorded);
        EXPECT_EQ(f.states->getObjectState("player_a")->position(), Position(0.1, 0.1));
    }
}

TEST_F(HistoryReplayTest, InheritedKeyframesAreWrittenOnTheRootBranch)
{
    // Branch b shows keyframe 1 without owning it: the keyframe belongs to main. Undoing the move
    // must therefore change main's keyframe, and b sees the new position through inheritance while
    // remaining the shown branch.
    timeline->switchBranch("b");
    timeline->setCurrentFrame(1);
    history.recordGlobalAction(move("ball_1", Position(0.2, 0.2), Position(0.5, 0.9), 1));
    ASSERT_TRUE(undo().result());
    EXPECT_EQ(stored(mainBranch, 1, "ball_1"), Position(0.2, 0.2));
    EXPECT_EQ(stored("b", 1, "ball_1"), Position(0.2, 0.2));
    EXPECT_EQ(store->currentBranchId(), "b");
    // A replay that wrote through the shown branch would leave a private keyframe 1 on b. The
    // positions above would still look right on b, so the count of owned frames is what reveals
    // the copy.
    EXPECT_EQ(store->getOwnedFrames("b").size(), 2u); // no copy of keyframe 1 on b
}

TEST_F(HistoryReplayTest, MoveWithoutFrameWritesTheCurrentFrame)
{
    // Frame 2 is current and the move names no frame, so undo writes (0.25, 0.75) there. Keyframe
    // 1 still holds (0.5, 0.9), which shows that the write did not spill into a neighbour.
    timeline->setCurrentFrame(2);
    history.recordGlobalAction(move("ball_1", Position(0.25, 0.75), Position(0.5, 0.9)));
    ASSERT_TRUE(undo().result());
    EXPECT_TRUE(navigations.size() == 1); // only the set-up's own navigation
    EXPECT_EQ(stored(mainBranch, 2, "ball_1"), Position(0.25, 0.75));
    EXPECT_EQ(stored(mainBranch, 1, "ball_1"), Position(0.5, 0.9));
}

TEST_F(HistoryReplayTest, MovingAPlayerByUndoMovesItsLinkedBall)
{
    editor->createLink(
        "ball_1", "player_a", MagnetismLinkType::possession, true, LinkOffset { 0.04, 0.0 }, 1.0);
    // Drops whatever creating the link may have recorded, so the undo below meets the player's
    // move and nothing else.
    history.clearAllHistory();
    history.recordGlobalAction(move("player_a", Position(0.3, 0.4), Position(0.1, 0.5)));
    ASSERT_TRUE(undo().result());
    EXPECT_EQ(at("player_a"), Position(0.3, 0.4));
    // The player returns to (0.3, 0.4) and the link offset is (0.04, 0), so the ball must follow
    // to (0.34, 0.4). The recorded action names the player alone; the ball's place comes from the
    // link.
    EXPECT_NEAR(at("ball_1").x(), 0.34, 1e-9);
    EXPECT_NEAR(at("ball_1").y(), 0.4, 1e-9);
}

TEST_F(HistoryReplayTest, PropertyUndoRestoresRecordedKeysAndKeepsAddedOnes)
{
    // A stamp far in the past makes the refresh visible: undo has to replace modifiedAt even
    // though it restores older values.
    document["modifiedAt"] = "2020-01-01T00:00:00.000";
    document["objects"]["player_a"]["properties"]["speed"] = 3;
    document["objects"]["player_a"]["properties"]["added"] = true;
    // The first map holds the old values and the second the new ones. Undo writes the old map over
    // the current properties instead of replacing them, so speed goes from 3 back to 1, while
    // added, which the old map lacks, stays true and note is left alone.
    history.recordGlobalAction(
        HistoryAction::objectModify("player_a", JsonMap(Json { { "speed", 1 } }),
            JsonMap(Json { { "speed", 3 }, { "added", true } }), "Speed"));
    ASSERT_TRUE(undo().result());
    const Json& properties = document["objects"]["player_a"]["properties"];
    EXPECT_EQ(properties["speed"], 1);
    EXPECT_EQ(properties["added"], true);
    EXPECT_EQ(properties["note"], "n");
    EXPECT_NE(document["modifiedAt"], "2020-01-01T00:00:00.000");
}

TEST_F(HistoryReplayTest, CreationUndoRemovesWithoutRecordingAndRedoRestoresItsState)
{
    const auto cone = StrategyObject::ball(0xFF00FF00, "ball_2", "Cone");
    const auto initial = ObjectState::atPosition(Position(0.6, 0.6));
    // The initial state travels in the action data beside the object. Redo needs both, since undo
    // removes the object from the document and its state from the canvas.
    history.recordGlobalAction(
        HistoryAction(QStringLiteral("1"), HistoryActionType::objectCreate, DateTime::now(),
            JsonMap(Json { { "object", cone.toJson() }, { "initialState", initial.toJson() } }),
            JsonMap(), QStringLiteral("Added Cone")));
    notifier->addObject(cone, initial);
    const QString after = text();
    ASSERT_TRUE(undo().result());
    EXPECT_FALSE(document["objects"].contains("ball_2"));
    EXPECT_FALSE(states->getObjectState("ball_2"));
    // The removal done by undo goes through the editor, yet it must not be recorded as a new
    // action, or the next undo would work on the undo's own effect.
    EXPECT_EQ(history.getUndoActions().size(), 0u);
    ASSERT_TRUE(redo().result());
    EXPECT_EQ(text(), after);
}

TEST_F(HistoryReplayTest, DeletionCarryingEveryFrameIsUndoneIntoAllOfThem)
{
    const QString before = text();
    // Collected before the ball is taken out, because the states are read from the very keyframes
    // that the loop further down empties.
    Json frames = Json::array();
    for (int i = 0; i < 4; ++i)
        frames.push_back(Json { { "branchId", "main" }, { "frameNumber", i },
            { "state", store->getFrame(mainBranch, i)->objectStates().find("ball_1")->toJson() } });
    HistoryAction deletion = HistoryAction::objectDelete(
        StrategyObject::fromJson(document["objects"]["ball_1"]), *states->getObjectState("ball_1"));
    // The list goes into the previous state, where undo looks for it. A deletion without it
    // carries just the one state given to objectDelete, which could not refill four keyframes.
    deletion = stampedAt(deletion, 0, Json::object(), Json { { "frameStates", frames } });
    // The canvas deletes the ball from every keyframe.
    for (int i = 0; i < 4; ++i) {
        // A keyframe's state is held twice, in the store and in the state manager, so the deletion
        // has to be carried out in both or the texts compared later would not describe a deleted
        // ball.
        historyFrameStoreOf(store)->removeObjectState(mainBranch, i, "ball_1");
        states->removeObject("ball_1", i);
    }
    document["objects"].erase("ball_1");
    history.recordGlobalAction(deletion);
    const QString after = text();

    ASSERT_TRUE(undo().result());
    // Comparing the complete text catches more than the ball's position: a missing state in one
    // keyframe or a leftover document entry would show as well.
    EXPECT_EQ(text(), before);
    ASSERT_TRUE(redo().result());
    EXPECT_EQ(text(), after);
}

// A creation that placed the object in every keyframe names each of them, by keyframe number or
// by its place in the branch: redo puts each of those states back.
TEST_F(HistoryReplayTest, CreationCarryingEveryFrameIsRedoneIntoAllOfThem)
{
    for (const char* key : { "frameNumber", "frameIndex" }) {
        SCOPED_TRACE(key);
        // The key becomes part of the name, giving cone_frameNumber and cone_frameIndex, so the
        // second pass cannot pass on states left by the first.
        const QString id = QStringLiteral("cone_") + QString::fromLatin1(key);
        const auto cone = StrategyObject::ball(0xFF00FF00, id, "Cone");
        notifier->addObject(cone, ObjectState::atPosition(Position(0.5, 0.5)));
        Json frames = Json::array();
        for (int i = 0; i < 4; ++i) {
            // Every keyframe gets its own x, 0.1, 0.3, 0.5 and 0.7 for frames 0 to 3. With one
            // shared position, a redo that mixed up the frames would go unnoticed.
            const auto state = ObjectState::atPosition(Position(0.1 + 0.2 * i, 0.7));
            historyFrameStoreOf(store)->updateSingleObjectState(mainBranch, i, id, state);
            states->setObjectStateForFrame(id, state, i, false);
            frames.push_back(
                Json { { "branchId", "main" }, { key, i }, { "state", state.toJson() } });
        }
        // Here frameStates sits in the action data, since redo is the direction that must put the
        // states back. For a deletion it belongs in the previous state.
        history.recordGlobalAction(
            HistoryAction(QStringLiteral("1"), HistoryActionType::objectCreate, DateTime::now(),
                JsonMap(Json { { "object", cone.toJson() },
                    { "initialState", states->getObjectState(id)->toJson() },
                    { "frameStates", frames } }),
                JsonMap(), QStringLiteral("Created Cone")));
        const QString after = text();
        ASSERT_TRUE(undo().result());
        EXPECT_FALSE(document["objects"].contains(id.toStdString()));
        // The editor's removal takes the object out of every keyframe.
        for (int i = 0; i < 4; ++i) {
            historyFrameStoreOf(store)->removeObjectState(mainBranch, i, id);
            states->removeObject(id, i);
        }
        // At this point no keyframe holds the cone any more, so the states found after the redo
        // can have come from nowhere but the recorded list.
        ASSERT_TRUE(redo().result());
        EXPECT_EQ(text().toStdString(), after.toStdString());
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(stored(mainBranch, i, id), Position(0.1 + 0.2 * i, 0.7)) << i;
    }
}

TEST_F(HistoryReplayTest, LinkCreationRedoKeepsTheRecordedLink)
{
    // These values differ from the defaults of linkCreate in every field, so a redo that fell back
    // on defaults could not pass.
    Json extra { { "linkType", 2 }, { "offsetX", 0.07 }, { "offsetY", -0.02 },
        { "strength", 0.3 } };
    const QString before = text();
    history.recordGlobalAction(linkCreate("ball_1", "player_b", extra));
    // The link was recorded but not made, so this undo has no link to remove. It must still
    // succeed and leave the play's text as it was.
    ASSERT_TRUE(undo().result());
    EXPECT_EQ(text(), before);
    ASSERT_TRUE(redo().result());
    const auto link = controller->getLink("ball_1");
    ASSERT_TRUE(link);
    EXPECT_EQ(link->linkType(), MagnetismLinkType::tracking);
    EXPECT_EQ(link->linkOffset(), (LinkOffset { 0.07, -0.02 }));
    EXPECT_EQ(link->linkStrength(), 0.3);
    // The link has to be in the stored keyframe as well as in the controller, and exactly once.
    EXPECT_EQ(store->getFrame(mainBranch, 0)->magnetismLinks().size(), 1u);

    // An index past the known kinds creates nothing and does not fail.
    history.clearAllHistory();
    editor->removeLink("ball_1", true);
    // Type 7 lies beyond the known kinds. The redo still returns true, so an unreadable link
    // counts as replayed and does not block the rest of the history.
    history.recordGlobalAction(linkCreate("ball_1", "player_b", Json { { "linkType", 7 } }));
    undo().result();
    EXPECT_TRUE(redo().result());
    EXPECT_FALSE(controller->getLink("ball_1"));
}

TEST_F(HistoryReplayTest, LinkRemovalUndoRestoresTheLinkInPlaceAndClearsThePath)
{
    // Gives the ball an incoming path beforehand, so that its absence after the undo proves that
    // restoring the link cleared it.
    states->setObjectState("ball_1",
        ObjectState::atPosition(Position(0.5, 0.9))
            .copyWith({ .trajectoryIn = Trajectory({ Position(0.1, 0.1), Position(0.2, 0.2) }) }));
    history.recordGlobalAction(linkRemove("ball_1", "player_a", Json::object()));
    ASSERT_TRUE(undo().result());
    const auto link = controller->getLink("ball_1");
    ASSERT_TRUE(link);
    EXPECT_EQ(link->playerId(), "player_a");
    EXPECT_EQ(link->linkType(), MagnetismLinkType::support);
    EXPECT_EQ(link->linkOffset(), (LinkOffset { 0.0, 0.05 }));
    EXPECT_EQ(link->linkStrength(), 0.8);
    EXPECT_FALSE(states->getObjectState("ball_1")->trajectoryIn());
    EXPECT_EQ(history.getUndoActions().size(), 0u);
}

TEST_F(HistoryReplayTest, LinkModificationUndoReplacesTheLinkWithoutRecording)
{
    editor->createLink(
        "ball_1", "player_a", MagnetismLinkType::possession, true, LinkOffset { 0.04, 0.0 }, 1.0);
    // The new link settings come before the old ones in this call. Undo therefore brings back the
    // last group, type 3 with offset (0.01, 0.02) and strength 0.5, not the possession link made
    // above.
    history.recordGlobalAction(HistoryAction::magnetismLinkModify("ball_1", "player_a",
        { .linkType = 0, .offsetX = 0.04, .offsetY = 0.0, .strength = 1.0 },
        { .linkType = 3, .offsetX = 0.01, .offsetY = 0.02, .strength = 0.5 }));
    ASSERT_TRUE(undo().result());
    const auto link = controller->getLink("ball_1");
    ASSERT_TRUE(link);
    EXPECT_EQ(link->linkType(), MagnetismLinkType::custom);
    EXPECT_EQ(link->linkOffset(), (LinkOffset { 0.01, 0.02 }));
    EXPECT_EQ(link->linkStrength(), 0.5);
    // Replacing a link could record a removal and a creation. The empty undo stack and the single
    // redo entry show that the replay recorded neither.
    EXPECT_EQ(history.getUndoActions().size(), 0u);
    EXPECT_EQ(history.getRedoActions().size(), 1u);
}

TEST_F(HistoryReplayTest, PassUndoWithoutOriginalPositionUsesThePassersOffset)
{
    states->setObjectState("player_a", ObjectState::atPosition(Position(0.4, 0.5)));
    HistoryAction pass = HistoryAction::magnetismPass({ .ballId = "ball_1",
        .fromPlayerId = "player_a",
        .toPlayerId = "player_b",
        .fromOffsetX = 0.04,
        .fromStrength = 1.0,
        .toOffsetX = 0.0,
        .toOffsetY = 0.04,
        .toStrength = 1.0 });
    // The pass is rebuilt without originalBallPosition, which leaves undo to work the place out:
    // the passer at (0.4, 0.5) plus its offset (0.04, 0) gives (0.44, 0.5).
    Json previous = pass.previousState().json();
    previous.erase("originalBallPosition");
    pass = HistoryAction(pass.id(), pass.type(), pass.timestamp(), pass.actionData(),
        JsonMap(previous), pass.description());
    history.recordGlobalAction(pass);
    ASSERT_TRUE(undo().result());
    EXPECT_NEAR(at("ball_1").x(), 0.44, 1e-12);
    EXPECT_EQ(at("ball_1").y(), 0.5);
    ASSERT_TRUE(controller->getLink("ball_1"));
    EXPECT_EQ(controller->getLink("ball_1")->playerId(), "player_a");
}

// The four entries of a pass: old link removed, ball moved, new link made, ball moved again.
class PassChainTest : public HistoryReplayTest {
protected:
    // Stamps the four entries at 0, t1, t1 + 800 and t1 + 1100 ms, where t1 is the given gap
    // between the removal and the first move. The later gaps stay at 800 and 300 ms, so the
    // argument alone decides whether the removal still belongs to the chain.
    void recordPass(int64_t moveToRemovalMs, bool dragLink)
    {
        const int64_t t0 = 0;
        const int64_t t1 = t0 + moveToRemovalMs;
        history.recordGlobalAction(stampedAt(linkRemove("ball_1", "player_a", Json::object()), t0,
            Json::object(), Json { { "originalBallPosition", pos(0.15, 0.55) } }));
        history.recordGlobalAction(
            stampedAt(move("ball_1", Position(0.15, 0.55), Position(0.6, 0.3)), t1));
        // A drag-made link carries its own start point, (0.61, 0.31), chosen apart from both
        // moves' end points so that the tests can tell which entry placed the ball last.
        Json extra = dragLink ? Json { { "wasDragLink", true },
            { "dragFromPosition", pos(0.61, 0.31) }, { "dragToPosition", pos(0.8, 0.24) } }
                              : Json::object();
        history.recordGlobalAction(stampedAt(linkCreate("ball_1", "player_b"), t1 + 800, extra));
        history.recordGlobalAction(
            stampedAt(move("ball_1", Position(0.6, 0.3), Position(0.84, 0.2)), t1 + 1100));
    }
};

TEST_F(PassChainTest, OneUndoTakesTheWholePassAndRedoBringsItBackInTwoSteps)
{
    // With 1500 ms the stamps are 0, 1500, 2300 and 2600, and the whole chain holds together. One
    // undo moves four entries to the redo stack and returns the ball to player_a at its original
    // place.
    recordPass(1500, false);
    editor->createLink("ball_1", "player_b", MagnetismLinkType::possession, true);
    ASSERT_TRUE(undo().result());
    EXPECT_FALSE(history.canUndo());
    EXPECT_EQ(history.getRedoActions().size(), 4u);
    EXPECT_EQ(at("ball_1"), Position(0.15, 0.55));
    ASSERT_TRUE(controller->getLink("ball_1"));
    EXPECT_EQ(controller->getLink("ball_1")->playerId(), "player_a");

    // Redo groups differently from undo. The removal goes alone, leaving the ball without a link,
    // and the second redo takes the remaining three: move, link, move.
    ASSERT_TRUE(redo().result());
    EXPECT_EQ(history.getUndoActions().size(), 1u);
    EXPECT_FALSE(controller->getLink("ball_1"));
    ASSERT_TRUE(redo().result());
    EXPECT_EQ(history.getUndoActions().size(), 4u);
    EXPECT_EQ(controller->getLink("ball_1")->playerId(), "player_b");
    EXPECT_FALSE(history.canRedo());
}

TEST_F(PassChainTest, AChainBrokenAt2100MsLeavesTheRemovalBehind)
{
    struct Case {
        bool dragLink;
        Position ball;
    };
    // With 2100 ms the last three entries are undone and the removal stays. The ball then ends at
    // the drag's start for a drag-made link, and otherwise at (0.15, 0.55), where the first move
    // began.
    for (const Case c :
        { Case { true, Position(0.61, 0.31) }, Case { false, Position(0.15, 0.55) } }) {
        history.clearAllHistory();
        recordPass(2100, c.dragLink);
        editor->createLink("ball_1", "player_b", MagnetismLinkType::possession, true);
        ASSERT_TRUE(undo().result());
        EXPECT_EQ(history.getRedoActions().size(), 3u);
        ASSERT_TRUE(history.canUndo());
        EXPECT_EQ(history.peekUndoAction()->type(), HistoryActionType::magnetismLinkRemove);
        // The undo removed the link to player_b. The one to player_a does not return either,
        // because its removal has not been undone.
        EXPECT_FALSE(controller->getLink("ball_1"));
        EXPECT_EQ(at("ball_1"), c.ball) << c.dragLink;
    }
}

TEST_F(HistoryReplayTest, UnrelatedOrLateCreationsAreNotChained)
{
    // Two reasons not to chain: the link belongs to another ball although it is just 100 ms older,
    // or it belongs to the same ball but is 600 ms older. In both cases the undo takes the move
    // alone.
    for (const auto& [ball, gap] : { std::pair<QString, int64_t> { "ball_9", 100 },
             std::pair<QString, int64_t> { "ball_1", 600 } }) {
        history.clearAllHistory();
        history.recordGlobalAction(stampedAt(linkCreate(ball, "player_b"), 0));
        history.recordGlobalAction(
            stampedAt(move("ball_1", Position(0.2, 0.2), Position(0.3, 0.3)), gap));
        ASSERT_TRUE(undo().result());
        EXPECT_EQ(history.getRedoActions().size(), 1u) << ball.toStdString();
    }
    // A removal and a move of its ball 900 ms earlier go together, the move first.
    history.clearAllHistory();
    // Created after the loop so that it holds the lines of the one undo below, which makes the
    // count of two and the order meaningful.
    LogCapture log;
    history.recordGlobalAction(
        stampedAt(move("ball_1", Position(0.2, 0.2), Position(0.3, 0.3)), 0));
    history.recordGlobalAction(stampedAt(linkRemove("ball_1", "player_a", Json::object()), 900));
    ASSERT_TRUE(undo().result());
    EXPECT_FALSE(history.canUndo());
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_TRUE(log.lines[0].startsWith("Undo action: HistoryActionType.objectMove"));
    EXPECT_TRUE(log.lines[1].startsWith("Undo action: HistoryActionType.magnetismLinkRemove"));
}

// A move takes its ball's link along only within the gesture's gap: the link at most 499 ms
// before it on undo, at most 999 ms after it on redo; at the limit the move goes alone.
TEST_F(HistoryReplayTest, AMoveTakesItsLinkAlongOnlyWithinTheGap)
{
    // The taken field counts the entries one undo or redo moves to the other stack: 2 when the
    // link goes along, 1 when the move goes alone.
    struct Case {
        bool undoing;
        int64_t gap;
        std::size_t taken;
    };
    for (const Case c : { Case { true, 499, 2 }, Case { true, 500, 1 }, Case { false, 999, 2 },
             Case { false, 1000, 1 } }) {
        history.clearAllHistory();
        const HistoryAction moved = move("ball_1", Position(0.2, 0.2), Position(0.3, 0.3));
        const HistoryAction linked = linkCreate("ball_1", "player_b");
        // For undo the link is the older entry and the move is on top of the stack. For redo it is
        // the other way round, because the redo starts from the move and looks forward to the
        // link.
        if (c.undoing) {
            history.recordGlobalAction(stampedAt(linked, 0));
            history.recordGlobalAction(stampedAt(moved, c.gap));
            ASSERT_TRUE(undo().result());
            EXPECT_EQ(history.getRedoActions().size(), c.taken) << c.gap;
            EXPECT_EQ(at("ball_1"), Position(0.2, 0.2)) << c.gap;
        } else {
            history.recordGlobalAction(stampedAt(moved, 0));
            history.recordGlobalAction(stampedAt(linked, c.gap));
            // The link is newest here, so the first undo takes it alone and the second takes the
            // move. Only after both does the redo stack offer the move first with the link behind
            // it.
            ASSERT_TRUE(undo().result());
            ASSERT_TRUE(undo().result());
            ASSERT_TRUE(redo().result());
            EXPECT_EQ(history.getUndoActions().size(), c.taken) << c.gap;
            // Alone, the move puts the ball back where it went (a redone link places it anew).
            if (c.taken == 1) {
                EXPECT_EQ(at("ball_1"), Position(0.3, 0.3)) << c.gap;
            }
        }
        EXPECT_FALSE(history.isReplaying());
    }
}

TEST_F(HistoryReplayTest, BatchesReplayNewestFirstOnUndoAndInOrderOnRedo)
{
    const QString before = text();
    const QString batch = history.startBatch("three");
    const char* ids[] = { "player_a", "player_b", "ball_1" };
    for (const char* id : ids) {
        // Read before the state is changed two lines down; afterwards it would already give (0.33,
        // 0.66), and the undo would have nowhere to go back to.
        const Position from = at(id);
        history.addToBatch(batch, move(id, from, Position(0.33, 0.66)));
        states->setObjectState(id, ObjectState::atPosition(Position(0.33, 0.66)));
    }
    history.commitBatch(batch, "Moved 3 selected objects");
    const QString after = text();
    LogCapture log;
    ASSERT_TRUE(undo().result());
    EXPECT_EQ(text(), before);
    ASSERT_TRUE(redo().result());
    EXPECT_EQ(text(), after);
    std::vector<QString> order;
    // Keeps the lines of the single moves and takes the last word, the object's id. Three ids from
    // the undo and three from the redo make the six compared below, the first three in reverse
    // order of recording.
    for (const QString& line : log.lines)
        if (line.contains("objectMove"))
            order.push_back(line.section(u' ', -1));
    EXPECT_EQ(order,
        std::vector<QString>(
            { "ball_1", "player_b", "player_a", "player_a", "player_b", "ball_1" }));
}

TEST_F(HistoryReplayTest, EachReplayPausesAHundredMicroseconds)
{
    // A branch switch is used because replaying it changes nothing in the play's text, as the last
    // check confirms. What remains to observe is the pause.
    history.recordGlobalAction(HistoryAction("s", HistoryActionType::branchSwitch, DateTime::now(),
        JsonMap(Json { { "fromBranch", "main" } }), JsonMap(), "Switch"));
    const QString before = text();
    const auto started = scheduler.now();
    // Calls the history directly instead of the fixture's undo(), so the test moves the clock
    // itself. Draining the microtasks takes the task up to its pause, and a step of 1 ms, longer
    // than the 100 microseconds, lets it finish.
    Task<bool> task = history.undo();
    drainMicrotasks();
    EXPECT_FALSE(task.isReady());
    scheduler.advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(task.isReady());
    EXPECT_TRUE(task.result());
    EXPECT_GE(scheduler.now() - started, std::chrono::microseconds(100));
    EXPECT_EQ(text(), before);
}

TEST_F(HistoryReplayTest, BatchElementsOfUnknownTypeReplayAsMoves)
{
    BatchOperation batch { .id = "batch_1",
        .description = "odd",
        .actions = { move("ball_1", Position(0.05, 0.05), Position(0.5, 0.9)) } };
    HistoryAction action = batch.toBatchAction();
    Json data = action.actionData().json();
    // Edits the serialized batch, since the typed BatchOperation has no way to hold an unknown
    // type. The element keeps its move data, and that is what lets it be replayed as a move.
    data["batch_actions"][0]["type"] = "HistoryActionType.nothingKnown";
    data["batch_actions"].push_back(17); // not a map: skipped
    history.recordGlobalAction(HistoryAction(action.id(), action.type(), action.timestamp(),
        JsonMap(data), action.previousState(), action.description()));
    // Undo runs a batch from its end, so it meets the number first and must step over it to reach
    // the move.
    ASSERT_TRUE(undo().result());
    EXPECT_EQ(at("ball_1"), Position(0.05, 0.05));
}

TEST_F(HistoryReplayTest, FailingReplaysReportTheirCause)
{
    // Both directions are broken: redo finds 5 and undo finds a text where a map of properties
    // belongs. One action can thus test both failures.
    HistoryAction broken("m1", HistoryActionType::objectModify, DateTime::now(),
        JsonMap(Json { { "objectId", "player_a" }, { "properties", 5 } }),
        JsonMap(Json { { "properties", "not a map" } }), "Speed up");
    for (bool undoing : { true, false }) {
        history.clearAllHistory();
        history.recordGlobalAction(broken);
        // To reach the redo, the action must first be on the redo stack. The undo that puts it
        // there fails too, and its error is checked on the task without throwing.
        if (!undoing) {
            const Task<bool> first = undo();
            EXPECT_TRUE(first.hasError());
            EXPECT_TRUE(first.error());
        }
        Task<bool> task = undoing ? undo() : redo();
        try {
            // Reading the result rethrows the stored error. FAIL() covers the case where the
            // replay succeeds, which would otherwise skip the checks in the handler.
            task.result();
            FAIL();
        } catch (const BusinessRuleException& e) {
            EXPECT_EQ(e.message(),
                undoing ? "Failed to perform undo operation" : "Failed to perform redo operation");
            EXPECT_EQ(e.code(), undoing ? "UNDO_FAILED" : "REDO_FAILED");
            EXPECT_EQ(e.context().details()["context_type"], "HistoryContextType.global");
            // The outer error tells which operation failed and the inner one which action. The
            // cause is kept as an exception pointer, so it has to be rethrown before its type and
            // details can be examined.
            try {
                std::rethrow_exception(e.cause()->exception());
            } catch (const BusinessRuleException& cause) {
                EXPECT_EQ(cause.message(), "Failed to replay action: Speed up");
                EXPECT_EQ(cause.code(), "ACTION_REPLAY_FAILED");
                EXPECT_EQ(cause.context().details(),
                    Json({ { "action_id", "m1" },
                        { "action_type", "HistoryActionType.objectModify" },
                        { "reverse", undoing } }));
            }
        }
        // A failed replay still moves the action to the other stack, so the user is not stuck on
        // it and can go on to older entries. The replaying flag must be down again too, or later
        // edits would be dropped.
        EXPECT_EQ(undoing ? history.getRedoActions().size() : history.getUndoActions().size(), 1u);
        EXPECT_FALSE(history.isReplaying());
    }
}

TEST_F(HistoryReplayTest, UndoAskedForDuringAnotherRunsAfterIt)
{
    history.recordGlobalAction(move("ball_1", Position(0.1, 0.1), Position(0.5, 0.9), 2));
    history.recordGlobalAction(move("ball_1", Position(0.2, 0.2), Position(0.1, 0.1), 1));
    // Recorded last, so the first undo takes this move on frame 1 and the queued one takes the
    // move on frame 2. Their different frames let both effects be checked at the end.
    Task<bool> first = history.undo();
    Task<bool> second = history.undo();
    drainMicrotasks();
    // Actions recorded or batches committed while an undo runs are dropped.
    EXPECT_TRUE(history.isReplaying());
    history.recordAction(move("ball_1", Position(0.0, 0.0), Position(0.0, 0.1)));
    const QString batch = history.startBatch("during");
    history.addToBatch(batch, move("ball_1", Position(0.0, 0.0), Position(0.0, 0.1)));
    history.commitBatch(batch, "during");
    // The first undo has moved its action over and is waiting in its pause, while the second has
    // not begun. A count of 2 here would mean that the two ran into each other.
    EXPECT_EQ(history.getRedoActions().size(), 1u);
    // Waits for the second task alone; the first must be finished by then, as the next check
    // demands.
    testing::settle(scheduler, second);
    ASSERT_TRUE(first.isReady());
    EXPECT_TRUE(first.result());
    EXPECT_TRUE(second.result());
    // Two entries redoable and nothing undoable: neither the move nor the batch offered during the
    // replay has reached a stack.
    EXPECT_EQ(history.getRedoActions().size(), 2u);
    EXPECT_FALSE(history.canUndo());
    EXPECT_EQ(stored(mainBranch, 2, "ball_1"), Position(0.1, 0.1));
    EXPECT_EQ(stored(mainBranch, 1, "ball_1"), Position(0.2, 0.2));
    EXPECT_FALSE(history.isReplaying());
}

TEST_F(HistoryReplayTest, DragMadeLinkGoesBackToWhereTheDragStarted)
{
    history.recordGlobalAction(linkCreate("ball_1", "player_b",
        Json { { "wasDragLink", true }, { "dragFromPosition", pos(0.3, 0.35) },
            { "dragToPosition", pos(0.81, 0.22) }, { "ballRotation", 0.5 } }));
    editor->createLink("ball_1", "player_b", MagnetismLinkType::possession, true);
    ASSERT_TRUE(undo().result());
    EXPECT_FALSE(controller->getLink("ball_1"));
    // The link's recorded drag start is what places the ball, since there is no separate move in
    // the history to do it.
    EXPECT_EQ(at("ball_1"), Position(0.3, 0.35));
    ASSERT_TRUE(redo().result());
    ASSERT_TRUE(controller->getLink("ball_1"));
    EXPECT_EQ(controller->getLink("ball_1")->playerId(), "player_b");
    // The rotation comes from the recorded ballRotation, so redoing a link restores more than the
    // link itself.
    EXPECT_EQ(states->getObjectState("ball_1")->rotation(), 0.5);
    // The frame's links were applied again: the ball sits at the player plus the offset.
    EXPECT_NEAR(at("ball_1").x(), 0.84, 1e-9);
    // The result is (0.84, 0.2), from the player at (0.8, 0.2) and the offset (0.04, 0). The
    // recorded dragToPosition, (0.81, 0.22), does not decide the final place.
    EXPECT_NEAR(at("ball_1").y(), 0.2, 1e-9);
}

TEST_F(HistoryReplayTest, LinkRemovalRedoPutsTheBallAtItsNewPlaceWithItsPath)
{
    editor->createLink("ball_1", "player_a", MagnetismLinkType::possession, true);
    const Trajectory path({ Position(0.2, 0.2), Position(0.4, 0.4) });
    // Recorded just to obtain its action data. The linkRemove helper can extend the previous state
    // but not the action data, so the JSON is copied out, the history emptied, and a new action
    // built from the copy with two more keys.
    history.recordGlobalAction(linkRemove("ball_1", "player_a", Json::object()));
    Json data = history.peekUndoAction()->actionData().json();
    history.clearAllHistory();
    data["newBallPosition"] = pos(0.66, 0.44);
    data["trajectoryIn"] = path.toJson();
    history.recordGlobalAction(
        HistoryAction("r", HistoryActionType::magnetismLinkRemove, DateTime::now(), JsonMap(data),
            linkRemove("ball_1", "player_a", Json::object()).previousState(), "Removed"));
    // Undo comes first to fill the redo stack. It also restores the link to player_a, which the
    // redo then has to remove before the ball can rest at (0.66, 0.44).
    ASSERT_TRUE(undo().result());
    ASSERT_TRUE(redo().result());
    EXPECT_FALSE(controller->getLink("ball_1"));
    EXPECT_EQ(at("ball_1"), Position(0.66, 0.44));
    // Undoing a removal clears the ball's path, while redoing it sets the recorded one, so the
    // path seen here comes from the action data.
    EXPECT_EQ(states->getObjectState("ball_1")->trajectoryIn(), path);
}

// A script of edits, each applied to the play and recorded as the editor does; undoing step k
// gives the play before k and redoing it the play after k. The shown keyframe moves with undo,
// so it is left out of the comparison.
TEST_F(HistoryReplayTest, AScriptOfEditsUndoesAndRedoesStepByStep)
{
    const Trajectory path({ Position(0.1, 0.1), Position(0.3, 0.6) });
    states->setObjectStateForFrame("ball_1",
        ObjectState::atPosition(Position(0.45, 0.85)).copyWith({ .trajectoryIn = path }), 1);
    // The first line of the text names the shown keyframe; taking the section from index 1 on
    // drops it.
    const auto play = [this] { return text().section(u'\n', 1); };
    // Entry 0 is the play before any edit and entry k the play after step k, which is the
    // numbering both loops at the end rely on.
    std::vector<QString> texts { play() };
    const auto step = [&](const std::function<void()>& edit) {
        edit();
        texts.push_back(play());
    };
    step([&] {
        place("player_b", 0.42, 0.42, 2);
        history.recordGlobalAction(move("player_b", Position(0.8, 0.4), Position(0.42, 0.42), 2));
    });
    step([&] {
        // The new state has the same position and no path, so this step differs from the one
        // before in the trajectory alone.
        states->setObjectStateForFrame("ball_1", ObjectState::atPosition(Position(0.45, 0.85)), 1);
        history.recordGlobalAction(HistoryAction::trajectoryClear({ .objectId = "ball_1",
            .branchId = mainBranch,
            .frameNumber = 1,
            .previousTrajectory = path }));
    });
    step([&] {
        const QString batch = history.startBatch("drag");
        for (const char* id : { "player_a", "ball_1" }) {
            // The move is added before the object is placed, because at(id) has to give the old
            // position. The frame is named explicitly, so a replay is not tied to the keyframe
            // shown at the time.
            history.addToBatch(batch, move(id, at(id), Position(0.6, 0.61), 0));
            place(id, 0.6, 0.61, 0);
        }
        history.commitBatch(batch, "Moved 2 selected objects");
    });
    step([&] {
        document["objects"]["player_a"]["properties"]["note"] = "m";
        history.recordGlobalAction(HistoryAction::objectModify("player_a",
            JsonMap(Json { { "note", "n" } }), JsonMap(Json { { "note", "m" } }), "Note"));
    });
    const auto cone = StrategyObject::ball(0xFF00FF00, "ball_2", "Cone");
    const auto initial = ObjectState::atPosition(Position(0.7, 0.1));
    step([&] {
        notifier->addObject(cone, initial);
        history.recordGlobalAction(
            HistoryAction(QStringLiteral("c"), HistoryActionType::objectCreate, DateTime::now(),
                JsonMap(Json { { "object", cone.toJson() }, { "initialState", initial.toJson() } }),
                JsonMap(), QStringLiteral("Added Cone")));
    });
    // Deletes the cone made in the step before. It was placed in keyframe 0 alone, so the list
    // holds one state, and undoing the deletion must bring back exactly the play that the creation
    // left.
    step([&] {
        notifier->removeObject("ball_2");
        history.recordGlobalAction(
            stampedAt(HistoryAction::objectDelete(cone, initial), 0, Json::object(),
                Json { { "frameStates",
                    Json::array({ Json { { "branchId", "main" }, { "frameNumber", 0 },
                        { "state", initial.toJson() } } }) } }));
    });

    // Six steps give seven texts, so k runs from 6 down to 1 and each undo is compared with entry
    // k - 1. Stopping above 0 also keeps the unsigned index from wrapping round.
    for (std::size_t k = texts.size() - 1; k > 0; --k) {
        ASSERT_TRUE(undo().result()) << k;
        EXPECT_EQ(play(), texts[k - 1]) << "undo of step " << k;
    }
    EXPECT_FALSE(history.canUndo());
    // Walks forward over the same texts. Since the undos have just rebuilt the starting play, a
    // state they lost would show up here at the step that depends on it.
    for (std::size_t k = 1; k < texts.size(); ++k) {
        ASSERT_TRUE(redo().result()) << k;
        EXPECT_EQ(play(), texts[k]) << "redo of step " << k;
    }
}

} // namespace
} // namespace velmora
