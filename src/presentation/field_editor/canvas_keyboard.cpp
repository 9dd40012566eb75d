// The canvas's keyboard: tool keys, undo and redo, delete, select all, escape, turns and nudges.
// Commands swallow their failures: the key still counts as handled and nothing is shown.

#include "presentation/field_editor/canvas_document.h"
#include "presentation/field_editor/field_editor_widget_state.h"
#include "presentation/field_editor/perspective_view_state.h"
#include "presentation/field_editor/tool_settings.h"

#include "domain/editor/editor_history_hook.h"
#include "domain/editor/history_manager_provider.h"
#include "domain/editor/object_state_manager_provider.h"
#include "domain/editor/selection_manager.h"
#include "domain/editor/transform_manager.h"
#include "domain/history/history_manager_component.h"
#include "domain/timeline/frame_store_provider.h"
#include "domain/timeline/timeline_controller.h"

#include "core/state/provider_container.h"

#include <cmath>
#include <numbers>

namespace velmora {

namespace {

// Turns one key press on the canvas into a tool change, an undo or redo step, or an edit of the
// selection. handleKeyboardEvent tests the keys in a fixed order and calls one handler for the
// first match; its result tells the caller whether the key was consumed. The handlers take the
// selection, the tool and the view's rotation from shared state and the unfinished gestures from
// m. In read-only mode undo, redo, delete, turns and nudges do nothing, while select all, Escape
// and some tools still work.
struct ToolKey {
    int letter;
    int functionKey; // 0: none
    const char* tool;
};

// The strings are the tool ids that switchTool compares and stores, so a renamed id has to change
// in both places. No letter or function key appears twice, so the order of the rows does not
// matter.
constexpr ToolKey toolKeys[] = {
    { Qt::Key_S, Qt::Key_F1, "select" },
    { Qt::Key_M, Qt::Key_F2, "multi_select" },
    { Qt::Key_P, Qt::Key_F3, "player" },
    { Qt::Key_B, Qt::Key_F4, "ball" },
    { Qt::Key_C, Qt::Key_F5, "cone" },
    { Qt::Key_T, Qt::Key_F6, "annotation" },
    { Qt::Key_A, Qt::Key_F7, "area" },
    { Qt::Key_L, 0, "lining" },
    { Qt::Key_G, 0, "polygon" },
    { Qt::Key_E, 0, "measure" },
    { Qt::Key_D, Qt::Key_F8, "draw" },
    { Qt::Key_R, Qt::Key_F9, "arrow" },
};

// handleArrowNudge treats whatever is not Left, Right or Up as Down, so this test must pass before
// it is called.
bool isArrowKey(int key)
{
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right;
}

} // namespace

// True means the key is used up, even when read-only mode turned the command into a no-op; false
// lets it travel on.
bool FieldEditorWidgetState::handleKeyboardEvent(const CanvasKeyEvent& e)
{
    // A held key acts once: its repeats leave here unhandled, so holding an arrow nudges a single
    // step.
    if (e.isAutoRepeat)
        return false;
    const int key = e.key;
    const bool readOnly = m_inputs.isReadOnly;
    // F10 is consumed without doing anything, whatever the modifiers.
    if (key == Qt::Key_F10)
        return true;
    // Tool keys count without Ctrl and Shift, which leaves Ctrl+A, Ctrl+B and Ctrl+Z to the tests
    // below. The key is reported as handled even if switchTool refuses the tool.
    if (!e.control && !e.shift) {
        for (const ToolKey& t : toolKeys) {
            // An event's key is 0 by default. Without the check for a non-zero functionKey such an
            // event would match "lining", the first row that has none.
            if (key == t.letter || (t.functionKey && key == t.functionKey)) {
                switchTool(QString::fromLatin1(t.tool));
                return true;
            }
        }
    }
    // Flips the side menu: collapsed becomes expanded, and whatever else it holds becomes
    // collapsed.
    if (e.control && !e.shift && key == Qt::Key_B) {
        try {
            const auto rail = m_container.notifier(lateralMenuVisibilityProvider);
            rail->set(m_container.read(lateralMenuVisibilityProvider) == LateralMenuState::collapsed
                    ? LateralMenuState::expanded
                    : LateralMenuState::collapsed);
        } catch (...) {
        }
        return true;
    }
    if (e.control && !e.shift && key == Qt::Key_Z) {
        if (!readOnly)
            handleUndoShortcut();
        return true;
    }
    // Redo answers to Ctrl+Y and Ctrl+Shift+Z. Ctrl+Shift+Y matches neither and ends up unhandled.
    if (e.control && ((key == Qt::Key_Y && !e.shift) || (key == Qt::Key_Z && e.shift))) {
        if (!readOnly)
            handleRedoShortcut();
        return true;
    }
    // Modifiers are not looked at, so Shift+Delete and Ctrl+Backspace delete as well.
    if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
        if (!readOnly)
            handleDeleteShortcut();
        return true;
    }
    if (e.control && key == Qt::Key_A) {
        handleSelectAllShortcut();
        return true;
    }
    if (key == Qt::Key_Escape) {
        // Over the 3D view Escape is the view's: it travels on and steps back to the 2D view.
        if (m_container.read(perspectiveViewProvider).isEnabled)
            return false;
        handleEscapeShortcut();
        return true;
    }
    // Either the key's place or the character it types is enough, so the turn works on layouts
    // where brackets sit elsewhere. If both sides were set, left would win.
    const bool left = e.atLeftBracket || key == Qt::Key_BracketLeft;
    const bool right = e.atRightBracket || key == Qt::Key_BracketRight;
    // In read-only mode a bracket key is not consumed, unlike Delete and the arrows: it falls
    // through to the final false.
    if ((left || right) && !e.control && !readOnly) {
        // A plain press turns by 15 degrees (pi / 12), with Shift by 90 (pi / 2), so six plain
        // presses equal one with Shift. Left turns by the negative step.
        const double step = e.shift ? std::numbers::pi / 2 : std::numbers::pi / 12;
        try {
            // turnSelection decides whether the key counts as handled, and an exception counts as
            // not handled.
            return SelectionTurnSession::turnSelection(
                m_container, selection()->selectedObjectIds(), left ? -step : step);
        } catch (...) {
            return false;
        }
    }
    if (isArrowKey(key)) {
        if (!readOnly)
            handleArrowNudge(key, e.shift);
        return true;
    }
    return false;
}

