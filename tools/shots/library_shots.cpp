// The "library" group: the library screen over a seeded library of 200 plays in folders three
// deep, in its states and dialogs, and the trash with its version choice.
#include "activities/bootstrap.h"
#include "activities/core/activity.h"
#include "activities/core/activity_registry.h"
#include "box_store/box_store.h"
#include "box_store/crypto/box_aes_cipher.h"
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/errors/base_exception.h"
#include "core/json.h"
#include "core/state/state.h"
#include "data/models/box/model_type_adapters.h"
#include "data/models/strategy_group.h"
#include "data/providers/content/default_content_providers.h"
#include "data/providers/init/app_initialization_provider.h"
#include "data/providers/storage_providers.h"
#include "data/providers/strategy/document_services.h"
#include "data/providers/strategy/strategies_cache_provider.h"
#include "data/providers/sync/library_sync.h"
#include "data/providers/sync/sync_events.h"
#include "data/repositories/box/box_group_repository.h"
#include "data/repositories/box/box_strategy_repository.h"
#include "data/repositories/storage/box_opener.h"
#include "data/repositories/storage/storage_repository.h"
#include "presentation/dialogs/restore_comparison_dialog.h"
#include "presentation/painters/sample_plays.h"
#include "presentation/routing/app_router.h"
#include "presentation/screens/browser/recently_deleted_screen.h"
#include "presentation/screens/browser/starter_templates_folder.h"
#include "presentation/screens/browser/strategy_browser_screen.h"
#include "presentation/screens/browser/template_gallery.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/browser/browser_action_bar.h"
#include "presentation/widgets/browser/browser_choices.h"
#include "presentation/widgets/browser/browser_grid_view.h"
#include "presentation/widgets/browser/parts/browser_item_card.h"
#include "presentation/widgets/browser/parts/browser_thumbnails.h"
#include "presentation/widgets/defaults/default_entry_row.h"
#include "presentation/widgets/widget_lookup.h"

#include "shot_groups.h"
#include "shot_settle.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPointer>

#include <cstdio>

