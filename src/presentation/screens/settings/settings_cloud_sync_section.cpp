/*
 * Builds the cloud sync card and runs its two longer actions, unlocking the keys and syncing by
 * hand. The constructor sets the watches once; rebuild() then only reads the current values and
 * stops at the first stage that applies: signed out, locked, or the full card. statusDisplay(),
 * formatSyncTime() and manualSyncOutcome() turn their arguments into texts, taking only wording
 * and colours from outside. Work started by a click runs detached and may outlive the section, so
 * what follows a wait is tied to a token or a guarded pointer.
 */
#include "presentation/screens/settings/settings_rows.h"
#include "presentation/screens/settings/settings_sections.h"

#include "core/network/error_text.h"
#include "data/providers/auth_provider.h"
#include "data/providers/biometric_providers.h"
#include "data/providers/locale_preference_provider.h"
#include "data/providers/sync/active_sync_engine_provider.h"
#include "data/providers/sync/is_online_provider.h"
#include "data/services/sync/sync_engine_service.h"
#include "data/services/sync/sync_library_verifier.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/navigator.h"
#include "presentation/routing/route_location.h"
#include "presentation/screens/sync/pending_changes_screen.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/settings/manage_devices_tile.h"
#include "presentation/widgets/settings/manage_shares_tile.h"
#include "presentation/widgets/sync/conflict_list_sheet.h"
#include "presentation/widgets/sync/progress_mark.h"
#include "presentation/widgets/sync/sync_conflict_dialog.h"
#include "presentation/widgets/sync/sync_unlock.h"

#include <QDateTime>
#include <QPointer>
#include <QPushButton>

