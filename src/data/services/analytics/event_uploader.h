#pragma once

#include "core/async/task.h"
#include "data/services/analytics/analytics_envelope.h"

#include <nlohmann/json_fwd.hpp>

#include <QString>

#include <chrono>
#include <exception>
#include <functional>
#include <vector>

namespace velmora {
class BackendClient;
class RequestExecutor;
} // namespace velmora

namespace velmora::analytics {

// What one upload came to. Only `rejectedIds` (accepted), `code` (rejected batch) and
// `retryAfter` (rate limited) carry anything.
struct UploadResult {
    enum class Kind { accepted, rejectedBatch, missingRpc, notEligible, rateLimited, transport };
    Kind kind = Kind::accepted;
    std::vector<QString> rejectedIds;
    QString code;
    std::chrono::milliseconds retryAfter { 0 };

    static UploadResult of(Kind kind);
    static UploadResult accepted(std::vector<QString> rejected = {});
    static UploadResult rejectedBatch(QString code);
    static UploadResult missingRpc() { return of(Kind::missingRpc); }
    static UploadResult notEligible() { return of(Kind::notEligible); }
    static UploadResult rateLimited(std::chrono::milliseconds delay);
    static UploadResult transport() { return of(Kind::transport); }
};

// Sends one batch of envelopes; never fails.
class EventUploader {
public:
    virtual ~EventUploader() = default;
    virtual Task<UploadResult> upload(std::vector<AnalyticsEnvelope> envelopes) = 0;
};

// The answer of "ingest_events" as an upload result.
UploadResult parseIngestAnswer(const nlohmann::ordered_json& answer);
// A failed call as an upload result.
UploadResult classifyUploadFailure(const std::exception_ptr& error);

// Calls the backend function "ingest_events" with "p_events": one attempt of at most 8 s inside
// a 15 s budget, whether or not the network is judged online. The suppliers may give null: no
// client is a transport failure, no executor a direct call with the 8 s limit.
class SupabaseEventUploader final : public EventUploader {
public:
    static constexpr std::chrono::milliseconds attemptTimeout { 8000 };
    static constexpr std::chrono::milliseconds budget { 15000 };

    SupabaseEventUploader(
        std::function<BackendClient*()> client, std::function<RequestExecutor*()> executor);
    Task<UploadResult> upload(std::vector<AnalyticsEnvelope> envelopes) override;

private:
    std::function<BackendClient*()> m_client;
    std::function<RequestExecutor*()> m_executor;
};

} // namespace velmora::analytics
