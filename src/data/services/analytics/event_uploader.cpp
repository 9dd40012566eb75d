/*
 * Sends a batch of analytics envelopes to the backend in one call and turns what comes back,
 * answer or exception, into an UploadResult. The upload runs through the request executor or,
 * without one, under a plain timeout, and both ways end in the same two functions.
 * parseIngestAnswer reads an answer that arrived; classifyUploadFailure sorts an exception and
 * hands backend errors to classifyBackendError. The caller gets a result to act on where a failed
 * request would otherwise throw.
 */
#include "data/services/analytics/event_uploader.h"

#include "core/async/timeout_error.h"
#include "core/async/with_timeout.h"
#include "core/errors/backend_query_error.h"
#include "core/json.h"
#include "data/network/executor/request_executor.h"
#include "data/services/backend/backend_client.h"

namespace velmora::analytics {

namespace {

const QString kFunction = QStringLiteral("ingest_events");
const QString kOperation = QStringLiteral("analytics.ingest");

// One attempt only: whatever failed ends the call.
class SingleAttemptPolicy final : public RetryPolicy {
public:
    RetryDecision decide(const RetryContext& context) override
    {
        return RetryDecision::giveUp(context.error);
    }
};

// The order of the tests matters because the codes overlap. PGRST202 goes first, as the later
// PGRST prefix test would make it a rejected batch. The message tests come before P0001, the code
// PostgreSQL gives to an exception raised inside a function, so that a raised "not_eligible" is
// not taken for bad data.
UploadResult classifyBackendError(const BackendQueryError& error)
{
    const QString code = error.code().value_or(QString());
    if (code == QLatin1String("PGRST202"))
        return UploadResult::missingRpc();
    if (error.message().contains(QLatin1String("not_eligible"))
        || error.message().contains(QLatin1String("Not authenticated"))
        || code == QLatin1String("401") || code == QLatin1String("403")) {
        return UploadResult::notEligible();
    }
    // A leading 5 covers HTTP statuses such as 503 as well as SQLSTATE codes such as 57014, a
    // cancelled query.
    if (code.startsWith(QLatin1Char('5')))
        return UploadResult::transport();
    // A leading 2 takes in the SQLSTATE data errors: 23505, a unique violation, gives
    // rejectedBatch("23505"). An error without a code matches none of the tests and ends as
    // transport.
    if (code == QLatin1String("P0001") || code == QLatin1String("400")
        || code == QLatin1String("422") || code.startsWith(QLatin1String("PGRST"))
        || code.startsWith(QLatin1Char('2'))) {
        return UploadResult::rejectedBatch(code);
    }
    return UploadResult::transport();
}

} // namespace

UploadResult UploadResult::of(Kind kind)
{
    UploadResult result;
    result.kind = kind;
    return result;
}

UploadResult UploadResult::accepted(std::vector<QString> rejected)
{
    UploadResult result;
    result.rejectedIds = std::move(rejected);
    return result;
}

UploadResult UploadResult::rejectedBatch(QString code)
{
    UploadResult result = of(Kind::rejectedBatch);
    result.code = std::move(code);
    return result;
}

UploadResult UploadResult::rateLimited(std::chrono::milliseconds delay)
{
    UploadResult result = of(Kind::rateLimited);
    result.retryAfter = delay;
    return result;
}

UploadResult parseIngestAnswer(const Json& answer)
{
    if (!answer.is_object())
        return UploadResult::rejectedBatch(QStringLiteral("bad_response"));
    const auto error = answer.find("error");
    if (error != answer.end() && error->is_string()
        && error->get<std::string>() == "rate_limited") {
        const auto after = answer.find("retry_after_s");
        // The 60 s stand when retry_after_s is missing, not an integer or below 1. A value of 30
        // gives 30 s, and 100000 is cut to 86400.
        int64_t seconds = 60;
        if (after != answer.end() && after->is_number_integer()) {
            const int64_t given = after->get<int64_t>();
            // Anything longer is capped by the back-off anyway.
            if (given >= 1)
                seconds = std::min<int64_t>(given, 86400);
        }
        return UploadResult::rateLimited(std::chrono::seconds(seconds));
    }
    std::vector<QString> rejected;
    const auto list = answer.find("rejected");
    if (list != answer.end() && list->is_array()) {
        for (const Json& entry : *list) {
            // A malformed entry is skipped by itself, so the ids of the other entries still reach
            // the caller.
            if (!entry.is_object())
                continue;
            const auto id = entry.find("id");
            if (id != entry.end() && id->is_string())
                rejected.push_back(toQString(id->get<std::string>()));
        }
    }
    return UploadResult::accepted(std::move(rejected));
}

UploadResult classifyUploadFailure(const std::exception_ptr& error)
{
    if (!error)
        return UploadResult::transport();
    try {
        std::rethrow_exception(error);
    } catch (const RequestOfflineException&) {
        return UploadResult::transport();
    } catch (const TimeoutError&) {
        return UploadResult::transport();
    } catch (const RequestBudgetExceeded& exceeded) {
        // The budget error only wraps the last attempt's error, so that one is classified instead:
        // a backend error with code 403 inside it gives notEligible. If there was none, the null
        // check at the top ends the recursion with transport.
        return classifyUploadFailure(exceeded.last());
    } catch (const BackendQueryError& backend) {
        return classifyBackendError(backend);
    } catch (...) {
        return UploadResult::transport();
    }
}

SupabaseEventUploader::SupabaseEventUploader(
    std::function<BackendClient*()> client, std::function<RequestExecutor*()> executor)
    : m_client(std::move(client))
    , m_executor(std::move(executor))
{
}

Task<UploadResult> SupabaseEventUploader::upload(std::vector<AnalyticsEnvelope> envelopes)
{
    if (envelopes.empty())
        co_return UploadResult::accepted();
    try {
        BackendClient* client = m_client ? m_client() : nullptr;
        if (!client)
            co_return UploadResult::transport();
        Json events = Json::array();
        for (const AnalyticsEnvelope& envelope : envelopes)
            events.push_back(envelope.toWire());
        Json params { { "p_events", std::move(events) } };
        // The closure holds its own copy of the parameters, and as a local of the coroutine it
        // stays alive while the await below is suspended.
        const auto call = [client, params] { return client->rpc(kFunction, params); };
        RequestExecutor* executor = m_executor ? m_executor() : nullptr;
        Json answer;
        if (executor) {
            RequestOptions options;
            options.perAttemptTimeout = attemptTimeout;
            options.overallBudget = budget;
            options.policy = std::make_shared<SingleAttemptPolicy>();
            options.requireOnline = false;
            answer = co_await executor->run<Json>(call, kOperation, options);
        } else {
            answer = co_await withTimeout(call(), attemptTimeout, [] {
                return std::make_exception_ptr(
                    TimeoutError(QStringLiteral("Future not completed (timed out)")));
            });
        }
        co_return parseIngestAnswer(answer);
    } catch (...) {
        co_return classifyUploadFailure(std::current_exception());
    }
}

} // namespace velmora::analytics
