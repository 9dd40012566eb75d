// The "team-access" group: opening a team play (decrypting, failed, locked keys), the editor on
// the decrypted team copy and its menu for a team player, and the doors of the team area (a new
// plan on a read-only team, a guest asked for an account).
#include "activities/bootstrap.h"
#include "activities/core/activity.h"
#include "activities/core/activity_registry.h"
#include "box_store/crypto/box_aes_cipher.h"
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/json.h"
#include "core/state/state.h"
#include "data/providers/auth_provider.h"
#include "data/providers/init/app_initialization_provider.h"
#include "data/providers/init/startup_providers.h"
#include "data/providers/storage_providers.h"
#include "data/providers/strategy/strategy_providers.h"
#include "data/providers/team/current_team.h"
#include "data/providers/team/gsk_manager.h"
#include "data/providers/team/team_data_providers.h"
#include "data/providers/team/team_members.h"
#include "data/providers/team/team_strategy_access.h"
#include "data/providers/team/training_plans_provider.h"
#include "data/providers/user_role_provider.h"
#include "data/repositories/box/box_metadata_repository.h"
#include "data/repositories/storage/box_opener.h"
#include "data/repositories/storage/storage_repository.h"
#include "data/services/crypto/key_manager.h"
#include "data/services/team/team_sharing_service.h"
#include "domain/document/strategy_save_pipeline.h"
#include "domain/editor/history_manager_provider.h"
#include "presentation/painters/sample_plays.h"
#include "presentation/providers/team/access/team_strategy_open_flow.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/navigator.h"
#include "presentation/screens/editor/editor_view_tracking.h"
#include "presentation/screens/editor/flows/editor_neighbours.h"
#include "presentation/screens/editor/strategy_editor_screen.h"
#include "presentation/screens/sharing/editor_team_port.h"
#include "presentation/screens/team/team_hub_screen.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/editor/app_bar/editor_app_bar.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/navigation/app_bottom_nav.h"
#include "presentation/widgets/team/team_doors.h"
#include "presentation/widgets/team/team_hub_view.h"
#include "presentation/widgets/team/team_landing_view.h"
#include "presentation/widgets/widget_lookup.h"

#include "data/models/team/team_view_recorder.h"

#include "scene_auth.h"
#include "shot_groups.h"
#include "shot_settle.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QPushButton>

#include <cstdio>

