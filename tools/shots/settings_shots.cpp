// The "settings" group: the settings page for a guest (also at its cloud sync prompt), a
// signed-in account, an account whose address is not confirmed yet, its cloud sync card unlocked
// (also dark and in high contrast) and locked, its choice
// dialogs (role, activity, language, theme style), the display-name, sign-out, deletion, cache
// and reset dialogs, the about dialog and the licence page, the page in the dark theme and
// scrolled to its data cards, the notification and blocked-accounts pages (also failing to load),
// the own profile and another's (with its block menu), and the help centre at rest, searching and
// finding nothing.
#include "activities/bootstrap.h"
#include "activities/core/activity_registry.h"
#include "box_store/crypto/box_aes_cipher.h"
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/platform_errors.h"
#include "core/state/state.h"
#include "data/providers/auth_provider.h"
#include "data/providers/community/community_profile_providers.h"
#include "data/providers/community/my_blocks_provider.h"
#include "data/providers/init/app_initialization_provider.h"
#include "data/providers/sharing/share_provider.h"
#include "data/providers/storage_providers.h"
#include "data/providers/sync/active_sync_engine_provider.h"
#include "data/providers/sync/is_online_provider.h"
#include "data/providers/team/settings_team_provider.h"
#include "data/providers/user_role_provider.h"
#include "data/repositories/box/box_metadata_repository.h"
#include "data/repositories/storage/box_opener.h"
#include "data/repositories/storage/storage_repository.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/navigator.h"
#include "presentation/screens/help/help_centre_screen.h"
#include "presentation/screens/settings/delete_account_dialog.h"
#include "presentation/screens/settings/settings_about_views.h"
#include "presentation/screens/settings/settings_rows.h"
#include "presentation/screens/settings/settings_screen.h"
#include "presentation/screens/settings/settings_sections.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/theme_manager.h"
#include "presentation/widgets/foundation/app_search_field.h"
#include "presentation/widgets/navigation/app_bottom_nav.h"
#include "presentation/widgets/widget_lookup.h"

#include "scene_auth.h"

#include "data/providers/device_provider.h"
#include "presentation/widgets/settings/manage_devices_tile.h"
#include "shot_groups.h"
#include "shot_settle.h"
#include "support/listed_shares.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <cstdio>
#include <optional>

