#pragma once

namespace velmora {

// How the brand's marks read to assistive technology: the mark and the logo tile as an image
// named "Velmora", and the start-up veil, while it covers, as the only thing on the screen.
// Installed once per process, after the application object (Qt asks the factories installed last
// first); the application widget installs it before any screen, and the brand widgets themselves.
// UI thread.
void installBrandAccessibility();

} // namespace velmora