namespace velmora {

namespace team_access_shots {

using shots::waitFor;

// One id for the team, its members, the shared row and the key state. Changed in one of those
// places alone, the play would belong to another team than the one on screen.
const QString kTeamId = QStringLiteral("7d0f3c1e-2a4b-4c5d-8e9f-0a1b2c3d4e5f");

// Answers the current-team provider from a fixed value, so nothing is fetched. An empty optional
// is a user without a team, which is what the guest scene passes.
class SceneTeam final : public CurrentTeam {
public:
    explicit SceneTeam(std::optional<Team> team)
        : m_team(std::move(team))
    {
    }
    // The task is finished on return and made from a copy, so a rebuilt provider gets the same
    // team again.
    Task<std::optional<Team>> build() override { return Task<std::optional<Team>>::ready(m_team); }

private:
    std::optional<Team> m_team;
};

// Viewings go nowhere: the scenes have no backend.
class QuietViews final : public TeamViewRecorder {
public:
    // Reports success at once: code that awaits the recording goes on as if the viewing had been
    // stored.
    Task<bool> recordViewStart(TeamStrategyView) override { return Task<bool>::ready(true); }
    Task<bool> recordViewFinish(TeamStrategyView) override { return Task<bool>::ready(true); }
    Task<bool> markNeedsClarification(QString, std::optional<QString>) override
    {
        return Task<bool>::ready(true);
    }
};

// The signed-in account is user-3, a player in sceneMembers(). The app-wide role is set apart from
// this, through "user_role" in the run, which is how the same account serves the coach scene.
AuthState account(bool signedIn)
{
    AuthState state;
    // A default-built state stands for the guest: no user, no status set, no keys.
    if (!signedIn)
        return state;
    state.status = AuthStatus::authenticated;
    state.user = BackendUser { .id = QStringLiteral("user-3"),
        .email = QStringLiteral("pia.player@example.com"),
        .displayName = QStringLiteral("Pia Lenz"),
        .isAnonymous = false,
        .emailConfirmed = true };
    // Says that the account has keys, not that they are open. The run opens them with
    // setActiveDek(), and leaves that out for the unlock scene.
    state.hasEncryptionKeys = true;
    return state;
}

// `archived` moves three fields together: no owner, the archived status and a date since when the
// team has had no owner. An active team has an owner and no such date.
Team sceneTeam(bool archived)
{
    Team::Fields fields;
    fields.id = kTeamId;
    fields.ownerId = archived ? std::nullopt : std::optional<QString>(QStringLiteral("user-1"));
    fields.decryptedName = QStringLiteral("Riverside FC U18");
    fields.status = archived ? TeamStatus::archived : TeamStatus::active;
    // The cast on the first factor makes the whole product 64-bit. 31 days are 2,678,400 seconds,
    // or 2,678,400,000,000 microseconds, far beyond a 32-bit int.
    fields.ownerlessSince = archived ? std::optional<DateTime>(
                                DateTime::now().addMicroseconds(-int64_t(31) * 24 * 3600 * 1000000))
                                     : std::nullopt;
    // The same version that sharedRow() seals under and that the run puts into the key state. The
    // three have to move together.
    fields.gskVersion = 2;
    return Team(fields);
}

// The ids tie in with the other scene data: user-1 is the owner in sceneTeam() and the sharer of
// the row, user-3 is the signed-in account.
std::vector<TeamMember> sceneMembers()
{
    std::vector<TeamMember> members;
    const std::pair<const char*, TeamRole> rows[]
        = { { "user-1", TeamRole::owner }, { "user-2", TeamRole::coach },
              { "user-3", TeamRole::player }, { "user-4", TeamRole::player } };
    for (const auto& [id, role] : rows) {
        TeamMember::Fields fields;
        fields.teamId = kTeamId;
        fields.userId = QString::fromLatin1(id);
        fields.role = role;
        fields.status = TeamMemberStatus::active;
        members.emplace_back(fields);
    }
    return members;
}

// Needs the activities registered beforehand, because the soccer entry is looked up in the
// registry and used directly. The runner sees to that in its first step.
Strategy scenePlay()
{
    const auto soccer = ActivityRegistry::instance().tryGet(QStringLiteral("soccer"));
    test::SamplePlayCounts counts;
    counts.players = 11;
    counts.balls = 1;
    counts.airborneBalls = 0;
    counts.equipment = 2;
    counts.zones = 1;
    counts.drawings = 1;
    counts.annotations = 0;
    counts.linesAndMeasures = 0;
    counts.keyframes = 4;
    const Strategy play = test::samplePlay(
        QStringLiteral("soccer"), soccer->createDefaultFieldConfiguration(), counts);
    // Keeps the sample's content and gives it a stable id and a readable title, so the picture
    // doesn't change from run to run.
    return play.copyWith({ .id = QStringLiteral("strategy_overlap"),
        .name = QStringLiteral("Overlap on the left") });
}

// The shared row of the scene's play, sealed under `gsk` as a coach shares it.
TeamStrategy sharedRow(state::ProviderContainer& container, const QByteArray& gsk)
{
    // The container's own sharing service does the sealing, so the row is encrypted the way the
    // opening flow expects. Version 2 and user-1 match sceneTeam().
    const auto sharing = container.read(teamSharingServiceProvider);
    Json row
        = waitFor(sharing->shareStrategy(gsk, 2, QStringLiteral("user-1"), scenePlay(), kTeamId));
    // No server stores the row here, so its id, team and time are filled in by hand before it is
    // parsed. The fixed time keeps the picture stable.
    row["id"] = "c2f9a7e4-5b6d-4e3f-9a8b-7c6d5e4f3a2b";
    row["team_id"] = kTeamId.toStdString();
    row["shared_at"] = "2026-12-20T17:30:00.000Z";
    return TeamStrategy::fromSupabase(row);
}

// Grabs the window the moment a snack bar with `text` shows: the notice of a step that ends
// within the same turn of the event loop.
class SnackCatcher final : public QObject {
public:
    // The window is borrowed and has to outlive the catcher. `text` must equal the bar's text
    // exactly; other snack bars pass unnoticed.
    SnackCatcher(QWidget& window, QString text)
        : m_window(&window)
        , m_text(std::move(text))
    {
        // Installed on the application because the snack bar doesn't exist yet, so there is no
        // widget to watch.
        qApp->installEventFilter(this);
    }
    ~SnackCatcher() override { qApp->removeEventFilter(this); }
    const std::optional<QImage>& picture() const { return m_picture; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The first match wins: once a picture is held, later Show events are ignored.
        if (event->type() == QEvent::Show && !m_picture) {
            if (auto* bar = dynamic_cast<SnackBar*>(watched); bar && bar->text() == m_text) {
                // A filter sees the event before the bar itself does. Running the pending events
                // first gives layout and painting a chance before the window is grabbed.
                QApplication::processEvents();
                m_picture = m_window->grab().toImage();
            }
        }
        // The event goes on to its receiver, so watching doesn't change what the window does.
        return false;
    }

private:
    QWidget* m_window;
    QString m_text;
    // Stays empty if the notice never shows; the run then falls back to the picture taken at the
    // end of the scene.
    std::optional<QImage> m_picture;
};

// The window's picture with a menu painted where it opened.
QImage picture(QMainWindow& window, QMenu* menu)
{
    // A popup menu is a window of its own, so grabbing the main window leaves it out and it has to
    // be painted on top.
    QImage image = window.grab().toImage();
    if (!menu || !menu->isVisible())
        return image;
    QPainter painter(&image);
    // The geometry of a top-level menu is in screen coordinates. With the window's contents at
    // (100, 50) and the menu at (900, 120), it is painted at (800, 70).
    painter.drawImage(window.mapFromGlobal(menu->geometry().topLeft()), menu->grab().toImage());
    return image;
}

// Runs the scenes one after another, each with its own clock, container, store folder and window.
// Returns 0 when every picture was written and 1 at the first scene that can't be set up or saved,
// leaving out the rest.
int runTeamAccessGroup(const QString& out, box_store::BoxStore& engine, const QString& folder)
{
    // The registry is shared by the whole process, so it is filled only when still empty.
    if (!ActivityRegistry::instance().isNotEmpty())
        registerAllActivities();
    // Screen factories are static too: clearing them first keeps routes registered by another
    // group from mixing with the ones this group needs.
    routing::AppRouter::clearScreenFactoriesForTesting();
    registerNavHostRoutes();
    TeamHubScreen::registerRoutes();
    StrategyEditorScreen::registerRoutes();
    ThemeHost::instance().setTheme(AppTheme::getLightTheme(), false);
    const auto cipher = std::make_shared<box_store::BoxAesCipher>(QByteArray(32, '\x0b'));
    // The team's key in two roles: it seals the row and is put into the key state, which is why
    // the copy can be decrypted on opening.
    const QByteArray gsk(32, '\x2a');
    // The locked scene first: the account's key manager outlives a scene's container.
    const char* names[]
        = { "team-open-unlock", "team-open-decrypting", "team-open-failed", "team-copy-editor",
              "team-copy-player-menu", "team-plan-door-readonly", "team-door-account" };
    int run = 0;
    for (const char* name : names) {
        const QString scene = QString::fromLatin1(name);
        VirtualScheduler scheduler;
        // Declared before the container and the window, so both are destroyed while this scheduler
        // is still the current one.
        const ScopedCurrentScheduler scope(scheduler);
        HistoryManagerNotifier::forceFreshInstance();
        const bool guest = scene == QStringLiteral("team-door-account");
        // Also picks the team's state below: sceneTeam(coach) gives the archived team to this
        // scene and the active one to the player scenes.
        const bool coach = scene == QStringLiteral("team-plan-door-readonly");
        // True for the five scenes that open the shared play. The two door scenes go without the
        // account's and the team's key.
        const bool opens = scene.startsWith(QStringLiteral("team-open"))
            || scene.startsWith(QStringLiteral("team-copy"));

        std::vector<state::Override> overrides;
        const AuthState auth = account(!guest);
        overrides.push_back(
            authProvider.overrideWith([auth] { return std::make_shared<shots::SceneAuth>(auth); }));
        // A guest has no team, which brings up the landing view with the create button pressed
        // further down.
        const std::optional<Team> team
            = guest ? std::nullopt : std::optional<Team>(sceneTeam(coach));
        overrides.push_back(
            currentTeamProvider.overrideWith([team] { return std::make_shared<SceneTeam>(team); }));
        overrides.push_back(teamMembersProvider.overrideWith(
            [](state::Ref&, const QString&) -> Task<std::vector<TeamMember>> {
                co_return sceneMembers();
            }));
        overrides.push_back(trainingPlansProvider.overrideWith(
            [](state::Ref&) -> Task<std::vector<TrainingPlan>> { co_return {}; }));
        // The save is computed in the calling thread and finished on return, so no scene has to
        // wait for one.
        overrides.push_back(currentStrategyOverride([](StrategySaveRequest request) {
            return Task<StrategySaveResult>::ready(computeStrategySave(request));
        }));
        overrides.push_back(editorViewRecorderProvider.overrideWithValue(
            std::shared_ptr<TeamViewRecorder>(std::make_shared<QuietViews>())));
        state::ProviderContainer container(std::move(overrides));
        // The folders run from team-access-1 to team-access-7, so a copy stored while one scene
        // opens the play isn't in the next scene's folder.
        const QString safe = folder + QStringLiteral("/team-access-%1").arg(++run);
        QDir().mkpath(safe);
        // Reports startup as done by hand and hands over the opener for the scene's folder. This
        // comes before the storage repository is read; draining the microtasks lets the waiting
        // continuations run.
        container.read(appStartupSignalProvider)->complete(BoxOpener(engine, safe, cipher));
        drainMicrotasks();
        const auto storage = waitFor(container.readFuture(storageRepositoryProvider));
        waitFor(storage->metadata().setValue(QStringLiteral("user_role"),
            coach || guest ? QStringLiteral("coach") : QStringLiteral("player")));
        // Drops a role that may have been read before the setting was written, so the pages see
        // the scene's role.
        container.invalidate(userRoleManagerProvider);
        // The account's keys: locked for the unlock scene, open (and the team's key held where
        // the play opens) elsewhere.
        if (opens && scene != QStringLiteral("team-open-unlock"))
            container.read(backendKeyManagerProvider)->setActiveDek(QByteArray(32, '\x17'));
        // Team id, key and version agree with the row. The failed scene holds this key as well;
        // its row is sealed under a different one, so decrypting fails there.
        if (opens && scene != QStringLiteral("team-open-unlock"))
            container.notifier(gskManagerProvider)->setState(GskState { kTeamId, gsk, 2 });
        // Read, changed and written back, so the neighbours not replaced here keep their values.
        EditorNeighbours neighbours = container.read(editorNeighboursProvider);
        neighbours.team = makeEditorTeamAccess(container);
        neighbours.account = makeEditorAccountInfo(container);
        container.notifier(editorNeighboursProvider)->setState(std::move(neighbours));

        QMainWindow window;
        window.setWindowTitle(QStringLiteral("Velmora"));
        window.resize(1280, 800);
        routing::AppRouter router(container);
        window.setCentralWidget(router.navigator(&window));
        window.show();
        router.go(QStringLiteral("/team"));
        // The hub has to be built and at rest before the lookups below can find it or its buttons.
        shots::settleScene(scheduler, 30);

        QMenu* menu = nullptr;
        std::optional<QImage> decrypting;
        if (opens) {
            auto* hub = findWidget<TeamHubView>(&window);
            if (!hub) {
                std::fprintf(stderr, "no team hub\n");
                return 1;
            }
            // The failed scene's row is another play, sealed under a key this device lacks.
            const bool failing = scene == QStringLiteral("team-open-failed");
            TeamStrategy row = sharedRow(container, failing ? QByteArray(32, '\x3c') : gsk);
            if (failing) {
                // Rebuilt from a copy of its fields: the id changes, the sealed content stays.
                TeamStrategy::Fields fields = row.fields();
                fields.strategyId = QStringLiteral("sealed_elsewhere");
                row = TeamStrategy(fields);
            }
            // The decrypting scene is taken while the copy is being made.
            std::optional<SnackCatcher> catcher;
            // Set up before the flow starts, because the notice can come and go before
            // settleScene() returns.
            if (scene == QStringLiteral("team-open-decrypting"))
                catcher.emplace(window, QStringLiteral("Decrypting strategy..."));
            // Not awaited: a flow may stand still at a dialog, and that is the moment to picture.
            // The outcome is read and dropped, as the window shows it.
            TeamStrategyOpenFlow::open(router, hub, row, QStringLiteral("/team"))
                .then([](const Task<void>& done) { (void)done.error(); });
            shots::settleScene(scheduler, 40);
            if (catcher && catcher->picture()) {
                // Copied out because the catcher ends with this block, while the file is written
                // after it.
                decrypting = *catcher->picture();
            }
            // The suffix starts with "&", which relies on editorLocation() returning a path that
            // already has a query.
            if (scene == QStringLiteral("team-copy-player-menu")) {
                // A player reads the copy: the view opens read-only with the team's ids.
                router.push(
                    TeamStrategyOpenFlow::editorLocation(TeamStrategyAccess::localCopyId(row), row,
                        QStringLiteral("/team"), std::nullopt)
                    + QStringLiteral("&readOnly=true"));
                shots::settleScene(scheduler, 40);
                if (auto* editor = findWidget<StrategyEditorScreen>(&window)) {
                    menu = editor->appBar()->openMenu();
                    EditorAppBar* bar = editor->appBar();
                    // The menu's right edge goes 8 pixels inside the bar's, its top to the bar's
                    // lower edge. With a bar 1280 wide and a menu 240 wide, the menu starts 1032
                    // pixels from the bar's left.
                    const QPoint corner = bar->mapToGlobal(QPoint(bar->width() - 8, bar->height()));
                    menu->move(corner.x() - menu->width(), corner.y());
                }
                shots::settleScene(scheduler, 6);
            }
        } else if (scene == QStringLiteral("team-plan-door-readonly")) {
            // The team is archived in this scene, so the picture holds the door's answer to a plan
            // on a read-only team.
            if (auto* hub = findWidget<TeamHubView>(&window))
                openNewTeamPlan(router, hub);
            shots::settleScene(scheduler, 30);
        } else if (scene == QStringLiteral("team-door-account")) {
            if (auto* landing = findWidget<TeamLandingView>(&window);
                landing && landing->createButton())
                landing->createButton()->click();
            shots::settleScene(scheduler, 30);
        }
        // The scene's name is the file's name, so a scene of the same name written to the same
        // folder would replace this picture.
        const QString path = out + QLatin1Char('/') + scene + QStringLiteral(".png");
        // A picture caught during the scene takes precedence over the window's present state.
        if (!(decrypting ? *decrypting : picture(window, menu)).save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("%s\n", qPrintable(path));
        // Closed after the picture, since picture() leaves out a menu that is no longer visible.
        if (menu)
            menu->close();
        shots::settleFrames(scheduler);
        // Goes back at most four pages and stops when pop() finds nothing more to leave. The
        // frames in between let each page finish leaving.
        for (int i = 0; i < 4 && router.navigator()->pop(); ++i)
            shots::settleFrames(scheduler, 6, true);
        // takeCentralWidget() passes ownership to the caller. Deleting here takes the pages down
        // while the router and container they use are still alive; the frames after it run what
        // the deletion queued.
        delete window.takeCentralWidget();
        shots::settleFrames(scheduler, 6, true);
    }
    return 0;
}

} // namespace team_access_shots

VELMORA_SHOT_GROUP("team-access", team_access_shots::runTeamAccessGroup);

} // namespace velmora
