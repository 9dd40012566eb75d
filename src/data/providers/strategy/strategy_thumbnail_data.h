#pragma once

#include "core/state/future_provider.h"
#include "data/models/strategy.h"

#include <QString>

#include <optional>
#include <utility>

namespace velmora {

// The play a thumbnail paints, from the current role's library: none when there is no such play;
// fails with "NOT_INITIALIZED" while storage is not open. Disposed when unwatched.
extern const state::FutureProviderFamily<std::optional<Strategy>, QString>
    strategyThumbnailDataProvider;

// A built-in entry (entry id, language code) as a play whose id is the entry id, '_' and the
// language code, so that its picture file is its own per language and lasts across runs; fails
// when the manifest has no such entry. Kept.
using DefaultThumbnailKey = std::pair<QString, QString>;
extern const state::FutureProviderFamily<Strategy, DefaultThumbnailKey>
    defaultStrategyThumbnailDataProvider;

} // namespace velmora
