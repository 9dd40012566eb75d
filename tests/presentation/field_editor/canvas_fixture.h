#pragma once

#include "support.h"

#include "presentation/field_editor/canvas_document.h"
#include "presentation/field_editor/field_editor_widget_state.h"
#include "presentation/field_editor/tool_settings.h"

#include "domain/editor/object_state_manager_provider.h"
#include "domain/history/history_manager_component.h"
#include "domain/magnetism/magnetism_controller.h"
#include "domain/timeline/frame_store_provider.h"

#include "core/async/microtask_queue.h"
#include "core/date_time.h"
#include "core/json.h"

#include <memory>
#include <vector>

namespace velmora::test {

// The live document and history in memory: every edit replaces the map, the history is a real
// component without replay hooks.
class MemoryCanvasDocument final : public CanvasDocument {
public:
    explicit MemoryCanvasDocument(state::ProviderContainer& container)
        : m_container(container)
    {
    }

    std::shared_ptr<const Json> document() const override { return map; }
    void updateStrategy(const Json& next) override
    {
        map = std::make_shared<const Json>(next);
        ++replacements;
    }
    void markEdited() override { ++edits; }
    void setInteractionActive() override { ++activeCalls; }
    void setInteractionIdle() override { ++idleCalls; }
    void recordAction(const HistoryAction& action) override
    {
        try {
            component->recordAction(action);
        } catch (...) {
        }
    }
    void recordObjectCreate(const StrategyObject& object, const Position& position) override
    {
        Json data = Json::object();
        data["object"] = object.toJson();
        data["initialPosition"] = position.toJson();
        recordAction(HistoryAction(QString::number(DateTime::nowUtc().microsecondsSinceEpoch),
            HistoryActionType::objectCreate, DateTime::now(), JsonMap(data), JsonMap(),
            QStringLiteral("Created ") + object.name()));
    }
    void recordObjectMove(HistoryAction::ObjectMoveArgs args) override
    {
        const EditedFrame frame = editedFrameOf(*m_container.read(frameStoreProvider));
        args.frameNumber = frame.frameNumber;
        args.branchId = frame.branchId;
        recordAction(HistoryAction::objectMove(args));
    }
    std::shared_ptr<HistoryManagerComponent> history() const override { return component; }

    // Every action of the global stack, oldest first, as "type: description".
    std::vector<QString> undoDescriptions() const
    {
        std::vector<QString> out;
        for (const HistoryAction& a : component->globalStack().undoQueue())
            out.push_back(enumName(a.type()) + QStringLiteral(": ") + a.description());
        return out;
    }

    std::shared_ptr<const Json> map;
    std::shared_ptr<HistoryManagerComponent> component = std::make_shared<HistoryManagerComponent>();
    int replacements = 0;
    int edits = 0;
    int activeCalls = 0;
    int idleCalls = 0;

private:
    state::ProviderContainer& m_container;
};

// 100 x 70 m at 20 px/m: field canvas 2000 x 1400; view 2000 x 1400 at scale 1, so a field
// position (x, y) sits at screen (2000 x, 1400 y).
struct CanvasFixture : EditorFixture {
    CanvasFixture()
    {
        Json play = Json::object();
        play["id"] = "strategy_fixture";
        play["name"] = "Fixture";
        play["fieldConfiguration"] = field2000x1400().toJson();
        play["objects"] = Json::object();
        doc->map = std::make_shared<const Json>(play);
        container.notifier(canvasDocumentProvider)->setState(doc);
        auto recorder = std::make_shared<EditorPorts>();
        recorder->haptic = [this](HapticKind kind) { haptics.push_back(kind); };
        recorder->checkAutoAdvance = [this](const QString& c) { tutorial.push_back(c); };
        container.notifier(editorPortsProvider)->setState(recorder);
        store = container.read(frameStoreProvider);
        store->addFrame(QStringLiteral("main"));
        store->addFrame(QStringLiteral("main"));
        states = container.read(objectStateManagerProvider);
        inputs.onObjectCreated = [this](const StrategyObject& o) { created.push_back(o.id()); };
        inputs.onSelectionChanged = [this](const std::vector<QString>& ids) {
            selectionReports.push_back(ids);
        };
        inputs.onObjectMoved = [this] { ++moves; };
        inputs.onBallLinked = [this](const QString& player) { linkedTo.push_back(player); };
        canvas = std::make_unique<FieldEditorWidgetState>(container, inputs);
        canvas->setCanvasSize({ 2000, 1400 });
    }

    void tool(const char* id) { container.notifier(currentToolProvider)->setTool(QString::fromLatin1(id)); }
    QPointF screen(double x, double y) const { return { 2000 * x, 1400 * y }; }
    void tap(double x, double y, bool shift = false)
    {
        canvas->handleTapUp({ screen(x, y), shift });
    }
    // A one-pointer drag from (x0, y0) to (x1, y1) in `steps` updates, ended.
    void drag(double x0, double y0, double x1, double y1, int steps = 4, bool shift = false)
    {
        scheduler.advance(std::chrono::milliseconds(100));
        const auto time = scheduler.now();
        canvas->handlePointerDown({ screen(x0, y0), Qt::LeftButton, time });
        canvas->handleScaleStart({ screen(x0, y0), 1, time });
        for (int i = 1; i <= steps; ++i) {
            const double t = double(i) / steps;
            canvas->handleScaleUpdate(
                { screen(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t), 1, 1.0, time, shift });
        }
        canvas->handleScaleEnd();
        drainMicrotasks();
    }
    std::optional<QString> idOfKind(const char* type, int nth = 0) const
    {
        int seen = 0;
        for (const auto& [key, object] : (*doc->map)["objects"].items()) {
            if (object.value("type", std::string()) == type && seen++ == nth)
                return QString::fromStdString(key);
        }
        return std::nullopt;
    }
    Position at(const QString& id) const { return states->getObjectState(id)->position(); }

    // The tool holder is auto-disposed: kept alive while the fixture lives.
    state::ProviderSubscription<QString> keepTool
        = container.listen(currentToolProvider, [](auto&&, auto&&) {});
    state::ProviderSubscription<double> keepScale
        = container.listen(globalObjectScaleProvider, [](auto&&, auto&&) {});
    std::shared_ptr<MemoryCanvasDocument> doc = std::make_shared<MemoryCanvasDocument>(container);
    std::shared_ptr<BranchAwareFrameStore> store;
    std::shared_ptr<ObjectStateManagerComponent> states;
    FieldEditorInputs inputs;
    std::unique_ptr<FieldEditorWidgetState> canvas;
    std::vector<HapticKind> haptics;
    std::vector<QString> tutorial;
    std::vector<QString> created;
    std::vector<std::vector<QString>> selectionReports;
    std::vector<QString> linkedTo;
    int moves = 0;
};

} // namespace velmora::test