// Cancels the unfinished gesture of the tool being left, then sets the new one. Choosing the
// current tool again goes the same way: pressing G in the middle of a polygon discards that
// polygon.
void FieldEditorWidgetState::switchTool(const QString& toolId)
{
    try {
        // Read-only mode lets four tools through. A refused tool returns before the clean-up, so a
        // gesture under way is kept.
        if (m_inputs.isReadOnly && toolId != QLatin1String("select")
            && toolId != QLatin1String("multi_select") && toolId != QLatin1String("draw")
            && toolId != QLatin1String("arrow"))
            return;
        // Read before setTool below, after which the tool being left could no longer be told.
        const QString leaving = currentTool();
        if (leaving == QLatin1String("draw") && m.isDrawing) {
            m.isDrawing = false;
        } else if (leaving == QLatin1String("arrow") && m.isDrawingArrow) {
            m.isDrawingArrow = false;
            // Both lists are emptied because the arrow preview is drawn from one or the other,
            // depending on isCapturingArrowPath.
            m.arrowPoints.clear();
            m.arrowSamples.clear();
            m.isCapturingArrowPath = false;
        } else if (leaving == QLatin1String("polygon") && m.isCreatingPolygon) {
            resetPolygon();
        } else if ((leaving == QLatin1String("measure")
                       || leaving == QLatin1String("measureRadius"))
            && m.isCreatingMeasure) {
            m.isCreatingMeasure = false;
            m.measureStart.reset();
            m.measureEnd.reset();
        }
        m_container.notifier(currentToolProvider)->setTool(toolId);
        haptic(HapticKind::selectionClick);
    } catch (...) {
    }
}

