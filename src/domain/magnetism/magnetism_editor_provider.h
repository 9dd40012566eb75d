#pragma once

#include "domain/magnetism/magnetism_editor.h"

#include "core/state/component_notifier.h"
#include "core/state/provider.h"

#include <memory>

namespace velmora {

// The editor of the open play's links, made from the controller, frame store, object states and
// history hook held by the container; the editor phase is read at each use.
class MagnetismEditorNotifier final : public state::ComponentNotifier<MagnetismEditor> {
protected:
    std::shared_ptr<MagnetismEditor> make() override;
};

inline const state::NotifierProvider<MagnetismEditorNotifier> magnetismEditorProvider {
    state::Lifetime::kept
};

} // namespace velmora
