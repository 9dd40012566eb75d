/*
 * Passes named events to one process-wide sink and supplies the text forms of the analytics enums.
 * The track overloads build an AnalyticsEvent and end in the one that calls the sink. The
 * service's start, consent and termination steps do nothing and return ready tasks, so a caller
 * waiting on them can go on.
 */
#include "core/analytics/analytics_service.h"

#include <nlohmann/json.hpp>

namespace velmora {

namespace {
// The sink starts as an empty function, which track treats as no sink.
AnalyticsSink& sinkSlot()
{
    static AnalyticsSink sink;
    return sink;
}
} // namespace

QString toString(ConsentState state)
{
    switch (state) {
    case ConsentState::unknown:
        return QStringLiteral("ConsentState.unknown");
    case ConsentState::notAsked:
        return QStringLiteral("ConsentState.notAsked");
    case ConsentState::granted:
        return QStringLiteral("ConsentState.granted");
    case ConsentState::declined:
        return QStringLiteral("ConsentState.declined");
    }
    return {};
}

QString name(SessionEntry entry)
{
    switch (entry) {
    case SessionEntry::deeplink:
        return QStringLiteral("deeplink");
    case SessionEntry::resume:
        return QStringLiteral("resume");
    // Leaves the switch, so cold shares the final return with a value outside the enum.
    case SessionEntry::cold:
        break;
    }
    return QStringLiteral("cold");
}

const nlohmann::ordered_json& AnalyticsEvent::props() const
{
    static const nlohmann::ordered_json empty = nlohmann::ordered_json::object();
    return properties ? *properties : empty;
}

QString name(SyncFailureState state)
{
    switch (state) {
    case SyncFailureState::error:
        return QStringLiteral("error");
    case SyncFailureState::conflict:
        return QStringLiteral("conflict");
    case SyncFailureState::partial:
        return QStringLiteral("partial");
    }
    return {};
}

AnalyticsSink setAnalyticsSink(AnalyticsSink sink)
{
    // The previous sink is handed back so that a caller can restore it; installing an empty one
    // drops events again.
    return std::exchange(sinkSlot(), std::move(sink));
}

void track(const AnalyticsEvent& event)
{
    try {
        if (const AnalyticsSink& sink = sinkSlot())
            sink(event);
    } catch (...) {
        // Analytics never changes what the user's action does.
    }
}

void track(const QString& name, const nlohmann::ordered_json& properties)
{
    // The properties are copied into shared storage, so a sink may keep the event after the
    // caller's object is gone.
    track(AnalyticsEvent { name, std::make_shared<const nlohmann::ordered_json>(properties) });
}

void track(const QString& name)
{
    track(name, nlohmann::ordered_json::object());
}

Task<void> AnalyticsService::setConsent(ConsentState)
{
    return Task<void>::ready();
}

Task<void> AnalyticsService::start(SessionEntry)
{
    return Task<void>::ready();
}

Task<void> AnalyticsService::onTerminating(bool)
{
    return Task<void>::ready();
}

void AnalyticsService::trackSyncFailed(SyncFailureState state)
{
    // The nested braces form a JSON object with one key, such as {"state": "conflict"}.
    track(QStringLiteral("sync_failed"), { { "state", name(state).toStdString() } });
}

} // namespace velmora
