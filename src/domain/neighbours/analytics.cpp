#include "domain/neighbours/analytics.h"

#include "core/json.h"

namespace velmora {
inline namespace editor_events {

namespace {

AnalyticsSink& sink()
{
    static AnalyticsSink instance;
    return instance;
}

} // namespace

AnalyticsEvent AnalyticsEvent::tempoSet(const QString& scope)
{
    return { QStringLiteral("tempo_set"), JsonMap(Json { { "scope", toJson(scope) } }) };
}

AnalyticsEvent AnalyticsEvent::editorFeatureUsed(const QString& feature, const QString& detail)
{
    Json properties { { "feature", toJson(feature) } };
    if (!detail.isEmpty())
        properties["detail"] = toJson(detail);
    return { QStringLiteral("editor_feature_used"), JsonMap(std::move(properties)) };
}

void track(const AnalyticsEvent& event)
{
    try {
        if (const AnalyticsSink& current = sink())
            current(event);
    } catch (...) {
        // Analytics never changes what the user's action does.
    }
}

AnalyticsSink setAnalyticsSink(AnalyticsSink next)
{
    AnalyticsSink previous = std::move(sink());
    sink() = std::move(next);
    return previous;
}

bool suppressedInSandbox(const AnalyticsEvent& event)
{
    if (event.name == QLatin1String("tempo_set"))
        return true;
    return event.name == QLatin1String("editor_feature_used") && !event.properties.isEmpty()
        && event.properties.json().value("feature", std::string()) == "videoPace";
}

void trackUnlessSandbox(bool sandbox, const AnalyticsEvent& event)
{
    if (!(sandbox && suppressedInSandbox(event)))
        track(event);
}

} // namespace editor_events
} // namespace velmora
