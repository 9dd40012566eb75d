#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace velmora {

namespace state {
class ProviderContainer;
}

class TutorialLayer;

} // namespace velmora

class QWidget;

namespace velmora {

// Puts the tutorial layer over an editor screen opened as a tutorial sandbox for lesson
// `tutorialId`: the rail width follows the rail state, the timeline chrome is measured from the
// timeline widgets found below the screen, the stage is lifted or fitted through the screen's
// canvas, the frame strip's tempo sheet moves the guidance aside, and the branch view's and the
// share dialog's lesson overlays follow those views. The caller keeps the layer above its app
// bar and banners and below its loading and clean-up overlays. The running lesson stops when the
// layer goes. UI thread.
// `openLocation` takes the completion card to the tutorials tab.
TutorialLayer* mountEditorTutorialLayer(state::ProviderContainer& container, QWidget* screen,
    std::optional<QString> tutorialId = std::nullopt,
    std::function<void(const QString&)> openLocation = {});

} // namespace velmora
