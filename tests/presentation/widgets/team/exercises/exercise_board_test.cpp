#include "core/network/error_text.h"
#include "presentation/painting/study_board_layout.h"
#include "presentation/widgets/foundation/lines_label.h"
#include "presentation/widgets/foundation/one_line_label.h"
#include "presentation/widgets/player/strategy_player.h"
#include "presentation/widgets/team/exercises/exercise_board.h"
#include "presentation/widgets/team/exercises/exercise_input_layer.h"
#include "presentation/widgets/team/exercises/exercise_overlay_painter.h"
#include "presentation/widgets/team/exercises/exercise_step_view.h"

#include "domain/services/exercises/exercise_fixtures.h"

#include "activities/bootstrap.h"
#include "activities/core/activity_registry.h"

#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "support/touch_screens.h"
#include "support/window_pixels.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointingDevice>
#include <QPushButton>
#include <QTouchEvent>

#include <gtest/gtest.h>

#include <stdexcept>

namespace velmora::testing {
namespace {

using namespace exercises;
using exercises::testing::PlayBuilder;

TEST(StudyBoardLayoutTest, InsetsKeepTheBandsClear)
{
    struct Case {
        bool legend;
        bool notes;
        double compactBottom;
        double regularBottom;
    };
    const Case cases[] = {
        { false, false, 48, 48 },
        { true, false, 130, 130 },
        { false, true, 151, 170 },
        { true, true, 185, 204 },
    };
    const QMarginsF padding(1, 2, 3, 4);
    for (const Case& c : cases) {
        for (const bool chapter : { false, true }) {
            SCOPED_TRACE(::testing::Message() << c.legend << c.notes << chapter);
            const QMarginsF compact
                = StudyBoardLayout::safeInsets(true, c.legend, c.notes, padding, chapter);
            const QMarginsF regular
                = StudyBoardLayout::safeInsets(false, c.legend, c.notes, padding, chapter);
            EXPECT_EQ(compact.bottom(), 4 + c.compactBottom);
            EXPECT_EQ(regular.bottom(), 4 + c.regularBottom);
            EXPECT_EQ(regular.top(), 2 + 124 + (chapter ? 18 : 0));
            EXPECT_EQ(regular.left(), 1);
            EXPECT_EQ(regular.right(), 3 + 72);
        }
    }
}

TEST(StudyBoardLayoutTest, TheBoardIsAtMostSixteenByNine)
{
    EXPECT_EQ(StudyBoardLayout::boardSize({ 2000, 900 }), QSizeF(1600, 900));
    EXPECT_EQ(StudyBoardLayout::boardSize({ 1600, 900 }), QSizeF(1600, 900));
    EXPECT_EQ(StudyBoardLayout::boardSize({ 1000, 900 }), QSizeF(1000, 900));
}

// A screen that is the canvas: 1000 x 700 canvas pixels shown 1:1.
ExerciseInputLayer::Config plainConfig(ExerciseInputMode mode)
{
    ExerciseInputLayer::Config config;
    config.view = PlaybackViewBox { QPointF(500, 350), 1.0, 0.0, QPointF(500, 350) };
    config.canvasSize = QSizeF(1000, 700);
    config.mode = mode;
    return config;
}

class InputLayerTest : public ::testing::Test {
protected:
    void make(ExerciseInputLayer::Config config)
    {
        layer = std::make_unique<ExerciseInputLayer>(std::move(config));
        layer->resize(1000, 700);
        layer->setOnAnswer([this](ExerciseAnswer a) { answers.push_back(std::move(a)); });
        layer->setOnStrokeRejected([this] { ++rejected; });
    }
    void mouse(QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
    {
        QMouseEvent event(
            type, at, layer->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(layer.get(), &event);
    }
    void touch(QEvent::Type type, int id, QEventPoint::State state, QPointF at)
    {
        static const QPointingDevice* const device
            = test::newTouchScreen(QStringLiteral("board test touch"), 7);
        QTouchEvent event(
            type, device, Qt::NoModifier, { QEventPoint(id, state, at, layer->mapToGlobal(at)) });
        QApplication::sendEvent(layer.get(), &event);
    }

    std::unique_ptr<ExerciseInputLayer> layer;
    std::vector<ExerciseAnswer> answers;
    int rejected = 0;
};

TEST_F(InputLayerTest, ReachIsAtLeast24PixelsAndGrowsWithTheBody)
{
    auto config = plainConfig(ExerciseInputMode::tap);
    make(config);
    EXPECT_EQ(layer->reach(), 24.0);
    config.bodyRadius = 20;
    config.view.scale = 2;
    make(config);
    EXPECT_EQ(layer->reach(), 72.0);
}

TEST_F(InputLayerTest, GhostsAreTakenWithinReachAndTheLaterWinsATie)
{
    auto config = plainConfig(ExerciseInputMode::pickGhost);
    config.choices = { Position(0.3, 0.5), Position(0.34, 0.5) }; // x 300 and 340
    make(config);
    mouse(QEvent::MouseButtonPress, QPointF(300, 300), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, QPointF(300, 300), Qt::NoButton); // 50 px away
    EXPECT_TRUE(answers.empty());
    mouse(QEvent::MouseButtonPress, QPointF(320, 350), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, QPointF(320, 350), Qt::NoButton); // 20 px from each
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], ExerciseAnswer(TapAnswer { Position(0.34, 0.5) }));
}

TEST_F(InputLayerTest, ATapCountsWhereItIsReleasedClampedToTheField)
{
    auto config = plainConfig(ExerciseInputMode::tap);
    config.positionBounds = QRectF(0.1, 0.1, 0.8, 0.8);
    make(config);
    mouse(QEvent::MouseButtonPress, QPointF(500, 350), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, QPointF(10, 350), Qt::NoButton);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], ExerciseAnswer(TapAnswer { Position(0.1, 0.5) }));
}

