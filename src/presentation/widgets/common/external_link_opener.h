#pragma once

#include "core/state/provider.h"

#include <QUrl>

#include <functional>
#include <memory>

namespace velmora {

// Opens a link outside the application with the desktop's handler (the browser for web links).
// True when the launch reports success; false when it reports failure or raises: it never
// throws, so callers only decide what to show. UI thread.
using ExternalLinkOpener = std::function<bool(const QUrl& link)>;

// One opener, created once and kept for the container's life; tests override it with a
// recording one. Held by pointer: a function has no equality of its own.
extern const state::Provider<std::shared_ptr<const ExternalLinkOpener>> externalLinkOpenerProvider;

// Opens `link` through the container's opener.
bool openExternalLink(state::ProviderContainer& container, const QUrl& link);

// `launcher` with every failure (a false answer, an exception) turned into false.
ExternalLinkOpener neverFailing(std::function<bool(const QUrl&)> launcher);

} // namespace velmora
