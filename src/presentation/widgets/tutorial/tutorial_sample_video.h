#pragma once

#include "core/state/provider.h"
#include "domain/video/tutorial_reference_videos.h"

#include <memory>
#include <optional>
#include <vector>

namespace velmora {

namespace state {
class ProviderContainer;
class Ref;
} // namespace state

// The clips the sample is picked from; none means the built-in rows. Kept.
extern const state::StateProvider<std::shared_ptr<const std::vector<TutorialReferenceVideo>>>
    tutorialReferenceClipsProvider;

// The reference clip the editor's video panel offers a play without a video: while the running
// lesson is "customize_objects" (neither dismissed nor completed), the clip of the open play's
// sport in the app's current language (else the sport's clip without a language); none
// otherwise. The sport is the "activityId" text of the live document, its previous value while
// it loads. Watchers wake only when the lesson id or the sport changes. Auto-disposed; UI
// thread.
extern const state::Provider<std::optional<TutorialReferenceVideo>> tutorialSampleVideoProvider;

// The clip above, watched: the caller rebuilds when it changes.
std::optional<TutorialReferenceVideo> tutorialSampleVideo(const state::Ref& ref);
// The clip above, read once.
std::optional<TutorialReferenceVideo> tutorialSampleVideo(state::ProviderContainer& container);

} // namespace velmora
