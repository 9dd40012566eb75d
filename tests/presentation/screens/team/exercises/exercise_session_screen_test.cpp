#include "presentation/screens/team/exercises/exercise_session_screen.h"

#include "presentation/providers/team/study_world.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/navigator.h"
#include "presentation/widgets/team/exercises/exercise_board.h"
#include "presentation/widgets/team/exercises/exercise_step_view.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>

namespace velmora::testing {
namespace {

using namespace exercises;

class ExerciseSessionScreenTest : public StudyWorldTest {
protected:
    void TearDown() override
    {
        router.reset();
        host.reset();
        pump();
        StudyWorldTest::TearDown();
    }
    void open(const QString& location)
    {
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
        for (QPushButton* b : host->findChildren<QPushButton*>())
            if (b->text() == text && b->isVisible())
                return b;
        return nullptr;
    }
    void press(QWidget* target, QPointF at, QEvent::Type type, Qt::MouseButtons buttons)
    {
        QMouseEvent event(
            type, at, target->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
    // Lets the virtual clock run (lead-in, zoom, the coach's move) until `done` holds.
    template<typename F> bool runUntil(F done, int ms = 10000)
    {
        for (int waited = 0; waited < ms && !done(); waited += 20)
            pump();
        return done();
    }
    // Answers the step on screen the coach's way, on the board's answer layer once it is
    // there, and waits for the reveal.
    void answerRight()
    {
        auto* view = find<ExerciseStepView>();
        ASSERT_NE(view, nullptr);
        ExerciseBoard* board = view->board();
        ASSERT_TRUE(runUntil([board] { return board->inputLayer() != nullptr; }));
        QWidget* layer = board->inputLayer();
        const ExerciseStep step = *container().read(exerciseSessionProvider(planId)).current();
        const ExerciseTruth& truth = step.exercise.seed.truth;
        if (const auto* spot = std::get_if<PositionTruth>(&truth)) {
            const QPointF at = board->toWidget(spot->position);
            press(layer, at, QEvent::MouseButtonPress, Qt::LeftButton);
            press(layer, at, QEvent::MouseButtonRelease, Qt::NoButton);
        } else {
            const auto& points = std::get<PathTruth>(truth).points;
            press(layer, board->toWidget(points.front()), QEvent::MouseButtonPress, Qt::LeftButton);
            for (const Position& p : points)
                press(layer, board->toWidget(p), QEvent::MouseMove, Qt::LeftButton);
            press(layer, board->toWidget(points.back()), QEvent::MouseButtonRelease, Qt::NoButton);
        }
        pump();
        EXPECT_TRUE(runUntil([view] { return view->phase() == ExercisePhase::revealed; }));
    }

    std::unique_ptr<QWidget> host;
    std::unique_ptr<routing::AppRouter> router;
};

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
    useWorld(teamPlan({ planItem("s1", 0) }, TrainingPlanStatus::draft), { sharedPlay("s1") });
    open(QStringLiteral("/exercises/plan-1?from=planDetail"));
    ASSERT_NE(screen(), nullptr);
    EXPECT_EQ(screen()->source(), ExerciseSessionSource::planDetail);
    EXPECT_EQ(screen()->content(), ExerciseSessionScreen::Content::empty);
    QPushButton* back = button(QStringLiteral("Back to home"));
    ASSERT_NE(back, nullptr);
    back->click();
    pump();
    EXPECT_EQ(screen(), nullptr);
}

TEST_F(ExerciseSessionScreenTest, EachStepIsAnsweredOnTheBoardAndTheSittingEndsOnItsSummary)
{
    withSeeds = { 0 };
    useWorld(teamPlan({ planItem("s1", 0, "u1") }), { sharedPlay("s1") });
    store(PlanStudyProgress(PlanStudyProgress::Fields { .planId = planId,
        .teamId = QStringLiteral("team-1"),
        .completedStrategyIds = { "u1" },
        .totalItems = 1 }));
    open(QStringLiteral("/exercises/plan-1?from=home"));
    ASSERT_NE(screen(), nullptr);
    ASSERT_EQ(screen()->content(), ExerciseSessionScreen::Content::step);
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
        next->click();
        pump();
    }
    EXPECT_EQ(screen()->content(), ExerciseSessionScreen::Content::summary);
    const ExerciseSessionState state = container().read(exerciseSessionProvider(planId));
    EXPECT_EQ(state.countOf(), static_cast<int64_t>(total));
    EXPECT_EQ(backend->resultRows.size(), total);
    // Every question answered right moved up a box: nothing more is due, so no "Again".
    EXPECT_EQ(button(QStringLiteral("Again")), nullptr);
    EXPECT_NE(button(QStringLiteral("Back to home")), nullptr);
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
    for (QToolButton* b : host->findChildren<QToolButton*>())
        if (b->toolTip() == QStringLiteral("Close"))
            close = b;
    ASSERT_NE(close, nullptr);
    close->click();
    pump();
    EXPECT_EQ(screen(), nullptr);
    EXPECT_EQ(memories().size(), 1u);
}

} // namespace
} // namespace velmora::testing
