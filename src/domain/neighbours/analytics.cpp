#include "domain/neighbours/analytics.h"

#include "core/json.h"

namespace velmora {

AnalyticsEvent tempoSetEvent(const QString& scope)
{
    return { QStringLiteral("tempo_set"),
        std::make_shared<const Json>(Json { { "scope", toJson(scope) } }) };
}

AnalyticsEvent editorFeatureUsedEvent(const QString& feature, const QString& detail)
{
    Json properties { { "feature", toJson(feature) } };
    if (!detail.isEmpty())
        properties["detail"] = toJson(detail);
    return { QStringLiteral("editor_feature_used"),
        std::make_shared<const Json>(std::move(properties)) };
}

bool suppressedInSandbox(const AnalyticsEvent& event)
{
    if (event.name == QLatin1String("tempo_set"))
        return true;
    return event.name == QLatin1String("editor_feature_used") && event.properties
        && event.properties->value("feature", std::string()) == "videoPace";
}

void trackUnlessSandbox(bool sandbox, const AnalyticsEvent& event)
{
    if (!(sandbox && suppressedInSandbox(event)))
        track(event);
}

} // namespace velmora