TEST_F(InputLayerTest, ARunMustStartAtTheLitPlayer)
{
    auto config = plainConfig(ExerciseInputMode::stroke);
    config.subjectPosition = Position(0.5, 0.5);
    make(config);
    // Away from the lit player: cleared, reported once.
    mouse(QEvent::MouseButtonPress, QPointF(700, 350), Qt::LeftButton);
    mouse(QEvent::MouseMove, QPointF(720, 350), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, QPointF(740, 350), Qt::NoButton);
    EXPECT_EQ(rejected, 1);
    EXPECT_TRUE(layer->stroke().empty());
    // One point: dropped without a word; a move under 2 px adds nothing.
    mouse(QEvent::MouseButtonPress, QPointF(505, 350), Qt::LeftButton);
    mouse(QEvent::MouseMove, QPointF(506, 350), Qt::LeftButton);
    EXPECT_EQ(layer->stroke().size(), 1u);
    mouse(QEvent::MouseButtonRelease, QPointF(506, 350), Qt::NoButton);
    EXPECT_EQ(rejected, 1);
    EXPECT_TRUE(answers.empty());
    // From the player: the drawn points are the answer.
    mouse(QEvent::MouseButtonPress, QPointF(510, 350), Qt::LeftButton);
    mouse(QEvent::MouseMove, QPointF(600, 350), Qt::LeftButton);
    mouse(QEvent::MouseMove, QPointF(700, 280), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, QPointF(700, 280), Qt::NoButton);
    ASSERT_EQ(answers.size(), 1u);
    const auto& run = std::get<PathAnswer>(answers[0]).points;
    ASSERT_EQ(run.size(), 3u);
    EXPECT_EQ(run.front(), Position(0.51, 0.5));
    EXPECT_EQ(run.back(), Position(0.7, 0.4));
}

TEST_F(InputLayerTest, ByTouchASecondFingerIsIgnoredAndACancelClears)
{
    auto config = plainConfig(ExerciseInputMode::stroke);
    config.subjectPosition = Position(0.5, 0.5);
    make(config);
    layer->show();
    touch(QEvent::TouchBegin, 1, QEventPoint::Pressed, QPointF(500, 350));
    touch(QEvent::TouchUpdate, 1, QEventPoint::Updated, QPointF(560, 350));
    // A second finger lands and lifts: nothing of it is taken.
    touch(QEvent::TouchUpdate, 2, QEventPoint::Pressed, QPointF(100, 100));
    touch(QEvent::TouchUpdate, 2, QEventPoint::Released, QPointF(120, 100));
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(layer->stroke().size(), 2u);
    touch(QEvent::TouchCancel, 1, QEventPoint::Released, QPointF(560, 350));
    EXPECT_TRUE(layer->stroke().empty());
    EXPECT_EQ(rejected, 0);
    touch(QEvent::TouchBegin, 3, QEventPoint::Pressed, QPointF(500, 350));
    touch(QEvent::TouchUpdate, 3, QEventPoint::Updated, QPointF(600, 350));
    touch(QEvent::TouchEnd, 3, QEventPoint::Released, QPointF(600, 350));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(std::get<PathAnswer>(answers[0]).points.size(), 2u);
}

TEST_F(InputLayerTest, AReceiverIsPickedByItsSpot)
{
    auto config = plainConfig(ExerciseInputMode::pickObject);
    config.options.set(QStringLiteral("r1"), Position(0.2, 0.2));
    config.options.set(QStringLiteral("r2"), Position(0.6, 0.6));
    make(config);
    mouse(QEvent::MouseButtonPress, QPointF(610, 420), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, QPointF(610, 420), Qt::NoButton);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], ExerciseAnswer(PickAnswer { QStringLiteral("r2") }));
}

