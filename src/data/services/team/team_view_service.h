#pragma once

#include "data/models/team/team_view_recorder.h"
#include "data/network/executor/repository_runner.h"
#include "data/repositories/remote/remote_row_parsing.h"

#include "core/async/task.h"

#include <QString>

#include <memory>
#include <optional>

namespace velmora::box_store {
class Box;
}

namespace velmora {

class BoxOpener;

// Writes the rows of "team_strategy_views"; a view whose sending fails waits in the device-safe
// box "pending_view_logs" (by view id, a later entry replacing an earlier one) until a later
// view reaches the backend. No timer: queued views wait for the next view. UI thread.
class TeamViewService : public TeamViewRecorder {
public:
    // `opener` opens the queue box on first use; without one nothing can be queued.
    TeamViewService(RemoteBackend backend, std::shared_ptr<RequestExecutor> executor,
        std::shared_ptr<const BoxOpener> opener);
    ~TeamViewService() override;

    // Flushes the queue first (ignoring its failures), then inserts the view's row.
    Task<bool> recordViewStart(TeamStrategyView view) override;
    // Updates the row; only a successful update flushes the queue. An update that finds no row
    // (its start is still queued) joins the queued start and is flushed with it: true only
    // when that reached the backend.
    Task<bool> recordViewFinish(TeamStrategyView view) override;
    // False when the flag reached no row, unless a queued start of the view carries it.
    Task<bool> markNeedsClarification(QString viewId, std::optional<QString> question) override;
    // Upserts every queued entry on "id" in ascending id order; a sent entry leaves the queue,
    // a failed one stays. Never fails.
    Task<void> flushPendingViews();
    // Empties the queue (sign-out); a box that does not open holds nothing to clear.
    void clearPending();

    static constexpr const char* boxName = "pending_view_logs";

private:
    // The open queue box, opened now when needed; null when it cannot be opened.
    std::shared_ptr<box_store::Box> queue();
    void queuePendingView(const TeamStrategyView& view);
    // Puts `columns` in the queue under the view id; with `onlyOntoStart`, only merged into an
    // entry queued already. Whether it was queued.
    bool queueEntry(const QString& viewId, const Json& columns, bool onlyOntoStart);
    bool isQueued(const QString& viewId);
    Task<int64_t> send(Json columns, const char* mode, QString viewId, QString label);

    RemoteBackend m_backend;
    RepositoryRunner m_runner;
    std::shared_ptr<const BoxOpener> m_opener;
    std::shared_ptr<box_store::Box> m_box;
};

} // namespace velmora
