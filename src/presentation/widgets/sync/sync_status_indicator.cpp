/*
 * Turns the sync state into the icon, colour, tooltip and badge of a small round button, and its
 * tap into the action that fits. The free functions work out a face from plain values. `rebuild`
 * gathers those values from the providers, keeps them in `m_input` and the result in `m_face`,
 * then sizes the widget to match. Painting and taps read these two members and ask no provider, so
 * a tap acts on what was last built. The locked state is decided first and shuts out the rest.
 */
#include "presentation/widgets/sync/sync_status_indicator.h"

#include "data/providers/init/startup_providers.h"
#include "data/providers/network_providers.h"
#include "data/providers/sync/active_sync_engine_provider.h"
#include "data/providers/sync/library_sync.h"
#include "data/services/sync/sync_engine_service.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/sync/sync_conflict_dialog.h"
#include "presentation/widgets/sync/sync_unlock.h"

#include <QMouseEvent>
#include <QPainter>

namespace velmora {

namespace {

constexpr int side = 40;

SyncIndicatorFace faceOf(char32_t icon, QColor color, QString tooltip)
{
    SyncIndicatorFace face;
    face.icon = icon;
    face.color = std::move(color);
    face.tooltip = std::move(tooltip);
    return face;
}

// A count text in the language's plural form ("1 conflict needs resolution").
QString syncIndicatorCounted(int64_t count, const char* key)
{
    return browserText(key, { { QStringLiteral("count"), count } });
}

// Idle breaks out of the switch to the return below it, so the function also has an answer for a
// value outside the enumerators.
SyncIndicatorState indicatorStateOf(SyncState state)
{
    switch (state) {
    case SyncState::syncing:
        return SyncIndicatorState::syncing;
    case SyncState::synced:
        return SyncIndicatorState::synced;
    case SyncState::error:
        return SyncIndicatorState::error;
    case SyncState::conflict:
        return SyncIndicatorState::conflict;
    case SyncState::offline:
        return SyncIndicatorState::offline;
    case SyncState::partial:
        return SyncIndicatorState::partial;
    case SyncState::idle:
        break;
    }
    return SyncIndicatorState::idle;
}

// Waits for the engine provider first, since the engine may not be ready when the tap comes. A
// null engine ends the task quietly. The shared pointer in the coroutine keeps the engine alive
// until the sync has finished.
Task<void> manualSync(state::ProviderContainer* container)
{
    try {
        Task<std::shared_ptr<SyncEngineService>> reading
            = container->readFuture(activeSyncEngineProvider);
        const std::shared_ptr<SyncEngineService> engine = co_await reading;
        if (!engine)
            co_return;
        Task<SyncResult> syncing = engine->performManualSync();
        co_await syncing;
    } catch (...) {
        // The outcome reaches the user through the engine's status.
    }
}

Task<void> openFirstConflict(QWidget* context, state::ProviderContainer* container)
{
    // A local copy held by the coroutine, so its first entry stays valid while the dialog is open
    // even if the provider's list changes.
    const std::vector<SyncConflict> conflicts = container->read(activeConflictsProvider);
    if (conflicts.empty())
        co_return;
    try {
        Task<void> showing = SyncConflictDialog::show(context, *container, conflicts.front());
        co_await showing;
    } catch (...) {
        // Without a navigator over the indicator there is nowhere to show the dialog.
    }
}

} // namespace

// The integer divisions cut the rest off: 90 minutes give 1 hour and 47 hours give 1 day. The day
// test comes before the hour text, so hours are shown from 1 to 23. A `then` that lies after `now`
// gives a negative difference and reads as "just now".
QString syncRelativeTime(const DateTime& then, const DateTime& now)
{
    const int64_t difference = now.microsecondsSinceEpoch - then.microsecondsSinceEpoch;
    const int64_t minutes = difference / 60'000'000;
    const int64_t hours = difference / 3'600'000'000;
    const int64_t days = difference / 86'400'000'000;
    if (minutes < 1)
        return browserText("settings.cloudSync.justNow");
    if (minutes < 60)
        return browserText("settings.cloudSync.minutesAgo", { { QStringLiteral("n"), minutes } });
    if (hours > 23)
        return browserText("settings.cloudSync.daysAgo", { { QStringLiteral("n"), days } });
    return browserText("settings.cloudSync.hoursAgo", { { QStringLiteral("n"), hours } });
}

// Has neither badge nor spin: no counts are read while the keys are locked.
SyncIndicatorFace lockedSyncIndicatorFace()
{
    return faceOf(
        ShellIcons::cloudLock, QColor(0xFFFF9800), browserText("auth.accountLockedTapToUnlock"));
}

SyncIndicatorState effectiveSyncIndicatorState(SyncState state, bool online, int64_t queuedChanges)
{
    return indicatorStateOf(shownSyncState(state, online, queuedChanges));
}

// The state picks glyph, colour and tooltip; the badge is chosen afterwards from the counts alone,
// so it can appear in any state, even while syncing. `now` is passed in so that the result depends
// on the arguments and the language.
SyncIndicatorFace syncIndicatorFace(
    const SyncIndicatorInput& input, const DateTime& now, const QColor& primary)
{
    SyncIndicatorFace face;
    switch (input.state) {
    case SyncIndicatorState::idle:
        face = faceOf(ShellIcons::cloudQueue, QColor(0xFFBDBDBD),
            browserText("settings.cloudSync.tapToSync"));
        break;
    case SyncIndicatorState::syncing:
        face = faceOf(
            ShellIcons::sync, QColor(0xFF2196F3), browserText("settings.cloudSync.syncing"));
        face.spins = true;
        break;
    case SyncIndicatorState::synced:
        // Without a known time of the last sync the tooltip falls back to a text that names none.
        face = faceOf(outlined(ShellIcons::cloudDone), QColor(0xFF66BB6A),
            input.lastSyncTime ? browserText("settings.cloudSync.syncedAgo",
                { { QStringLiteral("time"), syncRelativeTime(*input.lastSyncTime, now) } })
                               : browserText("settings.cloudSync.allSynced"));
        break;
    case SyncIndicatorState::error:
        face = faceOf(ShellIcons::cloudOff, QColor(0xFFEF5350),
            input.errorMessage.value_or(browserText("settings.cloudSync.syncError")));
        break;
    case SyncIndicatorState::conflict:
        face = faceOf(ShellIcons::warning, QColor(0xFFFF9800),
            syncIndicatorCounted(input.conflicts, "settings.cloudSync.conflictsNeedResolution"));
        break;
    case SyncIndicatorState::offline:
        face = faceOf(outlined(ShellIcons::cloudOff), QColor(0xFF9E9E9E),
            input.queuePending < 1 ? browserText("settings.cloudSync.offline")
                                   : syncIndicatorCounted(input.queuePending,
                                       "settings.cloudSync.changesWaitingToSync"));
        break;
    case SyncIndicatorState::partial:
        // This count comes from the engine's status, not from the offline queue that feeds the
        // badge.
        face = faceOf(ShellIcons::cloudSync, QColor(0xFFFF9800),
            syncIndicatorCounted(input.statusPending, "settings.cloudSync.partialSync"));
        break;
    }
    // Conflicts win over queued changes: with 2 conflicts and 5 queued changes the badge says 2,
    // in orange. With both at zero the face keeps no badge.
    if (input.conflicts > 0) {
        face.badge = input.conflicts;
        face.badgeColor = QColor(0xFFFF9800);
    } else if (input.queuePending > 0) {
        face.badge = input.queuePending;
        face.badgeColor = primary;
    }
    return face;
}

SyncStatusIndicator::SyncStatusIndicator(
    state::ProviderContainer& container, routing::AppRouter* router, QWidget* parent)
    : HolderWidget(container, parent)
    , m_router(router)
{
    setObjectName(QStringLiteral("syncStatusIndicator"));
    setCursor(Qt::PointingHandCursor);
    // Each step of the turn asks for a repaint. The subscription is a member, so it lasts as long
    // as the indicator.
    m_spinListener = m_spin.addListener([this] { update(); });
    rebuild();
}

QSize SyncStatusIndicator::sizeHint() const
{
    return m_face ? QSize(side, side) : QSize(0, 0);
}

// Starts over with its watches each time and then watches just what the chosen branch needs, so a
// locked indicator does not follow the engine's status. `m_input` is written in the sync branch
// alone and keeps older values otherwise; readers must check `m_face` and `m_locked` first.
void SyncStatusIndicator::rebuild()
{
    unwatchAll();
    std::optional<SyncIndicatorFace> face;
    const state::AsyncValue<AuthState> auth = watch(authProvider);
    const bool canSync = watch(canSyncProvider);
    // While the auth state has no value the account counts as not locked.
    m_locked = isSyncLocked(auth.hasValue() ? std::optional(*auth.value()) : std::nullopt);
    if (m_locked) {
        face = lockedSyncIndicatorFace();
    } else if (canSync) {
        const SyncStatus status = watch(syncStatusProvider);
        // Must be read before the state below, which is worked out from this count.
        m_input.queuePending = watch(currentPendingSyncCountProvider);
        m_input.state = effectiveSyncIndicatorState(
            status.state, watch(onlineStatusProvider), m_input.queuePending);
        m_input.conflicts = int64_t(watch(activeConflictsProvider).size());
        m_input.statusPending = status.pendingCount;
        m_input.lastSyncTime = status.lastSyncTime;
        m_input.errorMessage = status.errorMessage;
        face = syncIndicatorFace(m_input, DateTime::now(), currentTheme().scheme.primary);
    }
    m_face = std::move(face);
    setToolTip(m_face ? m_face->tooltip : QString());
    setFixedSize(sizeHint());
    if (m_face && m_face->spins) {
        // A rebuild in the middle of a sync, for example when a count changes, leaves the running
        // turn as it is.
        if (!m_spin.isAnimating())
            m_spin.repeat();
    } else {
        // At 0 the rotation in `paintEvent` is 0 degrees, so a still icon stands upright.
        m_spin.setValue(0.0);
    }
    update();
}

void SyncStatusIndicator::paintEvent(QPaintEvent*)
{
    if (!m_face)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(width() / 2.0, height() / 2.0);
    painter.save();
    // Moves the origin to the centre so that the icon turns on the spot: a spin value of 0.25 is a
    // quarter turn, 90 degrees. The restore after the icon keeps the badge out of the rotation.
    painter.translate(centre);
    painter.rotate(360.0 * m_spin.value());
    painter.translate(-centre);
    // The state's colour in its shade that reads on the bar the indicator stands on.
    paintIcon(painter, rect(), m_face->icon, currentTheme().readableInk(m_face->color), 22);
    painter.restore();
    if (!m_face->badge)
        return;
    const QString label = QString::number(*m_face->badge);
    painter.setFont(currentTheme().texts.labelSmall.font());
    // The least width of 14 equals the height: one digit needs 8 + 6 = 14 and, with corners of
    // radius 7, sits in a circle.
    const QRectF badge(width() - 18, 4, std::max(14.0, 8.0 + 6.0 * label.size()), 14);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_face->badgeColor);
    painter.drawRoundedRect(badge, 7, 7);
    painter.setPen(Qt::white);
    painter.drawText(badge, Qt::AlignCenter, label);
}

// The order of the checks is the priority: unlock, then conflict, then sync. An open conflict can
// therefore be opened even while a sync is running.
void SyncStatusIndicator::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_face || event->button() != Qt::LeftButton)
        return;
    if (m_locked) {
        m_lastSync = unlockSync(this, m_router, false);
        return;
    }
    // `m_input` is current here: a face without the lock means the last rebuild went through the
    // sync branch.
    if (m_input.conflicts > 0) {
        m_lastSync = openFirstConflict(this, &container());
        return;
    }
    // A running sync is left alone.
    if (m_face->spins)
        return;
    m_lastSync = manualSync(&container());
}

} // namespace velmora
