#pragma once

namespace velmora {

class ActivityRegistry;

// Fills the process-wide activity registry with the sports in their fixed order (rugby union
// first, so it is the default), registers the ball creators and installs the registry as the
// ActivityLookup instance. Called once at start-up on the UI thread; a second call throws the
// duplicate-id ArgumentError for "rugby" and leaves the registry as it was.
ActivityRegistry& registerAllActivities();

} // namespace velmora
