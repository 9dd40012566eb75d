// The "gamification" group: the achievement gallery with progress and earned badges, for a new
// player and signed out; the locked, earned and coming-soon dialogs; the leaderboard full, empty
// and off; the hub's compact card with the top three and with the user's own row below them.
#include "activities/bootstrap.h"
#include "activities/core/activity_registry.h"
#include "box_store/crypto/box_aes_cipher.h"
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/state/state.h"
#include "data/providers/auth_provider.h"
#include "data/providers/gamification/gamification_state.h"
#include "data/providers/init/app_initialization_provider.h"
#include "data/repositories/storage/box_opener.h"
#include "domain/services/gamification/achievement_definitions.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/navigator.h"
#include "presentation/screens/gamification/achievement_gallery_screen.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/gamification/achievement_widgets.h"
#include "presentation/widgets/gamification/leaderboard_widgets.h"
#include "presentation/widgets/widget_lookup.h"

#include "scene_auth.h"
#include "shot_groups.h"
#include "shot_settle.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QMainWindow>
#include <QVBoxLayout>

#include <cstdio>
#include <optional>

namespace velmora {
using gamification::AchievementDefinition;
using gamification::AchievementId;

namespace gamification_shots {

// The profile the scene shows: none for a signed-out user.
class SceneProfile final : public PlayerProfileNotifier {
public:
    explicit SceneProfile(std::optional<PlayerProfile> profile)
        : m_profile(std::move(profile))
    {
    }
    // Answers with a finished task, so the profile is there without any storage or network read.
    Task<std::optional<PlayerProfile>> build() override
    {
        return Task<std::optional<PlayerProfile>>::ready(m_profile);
    }

private:
    std::optional<PlayerProfile> m_profile;
};

// Shared by the profile, the board's own row and the current user's id. They have to be equal for
// the widgets to recognise the user's row, so change the id here and not in one of those places.
const QString ownId = QStringLiteral("8c1d2e1f-5a6b");

// Six in the evening in local time. The instant depends on the machine's time zone, but the local
// calendar date stays the one asked for.
DateTime day(int year, int month, int dayOfMonth)
{
    return DateTime::fromMillisecondsSinceEpoch(
        QDateTime(QDate(year, month, dayOfMonth), QTime(18, 0)).toMSecsSinceEpoch());
}

// Starts from the empty profile of the same user and changes its fields, so whatever isn't set
// here keeps the value a new player has.
PlayerProfile studiedProfile()
{
    PlayerProfile::Fields fields = PlayerProfile::empty(ownId).fields();
    fields.totalPoints = 95;
    fields.weeklyPoints = 35;
    fields.totalViews = 12;
    fields.totalCompletions = 4;
    // 2280 seconds are 38 minutes.
    fields.totalWatchTimeSeconds = 2280;
    fields.plansCompleted = 1;
    fields.exercisesRight = 7;
    // Builds a finished record, with progress 1 of 1 whatever the achievement. The id has to be
    // spelled like the AchievementId name, the form definitionOf looks up.
    const auto record = [](const char* id, DateTime at) {
        return AchievementRecord(
            AchievementRecord::Fields { .achievementId = QString::fromLatin1(id),
                .unlockedAt = at,
                .progress = 1,
                .target = 1 });
    };
    fields.achievements
        = { record("firstSteps", day(2025, 2, 3)), record("teamPlayer", day(2025, 2, 3)),
              record("strategist5", day(2025, 2, 9)), record("planStudent1", day(2025, 2, 12)) };
    return PlayerProfile(fields);
}

// Rank, points, viewed and completed are four integers in a row, so swapped arguments would still
// compile. A player without a display name passes std::nullopt.
LeaderboardEntry entry(const QString& userId, int64_t rank, int64_t points, int64_t viewed,
    int64_t completed, std::optional<QString> name)
{
    return LeaderboardEntry(LeaderboardEntry::Fields { .userId = userId,
        .displayName = std::move(name),
        .points = points,
        .strategiesViewed = viewed,
        .completedCount = completed,
        .rank = rank });
}

// Without rankings the board is empty and `ownLow` has no effect. With them, `ownLow` puts the
// user fifth with 20 points; otherwise the user is second with 95.
LeaderboardData board(bool withRankings, bool ownLow)
{
    std::vector<LeaderboardEntry> rankings;
    if (withRankings) {
        rankings
            = { entry(QStringLiteral("a1b2c3d4e5"), 1, 120, 14, 9, QStringLiteral("Lena Ortiz")),
                  entry(QStringLiteral("f6a7b8c9d0"), 2, 95, 11, 6, QStringLiteral("Sam Okafor")),
                  entry(QStringLiteral("0d9c8b7a6f"), 3, 60, 8, 3, std::nullopt),
                  entry(QStringLiteral("5e4d3c2b1a"), 4, 35, 5, 2, QStringLiteral("Jo Petit")),
                  entry(ownId, ownLow ? 5 : 2, ownLow ? 20 : 95, 4, 1, std::nullopt) };
        // The user's row was built last but carries rank 2 here. Swapping it with index 1 moves
        // the other rank 2 row to the end, and the resize cuts that row off: ranks 1, 2, 3, 4, 2
        // become 1, 2, 3, 4, in order and without a duplicate.
        if (!ownLow) {
            std::swap(rankings[1], rankings[4]);
            rankings.resize(4);
        }
    }
    // The week runs from Monday to the next Monday, seven days, and is given in UTC, unlike the
    // local times of day().
    return LeaderboardData(LeaderboardData::Fields { .teamId = QStringLiteral("team-1"),
        .weekStart = DateTime::parse(u"2025-02-03T00:00:00Z"),
        .weekEnd = DateTime::parse(u"2025-02-10T00:00:00Z"),
        .rankings = std::move(rankings) });
}

// Looks the definition up by the enum's name and returns a copy. The result is dereferenced
// directly, so the id must have a definition under that name.
AchievementDefinition definitionOf(AchievementId id)
{
    return *gamification::getAchievementDefByStringId(enumName(id));
}

// Lays `card` into the window's middle at the width of the hub's column.
void embedCard(QMainWindow& window, QWidget* card)
{
    auto* page = new QWidget;
    // The name lets the style rule match the backdrop alone. A rule without a selector would also
    // reach the card and its children.
    page->setObjectName(QStringLiteral("shotBackdrop"));
    page->setStyleSheet(QStringLiteral("#shotBackdrop { background: %1; }")
                            .arg(currentTheme().scaffoldBackground.name()));
    auto* column = new QVBoxLayout(page);
    card->setFixedWidth(420);
    // The alignment keeps the card at its own height in the middle; without it the layout could
    // stretch the card over the page.
    column->addWidget(card, 0, Qt::AlignCenter);
    // Replaces the window's central widget, and Qt deletes the one that was there. After this call
    // the router's navigator must not be used.
    window.setCentralWidget(page);
}

int runGamificationGroup(const QString& out, box_store::BoxStore& engine, const QString& folder)
{
    if (!ActivityRegistry::instance().isNotEmpty())
        registerAllActivities();
    routing::AppRouter::clearScreenFactoriesForTesting();
    AchievementGalleryScreen::registerRoutes();
    // One folder serves all the scenes. Profile and leaderboard come from overrides, so the
    // pictures don't depend on what is stored here.
    const QString safe = folder + QStringLiteral("/gamification-safe");
    QDir().mkpath(safe);
    // Made once, outside the loop: the scenes open the same folder, so they need the same key.
    const auto cipher = std::make_shared<box_store::BoxAesCipher>(QByteArray(32, '\x07'));
    ThemeHost::instance().setTheme(AppTheme::getLightTheme(), false);
    const char* names[] = { "achievements-gallery", "achievements-empty", "achievements-signed-out",
        "achievement-locked", "achievement-unlocked", "achievement-coming-soon", "leaderboard-full",
        "leaderboard-empty", "leaderboard-off", "leaderboard-compact",
        "leaderboard-compact-own-row" };
    for (const char* name : names) {
        const QString scene = QString::fromLatin1(name);
        VirtualScheduler scheduler;
        const ScopedCurrentScheduler scope(scheduler);
        // Stays empty for the signed-out scene. "achievements-empty" gets a new player, and the
        // rest, leaderboards and dialogs included, get the studied profile.
        std::optional<PlayerProfile> profile;
        if (scene != QStringLiteral("achievements-signed-out"))
            profile = scene == QStringLiteral("achievements-empty") ? PlayerProfile::empty(ownId)
                                                                    : studiedProfile();
        // No value is what "leaderboard-off" shows. The compact scenes leave it empty too, as they
        // hand their card a board directly.
        std::optional<LeaderboardData> shownBoard;
        if (scene == QStringLiteral("leaderboard-full"))
            shownBoard = board(true, true);
        else if (scene == QStringLiteral("leaderboard-empty"))
            shownBoard = board(false, false);
        std::vector<state::Override> overrides;
        // Auth is signed out in every scene while the user id below is always set. The signed-out
        // gallery therefore differs from the others by its missing profile, not by this override.
        overrides.push_back(authProvider.overrideWith(
            [] { return std::make_shared<shots::SceneAuth>(AuthState::signedOut()); }));
        overrides.push_back(playerProfileProvider.overrideWith(
            [profile] { return std::make_shared<SceneProfile>(profile); }));
        // The board is captured by value, so the provider can be built at any time in the scene
        // and still return the same data.
        overrides.push_back(teamLeaderboardProvider.overrideWith([shownBoard](state::Ref&) {
            return Task<std::optional<LeaderboardData>>::ready(shownBoard);
        }));
        overrides.push_back(currentUserIdProvider.overrideWithValue(std::optional<QString>(ownId)));
        state::ProviderContainer container(std::move(overrides));
        container.read(appStartupSignalProvider)->complete(BoxOpener(engine, safe, cipher));
        drainMicrotasks();
        QMainWindow window;
        window.setWindowTitle(QStringLiteral("Velmora"));
        window.resize(1280, 800);
        routing::AppRouter router(container);
        window.setCentralWidget(router.navigator(&window));
        window.show();
        const bool compact = scene.startsWith(QStringLiteral("leaderboard-compact"));
        if (compact) {
            // "leaderboard-compact-own-row" builds board(true, true), with the user fifth and so
            // below the top three. The plain compact scene has the user second, among them.
            embedCard(window,
                new gamification::LeaderboardCompact(
                    board(true, scene.endsWith(u"own-row")), ownId, [] {}));
        } else {
            // "leaderboard-full", "-empty" and "-off" share one route and differ by the board
            // override. The remaining names, the three dialogs included, open the gallery.
            router.go(scene.startsWith(QStringLiteral("leaderboard"))
                    ? QStringLiteral("/leaderboard")
                    : QStringLiteral("/achievements"));
        }
        shots::settleScene(scheduler);
        // Holds the dialog's task until the scene ends. Nothing waits for it, because the dialog
        // stays open until the pop after the picture.
        Task<void> open;
        if (scene == QStringLiteral("achievement-locked")) {
            // Searches the gallery that has just settled, so the dialog gets the very content its
            // badge shows. strategist25 has no record in the studied profile. The result is null
            // if the gallery has no such badge.
            const auto* badge = [&]() -> gamification::AchievementBadge* {
                for (auto* each : findWidgets<gamification::AchievementBadge>(&window))
                    if (each->content().definition->id() == AchievementId::strategist25)
                        return each;
                return nullptr;
            }();
            // Stops the group with a message instead of saving a picture of the gallery without
            // its dialog.
            if (!badge) {
                std::fprintf(stderr, "no badge\n");
                return 1;
            }
            open = gamification::openBadgeDialog(router.navigator(), badge->content());
        } else if (scene == QStringLiteral("achievement-coming-soon")) {
            // This content is put together by hand, not taken from a badge in the gallery; the
            // target is copied from the definition so that the two agree.
            gamification::AchievementBadge::Content content;
            content.definition = definitionOf(AchievementId::bookmarker10);
            content.target = content.definition->target();
            content.comingSoon = true;
            open = gamification::openBadgeDialog(router.navigator(), content);
        } else if (scene == QStringLiteral("achievement-unlocked")) {
            // The date is the one the studied profile records for teamPlayer.
            open = gamification::AchievementUnlockedDialog::show(
                router.navigator(), definitionOf(AchievementId::teamPlayer), day(2025, 2, 3));
        }
        // The dialog's entrance runs its whole 600 ms.
        shots::settleScene(scheduler, 80);
        if (!shots::writeShot(window, out, scene))
            return 1;
        // The compact scenes skip this because embedCard has replaced the navigator. The others
        // pop whether or not a dialog is open.
        if (!compact)
            router.navigator()->pop();
        shots::settleFrames(scheduler, 6, true);
        // takeCentralWidget hands ownership to the caller, hence the delete. The router is
        // declared after the window and is destroyed before it, so the widget goes here, while the
        // router and the container still exist.
        delete window.takeCentralWidget();
        // Gives deletions and callbacks left over from the teardown their turn before this scene's
        // scheduler goes.
        shots::settleFrames(scheduler, 6, true);
    }
    return 0;
}

} // namespace gamification_shots

// Inside the outer namespace, so the inner one is enough to name the function.
VELMORA_SHOT_GROUP("gamification", gamification_shots::runGamificationGroup);

} // namespace velmora
