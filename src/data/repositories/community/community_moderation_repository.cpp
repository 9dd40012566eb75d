/*
 * Sends reports, blocks and unblocks to the backend as remote procedure calls and turns the
 * replies into typed results. The public operations build their parameters as a JSON object and
 * pass them to call, which checks the connection and the sign-in before handing the request to the
 * runner. invoke performs the request and turns a backend query error into a
 * CommunityModerationException, the same type the local checks throw. Replies are read leniently
 * in the lists and in unblock.
 */
#include "data/repositories/community/community_moderation_repository.h"

#include "data/providers/network_providers.h"
#include "data/services/backend/backend_client.h"
#include "data/services/backend/supabase_client.h"

#include "core/errors/backend_query_error.h"
#include "core/errors/community_exceptions.h"
#include "core/errors/error_cause.h"
#include "core/json.h"
#include "core/state/ref.h"
#include "core/text.h"

namespace velmora {

namespace {

// The parameters are taken by value because this is a coroutine: they live in its frame until the
// request ends, even if the caller's copies are gone.
Task<Json> invoke(const BackendClient* client, QString function, Json params)
{
    std::exception_ptr failure;
    try {
        Task<Json> sent = client->rpc(function, std::move(params));
        co_return co_await sent;
    } catch (const BackendQueryError& error) {
        failure = std::make_exception_ptr(
            CommunityModerationException(function + QStringLiteral(" failed: ") + error.message(),
                { .code = error.code(), .cause = ErrorCause::of(error) }));
    }
    // Reached only through the catch above, since the try block otherwise returns or lets another
    // exception out; failure is therefore set here.
    std::rethrow_exception(failure);
}

// A reply that is not an array gives an empty list. An element that is not an object is read as an
// empty object, so the row type decides whether it is kept. With three elements of which the
// second throws, the first and third are returned in order.
template<typename Row> std::vector<Row> rowsOf(const Json& reply)
{
    std::vector<Row> out;
    if (!reply.is_array())
        return out;
    for (const Json& element : reply) {
        try {
            out.push_back(Row::fromJson(element.is_object() ? element : Json::object()));
        } catch (const std::exception&) {
            // A row that cannot be read is left out.
        }
    }
    return out;
}

// Starts from an explicit object, so the result can take further keys, as report does.
Json named(const char* key, Json value)
{
    Json out = Json::object();
    out[key] = std::move(value);
    return out;
}

} // namespace

CommunityModerationRepository::CommunityModerationRepository(
    RemoteBackend backend, std::shared_ptr<RequestExecutor> executor)
    : m_backend(std::move(backend))
    , m_runner(std::move(executor))
{
}

// This is a plain function, not a coroutine, so the two checks throw at the call itself, before
// there is a task. Its callers here are coroutines, and their own tasks carry the exception.
Task<Json> CommunityModerationRepository::call(
    QString function, QString label, bool upload, Json params)
{
    // A missing isOnline callback counts as offline. This check comes first, so a signed-out user
    // without a connection gets OFFLINE and not UNAUTHENTICATED.
    if (!m_backend.isOnline || !m_backend.isOnline())
        throw CommunityModerationException(
            QStringLiteral("Network unavailable"), { .code = QStringLiteral("OFFLINE") });
    if (!m_backend.currentUserId())
        throw CommunityModerationException(QStringLiteral("Authentication required"),
            { .code = QStringLiteral("UNAUTHENTICATED") });
    const BackendClient* client = m_backend.client;
    // The lambda keeps its own copies of the name and parameters and copies them again for each
    // request, so running it more than once sends the same content. They must not be moved out of
    // it.
    return m_runner.run<Json>(
        [client, function, params] { return invoke(client, function, params); }, std::move(label),
        { .direction = upload ? QStringLiteral("upload") : QStringLiteral("download") });
}

Task<ReportOutcome> CommunityModerationRepository::report(
    ReportCategory category, QString comment, ReportTarget target)
{
    Json params = named("p_category", wireName(category).toStdString());
    // Exactly one of p_post_id and p_target_handle is sent, depending on which target the variant
    // holds.
    if (const auto* post = std::get_if<ReportPostTarget>(&target))
        params["p_post_id"] = post->postId.toStdString();
    else
        params["p_target_handle"] = std::get<ReportProfileTarget>(target).handle.toStdString();
    const QString trimmed = trimText(comment);
    // A comment of nothing but white space is left out instead of being sent as an empty text.
    if (!trimmed.isEmpty())
        params["p_comment"] = trimmed.toStdString();
    Task<Json> sent = call(QStringLiteral("report_content"), QStringLiteral("community.report"),
        true, std::move(params));
    const Json reply = co_await sent;
    co_return reportOutcomeFromRpc(reply, category);
}

// The handle is trimmed but not otherwise checked, so an empty one is still sent and the answer is
// left to the backend.
Task<BlockOutcome> CommunityModerationRepository::blockByHandle(QString handle)
{
    Task<Json> sent = call(QStringLiteral("block_user_by_handle"),
        QStringLiteral("community.block"), true, named("p_handle", trimText(handle).toStdString()));
    const Json reply = co_await sent;
    co_return blockOutcomeFromRpc(reply);
}

Task<bool> CommunityModerationRepository::unblock(QString blockedId)
{
    Task<Json> sent = call(QStringLiteral("unblock_user"), QStringLiteral("community.unblock"),
        true, named("p_blocked_id", blockedId.toStdString()));
    const Json reply = co_await sent;
    if (!reply.is_object())
        co_return false;
    const auto removed = reply.find("removed");
    // True only for a positive number: 1 gives true, while 0, a missing key or a JSON boolean
    // gives false. A false result therefore means that no removal was reported, whereas a failed
    // request throws.
    co_return removed != reply.end() && removed->is_number() && removed->get<double>() > 0;
}

// Marked as a download, unlike the operations that change something. The same holds for
// listMyReports.
Task<std::vector<BlockedUser>> CommunityModerationRepository::listMyBlocks()
{
    Task<Json> sent = call(QStringLiteral("list_my_blocks"),
        QStringLiteral("community.listMyBlocks"), false, Json::object());
    const Json reply = co_await sent;
    co_return rowsOf<BlockedUser>(reply);
}

Task<std::vector<CommunityReport>> CommunityModerationRepository::listMyReports()
{
    Task<Json> sent = call(QStringLiteral("list_my_reports"),
        QStringLiteral("community.listMyReports"), false, Json::object());
    const Json reply = co_await sent;
    co_return rowsOf<CommunityReport>(reply);
}

const state::Provider<std::shared_ptr<CommunityModerationRepository>>
    communityModerationRepositoryProvider { state::Lifetime::kept,
        [](state::Ref& ref) {
            // The service is dereferenced to build the backend, so its provider must not yield
            // null.
            SupabaseClientService* service = ref.watch(supabaseServiceProvider);
            return std::make_shared<CommunityModerationRepository>(
                RemoteBackend::of(*service), ref.watch(requestExecutorProvider));
        } };

} // namespace velmora
