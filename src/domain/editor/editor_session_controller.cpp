/*
 * Moves the editor session between its phases by publishing a whole new EditorSessionState, so
 * each move also puts speed, loop mode and playback back to their defaults.
 */
#include "domain/editor/editor_session_controller.h"

namespace velmora {

EditorSessionState EditorSessionController::build()
{
    // A rebuild (the editor screen's reset) starts the session afresh.
    m_propertiesTabIndex = 0;
    return EditorSessionState();
}

void EditorSessionController::startLoading(const QString& strategyId)
{
    // A call while loading or animating is dropped, so the play already being loaded keeps its id.
    if (state().isIdle() || state().isEditing())
        setState(EditorSessionState(EditorPhase::loading(strategyId)));
}

void EditorSessionController::finishLoading()
{
    setState(EditorSessionState(EditorPhase::editing()));
}

void EditorSessionController::startAnimating(
    int source, std::optional<int> target, AnimationType type)
{
    if (state().isEditing())
        setState(EditorSessionState(EditorPhase::animating(type, source, target)));
}

void EditorSessionController::stopAnimating()
{
    // Without this check a late stop could end a loading phase early.
    if (state().isAnimating())
        setState(EditorSessionState(EditorPhase::editing()));
}

} // namespace velmora
