// Opening a stored play in the editor: the editor screen in a shown 1280 x 800 window (offscreen
// unless a platform is set) on the application's own scheduler over Qt's timers. Work: from
// constructing the screen on the maximal play (100 objects, 100 keyframes) of a real plain box
// to the canvas's ready report and its first painted frame. Floor, same run: what the load cannot
// avoid, the read of the same play from the same open box and its JSON map. The two take turns,
// so that both halves of a pair see the same load of a busy machine. Prints the medians and the
// median of the pairs' ratios (at most 2.0):
//   ms editor_open <ms>
//   ms read_decode <ms>
//   ratio editor_open_vs_read_decode <x>

#include "../model_json/maximal_play.h"
#include "../support/median_time.h"

#include "presentation/screens/editor/editor_body.h"
#include "presentation/screens/editor/strategy_editor_screen.h"
#include "presentation/widgets/field_editor/field_editor_widget.h"

#include "data/providers/init/startup_providers.h"
#include "data/providers/storage_providers.h"
#include "data/providers/strategy/strategy_providers.h"
#include "data/repositories/box/box_strategy_repository.h"
#include "data/repositories/storage/box_opener.h"
#include "data/repositories/storage/storage_repository.h"
#include "domain/document/strategy_save_pipeline.h"
#include "domain/editor/history_manager_provider.h"

#include "activities/bootstrap.h"
#include "box_store/box_store.h"
#include "core/async/draining_application.h"
#include "core/async/microtask_queue.h"
#include "core/async/qt_scheduler.h"
#include "core/state/state.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMainWindow>
#include <QTemporaryDir>

#include <cstdio>

using namespace velmora;

namespace {

constexpr int warmUpRuns = 2;
constexpr int measuredRuns = 9;

// Runs the event loop until `done` holds or 10 s went by; false on the time limit.
template<typename Done> bool runUntil(Done&& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 10000)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        drainMicrotasks();
    }
    return true;
}

template<typename T> auto awaitTask(Task<T> task)
{
    runUntil([&] { return task.isReady(); });
    if constexpr (std::is_void_v<T>)
        task.result();
    else
        return T(task.result());
}

// Notes the first paint of a canvas, watching the whole application: a canvas made and painted
// within one pass of the event loop is painted before anyone could watch it alone.
class FirstPaint final : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject* target, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && dynamic_cast<FieldEditorWidget*>(target))
            painted = true;
        return false;
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    DrainingApplication<QApplication> app(argc, argv);
    registerAllActivities();
    QtScheduler scheduler;
    const ScopedCurrentScheduler scope(scheduler);
    QTemporaryDir folder;
    box_store::BoxStore engine;
    engine.init(folder.path());
    state::ProviderContainer container({ currentStrategyOverride([](StrategySaveRequest request) {
        return Task<StrategySaveResult>::ready(computeStrategySave(request));
    }) });
    container.read(appStartupSignalProvider)
        ->complete(BoxOpener(engine, folder.path() + QStringLiteral("/safe"), nullptr));
    const auto storage = awaitTask(container.readFuture(roleAwareStorageRepositoryProvider));
    const Strategy play = bench::maximalPlay();
    awaitTask(storage->strategies().createStrategy(play));

    QMainWindow window;
    window.resize(1280, 800);
    window.show();
    bool opened = true;
    const auto open = [&] {
        HistoryManagerNotifier::forceFreshInstance();
        StrategyEditorParameters parameters;
        parameters.strategyId = play.id();
        auto* screen = new StrategyEditorScreen(container, parameters, nullptr);
        screen->setNavigation([](const QString&, const QString&) {});
        window.setCentralWidget(screen);
        FirstPaint paint;
        app.installEventFilter(&paint);
        opened = runUntil([&] { return screen->editorState().fieldEditorReady() && paint.painted; })
            && opened;
        app.removeEventFilter(&paint);
    };
    // The disposal's final save and clean-up finish before the next round.
    const auto close = [&] {
        delete window.takeCentralWidget();
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 50) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            drainMicrotasks();
        }
    };
    std::optional<Strategy> read;
    std::size_t entries = 0;
    const auto readDecode = [&] {
        read = awaitTask(storage->strategies().getStrategy(play.id()));
        entries += read ? read->toJson().size() : 0;
    };
    for (int i = 0; i < warmUpRuns; ++i) {
        open();
        close();
        readDecode();
    }
    std::vector<double> times;
    std::vector<double> floorTimes;
    std::vector<double> ratios;
    for (int i = 0; i < measuredRuns; ++i) {
        QElapsedTimer clock;
        clock.start();
        open();
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        close();
        floorTimes.push_back(bench::milliseconds(readDecode));
        ratios.push_back(times.back() / floorTimes.back());
    }

    std::printf("ms editor_open %.2f\n", bench::median(times));
    std::printf("ms read_decode %.2f\n", bench::median(floorTimes));
    std::printf("ratio editor_open_vs_read_decode %.3f\n", bench::median(ratios));
    return opened && read && entries > 0 ? 0 : 1;
}
