// Opening a stored play in the editor, without the window: the editor state loads the maximal
// play from a real library in a temporary folder, restores its view and reaches ready on the
// canvas's first-frame report. Prints "ms editor_open_existing x" and, as its floor, the read of
// the same play from the same library ("ms library_read x").

#include "../model_json/maximal_play.h"
#include "../support/median_time.h"

#include "presentation/screens/editor/strategy_editor_state.h"

#include "data/providers/init/startup_providers.h"
#include "data/providers/storage_providers.h"
#include "data/providers/strategy/strategy_providers.h"
#include "data/repositories/box/box_strategy_repository.h"
#include "data/repositories/storage/box_opener.h"
#include "data/repositories/storage/storage_repository.h"
#include "domain/document/strategy_save_pipeline.h"
#include "domain/editor/history_manager_provider.h"
#include "domain/editor/object_state_manager_provider.h"

#include "activities/bootstrap.h"
#include "box_store/box_store.h"
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/state/state.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>

using namespace velmora;

namespace {

// A screen that is always there and ignores what it is told.
class QuietHost final : public EditorScreenHost {
public:
    bool isMounted() const override { return true; }
    void stateChanged() override { }
    void showSnack(const EditorSnack&) override { }
    void go(const QString&) override { }
    void leave(const QString&) override { }
    void pop() override { }
    Task<std::optional<QString>> askSandboxName(const QString&) override
    {
        return Task<std::optional<QString>>::ready(std::nullopt);
    }
    Task<std::optional<bool>> askSaveSandboxCopy() override
    {
        return Task<std::optional<bool>>::ready(false);
    }
};

void settle(VirtualScheduler& scheduler)
{
    for (int i = 0; i < 12; ++i) {
        drainMicrotasks();
        scheduler.runFrame();
    }
    drainMicrotasks();
}

template<typename T> auto awaitTask(Task<T> task, VirtualScheduler& scheduler)
{
    for (int i = 0; i < 1000 && !task.isReady(); ++i)
        settle(scheduler);
    if constexpr (std::is_void_v<T>)
        task.result();
    else
        return T(task.result());
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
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
    awaitTask(storage->strategies().createStrategy(play), scheduler);

    const int rounds = 7;
    QuietHost host;
    bool ready = true;
    const double open = bench::medianMilliseconds(rounds, [&] {
        HistoryManagerNotifier::forceFreshInstance();
        StrategyEditorParameters parameters;
        parameters.strategyId = play.id();
        StrategyEditorState editor(container, parameters, host);
        editor.start();
        settle(scheduler);
        // The canvas reports its first frame; the view restore runs after it.
        editor.onFieldEditorReady(editor.loadGeneration());
        for (int i = 0; i < 100 && editor.initializationState() != InitializationState::ready;
             ++i) {
            scheduler.advance(std::chrono::milliseconds(10));
            settle(scheduler);
        }
        ready = ready && editor.initializationState() == InitializationState::ready;
        editor.dispose();
        settle(scheduler);
    });
    std::optional<Strategy> read;
    const double floor = bench::medianMilliseconds(
        rounds, [&] { read = awaitTask(storage->strategies().getStrategy(play.id()), scheduler); });
    std::printf("ms editor_open_existing %.2f\n", open);
    std::printf("ms library_read %.2f\n", floor);
    return ready && read ? 0 : 1;
}
