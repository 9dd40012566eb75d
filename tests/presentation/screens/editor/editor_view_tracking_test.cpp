/*
 * Opens a stored play in the editor state and checks what reaches the recorder that takes the
 * place of the view service. The fixture tests choose a user, open the play with or without team
 * ids, move the timeline on the test clock and leave by back. A finish is recorded on the way out,
 * so the checks on `finishes` come after `leaveByBack`. The last test needs no editor: it checks
 * on parsed JSON alone which team strategy id is tracked.
 */
#include "editor_test_support.h"

#include "presentation/screens/editor/editor_view_tracking.h"

#include "domain/services/team/team_view_tracker.h"
#include "domain/timeline/timeline_controller.h"

#include "data/models/team/team_view_recorder.h"
#include "data/providers/auth_provider.h"
#include "data/providers/timeline/timeline_providers.h"

#include "core/json.h"
#include "core/platform/app_lifecycle.h"

#include <gtest/gtest.h>

namespace velmora::testing {
namespace {

// What the editor handed to the view service, in order.
class RecordingViews final : public TeamViewRecorder {
public:
    Task<bool> recordViewStart(TeamStrategyView view) override
    {
        starts.push_back(std::move(view));
        return Task<bool>::ready(true);
    }
    Task<bool> recordViewFinish(TeamStrategyView view) override
    {
        // The view is stored before the failure is decided, so a finish that fails still counts as
        // an attempt in `finishes`.
        finishes.push_back(std::move(view));
        if (failFinish)
            return Task<bool>::failed(StateError(QStringLiteral("offline")));
        return Task<bool>::ready(true);
    }
    Task<bool> markNeedsClarification(QString viewId, std::optional<QString> question) override
    {
        // The call is kept whatever the answer is, so a refused flag can still be checked for its
        // view id.
        flagged.emplace_back(viewId, question);
        return Task<bool>::ready(flagAnswer);
    }

    std::vector<TeamStrategyView> starts;
    std::vector<TeamStrategyView> finishes;
    std::vector<std::pair<QString, std::optional<QString>>> flagged;
    // False is a call that completes with a refusal. `failFinish` is different: there the task
    // itself fails.
    bool flagAnswer = true;
    bool failFinish = false;
};

class EditorViewTrackingTest : public EditorTest {
protected:
    void SetUp() override
    {
        // The provider hands out the same shared recorder that the fixture holds, so a test reads
        // the editor's calls straight from `views`.
        EditorTest::SetUp();
        overrideWith(editorViewRecorderProvider.overrideWithValue(views));
    }
    void TearDown() override
    {
        // The lifecycle object is shared by the whole process, so it is put back to resumed before
        // the base class drops the editor state. Without this a test that ended while paused would
        // hand that on to the next one.
        AppLifecycle::instance().notify(AppLifecycleState::resumed);
        EditorTest::TearDown();
    }
    // No value means signed out. The tests call this before the play is opened, because the view
    // starts during opening.
    void signIn(std::optional<QString> user)
    {
        overrideWith(currentUserIdProvider.overrideWithValue(std::move(user)));
    }
    // Stores a two-player play and opens it with the team ids as route parameters. With the
    // default ten keyframes each frame is one tenth of the play, which keeps the nine-tenths limit
    // easy to count.
    StrategyEditorState& openTeamPlay(
        std::optional<QString> teamId, std::optional<QString> teamStrategyId, int keyframes = 10)
    {
        store(playWith(QStringLiteral("teamcopy_1"), QStringLiteral("Overlap"), 2, keyframes));
        StrategyEditorParameters parameters;
        parameters.strategyId = QStringLiteral("teamcopy_1");
        parameters.teamId = std::move(teamId);
        parameters.teamStrategyId = std::move(teamStrategyId);
        return open(std::move(parameters));
    }
    // The index starts at 0, so 9 is the last of ten frames. Settling lets the change reach its
    // listeners before the next step.
    void goToFrame(int index)
    {
        container().notifier(timelineControllerProvider)->setCurrentFrame(index);
        settle();
    }
    void leaveByBack()
    {
        // The callback reads the error and drops it, so this helper passes no judgement on how
        // leaving went; the tests look at the recorder and the host instead.
        state->onBackPressed().then([](const Task<void>& done) { (void)done.error(); });
        // The task is not awaited, so the clock is moved by hand. A timer armed during the first
        // 100 ms gets its time in the second.
        advance(100);
        advance(100);
    }

