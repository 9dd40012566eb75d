// The "sync" group: the conflict dialog idle, resolving and failed; the conflict list with
// RECENT, OLD and STALE rows; the indicator's seven faces with badges and the locked face; the
// locked banner; the pending changes screen empty, with a card opened, and failed.
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/errors/network_exceptions.h"
#include "core/platform_errors.h"
#include "core/state/state.h"
#include "data/providers/auth_provider.h"
#include "data/providers/network_providers.h"
#include "data/providers/sync/active_sync_engine_provider.h"
#include "data/providers/sync/library_sync.h"
#include "data/providers/sync/pending_operations_provider.h"
#include "data/services/sync/conflict_resolver_service.h"
#include "data/services/sync/sync_engine_service.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/navigator.h"
#include "presentation/screens/sync/pending_changes_screen.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/sync/conflict_list_sheet.h"
#include "presentation/widgets/sync/sync_conflict_dialog.h"
#include "presentation/widgets/sync/sync_locked_banner.h"
#include "presentation/widgets/sync/sync_status_indicator.h"

#include "shot_groups.h"
#include "shot_settle.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

namespace velmora {

namespace sync_shots {

// A session that never changes: build() answers with a ready task, so no scene passes through a
// loading state or asks a server.
class FixedAuth final : public Auth {
public:
    explicit FixedAuth(AuthState state)
        : m_state(std::move(state))
    {
    }
    Task<AuthState> build() override { return Task<AuthState>::ready(m_state); }

private:
    AuthState m_state;
};

// Keeps resolving until the scene ends, or refuses at once. It holds only the scene's task, not
// its completer: the dialog awaiting a resolution holds the resolver, so a completer kept here
// would keep the waiting coroutines alive for ever.
class ShotResolver final : public ConflictResolverService {
public:
    // The base gets null services, which works here because the overridden resolve() does not
    // touch them.
    ShotResolver(bool fails, Task<void> sceneEnd)
        : ConflictResolverService(nullptr, nullptr, {})
        , m_fails(fails)
        , m_sceneEnd(std::move(sceneEnd))
    {
    }
    Task<std::optional<Strategy>> resolve(SyncConflict, ConflictResolution) override
    {
        // Thrown inside a coroutine, so the error reaches the dialog through the returned task and
        // not from the call.
        if (m_fails)
            throw NetworkException(QStringLiteral("The cloud copy changed again"));
        // The local copy lives in the coroutine's frame, so the wait does not go through the
        // member. In this group the scene's task ends only with an error, which means the co_await
        // throws and the return below it is not reached.
        Task<void> waiting = m_sceneEnd;
        co_await waiting;
        co_return std::nullopt;
    }

private:
    bool m_fails;
    Task<void> m_sceneEnd;
};

// A signed-in user with or without encryption keys. `keys` set to false is what gives the locked
// face and the locked banner, since the user is still authenticated.
AuthState signedIn(bool keys)
{
    AuthState state;
    state.status = AuthStatus::authenticated;
    state.user
        = BackendUser { .id = QStringLiteral("u1"), .email = QStringLiteral("coach@example.com") };
    state.hasEncryptionKeys = keys;
    return state;
}

DateTime hoursAgo(double hours)
{
    const DateTime now = DateTime::now();
    return DateTime { now.microsecondsSinceEpoch - int64_t(hours * 3'600'000'000.0), now.isUtc };
}

// Both sides have the same version, 7, with the cloud's change two hours older than the local one:
// for 26 hours the cloud copy is 28 hours old. The strategy id comes from the name, so two
// conflicts with one name share an id.
SyncConflict conflictOf(const char* name, double hours)
{
    SyncConflict conflict;
    conflict.strategyId = QStringLiteral("strategy_") + QString::fromLatin1(name);
    conflict.strategyName = QString::fromLatin1(name);
    conflict.localVersion = 7;
    conflict.cloudVersion = 7;
    conflict.localModifiedAt = hoursAgo(hours);
    conflict.cloudModifiedAt = hoursAgo(hours + 2);
    conflict.localDeviceId = QStringLiteral("3f9c2a71-laptop-coach");
    conflict.cloudDeviceId = QStringLiteral("tablet-7");
    conflict.localFrameCount = 12;
    conflict.localObjectCount = 23;
    return conflict;
}

// What the scenes share: a fixed session and no sync engine, so nothing syncs behind the picture.
// The resolver may be null, as it is for the indicator faces.
std::vector<state::Override> baseOverrides(
    AuthState auth, std::shared_ptr<ConflictResolverService> resolver)
{
    std::vector<state::Override> overrides;
    overrides.push_back(
        authProvider.overrideWith([auth] { return std::make_shared<FixedAuth>(auth); }));
    overrides.push_back(activeSyncEngineProvider.overrideWithValue(nullptr));
    overrides.push_back(activeConflictResolverProvider.overrideWithValue(std::move(resolver)));
    return overrides;
}

// A queued operation of a given age. The minutes are 64 bit, which the product needs: 75 minutes
// are 4,500,000,000 microseconds, more than 32 bits hold.
SyncOperation pending(const char* entity, SyncEntityType kind, SyncOperationType type,
    int64_t minutesAgo, int64_t retries, std::optional<QString> error = std::nullopt)
{
    SyncOperation op;
    op.entityId = QString::fromLatin1(entity);
    op.id = op.entityId + QStringLiteral("_1");
    op.entityType = kind;
    op.type = type;
    op.version = 3;
    op.retryCount = retries;
    op.lastError = std::move(error);
    const DateTime now = DateTime::now();
    op.queuedAt = DateTime { now.microsecondsSinceEpoch - minutesAgo * 60'000'000, now.isUtc };
    return op;
}

// The seven states and the locked face, side by side with their tooltips.
QWidget* indicatorFaces(std::vector<std::unique_ptr<state::ProviderContainer>>& containers)
{
    // Builds a row for each face, an indicator and an empty label. The labels cannot be filled
    // yet, because the tooltip follows from states that the indicators take in only when the scene
    // settles; runSyncGroup() does it later. The containers go to the caller, who must keep them
    // longer than the page.
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(48, 48, 48, 48);
    // `queued` and `leftOver` feed different places: the first is the pending sync count, the
    // second the pendingCount inside the status, which only the partial face sets.
    struct Face {
        SyncState state;
        bool online;
        int64_t queued;
        int conflicts;
        int64_t leftOver;
        bool locked;
    };
    SyncStatus base;
    // There is no state for being offline: the sixth face is an idle one with `online` false. The
    // last is idle as well and differs only by the missing keys.
    const Face faces[] = { { SyncState::idle, true, 0, 0, 0, false },
        { SyncState::syncing, true, 2, 0, 0, false }, { SyncState::synced, true, 0, 0, 0, false },
        { SyncState::error, true, 0, 0, 0, false }, { SyncState::conflict, true, 5, 2, 0, false },
        { SyncState::idle, false, 3, 0, 0, false }, { SyncState::partial, true, 0, 0, 4, false },
        { SyncState::idle, true, 0, 0, 0, true } };
    for (const Face& face : faces) {
        // The faces read the same providers with different values, so each needs a container to
        // itself.
        auto container = std::make_unique<state::ProviderContainer>(
            baseOverrides(signedIn(!face.locked), nullptr));
        auto* row = new QHBoxLayout;
        auto* indicator = new SyncStatusIndicator(*container, nullptr, page);
        row->addWidget(indicator);
        // Set once the indicator watches them: an entry nothing watches is dropped with its value.
        SyncStatus status;
        status.state = face.state;
        status.pendingCount = face.leftOver;
        if (face.state == SyncState::synced)
            status.lastSyncTime = hoursAgo(0.2);
        if (face.state == SyncState::error)
            status.errorMessage = QStringLiteral("Could not reach the cloud");
        container->notifier(syncStatusProvider)->setState(status);
        container->notifier(onlineStatusProvider)->setState(face.online);
        container->notifier(currentPendingSyncCountProvider)->setState(face.queued);
        std::vector<SyncConflict> open;
        for (int i = 0; i < face.conflicts; ++i)
            open.push_back(conflictOf("Corner routine", 1));
        container->notifier(activeConflictsProvider)->setState(open);
        auto* label = new QLabel(page);
        label->setObjectName(QStringLiteral("faceTooltip"));
        row->addWidget(label, 1);
        column->addLayout(row);
        // Moving the unique_ptr leaves the container where it is on the heap, so the indicator's
        // reference stays good even when the vector grows.
        containers.push_back(std::move(container));
        // Ties the label to its indicator, so that the tooltip can be fetched once the states have
        // settled. It is stored as a plain QObject pointer and cast back to a widget there.
        label->setProperty("indicator", QVariant::fromValue(static_cast<QObject*>(indicator)));
    }
    column->addStretch(1);
    return page;
}

// Neither the engine nor the folder is used, since the data comes from overrides and notifiers.
// Each scene gets its own clock, container and window, puts one page on the navigator, brings it
// into its state and writes the picture. The first picture that cannot be written ends the group
// with 1.
int runSyncGroup(const QString& out, box_store::BoxStore&, const QString&)
{
    // No routes are registered after this: the pages are built here and handed to the navigator as
    // they are.
    routing::AppRouter::clearScreenFactoriesForTesting();
    ThemeHost::instance().setTheme(AppTheme::getLightTheme(), false);
    const char* scenes[] = { "conflict-dialog", "conflict-dialog-resolving",
        "conflict-dialog-failed", "conflict-list", "indicator-faces", "locked-banner",
        "pending-empty", "pending-expanded", "pending-failed" };
    for (const char* name : scenes) {
        const QString scene = QString::fromLatin1(name);
        VirtualScheduler scheduler;
        const ScopedCurrentScheduler scope(scheduler);
        const bool fails = scene == QStringLiteral("conflict-dialog-failed");
        // Stays open while the picture is taken, which keeps the resolving dialog waiting, and is
        // completed with an error at the end of the pass.
        const Completer<void> sceneEnd;
        std::vector<state::Override> overrides
            = baseOverrides(signedIn(scene != QStringLiteral("locked-banner")),
                std::make_shared<ShotResolver>(fails, sceneEnd.task()));
        // The empty scene keeps `list` empty, the expanded one fills it, and the failed one
        // replaces the provider's answer with an error.
        if (scene.startsWith(QStringLiteral("pending-"))) {
            std::vector<EnrichedPendingOperation> list;
            if (scene == QStringLiteral("pending-expanded")) {
                // The rows differ in kind, age and retries, from just now to 26 hours (60 * 26
                // minutes). The second, the only one with an error text, is the card opened later
                // by its index, so it has to stay in that place.
                list = {
                    { pending(
                          "strategy_a1", SyncEntityType::strategy, SyncOperationType::update, 3, 0),
                        QStringLiteral("Corner routine"), QStringLiteral("Near-post flick") },
                    { pending("template_b2", SyncEntityType::templateItem,
                          SyncOperationType::create, 75, 2,
                          QStringLiteral("Server refused the row (HTTP 400)")),
                        QStringLiteral("Back-three shape"), std::nullopt },
                    { pending("strategygroup_c3", SyncEntityType::strategyGroup,
                          SyncOperationType::remove, 60 * 26, 1),
                        QStringLiteral("Set pieces"), std::nullopt },
                    { pending("receivedshare_d4", SyncEntityType::receivedShare,
                          SyncOperationType::remove, 0, 0),
                        QStringLiteral("Received Share"), std::nullopt },
                };
            }
            if (scene == QStringLiteral("pending-failed"))
                overrides.push_back(enrichedPendingOperationsProvider.overrideWith([](state::Ref&) {
                    // A task that has already failed, so the screen meets the error without a
                    // loading phase.
                    return Task<std::vector<EnrichedPendingOperation>>::failed(
                        std::make_exception_ptr(
                            NetworkException(QStringLiteral("The queue could not be opened"))));
                }));
            else
                overrides.push_back(enrichedPendingOperationsProvider.overrideWithValue(list));
        }
        state::ProviderContainer container(std::move(overrides));
        container.notifier(onlineStatusProvider)->setState(true);
        // Declared before the window and so destroyed after it: the indicators refer to these
        // containers.
        std::vector<std::unique_ptr<state::ProviderContainer>> faceContainers;
        QMainWindow window;
        window.setWindowTitle(QStringLiteral("Velmora"));
        window.resize(1280, 800);
        routing::AppRouter router(container);
        window.setCentralWidget(router.navigator(&window));
        window.show();
        QWidget* page = nullptr;
        if (scene == QStringLiteral("indicator-faces")) {
            page = indicatorFaces(faceContainers);
        } else if (scene.startsWith(QStringLiteral("pending-"))) {
            page = new PendingChangesScreen(container);
        } else if (scene == QStringLiteral("locked-banner")) {
            page = new QWidget;
            auto* column = new QVBoxLayout(page);
            column->addWidget(
                new SyncLockedBanner(container, &router, QMargins(12, 12, 12, 0), page));
            column->addStretch(1);
        } else {
            // The conflict scenes need only an empty page for the dialog or the sheet to open
            // over.
            page = new QWidget;
        }
        router.navigator()->go(QStringLiteral("/shots"), QStringLiteral("shots"), page);
        shots::settleFrames(scheduler);
        if (scene.startsWith(QStringLiteral("conflict-dialog"))) {
            Task<void> shown
                = SyncConflictDialog::show(page, container, conflictOf("Corner routine", 26));
            // The dialog is looked up by name right after this, so it must have been built first.
            shots::settleFrames(scheduler);
            auto* dialog = dynamic_cast<SyncConflictDialog*>(
                window.findChild<QWidget*>(QStringLiteral("syncConflictDialog")));
            // The resolving and the failed scene make the same click. What follows depends on
            // ShotResolver: it waits for the end of the scene or throws at once.
            if (dialog && scene != QStringLiteral("conflict-dialog"))
                dialog->findChild<QPushButton*>(QStringLiteral("keepMine"))->click();
        } else if (scene == QStringLiteral("conflict-list")) {
            // Ages of 5 hours, 4 days and 9 days, one for each of the three age labels.
            Task<void> shown = ConflictListSheet::show(page,
                { conflictOf("Corner routine", 5), conflictOf("Press trigger", 24 * 4),
                    conflictOf("Kick-off variant", 24 * 9) },
                {});
        } else if (scene == QStringLiteral("pending-expanded")) {
            // The tiles exist only once the list has reached the screen, so the scene settles
            // before they are counted.
            shots::settleFrames(scheduler);
            if (auto* screen = dynamic_cast<PendingChangesScreen*>(page);
                screen && screen->tiles().size() > 1)
                screen->tiles()[1]->setExpanded(true);
        }
        // Only the page of faces has such labels; in the other scenes the loop finds nothing. It
        // runs after the first settling, when the tooltips match the states.
        for (QLabel* label : page->findChildren<QLabel*>(QStringLiteral("faceTooltip")))
            if (auto* indicator
                = qobject_cast<QWidget*>(label->property("indicator").value<QObject*>()))
                label->setText(indicator->toolTip());
        shots::settleFrames(scheduler);
        // settleFrames() leaves the clock standing, so the time for running animations has to be
        // added here: 30 steps of 16 ms, 480 ms in all.
        for (int i = 0; i < 30; ++i)
            scheduler.advance(std::chrono::milliseconds(16));
        shots::settleFrames(scheduler);
        if (!shots::writeShot(window, out, scene))
            return 1;
        // The page goes before the waiting resolution is failed, so the error does not have to be
        // drawn by a dialog on its way out. The last frames then let the coroutines finish while
        // the container and scheduler are still there.
        delete window.takeCentralWidget();
        // A resolution still waiting gives up, so its coroutines end with the scene.
        sceneEnd.completeError(StateError(QStringLiteral("The scene is over")));
        shots::settleFrames(scheduler);
    }
    return 0;
}

} // namespace sync_shots

// Registered under the name "sync" before main() runs, like any other group, with no list
// elsewhere to extend.
VELMORA_SHOT_GROUP("sync", sync_shots::runSyncGroup);

} // namespace velmora
