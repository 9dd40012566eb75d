#pragma once

#include "core/analytics/analytics_service.h"
#include "core/state/provider.h"
#include "domain/analytics/analytics_events.h"

#include <QString>

#include <functional>

namespace velmora {

// The editor's events over core's `track`: "tempo_set" ("all", else "frame") and
// "editor_feature_used".
AnalyticsEvent tempoSetEvent(const QString& scope);
AnalyticsEvent editorFeatureUsedEvent(
    analytics::EditorFeature feature, std::optional<analytics::FeatureDetail> detail = {});

// Whether the editor is open as a practice sandbox for a lesson.
inline const state::StateProvider<bool> editorSandboxProvider { state::Lifetime::kept, false };

// The events a sandbox keeps out of the figures: tempo changes and the video-pace switch; all
// others are recorded as usual.
bool suppressedInSandbox(const AnalyticsEvent& event);
// track(event) unless `sandbox` is set and the event is one the sandbox keeps out.
void trackUnlessSandbox(bool sandbox, const AnalyticsEvent& event);

} // namespace velmora
