#pragma once

#include <QString>

#include <optional>

namespace velmora {

// The video id of a YouTube address: a watch page ("watch?v=ID"), a short link ("youtu.be/ID"),
// or a two-segment path under "shorts", "embed" or "live". Only http and https addresses of the
// service's own hosts without any space count; an id is 11 letters, digits, "_" or "-". Any
// other text gives none. Never throws. Any thread.
std::optional<QString> youtubeVideoIdOf(const QString& text);

} // namespace velmora
