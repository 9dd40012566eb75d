// One key typed into the label field of the properties panel for an area of a maximal play (300
// objects, 20 presets), with the layers panel, the quick properties bar and the editor canvas
// watching: the key goes through the field, the label write into the live document and every
// synchronous rebuild it wakes (panel sync, layers, quick bar, canvas state); painting is left
// out.
// Floor, same run: building the same changed document map and handing it over to the live
// document with nothing watching, moved in as the panel's own write hands it. The two take
// turns, a key then a floor write, so that both see the same state of the machine; the ratio is
// the median of the pairs' ratios. Prints:
//   ratio panel_keystroke_vs_document_update <x>
//   ms panel_keystroke <ms>

#include "presentation/field_editor/field_editor_widget_state.h"
#include "presentation/widgets/editor/layers/layers_panel.h"
#include "presentation/widgets/editor/properties/properties_panel_widget.h"
#include "presentation/widgets/editor/quick_properties/quick_properties_fab.h"
#include "presentation/widgets/field_editor/field_editor_widget.h"

#include "activities/bootstrap.h"
#include "domain/document/live_document.h"
#include "domain/editor/object_state_manager_provider.h"
#include "domain/editor/selection_manager.h"
#include "domain/timeline/frame_store_provider.h"

#include "data/models/strategy_object.h"
#include "data/models/visibility_preset.h"

#include "core/async/draining_application.h"
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/date_time.h"
#include "core/json.h"
#include "core/state/state.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPlainTextEdit>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using namespace velmora;
using Clock = std::chrono::steady_clock;

constexpr int kWarmUp = 5;
constexpr int kRuns = 41;

Json maximalPlay()
{
    Json objects = Json::object();
    const StrategyObjectType kinds[]
        = { StrategyObjectType::player, StrategyObjectType::cone, StrategyObjectType::areaHighlight,
              StrategyObjectType::annotation, StrategyObjectType::drawing };
    for (int i = 0; i < 300; ++i) {
        const QString id = QStringLiteral("o%1").arg(i);
        Json properties = Json::object();
        properties["jerseyNumber"] = std::to_string(i % 99);
        properties["labelText"] = "Zone " + std::to_string(i);
        objects[id.toStdString()] = StrategyObject(StrategyObject::Fields { .id = id,
                                                       .name = id,
                                                       .type = kinds[i % 5],
                                                       .color = 0xFF000000 + i,
                                                       .properties = JsonMap(properties) })
                                        .toJson();
    }
    Json presets = Json::object();
    for (int i = 0; i < 20; ++i) {
        const QString id = QStringLiteral("v%1").arg(i);
        presets[id.toStdString()] = VisibilityPreset(
            VisibilityPreset::Fields { .id = id, .name = id, .createdAt = DateTime::now() })
                                        .toJson();
    }
    Json play = Json::object();
    play["id"] = "strategy_bench";
    play["activityId"] = "rugby";
    play["objects"] = objects;
    play["visibilityPresets"] = presets;
    return play;
}

double median(std::vector<double> times)
{
    std::nth_element(times.begin(), times.begin() + kRuns / 2, times.end());
    return times[kRuns / 2];
}

double elapsedMs(const std::function<void()>& run)
{
    const auto start = Clock::now();
    run();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    DrainingApplication<QApplication> application(argc, argv);
    registerAllActivities();
    VirtualScheduler scheduler;
    const ScopedCurrentScheduler scope(scheduler);
    const QString area = QStringLiteral("o2");

    // Floor: the same new map, handed over with nothing watching; the writer gives it up, as
    // the panel's write does, so the hand-over copies nothing.
    state::ProviderContainer floorContainer;
    const auto live = floorContainer.notifier(currentStrategyProvider);
    live->updateStrategy(maximalPlay());
    int n = 0;
    const auto floorWrite = [&] {
        Json next = *live->documentMap();
        next["objects"][area.toStdString()]["properties"]["labelText"]
            = "Zone " + std::to_string(++n % 40);
        next["modifiedAt"] = DateTime::now().toIso8601().toStdString();
        live->updateStrategy(std::move(next));
        drainMicrotasks();
    };

    state::ProviderContainer container;
    const Json play = maximalPlay();
    container.notifier(currentStrategyProvider)->updateStrategy(play);
    const auto store = container.read(frameStoreProvider);
    if (store->currentBranchFrameCount() == 0)
        store->addFrame(store->currentBranchId());
    const auto states = container.read(objectStateManagerProvider);
    int placed = 0;
    for (const auto& [id, entry] : play["objects"].items()) {
        ++placed;
        states->setObjectState(QString::fromStdString(id),
            ObjectState::atPosition(Position(0.05 + 0.003 * placed, 0.2 + 0.002 * placed)));
    }
    QMainWindow window;
    window.resize(1280, 800);
    auto* host = new QWidget;
    window.setCentralWidget(host);
    auto* canvas
        = new FieldEditorWidget(container, { .activityId = QStringLiteral("rugby") }, host);
    canvas->setGeometry(0, 0, 600, 800);
    auto* layers = new LayersPanel(container, false, host);
    layers->setGeometry(600, 0, 320, 800);
    auto* panel = new PropertiesPanelWidget(container, false, false, host);
    panel->setGeometry(960, 0, 320, 800);
    auto* quick = new QuickPropertiesFab(container,
        { .objectId = area, .scaleFactor = 0.9, .cornerPosition = FabCornerPosition::bottomLeft },
        canvas);
    quick->move(100, 100);
    window.show();
    QApplication::setActiveWindow(&window);
    for (int i = 0; i < 4; ++i) {
        drainMicrotasks();
        scheduler.runFrame();
        QApplication::processEvents();
    }
    container.notifier(selectionManagerProvider)->selectObject(area);
    drainMicrotasks();
    QApplication::processEvents();
    auto* field = panel->findChild<QPlainTextEdit*>(QStringLiteral("label.input"));
    if (!field) {
        std::fprintf(stderr, "the area's label field is missing\n");
        return 1;
    }
    field->setFocus();
    drainMicrotasks();
    QApplication::processEvents();

    // What the event loop does between two keys: the replaced rows go.
    const auto betweenKeys = [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (field->toPlainText().size() > 40)
            field->setPlainText(QStringLiteral("Zone"));
    };
    const auto typeKey = [&] {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(field, &key);
        drainMicrotasks();
    };
    std::vector<double> keys;
    std::vector<double> ratios;
    for (int i = 0; i < kWarmUp + kRuns; ++i) {
        betweenKeys();
        const double key = elapsedMs(typeKey);
        const double floor = elapsedMs(floorWrite);
        if (i < kWarmUp)
            continue;
        keys.push_back(key);
        ratios.push_back(key / floor);
    }
    std::printf("ratio panel_keystroke_vs_document_update %.3f\n", median(ratios));
    std::printf("ms panel_keystroke %.3f\n", median(keys));
    return 0;
}
