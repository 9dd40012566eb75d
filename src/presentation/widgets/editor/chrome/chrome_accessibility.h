#pragma once

namespace velmora {

// Announces the panel handle and the tool rail header as buttons named by their tooltips (the
// header also with its expanded state) whose press action runs their tap. Installed once, by
// the first of them built. UI thread.
void installEditorChromeAccessibility();

} // namespace velmora
