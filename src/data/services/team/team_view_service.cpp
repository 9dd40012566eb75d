/*
 * Sends team view rows to the backend and keeps those that fail in a local box for a later upsert.
 * The record methods go through send() first and fall back to queuePendingView();
 * flushPendingViews() later sends what the box holds. Entries are keyed by view id, so the start
 * and the finish of one view meet in one entry. The queue methods share the box handle that
 * queue() opens when needed, and they catch its standard exceptions, so a broken box does not
 * interrupt the caller.
 */
#include "data/services/team/team_view_service.h"

#include "data/models/box/box_json.h"
#include "data/repositories/storage/box_opener.h"
#include "data/services/backend/backend_client.h"
#include "data/services/backend/rest_query.h"
#include "data/services/backend/rest_rows.h"

#include "box_store/box/box.h"
#include "core/date_time.h"
#include "core/json.h"

#include <vector>

namespace velmora {

using box_store::BoxKey;
using box_store::BoxValue;

namespace {

constexpr const char* kViewsTable = "team_strategy_views";

} // namespace

TeamViewService::TeamViewService(RemoteBackend backend, std::shared_ptr<RequestExecutor> executor,
    std::shared_ptr<const BoxOpener> opener)
    : m_backend(std::move(backend))
    , m_runner(std::move(executor))
    , m_opener(std::move(opener))
{
}

TeamViewService::~TeamViewService() = default;

std::shared_ptr<box_store::Box> TeamViewService::queue()
{
    if (m_box && m_box->isOpen())
        return m_box;
    // The closed handle is dropped before opening again, so a failed open leaves null behind and
    // the next call makes a new attempt.
    m_box.reset();
    if (!m_opener)
        return nullptr;
    try {
        m_box = m_opener->openBox(QLatin1String(boxName), QStringLiteral("map"));
    } catch (const std::exception&) {
        return nullptr;
    }
    return m_box;
}

// One request under its label, always an upload: "insert", "update" (the row of `viewId`) or
// "upsert" on "id". An update gives the number of rows it matched, the others 0.
Task<int64_t> TeamViewService::send(Json columns, const char* mode, QString viewId, QString label)
{
    const BackendClient* client = m_backend.client;
    const QString how = QLatin1String(mode);
    RunOptions options;
    options.direction = QStringLiteral("upload");
    // The query is built inside the lambda from captured copies, so a run of it starts from a
    // fresh query. The client is captured as a plain pointer and has to outlive the request.
    Task<Json> sending = m_runner.run<Json>(
        [client, columns, how, viewId] {
            RestQuery query = client->from(QLatin1String(kViewsTable));
            if (how == u"insert")
                query.insert(columns);
            else if (how == u"update")
                query.update(columns)
                    .eq(QStringLiteral("id"), toJson(viewId))
                    .returning(QStringLiteral("id"));
            else
                query.upsert(columns, QStringLiteral("id"));
            return restRows(std::move(query));
        },
        std::move(label), std::move(options));
    const Json rows = co_await sending;
    // One returned id gives 1. recordViewFinish() and markNeedsClarification() read 0 as "no such
    // row yet", which is different from a failed request, as that throws.
    co_return rows.is_array() ? int64_t(rows.size()) : 0;
}

// Starts from the insert columns, so the entry can create the row by itself when it is upserted. A
// view that has a duration is finished and lays its update columns on top; these win where both
// name the same column.
void TeamViewService::queuePendingView(const TeamStrategyView& view)
{
    Json entry = view.toInsertMap();
    if (view.viewDurationSeconds()) {
        const Json update = view.toUpdateMap();
        for (const auto& [column, value] : update.items())
            entry[column] = value;
    }
    (void)queueEntry(view.id(), entry, false);
}

bool TeamViewService::queueEntry(const QString& viewId, const Json& columns, bool onlyOntoStart)
{
    try {
        const std::shared_ptr<box_store::Box> box = queue();
        if (!box)
            return false;
        const BoxKey key(viewId);
        Json entry = columns;
        if (onlyOntoStart) {
            // The changes alone would not make a full row, so without a queued start there is
            // nothing to merge into and the box stays as it is.
            if (!box->containsKey(key))
                return false;
            entry = boxValueToJson(box->get(key));
            if (!entry.is_object())
                return false;
            // Merges column by column: names in `columns` are added or overwritten, the other
            // columns of the queued start keep their values.
            for (const auto& [column, value] : columns.items())
                entry[column] = value;
        }
        box->put(key, jsonToBoxValue(entry));
        return true;
    } catch (const std::exception&) {
        // The view is lost; recording never fails its caller.
        return false;
    }
}

bool TeamViewService::isQueued(const QString& viewId)
{
    try {
        const std::shared_ptr<box_store::Box> box = queue();
        return box && box->containsKey(BoxKey(viewId));
    } catch (const std::exception&) {
        return false;
    }
}

Task<bool> TeamViewService::recordViewStart(TeamStrategyView view)
{
    {
        Task<void> flushing = flushPendingViews();
        co_await flushing;
    }
    try {
        Task<int64_t> inserting = send(
            view.toInsertMap(), "insert", view.id(), QStringLiteral("teamView.recordViewStart"));
        co_await inserting;
        co_return true;
    } catch (...) {
    }
    // Reached only after a failed insert. The result is false even when the view was queued, as
    // its row is not at the backend yet.
    queuePendingView(view);
    co_return false;
}

Task<bool> TeamViewService::recordViewFinish(TeamStrategyView view)
{
    // `sent` tells a failed request from one that matched no row: `updated` is 0 in both cases,
    // but only the second goes on to flush.
    int64_t updated = 0;
    bool sent = false;
    try {
        Task<int64_t> updating = send(
            view.toUpdateMap(), "update", view.id(), QStringLiteral("teamView.recordViewFinish"));
        updated = co_await updating;
        sent = true;
    } catch (...) {
    }
    if (!sent) {
        queuePendingView(view);
        co_return false;
    }
    if (updated == 0) {
        // The start is still queued (it was recorded offline): one upsert carries both.
        queuePendingView(view);
        Task<void> flushing = flushPendingViews();
        co_await flushing;
        co_return !isQueued(view.id());
    }
    Task<void> flushing = flushPendingViews();
    co_await flushing;
    co_return true;
}

Task<bool> TeamViewService::markNeedsClarification(QString viewId, std::optional<QString> question)
{
    Json changes = Json::object();
    changes["completion_status"]
        = viewCompletionWireName(ViewCompletionStatus::needsClarification).toStdString();
    // Without a question the column is left out of the update, so a text already stored in the row
    // stays.
    if (question)
        changes["feedback_text"] = toJson(*question);
    changes["feedback_at"] = toJson(DateTime::nowUtc().toIso8601());
    int64_t updated = 0;
    try {
        Task<int64_t> updating
            = send(changes, "update", viewId, QStringLiteral("teamView.markNeedsClarification"));
        updated = co_await updating;
    } catch (...) {
        // A failed request queues nothing, so the flag is gone unless the caller asks again.
        co_return false;
    }
    if (updated > 0)
        co_return true;
    // No row yet: only a queued start of this view can carry the question there.
    if (!queueEntry(viewId, changes, true))
        co_return false;
    Task<void> flushing = flushPendingViews();
    co_await flushing;
    // True even when the flush did not get through: the entry then stays queued with the flag in
    // it.
    co_return true;
}

Task<void> TeamViewService::flushPendingViews()
{
    std::shared_ptr<box_store::Box> box;
    std::vector<BoxKey> keys;
    try {
        box = queue();
        if (!box || box->isEmpty())
            co_return;
        // A snapshot of the keys. The box can change during the awaits below, so each key is
        // looked up again before its turn.
        keys = box->keys();
    } catch (const std::exception&) {
        co_return;
    }
    // Keeps the columns exactly as they were sent, for the comparison with the box before an entry
    // is deleted.
    std::vector<std::pair<BoxKey, Json>> sent;
    for (const BoxKey& key : keys) {
        Json columns;
        QString viewId;
        try {
            if (!box->isOpen() || !box->containsKey(key))
                continue;
            columns = boxValueToJson(box->get(key));
            if (!columns.is_object())
                continue;
            // Only an "update" filters by this id; the upsert finds its row through the "id"
            // inside `columns`.
            viewId = key.isString() ? key.toString() : QString::number(key.toInt());
        } catch (const std::exception&) {
            continue;
        }
        // The try is inside the loop, so one failing entry does not hold up the ones after it. If
        // two flushes overlap and send the same entry twice, the upsert on "id" still leaves one
        // row.
        try {
            Task<int64_t> upserting
                = send(columns, "upsert", viewId, QStringLiteral("teamView.flushPending"));
            co_await upserting;
            sent.emplace_back(key, std::move(columns));
        } catch (...) {
            // Kept for the next flush.
        }
    }
    for (const auto& [key, columns] : sent) {
        try {
            // A view finished while its earlier form was on the way replaced the entry: the
            // newer form stays for the next flush.
            if (box->isOpen() && deepEquals(boxValueToJson(box->get(key)), columns))
                box->deleteKey(key);
        } catch (const std::exception&) {
        }
    }
}

// A flush that is waiting for the backend is not stopped: its current request completes, and its
// remaining keys are then skipped because the box no longer contains them.
void TeamViewService::clearPending()
{
    try {
        if (const std::shared_ptr<box_store::Box> box = queue())
            box->clear();
    } catch (const std::exception&) {
    }
}

} // namespace velmora
