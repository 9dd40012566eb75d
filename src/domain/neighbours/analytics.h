#pragma once

#include "data/models/json_map.h"

#include "core/state/provider.h"

#include <QString>

#include <functional>

namespace velmora {

// Kept apart from core's event and sink by its own inline namespace until the two are folded
// into one: the names stay usable unqualified, and the symbols no longer clash at link time.
inline namespace editor_events {

// One product analytics event: its name ("tempo_set", "editor_feature_used") and properties.
struct AnalyticsEvent {
    QString name;
    JsonMap properties;

    static AnalyticsEvent tempoSet(const QString& scope);
    // feature: "playback", "branch", "frameMode", "videoFollow" or "videoPace".
    static AnalyticsEvent editorFeatureUsed(const QString& feature, const QString& detail = {});
};

// Records an event through the installed sink (none: the event goes nowhere). Every failure is
// swallowed.
void track(const AnalyticsEvent& event);
using AnalyticsSink = std::function<void(const AnalyticsEvent&)>;
// Installs `sink` and returns the previous one.
AnalyticsSink setAnalyticsSink(AnalyticsSink sink);

// Whether the editor is open as a practice sandbox for a lesson.
inline const state::StateProvider<bool> editorSandboxProvider { state::Lifetime::kept, false };

// The events a sandbox keeps out of the figures: tempo changes and the video-pace switch; all
// others are recorded as usual.
bool suppressedInSandbox(const AnalyticsEvent& event);
// track(event) unless `sandbox` is set and the event is one the sandbox keeps out.
void trackUnlessSandbox(bool sandbox, const AnalyticsEvent& event);

} // namespace editor_events
} // namespace velmora
