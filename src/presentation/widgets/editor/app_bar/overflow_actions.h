#pragma once

#include "presentation/widgets/foundation/item_actions_button.h"

#include <QString>

#include <optional>
#include <vector>

namespace velmora {

// What the editor's overflow menu depends on.
struct OverflowContext {
    bool playerView = false;
    bool presentationMode = false;
    bool sandbox = false;
    bool quickReaction = false;
    bool previewShown = false;
    bool previewSaved = false;
    // The strategy id parameter begins with "template_".
    bool templateId = false;
    std::optional<QString> tutorialId;
    bool canShareToTeam = false;
    bool hasTeamCopy = false;
    bool teamCopyPlay = false;
    bool hasAuthoredViewerFrame = false;
    bool hasViewTracker = false;
    bool isTeamPlayer = false;
    bool hasVideoReference = false;
    double windowWidth = 1280;
};

// The menu's entries for the editor's state, in order.
std::vector<ItemAction> overflowActions(const OverflowContext& context);

// The menu action ids the analytics event knows (the entries' ids and "export_json").
bool isEditorMenuActionId(const QString& id);

} // namespace velmora