// What can be picked is named where it lies, as assistive tools and walks read it: the whole
// area by the question, then by mode the lit player, the receivers or the spots in order.
TEST_F(InputLayerTest, PickablePartsAreNamedWhereTheyLie)
{
    struct Case {
        const char* name;
        ExerciseInputMode mode;
        QStringList parts;
        QList<QPointF> centres;
    };
    const Case cases[] = {
        { "run", ExerciseInputMode::stroke,
            { QStringLiteral("Draw your run."), QStringLiteral("#9") },
            { QPointF(500, 350), QPointF(500, 350) } },
        { "receivers", ExerciseInputMode::pickObject,
            { QStringLiteral("Draw your run."), QStringLiteral("#7"), QStringLiteral("#10") },
            { QPointF(500, 350), QPointF(200, 140), QPointF(600, 420) } },
        { "spots", ExerciseInputMode::pickGhost,
            { QStringLiteral("Draw your run."), QStringLiteral("1"), QStringLiteral("2") },
            { QPointF(500, 350), QPointF(300, 350), QPointF(340, 350) } },
        { "call", ExerciseInputMode::none, { QStringLiteral("Draw your run.") },
            { QPointF(500, 350) } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto config = plainConfig(c.mode);
        config.areaName = QStringLiteral("Draw your run.");
        config.subjectPosition = Position(0.5, 0.5);
        config.subjectName = QStringLiteral("#9");
        config.options.set(QStringLiteral("r1"), Position(0.2, 0.2));
        config.options.set(QStringLiteral("r2"), Position(0.6, 0.6));
        config.optionNames = { QStringLiteral("#7"), QStringLiteral("#10") };
        config.choices = { Position(0.3, 0.5), Position(0.34, 0.5) };
        make(config);
        ASSERT_EQ(layer->paintedPartCount(), c.parts.size());
        for (int i = 0; i < layer->paintedPartCount(); ++i) {
            EXPECT_EQ(layer->paintedPartName(i), c.parts[i]) << i;
            EXPECT_EQ(QRectF(layer->paintedPartRect(i)).center(), c.centres[i]) << i;
        }
        // A part is as wide as the reach that picks it; the area is the whole layer.
        EXPECT_EQ(layer->paintedPartRect(0), layer->rect());
        if (c.parts.size() > 1) {
            EXPECT_EQ(layer->paintedPartRect(1).width(), 48);
        }
        if (c.mode == ExerciseInputMode::pickObject) {
            // A press at a named receiver's centre picks it.
            const QPointF at = QRectF(layer->paintedPartRect(2)).center();
            mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
            mouse(QEvent::MouseButtonRelease, at, Qt::NoButton);
            ASSERT_EQ(answers.size(), 1u);
            EXPECT_EQ(answers[0], ExerciseAnswer(PickAnswer { QStringLiteral("r2") }));
        }
    }
}

// Overlay marks sampled at known canvas points (the view is 1:1).
class OverlayTest : public ::testing::Test {
protected:
    QImage paint(ExercisePhase phase, std::optional<ExerciseOutcome> outcome,
        std::optional<ExerciseAnswer> answer, std::vector<Position> choices = {})
    {
        ExerciseOverlayPainter::Config config;
        config.view = PlaybackViewBox { QPointF(500, 350), 1.0, 0.0, QPointF(500, 350) };
        config.canvasSize = QSizeF(1000, 700);
        config.pxPerMetre = 10;
        config.outcome = outcome;
        config.phase = phase;
        config.exercise.seed.truth = PositionTruth { Position(0.5, 0.5) };
        config.exercise.seed.reach.tolerance.metres = 3; // 30 px
        config.exercise.choices = std::move(choices);
        config.bodyRadius = 10; // ring radius 22
        config.answer = std::move(answer);
        QImage image(1000, 700, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        ExerciseOverlayPainter(config).paint(p, QSizeF(1000, 700));
        return image;
    }
    static bool amberAt(const QImage& image, int x, int y)
    {
        const QColor c = image.pixelColor(x, y);
        return c.alpha() > 120 && c.red() > 200 && c.green() > 120 && c.green() < 210
            && c.blue() < 90;
    }
    static bool greenAt(const QImage& image, int x, int y)
    {
        const QColor c = image.pixelColor(x, y);
        return c.alpha() > 120 && c.green() > 160 && c.red() < 140;
    }
    static bool whiteAt(const QImage& image, int x, int y)
    {
        const QColor c = image.pixelColor(x, y);
        return c.alpha() > 120 && c.red() > 200 && c.green() > 200 && c.blue() > 200;
    }
};

TEST_F(OverlayTest, NothingShowsDuringTheLeadIn)
{
    const QImage image = paint(
        ExercisePhase::leadIn, {}, TapAnswer { Position(0.5, 0.5) }, { Position(0.3, 0.5) });
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            ASSERT_EQ(image.pixelColor(x, y).alpha(), 0) << x << "," << y;
}

TEST_F(OverlayTest, AnswerTruthAndToleranceByPhaseAndOutcome)
{
    // Prompt: a choice ring at 22 px, dashed, starting with a dash at angle 0.
    const QImage prompt = paint(ExercisePhase::prompt, {}, {}, { Position(0.3, 0.5) });
    EXPECT_TRUE(whiteAt(prompt, 322, 350));
    EXPECT_FALSE(whiteAt(prompt, 300, 350));
    // Answered: the amber tap disc (radius 5.5) and nothing of the truth yet.
    const QImage answered = paint(ExercisePhase::answered, {}, TapAnswer { Position(0.2, 0.2) });
    EXPECT_TRUE(amberAt(answered, 200, 140));
    EXPECT_FALSE(whiteAt(answered, 522, 350));
    EXPECT_FALSE(greenAt(answered, 530, 350));
    // Revealed and right: the white truth ring and the green tolerance ring, no close band.
    const QImage right
        = paint(ExercisePhase::revealed, ExerciseOutcome::right, TapAnswer { Position(0.2, 0.2) });
    EXPECT_TRUE(amberAt(right, 200, 140));
    EXPECT_TRUE(whiteAt(right, 522, 350));
    EXPECT_TRUE(greenAt(right, 530, 350));
    EXPECT_FALSE(amberAt(right, 560, 350));
    // Close: the amber dashed band at twice the tolerance too.
    const QImage close
        = paint(ExercisePhase::revealed, ExerciseOutcome::close, TapAnswer { Position(0.2, 0.2) });
    EXPECT_TRUE(amberAt(close, 560, 350));
    EXPECT_TRUE(greenAt(close, 530, 350));
}

class BoardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!ActivityRegistry::instance().isNotEmpty())
            registerAllActivities();
    }
    static PlayBuilder play()
    {
        PlayBuilder b;
        b.player("z1", exercises::testing::blue).player("a", exercises::testing::red, "9", "9");
        const double xs[] = { 40, 45, 50, 55 };
        for (double x : xs) {
            b.frame();
            b.at("z1", 60, 20).at("a", x, 35);
        }
        return b;
    }
    static Exercise exercise(bool focused, ExerciseKind kind = ExerciseKind::nextPosition)
    {
        Exercise e;
        e.level = ExerciseLevel::recall;
        e.seed.itemKey = QStringLiteral("u1");
        e.seed.kind = kind;
        e.seed.frame = 2;
        e.seed.subject.objectId = QStringLiteral("a");
        e.seed.truth = PositionTruth { Position(0.55, 0.5) };
        if (focused)
            e.seed.reach.area = FieldRect { 0.3, 0.3, 0.7, 0.7 };
        return e;
    }
    void run(int ms)
    {
        for (int t = 0; t < ms; t += 10) {
            drainMicrotasks();
            scheduler.runFrame();
            scheduler.advance(std::chrono::milliseconds(10));
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        drainMicrotasks();
    }

    VirtualScheduler scheduler;
    ScopedCurrentScheduler scope { scheduler };
};

