/*
 * Builds a headless field editor over an in-memory document, so a test can drive gestures and keys
 * and then read what changed. The counting document stands in for the live one through a provider
 * override, and the probe reads it and the history from the same container. The fixture's
 * constructor loads an empty play, opens the editor session, records callbacks into plain vectors
 * and starts the counters last. Tests place objects silently, send events at the virtual clock's
 * time, and drain the microtask queue before they look at results.
 */
#pragma once

#include "support.h"

#include "domain/document/live_document.h"
#include "presentation/field_editor/field_editor_widget_state.h"
#include "presentation/field_editor/tool_settings.h"

#include "domain/editor/editor_session_controller.h"
#include "domain/editor/object_factory.h"
#include "domain/editor/object_state_manager_provider.h"
#include "domain/editor/selection_manager.h"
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

// The live document in memory with the autosave hooks counted.
class CountingDocument final : public LiveDocumentNotifier {
public:
    // The override counts the call and does nothing else, so a test sees how often a hold was
    // asked for without any autosave timing involved.
    void setInteractionActive() override { ++activeCalls; }
    void setInteractionIdle() override { ++idleCalls; }
    int activeCalls = 0;
    int idleCalls = 0;
    // Saves the document asked for since it was made.
    int scheduledSaves = 0;

protected:
    // The document to be saved is ignored and nothing is written. One call is one save asked for,
    // which lets a test tell a single save from two.
    void scheduleSaveFor(const std::shared_ptr<Json>&) override { ++scheduledSaves; }
};

// What the tests read of the container's live document and history holder.
class DocumentProbe {
public:
    // The subscription captures this, so the probe has to stay at one address; the fixture holds
    // it through a unique_ptr.
    DocumentProbe(state::ProviderContainer& container, std::shared_ptr<CountingDocument> live)
        : m_container(container)
        , m_live(std::move(live))
        , m_replacements(
              container.listen(currentStrategyProvider, [this](auto&&, auto&&) { ++replacements; }))
    {
    }

    std::shared_ptr<const Json> map() const { return m_live->document(); }
    // Replaces the play without counting it as the canvas's edit.
    void setMap(const Json& play)
    {
        // The two lines after this one cancel what the update adds: the listener raises
        // replacements, and the document's edit count rises by one. With editCount going from 4 to
        // 5, the baseline from 4 to 5 and replacements back at 0, edits() still reads 0.
        m_live->updateStrategy(play, true);
        --replacements;
        ++m_baseEdits;
    }
    std::shared_ptr<HistoryManagerComponent> component() const
    {
        // Read from the container on each call and not kept, so the probe follows the provider if
        // it hands out another component.
        return m_container.read(historyManagerProvider).component;
    }
    // In-place edits (markEdited) since the play was set.
    int edits() const { return m_live->editCount() - m_baseEdits - replacements; }
    int activeCalls() const { return m_live->activeCalls; }
    int idleCalls() const { return m_live->idleCalls; }
    // Autosaves scheduled since counting started.
    int scheduledSaves() const { return m_live->scheduledSaves - m_baseSaves; }
    // Moves the baselines up to the present totals, since the document's own counters run on.
    // After three edits the baseline is 3 and edits() is 0 again. The active and idle call counts
    // are not reset here.
    void startCounting()
    {
        replacements = 0;
        m_baseEdits = m_live->editCount();
        m_baseSaves = m_live->scheduledSaves;
    }

    // Every action of the global stack, oldest first, as "type: description".
    std::vector<QString> undoDescriptions() const
    {
        // Since the newest action comes last, a test reads back() for the step it has just caused.
        std::vector<QString> out;
        for (const HistoryAction& a : component()->globalStack().undoQueue())
            out.push_back(enumName(a.type()) + QStringLiteral(": ") + a.description());
        return out;
    }

