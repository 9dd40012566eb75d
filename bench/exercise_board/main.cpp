// One move of a drawn run on the quiz board (the real step view of a run question, rugby
// 100 x 70, 24 players and a ball over 40 keyframes, zoom settled, 1280 x 800 offscreen): the
// pointer moves 3 px on the answer layer and the step view repaints, against painting the
// question keyframe's field through the same camera onto an image of the board's size. Prints:
//   ratio stroke_move_vs_field_paint <x>
//   ms stroke_move_1280x800 <ms>

#include "../support/median_time.h"
#include "../support/study_play.h"
#include "domain/services/exercises/exercise_fixtures.h"
#include "presentation/painting/strategy_playback_painter.h"
#include "presentation/widgets/team/exercises/exercise_board.h"
#include "presentation/widgets/team/exercises/exercise_input_layer.h"
#include "presentation/widgets/team/exercises/exercise_step_view.h"

#include "activities/bootstrap.h"
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <cstdio>

using namespace velmora;
using namespace velmora::exercises;

namespace {

constexpr int kRounds = 61;

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    registerAllActivities();
    VirtualScheduler scheduler;
    const ScopedCurrentScheduler scope(scheduler);
    const exercises::testing::PlayBuilder b = bench::studyBenchPlay();
    ExerciseStep step;
    step.item.item.strategy = b.play();
    step.item.keyframes = b.frames();
    step.exercise.level = ExerciseLevel::production;
    step.exercise.seed.kind = ExerciseKind::nextPath;
    step.exercise.seed.frame = 20;
    step.exercise.seed.subject.objectId = QStringLiteral("r5");
    step.exercise.seed.truth = PathTruth { { b.pos(40, 30), b.pos(50, 40) } };
    step.exercise.seed.reach.area = FieldRect { 0.2, 0.2, 0.8, 0.8 };
    ExerciseStepView view(
        step, 0, 1,
        [](ExerciseAnswer, int64_t) { return Task<ExerciseResult>::ready(ExerciseResult {}); },
        [] {});
    view.resize(1280, 800);
    view.show();
    for (int i = 0; i < 60; ++i) {
        drainMicrotasks();
        scheduler.runFrame();
        scheduler.advance(std::chrono::milliseconds(10));
        QApplication::processEvents();
    }
    ExerciseBoard* board = view.board();
    ExerciseInputLayer* layer = board->inputLayer();
    if (!layer) {
        std::fprintf(stderr, "the board takes no answers\n");
        return 1;
    }
    QPointF at = board->toWidget(*board->subjectPosition());
    const auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
        QMouseEvent event(
            type, at, layer->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(layer, &event);
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    double sign = 1.0;
    int moves = 0;
    const auto move = [&] {
        // Back and forth along a short line, so the run stays on the board.
        if (++moves % 60 == 0)
            sign = -sign;
        at += QPointF(3 * sign, 0);
        send(QEvent::MouseMove, Qt::LeftButton);
        view.repaint();
    };
    StrategyPlaybackPainter::Config config;
    config.strategy = step.item.item.strategy;
    config.activityId = config.strategy.activityId();
    auto frames = std::make_shared<std::vector<TimelineFrame>>();
    for (const FrameData& frame : step.item.keyframes)
        frames->push_back(frame.toTimelineFrame());
    config.keyframes = frames;
    config.keyframeIndex = static_cast<int>(step.exercise.seed.frame);
    config.view = board->currentView();
    config.framing = PlayerFraming::study;
    const StrategyPlaybackPainter field(config);
    QImage image(board->size(), QImage::Format_ARGB32_Premultiplied);
    const auto paintField = [&] {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        field.paint(painter, QSizeF(image.size()));
    };
    for (int i = 0; i < 5; ++i) {
        move();
        paintField();
    }
    const double ratio = bench::pairedRatio(kRounds, move, paintField);
    const double ms = bench::medianMilliseconds(kRounds, move);
    std::printf("ratio stroke_move_vs_field_paint %.3f\n", ratio);
    std::printf("ms stroke_move_1280x800 %.3f\n", ms);
    return 0;
}
