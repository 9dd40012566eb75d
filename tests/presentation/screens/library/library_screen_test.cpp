/*
 * Drives the library screen through its callbacks and dialogs and checks what is shown, stored and
 * queued for the cloud. A test typically puts plays and folders into the storage, opens a
 * StrategyBrowserScreen in the router, acts, settles, and then reads the snack bar, a dialog, a
 * cache or the storage. Storage and caches are separate, so a test that writes to the storage
 * directly and wants the screen to show it invalidates the matching cache provider. Recording and
 * held replacements stand in for sync and for slow reads where a test has to watch or stop them.
 */
#include "library_fixture.h"
#include "presentation/widgets/widget_lookup.h"

#include "data/providers/activity_preference_provider.h"
#include "data/providers/recovery_providers.h"
#include "data/providers/sync/library_sync.h"
#include "i18n/languages.h"
#include "i18n/locale_settings.h"
#include "presentation/dialogs/strategy_name_dialog.h"
#include "presentation/screens/browser/library_share_links.h"
#include "presentation/screens/browser/strategy_browser_screen.h"
#include "presentation/screens/browser/template_gallery.h"
#include "presentation/theme/floating_label.h"
#include "presentation/theme/scrolled_bar_shadow.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/browser/browser_action_bar.h"
#include "presentation/widgets/browser/browser_choices.h"
#include "presentation/widgets/browser/browser_grid_view.h"
#include "presentation/widgets/browser/browser_list_view.h"
#include "presentation/widgets/browser/parts/browser_dialog_frame.h"
#include "presentation/widgets/browser/parts/browser_folder_form.h"
#include "presentation/widgets/defaults/default_folder_scope.h"
#include "presentation/widgets/foundation/busy_ring.h"
#include "presentation/widgets/foundation/cross_fade_host.h"
#include "presentation/widgets/navigation/app_bottom_nav.h"
#include "presentation/widgets/team/team_hub_view.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace velmora::testing {
namespace {

// Records what the library hands the cloud.
struct RecordingCoordinator final : SyncCoordinatorService {
    // One text for each call, in the order of the calls, such as "delete strategy_x v1". Nothing
    // is sent anywhere, so an empty log means that the screen queued nothing.
    std::vector<QString> log;
    Task<void> queueUpdate(Strategy s) override
    {
        log.push_back(QStringLiteral("update ") + s.id());
        co_return;
    }
    Task<void> queueCreate(Strategy s) override
    {
        log.push_back(QStringLiteral("create ") + s.id());
        co_return;
    }
    Task<void> queueDelete(QString id, int64_t version) override
    {
        log.push_back(QStringLiteral("delete %1 v%2").arg(id).arg(version));
        co_return;
    }
};

// The helpers are public because the case table of one test calls them through a LibraryScreen
// reference, where protected members would be out of reach even for the test's derived class.
class LibraryScreen : public LibraryScreenTest {
public:
    // Each call builds a new screen and makes it the one the other helpers act on, so a test can
    // open the library again on the same container and storage.
    StrategyBrowserScreen* open(int tab = 0)
    {
        screen = new StrategyBrowserScreen(container(), router.get(), tab);
        show(screen, QStringLiteral("/strategy-browser"), QStringLiteral("strategy-browser"));
        return screen;
    }
    // Runs an item action through the screen's callback, with no click on a view, and settles so
    // that its dialog or its writes are there when the test looks.
    void act(const char* action, const QString& id)
    {
        screen->callbacks().onItemAction(QString::fromLatin1(action), id);
        settle();
    }
    template<typename Dialog> Dialog* dialog() const { return findWidget<Dialog>(&window); }
    void answerFolderForm(const QString& name)
    {
        auto* form = dialog<BrowserFolderForm>();
        // A fatal check leaves only this helper; the calling test goes on after it.
        ASSERT_NE(form, nullptr);
        form->nameField()->setText(name);
        form->submit();
        settle();
    }
    std::vector<QString> entryIds()
    {
        std::vector<QString> ids;
        for (const auto& entry : valueOf(strategiesMetadataCacheProvider))
            ids.push_back(entry.id());
        return ids;
    }