    // Changes reported by currentStrategyProvider since counting started, less those made through
    // setMap. edits() subtracts them, so replacing the whole play does not pass for an in-place
    // edit.
    int replacements = 0;

private:
    // A plain reference: the container must outlive the probe. In the fixture it belongs to a base
    // class, which is destroyed after the members.
    state::ProviderContainer& m_container;
    std::shared_ptr<CountingDocument> m_live;
    int m_baseEdits = 0;
    int m_baseSaves = 0;
    // Declared last on purpose of order: the counters its callback touches are initialised before
    // it listens, and it is destroyed before them.
    state::ProviderSubscription<state::AsyncValue<std::shared_ptr<Json>>> m_replacements;
};

// 100 x 70 m at 20 px/m: field canvas 2000 x 1400; view 2000 x 1400 at scale 1, so a field
// position (x, y) sits at screen (2000 x, 1400 y).
struct HeldLiveDocument {
    // Kept in a base of its own because the editor fixture's constructor already needs the
    // document, and members of the derived struct would not exist by then.
    std::shared_ptr<CountingDocument> live = std::make_shared<CountingDocument>();
    static std::vector<state::Override> documentOverride(std::shared_ptr<CountingDocument> live)
    {
        std::vector<state::Override> overrides;
        // The lambda holds its own shared_ptr, so the provider hands out the very object whose
        // counters the test reads.
        overrides.push_back(currentStrategyProvider.overrideWith(
            [live]() -> std::shared_ptr<LiveDocumentNotifier> { return live; }));
        return overrides;
    }
};

// The order of the bases matters: the document is constructed first and then passed into the
// editor fixture as an override. Callbacks set up here capture this, so a fixture must not be
// moved once it is built.
struct CanvasFixture : HeldLiveDocument, EditorFixture {
    CanvasFixture()
        : EditorFixture(documentOverride(live))
    {
        Json play = Json::object();
        play["id"] = "strategy_fixture";
        play["name"] = "Fixture";
        play["fieldConfiguration"] = field2000x1400().toJson();
        // Present even when empty, because the helpers below index "objects" without first
        // checking for it.
        play["objects"] = Json::object();
        doc->setMap(play);
        // The result is dropped; the call reads the history provider here, with the play in place
        // and before frames and objects are added.
        doc->component();
        // The editor has loaded the play: links and keyframe edits are persisted.
        const auto session = container.notifier(editorSessionControllerProvider);
        session->startLoading(QStringLiteral("strategy_fixture"));
        session->finishLoading();
        auto recorder = std::make_shared<EditorPorts>();
        recorder->haptic = [this](HapticKind kind) { haptics.push_back(kind); };
        // The answer is read when the prompt opens and returned as a finished task, so a test sets
        // promptAnswer before the action. Left unset, it yields an empty optional.
        recorder->promptText = [this](const TextPromptRequest& request) {
            prompts.push_back(request.title);
            return Task<std::optional<QString>>::ready(promptAnswer);
        };
        // Keeps just the first argument, the name of the reported action, such as
        // "viewportZoomed".
        recorder->checkAutoAdvance
            = [this](const QString& c, const auto&, const auto&) { tutorial.push_back(c); };
        container.notifier(editorPortsProvider)->setState(recorder);
        store = container.read(frameStoreProvider);
        // Two keyframes on "main", so tests can work at index 1 as well as at 0, for example to
        // check that a deletion reaches both.
        store->addFrame(QStringLiteral("main"));
        store->addFrame(QStringLiteral("main"));
        states = container.read(objectStateManagerProvider);
        // The callbacks go into inputs before the canvas is built from it. A test that changes
        // inputs later builds a new canvas.
        inputs.onObjectCreated = [this](const StrategyObject& o) { created.push_back(o.id()); };
        inputs.onSelectionChanged
            = [this](const std::vector<QString>& ids) { selectionReports.push_back(ids); };
        inputs.onObjectMoved = [this] { ++moves; };
        inputs.onBallLinked = [this](const QString& player) { linkedTo.push_back(player); };
        canvas = std::make_unique<FieldEditorWidgetState>(container, inputs);
        canvas->setCanvasSize({ 2000, 1400 });
        // Comes last so that the edits and saves of the set-up are not charged to the test.
        doc->startCounting();
    }

