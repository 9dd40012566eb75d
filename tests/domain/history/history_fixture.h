/*
 * Sets up a small play with a working undo history and renders its whole state as text, so that a
 * test can compare it before and after an undo or redo. Recorded actions go into the history
 * component, whose hooks lead through small adapters to the frame store, the object states, the
 * magnetism editor and a JSON document. Undo and redo return tasks that are driven to their end on
 * a virtual clock. The adapters and several hooks refer back to the fixture, so it must stay where
 * it was built for as long as they are used.
 */
#pragma once

#include "domain/editor/editor_history_hook.h"
#include "domain/editor/object_state_manager.h"
#include "domain/history/history_adapters.h"
#include "domain/history/history_collaborators.h"
#include "domain/history/history_manager_component.h"
#include "domain/magnetism/magnetism_controller.h"
#include "domain/magnetism/magnetism_editor.h"
#include "domain/timeline/branch_aware_frame_store.h"

#include "data/models/strategy_object.h"

#include "core/async/virtual_scheduler.h"
#include "core/json.h"
#include "core/numbers.h"

#include <memory>

namespace velmora::testing {

inline const QString mainBranch = QStringLiteral("main");

// Runs a task on the virtual clock until it completes.
template<typename T> Task<T> settle(VirtualScheduler& scheduler, Task<T> task)
{
    // Gives up after 100,000 steps of 1 ms, which is 100 seconds of virtual time. A task that
    // hangs comes back unfinished instead of blocking the test, so check isReady() before taking
    // its result.
    for (int i = 0; i < 100000 && !task.isReady(); ++i)
        scheduler.advance(std::chrono::milliseconds(1));
    return task;
}

// The same action stamped `ms` after a fixed instant.
inline HistoryAction stampedAt(const HistoryAction& a, int64_t ms, Json extraData = Json::object(),
    Json extraPrevious = Json::object())
{
    // The extra keys are merged over copies of the action's own maps: on a shared key the extra
    // value wins, and the action passed in stays as it was.
    Json data = a.actionData().json();
    Json previous = a.previousState().json();
    data.update(extraData);
    previous.update(extraPrevious);
    // The instant counts microseconds, hence ms * 1000: an ms of 250 adds 250,000. An action
    // without an id gets "x", so several of them share that id.
    return HistoryAction(a.id().isEmpty() ? QStringLiteral("x") : a.id(), a.type(),
        DateTime { 1'700'000'000'000'000 + ms * 1000, false }, JsonMap(data), JsonMap(previous),
        a.description());
}

// A small open play on the real frame store, object states and magnetism editor: "main" with
// four keyframes, branch "b" forked at keyframe 1 that owns keyframes 2 and 3; two players and a
// ball. The history's hooks reach all of them; the live document is a JSON map held here.
class HistoryEditorFixture {
public:
    class Notifier final : public HistoryObjectStates {
    public:
        explicit Notifier(HistoryEditorFixture& f)
            : m_f(f)
        {
        }
        std::optional<ObjectState> getObjectState(const QString& objectId) const override
        {
            return m_f.states->getObjectState(objectId);
        }
        void updateObjectState(const QString& objectId, const ObjectState& state) override
        {
            m_f.states->setObjectState(objectId, state);
        }
        // Without a state only the document gains the object; the object states are left as they
        // are.
        void addObject(
            const StrategyObject& object, const std::optional<ObjectState>& state) override
        {
            m_f.document["objects"][object.id().toStdString()] = object.toJson();
            if (state)
                m_f.states->setObjectState(object.id(), *state);
        }
        void removeObject(const QString& objectId) override
        {
            // The object has to go from three places: the working states, the stored keyframe and
            // the document. The first two are addressed by separate frame indexes, which
            // loadCurrentFrame() keeps equal. Only the current keyframe of the current branch is
            // named here.
            m_f.states->removeObject(objectId, m_f.states->currentFrame());
            historyFrameStoreOf(m_f.store)->removeObjectState(
                m_f.store->currentBranchId(), m_f.store->currentFrameIndex(), objectId);
            m_f.document["objects"].erase(objectId.toStdString());
        }
        void notifyListeners() override { ++m_f.stateNotifications; }

    private:
        HistoryEditorFixture& m_f;
    };

    // Navigation as the timeline does it: the store moves, the keyframe's states and links load.
    class Timeline final : public HistoryTimeline {
    public:
        explicit Timeline(HistoryEditorFixture& f)
            : m_f(f)
        {
        }
        void switchBranch(const QString& branchId) override
        {
            // Keeps the current index where the target branch is long enough and otherwise takes
            // its last keyframe: from index 3 to a branch of three keyframes gives min(3, 2) = 2.
            // The branch needs at least one keyframe.
            const int count = m_f.store->getFrameCount(branchId);
            m_f.store->navigateTo(branchId, std::min(m_f.store->currentFrameIndex(), count - 1));
            // loadCurrentFrame() clears only the keyframe it loads, so without this the working
            // states of the other keyframes would still be those of the branch just left.
            m_f.states->clearAllStates();
            m_f.loadCurrentFrame();
            m_f.navigations.push_back(QStringLiteral("branch ") + branchId);
        }
        void setCurrentFrame(int index) override
        {
            // Passes no branch and, unlike switchBranch(), does not clamp the index, so the caller
            // must give one that exists.
            m_f.store->navigateTo(std::nullopt, index);
            m_f.loadCurrentFrame();
            m_f.navigations.push_back(QStringLiteral("frame ") + QString::number(index));
        }

    private:
        HistoryEditorFixture& m_f;
    };

    // The magnetism editor records through the component, as the live document connects it.
    class Recorder final : public EditorHistoryHook {
    public:
        explicit Recorder(HistoryManagerComponent& history)
            : m_history(history)
        {
        }
        void setCurrentFrameContext(int frameIndex) override
        {
            m_history.setCurrentFrameContext(frameIndex);
        }
        void recordAction(const HistoryAction& action) override { m_history.recordAction(action); }
        bool isReplaying() const override { return m_history.isReplaying(); }
        // Does nothing, so a keyframe switch reported through this hook leaves no entry in the
        // history.
        void recordFrameSwitch(int, int) override { }

    private:
        HistoryManagerComponent& m_history;
    };

    HistoryEditorFixture()
    {
        // The accessor and the four keyframes are in place before the first place() call, which
        // addresses keyframes 0 to 3 by index.
        states->setFrameStoreAccessor([s = store] { return s; });
        for (int i = 0; i < 4; ++i)
            store->addFrame(mainBranch);
        for (int i = 0; i < 4; ++i) {
            // The players' positions tell the keyframes apart: player_a moves in x from 0.1 to 0.4
            // and player_b in y from 0.2 to 0.5. The ball rests at (0.5, 0.9) throughout.
            place("player_a", 0.1 + 0.1 * i, 0.5, i);
            place("player_b", 0.8, 0.2 + 0.1 * i, i);
            place("ball_1", 0.5, 0.9, i);
        }
        store->registerBranch("b", 1, "B", mainBranch);
        store->addFrame("b");
        document = Json { { "id", "play_1" }, { "objects", Json::object() } };
        for (const auto& object :
            { StrategyObject::player("player_a", "7", 0xFFFFFFFF, "Ann", 0xFF0000FF),
                StrategyObject::player("player_b", "9", 0xFFFFFFFF, "Bea", 0xFFFF0000),
                StrategyObject::ball(0xFFFFFFFF, "ball_1", "Ball") }) {
            Json json = object.toJson();
            // Gives each object a property that text() prints, so an undo that loses or changes it
            // shows up.
            json["properties"]["note"] = "n";
            document["objects"][object.id().toStdString()] = json;
        }
        editor = std::make_shared<MagnetismEditor>(
            MagnetismEditor::Services { .controller = controller,
                .frameStore = store,
                .objectStates = states,
                .phase = [this] { return session; },
                .history = [r = recorder] { return r; } });
        // Must follow the creation of the editor, because the adapters are built right here, in
        // the captures. The document and the session are instead read through the fixture at each
        // call, so later changes to them are seen.
        history.setHooks({
            .magnetismEditor = [e = historyMagnetismEditorOf(editor)] { return e; },
            .objectStateManagerRef = [n = notifier] { return n; },
            .objectStateManagerComponentRef = [c = historyStateComponentOf(states)] { return c; },
            .frameStoreRef = [s = historyFrameStoreOf(store)] { return s; },
            .timelineControllerRef = [t = timeline] { return t; },
            .currentStrategyGetter = [this] { return std::optional<JsonMap>(JsonMap(document)); },
            .currentStrategyUpdater = [this](const JsonMap& map) { document = map.json(); },
            .onFrameStateApplied = [this] { ++framesApplied; },
        });
    }

    void place(const QString& id, double x, double y, int frame)
    {
        states->setObjectStateForFrame(id, ObjectState::atPosition(Position(x, y)), frame);
    }

    void loadCurrentFrame()
    {
        const int index = store->currentFrameIndex();
        states->setCurrentFrame(index);
        // Emptied before loading, so an object the stored keyframe does not have disappears. If
        // there is no such keyframe, the working states stay empty.
        states->clearFrameStates(index);
        if (const auto frame = store->getFrame(store->currentBranchId(), index))
            for (const auto& [id, state] : frame->objectStates())
                states->setObjectStateForFrame(id, state, index, false);
        // Comes last, so that the editor switches when the states of the new keyframe are already
        // loaded.
        editor->switchFrame(index, true);
    }

    Task<bool> undo() { return settle(scheduler, history.undo()); }
    Task<bool> redo() { return settle(scheduler, history.redo()); }

    // Everything undo and redo may touch, one readable line per part.
    QString text() const
    {
        QString out = QStringLiteral("at %1/%2\n")
                          .arg(store->currentBranchId())
                          .arg(store->currentFrameIndex());
        for (const auto& [branchId, node] : store->branches()) {
            out += branchId + u':';
            for (const FrameData& frame : store->getResolvedFrames(branchId)) {
                out += QStringLiteral(" [%1").arg(frame.frameNumber());
                for (const auto& [id, s] : frame.objectStates()) {
                    // A path shows only as present or absent, so a change to its points does not
                    // alter the text. The texts are filled in by one arg() call, so a percent sign
                    // in an id is not taken for a placeholder.
                    out += QStringLiteral(" %1(%2,%3 r%4%5%6)")
                               .arg(id, formatDouble(s.position().x()),
                                   formatDouble(s.position().y()), formatDouble(s.rotation()),
                                   s.trajectoryIn() ? QStringLiteral(" path") : QString(),
                                   s.customProperties().isEmpty()
                                       ? QString()
                                       : u' ' + s.customProperties().toString());
                }
                for (const auto& [ball, link] : frame.magnetismLinks())
                    out += QStringLiteral(" %1->%2").arg(ball, link.playerId());
                out += u']';
            }
            out += u'\n';
        }
        out += QStringLiteral("live:");
        // These are the links active in the controller, apart from those stored with the keyframes
        // above. Type, offset and strength are printed only here.
        for (const auto& [ball, link] : controller->activeLinks())
            out += QStringLiteral(" %1->%2 %3 (%4,%5) %6")
                       .arg(ball, link.playerId(), enumName(link.linkType()),
                           formatDouble(link.linkOffset().dx), formatDouble(link.linkOffset().dy),
                           formatDouble(link.linkStrength()));
        out += u'\n';
        // Only the id and the properties are printed; a change to another field, such as the name,
        // has to be checked on the document itself.
        for (const auto& [id, object] : document["objects"].items())
            out += QString::fromStdString(id + " " + dumpJson(object["properties"])) + u'\n';
        return out;
    }

    VirtualScheduler scheduler;
    // Stands after the scheduler it refers to and before the components, so it is in force while
    // they are built and is gone before the scheduler is destroyed.
    ScopedCurrentScheduler current { scheduler };
    std::shared_ptr<BranchAwareFrameStore> store = std::make_shared<BranchAwareFrameStore>();
    std::shared_ptr<ObjectStateManagerComponent> states
        = std::make_shared<ObjectStateManagerComponent>();
    std::shared_ptr<BallMagnetismControllerComponent> controller
        = std::make_shared<BallMagnetismControllerComponent>();
    EditorSessionState session { EditorPhase::editing() };
    HistoryManagerComponent history;
    // Keeps a reference to the history, so it is declared after it.
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>(history);
    std::shared_ptr<MagnetismEditor> editor;
    std::shared_ptr<Notifier> notifier = std::make_shared<Notifier>(*this);
    std::shared_ptr<Timeline> timeline = std::make_shared<Timeline>(*this);
    Json document;
    // The counters and the navigation list are not part of text(), so two equal texts say nothing
    // about how often the hooks were called.
    int stateNotifications = 0;
    int framesApplied = 0;
    std::vector<QString> navigations;
};

} // namespace velmora::testing
