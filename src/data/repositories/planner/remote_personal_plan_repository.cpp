/*
 * Turns each operation into a query on one table and hands it to the runner as a lambda.
 * Reachability is checked before the runner is involved, and rows travel as plain JSON in both
 * directions. The lambda builds its query afresh on each call and captures its inputs by value, so
 * running it again sends the same request.
 */
#include "data/repositories/planner/remote_personal_plan_repository.h"

#include "data/services/backend/backend_client.h"
#include "data/services/backend/rest_query.h"

#include "core/json.h"
#include "core/platform_errors.h"

namespace velmora {

namespace {

const QString kPlansTable = QStringLiteral("personal_plans");

// The query is taken by value so that it lives in this coroutine's frame until the reply arrives,
// after the lambda that built it has returned.
Task<Json> rowsOf(RestQuery query)
{
    Task<RestResult> sending = query.execute();
    RestResult result = co_await sending;
    // Rows that are not an array, such as null, become an empty array, so a reader can iterate
    // without a check.
    co_return result.rows.is_array() ? std::move(result.rows) : Json::array();
}

RunOptions upload()
{
    RunOptions options;
    options.direction = QStringLiteral("upload");
    return options;
}

} // namespace

RemotePersonalPlanRepository::RemotePersonalPlanRepository(
    RemoteBackend backend, std::shared_ptr<RequestExecutor> executor)
    : m_backend(std::move(backend))
    , m_runner(std::move(executor))
{
}

// A backend without an online check counts as online. The second client test covers an
// ensureOnline that returns normally, because the operations dereference the client afterwards.
void RemotePersonalPlanRepository::ensureReachable() const
{
    if (!m_backend.client || (m_backend.isOnline && !m_backend.isOnline()))
        m_backend.ensureOnline();
    if (!m_backend.client)
        throw StateError(QStringLiteral("No backend client"));
}

// This is a plain function, not a coroutine: a reachability failure is thrown at the call itself,
// not when the returned task is awaited.
Task<Json> RemotePersonalPlanRepository::fetchPlanRows()
{
    ensureReachable();
    const BackendClient* client = m_backend.client;
    RunOptions options;
    options.direction = QStringLiteral("download");
    return m_runner.run<Json>(
        [client] {
            RestQuery query = client->from(kPlansTable);
            query.select().order(QStringLiteral("scheduled_at"), true, false);
            return rowsOf(std::move(query));
        },
        QStringLiteral("planner.fetchPlanRows"), options);
}

Task<void> RemotePersonalPlanRepository::upsertPlan(Json row)
{
    ensureReachable();
    const BackendClient* client = m_backend.client;
    Task<Json> sending = m_runner.run<Json>(
        [client, row] {
            RestQuery query = client->from(kPlansTable);
            query.upsert(row);
            return rowsOf(std::move(query));
        },
        QStringLiteral("planner.upsertPlan"), upload());
    co_await sending;
}

Task<void> RemotePersonalPlanRepository::deletePlan(QString planId)
{
    ensureReachable();
    const BackendClient* client = m_backend.client;
    Task<Json> sending = m_runner.run<Json>(
        [client, planId] {
            RestQuery query = client->from(kPlansTable);
            // The id filter confines the removal to one row; without it the request would address
            // the whole table.
            query.remove().eq(QStringLiteral("id"), toJson(planId));
            return rowsOf(std::move(query));
        },
        QStringLiteral("planner.deletePlan"), upload());
    co_await sending;
}

} // namespace velmora