TEST_F(BoardTest, TheQuestionZoomsInAndAnswersWaitForTheZoomToSettle)
{
    const PlayBuilder b = play();
    ExerciseBoard board(b.play(), b.frames(), exercise(true));
    board.resize(1280, 800);
    board.show();
    EXPECT_EQ(board.zoomTarget(), 1.0);
    EXPECT_FALSE(board.takesAnswers());
    EXPECT_EQ(board.inputLayer(), nullptr);
    run(120);
    EXPECT_GT(board.zoom(), 0.0);
    EXPECT_EQ(board.inputLayer(), nullptr);
    run(200);
    EXPECT_EQ(board.zoom(), 1.0);
    ASSERT_NE(board.inputLayer(), nullptr);
    EXPECT_GT(board.focusView().scale, board.wholeView().scale);
    // Holding the whole-field chip zooms out and takes the answer layer away.
    board.setPeeking(true);
    EXPECT_EQ(board.inputLayer(), nullptr);
    run(300);
    EXPECT_EQ(board.zoom(), 0.0);
    board.setPeeking(false);
    run(100);
    EXPECT_EQ(board.inputLayer(), nullptr);
    run(200);
    EXPECT_NE(board.inputLayer(), nullptr);
    // Revealed: back to the whole view.
    board.setPhase(ExercisePhase::revealed);
    run(300);
    EXPECT_EQ(board.zoom(), 0.0);
}

TEST_F(BoardTest, WithoutAFocusAreaOrWhenInactiveNothingAnimates)
{
    const PlayBuilder b = play();
    ExerciseBoard whole(b.play(), b.frames(), exercise(false));
    whole.resize(1280, 800);
    EXPECT_EQ(whole.zoomTarget(), 0.0);
    EXPECT_NE(whole.inputLayer(), nullptr);
    EXPECT_EQ(whole.focusView(), whole.wholeView());

    ExerciseBoard inactive(b.play(), b.frames(), exercise(true));
    inactive.setActive(false);
    inactive.resize(1280, 800);
    inactive.setPhase(ExercisePhase::prompt);
    EXPECT_EQ(inactive.zoom(), 1.0);
    EXPECT_NE(inactive.inputLayer(), nullptr);
}

TEST_F(BoardTest, AStrokeMoveRepaintsTheMarksOverTheKeptField)
{
    const PlayBuilder b = play();
    ExerciseBoard board(b.play(), b.frames(), exercise(false, ExerciseKind::nextPath));
    board.resize(1280, 800);
    board.show();
    run(50);
    ASSERT_NE(board.inputLayer(), nullptr);
    board.repaint();
    const int paints = board.player()->fieldPaints();
    ExerciseInputLayer* layer = board.inputLayer();
    const QPointF from = board.toWidget(*board.subjectPosition());
    layer->pointerDown(ExerciseInputLayer::mousePointer, from);
    for (int i = 1; i <= 5; ++i) {
        layer->pointerMove(ExerciseInputLayer::mousePointer, from + QPointF(3 * i, 0));
        board.repaint();
    }
    EXPECT_EQ(board.liveStroke().size(), 6u);
    EXPECT_EQ(board.player()->fieldPaints(), paints);
}

TEST_F(BoardTest, AStrokeRepaintsOnlyWhereItChangedAndLeavesNoTrace)
{
    const PlayBuilder b = play();
    ExerciseBoard board(b.play(), b.frames(), exercise(false, ExerciseKind::nextPath));
    board.resize(1280, 800);
    board.show();
    run(50);
    ExerciseInputLayer* layer = board.inputLayer();
    ASSERT_NE(layer, nullptr);
    test_support::PaintLog paints;
    board.overlay()->installEventFilter(&paints);
    const QPointF from = board.toWidget(*board.subjectPosition());
    layer->pointerDown(ExerciseInputLayer::mousePointer, from);
    for (int i = 1; i <= 6; ++i) {
        const QPointF last = from + QPointF(4 * (i - 1), -3 * (i - 1));
        const QPointF to = from + QPointF(4 * i, -3 * i);
        paints.areas.clear();
        layer->pointerMove(ExerciseInputLayer::mousePointer, to);
        QApplication::processEvents();
        ASSERT_EQ(paints.areas.size(), 1u) << i;
        const QRect& area = paints.areas.front();
        // The new segment with its line's width around it, not the board.
        EXPECT_TRUE(area.contains(last.toPoint()) && area.contains(to.toPoint())) << i;
        EXPECT_LE(area.width(), 12) << i;
        EXPECT_LE(area.height(), 12) << i;
    }
    EXPECT_EQ(board.liveStroke().size(), 7u);
    EXPECT_EQ(test_support::shownPixels(board), test_support::freshPixels(board));
    // A dropped run goes as a whole.
    layer->pointerCancel(ExerciseInputLayer::mousePointer);
    QApplication::processEvents();
    EXPECT_TRUE(board.liveStroke().empty());
    EXPECT_EQ(test_support::shownPixels(board), test_support::freshPixels(board));
}

class StepViewTest : public BoardTest {
protected:
    std::unique_ptr<ExerciseStepView> view(Exercise e, int64_t index = 0, int64_t total = 2)
    {
        const PlayBuilder b = play();
        ExerciseStep step;
        step.item.item.strategy = b.play();
        step.item.keyframes = b.frames();
        step.exercise = std::move(e);
        auto made = std::make_unique<ExerciseStepView>(
            step, index, total,
            [this](ExerciseAnswer a, int64_t ms) {
                given.push_back(a);
                times.push_back(ms);
                if (failure)
                    return Task<ExerciseResult>::failed(failure);
                return Task<ExerciseResult>::ready(
                    ExerciseResult { ExerciseOutcome::right, 0.4, std::nullopt, std::nullopt });
            },
            [this] { ++nexts; });
        made->resize(1280, 800);
        made->show();
        return made;
    }
    QPushButton* button(QWidget* root, const QString& text)
    {
        for (QPushButton* b : root->findChildren<QPushButton*>())
            if (b->text() == text && b->isVisibleTo(root))
                return b;
        return nullptr;
    }

    std::vector<ExerciseAnswer> given;
    std::vector<int64_t> times;
    int nexts = 0;
    // When set, scoring fails with it.
    std::exception_ptr failure;
};

