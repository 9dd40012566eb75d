/*
 * Builds two analytics events and decides, by event name and feature, which of them a practice
 * sandbox holds back before anything reaches track.
 */
#include "domain/neighbours/analytics.h"

#include "core/json.h"

namespace velmora {

AnalyticsEvent tempoSetEvent(const QString& scope)
{
    return analytics::TempoSet(
        scope == QLatin1String("all") ? analytics::TempoScope::all : analytics::TempoScope::frame);
}

AnalyticsEvent editorFeatureUsedEvent(
    analytics::EditorFeature feature, std::optional<analytics::FeatureDetail> detail)
{
    return analytics::EditorFeatureUsed(feature, detail);
}

bool suppressedInSandbox(const AnalyticsEvent& event)
{
    if (event.name == QLatin1String("tempo_set"))
        return true;
    // Properties may be absent, so they are tested before the lookup; a missing feature does not
    // match and is recorded.
    return event.name == QLatin1String("editor_feature_used") && event.properties
        && event.properties->value("feature", std::string()) == "video_pace";
}

void trackUnlessSandbox(bool sandbox, const AnalyticsEvent& event)
{
    if (!(sandbox && suppressedInSandbox(event)))
        track(event);
}

} // namespace velmora
