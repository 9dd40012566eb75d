/*
 * Runs the exercise session screen behind the app's router, in the world StudyWorldTest sets up
 * and on a virtual clock. A test first fills that world with a plan, its shared plays and any
 * study progress, then open() routes to a location and the screen shows one of its contents:
 * loading, empty, step or summary. Steps are answered through the board's own input layer and
 * moved on with the screen's buttons. What the sitting did is read back from the same container,
 * the backend or the stored memories. Time moves only when pump() runs, so a check made without it
 * sees the state before the click.
 */
#include "presentation/screens/team/exercises/exercise_session_screen.h"
#include "support/symbol_texts.h"

#include "presentation/providers/team/study/plan_study_providers.h"
#include "presentation/providers/team/study_world.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/navigator.h"
#include "presentation/widgets/foundation/busy_ring.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/team/exercises/exercise_board.h"
#include "presentation/widgets/team/exercises/exercise_step_view.h"

#include "presentation/widgets/team/exercises/board_answers.h"

#include "data/providers/gamification/gamification_state.h"
#include "domain/services/gamification/achievement_definitions.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>

namespace velmora::testing {
namespace {

using namespace exercises;

// Holds one window and one router per test. Widgets are looked up afresh through find() and
// button() after a change, because a step or the whole screen may have been replaced meanwhile.
class ExerciseSessionScreenTest : public StudyWorldTest {
protected:
    void TearDown() override
    {
        // The router goes before the window its navigator was made for. The pump then delivers the
        // deletes still waiting, and it has to run before the base TearDown because it uses the
        // fixture's scheduler.
        router.reset();
        host.reset();
        pump();
        StudyWorldTest::TearDown();
    }
    void open(const QString& location)
    {
        // The route is registered before the router is asked to go there. The window is shown as
        // well, since button() accepts only widgets that are really visible, which in Qt needs
        // every parent shown too.
        ExerciseSessionScreen::registerRoute();
        host = std::make_unique<QWidget>();
        host->resize(1280, 800);
        router = std::make_unique<routing::AppRouter>(container());
        router->navigator(host.get())->resize(1280, 800);
        host->show();
        router->go(location);
        pump();
    }
    void pump()
    {
        // One pass handles microtasks, a frame, 20 ms of virtual time, Qt's events and deferred
        // deletes. Work done in one stage often starts work for another, so eight passes are made,
        // 160 ms in all. Deferred deletes are sent by hand because processEvents() alone does not
        // deliver them here, and without that a closed screen would still be found.
        for (int i = 0; i < 8; ++i) {
            drainMicrotasks();
            scheduler().runFrame();
            scheduler().advance(std::chrono::milliseconds(20));
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        drainMicrotasks();
    }
    // The widgets here declare no meta-object of their own: found by their C++ type.
    template<typename W> W* find() const
    {
        // Before open() there is no window, and the answer is then null like that for a missing
        // widget. Hidden widgets are found too, unlike with button().
        if (!host)
            return nullptr;
        for (QWidget* widget : host->findChildren<QWidget*>())
            if (auto* found = dynamic_cast<W*>(widget))
                return found;
        return nullptr;
    }
    ExerciseSessionScreen* screen() const { return find<ExerciseSessionScreen>(); }
    QPushButton* button(const QString& text) const
    {
        // The text must match in full and the button must be visible, so one left hidden by
        // another view does not count. Needs open() first, as the window is not checked.
        for (QPushButton* b : host->findChildren<QPushButton*>())
            if (b->text() == text && b->isVisible())
                return b;
        return nullptr;
    }
    // Lets the virtual clock run (lead-in, zoom, the coach's move) until `done` holds.
    template<typename F> bool runUntil(F done, int ms = 10000)
    {
        // Each round counts 20 towards the limit, so the default 10000 allows 500 pumps. The
        // condition is tested before the first pump, so one that already holds costs no time, and
        // once more at the end for the result.
        for (int waited = 0; waited < ms && !done(); waited += 20)
            pump();
        return done();
    }
    // Answers the step on screen the coach's way, on the board's answer layer once it is
    // there, and waits for the reveal.
    void answerRight()
    {
        auto* view = find<ExerciseStepView>();
        // A failed ASSERT leaves only this helper, not the test that called it; the test's own
        // checks after the call still run.
        ASSERT_NE(view, nullptr);
        ExerciseBoard* board = view->board();
        // The input layer is missing while the step leads in, and there is nothing to answer on
        // until it exists.
        ASSERT_TRUE(runUntil([board] { return board->inputLayer() != nullptr; }));
        // Copied out before answering, since the answer changes the session's state. It needs a
        // current step, so this must not be called on the summary.
        const ExerciseStep step = *container().read(exerciseSessionProvider(planId)).current();
        ASSERT_TRUE(answerOnBoard(board, step.exercise));
        pump();
        EXPECT_TRUE(runUntil([view] { return view->phase() == ExercisePhase::revealed; }));
    }

    // A sitting of the one play already studied, on its first step.
    void startOneStep()
    {
        withSeeds = { 0 };
        useWorld(teamPlan({ planItem("s1", 0, "u1") }), { sharedPlay("s1") });
        // The completed id is the "u1" given to the plan item, not the play's "s1". That match is
        // what makes the play count as studied and gives the session something to ask.
        store(PlanStudyProgress(PlanStudyProgress::Fields { .planId = planId,
            .teamId = QStringLiteral("team-1"),
            .completedStrategyIds = { "u1" },
            .totalItems = 1 }));
        open(QStringLiteral("/exercises/plan-1?from=home"));
        ASSERT_NE(screen(), nullptr);
        ASSERT_EQ(screen()->content(), ExerciseSessionScreen::Content::step);
    }

    // Declared before the router so that the router is destroyed first, the same order TearDown()
    // keeps.
    std::unique_ptr<QWidget> host;
    std::unique_ptr<routing::AppRouter> router;
};

// The match is exact and minds case: "studyCheck" is recognised while "studycheck" falls back to
// home, as does a query without the value.
TEST(ExerciseSessionSourceTest, TheQueryNamesTheSourceExactly)
{
    struct Case {
        std::optional<QString> text;
        ExerciseSessionSource source;
    };
    const Case cases[] = {
        { QStringLiteral("planDetail"), ExerciseSessionSource::planDetail },
        { QStringLiteral("studyCheck"), ExerciseSessionSource::studyCheck },
        { QStringLiteral("home"), ExerciseSessionSource::home },
        { QStringLiteral("studycheck"), ExerciseSessionSource::home },
        { QString(), ExerciseSessionSource::home },
        { std::nullopt, ExerciseSessionSource::home },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExerciseSessionScreen::sourceFrom(c.text), c.source)
            << c.text.value_or("none").toStdString();
}

TEST_F(ExerciseSessionScreenTest, APlanWithNothingToAskOffersTheWayBack)
{
    // A draft plan whose item has no third argument and no progress stored: the session is planned
    // but has no steps, which must give the empty content and not an endless ring.
    useWorld(teamPlan({ planItem("s1", 0) }, TrainingPlanStatus::draft), { sharedPlay("s1") });
    open(QStringLiteral("/exercises/plan-1?from=planDetail"));
    ASSERT_NE(screen(), nullptr);
    EXPECT_EQ(screen()->source(), ExerciseSessionSource::planDetail);
    EXPECT_EQ(screen()->content(), ExerciseSessionScreen::Content::empty);
    auto* icon = find<IconLabel>();
    ASSERT_NE(icon, nullptr) << "the empty view has its mark";
    EXPECT_EQ(icon->sizeHint(), QSize(48, 48));
    EXPECT_EQ(icon->codePoint(), rounded(ShellIcons::sports)) << "the rounded sports icon";
    QPushButton* back = button(QStringLiteral("Back to home"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->property("buttonKind").toString(), QStringLiteral("tonal"));
    back->click();
    pump();
    // screen() searches the window again, so null means that the widget is gone from the tree and
    // not merely hidden.
    EXPECT_EQ(screen(), nullptr);
}

// A plan that cannot be planned (gone) keeps the ring turning in the middle; close still leaves.
TEST_F(ExerciseSessionScreenTest, APlanThatCannotBePlannedKeepsItsRingAndCloseLeaves)
{
    useWorld(teamPlan({ planItem("s1", 0) }, TrainingPlanStatus::published), { sharedPlay("s1") });
    open(QStringLiteral("/exercises/no-such-plan"));
    ASSERT_NE(screen(), nullptr);
    EXPECT_EQ(screen()->content(), ExerciseSessionScreen::Content::loading);
    auto* ring = find<BusyRing>();
    ASSERT_NE(ring, nullptr) << "not a blank screen";
    EXPECT_TRUE(ring->isVisible());
    EXPECT_TRUE(ring->isTurning());
    // The ring's centre is mapped into the screen's coordinates, since its own position is
    // relative to its parent. On a screen of 1280 by 800 it should lie near (640, 400); the 2
    // pixels allow for rounding.
    const QPoint middle = ring->mapTo(screen(), ring->rect().center());
    EXPECT_NEAR(middle.x(), screen()->width() / 2, 2);
    EXPECT_NEAR(middle.y(), screen()->height() / 2, 2);
    auto* close = host->findChild<QToolButton*>();
    ASSERT_NE(close, nullptr);
    EXPECT_FALSE(close->icon().isNull()) << "the close icon";
    EXPECT_EQ(test::symbolTextsUnder(*host), QStringList());
    close->click();
    pump();
    EXPECT_EQ(screen(), nullptr);
}

TEST_F(ExerciseSessionScreenTest, EachStepIsAnsweredOnTheBoardAndTheSittingEndsOnItsSummary)
{
    startOneStep();
    // Taken once at the start, as the number of steps decides which of them is the last. With a
    // total of 1 the first step already shows "Finish".
    const std::size_t total = container().read(exerciseSessionProvider(planId)).steps.size();
    ASSERT_GE(total, 1u);
    for (std::size_t i = 0; i < total; ++i) {
        answerRight();
        EXPECT_EQ(find<ExerciseStepView>()->phase(), ExercisePhase::revealed);
        // The revealed step offers the play's questions to the coach.
        QPushButton* ask = button(QStringLiteral("Ask the coach"));
        ASSERT_NE(ask, nullptr) << i;
        EXPECT_TRUE(ask->isEnabled()) << i;
        QPushButton* next
            = button(i + 1 == total ? QStringLiteral("Finish") : QStringLiteral("Next"));
        ASSERT_NE(next, nullptr) << i;
        EXPECT_EQ(ask->property("buttonKind").toString(), "text") << i;
        EXPECT_EQ(next->property("buttonKind").toString(), "filled") << i;
        next->click();
        pump();
    }
    EXPECT_EQ(screen()->content(), ExerciseSessionScreen::Content::summary);
    const ExerciseSessionState state = container().read(exerciseSessionProvider(planId));
    EXPECT_EQ(state.countOf(), static_cast<int64_t>(total));
    // One row per answered step must have reached the backend, so an answer sent twice or lost
    // shows up here.
    EXPECT_EQ(backend->resultRows.size(), total);
    // Every question answered right moved up a box: nothing more is due, so no "Again".
    EXPECT_EQ(button(QStringLiteral("Again")), nullptr);
    EXPECT_NE(button(QStringLiteral("Back to home")), nullptr);

    // One falls due again: the summary offers "Again", which plans a fresh sitting from the
    // same place.
    storeMemory(memoryOf(QStringLiteral("u1"), ExerciseKind::nextPosition, 0,
        DateTime::fromMillisecondsSinceEpoch(
            DateTime::now().microsecondsSinceEpoch / 1000 - 3600LL * 1000)));
    // The memory was stored behind the providers, so both are made to read again: the memories
    // themselves and what is due from them. It was dated one hour before now, 3600 * 1000 ms, and
    // so is already due.
    container().invalidate(exerciseMemoriesProvider(planId));
    container().invalidate(exercisesDueProvider(planId));
    ASSERT_TRUE(runUntil([this] { return button(QStringLiteral("Again")) != nullptr; }));
    EXPECT_EQ(screen()->content(), ExerciseSessionScreen::Content::summary);
    EXPECT_EQ(button(QStringLiteral("Again"))->property("buttonKind").toString(), "text");
    EXPECT_EQ(button(QStringLiteral("Back to home"))->property("buttonKind").toString(), "filled");
    button(QStringLiteral("Again"))->click();
    ASSERT_TRUE(
        runUntil([this] { return screen()->content() == ExerciseSessionScreen::Content::step; }));
    // The fresh sitting must not carry anything over: it starts at index 0 with no results, though
    // the finished one belonged to the same plan.
    const ExerciseSessionState again = container().read(exerciseSessionProvider(planId));
    EXPECT_EQ(again.index, 0);
    EXPECT_TRUE(again.results.empty());
    EXPECT_EQ(again.source, ExerciseSessionSource::home);
}

// The last step's "Finish" after a right answer shows what the profile refresh queued, one
// dialog after another.
// The step's board keeps 16:9 at most, centred on the dark surface; a narrower screen gives it
// the whole width.
TEST_F(ExerciseSessionScreenTest, TheStepsBoardIsASixteenByNineBoxInTheMiddle)
{
    startOneStep();
    struct Case {
        QSize screen;
        QRect board;
    };
    // At a height of 1000 the 16:9 width is 1777.8, rounded to 1778, which leaves (2400 - 1778) /
    // 2 = 311 on the left. A screen 1000 wide cannot hold 1778, so there the box fills the whole
    // width and height.
    for (const Case& c : { Case { { 2400, 1000 }, { 311, 0, 1778, 1000 } },
             Case { { 1000, 1000 }, { 0, 0, 1000, 1000 } } }) {
        SCOPED_TRACE(c.screen.width());
        host->resize(c.screen);
        router->navigator(host.get())->resize(c.screen);
        pump();
        ASSERT_EQ(screen()->size(), c.screen);
        auto* view = find<ExerciseStepView>();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(QRect(view->mapTo(screen(), QPoint()), view->size()), c.board);
        // The screen's own surface shows beside the box.
        if (c.board.x() > 0) {
            const QImage shot = screen()->grab().toImage();
            // Samples halfway across the left margin, at x = 311 / 2 = 155 and half the height.
            // The narrow case has no margin to sample and skips this.
            EXPECT_EQ(shot.pixelColor(c.board.x() / 2, c.screen.height() / 2).rgb(),
                QColor::fromRgba(0xFF1A1A2E).rgb());
        }
    }
}

// Turning the study view while a step is shown turns that step's board, without a fresh step.
TEST_F(ExerciseSessionScreenTest, TheStepsBoardFollowsTheTurnedView)
{
    startOneStep();
    auto* view = find<ExerciseStepView>();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->board()->turned());
    container().notifier(studyViewTurnedProvider)->toggle();
    pump();
    // Comparing the pointers proves that the view was kept; a rebuilt step would also show a
    // turned board but lose its progress.
    EXPECT_EQ(find<ExerciseStepView>(), view) << "the same step's view";
    EXPECT_TRUE(view->board()->turned());
}

TEST_F(ExerciseSessionScreenTest, FinishingWithARightAnswerShowsTheCelebrations)
{
    withSeeds = { 0 };
    useWorld(teamPlan({ planItem("s1", 0, "u1") }), { sharedPlay("s1") });
    store(PlanStudyProgress(PlanStudyProgress::Fields {
        .planId = planId, .completedStrategyIds = { "u1" }, .totalItems = 1 }));
    open(QStringLiteral("/exercises/plan-1?from=home"));
    ASSERT_NE(screen(), nullptr);
    const std::size_t total = container().read(exerciseSessionProvider(planId)).steps.size();
    ASSERT_GE(total, 1u);
    // Read from the container at each call, so the same lambda gives the length before and after
    // "Finish".
    const auto queued = [this] { return container().read(pendingCelebrationsProvider).size(); };
    const std::vector<gamification::AchievementDefinition>& all
        = gamification::achievementDefinitions();
    ASSERT_GE(all.size(), 2u);
    for (std::size_t i = 0; i < total; ++i) {
        answerRight();
        if (i + 1 == total) {
            // Queued by hand after the last answer but before "Finish". The pump that follows
            // gives the screen its chance to show them too early, and the length must stay 2.
            container().notifier(pendingCelebrationsProvider)->add({ all[0], all[1] });
            pump();
            EXPECT_EQ(queued(), 2u) << "nothing is shown before the end";
        }
        QPushButton* next
            = button(i + 1 == total ? QStringLiteral("Finish") : QStringLiteral("Next"));
        ASSERT_NE(next, nullptr) << i;
        next->click();
        pump();
    }
    // The dialogs come one after another, so the queue empties over several pumps; a single check
    // right after the click could still find one waiting.
    ASSERT_TRUE(runUntil([&queued] { return queued() == 0; }));
    EXPECT_EQ(screen()->content(), ExerciseSessionScreen::Content::summary);
}

TEST_F(ExerciseSessionScreenTest, ClosingMidSessionKeepsTheAnswersGiven)
{
    withSeeds = { 0 };
    useWorld(teamPlan({ planItem("s1", 0, "u1") }), { sharedPlay("s1") });
    store(PlanStudyProgress(
        PlanStudyProgress::Fields { .planId = planId, .completedStrategyIds = { "u1" } }));
    open(QStringLiteral("/exercises/plan-1"));
    ASSERT_NE(screen(), nullptr);
    answerRight();
    QToolButton* close = nullptr;
    // Picked by tooltip, since a step may show other tool buttons and these carry icons rather
    // than text.
    for (QToolButton* b : host->findChildren<QToolButton*>())
        if (b->toolTip() == QStringLiteral("Close"))
            close = b;
    ASSERT_NE(close, nullptr);
    close->click();
    pump();
    EXPECT_EQ(screen(), nullptr);
    // The step was answered but "Next" never clicked, so the answer's memory must not depend on
    // moving on or on reaching the summary.
    EXPECT_EQ(memories().size(), 1u);
}

} // namespace
} // namespace velmora::testing
