#pragma once

#include "core/analytics/analytics_service.h"
#include "core/date_time.h"

#include <nlohmann/json_fwd.hpp>

#include <QString>

#include <cstdint>
#include <optional>

namespace velmora::analytics {

// The journey lane holds the first rows queued and is never trimmed; the ring lane drops its
// oldest rows when it grows too long.
enum class OutboxLane { journey, ring };
QString name(OutboxLane lane);

// Taken when an event is persisted, not when it is tracked.
struct AnalyticsContext {
    QString appVersion;
    QString platform;
    QString role;
    QString deviceId;
    bool preAccount = false;
};

// The platform name the envelopes carry: the one the backend reads for this app.
QString analyticsPlatform();

// One persisted event: the record uploaded to the backend and, with enq, lane and attempts, the
// row of the outbox. Immutable.
struct AnalyticsEnvelope {
    QString id;
    AnalyticsEvent event;
    DateTime clientTs; // UTC, whole minutes
    QString sessionId;
    int64_t seq = 0;
    AnalyticsContext context;
    int64_t enq = 0;
    OutboxLane lane = OutboxLane::journey;
    int64_t attempts = 0;

    // The twelve keys of the wire form, in order.
    nlohmann::ordered_json toWire() const;
    // The wire form followed by "enq", "lane" and "attempts".
    nlohmann::ordered_json toStored() const;
    AnalyticsEnvelope withAttempts(int64_t n) const;
    // An envelope from a decoded outbox row, or none when the row breaks the row rules.
    static std::optional<AnalyticsEnvelope> fromStored(const nlohmann::ordered_json& row);
    // The same instant in UTC with seconds and fractions zero.
    static DateTime truncateToMinute(const DateTime& time);
};

// What the service may do with an event right now; built afresh each time.
struct AnalyticsPolicy {
    ConsentState consent = ConsentState::unknown;
    bool account = false;
    bool backend = false;
    bool network = false;

    bool mayBuffer() const { return consent != ConsentState::declined; }
    bool mayPersist() const { return consent == ConsentState::granted; }
    bool mayUpload() const { return mayPersist() && account && backend && network; }
};

} // namespace velmora::analytics