namespace velmora {

namespace settings_shots {

using shots::waitFor;

// The cloud sync card of a signed-in coach who synced a few minutes ago: online, two changes
// waiting, one conflict, three live links.
class SceneOnline final : public IsOnlineNotifier {
public:
    // A fixed answer, so the card looks the same whether or not the machine has a network.
    bool build() override { return true; }
};
class SceneSyncStatus final : public SyncStatusNotifier {
public:
    SyncStatus build() override
    {
        SyncStatus status = SyncStatus::synced();
        // Four minutes back from the moment of the build: 4 * 60 * 1,000,000 is 240,000,000
        // microseconds. Being relative to now, the age shown does not grow with the date of the
        // run. The int64_t factor makes the last multiplication a 64-bit one.
        status.lastSyncTime = DateTime::now().addMicroseconds(-4 * 60 * int64_t(1'000'000));
        return status;
    }
};
class ScenePending final : public PendingSyncCountNotifier {
public:
    int64_t build() override { return 2; }
};
class SceneConflicts final : public ActiveConflictsNotifier {
public:
    std::vector<SyncConflict> build() override
    {
        // Starts with one default conflict and fills in the strategy's id and name; its other
        // fields keep their defaults.
        std::vector<SyncConflict> conflicts(1);
        conflicts[0].strategyId = QStringLiteral("s1");
        conflicts[0].strategyName = QStringLiteral("Lineout drive");
        return conflicts;
    }
};

// Three devices of the account, two of them active.
class SceneDevices final : public DeviceSessions {
public:
    Task<DeviceSessionsState> build() override
    {
        DeviceSessionsState state;
        // Each pair deduces to const char* and DeviceStatus whatever the length of its text, which
        // the braced list needs, as its elements must share one type. The text serves as id,
        // device id and name alike.
        for (const auto& [id, status] : { std::pair { "laptop", DeviceStatus::active },
                 std::pair { "desk", DeviceStatus::active },
                 std::pair { "old-tablet", DeviceStatus::revoked } }) {
            DeviceSession device;
            device.id = QString::fromLatin1(id);
            device.deviceId = QString::fromLatin1(id);
            device.deviceName = QString::fromLatin1(id);
            device.status = status;
            state.devices.push_back(device);
        }
        return Task<DeviceSessionsState>::ready(state);
    }
};

// The profile page's member: the signed-in coach or another one, with no posts yet.
UserProfileData sceneProfile(const QString& key)
{
    // The key decides who is shown: the id of the signed-in coach gives Ann Fischer, and every
    // other key gives Bob Carter. The id compared here must stay equal to the one in accountState
    // and in the route of "profile-own", or the own profile would show the other member.
    UserProfileData profile;
    profile.userId = key;
    const bool own = key == QStringLiteral("8c1d2e1f");
    profile.displayName = own ? QStringLiteral("Ann Fischer") : QStringLiteral("Bob Carter");
    profile.handle = own ? QStringLiteral("ann_fischer") : QStringLiteral("coach_bob");
    // No posts yet, as the empty list below says.
    profile.strategyCount = 0;
    // A fixed date keeps the joining date in the picture the same from run to run.
    profile.createdAt = DateTime::parse(u"2025-09-14T10:00:00");
    return profile;
}

// The base constructors are inherited because the provider creates one instance for each profile
// key and passes that key in.
class SceneProfilePosts final : public UserPublishedPosts {
public:
    using UserPublishedPosts::UserPublishedPosts;
    PublishedPostsState build() override { return PublishedPostsState::data({}); }
};

// Three blocked members, none, or a list that cannot be loaded.
class SceneBlocks final : public MyBlocks {
public:
    // Chosen once per scene and passed to the constructor; build() turns it into a list, an empty
    // list or a failed task.
    enum class Shows { members, none, failure };
    explicit SceneBlocks(Shows shows)
        : m_shows(shows)
    {
    }
    Task<std::vector<BlockedUser>> build() override
    {
        // The failure travels inside the task instead of being thrown from build(), so the page
        // meets it as a load that went wrong.
        if (m_shows == Shows::failure)
            return Task<std::vector<BlockedUser>>::failed(
                std::make_exception_ptr(StateError(QStringLiteral("offline"))));
        if (m_shows == Shows::none)
            return Task<std::vector<BlockedUser>>::ready({});
        const DateTime since = DateTime::parse(u"2026-02-14T09:30:00");
        // The three members cover the ways a name can be given: one optional name filled, the
        // other one filled, and neither, which makes the page fall back on something else.
        return Task<std::vector<BlockedUser>>::ready({
            { QStringLiteral("u1"), QStringLiteral("loud_coach"), std::nullopt, since },
            { QStringLiteral("u2"), std::nullopt, QStringLiteral("Marta Ruiz"), since },
            { QStringLiteral("u3"), std::nullopt, std::nullopt, since },
        });
    }

private:
    Shows m_shows;
};

// The account before its address is confirmed. signedInState starts from this state and raises it,
// so a change to the user's data here reaches both kinds of scene.
AuthState accountState()
{
    AuthState state;
    state.status = AuthStatus::unverified;
    state.user = BackendUser { .id = QStringLiteral("8c1d2e1f"),
        .email = QStringLiteral("ann.coach@example.com"),
        .displayName = QStringLiteral("Ann Fischer"),
        .isAnonymous = false,
        .emailConfirmed = false };
    return state;
}

// Signed in with a confirmed address, the account's data keys open or still locked.
AuthState signedInState(bool keys)
{
    // Relies on accountState having set the user, since the optional is dereferenced two lines
    // below.
    AuthState state = accountState();
    // Status and address confirmation are changed together, so that the state does not contradict
    // itself.
    state.status = AuthStatus::authenticated;
    state.user->emailConfirmed = true;
    state.hasEncryptionKeys = keys;
    return state;
}

// Runs the scenes one after another. Each pass gets a fresh scheduler, provider container, window
// and router, opens the settings page, brings up what its name asks for, writes the picture and
// takes everything down again. The box folder, theme and language outlive a pass, so each pass
// sets them anew. Returns 1 at the first scene that fails, which leaves the later ones undone.
int runSettingsGroup(const QString& out, box_store::BoxStore& engine, const QString& folder)
{
    // The registry is shared by the whole process and may have been filled by a group that ran
    // before.
    if (!ActivityRegistry::instance().isNotEmpty())
        registerAllActivities();
    // Routes registered by an earlier group are dropped first; the registrations have to follow
    // this call, or they would be lost with them.
    routing::AppRouter::clearScreenFactoriesForTesting();
    registerNavHostRoutes();
    SettingsScreen::registerRoute();
    HelpCentreScreen::registerRoute();
    // One folder serves all scenes of the group, so what one scene stores is still there in the
    // next.
    const QString safe = folder + QStringLiteral("/settings-safe");
    QDir().mkpath(safe);
    // All scenes share this cipher, as they open the same boxes again and must be able to read
    // what an earlier scene wrote.
    const auto cipher = std::make_shared<box_store::BoxAesCipher>(QByteArray(32, '\x07'));
    // A name is both the picture's file name and the switch that selects the state and the action
    // below. Several tests look at prefixes, so a new name beginning with "settings-sync",
    // "profile-", "blocked", "notifications" or "help" takes that path too. "settings-guest-sync"
    // does not begin with "settings-sync" and so stays a guest.
    const char* names[] = { "settings-guest", "settings-guest-sync", "settings-account",
        "settings-unverified", "settings-sync", "settings-sync-dark", "settings-sync-contrast",
        "settings-locked", "display-name", "sign-out-confirm", "role-dialog", "activity-dialog",
        "language-dialog", "theme-style-dialog", "settings-dark", "settings-data", "delete-account",
        "delete-progress", "clear-cache", "reset-app", "policy", "about", "licences",
        "notifications", "notifications-no-team", "blocked-accounts", "blocked-accounts-pt",
        "blocked-empty", "blocked-failed", "profile-own", "profile-other", "help-centre",
        "help-search", "help-empty" };
    for (const char* name : names) {
        const QString scene = QString::fromLatin1(name);
        // Dates in the language's own form.
        shots::switchLanguage(
            scene.endsWith(QStringLiteral("-pt")) ? i18n::AppLocale::pt : i18n::AppLocale::en);
        // Declared before the container and the window, so the scheduler is destroyed after them
        // and is still current while they go.
        VirtualScheduler scheduler;
        const ScopedCurrentScheduler scope(scheduler);
        // The scenes that show the account with its address not yet confirmed.
        const bool account = scene == QStringLiteral("settings-unverified")
            || scene == QStringLiteral("display-name")
            || scene == QStringLiteral("sign-out-confirm")
            || scene == QStringLiteral("delete-account")
            || scene == QStringLiteral("delete-progress")
            || scene.startsWith(QStringLiteral("profile-"));
        const bool syncCard = scene.startsWith(QStringLiteral("settings-sync"));
        const bool signedIn = scene == QStringLiteral("settings-account") || syncCard
            || scene == QStringLiteral("settings-locked");
        // The signed-in test comes first, then the unconfirmed account; what remains is a guest.
        // "settings-sync-dark" gives an account with its keys open, "settings-locked" the same
        // account without them, and "role-dialog" a signed-out state.
        const AuthState auth = signedIn ? signedInState(scene != QStringLiteral("settings-locked"))
            : account                   ? accountState()
                                        : AuthState::signedOut();
        // All overrides have to be gathered before the container is made, because it takes the
        // list over by move.
        std::vector<state::Override> overrides;
        overrides.push_back(
            authProvider.overrideWith([auth] { return std::make_shared<shots::SceneAuth>(auth); }));
        // Replaces each source the cloud sync card reads with a fixed one, so that no sync engine
        // or backend is needed.
        if (syncCard) {
            overrides.push_back(
                isOnlineProvider.overrideWith([] { return std::make_shared<SceneOnline>(); }));
            overrides.push_back(syncStatusProvider.overrideWith(
                [] { return std::make_shared<SceneSyncStatus>(); }));
            overrides.push_back(currentPendingSyncCountProvider.overrideWith(
                [] { return std::make_shared<ScenePending>(); }));
            overrides.push_back(activeConflictsProvider.overrideWith(
                [] { return std::make_shared<SceneConflicts>(); }));
            overrides.push_back(deviceSessionsProvider.overrideWith(
                [] { return std::make_shared<SceneDevices>(); }));
            overrides.push_back(
                sharesProvider.overrideWith([] { return std::make_shared<ListedShares>(3); }));
        }
        // An exact match, not a prefix: "notifications-no-team" gets neither the team nor the user
        // id, and that is what sets the two pictures apart.
        if (scene == QStringLiteral("notifications")) {
            overrides.push_back(settingsTeamProvider.overrideWithValue(
                std::optional<Team>(Team(Team::Fields { .id = QStringLiteral("team-1") }))));
            overrides.push_back(currentUserIdProvider.overrideWithValue(
                std::optional<QString>(QStringLiteral("8c1d2e1f"))));
        }
        if (scene.startsWith(QStringLiteral("profile-"))) {
            // Answers at once for whatever key the page asks, so both profile scenes share this
            // override and differ by their route.
            overrides.push_back(
                userProfileProvider.overrideWith([](state::Ref&, const QString& key) {
                    return Task<std::optional<UserProfileData>>::ready(sceneProfile(key));
                }));
            overrides.push_back(userPublishedPostsProvider.overrideWith(
                [](const QString& key) { return std::make_shared<SceneProfilePosts>(key); }));
        }
        if (scene.startsWith(QStringLiteral("blocked"))) {
            // Whatever is neither empty nor failed shows the members, so "blocked-accounts" and
            // its "-pt" variant get the same list in two languages.
            const SceneBlocks::Shows shows = scene == QStringLiteral("blocked-empty")
                ? SceneBlocks::Shows::none
                : scene == QStringLiteral("blocked-failed") ? SceneBlocks::Shows::failure
                                                            : SceneBlocks::Shows::members;
            overrides.push_back(myBlocksProvider.overrideWith(
                [shows] { return std::make_shared<SceneBlocks>(shows); }));
        }
        state::ProviderContainer container(std::move(overrides));
        // Startup is completed by hand with an opener for this group's folder. The microtasks are
        // then drained, so that what was waiting for the signal has run before the storage is
        // asked for.
        container.read(appStartupSignalProvider)->complete(BoxOpener(engine, safe, cipher));
        drainMicrotasks();
        const auto storage = waitFor(container.readFuture(storageRepositoryProvider));
        waitFor(storage->metadata().setValue(QStringLiteral("user_role"), QStringLiteral("coach")));
        const bool dark = scene == QStringLiteral("settings-dark")
            || scene == QStringLiteral("settings-sync-dark");
        // Written in each pass, also for light: the boxes are shared, so without it
        // "settings-data" would still find the "dark" that "settings-dark" stored just before.
        waitFor(storage->metadata().setValue(
            QStringLiteral("theme_mode"), dark ? QStringLiteral("dark") : QStringLiteral("light")));
        // The stored role and theme have just changed, so both managers are dropped and built
        // again from the new values at their next read.
        container.invalidate(themeManagerProvider);
        container.invalidate(userRoleManagerProvider);
        (void)waitFor(container.readFuture(themeManagerProvider));
        ThemePreferences preferences;
        // High contrast goes straight into the theme and is not stored, so it does not carry over
        // into the next scene.
        preferences.highContrast = scene == QStringLiteral("settings-sync-contrast");
        ThemeHost::instance().setTheme(
            dark ? AppTheme::getDarkTheme(preferences) : AppTheme::getLightTheme(preferences),
            false);
        QMainWindow window;
        window.setWindowTitle(QStringLiteral("Velmora"));
        window.resize(1280, 800);
        routing::AppRouter router(container);
        window.setCentralWidget(router.navigator(&window));
        window.show();
        // All scenes start on the settings page, also those that show another page: they push it
        // on top afterwards.
        router.go(QStringLiteral("/settings"));
        shots::settleScene(scheduler);
        // Looked up after the page has settled. The dialogs below are opened through its sections,
        // so a missing page ends the run.
        auto* page = findWidget<SettingsScreen>(&window);
        if (!page) {
            std::fprintf(stderr, "no settings screen\n");
            return 1;
        }
        // Declared outside the branches, so that the task or progress view a scene starts is held
        // until its picture is taken and not dropped at the end of its branch.
        Task<void> open;
        Task<std::any> pending;
        std::optional<SettingsProgress> progress;
        if (scene == QStringLiteral("display-name")) {
            open = findWidget<SettingsAccountSection>(page)->editDisplayName(
                QStringLiteral("Ann Fischer"));
        } else if (scene == QStringLiteral("sign-out-confirm")) {
            open = findWidget<SettingsAccountSection>(page)->signOut();
        } else if (scene == QStringLiteral("role-dialog")) {
            open = findWidget<SettingsGeneralSection>(page)->chooseRole();
        } else if (scene == QStringLiteral("activity-dialog")) {
            open = findWidget<SettingsGeneralSection>(page)->chooseActivity();
        } else if (scene == QStringLiteral("language-dialog")) {
            open = findWidget<SettingsGeneralSection>(page)->chooseLanguage();
        } else if (scene == QStringLiteral("theme-style-dialog")) {
            open = findWidget<SettingsAppearanceSection>(page)->chooseThemeVariant();
        } else if (syncCard || scene == QStringLiteral("settings-locked")
            || scene == QStringLiteral("settings-guest-sync")) {
            // The section is brought into view first and the devices tile second, so the later
            // call has the last word on the scroll position, with 24 pixels of room below the
            // tile. Either widget may be absent, in which case its scrolling is skipped.
            shots::settleScene(scheduler);
            if (auto* sync = findWidget<SettingsCloudSyncSection>(page))
                page->scrollArea()->ensureWidgetVisible(sync, 0, 0);
            // The card's last entry, the devices, in sight too.
            if (auto* devices = findWidget<ManageDevicesTile>(page))
                page->scrollArea()->ensureWidgetVisible(devices, 0, 24);
        } else if (scene == QStringLiteral("settings-data")) {
            QScrollBar* bar = page->scrollArea()->verticalScrollBar();
            // The scroll range comes from the layout, so this relies on the page having settled
            // above; before that the maximum could still be too small.
            bar->setValue(bar->maximum());
        } else if (scene == QStringLiteral("delete-account")) {
            // The dialog is built directly with its two counts, so nothing has to be looked up for
            // the account.
            auto* dialog
                = new DeleteAccountDialog({ .ownedTeamCount = 1, .communityPostCount = 3 });
            dialog->adjustSize();
            pending = router.navigator()->showModal(routing::Navigator::ModalKind::dialog,
                QStringLiteral("delete-account"), dialog, false);
            // Filled in once the dialog is on screen, so the picture shows the field with its word
            // instead of empty.
            dialog->confirmField()->setText(QStringLiteral("DELETE"));
        } else if (scene == QStringLiteral("delete-progress")) {
            // Created inside the optional, because it must stay open past this branch; it is
            // closed by hand after the shot.
            progress.emplace(page, QStringLiteral("delete-progress"),
                settingsText("settings.account.deleteAccountInProgress"));
        } else if (scene == QStringLiteral("clear-cache")) {
            open = findWidget<SettingsDataSection>(page)->clearCache();
        } else if (scene == QStringLiteral("reset-app")) {
            open = findWidget<SettingsDataSection>(page)->resetApp();
        } else if (scene == QStringLiteral("policy")) {
            open = findWidget<SettingsPrivacySection>(page)->showDocument(
                SettingsPrivacySection::Document::privacyPolicy);
        } else if (scene == QStringLiteral("about")) {
            // A fixed version text, so the picture does not change with each build.
            open = showAboutDialog(page, QStringLiteral("1.4.0+212"));
        } else if (scene == QStringLiteral("licences")) {
            open = showLicencePage(page, QStringLiteral("1.4.0+212"));
        } else if (scene.startsWith(QStringLiteral("notifications"))) {
            router.push(QStringLiteral("/settings/notifications"));
        } else if (scene.startsWith(QStringLiteral("blocked"))) {
            router.push(QStringLiteral("/settings/blocked-accounts"));
        } else if (scene == QStringLiteral("profile-own")) {
            router.push(QStringLiteral("/community/profile/8c1d2e1f"));
        } else if (scene == QStringLiteral("profile-other")) {
            router.push(QStringLiteral("/community/profile/coach_bob"));
        } else if (scene.startsWith(QStringLiteral("help"))) {
            // The help centre comes from a route, so the scene has to settle before the widget can
            // be looked up.
            router.push(QStringLiteral("/help-centre?topic=timeline_animation"));
            shots::settleScene(scheduler);
            auto* help = findWidget<HelpCentreScreen>(&window);
            if (!help) {
                std::fprintf(stderr, "no help centre\n");
                return 1;
            }
            if (scene == QStringLiteral("help-centre")) {
                if (FaqExpansionTile* tile = help->tile(FaqQuestion::branches))
                    tile->setExpanded(true);
            } else {
                // One word for a search with results and one for a search without.
                help->searchField()->field()->setText(scene == QStringLiteral("help-search")
                        ? QStringLiteral("share")
                        : QStringLiteral("volcano"));
                // QLineEdit::setText does not emit textEdited as typing does, so the query is also
                // handed to the screen directly.
                help->setQuery(help->searchField()->field()->text());
            }
        }
        shots::settleScene(scheduler, 30);
        if (!shots::writeShot(window, out, scene))
            return 1;
        // Closed before the pop below, so that the progress view is gone when the navigator is
        // asked to take off what is on top.
        if (progress)
            progress->close();
        router.navigator()->pop();
        // Lets the closing dialog or page run its last frames before the navigator is deleted.
        shots::settleFrames(scheduler, 6, true);
        // takeCentralWidget hands the navigator back to the caller, so it is deleted here, while
        // the router, container and scheduler it may still use are alive.
        delete window.takeCentralWidget();
        shots::settleFrames(scheduler, 6, true);
    }
    // Leaves the process with the plain light theme for the group that runs next.
    ThemeHost::instance().setTheme(AppTheme::getLightTheme(), false);
    return 0;
}

} // namespace settings_shots

// Makes the group known under the name "settings"; the function gets the output folder, the box
// engine and a working folder from its caller.
VELMORA_SHOT_GROUP("settings", settings_shots::runSettingsGroup);

} // namespace velmora