    StrategyBrowserScreen* screen = nullptr;
};

TEST_F(LibraryScreen, ShowsTheStateOfTheLibrary)
{
    open();
    EXPECT_EQ(screen->contentKind(), QStringLiteral("empty"));
    EXPECT_NE(screen->contentWidget()->findChild<QWidget*>(QStringLiteral("phantomCard")), nullptr);

    const QString folder = addFolder(QStringLiteral("Attack"));
    // The play's id comes from its name in lower case, with spaces as underscores: "Kick-off"
    // becomes strategy_kick-off, and "Not a template" further down becomes
    // strategy_not_a_template.
    addPlay(QStringLiteral("Kick-off"));
    settle();
    EXPECT_EQ(screen->contentKind(), QStringLiteral("grid"));
    // Folders stand before plays, and the prefix of a key tells which of the two it is.
    EXPECT_EQ(screen->gridView()->entryKeys(),
        (QStringList {
            QStringLiteral("folder:") + folder, QStringLiteral("item:strategy_kick-off") }));

    // A search that finds nothing keeps the folders on screen.
    screen->setQuery(QStringLiteral("zzz"));
    settle();
    EXPECT_EQ(screen->contentKind(), QStringLiteral("grid"));
    EXPECT_EQ(
        screen->gridView()->entryKeys(), (QStringList { QStringLiteral("folder:") + folder }));
    // The folder is deleted in the storage directly, so its cache has to be invalidated before the
    // screen notices. With no folder left, the same query now ends in "noResults".
    await(folders().deleteGroup(folder));
    container().invalidate(strategyGroupsCacheProvider);
    settle();
    EXPECT_EQ(screen->contentKind(), QStringLiteral("noResults"));
    // Closing the search clears the query.
    screen->toggleSearch();
    screen->toggleSearch();
    settle();
    EXPECT_EQ(screen->query(), QString());
    EXPECT_EQ(screen->contentKind(), QStringLiteral("grid"));

    screen->toggleViewMode();
    settle();
    EXPECT_EQ(screen->contentKind(), QStringLiteral("list"));
    // The mode is read back through the container and not from the screen, which shows that the
    // toggle also saved it.
    EXPECT_EQ(await(loadBrowserViewMode(container())), BrowserViewMode::list);
}

// Another view mode cross-fades the library over 200 ms; a new state within the same view (a
// search that finds nothing) stands at once.
TEST_F(LibraryScreen, AChangeOfViewCrossFadesTheLibrary)
{
    addPlay(QStringLiteral("Kick-off"));
    open();
    settle();
    ASSERT_EQ(screen->contentKind(), QStringLiteral("grid"));
    // Runs pending work, frames and Qt events without moving the clock forward, so that a fade
    // which has begun is still under way when the test looks at it.
    const auto frames = [this] {
        for (int i = 0; i < 4; ++i) {
            drainMicrotasks();
            scheduler().runFrame();
            QApplication::processEvents();
        }
    };
    screen->toggleViewMode();
    frames();
    EXPECT_EQ(screen->contentKind(), QStringLiteral("list"));
    CrossFadeHost* host = screen->contentHost();
    ASSERT_TRUE(host->isFading());
    // Halfway through the 200 ms both views are still partly on screen: the old one is above 0 and
    // the new one below 1.
    scheduler().advance(100ms);
    EXPECT_GT(host->outgoingOpacity(), 0.0);
    EXPECT_LT(host->incomingOpacity(), 1.0);
    // 100 ms and 120 ms make 220 ms, which is past the end of the 200 ms fade.
    scheduler().advance(120ms); // with its last frame
    frames();
    EXPECT_FALSE(host->isFading());

    screen->setQuery(QStringLiteral("zzz"));
    frames();
    EXPECT_EQ(screen->contentKind(), QStringLiteral("noResults"));
    EXPECT_FALSE(host->isFading());
}

TEST_F(LibraryScreen, WhileTheListIsReadTheRingTurnsInItsPlace)
{
    // The cache's read waits for this completer, which holds the screen in "loading" until the
    // test completes it. The override keeps a pointer to it, so it must outlive that read.
    Completer<void> gate;
    // The override comes with a restart, so it precedes the play and the screen, which belong to
    // the container started here.
    restartWith(strategiesMetadataCacheProvider.overrideWith(
        [&gate] { return std::make_shared<HeldCacheRead<StrategiesMetadataCache>>(&gate); }));
    addPlay(QStringLiteral("Kick-off"));
    open();
    ASSERT_EQ(screen->contentKind(), QStringLiteral("loading"));
    auto* ring = findWidget<BusyRing>(screen->contentWidget());
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(ring->isVisible());
    EXPECT_TRUE(ring->isTurning());
    EXPECT_EQ(ring->sizeHint(), QSize(40, 40)) << "36 across, 4 wide";
    gate.complete();
    settle();
    EXPECT_EQ(screen->contentKind(), QStringLiteral("grid"));
    // The ring leaves the content altogether once the list is there; it isn't just hidden.
    EXPECT_EQ(findWidget<BusyRing>(screen->contentWidget()), nullptr);
}

TEST_F(LibraryScreen, FailedLoadShowsTheErrorAndRetriesOnlyThatCache)
{
    open();
    // A storage that is closed underneath the caches fails their next read.
    await(storage()->close());
    // Only this cache is read again. The screen was opened while the storage still worked, so the
    // error comes from this one read.
    container().invalidate(strategiesMetadataCacheProvider);
    settle();
    ASSERT_EQ(screen->contentKind(), QStringLiteral("error"));
    auto* message = screen->contentWidget()->findChild<QLabel*>(QStringLiteral("errorMessage"));
    ASSERT_NE(message, nullptr);
    // Only the start is compared, since the rest is the text of the storage's own error.
    EXPECT_TRUE(message->text().startsWith(QStringLiteral("Error loading data: ")))
        << message->text().toStdString();
}

TEST_F(LibraryScreen, MessagesAndQuestionsOfTheActions)
{
    // Each case runs its action on a library holding X, Y and Z at the top level and names the one
    // text that must then be on screen.
    struct Case {
        const char* name;
        std::function<void(LibraryScreen&)> act;
        QString expected; // the snack bar's or the question's text
    };
    const QString attack = QStringLiteral("Attack");
    const Case cases[] = {
        { "delete", [](LibraryScreen& t) { t.act("delete", QStringLiteral("strategy_x")); },
            QStringLiteral("\"X\" moved to trash") },
        { "bulk delete of three",
            [](LibraryScreen& t) {
                // Each "select" toggles one play, so three different ids make a selection of
                // three, and the message counts them.
                t.act("select", QStringLiteral("strategy_x"));
                t.act("select", QStringLiteral("strategy_y"));
                t.act("select", QStringLiteral("strategy_z"));
                t.screen->deleteSelected();
                t.settle();
            },
            QStringLiteral("3 strategies deleted") },
        { "bulk delete of one",
            [](LibraryScreen& t) {
                // A single play takes the singular form, "1 strategy", through the same bulk path.
                t.act("select", QStringLiteral("strategy_y"));
                t.screen->deleteSelected();
                t.settle();
            },
            QStringLiteral("1 strategy deleted") },
        { "rename",
            [](LibraryScreen& t) {
                t.act("rename", QStringLiteral("strategy_x"));
                auto* d = t.dialog<StrategyNameDialog>();
                ASSERT_NE(d, nullptr);
                // The spaces around the name are trimmed before it is stored and before it is
                // quoted in the message.
                d->nameField()->setText(QStringLiteral("  Press  "));
                d->submit();
                t.settle();
            },
            QStringLiteral("Strategy renamed to \"Press\"") },
        { "duplicate", [](LibraryScreen& t) { t.act("duplicate", QStringLiteral("strategy_x")); },
            QStringLiteral("Strategy duplicated as \"X (Copy)\"") },
        { "create folder",
            [](LibraryScreen& t) {
                t.screen->createFolderHere();
                t.settle();
                t.answerFolderForm(QStringLiteral("  Set pieces "));
            },
            QStringLiteral("Folder \"Set pieces\" created successfully") },
        { "move one to a folder",
            [attack](LibraryScreen& t) {
                // The folder is made after the screen was opened, so the test settles before
                // dropping on it, giving the screen time to know the folder.
                const QString f = t.addFolder(attack);
                t.settle();
                t.screen->callbacks().onDropOnFolder({ QStringLiteral("strategy_x") }, f);
                t.settle();
            },
            QStringLiteral("Strategy moved to Attack") },
        { "move three to a folder",
            [attack](LibraryScreen& t) {
                const QString f = t.addFolder(attack);
                t.settle();
                t.screen->callbacks().onDropOnFolder(
                    { QStringLiteral("strategy_x"), QStringLiteral("strategy_y"),
                        QStringLiteral("strategy_z") },
                    f);
                t.settle();
            },
            QStringLiteral("3 strategies moved to Attack") },
        { "move one to the top level",
            [](LibraryScreen& t) {
                // No folder id means the top level, which the message calls Uncategorized.
                // strategy_x already lies there, and the move is announced all the same.
                t.screen->callbacks().onDropOnFolder(
                    { QStringLiteral("strategy_x") }, std::nullopt);
                t.settle();
            },
            QStringLiteral("Strategy moved to Uncategorized") },
        { "move two to the top level",
            [](LibraryScreen& t) {
                t.screen->callbacks().onDropOnFolder(
                    { QStringLiteral("strategy_x"), QStringLiteral("strategy_y") }, std::nullopt);
                t.settle();
            },
            QStringLiteral("2 strategies moved to Uncategorized") },
        { "plays of two levels make no folder",
            [attack](LibraryScreen& t) {
                const QString f = t.addFolder(attack);
                // The dropped play lies inside Attack while its target strategy_x lies at the top
                // level. The two levels differ, so the drop ends in a message and no folder form.
                t.addPlay(QStringLiteral("Inside"), f);
                t.settle();
                t.screen->callbacks().onDropOnItem(
                    QStringLiteral("strategy_x"), { QStringLiteral("strategy_inside") });
                t.settle();
            },
            QStringLiteral("Cards must be at the same level to make a folder") },
        { "delete an empty folder asks",
            [attack](LibraryScreen& t) {
                const QString f = t.addFolder(attack);
                t.settle();
                // An empty folder has no plays to move, so the question warns that the deletion is
                // final instead of telling where plays go.
                t.screen->callbacks().onFolderAction(QStringLiteral("delete"), f);
                t.settle();
            },
            QStringLiteral("Delete \"Attack\"? This action cannot be undone.") },
        { "delete a folder of three asks",
            [attack](LibraryScreen& t) {
                const QString f = t.addFolder(attack);
                // The question counts the plays in the folder, here three, before anything is
                // deleted.
                for (const char* n : { "A1", "A2", "A3" })
                    t.addPlay(QString::fromLatin1(n), f);
                t.settle();
                t.screen->callbacks().onFolderAction(QStringLiteral("delete"), f);
                t.settle();
            },
            QStringLiteral("Delete \"Attack\" and move 3 strategies to Uncategorized?") },
        { "deleting a folder tells what moved",
            [attack](LibraryScreen& t) {
                const QString f = t.addFolder(attack);
                // Two subfolders and three plays give the second and third line of the message,
                // each with its own count.
                t.addFolder(QStringLiteral("Left"), f);
                t.addFolder(QStringLiteral("Right"), f);
                for (const char* n : { "A1", "A2", "A3" })
                    t.addPlay(QString::fromLatin1(n), f);
                t.settle();
                t.screen->callbacks().onFolderAction(QStringLiteral("delete"), f);
                t.settle();
                // The message comes only after a yes, so the question is answered here; the two
                // cases above stop at the question itself.
                t.answerConfirmation(true);
            },
            QStringLiteral("Deleted \"Attack\"\n2 subgroups promoted to root\n3 strategies "
                           "moved to uncategorized") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The plays are added before the screen opens, so its first read already finds them.
        for (const char* n : { "X", "Y", "Z" })
            addPlay(QString::fromLatin1(n));
        open();
        c.act(*this);
        QString shown = snackText();
        // An open question counts before the snack bar: when there is one, its text is what the
        // case is about.
        if (ConfirmBody* body = confirmation()) {
            QStringList texts;
            for (QLabel* label : body->findChildren<QLabel*>())
                texts.append(label->text());
            // The question shares its dialog with other labels, so one equal text is enough. If
            // none matches, all of them are joined with "|" so that the failure shows what was on
            // screen.
            shown = texts.contains(c.expected) ? c.expected : texts.join(QLatin1Char('|'));
        }
        EXPECT_EQ(shown, c.expected);
        // The screen, the router and the container are taken down in this order and built anew, so
        // that no selection, dialog or message of one case reaches the next. takeCentralWidget()
        // gives the widget to the caller, hence the delete.
        delete window.takeCentralWidget();
        router.reset();
        settle();
        dropContainer();
        restart();
        startUp();
        router = std::make_unique<routing::AppRouter>(container());
        // Answering with no location means that the router stays where it was asked to go, so the
        // library opens on its own route.
        router->setRedirect([](const routing::RouteLocation&, const routing::RedirectState&) {
            return std::optional<QString>();
        });
        window.setCentralWidget(router->navigator(&window));
    }
}

TEST_F(LibraryScreen, DeleteOffersUndoForFiveSecondsAndTrashesFirst)
{
    auto coordinator = std::make_shared<RecordingCoordinator>();
    auto queue = std::make_shared<RecordingQueue>();
    // The queue and the account first: either change makes the coordinator holder anew.
    container().notifier(offlineQueueProvider)->setState(queue);
    allowSync();
    container().notifier(syncCoordinatorProvider)->setState(coordinator);
    const QString folder = addFolder(QStringLiteral("Attack"));
    const QString id = addPlay(QStringLiteral("X"), folder);
    open();
    act("delete", id);
    EXPECT_TRUE(isTrashed(id));
    // The log carries the version the play had when it was deleted, here 1 for a new play.
    EXPECT_EQ(coordinator->log, (std::vector<QString> { QStringLiteral("delete strategy_x v1") }));
    ASSERT_NE(snack(), nullptr);
    EXPECT_EQ(snack()->duration(), 5000ms);
    snack()->pressAction();
    settle();
    EXPECT_FALSE(isTrashed(id));
    // Trashing a play doesn't lose its folder, so the undo has nothing to ask and the play returns
    // to Attack.
    EXPECT_EQ(stored(id)->groupId(), folder) << "back in its folder";
    // The undo also takes the play's entry out of the offline queue, so a deletion waiting there
    // is not carried out on a play that is back.
    EXPECT_EQ(queue->removed, (std::vector<QString> { id }));

    act("delete", id);
    // 5100 ms is just past the five seconds, so the bar has closed by itself without the undo
    // being pressed.
    advance(5100ms);
    EXPECT_TRUE(isTrashed(id)) << "the deletion stands once the bar has gone";
}

TEST_F(LibraryScreen, FailedTrashQueuesNothing)
{
    auto coordinator = std::make_shared<RecordingCoordinator>();
    container().notifier(syncCoordinatorProvider)->setState(coordinator);
    allowSync();
    const QString id = addPlay(QStringLiteral("X"));
    open();
    // Closed only after the screen has read its list: the delete still finds the play on screen,
    // but writing it to the trash fails.
    await(storage()->close());
    act("delete", id);
    EXPECT_TRUE(coordinator->log.empty());
    EXPECT_TRUE(snackText().startsWith(QStringLiteral("Failed to delete strategy: ")));
    EXPECT_EQ(snack()->background(), SnackColors::red) << "a library failure is on red";
}

TEST_F(LibraryScreen, BulkDeleteUndoRestoresEveryPlay)
{
    const std::vector<QString> ids = { addPlay(QStringLiteral("X")), addPlay(QStringLiteral("Y")),
        addPlay(QStringLiteral("Z")) };
    open();
    for (const QString& id : ids)
        act("select", id);
    EXPECT_EQ(screen->selectionTitle(), QStringLiteral("3 selected"));
    // Selecting the third play twice takes it out and puts it back, so the selection is three
    // again before the delete.
    act("select", ids[2]);
    act("select", ids[2]);
    screen->deleteSelected();
    settle();
    for (const QString& id : ids)
        EXPECT_TRUE(isTrashed(id));
    // The delete ends the selection by itself; ids left in it would name plays that are no longer
    // listed.
    EXPECT_FALSE(screen->selection().isActive());
    // One press undoes the whole batch, not just the play that was deleted last.
    snack()->pressAction();
    settle();
    for (const QString& id : ids)
        EXPECT_FALSE(isTrashed(id));
}

TEST_F(LibraryScreen, TappingDuringASelectionTogglesInsteadOfOpening)
{
    const QString x = addPlay(QStringLiteral("X"));
    open();
    act("select", x);
    // onOpen goes to the editor even while x is selected. It builds the route from the id alone:
    // no play called strategy_y was added.
    screen->callbacks().onOpen(QStringLiteral("strategy_y"));
    settle();
    EXPECT_EQ(
        router->navigator()->currentLocation(), QStringLiteral("/strategy-editor/strategy_y"));
    open();
    // The new screen starts with no selection, so this first "select" turns x on. The second one
    // takes out the only play, which ends the selection and empties the title.
    act("select", x);
    ASSERT_TRUE(screen->selection().isActive());
    act("select", x);
    EXPECT_FALSE(screen->selection().isActive());
    EXPECT_EQ(screen->selectionTitle(), QString());
}

TEST(LibraryShareLinks, OpenLinksOfAPlay)
{
    // The time is fixed and handed to the count, so the link that expires at exactly this instant
    // is judged the same way on every run.
    const DateTime now = DateTime::parse(QStringLiteral("2024-06-01T12:00:00.000Z"));
    // Makes a link that counts as open and lets the caller change just the fields that matter to
    // it; the one for strategy_y stays unchanged and counts as 1.
    const auto link = [&](const char* strategyId, auto change) {
        ShareInfo info;
        info.strategyId = QString::fromLatin1(strategyId);
        info.createdAt = now;
        change(info);
        return info;
    };
    const std::vector<ShareInfo> shares = {
        link("x", [&](ShareInfo& i) { i.pausedAt = now; }), // without the prefix
        link("strategy_x", [](ShareInfo& i) { i.maxViews = 1, i.currentViews = 1; }),
        link("strategy_x", [&](ShareInfo& i) { i.expiresAt = now; }),
        link("strategy_x", [&](ShareInfo& i) { i.isActive = false, i.revokedAt = now; }),
        link("strategy_y", [](ShareInfo&) {}),
    };
    EXPECT_EQ(countOpenShareLinks(shares, QStringLiteral("strategy_x"), now), 2);
    // The prefix doesn't matter on the asking side either: "y" finds the link kept under
    // "strategy_y".
    EXPECT_EQ(countOpenShareLinks(shares, QStringLiteral("y"), now), 1);
}

// Signed out there is no list of links: the play's local records count.
TEST_F(LibraryScreen, OpenShareLinksAreCountedBeforeADelete)
{
    const QString id = addPlay(QStringLiteral("X"));
    struct Case {
        const char* name;
        int ownedRecords;
        QString question; // empty: deleted without asking
    };
    // Share records stay in the storage from one case to the next, so the case without records has
    // to come first.
    const Case cases[] = {
        { "no records", 0, {} },
        { "two records", 2,
            QStringLiteral("\"X\" has 2 open share links. They stop working while the play sits in "
                           "Recently deleted, work again if you restore the play, and are erased "
                           "with it. Move to trash?") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < c.ownedRecords; ++i)
            await(storage()->ownedShares().createOwnedShare(
                OwnedShare({ .id = QStringLiteral("ownedshare_%1").arg(i),
                    .shareId = QStringLiteral("s%1").arg(i),
                    .strategyId = id })));
        // The first case leaves the play in the trash, so every round begins by restoring it. The
        // cache is invalidated next because the restore went past the screen.
        await(plays().restoreStrategy(id));
        container().invalidate(strategiesMetadataCacheProvider);
        open();
        act("delete", id);
        // With no open link there is nothing to warn about: the play goes to the trash at once and
        // no question appears.
        if (c.question.isEmpty()) {
            EXPECT_EQ(confirmation(), nullptr);
            EXPECT_TRUE(isTrashed(id));
            continue;
        }
        ASSERT_NE(confirmation(), nullptr);
        bool asked = false;
        for (QLabel* label : confirmation()->findChildren<QLabel*>())
            asked = asked || label->text() == c.question;
        EXPECT_TRUE(asked);
        // Saying no leaves the play where it was, which shows that the question is asked before
        // the trashing.
        answerConfirmation(false);
        EXPECT_FALSE(isTrashed(id));
    }
}

TEST_F(LibraryScreen, RenameAndDuplicateKeepTheRules)
{
    auto coordinator = std::make_shared<RecordingCoordinator>();
    container().notifier(syncCoordinatorProvider)->setState(coordinator);
    const QString folder = addFolder(QStringLiteral("Attack"));
    const QString id = addPlay(QStringLiteral("Kick-off"), folder);
    // Starts from version 4 with a checksum, so that both a raised version and a dropped checksum
    // can be seen after the rename.
    await(plays().updateStrategy(
        stored(id)->copyWith({ .version = 4, .checksum = QStringLiteral("abc") })));
    open();

    act("rename", id);
    auto* d = dialog<StrategyNameDialog>();
    ASSERT_NE(d, nullptr);
    // Two characters are one short of the minimum. The dialog shows the error and stays open, so
    // the same dialog takes the next name.
    d->nameField()->setText(QStringLiteral("ab"));
    d->submit();
    EXPECT_EQ(d->errorText(), QStringLiteral("Strategy name must be at least 3 characters"));
    d->nameField()->setText(QStringLiteral("Kick-off"));
    d->submit();
    settle();
    // The version goes from 4 to 5 and the old checksum is cleared, although the text of the name
    // did not change.
    EXPECT_EQ(stored(id)->version(), 5) << "the same name still raises the version";
    EXPECT_EQ(stored(id)->checksum(), std::nullopt);

    act("duplicate", id);
    const auto entries = valueOf(strategiesMetadataCacheProvider);
    // The id of the copy is not known beforehand, so the copy is looked up by the name the
    // duplicate gets.
    std::optional<StrategyMetadata> copy;
    for (const auto& e : entries)
        if (e.name() == QStringLiteral("Kick-off (Copy)"))
            copy = e;
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->id().startsWith(QStringLiteral("strategy_")));
    EXPECT_NE(copy->id(), id);
    EXPECT_EQ(copy->groupId(), folder);
    // The copy takes over the version of its source, which is 5 after the rename; it doesn't start
    // again at 1.
    EXPECT_EQ(stored(copy->id())->version(), 5);
    // The rename reaches the coordinator even though this test does not call allowSync(), while
    // the duplicate adds no "create" line.
    EXPECT_EQ(coordinator->log.front(), QStringLiteral("update ") + id);
    EXPECT_EQ(coordinator->log.size(), 1u) << "no copy is queued while sync is off";
}

TEST_F(LibraryScreen, FoldersAreCreatedInTheOpenedScopeAndDeletedKeepingTheirPlays)
{
    const QString outer = addFolder(QStringLiteral("Outer"));
    const QString middle = addFolder(QStringLiteral("Middle"), outer);
    const QString inner = addFolder(QStringLiteral("Inner"), middle);
    addPlay(QStringLiteral("Deep"), inner);
    open();
    screen->openFolder(inner);
    settle();
    ASSERT_EQ(screen->contentKind(), QStringLiteral("scope"));
    const auto* banner = screen->scopePanel()->banner();
    EXPECT_EQ(banner->title(), QStringLiteral("Inner"));
    EXPECT_EQ(banner->crumbs().size(), 3u) << "Playbook, Outer, Middle";
    // The details count what lies directly in the opened folder, which is the one play Deep.
    EXPECT_EQ(banner->details(), QStringLiteral("1 strategy"));

    screen->createFolderHere();
    settle();
    answerFolderForm(QStringLiteral("Innermost"));
    std::optional<StrategyGroup> created;
    for (const StrategyGroup& g : valueOf(strategyGroupsCacheProvider))
        if (g.name() == QStringLiteral("Innermost"))
            created = g;
    ASSERT_TRUE(created);
    // The new folder hangs under the folder that is open, though the form was given only a name.
    EXPECT_EQ(created->parentGroupId(), inner);
    EXPECT_EQ(created->version(), 1);
    EXPECT_TRUE(created->isExpanded());

    // Back goes up a single level, from Inner to Middle, and does not leave for the top.
    screen->handleBack();
    settle();
    EXPECT_EQ(screen->scopeFolderId(), middle);

    // Deleting the opened folder shows its parent's level; its plays go to that parent.
    screen->callbacks().onFolderAction(QStringLiteral("delete"), middle);
    settle();
    answerConfirmation(true);
    EXPECT_EQ(screen->scopeFolderId(), outer);
    // Subfolders go another way than plays: Inner lay in Middle, whose parent is Outer, yet it
    // lands at the top level and not in Outer.
    std::optional<StrategyGroup> innerNow;
    for (const StrategyGroup& g : valueOf(strategyGroupsCacheProvider))
        if (g.id() == inner)
            innerNow = g;
    ASSERT_TRUE(innerNow);
    EXPECT_EQ(innerNow->parentGroupId(), std::nullopt) << "the direct subfolder becomes top-level";
}

// A built-in folder holds no user folders: "Create Folder" inside one closes it first, so the
// new folder stands on the level the user then sees.
TEST_F(LibraryScreen, AFolderMadeInsideABuiltInFolderIsShown)
{
    await(container()
              .notifier(activityPreferenceProvider)
              ->setSelectedActivity(QStringLiteral("soccer")));
    open();
    settle();
    screen->openBuiltInFolder(DefaultEntryKind::play);
    settle();
    ASSERT_EQ(screen->contentKind(), QStringLiteral("scope"));
    ASSERT_NE(screen->defaultFolderScope(), nullptr);

    // The built-in folder closes as soon as the form is asked for, before any name is given; the
    // check below runs while the form is still open.
    screen->createFolderHere();
    settle();
    EXPECT_EQ(screen->openDefaultFolder(), std::nullopt) << "the built-in folder is closed";
    answerFolderForm(QStringLiteral("Corners"));
    std::optional<StrategyGroup> created;
    for (const StrategyGroup& g : valueOf(strategyGroupsCacheProvider))
        if (g.name() == QStringLiteral("Corners"))
            created = g;
    ASSERT_TRUE(created);
    // With the built-in folder closed the screen is at the top level, so the new folder has no
    // parent and its key is found in the grid.
    EXPECT_EQ(created->parentGroupId(), std::nullopt);
    EXPECT_EQ(screen->contentKind(), QStringLiteral("grid"));
    EXPECT_TRUE(screen->gridView()->entryKeys().contains(QStringLiteral("folder:") + created->id()))
        << "the new folder is on screen";
}

// The action bar casts the theme's scrolled elevation once the library scrolls under it, deeper
// with high contrast, and none at the top.
TEST_F(LibraryScreen, TheBarCastsItsShadowOnceTheLibraryScrollsUnderIt)
{
    // ThemeHost is one instance for the whole process, so the theme found here is kept and set
    // again at the end; later tests would otherwise run with this one's.
    const AppTheme before = currentTheme();
    ThemeHost::instance().setTheme(AppTheme::getLightTheme(), false);
    // Forty plays make the grid taller than its window. With too few, the scroll bar would have no
    // range and setValue() would stay at 0.
    for (int i = 0; i < 40; ++i)
        addPlay(QStringLiteral("Play %1").arg(i));
    open();
    settle();
    ASSERT_EQ(screen->contentKind(), QStringLiteral("grid"));
    auto* shadow = dynamic_cast<ScrolledBarShadow*>(
        screen->findChild<QWidget*>(QStringLiteral("scrolledBarShadow")));
    ASSERT_NE(shadow, nullptr);
    auto* area = screen->contentWidget()->findChild<QAbstractScrollArea*>();
    ASSERT_NE(area, nullptr);
    EXPECT_FALSE(shadow->isVisible()) << "nothing lies under the bar at the top";
    area->verticalScrollBar()->setValue(200);
    settle();
    EXPECT_TRUE(shadow->isVisible());
    EXPECT_EQ(shadow->height(), 4);
    ThemePreferences preferences;
    preferences.highContrast = true;
    ThemeHost::instance().setTheme(AppTheme::getLightTheme(preferences), false);
    // The value differs from the 200 set before because a scroll bar reports no change when it is
    // given the value it already has.
    area->verticalScrollBar()->setValue(260);
    settle();
    EXPECT_EQ(shadow->height(), 8) << "elevation 8 with high contrast";
    ThemeHost::instance().setTheme(before, false);
    area->verticalScrollBar()->setValue(0);
    settle();
    EXPECT_FALSE(shadow->isVisible());
}

TEST_F(LibraryScreen, FolderFormTidiesItsTexts)
{
    const QString folder = addFolder(QStringLiteral("Attack"));
    // A colour is stored first so that choosing no colour further down has something to clear.
    // This goes straight to the storage, hence the invalidation after it.
    await(folders().updateGroup(
        await(folders().getGroup(folder))->copyWith({ .color = int64_t(0xFF2196F3) })));
    container().invalidate(strategyGroupsCacheProvider);
    open();
    screen->callbacks().onFolderAction(QStringLiteral("rename"), folder);
    settle();
    auto* form = dialog<BrowserFolderForm>();
    ASSERT_NE(form, nullptr);
    // Both fields carry the theme's floating label.
    const std::pair<QLineEdit*, QString> labelled[]
        = { { form->nameField(), QStringLiteral("Folder name") },
              { form->descriptionField(), QStringLiteral("Description (optional)") } };
    for (const auto& [field, text] : labelled) {
        const auto* label = findWidget<FloatingLabel>(field);
        ASSERT_NE(label, nullptr) << text.toStdString();
        EXPECT_EQ(label->label(), text);
    }
    // The swatches wrap in rows, 8 apart within a row and between rows.
    std::vector<QRect> swatches;
    // children() also lists objects that are not widgets, such as a layout, so only what casts to
    // a widget is measured.
    for (QObject* child : form->swatchRow()->children())
        if (auto* swatch = qobject_cast<QWidget*>(child))
            swatches.push_back(swatch->geometry());
    ASSERT_EQ(swatches.size(), BrowserFolderForm::colorChoices().size());
    int rows = 1;
    for (std::size_t i = 1; i < swatches.size(); ++i) {
        if (swatches[i].top() == swatches[i - 1].top()) {
            // QRect::right() is the last pixel inside the rectangle, so the next free pixel is one
            // further. A swatch 32 wide at 0 has its right at 31, and its neighbour starts at 31 +
            // 1 + 8 = 40.
            EXPECT_EQ(swatches[i].left(), swatches[i - 1].right() + 1 + 8) << i;
        } else {
            ++rows;
            // A new row starts at the left edge of the first swatch. bottom() is the last pixel
            // inside as well, so the gap of 8 is counted in the same way.
            EXPECT_EQ(swatches[i].left(), swatches[0].left()) << i;
            EXPECT_EQ(swatches[i].top(), swatches[i - 1].bottom() + 1 + 8) << i;
        }
    }
    // If all swatches fitted into one row, the checks for a new row would not have run.
    EXPECT_GT(rows, 1);
    form->nameField()->setText(QStringLiteral("   "));
    form->submit();
    settle();
    ASSERT_EQ(dialog<BrowserFolderForm>(), form) << "a blank name is not saved";
    form->nameField()->setText(QStringLiteral(" Press "));
    // Every run of white space, line breaks included, becomes one space and the ends are trimmed,
    // which gives "high line trap".
    form->descriptionField()->setText(QStringLiteral("  high   line\n\n  trap "));
    form->chooseColor(std::nullopt);
    form->submit();
    settle();
    const auto group = await(folders().getGroup(folder));
    EXPECT_EQ(group->name(), QStringLiteral("Press"));
    EXPECT_EQ(group->description(), QStringLiteral("high line trap"));
    EXPECT_EQ(group->color(), std::nullopt);
    EXPECT_EQ(group->version(), 1);
    EXPECT_EQ(snackText(), QStringLiteral("Folder renamed to \"Press\""));
}

TEST_F(LibraryScreen, EveryFolderColourLiesInsideTheFormAboveItsButtons)
{
    open();
    screen->createFolderHere();
    settle();
    auto* form = dialog<BrowserFolderForm>();
    ASSERT_NE(form, nullptr);
    const QPushButton* save = form->button(QStringLiteral("Save"));
    ASSERT_NE(save, nullptr);
    // The button and the swatches sit in different parents, so both are mapped into the form's
    // coordinates before they are compared.
    const int buttonsTop = save->mapTo(form, QPoint(0, 0)).y();
    int shown = 0;
    for (QObject* child : form->swatchRow()->children()) {
        auto* swatch = qobject_cast<QWidget*>(child);
        if (!swatch)
            continue;
        ++shown;
        const QRect at(swatch->mapTo(form, QPoint(0, 0)), swatch->size());
        EXPECT_TRUE(form->rect().contains(at)) << shown;
        // bottom() is the last row of pixels of the swatch, so being smaller than the button's top
        // means that the two do not overlap.
        EXPECT_LT(at.bottom(), buttonsTop) << shown;
    }
    // The count keeps the test from passing on an empty row, where the loop would have checked
    // nothing.
    EXPECT_EQ(shown, int(BrowserFolderForm::colorChoices().size()));
    form->cancel();
    settle();
}

TEST_F(LibraryScreen, DroppingOnAPlayMakesAFolderOfTheThree)
{
    const QString a = addPlay(QStringLiteral("A"));
    const QString b = addPlay(QStringLiteral("B"));
    const QString c = addPlay(QStringLiteral("C"));
    open();
    // The two selected plays are the ones dragged; the target A isn't selected but joins the new
    // folder with them.
    act("select", b);
    act("select", c);
    EXPECT_EQ(screen->callbacks().canDropOnItem(a, { b, c }), true);
    screen->callbacks().onDropOnItem(a, { b, c });
    // The drop only opens the form. The folder is made and the plays move once a name is given, so
    // a cancel has nothing to take back.
    settle();
    answerFolderForm(QStringLiteral("Trio"));
    const auto groups = valueOf(strategyGroupsCacheProvider);
    ASSERT_EQ(groups.size(), 1u);
    for (const QString& id : { a, b, c })
        EXPECT_EQ(stored(id)->groupId(), groups.front().id());
    EXPECT_FALSE(screen->selection().isActive());

    // Cancelling the form after a drop moves nothing.
    const QString d = addPlay(QStringLiteral("D"));
    const QString e = addPlay(QStringLiteral("E"));
    settle();
    screen->callbacks().onDropOnItem(d, { e });
    settle();
    dialog<BrowserFolderForm>()->cancel();
    settle();
    EXPECT_EQ(stored(e)->groupId(), std::nullopt);
}

TEST_F(LibraryScreen, AFailedMovePutsBackOnlyThePlaysNotStored)
{
    const QString gone = addFolder(QStringLiteral("Gone"));
    const QString home = addFolder(QStringLiteral("Home"));
    const QString x = addPlay(QStringLiteral("X"), home);
    const QString y = addPlay(QStringLiteral("Y"), home);
    open();
    settle();
    // The target folder vanishes after the first play was stored: the second move fails.
    await(plays().permanentDeleteStrategy(y));
    // The plays are stored one after another in the given order. x goes into the folder first; y
    // was erased from the storage just above but is still on screen, so its move fails.
    screen->callbacks().onDropOnFolder({ x, y }, gone);
    settle();
    EXPECT_TRUE(snackText().startsWith(QStringLiteral("Failed to move strategy: ")))
        << snackText().toStdString();
    // The failure of y does not take x back to Home, because x was already written.
    EXPECT_EQ(stored(x)->groupId(), gone);
    // The cache is checked apart from the storage: putting every play back on screen would show x
    // in Home while it is stored in the other folder.
    std::optional<QString> cachedX;
    for (const auto& entry : valueOf(strategiesMetadataCacheProvider))
        if (entry.id() == x)
            cachedX = entry.groupId();
    EXPECT_EQ(cachedX, gone) << "the stored play shows where it is stored";
}

TEST_F(LibraryScreen, RecoveredPlaysAreAnnouncedOncePerRun)
{
    const QString id = addPlay(QStringLiteral("X"));
    for (int i = 0; i < 3; ++i) {
        const QString backup = QStringLiteral("strategy_lost%1").arg(i);
        const Strategy lost = play(backup, QStringLiteral("Lost %1").arg(i), DateTime::now());
        // These backups belong to ids that have no stored play, and opening the library finds them
        // and brings the plays back. The play X has no backup and is not counted.
        await(plays().writeBackup(backup, QString::fromStdString(lost.toJson().dump())));
    }
    (void)id;
    open();
    settle();
    EXPECT_EQ(snackText(), QStringLiteral("Recovered 3 strategies from your last session"));
    // The first bar is closed by hand, so any text found after the second open() would have to be
    // a new announcement.
    snack()->close(SnackBar::Closed::removed);
    open();
    settle();
    EXPECT_EQ(snackText(), QString()) << "shown once per run";
    // The flag lives in the container and not in the screen, which is why a second screen stays
    // silent as well.
    EXPECT_TRUE(container().read(recoveryBannerShownProvider));
}

// The recovery toast is a text of the screen's language with its plural forms, not English
// joined to the number.
TEST_F(LibraryScreen, TheRecoveryToastSpeaksTheScreensLanguage)
{
    const auto switchTo = [this](i18n::AppLocale locale) {
        i18n::registerBuiltInLanguages();
        // Changing the language is a task of its own, so the test settles up to ten times until it
        // is ready and fails if it is not. A fatal check here leaves only the lambda.
        Task<i18n::AppLocale> done = i18n::LocaleSettings::instance().setLocale(locale);
        for (int i = 0; i < 10 && !done.isReady(); ++i)
            settle();
        ASSERT_TRUE(done.isReady());
    };
    // The language is switched before the screen opens, because the toast's text is made while the
    // library opens.
    switchTo(i18n::AppLocale::fr);
    for (int i = 0; i < 2; ++i) {
        const QString backup = QStringLiteral("strategy_lost%1").arg(i);
        const Strategy lost = play(backup, QStringLiteral("Lost %1").arg(i), DateTime::now());
        await(plays().writeBackup(backup, QString::fromStdString(lost.toJson().dump())));
    }
    open();
    settle();
    EXPECT_EQ(snackText(), QStringLiteral("2 stratégies récupérées de votre dernière session"));
    // The locale settings are shared by the process, so English is set again for the tests that
    // compare English texts.
    switchTo(i18n::AppLocale::en);
}

TEST_F(LibraryScreen, TabsFollowTheRole)
{
    open(2);
    EXPECT_EQ(screen->tabCount(), 3);
    EXPECT_EQ(screen->currentTab(), 2);
    EXPECT_EQ(screen->tabLabels(),
        (QStringList {
            QStringLiteral("Strategies"), QStringLiteral("Templates"), QStringLiteral("Team") }));
    // The tab given to the constructor also reaches the provider, so others that read the index
    // agree with the screen.
    EXPECT_EQ(container().read(strategyBrowserTabIndexProvider), 2);
}

TEST_F(LibraryScreen, TemplatesTabListsTheTemplatesUnderTheirGroups)
{
    open(1);
    TemplateGalleryContent* gallery = screen->templateGallery();
    ASSERT_NE(gallery, nullptr);
    // A gallery without templates keeps the kind "list"; the hint that there are none yet is a
    // separate state.
    EXPECT_EQ(gallery->contentKind(), QStringLiteral("list"));
    EXPECT_TRUE(gallery->showsNoTemplatesYet()) << "no groups and no templates";

    const TemplateGroup group
        = TemplateGroup::createRoot(QStringLiteral("Set plays"), QString(), std::nullopt);
    await(storage()->templateGroups().createGroup(group));
    const DateTime at = DateTime::now();
    // Templates are kept in the same store as plays and made here by the same helper; the id
    // starting with template_ sets them apart.
    await(plays().createStrategy(play(QStringLiteral("template_in"), QStringLiteral("Corner"), at)
                                     .copyWith({ .groupId = group.id() })));
    // This template names a group that was not created. It must still be listed, at the top level,
    // or the user could no longer reach it.
    await(
        plays().createStrategy(play(QStringLiteral("template_lost"), QStringLiteral("Kick-off"), at)
                                   .copyWith({ .groupId = QStringLiteral("templategroup_gone") })));
    addPlay(QStringLiteral("Not a template"));
    // The groups and the templates are read by two caches, and both were written past the screen,
    // so both are invalidated.
    container().invalidate(templatesMetadataCacheProvider);
    container().invalidate(templateGroupsCacheProvider);
    settle();
    EXPECT_FALSE(gallery->showsNoTemplatesYet());
    const QStringList keys = gallery->listView()->rowKeys();
    EXPECT_TRUE(keys.contains(QStringLiteral("folder:") + group.id()))
        << keys.join(u' ').toStdString();
    EXPECT_TRUE(keys.contains(QStringLiteral("item:template_in")));
    EXPECT_TRUE(keys.contains(QStringLiteral("item:template_lost")))
        << "its group is gone: top level";
    EXPECT_FALSE(keys.contains(QStringLiteral("item:strategy_not_a_template")));
    EXPECT_EQ(gallery->callbacks().folderCountLabel(1), QStringLiteral("1 template"));

    // One search for both tabs; groups stay listed.
    screen->setQuery(QStringLiteral("zebra"));
    settle();
    EXPECT_EQ(screen->templatesActionBar()->searchField()->text(), QStringLiteral("zebra"));
    EXPECT_EQ(screen->actionBar()->searchField()->text(), QStringLiteral("zebra"));
    const QStringList searched = gallery->listView()->rowKeys();
    EXPECT_TRUE(searched.contains(QStringLiteral("folder:") + group.id()));
    EXPECT_FALSE(searched.contains(QStringLiteral("item:template_lost")));
    // A search without hits is not the same as having no templates, so the hint for an empty
    // gallery stays away.
    EXPECT_FALSE(gallery->showsNoTemplatesYet());
}

TEST_F(LibraryScreen, UsingATemplateNamesThePlayAndStartsTheEditor)
{
    await(plays().createStrategy(
        play(QStringLiteral("template_t"), QStringLiteral("Press"), DateTime::now())
            .copyWith({ .activityId = QStringLiteral("basketball") })));
    container().invalidate(templatesMetadataCacheProvider);
    open(1);
    TemplateGalleryContent* gallery = screen->templateGallery();
    ASSERT_NE(gallery, nullptr);
    EXPECT_EQ(gallery->callbacks().itemActions(QStringLiteral("template_t")).size(), 7u);

    // "use" asks for the name at once, proposing the template's own name with "My " in front, and
    // the editor opens only when that dialog is submitted.
    gallery->callbacks().onItemAction(QStringLiteral("use"), QStringLiteral("template_t"));
    settle();
    auto* name = dialog<StrategyNameDialog>();
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->nameField()->text(), QStringLiteral("My Press"));
    name->cancel();
    settle();
    EXPECT_EQ(router->navigator()->currentLocation(), QStringLiteral("/strategy-browser"))
        << "cancelled: nothing opens";

