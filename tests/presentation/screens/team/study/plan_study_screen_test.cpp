/*
 * Runs the plan study screen from its overview through the feed of plays, the gate, the check's
 * questions and the summary. Tests set up a plan of three plays, open the screen directly or
 * through the router, and then press buttons or send keys while pump() moves the virtual clock.
 * Pages count from 0: the plays are 0 to 2, the gate is 3, and whatever follows the gate starts at
 * 4. Results are read from the screen's page list, the recorded view starts and finishes, the
 * stored progress and the celebrations queue.
 */
#include "presentation/screens/team/study/plan_study_screen.h"
#include "support/high_contrast_look.h"
#include "support/symbol_texts.h"

#include "presentation/widgets/foundation/busy_ring.h"
#include "presentation/widgets/widget_lookup.h"

#include "presentation/providers/team/study_world.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/navigator.h"
#include "presentation/widgets/team/exercises/board_answers.h"
#include "presentation/widgets/team/exercises/exercise_board.h"
#include "presentation/widgets/team/exercises/exercise_step_view.h"
#include "presentation/widgets/team/study/flow/study_flow_page.h"
#include "presentation/widgets/team/study/flow/study_flow_pages.h"
#include "presentation/widgets/team/study/study_feed_card.h"
#include "presentation/widgets/team/study/study_feed_pager.h"
#include "presentation/widgets/team/study/study_overview.h"

#include "data/providers/gamification/gamification_state.h"
#include "domain/services/gamification/achievement_definitions.h"

#include "core/analytics/analytics_service.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

