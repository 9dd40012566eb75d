#pragma once

#include "core/async/task.h"
#include "data/models/json_fwd.h"
#include "data/models/messages/app_message.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace velmora {

class BackendClient;
class RequestExecutor;
class SecureStorage;

// The feed function answered with an object: kept as received (for storage) and parsed.
struct FeedLoaded {
    std::shared_ptr<const Json> raw;
    AppMessageFeed feed;
};
// The backend has no feed function.
struct FeedMissingRpc { };
// The reply was no object ("bad_response"), or the call failed (`failure`).
struct FeedUnavailable {
    QString reason;
    std::exception_ptr failure;
};
using FeedResult = std::variant<FeedLoaded, FeedMissingRpc, FeedUnavailable>;

// The backend recorded the answer; results may be held back (`suppressed`).
struct AnswerRecorded {
    int64_t option = 0;
    std::optional<int64_t> total;
    std::optional<std::vector<int64_t>> counts;
    bool suppressed = false;
    friend bool operator==(const AnswerRecorded&, const AnswerRecorded&) = default;
};
struct AnswerRateLimited {
    friend bool operator==(const AnswerRateLimited&, const AnswerRateLimited&) = default;
};
struct AnswerRefused {
    friend bool operator==(const AnswerRefused&, const AnswerRefused&) = default;
};
struct AnswerUnavailable {
    friend bool operator==(const AnswerUnavailable&, const AnswerUnavailable&) = default;
};
using AnswerResult
    = std::variant<AnswerRecorded, AnswerRateLimited, AnswerRefused, AnswerUnavailable>;

// How a failed call counts.
enum class AppMessagesFailure { missingRpc, refused, transport };
// Offline, time-outs, transport and unknown failures are transport; a budget overrun counts as
// its last failure; backend error replies by their code.
AppMessagesFailure classifyAppMessagesFailure(const std::exception_ptr& error);

// Reads the answer function's reply.
AnswerResult parseAnswerReply(const Json& reply);

// The two backend functions of the in-app messages. Every failure ends in a result value; no
// call throws. UI thread.
class AppMessagesApi {
public:
    virtual ~AppMessagesApi() = default;
    virtual Task<FeedResult> fetch() = 0;
    virtual Task<AnswerResult> answer(
        QString messageId, int64_t option, QString platform, QString voterId)
        = 0;
};

// Through the backend client, under the request executor when there is one (one attempt, 8 s,
// within 15 s, not waiting for the network). Both suppliers are read at each call.
class SupabaseAppMessagesApi final : public AppMessagesApi {
public:
    static constexpr std::chrono::milliseconds kAttemptTimeout { 8000 };
    static constexpr std::chrono::milliseconds kBudget { 15000 };

    SupabaseAppMessagesApi(
        std::function<BackendClient*()> client, std::function<RequestExecutor*()> executor);

    Task<FeedResult> fetch() override;
    Task<AnswerResult> answer(
        QString messageId, int64_t option, QString platform, QString voterId) override;

private:
    Task<Json> run(QString function, Json params, QString operation);

    std::function<BackendClient*()> m_client;
    std::function<RequestExecutor*()> m_executor;
};

// The anonymous voter id of this installation, kept in secure storage under
// "velmora_message_voter_id". `available` is true once the id is known to be stored; an id
// that could not be stored still serves this run. UI thread.
class AppMessageVoterId {
public:
    static constexpr const char* kStorageKey = "velmora_message_voter_id";

    explicit AppMessageVoterId(
        std::shared_ptr<SecureStorage> storage, std::function<QString()> mint = {});

    Task<QString> get();
    bool available() const { return m_available; }

private:
    Task<QString> mintNew();

    std::shared_ptr<SecureStorage> m_storage;
    std::function<QString()> m_mint;
    std::optional<QString> m_cached;
    bool m_available = false;
};

} // namespace velmora