TEST_F(StepViewTest, TheLeadInPlaysOnceActiveThenTheQuestionOpens)
{
    auto step = view(exercise(false));
    step->setActive(false);
    step->setLeadFrame(0);
    EXPECT_EQ(step->phase(), ExercisePhase::leadIn);
    run(2000);
    EXPECT_EQ(step->phase(), ExercisePhase::leadIn); // off screen: it waits
    step->setActive(true);
    run(1000);
    EXPECT_EQ(step->phase(), ExercisePhase::leadIn);
    run(1200); // two keyframes of a second each
    EXPECT_EQ(step->phase(), ExercisePhase::prompt);
    // The response time runs from the prompt.
    run(1000);
    ExerciseBoard* board = step->board();
    ASSERT_NE(board->inputLayer(), nullptr);
    board->inputLayer()->pointerDown(ExerciseInputLayer::mousePointer, QPointF(600, 400));
    board->inputLayer()->pointerUp(ExerciseInputLayer::mousePointer, QPointF(600, 400));
    ASSERT_EQ(times.size(), 1u);
    EXPECT_GE(times[0], 1000);
    EXPECT_LE(times[0], 1800);
}

// The host gives the lead frame right after creating the view, while the question's zoom in
// has just begun: the lead-in shows the whole field, and only the opened question zooms in and
// then takes answers.
TEST_F(StepViewTest, TheLeadInShowsTheWholeFieldAndTheQuestionZoomsInAfterIt)
{
    auto step = view(exercise(true));
    step->setLeadFrame(0);
    ASSERT_EQ(step->phase(), ExercisePhase::leadIn);
    ExerciseBoard* board = step->board();
    for (int ms = 0; ms < 1900; ms += 100) {
        run(100);
        ASSERT_EQ(step->phase(), ExercisePhase::leadIn) << ms;
        EXPECT_EQ(board->zoom(), 0.0) << ms;
        EXPECT_EQ(board->inputLayer(), nullptr) << ms;
    }
    run(400);
    ASSERT_EQ(step->phase(), ExercisePhase::prompt);
    run(300);
    EXPECT_EQ(board->zoom(), 1.0);
    ASSERT_NE(board->inputLayer(), nullptr);
    board->inputLayer()->pointerDown(ExerciseInputLayer::mousePointer, QPointF(640, 400));
    board->inputLayer()->pointerUp(ExerciseInputLayer::mousePointer, QPointF(640, 400));
    EXPECT_EQ(given.size(), 1u);
}

// The lead-in and the coach's move play on the board's player, through its controller: the
// players move between keyframes rather than jump from one to the next, the field is drawn through
// the board's own view, and the reveal waits for the move's end.
TEST_F(StepViewTest, TheLeadInAndTheCoachsMovePlayOnTheBoardsPlayer)
{
    Exercise e = exercise(true);
    e.seed.span = 1;
    auto step = view(e);
    step->setLeadFrame(0);
    StrategyPlayer* player = step->board()->player();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->currentKeyframe(), 0) << "the lead keyframe first";
    run(500);
    ASSERT_EQ(step->phase(), ExercisePhase::leadIn);
    EXPECT_TRUE(player->isRunning());
    EXPECT_GT(player->progress(), player->progressForKeyframe(0));
    EXPECT_LT(player->progress(), player->progressForKeyframe(1)) << "between two keyframes";
    run(1000);
    EXPECT_GT(player->progress(), player->progressForKeyframe(1));
    EXPECT_LT(player->progress(), player->progressForKeyframe(2));
    run(1000);
    ASSERT_EQ(step->phase(), ExercisePhase::prompt);
    EXPECT_FALSE(player->isRunning());
    EXPECT_EQ(player->currentKeyframe(), 2) << "asked at the question's keyframe";
    run(300);
    ASSERT_NE(step->board()->inputLayer(), nullptr);
    step->board()->inputLayer()->pointerDown(ExerciseInputLayer::mousePointer, QPointF(640, 400));
    step->board()->inputLayer()->pointerUp(ExerciseInputLayer::mousePointer, QPointF(640, 400));
    ASSERT_EQ(given.size(), 1u);
    run(500);
    EXPECT_EQ(step->phase(), ExercisePhase::answered);
    EXPECT_TRUE(player->isRunning());
    EXPECT_EQ(step->board()->zoom(), 1.0) << "the move plays zoomed in";
    run(700);
    EXPECT_EQ(step->phase(), ExercisePhase::revealed);
    EXPECT_EQ(player->currentKeyframe(), 3);
    EXPECT_FALSE(player->isRunning());
}

// The whole-field chip appears only when the question opens after its lead-in: the band makes
// room for it instead of squeezing the question above it.
TEST_F(StepViewTest, TheBandMakesRoomForTheChipWhenTheQuestionOpens)
{
    auto step = view(exercise(true));
    step->setContextLine(QStringLiteral("Warm-up · Loop switch"));
    step->setLeadFrame(0);
    QWidget* band = step->findChild<QWidget*>(QStringLiteral("exercise-prompt-band"));
    ASSERT_NE(band, nullptr);
    run(100);
    ASSERT_EQ(step->phase(), ExercisePhase::leadIn);
    const int leadInHeight = band->height();
    run(2200);
    ASSERT_EQ(step->phase(), ExercisePhase::prompt);
    QApplication::processEvents();
    EXPECT_GT(band->height(), leadInHeight);
    EXPECT_EQ(band->height(), band->heightForWidth(band->width()));
    for (QLabel* label : band->findChildren<QLabel*>()) {
        if (label->text() == QStringLiteral("Where are they next?")) {
            EXPECT_GE(label->height(), label->heightForWidth(label->width()))
                << "the question is not cut";
        }
    }
    const QRect chip(step->peekChip()->mapTo(band, QPoint()), step->peekChip()->size());
    EXPECT_TRUE(band->rect().contains(chip));
}

// An inactive board's player still draws the field, and starts nothing.
TEST_F(BoardTest, AnInactiveBoardShowsTheFieldStill)
{
    const PlayBuilder b = play();
    ExerciseBoard board(b.play(), b.frames(), exercise(false));
    board.setActive(false);
    board.resize(640, 400);
    board.show();
    run(100);
    const QImage shot = board.grab().toImage();
    // A plain ink box would be one colour.
    QSet<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 7)
        for (int x = 0; x < shot.width(); x += 7)
            colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 3);
    EXPECT_FALSE(board.player()->isRunning());
}