namespace velmora {

namespace {

constexpr char32_t cloudSync = 0xEB5A;
constexpr char32_t clockIcon = 0xE192;

constexpr QRgb grey = 0xFF9E9E9E;
constexpr QRgb blue = 0xFF2196F3;
constexpr QRgb syncGreen = 0xFF4CAF50;
constexpr QRgb syncOrange = 0xFFFF9800;

// Puts the number in for "count" as plain digits, without grouping: 1200 stays "1200".
QString countText(const char* key, int64_t count)
{
    return settingsText(key, QStringLiteral("count"), QString::number(count));
}

// The return path for the sign-in page, encoded because it becomes a query value. The sign-in
// button and the unlock flow both use it, so they lead back to the same place.
QString encodedSettings()
{
    return routing::encodeComponent(QStringLiteral("/settings"));
}

} // namespace

// Shows the state that shownSyncState() derives from the stored state, the connection and the
// queue, which need not be the stored one. Partial leaves the switch and is handled by the last
// return, which also covers a value outside the enumeration.
SettingsCloudSyncSection::StatusDisplay SettingsCloudSyncSection::statusDisplay(
    const SyncStatus& status, bool online, int64_t queuedChanges)
{
    switch (shownSyncState(status.state, online, queuedChanges)) {
    case SyncState::idle:
        return { outlined(ShellIcons::cloud), QColor(grey),
            settingsText("settings.cloudSync.readyToSync") };
    case SyncState::syncing:
        return { ShellIcons::sync, QColor(blue), settingsText("settings.cloudSync.syncing") };
    case SyncState::synced:
        return { outlined(ShellIcons::cloudDone), QColor(syncGreen),
            settingsText("settings.cloudSync.allSynced") };
    case SyncState::error:
        // The message that came with the status wins over the general text, which is used only
        // when there is none.
        return { ShellIcons::cloudOff, currentTheme().scheme.error,
            status.errorMessage ? *status.errorMessage
                                : settingsText("settings.cloudSync.syncError") };
    case SyncState::conflict:
        return { ShellIcons::warning, QColor(syncOrange),
            settingsText("settings.cloudSync.conflictsDetected") };
    case SyncState::offline:
        // With 3 changes queued the text says that 3 are waiting; with an empty queue it says only
        // that the device is offline.
        return { outlined(ShellIcons::cloudOff), QColor(grey),
            queuedChanges > 0 ? countText("settings.cloudSync.offlineChangesWaiting", queuedChanges)
                              : settingsText("settings.cloudSync.offline") };
    case SyncState::partial:
        break;
    }
    // The number comes from the status itself and not from queuedChanges, which only the offline
    // text uses.
    return { outlined(cloudSync), QColor(syncOrange),
        countText("settings.cloudSync.partialSync", status.pendingCount) };
}

// Picks the largest fitting unit, with each division cutting off the rest: 59 seconds is "just
// now", 90 minutes is 1 hour, 47 hours is "yesterday" and 48 hours is 2 days. Yesterday therefore
// means 24 to 48 hours ago, not the calendar day. A time slightly ahead of `now` gives a negative
// difference and also reads as "just now".
QString SettingsCloudSyncSection::formatSyncTime(const DateTime& time, const DateTime& now)
{
    const int64_t difference = now.microsecondsSinceEpoch - time.microsecondsSinceEpoch;
    const int64_t minutes = difference / 60'000'000;
    if (minutes < 1)
        return settingsText("settings.timeFormat.justNow");
    if (minutes < 60)
        return countText("settings.timeFormat.minutesAgo", minutes);
    const int64_t hours = difference / 3'600'000'000;
    if (hours < 24)
        return countText("settings.timeFormat.hoursAgo", hours);
    const int64_t days = difference / 86'400'000'000;
    if (days == 1)
        return settingsText("settings.timeFormat.yesterday");
    if (days < 7)
        return countText("settings.timeFormat.daysAgo", days);
    // From 7 days on the date is shown. It is taken in local time, so a sync late in the evening
    // keeps the day the user saw on the clock.
    const QDate day
        = QDateTime::fromMSecsSinceEpoch(time.millisecondsSinceEpoch()).toLocalTime().date();
    return browserText("settings.timeFormat.dateFormat",
        { { QStringLiteral("day"), QString::number(day.day()) },
            { QStringLiteral("month"), QString::number(day.month()) },
            { QStringLiteral("year"), QString::number(day.year()) } });
}

// Joins the sync's own result with the library check that may follow it. A failed sync ends at
// once as an error and ignores the report; otherwise the report decides between success and
// warning.
SettingsCloudSyncSection::SyncOutcome SettingsCloudSyncSection::manualSyncOutcome(
    const SyncResult& result, const std::optional<LibraryCheckReport>& report)
{
    if (!result.success)
        return { settingsText("settings.cloudSync.syncFailed", QStringLiteral("error"),
                     result.errorMessage.value_or(QString())),
            AppSnackKind::error };
    // All three kinds of change count alike: 3 uploaded, 2 downloaded and 1 deleted make 6 synced
    // items. Zero is told as already up to date.
    const int64_t total = result.uploaded + result.downloaded + result.deleted;
    QString text = total <= 0 ? settingsText("settings.cloudSync.alreadyUpToDate")
                              : countText("settings.cloudSync.syncedItemsPlural", total);
    // No report means no check to complain about, so the sync counts as consistent and the text
    // stays without the second part.
    const bool consistent = !report || report->consistent();
    if (report) {
        text += QStringLiteral(" · ");
        if (consistent) {
            // Strategies and templates are added together for each side: 10 and 2 in the cloud are
            // shown as 12.
            text += browserText("settings.cloudSync.libraryCheckOk",
                { { QStringLiteral("cloud"),
                      QString::number(
                          report->strategies.cloudCount + report->templates.cloudCount) },
                    { QStringLiteral("device"),
                        QString::number(
                            report->strategies.localCount + report->templates.localCount) } });
        } else {
            // Here the lists of missing entries are counted, again over both kinds. The sync
            // itself did succeed, so this ends as a warning and not as an error.
            text += browserText("settings.cloudSync.libraryCheckMismatch",
                { { QStringLiteral("missingOnDevice"),
                      QString::number(report->strategies.missingOnDevice.size()
                          + report->templates.missingOnDevice.size()) },
                    { QStringLiteral("missingInCloud"),
                        QString::number(report->strategies.missingInCloud.size()
                            + report->templates.missingInCloud.size()) } });
        }
    }
    return { text, consistent ? AppSnackKind::success : AppSnackKind::warning };
}

SettingsCloudSyncSection::SettingsCloudSyncSection(
    state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent)
    : SettingsSection(container, router, parent)
{
    // Watched once for the section's life: a holder let go on a rebuild would be built anew and
    // wake the section again.
    watch(localePreferenceProvider);
    // rebuild() reads its providers without watching them. A provider newly read there must also
    // be watched here, or its changes will not reach the card.
    watch(authProvider);
    // The method is named only on the locked card of an account with quick unlock: its answer
    // coming in (after every sign-in) leaves the other cards as they are.
    listen(quickUnlockMethodProvider, [this](const auto&, const auto&) {
        // These conditions repeat the branch of rebuild() that prints the method's name: signed
        // in, keys locked, quick unlock available. If that branch changes, this test must change
        // with it, or the name on the card can go stale.
        const state::AsyncValue<AuthState> auth = this->container().read(authProvider);
        if (auth.hasValue() && auth.value()->status == AuthStatus::authenticated
            && !auth.value()->hasEncryptionKeys && auth.value()->biometricAvailable)
            scheduleRebuild();
    });
    watch(syncStatusProvider);
    watch(isOnlineProvider);
    watch(currentPendingSyncCountProvider);
    watch(activeConflictsProvider);
    rebuildNow();
}

// Replaces the cards but leaves the watches alone. clearWatches() must not be called here, since
// only the constructor sets them and nothing would bring them back.
void SettingsCloudSyncSection::rebuild()
{
    state::ProviderContainer& held = container();
    const state::AsyncValue<AuthState> auth = held.read(authProvider);
    clearCards();
    SettingsSectionCard* card
        = addCard(outlined(ShellIcons::cloud), settingsText("settings.cloudSync.title"));
    const AppTheme& theme = currentTheme();
    routing::AppRouter* at = &router();
    // Any status other than authenticated, unverified included, gets the sign-in row alone. The
    // return also makes sure that the state read below exists.
    if (!auth.hasValue() || auth.value()->status != AuthStatus::authenticated) {
        auto* button = new QPushButton(settingsText("auth.signIn"));
        button->setProperty("buttonKind", QStringLiteral("filled"));
        button->setCursor(Qt::PointingHandCursor);
        QObject::connect(button, &QPushButton::clicked, button,
            [at] { at->push(QStringLiteral("/auth?return=") + encodedSettings()); });
        card->addRow({ .icon = ShellIcons::cloudOff,
            .title = settingsText("settings.cloudSync.syncYourStrategies"),
            .subtitle = settingsText("settings.cloudSync.signInToSync"),
            .trailing = button,
            .iconColor = QColor(grey) });
        return;
    }
    const AuthState& state = *auth.value();
    // Signed in but without keys: the card offers ways to unlock and stops, so the status, queue
    // and conflict rows appear only once the keys are there.
    if (!state.hasEncryptionKeys) {
        const bool quick = state.biometricAvailable;
        QString subtitle = settingsText("settings.cloudSync.passwordToSync");
        if (quick) {
            // The method may not be known yet. The text then names the device lock, and the
            // listener set in the constructor rebuilds the card when the answer arrives.
            const state::AsyncValue<QuickUnlockMethod> method
                = held.read(quickUnlockMethodProvider);
            subtitle = settingsText("settings.cloudSync.quickUnlockOrPasswordSync",
                QStringLiteral("method"),
                SettingsSecuritySection::methodLabel(
                    method.hasValue() ? *method.value() : QuickUnlockMethod::deviceLock));
        }
        auto* unlock = new QPushButton(settingsText("settings.cloudSync.unlock"));
        unlock->setProperty("buttonKind", QStringLiteral("filled"));
        unlock->setCursor(Qt::PointingHandCursor);
        QObject::connect(
            unlock, &QPushButton::clicked, this, [this] { runDetached(unlockEncryptionKeys()); });
        card->addRow({ .icon = ShellIcons::lock,
            .title = settingsText("settings.cloudSync.unlockToSync"),
            .subtitle = subtitle,
            .trailing = unlock,
            .iconColor = QColor(syncOrange) });
        card->addRow({ .icon = ShellIcons::qrCodeScanner,
            .title = settingsText("settings.cloudSync.authorizeViaQr"),
            .subtitle = settingsText("settings.cloudSync.scanQrFromTrusted"),
            .chevron = true,
            .onTap = [at] { at->push(QStringLiteral("/devices/scan")); },
            .iconColor = QColor(blue) });
        return;
    }

    // Read once and shared by the rows below, so the status text, the queue row and the sync
    // button all speak of the same moment.
    const SyncStatus status = held.read(syncStatusProvider);
    const bool online = held.read(isOnlineProvider);
    const int64_t pending = held.read(currentPendingSyncCountProvider);
    const StatusDisplay shown = statusDisplay(status, online, pending);
    card->addRow({ .icon = shown.icon,
        .title = settingsText("settings.cloudSync.syncStatus"),
        .subtitle = shown.text,
        .iconColor = shown.color });
    // Adds a row only for a count other than zero, so a library without skipped items shows
    // neither of the two. It captures by reference, which holds because it is called only within
    // this build.
    const auto skipped = [&](char32_t glyph, const char* title, const char* hint, int64_t count) {
        if (count == 0)
            return;
        card->addRow({ .icon = glyph,
            .title = countText(title, count),
            .subtitle = settingsText(hint),
            .iconColor = QColor(syncOrange) });
    };
    skipped(ShellIcons::visibilityOff, "settings.cloudSync.unreadableItems",
        "settings.cloudSync.unreadableItemsHint", status.unreadableCount);
    skipped(ShellIcons::personOff, "settings.cloudSync.foreignItems",
        "settings.cloudSync.foreignItemsHint", status.foreignCount);
    // The age is worked out when the card is built. Nothing here moves it on, so "just now" stands
    // until some change rebuilds the section.
    card->addRow({ .icon = clockIcon,
        .title = settingsText("settings.cloudSync.lastSynced"),
        .subtitle = status.lastSyncTime ? formatSyncTime(*status.lastSyncTime, DateTime::now())
                                        : settingsText("settings.cloudSync.never") });

    // The tap comes after this function has returned, so the handler keeps the container's address
    // by value.
    state::ProviderContainer* from = &held;
    card->addRow({ .leading
        = badgedIcon(ShellIcons::pending, pending, theme.scheme.primary, theme.scheme.onSurface),
        .title = settingsText("settings.cloudSync.pendingChanges"),
        .subtitle = pending == 0 ? settingsText("settings.cloudSync.allChangesSynced")
                                 : countText("settings.cloudSync.changesWaiting", pending),
        .chevron = true,
        .onTap = [at, from] {
            // A plain page over the settings, outside the router's locations.
            (void)at->navigator()->push(at->currentLocation(), QStringLiteral("pending-changes"),
                new PendingChangesScreen(*from));
        } });

    // Goes by the stored state, while the status row above shows the derived one.
    const bool syncing = status.state == SyncState::syncing;
    // Stays null unless a sync is running, in which case the spinner is handed over as the row's
    // leading widget.
    QWidget* lead = nullptr;
    if (syncing) {
        auto* spinner = new ProgressMark(22);
        spinner->setRunning(true);
        lead = spinner;
    }
    auto* sync = new QPushButton(settingsText("settings.cloudSync.sync"));
    sync->setObjectName(QStringLiteral("manualSync"));
    sync->setProperty("buttonKind", QStringLiteral("tonal"));
    sync->setCursor(Qt::PointingHandCursor);
    // Disabled while a sync runs, so a second click cannot start another from here, and while
    // offline. The subtitle below tests the same two conditions, with syncing first, so it
    // explains why the button is off.
    sync->setEnabled(!syncing && online);
    QObject::connect(
        sync, &QPushButton::clicked, this, [this] { runDetached(performManualSync()); });
    card->addRow({ .icon = ShellIcons::sync,
        .leading = lead,
        .title = settingsText("settings.cloudSync.syncNow"),
        .subtitle = syncing ? settingsText("settings.cloudSync.syncing")
            : online        ? settingsText("settings.cloudSync.manuallyTriggerSync")
                            : settingsText("settings.cloudSync.offlineSyncWhenConnected"),
        .trailing = sync });

    // A copy, which the button's handler copies again: the sheet lists the conflicts as they were
    // at this build. A change in the list rebuilds the card and with it the handler.
    const std::vector<SyncConflict> conflicts = held.read(activeConflictsProvider);
    if (conflicts.empty()) {
        card->addRow({ .icon = ShellIcons::checkCircle,
            .title = settingsText("settings.cloudSync.conflicts"),
            .subtitle = settingsText("settings.cloudSync.noConflicts"),
            .iconColor = QColor(syncGreen) });
    } else {
        const auto n = int64_t(conflicts.size());
        auto* viewAll = new QPushButton(settingsText("settings.cloudSync.viewAll"));
        viewAll->setProperty("buttonKind", QStringLiteral("filled"));
        viewAll->setCursor(Qt::PointingHandCursor);
        // name() gives the colour as "#ff9800", without the alpha part, which is the form a style
        // sheet takes.
        viewAll->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; "
                                              "border-radius: 8px; padding: 6px 14px; }")
                                   .arg(QColor(syncOrange).name()));
        QObject::connect(viewAll, &QPushButton::clicked, this, [this, conflicts] {
            state::ProviderContainer* from = &container();
            // The sheet can stay open after a rebuild or after the section is gone. The
            // container's address is therefore taken now, and the section is held through a
            // QPointer that turns null when it is destroyed; a pick made after that does nothing.
            QPointer<QWidget> context(this);
            runDetached(ConflictListSheet::show(
                this, conflicts, [from, context](const SyncConflict& picked) {
                    if (context)
                        runDetached(SyncConflictDialog::show(context, *from, picked));
                }));
        });
        card->addRow(new SettingsRow(
            { .leading = badgedIcon(ShellIcons::warning, n, QColor(syncOrange), QColor(syncOrange)),
                .title = settingsText("settings.cloudSync.conflicts"),
                .subtitle = countText("settings.cloudSync.conflictsNeedResolution", n),
                .trailing = viewAll },
            card));
    }
    // Added only on the full card, past both early returns, so an account that is signed out or
    // locked does not see shares and devices.
    card->addRow(new ManageSharesTile(container(), router(), card));
    card->addRow(new ManageDevicesTile(container(), router(), card));
}

