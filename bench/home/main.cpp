// The coach and player homes over a library of 1,000 plays in real boxes (their thumbnails on
// disk, markers and tutorial flags stored), each open on a fresh container over the same open
// boxes, against the reads that open needs at the least (alternating, median of the rounds):
//   (a) from constructing the coach home to the end of the first paint whose hero shows the
//       resolved focus and whose 10 preview cards show their kept thumbnails, against the
//       metadata list read the cache makes, the stored entry reads of the markers and flags and
//       decoding the 10 thumbnail files at card size:
//         ratio coach_home_open_vs_reads <x>
//   (b) the same for the player home, until its now card shows the resumed play and its 6
//       recent cards their thumbnails:
//         ratio player_home_open_vs_reads <x>
#include "../support/median_time.h"
#include "activities/bootstrap.h"
#include "activities/core/activity_registry.h"
#include "box_store/box_store.h"
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/state/state.h"
#include "data/providers/activity_preference_provider.h"
#include "data/providers/home/coach_home_markers.h"
#include "data/providers/home/player_home_markers.h"
#include "data/providers/init/startup_providers.h"
#include "data/providers/planner/merged_sessions_provider.h"
#include "data/providers/strategy/document_services.h"
#include "data/providers/team/current_team.h"
#include "data/providers/user_role_provider.h"
#include "data/repositories/box/box_metadata_repository.h"
#include "data/repositories/box/box_strategy_repository.h"
#include "data/repositories/storage/box_opener.h"
#include "data/repositories/storage/storage_repository.h"
#include "presentation/routing/app_router.h"
#include "presentation/screens/home/coach_welcome_screen.h"
#include "presentation/screens/home/player_welcome_screen.h"
#include "presentation/services/tutorial_completion.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/browser/parts/browser_thumbnails.h"
#include "presentation/widgets/common/strategy_thumbnail_widget.h"
#include "presentation/widgets/home/coach_home_card.h"
#include "presentation/widgets/home/player_cards.h"
#include "presentation/widgets/home/welcome_content.h"
#include "presentation/widgets/tutorial/tutorial_guidance.h"
#include "presentation/widgets/widget_lookup.h"

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMainWindow>
#include <QPainter>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <vector>

using namespace velmora;
using velmora::bench::median;