// The prompt band covers the top of the field: a press there, on the band or on its question,
// is an answer where it lies, as on the rest of the field; before the board takes answers it
// is nothing.
// A focused exercise offers the whole field on a chip led by its zoom-out-map icon, shown only
// while the chip is held.
TEST_F(StepViewTest, TheWholeFieldChipShowsTheFieldWhileItIsHeld)
{
    auto step = view(exercise(true));
    step->setLeadFrame(2);
    run(100);
    ASSERT_EQ(step->phase(), ExercisePhase::prompt);
    auto* chip = step->findChild<QPushButton*>(QStringLiteral("exercise-peek-chip"));
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->text(), QStringLiteral("Whole field"));
    EXPECT_FALSE(chip->icon().isNull()) << "its zoom-out-map icon";
    const QPointF at(chip->width() / 2.0, chip->height() / 2.0);
    QMouseEvent down(QEvent::MouseButtonPress, at, chip->mapToGlobal(at), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(chip, &down);
    EXPECT_TRUE(step->peeking());
    QMouseEvent up(QEvent::MouseButtonRelease, at, chip->mapToGlobal(at), Qt::LeftButton,
        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(chip, &up);
    EXPECT_FALSE(step->peeking());
    auto plain = view(exercise(false));
    EXPECT_EQ(plain->findChild<QPushButton*>(QStringLiteral("exercise-peek-chip")), nullptr);
}

TEST_F(StepViewTest, APressOnTheBandOverTheFieldAnswersWhereItLies)
{
    for (const bool onQuestion : { false, true }) {
        SCOPED_TRACE(onQuestion);
        given.clear();
        auto step = view(exercise(false));
        step->setLeadFrame(0);
        QWidget* band = step->findChild<QWidget*>(QStringLiteral("exercise-prompt-band"));
        ASSERT_NE(band, nullptr);
        // The counter pill starts the band's first row, 16 in from the left and 48 down.
        QApplication::processEvents();
        bool counter = false;
        for (QLabel* label : band->findChildren<QLabel*>()) {
            if (label->text().contains(QStringLiteral(" / "))) {
                counter = true;
                EXPECT_EQ(label->mapTo(band, QPoint()).x(), 16);
                EXPECT_GE(label->mapTo(band, QPoint()).y(), 48);
            }
        }
        EXPECT_TRUE(counter);
        QWidget* target = band;
        if (onQuestion) {
            for (QLabel* label : band->findChildren<QLabel*>())
                if (label->text() == QStringLiteral("Where are they next?"))
                    target = label;
            ASSERT_NE(target, band);
        }
        const QPointF at(target->width() / 2.0, target->height() - 4.0);
        const auto tap = [&] {
            QMouseEvent down(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton,
                Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &down);
            QMouseEvent up(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::LeftButton,
                Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(target, &up);
        };
        run(50);
        ASSERT_EQ(step->phase(), ExercisePhase::leadIn);
        tap();
        EXPECT_TRUE(given.empty()) << "nothing is asked during the lead-in";
        run(2200);
        ASSERT_EQ(step->phase(), ExercisePhase::prompt);
        ExerciseInputLayer* layer = step->board()->inputLayer();
        ASSERT_NE(layer, nullptr);
        tap();
        ASSERT_EQ(given.size(), 1u);
        const QPointF inLayer = layer->mapFromGlobal(target->mapToGlobal(at));
        EXPECT_EQ(given[0], ExerciseAnswer(TapAnswer { layer->toField(inLayer) }));
    }
}

TEST_F(StepViewTest, OnlyTheFirstOfTwoQuickAnswersCounts)
{
    Exercise e = exercise(false, ExerciseKind::branchCall);
    e.seed.truth = BranchTruth { QStringLiteral("left") };
    e.seed.options = { QStringLiteral("left"), QStringLiteral("right") };
    auto step = view(e, 1, 2);
    run(50);
    QPushButton* left = button(step.get(), QStringLiteral("left"));
    QPushButton* right = button(step.get(), QStringLiteral("right"));
    ASSERT_TRUE(left && right);
    right->click();
    left->click();
    ASSERT_EQ(given.size(), 1u);
    EXPECT_EQ(given[0], ExerciseAnswer(PickAnswer { QStringLiteral("right") }));
    EXPECT_TRUE(right->isChecked());
    EXPECT_FALSE(left->isEnabled());
    run(2000);
    EXPECT_EQ(step->phase(), ExercisePhase::revealed);
    EXPECT_NE(button(step.get(), QStringLiteral("Finish")), nullptr);
    EXPECT_EQ(button(step.get(), QStringLiteral("Next")), nullptr);
    button(step.get(), QStringLiteral("Finish"))->click();
    EXPECT_EQ(nexts, 1);
    // No coach to ask without a way to ask.
    EXPECT_FALSE(button(step.get(), QStringLiteral("Ask the coach"))->isEnabled());
}

// The revealed feedback box is as tall as its text at its width, its text starts at its top, and
// the dot sits 5 below the text's top, level with its first line.
TEST_F(StepViewTest, TheFeedbackBoxFitsItsTextWithTheDotByTheFirstLine)
{
    Exercise e = exercise(false, ExerciseKind::branchCall);
    e.seed.truth = BranchTruth { QStringLiteral("left") };
    e.seed.options = { QStringLiteral("left"), QStringLiteral("right") };
    for (const int width : { 1280, 420 }) {
        SCOPED_TRACE(width);
        auto step = view(e, 0, 2);
        step->resize(width, 800);
        run(50);
        QPushButton* left = button(step.get(), QStringLiteral("left"));
        ASSERT_TRUE(left);
        left->click();
        run(2000);
        ASSERT_EQ(step->phase(), ExercisePhase::revealed);
        auto* box = step->findChild<QWidget*>(QStringLiteral("exercise-feedback-line"));
        ASSERT_TRUE(box && box->isVisible());
        QLabel* text = nullptr;
        QWidget* dot = nullptr;
        for (QWidget* child : box->findChildren<QWidget*>()) {
            if (auto* label = qobject_cast<QLabel*>(child); label && !label->text().isEmpty())
                text = label;
            if (child->size() == QSize(10, 10))
                dot = child;
        }
        ASSERT_TRUE(text && dot);
        EXPECT_EQ(text->height(), text->heightForWidth(text->width()));
        EXPECT_EQ(text->geometry().top(), 12);
        EXPECT_EQ(dot->geometry().top() - text->geometry().top(), 5);
        EXPECT_EQ(box->geometry().bottom(), step->height() - 24 - 1);
    }
}

// The calls wait with the question: during the lead-in a chip can be neither picked nor seem
// picked; once asked, one press answers.
TEST_F(StepViewTest, TheCallChipsTakeAPressOnlyOnceAsked)
{
    Exercise e = exercise(false, ExerciseKind::branchCall);
    e.seed.truth = BranchTruth { QStringLiteral("left") };
    e.seed.options = { QStringLiteral("left"), QStringLiteral("right") };
    auto step = view(e);
    step->setLeadFrame(0);
    run(50);
    ASSERT_EQ(step->phase(), ExercisePhase::leadIn);
    QPushButton* left = button(step.get(), QStringLiteral("left"));
    ASSERT_NE(left, nullptr);
    EXPECT_FALSE(left->isEnabled());
    left->click();
    EXPECT_TRUE(given.empty());
    EXPECT_FALSE(left->isChecked());
    run(2200);
    ASSERT_EQ(step->phase(), ExercisePhase::prompt);
    EXPECT_TRUE(left->isEnabled());
    left->click();
    ASSERT_EQ(given.size(), 1u);
    EXPECT_EQ(given[0], ExerciseAnswer(PickAnswer { QStringLiteral("left") }));
    EXPECT_TRUE(left->isChecked());
}

// A call is named by its branch's name; the main line, which the play need not list, reads as
// the timeline names it, never by its id.
TEST_F(StepViewTest, TheMainLinesCallReadsAsTheTimelineNamesIt)
{
    Exercise e = exercise(false, ExerciseKind::branchCall);
    e.seed.truth = BranchTruth { QStringLiteral("main") };
    e.seed.options = { QStringLiteral("main"), QStringLiteral("b_17") };
    auto step = view(e);
    run(50);
    EXPECT_NE(button(step.get(), QStringLiteral("Main Timeline")), nullptr);
    EXPECT_EQ(button(step.get(), QStringLiteral("main")), nullptr);
    EXPECT_NE(button(step.get(), QStringLiteral("b_17")), nullptr) << "no such branch: its id";
}

TEST_F(StepViewTest, ARejectedRunShowsTheHintForTwoSecondsRestartedByAnother)
{
    auto step = view(exercise(false, ExerciseKind::nextPath));
    run(50);
    ExerciseInputLayer* layer = step->board()->inputLayer();
    ASSERT_NE(layer, nullptr);
    const auto strayRun = [&] {
        layer->pointerDown(ExerciseInputLayer::mousePointer, QPointF(50, 700));
        layer->pointerMove(ExerciseInputLayer::mousePointer, QPointF(90, 700));
        layer->pointerUp(ExerciseInputLayer::mousePointer, QPointF(90, 700));
    };
    strayRun();
    EXPECT_EQ(step->hintText(), QStringLiteral("Start the run from the lit player."));
    run(1500);
    strayRun();
    run(1500);
    EXPECT_FALSE(step->hintText().isEmpty());
    run(600);
    EXPECT_TRUE(step->hintText().isEmpty());
}

TEST_F(StepViewTest, TheWholeFieldChipOnlyWithAFocusAreaAndOnlyWhileAsked)
{
    EXPECT_EQ(view(exercise(false))->peekChip(), nullptr);
    auto step = view(exercise(true));
    run(400);
    ASSERT_NE(step->peekChip(), nullptr);
    EXPECT_TRUE(step->peekChip()->isVisibleTo(step.get()));
    QWidget* chip = step->peekChip();
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(5, 5), chip->mapToGlobal(QPointF(5, 5)),
        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(chip, &down);
    EXPECT_TRUE(step->peeking());
    run(300);
    EXPECT_EQ(step->board()->zoom(), 0.0);
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(5, 5), chip->mapToGlobal(QPointF(5, 5)),
        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(chip, &up);
    EXPECT_FALSE(step->peeking());
    run(300);
    ASSERT_NE(step->board()->inputLayer(), nullptr);
    step->board()->inputLayer()->pointerDown(ExerciseInputLayer::mousePointer, QPointF(640, 400));
    step->board()->inputLayer()->pointerUp(ExerciseInputLayer::mousePointer, QPointF(640, 400));
    EXPECT_FALSE(step->peekChip()->isVisibleTo(step.get()));
}

// The band's lines keep to their room: the subject in spaced capitals and the context on one
// line each, the question on at most two, each cut with "…"; the chip sits 8 under the question
// and the hint 4 under what comes before it.
TEST_F(StepViewTest, TheBandsLinesAreCutToTheirRoom)
{
    Exercise e = exercise(true);
    e.seed.subject.objectId = QStringLiteral("a subject whose name runs far beyond the band");
    auto step = view(e);
    step->setContextLine(QStringLiteral("Warm-up · the second block of the session, long"));
    step->resize(260, 700);
    run(400);
    auto* subject = step->findChild<OneLineLabel*>(QStringLiteral("exercise-subject"));
    auto* context = step->findChild<OneLineLabel*>(QStringLiteral("exercise-context"));
    auto* question = step->findChild<LinesLabel*>(QStringLiteral("exercise-question"));
    ASSERT_TRUE(subject && context && question);
    EXPECT_TRUE(subject->text().endsWith(QChar(0x2026))) << subject->text().toStdString();
    EXPECT_EQ(subject->text(), subject->text().toUpper());
    EXPECT_NEAR(subject->font().letterSpacing(), 1.2, 1.0 / 64) << "fixed point in Qt";
    EXPECT_EQ(subject->font().letterSpacingType(), QFont::AbsoluteSpacing);
    EXPECT_TRUE(context->text().endsWith(QChar(0x2026))) << context->text().toStdString();
    EXPECT_LT(context->height(), 2 * context->fontMetrics().lineSpacing());
    step->resize(140, 700);
    run(50);
    const QStringList lines = question->shownLines();
    EXPECT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.back().endsWith(QChar(0x2026))) << lines.join('|').toStdString();

    step->resize(900, 700);
    run(50);
    QWidget* band = step->findChild<QWidget*>(QStringLiteral("exercise-prompt-band"));
    const auto top = [band](QWidget* w) { return w->mapTo(band, QPoint()).y(); };
    const auto bottom = [&](QWidget* w) { return top(w) + w->height(); };
    ASSERT_NE(step->peekChip(), nullptr);
    EXPECT_EQ(top(step->peekChip()) - bottom(question), 8);

    // A run that misses the lit player brings the hint, its text 4 under the chip's row.
    auto drawn = view(exercise(true, ExerciseKind::nextPath));
    run(400);
    ExerciseInputLayer* layer = drawn->board()->inputLayer();
    ASSERT_NE(layer, nullptr);
    layer->pointerDown(ExerciseInputLayer::mousePointer, QPointF(50, 700));
    layer->pointerMove(ExerciseInputLayer::mousePointer, QPointF(90, 700));
    layer->pointerUp(ExerciseInputLayer::mousePointer, QPointF(90, 700));
    run(20);
    QWidget* drawnBand = drawn->findChild<QWidget*>(QStringLiteral("exercise-prompt-band"));
    QLabel* hint = drawn->findChild<QLabel*>(QStringLiteral("exercise-hint"));
    ASSERT_TRUE(hint && hint->isVisibleTo(drawn.get()) && drawn->peekChip());
    QWidget* chipRow = drawn->peekChip()->parentWidget();
    EXPECT_EQ(hint->mapTo(drawnBand, hint->contentsRect().topLeft()).y()
            - (chipRow->mapTo(drawnBand, QPoint()).y() + chipRow->height()),
        4);
}

// The suite bears the widget's name; the widget type is reached through its namespace.
namespace step_view_suite {

using ExerciseStepView = StepViewTest;

// Many calls do not crowd one line: the chips wrap into rows 8 apart, each at its own width and
// inside the band, and the band grows to hold every row.
TEST_F(ExerciseStepView, ManyChoicesWrapIntoRows)
{
    Exercise e = exercise(false, ExerciseKind::branchCall);
    e.seed.truth = BranchTruth { QStringLiteral("call 1") };
    for (int i = 1; i <= 14; ++i)
        e.seed.options.push_back(QStringLiteral("The long call number %1").arg(i));
    auto step = view(e);
    step->resize(900, 700);
    run(100);
    std::vector<QPushButton*> chips;
    for (const QString& id : e.seed.options) {
        QPushButton* chip = button(step.get(), id);
        ASSERT_NE(chip, nullptr) << id.toStdString();
        chips.push_back(chip);
    }
    QWidget* band = step->findChild<QWidget*>(QStringLiteral("exercise-prompt-band"));
    ASSERT_NE(band, nullptr);
    const auto inBand = [band](QWidget* w) { return QRect(w->mapTo(band, QPoint()), w->size()); };
    QList<int> rows;
    for (std::size_t i = 0; i < chips.size(); ++i) {
        const QRect at = inBand(chips[i]);
        SCOPED_TRACE(i);
        EXPECT_EQ(at.width(), chips[i]->sizeHint().width()) << "never squeezed";
        EXPECT_GE(at.left(), 16);
        EXPECT_LE(at.right(), band->width() - 16 - 1) << "never cut at the band's edge";
        EXPECT_LE(at.bottom(), band->height() - 20 - 1) << "the band holds every row";
        if (!rows.contains(at.top()))
            rows.push_back(at.top());
        if (i > 0) {
            const QRect before = inBand(chips[i - 1]);
            if (before.top() == at.top())
                EXPECT_EQ(at.left() - before.right() - 1, 8);
            else
                EXPECT_EQ(at.top() - before.bottom() - 1, 8) << "run spacing";
        }
    }
    EXPECT_GE(rows.size(), 3);
}

// Scoring that fails (the store or the check cannot settle) still tells the player so and
// offers the way on: a check page cannot be swiped past.
TEST_F(ExerciseStepView, AFailedScoringIsToldAndThePlayerGoesOn)
{
    Exercise e = exercise(false, ExerciseKind::branchCall);
    e.seed.truth = BranchTruth { QStringLiteral("left") };
    e.seed.options = { QStringLiteral("left"), QStringLiteral("right") };
    failure = std::make_exception_ptr(std::runtime_error("The check could not be saved"));
    auto step = view(e, 0, 2);
    run(50);
    QPushButton* left = button(step.get(), QStringLiteral("left"));
    ASSERT_TRUE(left);
    left->click();
    run(2000);
    auto* box = step->findChild<QWidget*>(QStringLiteral("exercise-feedback-line"));
    ASSERT_TRUE(box && box->isVisible());
    bool told = false;
    for (QLabel* label : box->findChildren<QLabel*>())
        told = told || label->text().contains(userErrorText(failure));
    EXPECT_TRUE(told);
    EXPECT_LE(box->geometry().bottom(), step->height() - 1);
    QPushButton* next = button(step.get(), QStringLiteral("Next"));
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->isEnabled());
    next->click();
    EXPECT_EQ(nexts, 1);
    // The failed answer is not asked again.
    button(step.get(), QStringLiteral("right"))->click();
    EXPECT_EQ(given.size(), 1u);
}

} // namespace step_view_suite

} // namespace
} // namespace velmora::testing