    std::shared_ptr<RecordingViews> views = std::make_shared<RecordingViews>();
};

TEST_F(EditorViewTrackingTest, ATeamPlayRecordsItsViewFromOpeningToBack)
{
    signIn(QStringLiteral("player-1"));
    StrategyEditorState& editor = openTeamPlay(QStringLiteral("team-1"), QStringLiteral("ts-1"));
    ASSERT_EQ(editor.initializationState(), InitializationState::ready);
    ASSERT_EQ(views->starts.size(), 1u);
    // This reference into the vector is still used after the editor has left, which holds as long
    // as no second start is appended.
    const TeamStrategyView& start = views->starts.front();
    EXPECT_EQ(start.teamId(), QStringLiteral("team-1"));
    EXPECT_EQ(start.teamStrategyId(), QStringLiteral("ts-1"));
    EXPECT_EQ(start.viewerId(), QStringLiteral("player-1"));
    EXPECT_EQ(start.completionStatus(), ViewCompletionStatus::viewed);

    // Frames 1 to 8 of 10, then a pause that does not count, then the last frame.
    for (int frame = 1; frame <= 8; ++frame) {
        goToFrame(frame);
        advance(1000);
    }
    // If the pause counted, its 60 s would lift the duration from 12 to at least 72 seconds.
    AppLifecycle::instance().notify(AppLifecycleState::paused);
    advance(60000);
    AppLifecycle::instance().notify(AppLifecycleState::resumed);
    advance(4700);
    goToFrame(9);
    leaveByBack();

    ASSERT_EQ(views->finishes.size(), 1u);
    const TeamStrategyView& end = views->finishes.front();
    // The finish carries the id of the start, which is what ties the two records together.
    EXPECT_EQ(end.id(), start.id());
    EXPECT_EQ(end.completionStatus(), ViewCompletionStatus::completed);
    // Frame 0 is counted from opening: the test itself moves only to frames 1 to 9.
    EXPECT_EQ(end.framesViewed(), 10);
    EXPECT_EQ(end.totalFrames(), 10);
    // 8 s + 4.7 s + the 100 ms before leaving, and what the settling rounds ran: whole seconds.
    EXPECT_EQ(end.viewDurationSeconds(), 12);
    EXPECT_FALSE(end.feedbackText());
    EXPECT_EQ(host.navigations.back(), QStringLiteral("leave /strategy-browser"));
}

// Frames viewed is the highest index reached plus one, not the number of frames visited. Frames 0,
// 7 and 2 are three visits but give 7 + 1 = 8, and going back to 2 does not lower it. 8 of 10 is
// below nine tenths, so the status stays viewed.
TEST_F(EditorViewTrackingTest, StoppingShortOfNineTenthsEndsAsViewed)
{
    signIn(QStringLiteral("player-1"));
    openTeamPlay(QStringLiteral("team-1"), QStringLiteral("ts-1"));
    goToFrame(7);
    goToFrame(2);
    leaveByBack();
    ASSERT_EQ(views->finishes.size(), 1u);
    EXPECT_EQ(views->finishes.front().completionStatus(), ViewCompletionStatus::viewed);
    EXPECT_EQ(views->finishes.front().framesViewed(), 8);
}

TEST_F(EditorViewTrackingTest, AViewThatFailsToFinishStillLetsTheEditorGo)
{
    signIn(QStringLiteral("player-1"));
    openTeamPlay(QStringLiteral("team-1"), QStringLiteral("ts-1"));
    // Set after opening, so the view has started normally and the finish alone fails. The
    // navigation must follow all the same.
    views->failFinish = true;
    leaveByBack();
    ASSERT_EQ(views->finishes.size(), 1u);
    ASSERT_FALSE(host.navigations.empty());
    EXPECT_EQ(host.navigations.back(), QStringLiteral("leave /strategy-browser"));
}

struct UntrackedCase {
    // Becomes the last part of the gtest name, so it may hold only letters and digits and must
    // differ between cases.
    const char* name;
    std::optional<QString> user;
    std::optional<QString> teamId;
    std::optional<QString> teamStrategyId;
};

class EditorUntrackedTest : public EditorViewTrackingTest,
                            public ::testing::WithParamInterface<UntrackedCase> { };

TEST_P(EditorUntrackedTest, NoViewIsRecordedWithoutBothIdsOrAUser)
{
    const UntrackedCase& c = GetParam();
    signIn(c.user);
    StrategyEditorState& editor = openTeamPlay(c.teamId, c.teamStrategyId);
    // Having nothing to track must not keep the play from opening.
    EXPECT_EQ(editor.initializationState(), InitializationState::ready);
    EXPECT_FALSE(editor.viewTracking().tracking());
    leaveByBack();
    EXPECT_TRUE(views->starts.empty());
    EXPECT_TRUE(views->finishes.empty());
}

// Each case takes away one of the three values a view needs: the user, the team id or the team
// strategy id. An empty team id counts as a missing one.
INSTANTIATE_TEST_SUITE_P(Cases, EditorUntrackedTest,
    ::testing::Values(UntrackedCase { "SignedOut", std::nullopt, QStringLiteral("team-1"),
                          QStringLiteral("ts-1") },
        UntrackedCase {
            "NoTeamId", QStringLiteral("player-1"), std::nullopt, QStringLiteral("ts-1") },
        UntrackedCase {
            "EmptyTeamId", QStringLiteral("player-1"), QString(), QStringLiteral("ts-1") },
        UntrackedCase {
            "PlainPlay", QStringLiteral("player-1"), QStringLiteral("team-1"), std::nullopt }),
    [](const ::testing::TestParamInfo<UntrackedCase>& info) { return info.param.name; });

class EditorClarificationTest : public EditorViewTrackingTest,
                                public ::testing::WithParamInterface<bool> { };

// The parameter is the backend's answer to the flag. A refusal must leave the view as if nobody
// had asked: no text, no time and the status it had earned.
TEST_P(EditorClarificationTest, FlagsTheViewOnlyWhenTheBackendTookIt)
{
    const bool taken = GetParam();
    views->flagAnswer = taken;
    signIn(QStringLiteral("player-1"));
    StrategyEditorState& editor = openTeamPlay(QStringLiteral("team-1"), QStringLiteral("ts-1"));
    // Reaching the last frame earns the completed status, so the taken case also shows that
    // needing clarification outranks completion.
    goToFrame(9);
    const bool sent = await(
        editor.viewTracking().markNeedsClarification(QStringLiteral("Who covers the blind side?")));
    EXPECT_EQ(sent, taken);
    ASSERT_EQ(views->flagged.size(), 1u);
    EXPECT_EQ(views->flagged.front().first, views->starts.front().id());
    leaveByBack();
    ASSERT_EQ(views->finishes.size(), 1u);
    const TeamStrategyView& end = views->finishes.front();
    EXPECT_EQ(end.completionStatus(),
        taken ? ViewCompletionStatus::needsClarification : ViewCompletionStatus::completed);
    EXPECT_EQ(end.feedbackText().has_value(), taken);
    EXPECT_EQ(end.feedbackAt().has_value(), taken);
}

INSTANTIATE_TEST_SUITE_P(Answers, EditorClarificationTest, ::testing::Bool(),
    [](const ::testing::TestParamInfo<bool>& info) {
        return std::string(info.param ? "Taken" : "Refused");
    });

// An empty question reaches the recorder as no text at all. The view still ends as needing
// clarification, but without a feedback time.
TEST_F(EditorViewTrackingTest, AnEmptyQuestionFlagsWithoutText)
{
    signIn(QStringLiteral("player-1"));
    StrategyEditorState& editor = openTeamPlay(QStringLiteral("team-1"), QStringLiteral("ts-1"));
    EXPECT_TRUE(await(editor.viewTracking().markNeedsClarification(QString())));
    ASSERT_EQ(views->flagged.size(), 1u);
    EXPECT_FALSE(views->flagged.front().second);
    leaveByBack();
    ASSERT_EQ(views->finishes.size(), 1u);
    EXPECT_EQ(views->finishes.front().completionStatus(), ViewCompletionStatus::needsClarification);
    EXPECT_FALSE(views->finishes.front().feedbackAt());
}

TEST(EditorViewTrackingIds, TheRouteIdWinsElseATeamCopyNamesIt)
{
    struct Case {
        const char* name;
        std::optional<QString> route;
        const char* document;
        std::optional<QString> expected;
    };
    // A route id that is not empty wins even over a team copy's own id. Otherwise the flag must be
    // the JSON value true and the id a JSON string: the text "true" and the number 7 are both
    // turned down.
    const Case cases[] = {
        { "route id", QStringLiteral("ts-route"),
            R"({"metadata":{"isTeamCopy":true,"teamStrategyId":"ts-meta"}})",
            QStringLiteral("ts-route") },
        { "team copy", std::nullopt,
            R"({"metadata":{"isTeamCopy":true,"teamStrategyId":"ts-meta"}})",
            QStringLiteral("ts-meta") },
        { "empty route id", QString(),
            R"({"metadata":{"isTeamCopy":true,"teamStrategyId":"ts-meta"}})",
            QStringLiteral("ts-meta") },
        { "not a team copy", std::nullopt,
            R"({"metadata":{"isTeamCopy":false,"teamStrategyId":"ts-meta"}})", std::nullopt },
        { "flag as text", std::nullopt,
            R"({"metadata":{"isTeamCopy":"true","teamStrategyId":"ts-meta"}})", std::nullopt },
        { "id not text", std::nullopt, R"({"metadata":{"isTeamCopy":true,"teamStrategyId":7}})",
            std::nullopt },
        { "no metadata", std::nullopt, R"({"id":"x"})", std::nullopt },
        { "no document", std::nullopt, "", std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty text stands for having no document: its first character is the terminator, so
        // the function gets a null pointer instead of the address of an empty value.
        const Json document = *c.document ? Json::parse(c.document) : Json();
        EXPECT_EQ(trackedTeamStrategyId(c.route, *c.document ? &document : nullptr), c.expected);
    }
}

} // namespace
} // namespace velmora::testing