    // Runs one undo (or redo) to its end on the virtual clock.
    bool step(bool undo)
    {
        // The task finishes through microtasks and timers, so both are pumped in turn: at most 50
        // rounds of 100 ms, which is 5 s of virtual time. A test therefore cannot hang on a step
        // that does not finish.
        Task<bool> task = undo ? doc->component()->undo() : doc->component()->redo();
        for (int i = 0; i < 50 && !task.isReady(); ++i) {
            drainMicrotasks();
            scheduler.advance(std::chrono::milliseconds(100));
        }
        drainMicrotasks();
        // Readiness is checked first because the result exists only once the task is done. A step
        // that ran out of rounds and one that reported false both come back as false.
        return task.isReady() && task.result();
    }
    // The document's objects and every keyframe of "main", ids replaced by labels in order of
    // first appearance, coordinates to 4 decimals.
    QString describe()
    {
        // Made for comparing text before and after an action. An object recreated under its old id
        // keeps its label, while one that returns under a new id gets a new label and shows up as
        // a difference.
        QString out;
        const auto label = [this](const QString& id) {
            auto it = std::find(labels.begin(), labels.end(), id);
            if (it == labels.end()) {
                labels.push_back(id);
                // push_back may reallocate and invalidate the iterator, so it is taken afresh from
                // the grown vector.
                it = labels.end() - 1;
            }
            return QStringLiteral("o") + QString::number(it - labels.begin());
        };
        const auto number = [](double v) { return QString::number(v, 'f', 4); };
        for (const auto& [key, object] : (*doc->map())["objects"].items()) {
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
            // Sorting the finished lines makes the text independent of the order in which a frame
            // stores its states. The links below are not sorted, so their order does count.
            std::sort(lines.begin(), lines.end());
            for (const QString& line : lines)
                out += line + u'\n';
            for (const auto& [ball, link] : frame.magnetismLinks())
                out += QStringLiteral("  link ") + label(ball) + QStringLiteral(" -> ")
                    + label(link.playerId()) + u'\n';
        }
        return out;
    }
    // An id's index is its label: the first one seen is "o0", the next "o1". The list is kept
    // between calls so that labels stay comparable.
    std::vector<QString> labels;