namespace velmora::testing {
namespace {

// The window owns the screen, and `screen` is a plain pointer to it that is valid only while
// `host` lives. Tests using open() have no router; those that need the way back by key use
// openRouted().
class PlanStudyScreenTest : public StudyWorldTest {
protected:
    void TearDown() override
    {
        // The window goes first and the pump delivers what its widgets left behind, while the
        // router and the container they may still use exist. Only then do the router and the base
        // fixture go.
        host.reset();
        pump();
        router.reset();
        StudyWorldTest::TearDown();
    }
    // Three plays in one plain block: stops 1:s1 2:s2 3:s3 and the gate.
    void useThreePlays(std::optional<TeamRole> role = TeamRole::player)
    {
        // Each play is put in the backend under the id its plan item names, before the world is
        // built. The "s" ids name the plays and their recorded views, the "u" ids are those the
        // study progress is counted over.
        for (const char* id : { "s1", "s2", "s3" })
            backend->plays[QString::fromLatin1(id)] = movingPlay().play();
        useWorld(
            teamPlan({ planItem("s1", 0, "u1"), planItem("s2", 1, "u2"), planItem("s3", 2, "u3") }),
            { sharedPlay("s1"), sharedPlay("s2"), sharedPlay("s3") }, role);
    }
    void open(const QString& id = planId)
    {
        host = std::make_unique<QWidget>();
        host->resize(1280, 800);
        // Built without a route, so the parent window has to be given here; it also deletes the
        // screen. The size is set by hand because no layout or navigator does it.
        screen = new PlanStudyScreen(container(), nullptr, id, host.get());
        screen->resize(1280, 800);
        host->show();
        pump();
    }
    // The screen as the router shows it, where the leave keys are heard.
    void openRouted()
    {
        PlanStudyScreen::registerRoute();
        host = std::make_unique<QWidget>();
        host->resize(1280, 800);
        router = std::make_unique<routing::AppRouter>(container());
        router->navigator(host.get())->resize(1280, 800);
        host->show();
        router->go(QStringLiteral("/study/") + planId);
        pump();
        // The router creates the screen itself, so it is looked up in the window once the pump has
        // let the route be built.
        screen = findWidget<PlanStudyScreen>(host.get());
        ASSERT_NE(screen, nullptr);
    }
    // The default of 8 frames gives 160 ms, enough for a rebuild but not for a page turn. The 30
    // frames of turn() give 600 ms and so outlast the 400 ms of the animation.
    void pump(int frames = 8)
    {
        for (int i = 0; i < frames; ++i) {
            drainMicrotasks();
            scheduler().runFrame();
            scheduler().advance(std::chrono::milliseconds(20));
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        drainMicrotasks();
    }
    // The turn of a page runs 400 ms.
    void turn() { pump(30); }
    QAbstractButton* button(const QString& text) const
    {
        // Matches the tooltip as well, for buttons that show only an icon. Visibility is judged
        // relative to the window, so what a hidden page or view holds is passed over.
        for (auto* b : host->findChildren<QAbstractButton*>())
            if ((b->text() == text || b->toolTip() == text) && b->isVisibleTo(host.get()))
                return b;
        return nullptr;
    }
    bool shows(const QString& text) const
    {
        for (auto* l : host->findChildren<QLabel*>())
            if (l->text() == text && l->isVisibleTo(host.get()))
                return true;
        // A text may stand on a label or on a button, and both count as shown.
        return button(text) != nullptr;
    }
    void click(QAbstractButton* b)
    {
        // The null check lets tests pass the result of button() straight in. The pump afterwards
        // is too short for a page turn, so a click that turns the page needs turn() as well.
        ASSERT_NE(b, nullptr);
        b->click();
        pump();
    }
    void key(int code)
    {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
        // Sent straight to the screen, so the test does not depend on keyboard focus. sendEvent()
        // returns after the key was handled, which is why the event may live on the stack.
        QApplication::sendEvent(screen, &press);
        turn();
    }
    void watchAll()
    {
        auto session = container().notifier(studySessionProvider(planId));
        // One report for each of the three plays, by its index from 0, is enough to have it
        // counted as watched. settle() and the pump then let the progress be stored and the screen
        // rebuilt before a test looks.
        for (int64_t i = 0; i < 3; ++i)
            session->onKeyframeChanged(i, 3, 4);
        settle();
        pump();
    }

    std::unique_ptr<routing::AppRouter> router;
    std::unique_ptr<QWidget> host;
    PlanStudyScreen* screen = nullptr;
};

TEST_F(PlanStudyScreenTest, TheStudyRouteBuildsTheScreenNotItsPlainPage)
{
    useThreePlays();
    PlanStudyScreen::registerRoute();
    host = std::make_unique<QWidget>();
    host->resize(1280, 800);
    // A local router instead of the fixture's member, so it is destroyed at the end of this test,
    // before TearDown() runs.
    routing::AppRouter router(container());
    router.navigator(host.get())->resize(1280, 800);
    host->show();
    router.go(QStringLiteral("/study/") + planId);
    pump();
    PlanStudyScreen* shown = nullptr;
    for (QWidget* w : host->findChildren<QWidget*>())
        if (auto* s = dynamic_cast<PlanStudyScreen*>(w))
            shown = s;
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shows(QStringLiteral("Start")));
    // The window is dropped here, not in TearDown(), so that its widgets are gone before the local
    // router is.
    host.reset();
    pump();
}

TEST_F(PlanStudyScreenTest, TheScreenTurnsARingWhileThePlanLoads)
{
    useThreePlays();
    // Does not use open(), because its pump would already bring the plan in. The ring has to be
    // looked for between building the screen and the first pump.
    host = std::make_unique<QWidget>();
    host->resize(1280, 800);
    screen = new PlanStudyScreen(container(), nullptr, planId, host.get());
    screen->resize(1280, 800);
    host->show();
    auto* ring = findWidget<BusyRing>(screen);
    ASSERT_NE(ring, nullptr) << "the plan is read, not yet in";
    pump();
    EXPECT_EQ(findWidget<BusyRing>(screen), nullptr) << "gone once the plan is in";
}

TEST_F(PlanStudyScreenTest, AnUnknownPlanShowsPlanNotFoundWithBackToHome)
{
    useThreePlays();
    open(QStringLiteral("no-such-plan"));
    EXPECT_TRUE(shows(QStringLiteral("Plan Not Found")));
    ASSERT_NE(button(QStringLiteral("Back to home")), nullptr);
    EXPECT_EQ(button(QStringLiteral("Back to home"))->property("buttonKind").toString(),
        QStringLiteral("tonal"));
    EXPECT_EQ(test::symbolTextsUnder(*host), QStringList()) << "the book is an icon";
}

TEST_F(PlanStudyScreenTest, TheOverviewOpensTheFeedAndKeysTurnPagesButNotPastTheEnds)
{
    withSeeds = { 0, 1, 2 }; // watched plays wait for the check: no summary joins the feed
    useThreePlays();
    openRouted();
    EXPECT_FALSE(screen->feedOpen());
    EXPECT_TRUE(shows(QStringLiteral("Plan")));
    EXPECT_TRUE(shows(QStringLiteral("0 of 3 steps · then the check")));
    EXPECT_EQ(test::symbolTextsUnder(*host), QStringList()) << "the overview";
    click(button(QStringLiteral("Start")));
    ASSERT_TRUE(screen->feedOpen());
    EXPECT_EQ(test::symbolTextsUnder(*host), QStringList()) << "the feed, its card and arrows";
    // Three plays and the gate; neither questions nor a summary are in the list before the check.
    EXPECT_EQ(screen->pages().size(), 4u);
    EXPECT_EQ(screen->currentPage(), 0);
    EXPECT_EQ(views->startsOf(QStringLiteral("s1")), 1) << "the first play's view starts";
    key(Qt::Key_Up);
    EXPECT_EQ(screen->currentPage(), 0) << "Up on page 0";
    key(Qt::Key_Down);
    EXPECT_EQ(screen->currentPage(), 1);
    EXPECT_EQ(views->startsOf(QStringLiteral("s2")), 1);
    // Page 1 is reached by one turn, so the first play's view must have ended exactly once while
    // the second's has started once.
    ASSERT_EQ(views->finishesOf(QStringLiteral("s1")).size(), 1u) << "leaving a play ends its view";
    key(Qt::Key_PageDown);
    key(Qt::Key_Down);
    EXPECT_EQ(screen->currentPage(), 3);
    // Two more downward keys lead from page 1 to 3, and Page Down counts like Down. The page
    // itself is checked too, since the index alone would not tell a gate from a card.
    EXPECT_NE(dynamic_cast<StudyGatePage*>(screen->pager()->pageAt(3)), nullptr);
    key(Qt::Key_Down);
    EXPECT_EQ(screen->currentPage(), 3) << "Down on the last page";
    // A card two pages away builds nothing.
    EXPECT_EQ(screen->pager()->pageAt(0), nullptr);
    // Needs the routed screen. The first Escape may close only the feed; the screen has to stay,
    // with its overview showing again.
    key(Qt::Key_Escape);
    EXPECT_FALSE(screen->feedOpen()) << "back closes the feed first";
}

// With high contrast the overview's steps are the theme's cards, outlined in the study's own
// dark outline.
TEST_F(PlanStudyScreenTest, TheStepsAreOutlinedInHighContrastOnly)
{
    useThreePlays();
    openRouted();
    auto* step = host->findChild<QWidget*>(QStringLiteral("study-step-row"));
    ASSERT_NE(step, nullptr);
    const QColor outline = StudyFlowTheme::theme().scheme.outline;
    EXPECT_FALSE(outlinedIn(step, outline));
    // Contrast is switched on while the row already exists, and the same row is checked before and
    // after. The outline must therefore reach widgets already built, not just new ones.
    const ScopedContrast scoped(true);
    EXPECT_TRUE(outlinedIn(step, outline));
}

TEST_F(PlanStudyScreenTest, ClosingTheFeedOnAPlayFinishesItsView)
{
    useThreePlays();
    open();
    click(button(QStringLiteral("Start")));
    ASSERT_TRUE(screen->feedOpen());
    auto* card = dynamic_cast<StudyFeedCard*>(screen->pager()->pageAt(0));
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->inputs().isCurrent);
    // The next card is built ahead and marked as a neighbour. Only the current one may count as
    // being viewed, so closing the feed here ends the view of the first play.
    auto* next = dynamic_cast<StudyFeedCard*>(screen->pager()->pageAt(1));
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->inputs().isNeighbour);
    click(button(QStringLiteral("Back to the session")));
    EXPECT_FALSE(screen->feedOpen());
    EXPECT_EQ(views->finishesOf(QStringLiteral("s1")).size(), 1u);
}