namespace {

constexpr int kPlays = 1000;
constexpr int kRounds = 15;

template<typename T> decltype(auto) wait(const Task<T>& task)
{
    while (!task.isReady()) {
        drainMicrotasks();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return task.result();
}

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

class NoTeam final : public CurrentTeam {
public:
    Task<std::optional<Team>> build() override
    {
        return Task<std::optional<Team>>::ready(std::nullopt);
    }
};

// A soccer play of eleven players a side and a ball, the i-th of the library.
Strategy libraryPlay(UserRole role, int i)
{
    StrategyObjectMap objects;
    for (int p = 0; p < 23; ++p) {
        StrategyObject::Fields fields;
        fields.id = QStringLiteral("o%1").arg(p);
        fields.type = p == 22 ? StrategyObjectType::ball : StrategyObjectType::player;
        fields.color = p < 11 ? 0xFFD32F2F : 0xFF1976D2;
        objects.set(fields.id, StrategyObject(fields));
    }
    Strategy::Fields fields;
    fields.id
        = QStringLiteral("%1-play-%2")
              .arg(role == UserRole::player ? QStringLiteral("player") : QStringLiteral("coach"))
              .arg(i);
    fields.name = QStringLiteral("Play %1").arg(i);
    fields.activityId = QStringLiteral("soccer");
    fields.objects = objects;
    // Versioned, so that the kept thumbnails are the ones shown; one a minute back in time.
    fields.createdAt = DateTime::now().addMicroseconds(-int64_t(i + 1) * 60'000'000);
    fields.modifiedAt = fields.createdAt;
    return Strategy(fields);
}

struct Library {
    box_store::BoxStore& engine;
    QString folder;
    std::shared_ptr<StrategyThumbnailService> thumbnails;

    BoxOpener opener() const { return BoxOpener(engine, folder, nullptr); }
};

// A fresh container over the library's open boxes, started up, for `role`.
std::unique_ptr<state::ProviderContainer> containerFor(const Library& library)
{
    std::vector<state::Override> overrides;
    overrides.push_back(
        currentTeamProvider.overrideWith([] { return std::make_shared<NoTeam>(); }));
    overrides.push_back(mergedSessionsProvider.overrideWithValue(std::vector<ScheduledSession> {}));
    auto container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    container->read(appStartupSignalProvider)->complete(library.opener());
    container->notifier(thumbnailServiceProvider)->setState(library.thumbnails);
    return container;
}

// Whether `count` preview cards shown on the page show their kept pictures (a replaced section
// stays, hidden, until the event loop deletes it).
bool cardsShowThumbnails(QWidget* page, std::size_t count)
{
    std::size_t shown = 0;
    for (StrategyPreviewCard* card : findWidgets<StrategyPreviewCard>(page)) {
        if (!card->isVisibleTo(page))
            continue;
        auto* picture = findWidget<StrategyThumbnailWidget>(card);
        if (picture && picture->shows() == StrategyThumbnailWidget::Shows::cached)
            ++shown;
    }
    return shown >= count;
}

bool coachReady(QWidget* window)
{
    auto* home = findWidget<CoachWelcomeScreenV2>(window);
    if (!home || !home->heroCard()
        || std::holds_alternative<coach::FocusLoading>(home->heroCard()->focus()))
        return false;
    return cardsShowThumbnails(home, 10);
}

bool playerReady(QWidget* window, const QString& resumed)
{
    auto* home = findWidget<PlayerWelcomeScreenV2>(window);
    if (!home)
        return false;
    PlayerNowCard* now = nullptr;
    for (PlayerNowCard* card : findWidgets<PlayerNowCard>(home)) {
        if (card->isVisibleTo(home))
            now = card;
    }
    if (!now || now->titleText() != resumed)
        return false;
    return cardsShowThumbnails(home, 6);
}

// A fresh container over the library's boxes and a window of its own on the router; dropped
// in order (the page, the router, the thumbnails, then the container) at the end of its scope.
class HomeWindow {
public:
    explicit HomeWindow(const Library& library)
        : m_container(containerFor(library))
    {
        installBrowserThumbnails(*m_container);
        m_window.resize(1280, 800);
        m_router = std::make_unique<routing::AppRouter>(*m_container);
        m_router->setRedirect([](const routing::RouteLocation&, const routing::RedirectState&) {
            return std::optional<QString>();
        });
        m_window.setCentralWidget(m_router->navigator(&m_window));
        m_window.show();
    }
    ~HomeWindow()
    {
        delete m_window.takeCentralWidget();
        drainMicrotasks();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_router.reset();
        uninstallBrowserThumbnails();
    }
    void go(const QString& location) { m_router->go(location); }
    QMainWindow& window() { return m_window; }
    // Events, microtasks and one 16 ms frame of the clock.
    static void step(VirtualScheduler& scheduler)
    {
        drainMicrotasks();
        QCoreApplication::processEvents();
        scheduler.advance(std::chrono::milliseconds(16));
    }

private:
    std::unique_ptr<state::ProviderContainer> m_container;
    QMainWindow m_window;
    std::unique_ptr<routing::AppRouter> m_router;
};

// From the route's construction of the home to the end of the first paint that `ready`
// accepts; `paints` counts the paints it took.
template<typename Ready>
double openMs(const Library& library, VirtualScheduler& scheduler, const QString& location,
    Ready ready, int* paints = nullptr)
{
    HomeWindow home(library);
    QMainWindow& window = home.window();
    QImage frame(window.size(), QImage::Format_ARGB32_Premultiplied);
    const auto start = std::chrono::steady_clock::now();
    home.go(location);
    int count = 0;
    for (;;) {
        HomeWindow::step(scheduler);
        QPainter painter(&frame);
        window.render(&painter);
        painter.end();
        ++count;
        if (ready(&window))
            break;
        if (msSince(start) > 20000) {
            std::fprintf(stderr, "the home never showed its cards at %s\n", qPrintable(location));
            for (StrategyPreviewCard* card : findWidgets<StrategyPreviewCard>(&window)) {
                auto* picture = findWidget<StrategyThumbnailWidget>(card);
                std::fprintf(stderr, "  card %s shows %d\n", qPrintable(card->strategy().id()),
                    picture ? static_cast<int>(picture->shows()) : -1);
            }
            std::exit(1);
        }
    }
    const double ms = msSince(start);
    if (paints)
        *paints = count;
    return ms;
}

// The least the open needs: the library's metadata list, the markers and flags, and the shown
// cards' thumbnail files decoded at card size.
struct StoredKeys {
    QStringList texts;
    QStringList flags;
};

double readsMs(const Library& library, UserRole role, const StoredKeys& keys,
    const QStringList& thumbnailFiles, QSize cardPicture)
{
    StorageRepository storage(library.opener(), role);
    wait(storage.initialize());
    const auto start = std::chrono::steady_clock::now();
    const std::vector<StrategyMetadata> list
        = wait(storage.strategies().getAllStrategiesMetadata());
    int found = static_cast<int>(list.size());
    for (const QString& key : keys.texts)
        found += wait(storage.metadata().getValue<QString>(key)).has_value() ? 1 : 0;
    for (const QString& key : keys.flags)
        found += wait(storage.metadata().getValue<bool>(key)).has_value() ? 1 : 0;
    for (const QString& file : thumbnailFiles) {
        QImageReader reader(file);
        reader.setScaledSize(cardPicture);
        found += reader.read().isNull() ? 0 : 1;
    }
    const double ms = msSince(start);
    if (found < kPlays)
        std::fprintf(stderr, "only %d reads found\n", found);
    return ms;
}

// The kept thumbnail files of the cards a home shows, and their picture's size.
QStringList shownThumbnails(const Library& library, VirtualScheduler& scheduler,
    const QString& location, std::size_t count, QSize* picture)
{
    QStringList files;
    HomeWindow home(library);
    home.go(location);
    for (int i = 0; i < 400; ++i)
        HomeWindow::step(scheduler);
    for (StrategyPreviewCard* card : findWidgets<StrategyPreviewCard>(&home.window())) {
        if (static_cast<std::size_t>(files.size()) == count)
            break;
        const int64_t version = StrategyThumbnailWidget::versionOf(card->strategy().modifiedAt());
        if (auto path
            = library.thumbnails->getStrategyThumbnailPath(card->strategy().id(), version);
            path && QFileInfo(*path).isFile())
            files << *path;
        if (auto* thumbnail = findWidget<StrategyThumbnailWidget>(card))
            *picture = thumbnail->size();
    }
    return files;
}

// The thumbnail files the homes show are written by the homes themselves: a few opens let the
// background writes land.
void writeThumbnails(const Library& library, VirtualScheduler& scheduler, const QString& location)
{
    for (int open = 0; open < 3; ++open) {
        HomeWindow home(library);
        home.go(location);
        for (int i = 0; i < 300; ++i) {
            HomeWindow::step(scheduler);
            if (i % 20 == 0)
                (void)home.window().grab();
        }
    }
}

template<typename Open, typename Reads> void pairs(const char* name, Open open, Reads reads)
{
    open();
    reads();
    std::vector<double> opens;
    std::vector<double> floors;
    for (int round = 0; round < kRounds; ++round) {
        if (round % 2 == 0) {
            floors.push_back(reads());
            opens.push_back(open());
        } else {
            opens.push_back(open());
            floors.push_back(reads());
        }
    }
    std::printf("ms %s_open %.3f\n", name, median(opens));
    std::printf("ms %s_reads %.3f\n", name, median(floors));
    std::printf("ratio %s_open_vs_reads %.3f\n", name, median(opens) / median(floors));
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    registerAllActivities();
    ThemeHost::instance().setTheme(AppTheme::getLightTheme(), false);
    routing::AppRouter::clearScreenFactoriesForTesting();
    CoachWelcomeScreenV2::registerRoute();
    PlayerWelcomeScreenV2::registerRoute();
    VirtualScheduler scheduler;
    const ScopedCurrentScheduler scope(scheduler);

    QTemporaryDir dir;
    box_store::BoxStore engine;
    engine.init(dir.path());
    Library library { engine, dir.path() + QStringLiteral("/library"),
        makeStrategyThumbnailService(dir.path() + QStringLiteral("/thumbnails")) };

    // 1,000 plays of each role; the coach's lessons partly done and the tip seen; the player's
    // last opened play remembered.
    for (const UserRole role : { UserRole::coach, UserRole::player }) {
        StorageRepository storage(library.opener(), role);
        wait(storage.initialize());
        for (int i = 0; i < kPlays; ++i)
            wait(storage.strategies().createStrategy(libraryPlay(role, i)));
    }
    const QString resumedId = libraryPlay(UserRole::player, 400).id();
    {
        auto container = containerFor(library);
        wait(container->notifier(activityPreferenceProvider)
                 ->setSelectedActivity(QStringLiteral("soccer")));
        wait(container->readFuture(coachHomeMarkersManagerProvider));
        wait(container->notifier(coachHomeMarkersManagerProvider)->markDiscoverTipShown());
        wait(container->notifier(tutorialCompletionProvider)
                 ->completeTutorial(QStringLiteral("create_first")));
        wait(container->notifier(tutorialCompletionProvider)
                 ->completeTutorial(QStringLiteral("explore_strategy")));
        wait(container->readFuture(playerHomeMarkersManagerProvider));
        wait(
            container->notifier(playerHomeMarkersManagerProvider)->recordStrategyOpened(resumedId));
    }
    const auto setRole = [&](UserRole role) {
        auto container = containerFor(library);
        wait(container->notifier(userRoleManagerProvider)->setRole(role));
    };
    StoredKeys storedKeys;
    storedKeys.texts = { QStringLiteral("user_role"), QStringLiteral("selected_activity"),
        QStringLiteral("coach_claim_prompt"), QStringLiteral("player_last_opened_strategy_id"),
        QStringLiteral("player_team_content_seen_at") };
    storedKeys.flags = { QStringLiteral("coach_discover_tip_shown"),
        QStringLiteral("coach_tutorials_skipped"), QStringLiteral("player_tutorials_skipped") };
    for (const QString& id : tutorialIdsForRole(false) + tutorialIdsForRole(true))
        storedKeys.flags << QStringLiteral("tutorial_%1_completed").arg(id);

    // (a)
    setRole(UserRole::coach);
    writeThumbnails(library, scheduler, QStringLiteral("/coach"));
    QSize coachPicture(158, 96);
    const QStringList coachFiles
        = shownThumbnails(library, scheduler, QStringLiteral("/coach"), 10, &coachPicture);
    int paints = 0;
    openMs(library, scheduler, QStringLiteral("/coach"), coachReady, &paints);
    std::printf("# coach home: %d paints, %lld thumbnail files\n", paints,
        static_cast<long long>(coachFiles.size()));
    pairs(
        "coach_home",
        [&] { return openMs(library, scheduler, QStringLiteral("/coach"), coachReady); },
        [&] { return readsMs(library, UserRole::coach, storedKeys, coachFiles, coachPicture); });

    // (b)
    setRole(UserRole::player);
    writeThumbnails(library, scheduler, QStringLiteral("/player"));
    QSize playerPicture(158, 96);
    const QStringList playerFiles
        = shownThumbnails(library, scheduler, QStringLiteral("/player"), 6, &playerPicture);
    const QString resumedName = QStringLiteral("Play 400");
    const auto playerShown = [&](QWidget* window) { return playerReady(window, resumedName); };
    openMs(library, scheduler, QStringLiteral("/player"), playerShown, &paints);
    std::printf("# player home: %d paints, %lld thumbnail files\n", paints,
        static_cast<long long>(playerFiles.size()));
    pairs(
        "player_home",
        [&] { return openMs(library, scheduler, QStringLiteral("/player"), playerShown); },
        [&] { return readsMs(library, UserRole::player, storedKeys, playerFiles, playerPicture); });
    return 0;
}
