#pragma once

namespace velmora {

namespace state {
class ProviderContainer;
}

class TutorialLayer;

} // namespace velmora

class QWidget;

namespace velmora {

// Puts the tutorial layer over an editor screen opened as a tutorial sandbox: the rail width
// follows the rail state, and the timeline chrome is measured from the timeline widgets found
// below the screen. The caller keeps the layer above its app bar and banners and below its
// loading and clean-up overlays. The running lesson stops when the layer goes. UI thread.
TutorialLayer* mountEditorTutorialLayer(state::ProviderContainer& container, QWidget* screen);

} // namespace velmora