TEST_F(PlanStudyScreenTest, ResumeLandsOnTheFirstUnwatchedStep)
{
    useThreePlays();
    open();
    auto session = container().notifier(studySessionProvider(planId));
    // Only the play at index 0 is reported. Labels count steps from 1 and pages count from 0, so
    // "step 2" on the button leads to page 1.
    session->onKeyframeChanged(0, 3, 4);
    settle();
    pump();
    click(button(QStringLiteral("Resume · step 2")));
    EXPECT_EQ(screen->currentPage(), 1);
}

TEST_F(PlanStudyScreenTest, TheGateOpensOnceEveryPlayIsWatchedAndTheCheckRunsInTheFeed)
{
    withSeeds = { 0, 1, 2 };
    useThreePlays(TeamRole::coach);
    open();
    watchAll();
    EXPECT_TRUE(shows(QStringLiteral("Check to do")));
    // Page 3 is the gate, right after plays 0 to 2. The feed is opened there directly, without
    // turning through the plays.
    screen->openFeed(3);
    pump();
    EXPECT_TRUE(shows(QStringLiteral("Time for the check")));
    ASSERT_NE(button(QStringLiteral("Skip the check (coach)")), nullptr);
    EXPECT_EQ(button(QStringLiteral("Skip the check (coach)"))->property("buttonKind"), "text");
    click(button(QStringLiteral("Start the check")));
    turn();
    ASSERT_GT(screen->pages().size(), 4u);
    EXPECT_EQ(screen->currentPage(), 4) << "the first question";
    EXPECT_NE(dynamic_cast<ExerciseStepView*>(screen->pager()->pageAt(4)), nullptr);
    // The question is still unanswered here, and neither direction may leave it: Down would skip
    // it and Up would go back to the gate.
    key(Qt::Key_Down);
    EXPECT_EQ(screen->currentPage(), 4) << "a question ignores keys";
    key(Qt::Key_Up);
    EXPECT_EQ(screen->currentPage(), 4);
}