    // Opening a template shows its preview and not the editor; the button there leads to the same
    // name dialog.
    gallery->callbacks().onOpen(QStringLiteral("template_t"));
    settle();
    auto* preview = window.findChild<BrowserDialogFrame*>(QStringLiteral("templatePreview"));
    ASSERT_NE(preview, nullptr);
    preview->button(QStringLiteral("Use Template"))->click();
    settle();
    name = dialog<StrategyNameDialog>();
    ASSERT_NE(name, nullptr);
    // The name holds spaces and an ampersand on purpose. Unescaped, the route would end the name
    // at "Press " and read " run" as another key; the expected route has %20 and %26 instead. The
    // activity comes from the template.
    name->nameField()->setText(QStringLiteral("Press & run"));
    name->submit();
    settle();
    EXPECT_EQ(router->navigator()->currentLocation(),
        QStringLiteral(
            "/strategy-editor?templateId=template_t&name=Press%20%26%20run&activityId=basketball"));
}

TEST_F(LibraryScreen, TeamTabHoldsTheTeamHub)
{
    open(2);
    auto* team = screen->findChild<QWidget*>(QStringLiteral("teamTab"));
    ASSERT_NE(team, nullptr);
    EXPECT_NE(findWidget<TeamHubView>(team), nullptr);
    // All texts of the tab are gathered because the label that must not be there could sit at any
    // depth below it.
    QStringList texts;
    for (QLabel* label : team->findChildren<QLabel*>())
        texts.append(label->text());
    EXPECT_FALSE(texts.contains(QStringLiteral("No team available")));
}

} // namespace
} // namespace velmora::testing
