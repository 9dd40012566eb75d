#pragma once

#include "support.h"

#include "presentation/field_editor/canvas_document.h"
#include "presentation/field_editor/field_editor_widget_state.h"
#include "presentation/field_editor/tool_settings.h"

#include "domain/editor/object_state_manager_provider.h"
#include "domain/history/history_adapters.h"
#include "domain/history/history_collaborators.h"
#include "domain/history/history_manager_component.h"
#include "domain/magnetism/magnetism_controller.h"
#include "domain/magnetism/magnetism_editor_provider.h"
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
    std::shared_ptr<HistoryManagerComponent> component
        = std::make_shared<HistoryManagerComponent>();
    int replacements = 0;
    int edits = 0;
    int activeCalls = 0;
    int idleCalls = 0;

private:
    state::ProviderContainer& m_container;
};

// The object-state holder as the history replays into it.
class ReplayObjectStates final : public HistoryObjectStates {
public:
    explicit ReplayObjectStates(std::shared_ptr<ObjectStateManagerComponent> states)
        : m_states(std::move(states))
    {
    }
    std::optional<ObjectState> getObjectState(const QString& id) const override
    {
        return m_states->getObjectState(id);
    }
    void updateObjectState(const QString& id, const ObjectState& state) override
    {
        m_states->setObjectState(id, state);
    }
    void addObject(const StrategyObject&) override { }
    void removeObject(const QString& id) override
    {
        m_states->removeObject(id, m_states->currentFrame());
    }
    void notifyListeners() override { }

private:
    std::shared_ptr<ObjectStateManagerComponent> m_states;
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
        recorder->promptText = [this](const TextPromptRequest& request) {
            prompts.push_back(request.title);
            return Task<std::optional<QString>>::ready(promptAnswer);
        };
        recorder->checkAutoAdvance = [this](const QString& c) { tutorial.push_back(c); };
        container.notifier(editorPortsProvider)->setState(recorder);
        store = container.read(frameStoreProvider);
        store->addFrame(QStringLiteral("main"));
        store->addFrame(QStringLiteral("main"));
        states = container.read(objectStateManagerProvider);
        inputs.onObjectCreated = [this](const StrategyObject& o) { created.push_back(o.id()); };
        inputs.onSelectionChanged
            = [this](const std::vector<QString>& ids) { selectionReports.push_back(ids); };
        inputs.onObjectMoved = [this] { ++moves; };
        inputs.onBallLinked = [this](const QString& player) { linkedTo.push_back(player); };
        canvas = std::make_unique<FieldEditorWidgetState>(container, inputs);
        canvas->setCanvasSize({ 2000, 1400 });
    }

    // Undo and redo write back into the fixture's document, states, keyframes and links.
    void installReplay()
    {
        HistoryHooks hooks;
        hooks.magnetismEditor
            = [e = historyMagnetismEditorOf(container.read(magnetismEditorProvider))] { return e; };
        hooks.objectStateManagerRef
            = [s = std::make_shared<ReplayObjectStates>(
                   states)]() -> std::shared_ptr<HistoryObjectStates> { return s; };
        hooks.objectStateManagerComponentRef = [c = historyStateComponentOf(states)] { return c; };
        hooks.frameStoreRef = [s = historyFrameStoreOf(store)] { return s; };
        hooks.currentStrategyGetter = [this]() -> std::optional<JsonMap> {
            return doc->map ? std::optional<JsonMap>(JsonMap(*doc->map)) : std::nullopt;
        };
        hooks.currentStrategyUpdater
            = [this](const JsonMap& map) { doc->map = std::make_shared<const Json>(map.json()); };
        doc->component->setHooks(std::move(hooks));
    }
    // Runs one undo (or redo) to its end on the virtual clock.
    bool step(bool undo)
    {
        Task<bool> task = undo ? doc->component->undo() : doc->component->redo();
        for (int i = 0; i < 50 && !task.isReady(); ++i) {
            drainMicrotasks();
            scheduler.advance(std::chrono::milliseconds(100));
        }
        drainMicrotasks();
        return task.isReady() && task.result();
    }
    // The document's objects and every keyframe of "main", ids replaced by labels in order of
    // first appearance, coordinates to 4 decimals.
    QString describe()
    {
        QString out;
        const auto label = [this](const QString& id) {
            auto it = std::find(labels.begin(), labels.end(), id);
            if (it == labels.end()) {
                labels.push_back(id);
                it = labels.end() - 1;
            }
            return QStringLiteral("o") + QString::number(it - labels.begin());
        };
        const auto number = [](double v) { return QString::number(v, 'f', 4); };
        for (const auto& [key, object] : (*doc->map)["objects"].items()) {
            out += label(QString::fromStdString(key)) + u' '
                + QString::fromStdString(object.value("type", std::string())) + u' '
                + QString::fromStdString(object.value("name", std::string())) + u'\n';
        }
        for (const FrameData& frame : store->getResolvedFrames(QStringLiteral("main"))) {
            out += QStringLiteral("frame ") + QString::number(frame.frameNumber()) + u'\n';
            std::vector<QString> lines;
            for (const auto& [id, state] : frame.objectStates()) {
                lines.push_back(QStringLiteral("  ") + label(id) + QStringLiteral(" (")
                    + number(state.position().x()) + QStringLiteral(", ")
                    + number(state.position().y()) + QStringLiteral(") r ")
                    + number(state.rotation()) + (state.isVisible() ? "" : " hidden"));
            }
            std::sort(lines.begin(), lines.end());
            for (const QString& line : lines)
                out += line + u'\n';
            for (const auto& [ball, link] : frame.magnetismLinks())
                out += QStringLiteral("  link ") + label(ball) + QStringLiteral(" -> ")
                    + label(link.playerId()) + u'\n';
        }
        return out;
    }
    std::vector<QString> labels;

    void tool(const char* id)
    {
        container.notifier(currentToolProvider)->setTool(QString::fromLatin1(id));
    }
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
    std::vector<QString> prompts;
    std::optional<QString> promptAnswer;
    std::vector<QString> created;
    std::vector<std::vector<QString>> selectionReports;
    std::vector<QString> linkedTo;
    int moves = 0;
};

} // namespace velmora::test