namespace velmora {

namespace library_shots {

// Runs a task to its end from plain, non-coroutine code, so the seeding can read as a straight
// list of steps. It turns the microtask queue and does not move the virtual clock itself, so it
// suits storage work rather than tasks that sit on a timer. decltype(auto) hands the result back
// exactly as result() gives it, reference or value.
template<typename T> decltype(auto) wait(const Task<T>& task)
{
    // The cap of 1000 rounds ends the loop even for a task that does not become ready; its result
    // is then read as it stands.
    for (int i = 0; i < 1000 && !task.isReady(); ++i)
        drainMicrotasks();
    return task.result();
}

// Takes fractions of a day: ago(0.1) is 8,640,000 ms back, or 2 hours 24 minutes. Each call reads
// the clock again, so two equal calls can lie some milliseconds apart.
DateTime ago(double days)
{
    return DateTime::fromMillisecondsSinceEpoch(
        DateTime::now().millisecondsSinceEpoch() - static_cast<int64_t>(days * 86'400'000));
}

// A play with a handful of players, a ball, kit, a zone and a drawing on its sport's field, so
// that its thumbnail shows something.
Strategy makePlay(const QString& id, const QString& name, const DateTime& at,
    const QString& activity, JsonMap metadata = {})
{
    const auto sport = ActivityRegistry::instance().tryGet(activity);
    // The stand-by field, 100 by 70, is used when the registry does not know the activity id; a
    // known sport brings its own default field.
    FieldConfiguration::Fields plain;
    plain.length = 100.0;
    plain.width = 70.0;
    const FieldConfiguration field
        = sport ? sport->createDefaultFieldConfiguration() : FieldConfiguration(plain);
    // Gives 0 to 6 from the id, so plays differ from one another while the same id keeps its
    // counts within a run. qHash called without a seed argument uses 0, not the per-process seed
    // of Qt's hash tables. A value of 5 gives 11 players, 4 pieces of kit, 1 zone and 2 drawings.
    const int seed = static_cast<int>(qHash(id) % 7);
    const test::SamplePlayCounts counts { .players = 6 + seed,
        .balls = 1,
        .airborneBalls = 0,
        .equipment = 2 + seed % 3,
        .zones = seed % 2,
        .drawings = 1 + seed % 2,
        .annotations = 0,
        .linesAndMeasures = 0,
        .keyframes = 1 };
    // The sample play supplies the content; identity, dates and metadata are then laid over it.
    // Created and modified get the same moment, so sorting by either date puts the plays in the
    // same order.
    return test::samplePlay(activity, field, counts)
        .copyWith({ .id = id,
            .name = name,
            .createdAt = at,
            .modifiedAt = CopyArg<DateTime>(at),
            .metadata = std::move(metadata) });
}

// Folders three deep, 200 plays spread over them and the top level, a few of them received,
// imported, half-field or with presets, and three plays in the trash.
struct Seeded {
    std::vector<QString> folders; // each root, then its child, then its grandchild
    // The first root, "Attack", which the folder-scope scene opens.
    QString topFolder;
    // Id of the deleted play that the restore-comparison scene restores against the copy from
    // SceneCloud.
    QString trashedWithCloud;
    // The "Corners" group, the one the templates-delete-group scene asks to delete.
    QString templateGroup;
};

// Writes the whole fixture through the repositories, waiting for each write before the next, and
// returns the ids the scenes need later. Folder and group ids are made on creation and have to be
// carried out this way; play and template ids are fixed strings that the scenes spell out
// themselves.
Seeded seed(StorageRepository& storage)
{
    // The activities must be registered before this: the list is used below as sports.at(i %
    // sports.size()), which needs at least one entry.
    const QStringList sports = ActivityRegistry::instance().ids();
    Seeded seeded;
    std::vector<QString> folders;
    const char* names[] = { "Attack", "Defence", "Set pieces" };
    // Each round stores a parent before the folder inside it and adds three ids, so the nine
    // entries lie in fixed places: roots at 0, 3 and 6, their children at 1, 4 and 7, the
    // grandchildren at 2, 5 and 8. The list scene steps through them by three and relies on this
    // layout.
    for (const char* name : names) {
        const StrategyGroup root = StrategyGroup::createRoot(
            QString::fromLatin1(name), QStringLiteral("Drills for the first team"), std::nullopt);
        wait(storage.strategyFolders().createGroup(root));
        folders.push_back(root.id());
        const StrategyGroup child
            = StrategyGroup::createNested(QString::fromLatin1(name) + QStringLiteral(" · under 16"),
                root.id(), QString(), std::nullopt);
        wait(storage.strategyFolders().createGroup(child));
        folders.push_back(child.id());
        const StrategyGroup grandchild = StrategyGroup::createNested(
            QStringLiteral("Match day"), child.id(), QString(), std::nullopt);
        wait(storage.strategyFolders().createGroup(grandchild));
        folders.push_back(grandchild.id());
    }
    seeded.folders = folders;
    seeded.topFolder = folders.front();
    const char* words[] = { "Counter attack", "High press", "Overload left", "Switch play",
        "Corner near post", "Low block", "Third man run", "Build from the back" };
    for (int i = 0; i < 200; ++i) {
        // Pads the number to three digits, giving strategy_seed_000 to strategy_seed_199. Scenes
        // address plays by these ids, so a change of the pattern has to be made there too.
        const QString id = QStringLiteral("strategy_seed_%1").arg(i, 3, 10, QLatin1Char('0'));
        // The eight names repeat, and the number behind them keeps them distinct: play 0 is
        // "Counter attack 1" and play 199 is "Build from the back 200".
        const QString name = QString::fromLatin1(words[i % 8]) + QStringLiteral(" %1").arg(i + 1);
        JsonMap metadata;
        // Received wins over imported when both remainders fit: play 122 leaves 3 by 17 and 5 by
        // 13, and is marked as received.
        if (i % 17 == 3)
            metadata
                = JsonMap(Json { { "isReceivedShare", true }, { "shareName", "From Coach Ana" } });
        else if (i % 13 == 5)
            metadata = JsonMap(Json { { "isImported", true } });
        // This sets the metadata anew instead of adding to it, so a half-field play carries no
        // received or imported mark. Play 57 fits the imported rule and this one, and ends up as
        // half-field.
        if (i % 11 == 2)
            metadata = JsonMap(Json { { "halfFieldMode", true } });
        // Steps of 0.7 days make play 0 the newest and play 199 a little over 139 days old, so the
        // cards show a wide range of ages.
        Strategy p = makePlay(id, name, ago(i * 0.7), sports.at(i % sports.size()), metadata);
        // Multiples of three, 67 plays, stay at the top level; the other 133 go round the nine
        // folders in pairs. Plays 1 and 2 land in folder 0, plays 4 and 5 in folder 1, and plays
        // 28 and 29 in folder 0 again. The selection and drag scenes pick plays 0, 3 and 6 because
        // those lie at the top level.
        if (i % 3 != 0)
            p = p.copyWith({ .groupId = CopyArg<QString>(folders.at((i / 3) % folders.size())) });
        // Plays 4, 13, 22 and so on get two presets that hold nothing but their ids.
        if (i % 9 == 4) {
            VisibilityPresetMap presets;
            presets.set(QStringLiteral("a"), VisibilityPreset({ .id = QStringLiteral("a") }));
            presets.set(QStringLiteral("b"), VisibilityPreset({ .id = QStringLiteral("b") }));
            p = p.copyWith({ .visibilityPresets = presets });
        }
        wait(storage.strategies().createStrategy(p));
    }
    // The three deleted plays left the library 27, 4 and 8 days ago, so the trash shows different
    // ages. Their version 3 lies below the 5 that SceneCloud reports, which makes the cloud copy
    // the newer one.
    for (int i = 0; i < 3; ++i) {
        const QString id = QStringLiteral("strategy_gone_%1").arg(i);
        const Strategy p = makePlay(
            id, QStringLiteral("Old warm-up %1").arg(i + 1), ago(40), QStringLiteral("soccer"))
                               .copyWith({ .version = 3, .deletedAt = ago(i == 0 ? 27 : i * 4) });
        wait(storage.strategies().createStrategy(p));
    }
    // Must name the play stored by the round with i = 1, "Old warm-up 2", as SceneCloud gives its
    // preview that same name.
    seeded.trashedWithCloud = QStringLiteral("strategy_gone_1");
    // A long name in the trash is cut, not pushing its buttons away.
    wait(storage.strategies().createStrategy(makePlay(QStringLiteral("strategy_gone_long"),
        QStringLiteral("Second-phase attacking shape after a lineout won on our own 22 metre "
                       "line with the forwards pod arriving late"),
        ago(40), QStringLiteral("rugby"))
                                                 .copyWith({ .deletedAt = ago(2) })));
    // Templates: two groups, one open, and a few in no group.
    const TemplateGroup corners = TemplateGroup::createRoot(
        QStringLiteral("Corners"), QStringLiteral("Near and far post"), std::nullopt);
    // The group is stored before "Short corners" is created with its id as parent further down.
    wait(storage.templateGroups().createGroup(corners));
    const TemplateGroup warmUps
        = TemplateGroup::createRoot(QStringLiteral("Warm-ups"), QString(), std::nullopt);
    wait(storage.templateGroups().createGroup(warmUps));
    const TemplateGroup shortCorners = TemplateGroup::createNested(
        QStringLiteral("Short corners"), corners.id(), QString(), std::nullopt);
    wait(storage.templateGroups().createGroup(shortCorners));
    seeded.templateGroup = corners.id();
    const char* templateNames[] = { "Near post corner", "Far post corner", "Rondo 4v2",
        "Passing square", "Kick-off routine", "Throw-in down the line" };
    for (int i = 0; i < 6; ++i) {
        // Templates go into the same strategies repository as the plays, under ids of their own.
        // The one with i = 2, "Rondo 4v2", is the half-field example.
        Strategy t = makePlay(QStringLiteral("template_seed_%1").arg(i),
            QString::fromLatin1(templateNames[i]), ago(i * 2.5), sports.at(i % sports.size()),
            i == 2 ? JsonMap(Json { { "halfFieldMode", true } }) : JsonMap {});
        // The test for 1 has to stand before the one for less than 2. As it is, template 0 goes
        // into "Corners", 1 into the nested "Short corners", 2 and 3 into "Warm-ups", and 4 and 5
        // stay outside any group.
        if (i == 1)
            t = t.copyWith({ .groupId = CopyArg<QString>(shortCorners.id()) });
        else if (i < 2)
            t = t.copyWith({ .groupId = CopyArg<QString>(corners.id()) });
        else if (i < 4)
            t = t.copyWith({ .groupId = CopyArg<QString>(warmUps.id()) });
        wait(storage.strategies().createStrategy(t));
    }
    return seeded;
}

// A cloud that holds a newer version of every play.
struct SceneCloud final : CloudPlayService {
    Task<std::optional<RemoteStrategyMetadata>> fetchMetadata(QString id) override
    {
        // Answers for whatever id is asked with version 5, changed 2 hours 24 minutes ago, which
        // is later than the seeded deletions.
        co_return RemoteStrategyMetadata { { .id = id, .version = 5, .lastModifiedAt = ago(0.1) } };
    }
    Task<std::optional<Strategy>> fetchStrategyPreview(QString id) override
    {
        // Built from the same id, so makePlay derives the same counts as for the trashed play; the
        // version tells the two sides apart, 5 here against 3 there.
        co_return makePlay(id, QStringLiteral("Old warm-up 2"), ago(40), QStringLiteral("soccer"))
            .copyWith({ .version = 5 });
    }
    // Reports success at once without storing anything, so choosing the cloud copy would leave the
    // library as it is.
    Task<void> downloadStrategy(QString) override { co_return; }
};

struct SceneCoordinator final : SyncCoordinatorService {
    // Accepts the update and drops it: a restore in the scene has a coordinator to call, and
    // nothing is sent.
    Task<void> queueUpdate(Strategy) override { co_return; }
};

// Delivers a mouse event straight to the widget, without moving the real pointer. The caller gives
// one global point, and the local position is worked out from it, so a drag can be described in
// screen terms while the events keep going to the widget where it began. The buttons argument is
// what is held during the event.
void mouse(QWidget* to, QEvent::Type type, QPoint global, Qt::MouseButtons buttons)
{
    // Qt reports no causing button for a move, where just the held buttons count; a press or
    // release names the left one.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(
        type, to->mapFromGlobal(QPointF(global)), QPointF(global), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(to, &event);
}

// Brings the window to rest after an action. The order matters: frames first, then 400 ms of
// virtual time for animations and timers, then the microtasks those timers queued, and last the Qt
// events that repaint what changed.
void settle(VirtualScheduler& scheduler)
{
    shots::settleFrames(scheduler, 8, true);
    scheduler.advance(std::chrono::milliseconds(400));
    drainMicrotasks();
    QApplication::processEvents();
}

// Draws the scenes in the order of the list, each with its own clock, container, router and
// window. The box engine and its folder are shared, so what one scene stores is there for the
// next, and some scenes build on that. Returns 1 at the first scene that fails, leaving the rest
// undrawn, and 0 when the list is done.
int runLibraryGroup(const QString& out, box_store::BoxStore& engine, const QString& folder)
{
    registerAllActivities();
    ModelTypeAdapters::registerAdapters(engine);
    // Clearing comes before the two registrations, so that the library and trash screens are the
    // ones in place for this run.
    routing::AppRouter::clearScreenFactoriesForTesting();
    StrategyBrowserScreen::registerRoute();
    RecentlyDeletedScreen::registerRoute();
    ThemeHost::instance().setTheme(AppTheme::getLightTheme(), false);
    const QString safe = folder + QStringLiteral("/safe");
    QDir().mkpath(safe);
    // One cipher serves the whole run, as each scene opens again the boxes that earlier scenes
    // wrote in the same folder.
    const auto cipher = std::make_shared<box_store::BoxAesCipher>(QByteArray(32, '\x07'));
    // Stays empty until the "grid" scene fills it, and lives outside the loop so that later scenes
    // can use its ids.
    Seeded seeded;
    // "empty" and "no-results" come first: the library is seeded after them (a search that
    // matches nothing keeps showing folders when there are any).
    const char* names[]
        = { "empty", "no-results", "grid", "list", "list-folder-open", "folder-scope", "selection",
              "drag-over-folder", "folder-form", "delete-question", "undo-bar", "search-open",
              "error", "templates", "templates-selection", "templates-move-picker",
              "templates-new-group", "templates-delete-group", "templates-undo-bar",
              "templates-starter-preview", "templates-preview", "team", "trash-plays",
              "trash-templates", "trash-loading", "restore-comparison", "activity-filter" };
    for (const char* name : names) {
        const QString scene = QString::fromLatin1(name);
        // Declared ahead of the container, window and router: C++ destroys locals in reverse, so
        // the clock outlasts whatever may still hold timers on it.
        VirtualScheduler scheduler;
        const ScopedCurrentScheduler scope(scheduler);
        // Overrides are gathered first because the container takes them over when it is built.
        std::vector<state::Override> overrides;
        if (scene.startsWith(QStringLiteral("templates")))
            overrides.push_back(defaultContentServiceProvider.overrideWithValue(
                std::shared_ptr<DefaultContentService>(std::make_shared<DefaultContentService>())));
        if (scene == QStringLiteral("restore-comparison"))
            overrides.push_back(canSyncProvider.overrideWithValue(true));
        state::ProviderContainer container(std::move(overrides));
        // Gives the startup signal an opener for the shared engine, folder and cipher before the
        // storage is asked for, so the scene sees the library as the previous scenes left it.
        container.read(appStartupSignalProvider)->complete(BoxOpener(engine, safe, cipher));
        drainMicrotasks();
        const auto storage = wait(container.readFuture(roleAwareStorageRepositoryProvider));
        // The library is filled once, here. Scenes that index seeded.folders must come after
        // "grid" in the list, since the vector has no entries before it.
        if (scene == QStringLiteral("grid"))
            seeded = seed(*storage);
        container.notifier(thumbnailServiceProvider)
            ->setState(makeStrategyThumbnailService(folder + QStringLiteral("/thumbnails")));
        // Follows the thumbnail service set just above, so the cards draw through this scene's
        // container. Each way through the loop that goes on to another scene calls
        // uninstallBrowserThumbnails() before that container is destroyed.
        installBrowserThumbnails(container);
        QMainWindow window;
        window.setWindowTitle(QStringLiteral("Velmora"));
        window.resize(1280, 800);
        routing::AppRouter router(container);
        // Answers no redirect for whatever is asked, so go() lands on the route the scene names
        // and not on a startup page.
        router.setRedirect([](const routing::RouteLocation&, const routing::RedirectState&) {
            return std::optional<QString>();
        });
        window.setCentralWidget(router.navigator(&window));
        window.show();
        // Set just by the drag scene. A QPointer turns null if the card is destroyed while the
        // window settles, so the release after the shot cannot reach a dead widget.
        QPointer<BrowserItemView> dragFrom;
        if (scene.startsWith(QStringLiteral("trash"))
            || scene.startsWith(QStringLiteral("restore"))) {
            if (scene == QStringLiteral("restore-comparison")) {
                container.notifier(cloudPlayServiceProvider)
                    ->setState(std::make_shared<SceneCloud>());
                container.notifier(syncCoordinatorProvider)
                    ->setState(std::make_shared<SceneCoordinator>());
            }
            router.go(scene == QStringLiteral("trash-templates")
                    ? QStringLiteral("/recently-deleted?tab=1")
                    : QStringLiteral("/recently-deleted"));
            // The trash reads its lists after its first frame: the shot before that frame.
            if (scene == QStringLiteral("trash-loading")) {
                // A single turn of the event loop paints the page; a settle here would let the
                // lists arrive and lose the loading state.
                QApplication::processEvents();
                if (!shots::writeShot(window, out, scene))
                    return 1;
                // Lets the pending reads finish before the page is deleted. This branch does its
                // own clearing up, because continue skips the end of the loop.
                settle(scheduler);
                delete window.takeCentralWidget();
                settle(scheduler);
                uninstallBrowserThumbnails();
                continue;
            }
            settle(scheduler);
            if (scene == QStringLiteral("restore-comparison")) {
                if (auto* trash = findWidget<RecentlyDeletedScreen>(&window))
                    trash->restoreItem(seeded.trashedWithCloud);
            }
        } else {
            router.go(QStringLiteral("/strategy-browser"));
            settle(scheduler);
            auto* screen = findWidget<StrategyBrowserScreen>(&window);
            if (!screen) {
                std::fprintf(stderr, "no library screen\n");
                return 1;
            }
            // The saved view mode carries over between scenes: each scene picks its own.
            const bool wantsList = scene.startsWith(QStringLiteral("list"));
            // Switches just when the mode found differs from the one wanted: after the two list
            // scenes, folder-scope starts in list mode and is turned back to the grid. "empty" and
            // "error" take the mode they find.
            if ((screen->viewMode() == BrowserViewMode::list) != wantsList && scene != "empty"
                && scene != "error") {
                screen->toggleViewMode();
                settle(scheduler);
            }
            // Stepping by three closes the roots at 0, 3 and 6, and their children disappear with
            // them.
            if (scene == QStringLiteral("list")) {
                // Folders start open: the plain list shows them closed.
                for (std::size_t i = 0; i < seeded.folders.size(); i += 3)
                    screen->callbacks().onToggleFolder(seeded.folders[i]);
            } else if (scene == QStringLiteral("list-folder-open")) {
                // Opens again the first folder the plain list closed.
                screen->callbacks().onToggleFolder(seeded.folders[0]);
            } else if (scene == QStringLiteral("folder-scope")) {
                screen->openFolder(seeded.topFolder);
            } else if (scene == QStringLiteral("activity-filter")) {
                BrowserIdSet sports;
                sports.insert(QStringLiteral("soccer"));
                sports.insert(QStringLiteral("rugby"));
                container.notifier(strategyBrowserActivityFilterProvider)->setFilter(sports);
            } else if (scene == QStringLiteral("selection")) {
                for (const char* id :
                    { "strategy_seed_000", "strategy_seed_003", "strategy_seed_006" })
                    screen->callbacks().onItemAction(
                        QStringLiteral("select"), QString::fromLatin1(id));
            } else if (scene == QStringLiteral("drag-over-folder")) {
                BrowserGridView* grid = screen->gridView();
                // Grid entries are looked up by a prefixed key, "item:" or "folder:". Without a
                // grid, or when the entry is no play card, the pointer is null and the drag is
                // left out.
                auto* play = grid ? dynamic_cast<BrowserItemView*>(
                                 grid->entryWidget(QStringLiteral("item:strategy_seed_000")))
                                  : nullptr;
                QWidget* target = grid
                    ? grid->entryWidget(QStringLiteral("folder:") + seeded.folders[0])
                    : nullptr;
                if (play && target) {
                    dragFrom = play;
                    const QPoint start = play->mapToGlobal(play->rect().center());
                    // The press and a short move start the drag, and settling lets the card take
                    // it up before the long move to the folder. The button stays down, so the shot
                    // shows the drag in flight; the release follows after the shot.
                    mouse(play->body(), QEvent::MouseButtonPress, start, Qt::LeftButton);
                    mouse(play->body(), QEvent::MouseMove, start + QPoint(5, 5), Qt::LeftButton);
                    settle(scheduler);
                    mouse(play->body(), QEvent::MouseMove,
                        target->mapToGlobal(target->rect().center()), Qt::LeftButton);
                }
            } else if (scene == QStringLiteral("folder-form")) {
                screen->createFolderHere();
            } else if (scene == QStringLiteral("delete-question")) {
                // Index 1 is the child folder "Attack · under 16", which holds plays and a folder
                // of its own, so the question is about a folder with content.
                screen->callbacks().onFolderAction(QStringLiteral("delete"), seeded.folders[1]);
            } else if (scene == QStringLiteral("undo-bar")) {
                // Takes play 0 out of the library, so the scenes that need its card, selection and
                // drag-over-folder, stand earlier in the list.
                screen->callbacks().onItemAction(
                    QStringLiteral("delete"), QStringLiteral("strategy_seed_000"));
            } else if (scene == QStringLiteral("no-results")
                || scene == QStringLiteral("search-open")) {
                // The field is asked for after a settle, once the search bar has opened.
                screen->toggleSearch();
                settle(scheduler);
                QLineEdit* field = screen->actionBar()->searchField();
                field->setFocus();
                for (const QChar c : scene == QStringLiteral("no-results")
                        ? QStringLiteral("zebra crossing")
                        : QStringLiteral("press")) {
                    // Types character by character with real key events, as setText would not emit
                    // QLineEdit's textEdited signal. The key code is 0 because the field inserts
                    // the event's text. "press" occurs in the "High press" names, "zebra crossing"
                    // in none.
                    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
                    QApplication::sendEvent(field, &press);
                }
            } else if (scene.startsWith(QStringLiteral("templates"))) {
                // Tab 1 holds the templates and tab 2 the team. The gallery is fetched after the
                // settle and checked for null in each branch below.
                screen->selectTab(1);
                settle(scheduler);
                TemplateGalleryContent* gallery = screen->templateGallery();
                if (gallery && scene == QStringLiteral("templates-selection")) {
                    for (const char* id : { "template_seed_0", "template_seed_2" })
                        gallery->callbacks().onItemAction(
                            QStringLiteral("select"), QString::fromLatin1(id));
                } else if (gallery && scene == QStringLiteral("templates-move-picker")) {
                    gallery->callbacks().onItemAction(
                        QStringLiteral("move"), QStringLiteral("template_seed_4"));
                } else if (gallery && scene == QStringLiteral("templates-new-group")) {
                    gallery->createNewGroup();
                } else if (gallery && scene == QStringLiteral("templates-delete-group")) {
                    gallery->callbacks().onFolderAction(
                        QStringLiteral("delete"), seeded.templateGroup);
                } else if (gallery && scene == QStringLiteral("templates-undo-bar")) {
                    gallery->callbacks().onItemAction(
                        QStringLiteral("delete"), QStringLiteral("template_seed_5"));
                } else if (gallery && scene == QStringLiteral("templates-starter-preview")
                    && !gallery->starterFolder()->rows().empty()) {
                    // Clicks the first starter row with a press and a release on the same point;
                    // the condition above has made sure there is a row.
                    QWidget* row = gallery->starterFolder()->rows().front();
                    const QPoint at = row->mapToGlobal(row->rect().center());
                    mouse(row, QEvent::MouseButtonPress, at, Qt::LeftButton);
                    mouse(row, QEvent::MouseButtonRelease, at, Qt::NoButton);
                } else if (gallery && scene == QStringLiteral("templates-preview")) {
                    gallery->callbacks().onOpen(QStringLiteral("template_seed_0"));
                }
            } else if (scene == QStringLiteral("team")) {
                screen->selectTab(2);
            } else if (scene == QStringLiteral("error")) {
                // Closing must come first: invalidating the cache makes the screen read its list
                // again, and that read then meets closed storage and fails. The next scene gets
                // its storage from a container of its own.
                wait(storage->close());
                container.invalidate(strategiesMetadataCacheProvider);
            }
        }
        settle(scheduler);
        // The cards' pictures load their plays, paint and write their files in later steps.
        settle(scheduler);
        settle(scheduler);
        if (!shots::writeShot(window, out, scene))
            return 1;
        if (dragFrom) {
            // Let go where the drag began: nothing moves.
            const QPoint start = dragFrom->mapToGlobal(dragFrom->rect().center());
            mouse(dragFrom->body(), QEvent::MouseMove, start, Qt::LeftButton);
            mouse(dragFrom->body(), QEvent::MouseButtonRelease, start, Qt::NoButton);
            settle(scheduler);
        }
        // The router is declared after the window and so is destroyed before it. Deleting the
        // navigator by hand here keeps it from outliving its router, and the settle runs whatever
        // its removal queued while the container still exists.
        delete window.takeCentralWidget();
        settle(scheduler);
        uninstallBrowserThumbnails();
    }
    return 0;
}

} // namespace library_shots

// Registers the run function under the name given on the command line; main() finds it through
// shots::shotGroups() without knowing this group.
VELMORA_SHOT_GROUP("library", library_shots::runLibraryGroup);

} // namespace velmora
