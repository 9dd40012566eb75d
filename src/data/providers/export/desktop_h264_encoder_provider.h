#pragma once

#include "core/state/future_provider.h"

#include <QString>

#include <optional>

namespace velmora {

// The H.264 encoder of the installed FFmpeg, probed the first time it is read and kept for the
// process: an encoder name, or none (every export is then a GIF).
extern const state::FutureProvider<std::optional<QString>> desktopH264EncoderProvider;

} // namespace velmora