// Three plays and the gate are pages 0 to 3; a check of three questions adds pages 4 to 6,
// each moved on only by its own "Next"; after the last answer the questions give way to the
// summary, which stands on page 4.
TEST_F(PlanStudyScreenTest, TheQuestionsOfACheckOfThreeFollowTheStopsAndGiveWayToTheSummary)
{
    withSeeds = { 0, 1, 2 };
    useThreePlays();
    open();
    watchAll();
    screen->openFeed(3);
    pump();
    click(button(QStringLiteral("Start the check")));
    turn();
    // A copy of the session as the check starts. Its list of steps is used to answer all three
    // questions while the live state moves on.
    const ExerciseSessionState check = container().read(exerciseSessionProvider(planId));
    ASSERT_EQ(check.steps.size(), 3u);
    // Plays 0 to 2, the gate on 3 and questions on 4 to 6 make seven pages.
    ASSERT_EQ(screen->pages().size(), 7u);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        ASSERT_EQ(screen->currentPage(), 4 + k);
        EXPECT_EQ(
            screen->pages()[std::size_t(4 + k)], (StudyFeedPage { StudyFeedPage::Kind::check, k }));
        auto* question = dynamic_cast<ExerciseStepView*>(screen->pager()->pageAt(4 + k));
        ASSERT_NE(question, nullptr);
        ExerciseBoard* board = question->board();
        // One frame at a time, so the wait ends as soon as the layer is there; 200 frames of 20 ms
        // allow 4 s of virtual time. If it never comes, the answer below fails the test rather
        // than the loop running on.
        for (int i = 0; i < 200 && !board->inputLayer(); ++i)
            pump(1);
        ASSERT_TRUE(answerOnBoard(board, check.steps[std::size_t(k)].exercise));
        for (int i = 0; i < 200 && question->phase() != ExercisePhase::revealed; ++i)
            pump(1);
        ASSERT_EQ(question->phase(), ExercisePhase::revealed);
        key(Qt::Key_Down);
        EXPECT_EQ(screen->currentPage(), 4 + k) << "only the question's own next moves on";
        QAbstractButton* next = nullptr;
        // Searched within this question and not the whole window, because the pager builds
        // neighbouring pages too and another question may hold a button of the same text.
        for (auto* b : question->findChildren<QAbstractButton*>())
            if (b->isVisibleTo(question)
                && (b->text() == QStringLiteral("Next") || b->text() == QStringLiteral("Finish")))
                next = b;
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->text(), k == 2 ? QStringLiteral("Finish") : QStringLiteral("Next"));
        if (k < 2) {
            click(next);
            turn();
            continue;
        }
        // The turn goes to page 7 and, landed there within the same frame, on to page 4.
        next->click();
        // Both conditions are needed: page 4 was also the first question, so only the list shrunk
        // from seven pages to five shows that the questions are gone and the summary stands there.
        for (int i = 0; i < 400 && !(screen->pages().size() == 5u && screen->currentPage() == 4);
             ++i)
            pump(1);
    }
    turn();
    EXPECT_EQ(progress().standingOver({ "u1", "u2", "u3" }).stage, StudyStage::finished);
    ASSERT_EQ(screen->pages().size(), 5u);
    EXPECT_EQ(screen->currentPage(), 4);
    EXPECT_EQ(screen->pages()[4], (StudyFeedPage { StudyFeedPage::Kind::summary, 0 }));
    EXPECT_TRUE(shows(QStringLiteral("Ready for the session")));
}

