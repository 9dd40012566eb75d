#pragma once

#include "data/models/sync_models.h"

#include "core/animation/animation_controller.h"
#include "core/date_time.h"
#include "presentation/widgets/holder_widget.h"

#include <QColor>
#include <QString>

#include <cstdint>
#include <optional>

namespace velmora {

namespace routing {
class AppRouter;
}

// How sync stands, as the indicator shows it.
enum class SyncIndicatorState { idle, syncing, synced, error, conflict, offline, partial };

// What the indicator is given to show.
struct SyncIndicatorInput {
    SyncIndicatorState state = SyncIndicatorState::idle;
    // Operations waiting in the offline queue, open conflicts, items the last run left over.
    int64_t queuePending = 0;
    int64_t conflicts = 0;
    int64_t statusPending = 0;
    std::optional<DateTime> lastSyncTime {};
    std::optional<QString> errorMessage {};
};

// The indicator's face: glyph, colour, tooltip and the optional count badge.
struct SyncIndicatorFace {
    char32_t icon = 0;
    QColor color;
    QString tooltip;
    std::optional<int64_t> badge;
    QColor badgeColor;
    bool spins = false;
};

// The face of `input` at `now`, its tooltip in the current language.
SyncIndicatorFace syncIndicatorFace(
    const SyncIndicatorInput& input, const DateTime& now, const QColor& primary);
// The face of a signed-in account whose keys are locked.
SyncIndicatorFace lockedSyncIndicatorFace();
// The status's state as `shownSyncState` gives it for the queue's `queuedChanges`.
SyncIndicatorState effectiveSyncIndicatorState(SyncState state, bool online, int64_t queuedChanges);
// "just now", "5m ago", "3h ago", "2d ago" in the current language: whole units cut toward
// zero.
QString syncRelativeTime(const DateTime& then, const DateTime& now);

// The sync state icon among a browser's action buttons: a lock while the signed-in account's
// keys are locked (a tap unlocks them or leads to sign-in through `router`), nothing while the
// user cannot sync, else the face of the engine's state with the queue's and the conflicts'
// counts, turning once every 1.5 s while it syncs. A tap opens the first open conflict, or asks
// the engine for a manual sync unless one runs. It takes no input from the screen. UI thread.
class SyncStatusIndicator : public HolderWidget {
public:
    explicit SyncStatusIndicator(state::ProviderContainer& container,
        routing::AppRouter* router = nullptr, QWidget* parent = nullptr);

    // The face shown, or none while the indicator takes no room.
    const std::optional<SyncIndicatorFace>& face() const { return m_face; }
    bool isLocked() const { return m_locked; }
    // What the last tap started: a manual sync, the conflict dialog or the unlock (tests await
    // it).
    const Task<void>& lastSync() const { return m_lastSync; }

    QSize sizeHint() const override;

protected:
    void rebuild() override;
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    routing::AppRouter* m_router;
    std::optional<SyncIndicatorFace> m_face;
    SyncIndicatorInput m_input;
    bool m_locked = false;
    AnimationController m_spin { AnimationController::Milliseconds { 1500 } };
    Subscription m_spinListener;
    Task<void> m_lastSync;
};

} // namespace velmora
