#pragma once

namespace velmora {

namespace state {
class ProviderContainer;
}

// Sets the process-wide community factories that the data layer cannot fill itself: the
// thumbnail generator (the thumbnail service, in its default folder). Call once at start-up,
// before the container is made.
void registerCommunityServiceFactories();

// Fills the editor's publish and feed slots with the community's publish service and feed
// holder once the backend client service is up. UI thread.
void installCommunityNeighbours(state::ProviderContainer& container);

} // namespace velmora