// Hands the work to unlockSyncWith() and reports only success. If it returns false, nothing more
// is said here.
Task<void> SettingsCloudSyncSection::unlockEncryptionKeys()
{
    const auto shown = stillShown();
    AppSnack snack = AppSnack::of(this);
    // Named first: an aggregate in an awaiting statement is ended twice by GCC 12.
    SyncUnlockOptions options { .recordStages = true,
        .source = analytics::SyncUnlockSource::settings,
        .signInLocation = [](const std::optional<AuthState>& auth) {
            // Both the state and its user may be missing; the email is then left out and the
            // location holds only the tab and the return path. An email is encoded, since a "+" in
            // it could otherwise be read as a space.
            const QString email = auth && auth->user ? auth->user->email : QString();
            QString location = QStringLiteral("/auth?tab=signin");
            if (!email.isEmpty())
                location += QStringLiteral("&email=") + routing::encodeComponent(email);
            return location + QStringLiteral("&return=") + encodedSettings();
        } };
    const bool unlocked = co_await unlockSyncWith(this, &router(), std::move(options));
    if (unlocked && shown)
        snack.showOutcome(AppSnackKind::success, settingsText("settings.cloudSync.syncUnlocked"));
}

// A sync can fail in two ways: a result with success unset, which manualSyncOutcome() words, or an
// exception, which the handler at the end words. Both end in an error message if the section is
// still shown.
Task<void> SettingsCloudSyncSection::performManualSync()
{
    const auto shown = stillShown();
    AppSnack snack = AppSnack::of(this);
    state::ProviderContainer& held = container();
    try {
        // Passes the engine's future and not its current value, so a sync asked for while the
        // engine is still being set up can wait for it.
        const SyncResult result
            = co_await performActiveManualSync(held.readFuture(activeSyncEngineProvider));
        // The sync has run in any case; only the report about it is dropped when nobody is there
        // to see it.
        if (!shown)
            co_return;
        std::optional<LibraryCheckReport> report;
        // Read again after the sync to fetch the check that goes with it. The provider may have no
        // value or hold a null engine; the report then stays empty and the message speaks of the
        // sync alone.
        const state::AsyncValue<std::shared_ptr<SyncEngineService>> engine
            = held.read(activeSyncEngineProvider);
        if (engine.hasValue() && *engine.value())
            report = (*engine.value())->lastLibraryCheck();
        const SyncOutcome outcome = manualSyncOutcome(result, report);
        // Success stays for 3 seconds and a warning for 6, as its text is longer and asks for
        // attention. An error passes no time of its own, which leaves the duration to the snack
        // bar.
        const bool calm = outcome.kind == AppSnackKind::success;
        const char32_t icon = outcome.kind == AppSnackKind::error ? ShellIcons::error
            : calm                                                ? ShellIcons::checkCircle
                                                                  : ShellIcons::warning;
        snack.showOutcome(outcome.kind, outcome.text, icon,
            outcome.kind == AppSnackKind::error
                ? std::nullopt
                : std::optional(Scheduler::Milliseconds { calm ? 3000 : 6000 }));
    } catch (...) {
        if (shown)
            snack.showOutcome(AppSnackKind::error,
                settingsText("settings.cloudSync.syncErrorMessage", QStringLiteral("error"),
                    userErrorText(std::current_exception())));
    }
}

} // namespace velmora
