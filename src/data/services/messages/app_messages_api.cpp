#include "data/services/messages/app_messages_api.h"

#include "core/async/timeout_error.h"
#include "core/async/with_timeout.h"
#include "core/errors/backend_query_error.h"
#include "core/ids.h"
#include "core/json.h"
#include "core/network/retry/retry_policy.h"
#include "core/platform/secure_storage.h"
#include "core/platform_errors.h"
#include "data/network/executor/request_executor.h"
#include "data/services/backend/backend_client.h"

#include <limits>

namespace velmora {

namespace {

const QString feedFunction = QStringLiteral("get_app_messages");
const QString answerFunction = QStringLiteral("answer_app_message");

AppMessagesFailure classifyCode(const BackendQueryError& error)
{
    using F = AppMessagesFailure;
    QString code = error.code().value_or(QString());
    if (code.isEmpty() && error.status())
        code = QString::number(*error.status());
    if (code == QLatin1String("PGRST202"))
        return F::missingRpc;
    if (code.startsWith(u'5'))
        return F::transport;
    if (code == QLatin1String("P0001") || code == QLatin1String("400")
        || code == QLatin1String("422") || code == QLatin1String("401")
        || code == QLatin1String("403") || code.startsWith(QLatin1String("PGRST"))
        || code.startsWith(u'2'))
        return F::refused;
    return F::transport;
}

// An integer the reply may carry: one beyond the signed range is no integer of ours, so that
// reading it never fails.
bool isInteger(const Json& value)
{
    if (value.is_number_unsigned())
        return value.get<uint64_t>() <= uint64_t(std::numeric_limits<int64_t>::max());
    return value.is_number_integer();
}

} // namespace

AppMessagesFailure classifyAppMessagesFailure(const std::exception_ptr& error)
{
    if (!error)
        return AppMessagesFailure::transport;
    try {
        std::rethrow_exception(error);
    } catch (const RequestOfflineException&) {
        return AppMessagesFailure::transport;
    } catch (const TimeoutError&) {
        return AppMessagesFailure::transport;
    } catch (const RequestBudgetExceeded& exceeded) {
        return classifyAppMessagesFailure(exceeded.last());
    } catch (const BackendQueryError& backend) {
        return classifyCode(backend);
    } catch (...) {
        return AppMessagesFailure::transport;
    }
}

AnswerResult parseAnswerReply(const Json& reply)
{
    if (!reply.is_object())
        return AnswerRefused {};
    if (const auto error = reply.find("error");
        error != reply.end() && error->is_string() && error->get<std::string>() == "rate_limited")
        return AnswerRateLimited {};
    const auto ok = reply.find("ok");
    const auto option = reply.find("option");
    if (ok == reply.end() || !ok->is_boolean() || !ok->get<bool>() || option == reply.end()
        || !isInteger(*option))
        return AnswerRefused {};
    AnswerRecorded recorded;
    recorded.option = readInt(*option, "option");
    if (const auto counts = reply.find("counts"); counts != reply.end() && counts->is_array()) {
        std::vector<int64_t> list;
        for (const Json& count : *counts)
            list.push_back(isInteger(count) ? readInt(count, "counts") : 0);
        recorded.counts = std::move(list);
    }
    if (const auto total = reply.find("total"); total != reply.end() && isInteger(*total))
        recorded.total = readInt(*total, "total");
    if (const auto suppressed = reply.find("suppressed");
        suppressed != reply.end() && suppressed->is_boolean())
        recorded.suppressed = suppressed->get<bool>();
    return recorded;
}

SupabaseAppMessagesApi::SupabaseAppMessagesApi(
    std::function<BackendClient*()> client, std::function<RequestExecutor*()> executor)
    : m_client(std::move(client))
    , m_executor(std::move(executor))
{
}

Task<Json> SupabaseAppMessagesApi::run(QString function, Json params, QString operation)
{
    BackendClient* client = m_client ? m_client() : nullptr;
    if (!client)
        throw StateError(QStringLiteral("No backend client"));
    const auto call = [client, function, params] { return client->rpc(function, params); };
    RequestExecutor* executor = m_executor ? m_executor() : nullptr;
    if (executor) {
        RequestOptions options;
        options.perAttemptTimeout = kAttemptTimeout;
        options.overallBudget = kBudget;
        // A single attempt: a failed call is not repeated.
        options.policy = std::make_shared<ExponentialBackoffPolicy>(
            1, std::chrono::milliseconds(1000), std::chrono::milliseconds(8000));
        options.requireOnline = false;
        co_return co_await executor->run<Json>(call, operation, options);
    }
    co_return co_await withTimeout(call(), kAttemptTimeout, [] {
        return std::make_exception_ptr(
            TimeoutError(QStringLiteral("Future not completed (timed out)")));
    });
}

Task<FeedResult> SupabaseAppMessagesApi::fetch()
{
    Json reply;
    try {
        reply = co_await run(feedFunction, Json::object(), QStringLiteral("messages.fetch"));
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (classifyAppMessagesFailure(failure) == AppMessagesFailure::missingRpc)
            co_return FeedMissingRpc {};
        co_return FeedUnavailable { QString(), failure };
    }
    if (!reply.is_object())
        co_return FeedUnavailable { QStringLiteral("bad_response"), nullptr };
    FeedLoaded loaded;
    loaded.feed = parseAppMessageFeed(reply);
    loaded.raw = std::make_shared<const Json>(std::move(reply));
    co_return loaded;
}

Task<AnswerResult> SupabaseAppMessagesApi::answer(
    QString messageId, int64_t option, QString platform, QString voterId)
{
    Json params = Json::object();
    params["p_message"] = toJson(messageId);
    params["p_option"] = option;
    params["p_voter"] = toJson(voterId);
    params["p_platform"] = toJson(platform);
    Json reply;
    try {
        reply = co_await run(answerFunction, std::move(params), QStringLiteral("messages.answer"));
    } catch (...) {
        if (classifyAppMessagesFailure(std::current_exception()) == AppMessagesFailure::refused)
            co_return AnswerRefused {};
        co_return AnswerUnavailable {};
    }
    co_return parseAnswerReply(reply);
}

AppMessageVoterId::AppMessageVoterId(
    std::shared_ptr<SecureStorage> storage, std::function<QString()> mint)
    : m_storage(std::move(storage))
    , m_mint(mint ? std::move(mint) : std::function<QString()>(randomUuidV4))
{
}

Task<QString> AppMessageVoterId::get()
{
    if (m_cached)
        co_return *m_cached;
    std::optional<QString> stored;
    if (m_storage) {
        try {
            stored = co_await m_storage->read(QString::fromLatin1(kStorageKey));
        } catch (...) {
            stored.reset();
        }
    }
    if (m_cached)
        co_return *m_cached;
    if (!stored || stored->isEmpty())
        co_return co_await mintNew();
    m_cached = *stored;
    m_available = true;
    co_return *m_cached;
}

Task<QString> AppMessageVoterId::mintNew()
{
    const QString id = m_mint();
    m_cached = id;
    bool stored = false;
    if (m_storage) {
        try {
            co_await m_storage->write(QString::fromLatin1(kStorageKey), id);
            stored = true;
        } catch (...) {
            stored = false;
        }
    }
    m_available = stored;
    co_return id;
}

} // namespace velmora
