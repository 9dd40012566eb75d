#pragma once

#include "data/providers/sync/pending_operations_provider.h"
#include "presentation/widgets/holder_widget.h"

#include "core/async/task.h"
#include "core/date_time.h"

#include <QFrame>
#include <QString>

#include <optional>
#include <vector>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace velmora {

class ProgressMark;
class ScrolledBarShadow;

// The card of one queued change: the kind's mark (with an error mark after a failed attempt),
// the item's name, the operation, its age and its retries; a click shows the details (kind, id,
// version, queued time, description, last error). UI thread.
class PendingOperationTile : public QFrame {
public:
    explicit PendingOperationTile(EnrichedPendingOperation item, QWidget* parent = nullptr);

    const EnrichedPendingOperation& item() const { return m_item; }
    void setExpanded(bool expanded);
    bool isExpanded() const { return m_expanded; }
    // The texts of the subtitle row: operation, age and (after retries) the retry count.
    QStringList subtitleTexts() const;
    // The detail rows as "label: value", and the last error when there is one.
    QStringList detailTexts() const;

    // "Just now", "5 minutes ago", "3 hours ago" or "2 days ago", whole units cut toward zero.
    static QString formatTimeAgo(const DateTime& queuedAt, const DateTime& now);
    // "2026-03-09 07:05" from the time's own calendar fields, without a zone conversion.
    static QString formatDateTime(const DateTime& time);
    static QString entityTypeLabel(SyncEntityType type);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    EnrichedPendingOperation m_item;
    QWidget* m_details = nullptr;
    QStringList m_subtitle;
    QStringList m_detailTexts;
    bool m_expanded = false;
};

// Every change still waiting in the offline queue, with a sync-now action. A pushed page
// without a route of its own. UI thread.
class PendingChangesScreen : public HolderWidget {
public:
    enum class Body { loading, failed, empty, list };

    explicit PendingChangesScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    Body body() const { return m_body; }
    QToolButton* syncButton() const { return m_sync; }
    std::vector<PendingOperationTile*> tiles() const { return m_tiles; }
    // The header line and, while syncing, the second one; the error text of the failed state.
    QStringList bodyTexts() const;
    // Builds the list again (what a pull at the top of the list does).
    void refresh();
    // The manual sync started by the button (tests await it).
    const Task<void>& lastSync() const { return m_lastSync; }

protected:
    void rebuild() override;

private:
    void showBody(
        const state::AsyncValue<std::vector<EnrichedPendingOperation>>& list, bool syncing);
    Task<void> syncNow();

    QToolButton* m_sync = nullptr;
    ProgressMark* m_spinner = nullptr;
    QVBoxLayout* m_bodyLayout = nullptr;
    QWidget* m_content = nullptr;
    ScrolledBarShadow* m_barShadow = nullptr;
    Body m_body = Body::loading;
    std::optional<state::AsyncValue<std::vector<EnrichedPendingOperation>>> m_shown;
    bool m_shownSyncing = false;
    std::vector<PendingOperationTile*> m_tiles;
    QStringList m_bodyTexts;
    Task<void> m_lastSync;
};

} // namespace velmora
