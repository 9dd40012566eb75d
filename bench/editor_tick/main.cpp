// One playback tick of the complete editor: the editor screen at 1920 x 1080 over a maximal
// play (100 objects, 100 keyframes, 10 branches) stored in a real library, playing. Work: one
// 16 ms step of the virtual clock (the timeline's ticker, the animated states, the strip and
// header upkeep) and the window's repaint of everything the step changed, through its backing
// store as the event loop does it. Floor, same run: the same step with only the canvas widget
// painting what the tick changed on it. Then the open branch view of that play built and
// painted once.
// Prints:
//   ratio editor_tick_vs_canvas_tick <x>
//   ms editor_tick <ms>
//   ms canvas_tick <ms>
//   ms branch_view_open <ms>

#include "../model_json/maximal_play.h"
#include "../support/median_time.h"
#include "presentation/screens/editor/editor_body.h"
#include "presentation/screens/editor/strategy_editor_screen.h"
#include "presentation/widgets/field_editor/field_editor_widget.h"
#include "presentation/widgets/timeline/timeline_branch_view.h"

#include "data/providers/init/startup_providers.h"
#include "data/providers/storage_providers.h"
#include "data/providers/strategy/strategy_providers.h"
#include "data/repositories/box/box_strategy_repository.h"
#include "data/repositories/storage/box_opener.h"
#include "data/repositories/storage/storage_repository.h"
#include "domain/document/strategy_save_pipeline.h"
#include "domain/timeline/frame_store_provider.h"
#include "domain/timeline/timeline_controller.h"

#include "activities/bootstrap.h"
#include "box_store/box_store.h"
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/state/state.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QMainWindow>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

using namespace velmora;

namespace {

constexpr int width = 1920;
constexpr int height = 1080;
constexpr int warmUpRuns = 5;
constexpr int measuredRuns = 41;

// As the event loop would: processEvents alone never deletes what deleteLater left (the
// toolbars the app bar replaced while the play was set up), and the window would carry them.
void settle(VirtualScheduler& scheduler, int rounds = 12)
{
    for (int i = 0; i < rounds; ++i) {
        drainMicrotasks();
        scheduler.runFrame();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    drainMicrotasks();
}

template<typename T> auto awaitTask(Task<T> task, VirtualScheduler& scheduler)
{
    for (int i = 0; i < 1000 && !task.isReady(); ++i) {
        scheduler.advance(std::chrono::milliseconds(1));
        settle(scheduler, 1);
    }
    if constexpr (std::is_void_v<T>)
        task.result();
    else
        return T(task.result());
}

template<typename Work> double medianMs(Work&& work)
{
    for (int i = 0; i < warmUpRuns; ++i)
        work();
    return bench::medianMilliseconds(measuredRuns, work);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerAllActivities();
    QTemporaryDir folder;
    box_store::BoxStore engine;
    engine.init(folder.path());
    VirtualScheduler scheduler;
    const ScopedCurrentScheduler scope(scheduler);
    state::ProviderContainer container({ currentStrategyOverride([](StrategySaveRequest request) {
        return Task<StrategySaveResult>::ready(computeStrategySave(request));
    }) });
    container.read(appStartupSignalProvider)
        ->complete(BoxOpener(engine, folder.path() + QStringLiteral("/safe"), nullptr));
    const auto storage
        = awaitTask(container.readFuture(roleAwareStorageRepositoryProvider), scheduler);
    const Strategy play = bench::maximalPlay();
    (void)awaitTask(storage->strategies().createStrategy(play), scheduler);

    QMainWindow window;
    window.resize(width, height);
    StrategyEditorParameters parameters;
    parameters.strategyId = play.id();
    auto* screen = new StrategyEditorScreen(container, parameters, nullptr);
    screen->setNavigation([](const QString&, const QString&) {});
    window.setCentralWidget(screen);
    window.show();
    for (int i = 0; i < 100 && screen->editorState().isLoading(); ++i) {
        scheduler.advance(std::chrono::milliseconds(10));
        settle(scheduler, 2);
    }
    if (screen->editorState().isLoading() || !screen->body()->fieldEditor()) {
        std::fprintf(stderr, "the editor did not open the play\n");
        return 1;
    }
    // Eight more branches off the main line: ten in all.
    const auto timeline = container.notifier(timelineControllerProvider);
    for (int b = 0; b < 8; ++b) {
        awaitTask(timeline->switchToBranch(QStringLiteral("main")), scheduler);
        awaitTask(timeline->createBranchAtFrame(QStringLiteral("Option %1").arg(b + 1), 5 + 8 * b),
            scheduler);
    }
    awaitTask(timeline->switchToBranch(QStringLiteral("main")), scheduler);
    settle(scheduler);
    const int branches = int(container.read(timelineControllerProvider).branches().size());

    // The two kinds of step take turns in blocks along the same playthroughs (the order swapped
    // from one playthrough to the next), so that both meet the same stretches of the play and the
    // same moods of a shared machine; sequential loops gave whichever ran second the better
    // times. The first steps of a block are not counted: they still meet the other kind's data
    // in the caches, and the window's first repaint takes what the floor's steps left dirty. One
    // playthrough comes first, so that both kinds meet the same kept pictures.
    constexpr int playthroughs = 8;
    constexpr int blocksPerKind = 4;
    constexpr int blockSteps = 12;
    constexpr int settlingSteps = 4;
    const auto playFromStart = [&] {
        timeline->stop();
        settle(scheduler, 2);
        timeline->play();
        settle(scheduler, 2);
    };
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    FieldEditorWidget* canvas = screen->body()->fieldEditor();
    const QPoint canvasOrigin = canvas->mapTo(&window, QPoint());
    const auto tick = [&] {
        scheduler.advance(std::chrono::milliseconds(16));
        drainMicrotasks();
    };
    const auto editorStep = [&] {
        tick();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    };
    const auto canvasStep = [&] {
        tick();
        const QRect changed = canvas->playbackRepaint();
        if (changed.isEmpty())
            return;
        QPainter painter(&image);
        canvas->render(&painter, canvasOrigin + changed.topLeft(), QRegion(changed));
    };
    playFromStart();
    for (int i = 0; i < 2 * blocksPerKind * blockSteps; ++i)
        editorStep();
    std::vector<double> editorTimes;
    std::vector<double> canvasTimes;
    for (int round = 0; round < playthroughs; ++round) {
        playFromStart();
        for (int block = 0; block < 2 * blocksPerKind; ++block) {
            const bool editor = (block + round) % 2 == 0;
            for (int step = 0; step < blockSteps; ++step) {
                const double ms
                    = editor ? bench::milliseconds(editorStep) : bench::milliseconds(canvasStep);
                if (step >= settlingSteps)
                    (editor ? editorTimes : canvasTimes).push_back(ms);
            }
        }
    }
    const double editorTick = bench::median(editorTimes);
    const double canvasTick = bench::median(canvasTimes);
    // Drops the floor's updates, which no backing store took.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    timeline->pause();
    settle(scheduler, 2);

    const double branchOpen = medianMs([&] {
        const QImage view = renderBranchView(container, QSize(width, 420));
        (void)view;
    });

    std::printf("branches %d\n", branches);
    std::printf("ms editor_tick %.3f\n", editorTick);
    std::printf("ms canvas_tick %.3f\n", canvasTick);
    std::printf("ratio editor_tick_vs_canvas_tick %.3f\n", editorTick / canvasTick);
    std::printf("ms branch_view_open %.3f\n", branchOpen);
    return 0;
}
