#include "data/services/analytics/analytics_envelope.h"

#include "core/json.h"
#include "core/platform/backend_platform.h"
#include "domain/analytics/analytics_events.h"

namespace velmora::analytics {

namespace {
constexpr int64_t kMinute = 60'000'000;

int64_t floorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

QString optionalText(const Json& row, const char* key)
{
    const auto it = row.find(key);
    return it != row.end() && it->is_string() ? toQString(it->get<std::string>()) : QString();
}
} // namespace

QString name(OutboxLane lane)
{
    return lane == OutboxLane::journey ? QStringLiteral("journey") : QStringLiteral("ring");
}

QString analyticsPlatform()
{
    return backendPlatformName();
}

Json AnalyticsEnvelope::toWire() const
{
    Json wire = Json::object();
    wire["id"] = toJson(id);
    wire["name"] = toJson(event.name);
    wire["props"] = event.props();
    wire["client_ts"] = toJson(clientTs.toUtc().toIso8601());
    wire["session_id"] = toJson(sessionId);
    wire["seq"] = seq;
    wire["app_version"] = toJson(context.appVersion);
    wire["platform"] = toJson(context.platform);
    wire["role"] = toJson(context.role);
    wire["device_id"] = toJson(context.deviceId);
    wire["pre_account"] = context.preAccount;
    wire["schema"] = 1;
    return wire;
}

Json AnalyticsEnvelope::toStored() const
{
    Json row = toWire();
    row["enq"] = enq;
    row["lane"] = toJson(name(lane));
    row["attempts"] = attempts;
    return row;
}

AnalyticsEnvelope AnalyticsEnvelope::withAttempts(int64_t n) const
{
    AnalyticsEnvelope copy = *this;
    copy.attempts = n;
    return copy;
}

std::optional<AnalyticsEnvelope> AnalyticsEnvelope::fromStored(const Json& row)
{
    if (!row.is_object())
        return std::nullopt;
    for (const char* key : { "id", "name", "client_ts", "session_id" }) {
        const auto it = row.find(key);
        if (it == row.end() || !it->is_string())
            return std::nullopt;
    }
    for (const char* key : { "seq", "enq" }) {
        const auto it = row.find(key);
        if (it == row.end() || !it->is_number_integer())
            return std::nullopt;
    }
    const auto props = row.find("props");
    if (props == row.end() || !props->is_object())
        return std::nullopt;
    for (const Json& value : *props) {
        if (value.is_null())
            return std::nullopt;
    }
    const auto clientTs = DateTime::tryParse(toQString(row["client_ts"].get<std::string>()));
    if (!clientTs)
        return std::nullopt;
    AnalyticsEvent event = storedEvent(toQString(row["name"].get<std::string>()), *props);
    if (!isCatalogued(event))
        return std::nullopt;

    AnalyticsEnvelope envelope;
    envelope.id = toQString(row["id"].get<std::string>());
    envelope.event = std::move(event);
    envelope.clientTs = clientTs->toUtc();
    envelope.sessionId = toQString(row["session_id"].get<std::string>());
    envelope.seq = row["seq"].get<int64_t>();
    envelope.enq = row["enq"].get<int64_t>();
    envelope.context.appVersion = optionalText(row, "app_version");
    envelope.context.platform = optionalText(row, "platform");
    envelope.context.role = optionalText(row, "role");
    envelope.context.deviceId = optionalText(row, "device_id");
    const auto preAccount = row.find("pre_account");
    envelope.context.preAccount
        = preAccount != row.end() && preAccount->is_boolean() && preAccount->get<bool>();
    envelope.lane = optionalText(row, "lane") == QLatin1String("journey") ? OutboxLane::journey
                                                                          : OutboxLane::ring;
    const auto attempts = row.find("attempts");
    envelope.attempts
        = attempts != row.end() && attempts->is_number_integer() ? attempts->get<int64_t>() : 0;
    return envelope;
}

DateTime AnalyticsEnvelope::truncateToMinute(const DateTime& time)
{
    return { floorDiv(time.microsecondsSinceEpoch, kMinute) * kMinute, true };
}

} // namespace velmora::analytics