// Moves the selected objects one step, stores the result in the current frame and records it for
// undo. All objects get the same step, worked out once before the loop.
void FieldEditorWidgetState::handleArrowNudge(int key, bool shift)
{
    try {
        const std::vector<QString> selected = selection()->selectedObjectIds();
        if (selected.empty())
            return;
        // Positions run from 0 to 1 across the field, so a plain step is half a percent of it and
        // a Shift step two percent.
        const double s = shift ? 0.02 : 0.005;
        double sx = 0;
        double sy = 0;
        if (key == Qt::Key_Left)
            sx = -s;
        else if (key == Qt::Key_Right)
            sx = s;
        else if (key == Qt::Key_Up)
            sy = -s;
        else
            sy = s;
        // Arrow keys move in screen directions whatever the view's rotation.
        const double theta = -transform()->state().rotationAngle;
        // Rotates the screen step back into field directions. With the view turned by 90 degrees
        // theta is -90, and Right (sx 0.005, sy 0) becomes dx 0, dy -0.005, which appears as a
        // move to the right on the turned field.
        const double dx = sx * std::cos(theta) - sy * std::sin(theta);
        const double dy = sx * std::sin(theta) + sy * std::cos(theta);
        const auto holder = m_container.notifier(objectStateManagerProvider);
        std::vector<std::pair<QString, std::pair<Position, Position>>> moved;
        for (const QString& id : selected) {
            const auto state = holder->getObjectState(id);
            if (!state)
                continue;
            const Position from = state->position();
            // Each object is clamped by itself, so a group pushed against an edge closes up: with
            // a step of 0.005, one at 0.998 stops at 1.0 while one at 0.5 goes on to 0.505.
            const Position to(
                std::clamp(from.x() + dx, 0.0, 1.0), std::clamp(from.y() + dy, 0.0, 1.0));
            holder->updateObjectState(id, state->copyWith({ .position = to }), true);
            moved.push_back({ id, { from, to } });
        }
        if (moved.empty())
            return;
        // loadFrameData fills the canvas from this store, so without the write the next load of
        // the frame would bring the old positions back.
        const auto store = frameStore();
        store->updateObjectStates(
            store->currentBranchId(), store->currentFrameIndex(), objectStates()->getFrameStates());
        const auto doc = document();
        // One object is recorded as an ordinary move. Several go into one batch with a title such
        // as "Nudged 3 objects", so they form one history entry; without a history they still move
        // but nothing is recorded.
        if (moved.size() == 1) {
            doc->recordObjectMove({ .objectId = moved.front().first,
                .fromPosition = moved.front().second.first,
                .toPosition = moved.front().second.second });
        } else if (const auto history = doc->history()) {
            const EditedFrame frame = editedFrameOf(*store);
            const QString title = QStringLiteral("Nudged ") + QString::number(moved.size())
                + QStringLiteral(" objects");
            const QString batch = history->startBatch(title);
            for (const auto& [id, move] : moved) {
                history->addToBatch(batch,
                    HistoryAction::objectMove({ .objectId = id,
                        .fromPosition = move.first,
                        .toPosition = move.second,
                        .frameNumber = frame.frameNumber,
                        .branchId = frame.branchId }));
            }
            history->commitBatch(batch, title);
        }
        m_container.notifier(timelineControllerProvider)->invalidateCurrentAnimation();
        // The states and the frame store change outside the document: without this the toolbar
        // would say saved and a crash before the next save would lose the move.
        doc->markEdited();
    } catch (...) {
    }
}

// Works in two stages: while a polygon is being drawn the first Escape discards just that, and the
// next one clears the selection and goes back to the select tool.
void FieldEditorWidgetState::handleEscapeShortcut()
{
    try {
        if (m.isCreatingPolygon) {
            resetPolygon();
            return;
        }
        m_container.notifier(selectionManagerProvider)->clearSelection();
        if (currentTool() != QLatin1String("select"))
            m_container.notifier(currentToolProvider)->setTool(QStringLiteral("select"));
    } catch (...) {
    }
}

// With no objects the selection is left as it is, not replaced by an empty one.
void FieldEditorWidgetState::handleSelectAllShortcut()
{
    try {
        std::vector<QString> ids;
        for (const StrategyObject& object : currentObjects())
            ids.push_back(object.id());
        if (!ids.empty())
            m_container.notifier(selectionManagerProvider)->selectMultiple(ids);
    } catch (...) {
    }
}

void FieldEditorWidgetState::handleDeleteShortcut()
{
    try {
        const std::vector<QString> selected = selection()->selectedObjectIds();
        if (selected.empty())
            return;
        // Works from the copy of the ids taken above. The selection is cleared afterwards, so it
        // does not keep ids of removed objects.
        m_container.notifier(objectStateManagerProvider)->removeObjects(selected);
        m_container.notifier(selectionManagerProvider)->clearSelection();
    } catch (...) {
    }
}

void FieldEditorWidgetState::handleUndoShortcut()
{
    try {
        // Through the history holder, which also applies the steps the component leaves to it
        // (keyframe and branch switches, durations, the reference video).
        m_pendingHistoryStep = m_container.notifier(historyManagerProvider)->performUndo();
    } catch (...) {
    }
}

void FieldEditorWidgetState::handleRedoShortcut()
{
    try {
        // Through the history holder, which also applies the steps the component leaves to it
        // (keyframe and branch switches, durations, the reference video).
        m_pendingHistoryStep = m_container.notifier(historyManagerProvider)->performRedo();
    } catch (...) {
    }
}

} // namespace velmora