    void tool(const char* id)
    {
        container.notifier(currentToolProvider)->setTool(QString::fromLatin1(id));
    }
    // Takes no account of zoom, pan or rotation: (0.5, 0.5) gives (1000, 700) whatever the view.
    // Once a test has changed the view it should ask the canvas's own projection.
    QPointF screen(double x, double y) const { return { 2000 * x, 1400 * y }; }
    void tap(double x, double y, bool shift = false)
    {
        // Sends the finished tap alone, with no pointer-down or scale start before it.
        canvas->handleTapUp({ screen(x, y), shift });
    }
    // A one-pointer drag from (x0, y0) to (x1, y1) in `steps` updates, ended.
    void drag(double x0, double y0, double x1, double y1, int steps = 4, bool shift = false)
    {
        // Puts the drag well clear of an earlier gesture; a one-finger gesture that starts less
        // than 40 ms after a pinch is ignored.
        scheduler.advance(std::chrono::milliseconds(100));
        const auto time = scheduler.now();
        canvas->handlePointerDown({ screen(x0, y0), Qt::LeftButton, time });
        canvas->handleScaleStart({ screen(x0, y0), 1, time });
        // Starts at 1 so that the last update lands on the target: with four steps the fractions
        // are 0.25, 0.5, 0.75 and 1.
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
        // The type is compared first, so the counter moves on matches alone; nth = 1 gives the
        // second object of that type. With too few matches the result is empty.
        int seen = 0;
        for (const auto& [key, object] : (*doc->map())["objects"].items()) {
            if (object.value("type", std::string()) == type && seen++ == nth)
                return QString::fromStdString(key);
        }
        return std::nullopt;
    }
    // The object must have a state in the current keyframe, as the result is dereferenced
    // unchecked. Tests that expect an object to be gone ask getObjectState instead.
    Position at(const QString& id) const { return states->getObjectState(id)->position(); }
    // Puts `object` into the play at `position` in the current keyframe, recording nothing.
    QString place(const StrategyObject& object, Position position)
    {
        // The object is added before its state is written, so the state belongs to an object the
        // play already has.
        const auto holder = container.notifier(objectStateManagerProvider);
        holder->addObject(object, true);
        holder->updateObjectState(object.id(), ObjectState::atPosition(position), true);
        return object.id();
    }
    QString placePlayer(double x, double y, const char* jersey = "1")
    {
        return place(ObjectFactoryComponent::createPlayer(
                         QString::fromLatin1(jersey), 0xFF2196F3, QStringLiteral("team")),
            { x, y });
    }
    QString placeBall(double x, double y)
    {
        return place(ObjectFactoryComponent::createBall(std::nullopt, 0xFFFFFFFF), { x, y });
    }
    void select(const std::vector<QString>& ids)
    {
        container.notifier(selectionManagerProvider)->selectMultiple(ids);
    }
    // A possession link of `ball` to `player` at the ball's current offset, in the controller.
    void link(const QString& ball, const QString& player)
    {
        // The first gesture's link sync would otherwise reload the keyframe's links over it.
        if (!canvas->fields().lastSyncedFrameIndex)
            canvas->playLoaded();
        // Positions cover every object that has a state, while kinds cover players and balls, the
        // two ends of a link.
        OrderedMap<QString, Position> positions;
        OrderedMap<QString, StrategyObjectType> kinds;
        for (const auto& [key, object] : (*doc->map())["objects"].items()) {
            const QString id = QString::fromStdString(key);
            if (const auto state = states->getObjectState(id))
                positions.set(id, state->position());
            const std::string type = object.value("type", std::string());
            if (type == "player")
                kinds.set(id, StrategyObjectType::player);
            else if (type == "ball")
                kinds.set(id, StrategyObjectType::ball);
        }
        // The objects were placed through the state manager, so the controller is handed their
        // current positions and kinds before it is asked for a link.
        container.read(magnetismControllerProvider)->updateObjectData(positions, kinds);
        // The offset is ball minus player: a ball at x 0.51 beside a player at 0.5 gets dx 0.01,
        // so it ends at 0.61 when the player moves to 0.6.
        const Position b = at(ball);
        const Position p = at(player);
        container.read(magnetismEditorProvider)
            ->createLink(ball, player, MagnetismLinkType::possession, true,
                LinkOffset { b.x() - p.x(), b.y() - p.y() });
    }

    // The tool holder is auto-disposed: kept alive while the fixture lives.
    state::ProviderSubscription<QString> keepTool
        = container.listen(currentToolProvider, [](auto&&, auto&&) {});
    // Held for the same reason, so a scale set by a test is still there when the canvas reads it.
    state::ProviderSubscription<double> keepScale
        = container.listen(globalObjectScaleProvider, [](auto&&, auto&&) {});
    // Its initialiser runs before the constructor body, which already calls setMap through it.
    std::unique_ptr<DocumentProbe> doc = std::make_unique<DocumentProbe>(container, live);
    std::shared_ptr<BranchAwareFrameStore> store;
    std::shared_ptr<ObjectStateManagerComponent> states;
    FieldEditorInputs inputs;
    // A unique_ptr so that a test can swap in a canvas built from changed inputs.
    std::unique_ptr<FieldEditorWidgetState> canvas;
    // Collects from construction on; tests clear it just before the step whose haptics they count.
    std::vector<HapticKind> haptics;
    std::vector<QString> tutorial;
    std::vector<QString> prompts;
    std::optional<QString> promptAnswer;
    std::vector<QString> created;
    // One entry for each report, holding the full list of ids it carried.
    std::vector<std::vector<QString>> selectionReports;
    std::vector<QString> linkedTo;
    // Counts callback calls and not objects, since the callback names none.
    int moves = 0;
};

} // namespace velmora::test
