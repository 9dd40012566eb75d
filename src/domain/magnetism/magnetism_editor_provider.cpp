/*
 * Builds the link editor from services held in the provider container. Controller, frame store and
 * object states are fixed at this point, while phase and history go through a captured ref at each
 * call.
 */
#include "domain/magnetism/magnetism_editor_provider.h"

#include "domain/editor/editor_history_hook.h"
#include "domain/editor/editor_session_controller.h"
#include "domain/editor/object_state_manager_provider.h"
#include "domain/magnetism/magnetism_controller.h"
#include "domain/timeline/frame_store_provider.h"

namespace velmora {

std::shared_ptr<MagnetismEditor> MagnetismEditorNotifier::make()
{
    const state::Ref& r = ref();
    return std::make_shared<MagnetismEditor>(MagnetismEditor::Services {
        .controller = r.read(magnetismControllerProvider),
        .frameStore = r.read(frameStoreProvider),
        .objectStates = r.read(objectStateManagerProvider),
        .phase =
            [r]() {
                // Once the ref is unmounted, a default phase is given instead of a read.
                return r.mounted() ? r.read(editorSessionControllerProvider) : EditorSessionState();
            },
        .history = [r]() { return r.mounted() ? r.read(editorHistoryHookProvider) : nullptr; } });
}

} // namespace velmora
