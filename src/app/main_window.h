#pragma once

#include <memory>

class QWidget;

namespace velmora::app {

// Builds the application's top-level window. Owned by the caller; UI thread only.
std::unique_ptr<QWidget> createMainWindow();

} // namespace velmora::app