TEST_F(PlanStudyScreenTest, ACoachSkipsTheCheckToTheSummary)
{
    withSeeds = { 0, 1, 2 };
    useThreePlays(TeamRole::coach);
    open();
    watchAll();
    screen->openFeed(3);
    pump();
    click(button(QStringLiteral("Skip the check (coach)")));
    turn();
    // No question was answered, yet the study must count as finished over all three plays, just as
    // after a completed check.
    EXPECT_EQ(progress().standingOver({ "u1", "u2", "u3" }).stage, StudyStage::finished);
    ASSERT_EQ(screen->pages().size(), 5u);
    EXPECT_EQ(screen->currentPage(), 4);
    EXPECT_TRUE(shows(QStringLiteral("Ready for the session")));
    EXPECT_TRUE(shows(QStringLiteral("Every step seen")));
    click(button(QStringLiteral("Back to the session")));
    EXPECT_FALSE(screen->feedOpen());
    // Back on the overview, the button no longer offers to start or resume, since the study is
    // finished.
    EXPECT_TRUE(shows(QStringLiteral("Go through it again")));
}

// The plan's completion fetches the profile after the last answer: achievements it queues once
// the summary shows are shown there too, and none is taken off the queue elsewhere in the feed.
TEST_F(PlanStudyScreenTest, AchievementsComingInOnTheSummaryAreShownThere)
{
    withSeeds = { 0, 1, 2 };
    useThreePlays(TeamRole::coach);
    open();
    watchAll();
    screen->openFeed(3);
    pump();
    const auto queue = [this] { return container().read(pendingCelebrationsProvider).size(); };
    const gamification::AchievementDefinition first
        = gamification::achievementDefinitions().front();
    // Queued while the gate is showing, which must leave it waiting; it is taken only once the
    // summary on page 4 is reached.
    container().notifier(pendingCelebrationsProvider)->add({ first });
    pump();
    EXPECT_EQ(queue(), 1u) << "the gate shows none";
    click(button(QStringLiteral("Skip the check (coach)")));
    turn();
    ASSERT_EQ(screen->currentPage(), 4);
    EXPECT_EQ(queue(), 0u) << "landing on the summary shows what waits";
    // The summary is already on screen this time, so no landing triggers the showing: the page has
    // to notice the queue growing by itself.
    container().notifier(pendingCelebrationsProvider)->add({ first });
    pump();
    EXPECT_EQ(queue(), 0u) << "one that comes in later too";
}

TEST_F(PlanStudyScreenTest, StudyOpenedIsSentOnceWhateverThePagesDo)
{
    // Shared between the test and the sink, so that the count stays valid for as long as a copy of
    // the sink exists.
    auto opened = std::make_shared<int>(0);
    const AnalyticsSink previous = setAnalyticsSink([opened](const AnalyticsEvent& event) {
        if (event.name == QStringLiteral("study_opened"))
            ++*opened;
    });
    useThreePlays();
    openRouted();
    click(button(QStringLiteral("Start")));
    key(Qt::Key_Down);
    key(Qt::Key_Escape);
    // Opened again after Escape closed the feed. Neither this, the page turn nor the closing may
    // send the event a second time.
    screen->openFeed(0);
    turn();
    // The sink serves the whole process, so the earlier one is put back before the check and later
    // tests do not report into this counter.
    setAnalyticsSink(previous);
    EXPECT_EQ(*opened, 1);
}

TEST_F(PlanStudyScreenTest, APlayerHasNoSkip)
{
    withSeeds = { 0, 1, 2 };
    useThreePlays(TeamRole::player);
    open();
    watchAll();
    screen->openFeed(3);
    pump();
    // Checked first to show that the gate is really up; otherwise the missing skip button would
    // prove nothing.
    EXPECT_TRUE(shows(QStringLiteral("Start the check")));
    EXPECT_EQ(button(QStringLiteral("Skip the check (coach)")), nullptr);
}

} // namespace
} // namespace velmora::testing
