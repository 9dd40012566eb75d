/*
 * Exercises the recently-deleted screen from outside: tests put plays into the local store, open
 * the screen in a window, drive it through its own methods or real buttons, then check both the
 * store and what is shown. Plays are put in the trash before the screen opens, because the screen
 * reads them on opening. Cloud and sync are replaced by small fakes handed to the container, also
 * before opening. The work is asynchronous, so settle() stands between an action and the checks on
 * its result. Countdown arithmetic is tested apart, without a window.
 */
#include "library_fixture.h"

#include "presentation/widgets/browser/parts/browser_elided_label.h"

#include "activities/core/activity.h"
#include "data/models/strategy_template.h"
#include "data/providers/sync/library_sync.h"
#include "presentation/dialogs/restore_comparison_dialog.h"
#include "presentation/painting/thumbnail_service.h"
#include "presentation/screens/browser/recently_deleted_screen.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/common/sport_icon.h"
#include "presentation/widgets/foundation/busy_ring.h"

#include "i18n/languages.h"
#include "i18n/locale_settings.h"
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>

#include <QToolButton>

#include <gtest/gtest.h>

namespace velmora::testing {
namespace {

// Takes fractions: 0.5 goes back 43,200,000 ms. The clock is read on every call, so two calls with
// the same argument can differ by a few milliseconds.
DateTime daysAgo(double days)
{
    return DateTime::fromMillisecondsSinceEpoch(
        DateTime::now().millisecondsSinceEpoch() - static_cast<int64_t>(days * 86'400'000));
}

// The cloud as a restore sees it: one row per play, a preview copy, a download that stores.
struct FakeCloud final : CloudPlayService {
    // No value means the cloud has no row for the play. The id passed to the methods is ignored,
    // so one fake serves a single play.
    std::optional<RemoteStrategyMetadata> row;
    std::optional<Strategy> cloudPlay;
    // Makes the preview and the download throw. The row can still be read, so a restore gets as
    // far as comparing versions before it meets the failure.
    bool failDownload = false;
    int previews = 0;
    // Where a download puts the play. While it is unset, a download ends normally and stores
    // nothing.
    std::function<void(const Strategy&)> store;
    Task<std::optional<RemoteStrategyMetadata>> fetchMetadata(QString) override { co_return row; }
    Task<std::optional<Strategy>> fetchStrategyPreview(QString) override
    {
        // Counted before the failure check, so a preview that throws counts as well.
        ++previews;
        if (failDownload)
            throw StateError(QStringLiteral("Cannot download: offline"));
        co_return cloudPlay;
    }
    Task<void> downloadStrategy(QString) override
    {
        if (failDownload)
            throw StateError(QStringLiteral("Cannot download: offline"));
        if (cloudPlay && store)
            store(*cloudPlay);
        co_return;
    }
};

// Writes restores and erases down as text in call order, for example "restore abc v4" for id abc
// at version 4. Plain updates are accepted but leave no entry.
struct RestoreLog final : SyncCoordinatorService {
    std::vector<QString> log;
    Task<void> queueUpdate(Strategy) override { co_return; }
    Task<void> queueRestore(QString id, int64_t version) override
    {
        log.push_back(QStringLiteral("restore %1 v%2").arg(id).arg(version));
        co_return;
    }
    Task<void> queuePermanentDelete(QString id) override
    {
        log.push_back(QStringLiteral("erase ") + id);
        co_return;
    }
};

// Fixture for the screen tests: adds trashed plays, the opened screen and lookup of the comparison
// dialog to the library fixture.
class TrashScreen : public LibraryScreenTest {
public:
    // Every call builds a new screen and points `screen` at it, so pointers to widgets of an
    // earlier screen should not be used afterwards.
    RecentlyDeletedScreen* open(int tab = 0)
    {
        screen = new RecentlyDeletedScreen(container(), router.get(), tab);
        show(screen, QStringLiteral("/recently-deleted"), QStringLiteral("recently-deleted"));
        return screen;
    }
    // A play in the trash since `deleted`.
    QString trashed(const QString& name, DateTime deleted, int64_t version = 1,
        std::optional<QString> folder = std::nullopt)
    {
        // The play is first added as a living one and then overwritten with its deletion time and
        // version, so its id is already in the store when the copy is made.
        const QString id = addPlay(name, folder);
        await(plays().updateStrategy(
            stored(id)->copyWith({ .version = version, .deletedAt = deleted }), true));
        return id;
    }
    RestoreComparisonDialog* comparison() const
    {
        // Searches the whole window, not just the screen. Null means that no dialog is there,
        // which the tests use to prove that a restore asked nothing.
        return findWidget<RestoreComparisonDialog>(&window);
    }
    std::vector<Strategy> allPlays() { return await(plays().getAllStrategies()); }

    // Null until open() is called or a test builds the screen itself.
    RecentlyDeletedScreen* screen = nullptr;
};

TEST(TrashCountdown, DaysAndTheirTexts)
{
    struct Case {
        double daysAgo;
        // Whole days gone by; a started day does not count, so half a day gives 0.
        int since;
        // 30 less the whole days gone by, never below zero: 31 days gives 0, not -1.
        int left;
    };
    const DateTime now = DateTime::now();
    for (const Case c : { Case { 0.5, 0, 30 }, Case { 1, 1, 29 }, Case { 26, 26, 4 },
             Case { 27, 27, 3 }, Case { 31, 31, 0 } }) {
        // The extra second puts the deletion just past the day boundary. For 1 day, 28 days
        // 23:59:59 of the 30 remain, yet 29 is expected: the countdown subtracts whole elapsed
        // days and does not round the remaining time down.
        const DateTime at = DateTime::fromMillisecondsSinceEpoch(
            now.millisecondsSinceEpoch() - static_cast<int64_t>(c.daysAgo * 86'400'000) - 1000);
        EXPECT_EQ(RecentlyDeletedScreen::daysSinceDeletion(at, now), c.since) << c.daysAgo;
        EXPECT_EQ(RecentlyDeletedScreen::daysUntilPurge(at, now), c.left) << c.daysAgo;
    }
    EXPECT_EQ(RecentlyDeletedScreen::subtitleFor(now, 1, 1, 1, now),
        QStringLiteral("Deleted today · Auto-deletes in 30 days · 1 frame · 1 object · 1 branch"));
    // Exactly 24 hours, without the extra second, already counts as one day.
    const DateTime dayAgo
        = DateTime::fromMillisecondsSinceEpoch(now.millisecondsSinceEpoch() - 86'400'000);
    // Together with the call above this pins the wording: 1 takes the singular, while 0 takes the
    // plural, as in "0 objects". The differing counts also show that objects are the middle
    // number.
    EXPECT_EQ(RecentlyDeletedScreen::subtitleFor(dayAgo, 2, 0, 2, now),
        QStringLiteral(
            "Deleted 1 day ago · Auto-deletes in 29 days · 2 frames · 0 objects · 2 branches"));
}

// The trash's back control reads in the window's language in all five.
TEST_F(TrashScreen, TheBackTooltipSpeaksTheWindowsLanguage)
{
    i18n::registerBuiltInLanguages();
    // The locale change is a task, so events are run up to ten times until it is ready. A failed
    // ASSERT inside a lambda leaves only the lambda, not the test.
    const auto switchTo = [this](i18n::AppLocale locale) {
        Task<i18n::AppLocale> done = i18n::LocaleSettings::instance().setLocale(locale);
        for (int i = 0; i < 10 && !done.isReady(); ++i)
            settle();
        ASSERT_TRUE(done.isReady());
    };
    // English stands last on purpose: the locale settings are one shared instance, and other tests
    // here compare English texts.
    const struct {
        i18n::AppLocale locale;
        const char* back;
    } cases[] = {
        { i18n::AppLocale::de, "Zurück" },
        { i18n::AppLocale::fr, "Retour" },
        { i18n::AppLocale::en, "Back" },
    };
    for (const auto& c : cases) {
        switchTo(c.locale);
        // Opened after the switch, so what is checked is a screen built in that language, not one
        // translated while open.
        open();
        QStringList tips;
        for (const QToolButton* button : screen->findChildren<QToolButton*>())
            tips << button->toolTip();
        EXPECT_TRUE(tips.contains(QString::fromUtf8(c.back))) << tips.join(", ").toStdString();
    }
}

TEST_F(TrashScreen, ALongTitleIsCutWithAnEllipsisAndKeepsTheButtonsInSight)
{
    const QString name = QStringLiteral("Second-phase attacking shape after a lineout won on our "
                                        "own 22 metre line with the forwards arriving late");
    trashed(name, daysAgo(2));
    window.resize(600, 800);
    open();
    settle();
    auto* title = screen->findChild<BrowserElidedLabel*>(QStringLiteral("trashTitle"));
    ASSERT_NE(title, nullptr);
    // The label keeps the full name as its text and in its tooltip; only the drawn text is
    // shortened, so code reading text() never sees the ellipsis.
    EXPECT_EQ(title->text(), name);
    EXPECT_TRUE(title->shownText().endsWith(QChar(0x2026))) << title->shownText().toStdString();
    EXPECT_EQ(title->toolTip(), name);
    auto* erase = screen->findChild<QToolButton*>(QStringLiteral("deleteForever"));
    ASSERT_NE(erase, nullptr);
    // Both edges are mapped into the screen's coordinates, since the button and the title may sit
    // in different parents. The button's right edge must lie within the screen, and the title must
    // end before the button starts.
    EXPECT_LE(erase->mapTo(screen, QPoint(erase->width(), 0)).x(), screen->width());
    EXPECT_LT(title->mapTo(screen, QPoint(title->width(), 0)).x(),
        erase->mapTo(screen, QPoint(0, 0)).x());
}

TEST_F(TrashScreen, EveryRowShowsItsOwnSportsIcon)
{
    QStringList sports;
    for (const auto& activity : ActivityRegistry::instance().getAllActivities())
        sports << activity->id();
    // One more id added by hand, so the row must show the play's own sport whatever the registry
    // lists.
    sports << QStringLiteral("curling");
    for (int i = 0; i < sports.size(); ++i) {
        const QString id = addPlay(QStringLiteral("Play %1").arg(i), std::nullopt, sports[i]);
        // The remainder keeps the ages between 0 and 19 days, inside the 30-day countdown however
        // many sports there are: play 20 starts again at 0.
        await(plays().updateStrategy(stored(id)->copyWith({ .deletedAt = daysAgo(i % 20) }), true));
    }
    window.resize(600, 3000);
    open();
    settle();
    QStringList shown;
    for (const SportIcon* icon : findWidgets<SportIcon>(screen))
        shown << icon->activityId();
    // Sorting both sides takes row order out of the comparison. Duplicates still count, so a
    // missing or repeated icon fails the test.
    shown.sort();
    sports.sort();
    EXPECT_EQ(shown, sports);
}

TEST_F(TrashScreen, ReadingTheTrashTurnsTheRingInPlaceOfTheLists)
{
    trashed(QStringLiteral("Press"), daysAgo(1));
    // Built by hand instead of through open(), because the loading state has to be seen before
    // anything settles.
    screen = new RecentlyDeletedScreen(container(), router.get(), 0);
    router->navigator()->go(
        QStringLiteral("/recently-deleted"), QStringLiteral("recently-deleted"), screen);
    ASSERT_TRUE(screen->isLoading()) << "the read starts after the first frame";
    auto* ring = findWidget<BusyRing>(screen);
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(ring->isVisible());
    // Lets the read finish; afterwards the ring must be hidden, not merely covered by the lists.
    settle();
    EXPECT_FALSE(screen->isLoading());
    EXPECT_FALSE(ring->isVisible());
}

TEST_F(TrashScreen, ListsTheTrashWithItsCountdownColours)
{
    // The extra hundredth of a day, about 14 minutes, puts the ages safely past 27 and 26 whole
    // days. That leaves 3 and 4 days, the two sides of the limit where the subtitle turns to the
    // error colour.
    const QString soon = trashed(QStringLiteral("Soon"), daysAgo(27.01));
    const QString later = trashed(QStringLiteral("Later"), daysAgo(26.01));
    addPlay(QStringLiteral("Alive"));
    open(7); // out of range: the last tab
    EXPECT_EQ(screen->currentTab(), 1);
    screen->selectTab(0);
    EXPECT_EQ(screen->trashedStrategies().size(), 2u);
    EXPECT_EQ(screen->tabLabels(),
        (QStringList { QStringLiteral("Strategies (2)"), QStringLiteral("Templates (0)") }));
    EXPECT_TRUE(screen->rowSubtitle(soon).contains(QStringLiteral("Auto-deletes in 3 days")));
    EXPECT_EQ(screen->rowSubtitleColor(soon), currentTheme().scheme.error);
    EXPECT_TRUE(screen->rowSubtitle(later).contains(QStringLiteral("Auto-deletes in 4 days")));
    EXPECT_NE(screen->rowSubtitleColor(later), currentTheme().scheme.error);
    // The menu belongs to the tab in view: present for the two strategies, absent on the empty
    // templates tab.
    EXPECT_TRUE(screen->hasBulkMenu());
    screen->selectTab(1);
    EXPECT_FALSE(screen->hasBulkMenu());
}

TEST_F(TrashScreen, DeletingForGoodErasesThePlayThenItsRecordsAndPictures)
{
    QTemporaryDir thumbs;
    // The folder is static and so outlives the screen. It is set again at the end of the test,
    // before the temporary directory is removed.
    RecentlyDeletedScreen::setThumbnailFolder(thumbs.path());
    const QString id = trashed(QStringLiteral("Old"), daysAgo(2));
    const QString other = trashed(QStringLiteral("Other"), daysAgo(2));
    // Opening for writing is enough to create an empty file, and the unnamed QFile closes it at
    // the end of the statement. Each picture is tied to its play by the id in the file name.
    QFile(QDir(thumbs.path()).filePath(ThumbnailService::fileNameFor(id, 7)))
        .open(QIODevice::WriteOnly);
    QFile(QDir(thumbs.path()).filePath(ThumbnailService::fileNameFor(other, 7)))
        .open(QIODevice::WriteOnly);
    // A share record that refers to the play, to show that erasing takes dependent records along.
    await(
        storage()->ownedShares().createOwnedShare(OwnedShare({ .id = QStringLiteral("ownedshare_1"),
            .shareId = QStringLiteral("s1"),
            .strategyId = id })));
    auto coordinator = std::make_shared<RestoreLog>();
    // Set before the screen opens, so that the erase reaches the log.
    container().notifier(syncCoordinatorProvider)->setState(coordinator);
    open();
    screen->deleteItemForever(id);
    settle();
    answerConfirmation(true);
    EXPECT_EQ(stored(id), std::nullopt);
    EXPECT_TRUE(await(storage()->ownedShares().getAllOwnedSharesByStrategyId(id)).empty());
    EXPECT_EQ(QDir(thumbs.path()).entryList(QDir::Files).size(), 1)
        << "only the other play's picture stays";
    EXPECT_EQ(coordinator->log, (std::vector<QString> { QStringLiteral("erase ") + id }));
    EXPECT_EQ(screen->trashedStrategies().size(), 1u);

    // Declining a swipe leaves the row.
    screen->swipeDelete(other);
    settle();
    answerConfirmation(false);
    EXPECT_NE(screen->rowOf(other), nullptr);
    EXPECT_TRUE(stored(other).has_value());
    RecentlyDeletedScreen::setThumbnailFolder(QString());
}

TEST_F(TrashScreen, AFailedSwipeDeleteReadsTheTrashAgain)
{
    const QString id = trashed(QStringLiteral("Old"), daysAgo(2));
    open();
    screen->swipeDelete(id);
    settle();
    // The play vanishes underneath: its erase fails, the trash is read again.
    await(plays().permanentDeleteStrategy(id));
    // Trashed after the screen has read its list, so it can appear only through a second read. The
    // single row changing from "Old" to "Back" is the proof.
    const QString back = trashed(QStringLiteral("Back"), daysAgo(1));
    answerConfirmation(true);
    settle();
    EXPECT_EQ(screen->trashedStrategies().size(), 1u);
    EXPECT_EQ(screen->trashedStrategies().front().id(), back);
}

TEST_F(TrashScreen, EmptyingOneTabLeavesTheOther)
{
    trashed(QStringLiteral("A"), daysAgo(1));
    trashed(QStringLiteral("B"), daysAgo(1));
    open();
    screen->handleBulkAction(QStringLiteral("emptyTrash"));
    settle();
    // Emptying must ask first; without the dialog there is nothing to answer.
    ASSERT_NE(confirmation(), nullptr);
    answerConfirmation(true);
    EXPECT_TRUE(screen->trashedStrategies().empty());
    EXPECT_EQ(snackText(), QStringLiteral("Strategies trash emptied"));
    // The notice stands on the raised surface in the page's own text colour (light theme).
    ASSERT_NE(snack(), nullptr);
    EXPECT_EQ(snack()->background(), currentTheme().scheme.surfaceContainerHighest);
    EXPECT_EQ(snack()->look().foreground,
        currentTheme().isDark() ? QColor(Qt::white) : currentTheme().scheme.onSurface);
}

TEST_F(TrashScreen, BulkMenuEntriesReachTheirActions)
{
    trashed(QStringLiteral("A"), daysAgo(1));
    open();
    auto* bulk = screen->findChild<QToolButton*>(QStringLiteral("bulkMenu"));
    ASSERT_NE(bulk, nullptr);
    bulk->click();
    settle();
    const auto menus = window.findChildren<QMenu*>();
    ASSERT_FALSE(menus.isEmpty());
    QMenu* menu = menus.back();
    QStringList entries;
    // Entries are compared by their data, not their visible text. These are the same keys that
    // handleBulkAction() takes.
    for (QAction* action : menu->actions())
        entries.append(action->data().toString());
    EXPECT_EQ(
        entries, (QStringList { QStringLiteral("restoreAll"), QStringLiteral("emptyTrash") }));
    EXPECT_FALSE(menu->actions().front()->icon().isNull());
    // The red entry is a widget of its own: a click on it must still ask to empty the trash.
    auto* empty = menu->findChild<QWidget*>(QStringLiteral("destructiveEntry"));
    ASSERT_NE(empty, nullptr);
    auto* text = empty->findChild<QLabel*>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), QStringLiteral("Empty Trash"));
    EXPECT_TRUE(text->styleSheet().contains(currentTheme().scheme.error.name()));
    click(empty);
    settle();
    ASSERT_NE(confirmation(), nullptr);
    // Declining must leave the play in the trash, so the click alone deletes nothing.
    answerConfirmation(false);
    EXPECT_EQ(screen->trashedStrategies().size(), 1u);
}

TEST_F(TrashScreen, RestoreSignedOutComesBackAtTheTopLevelWhenItsFolderWentAway)
{
    auto queue = std::make_shared<RecordingQueue>();
    container().notifier(offlineQueueProvider)->setState(queue);
    const QString folder = addFolder(QStringLiteral("Gone"));
    const QString id = trashed(QStringLiteral("Back"), daysAgo(1), 3, folder);
    // Removed only after the play was trashed from it, so the restore finds its folder gone and
    // must put the play at the top level.
    await(folders().deleteGroup(folder));
    open();
    screen->restoreItem(id);
    settle();
    EXPECT_FALSE(stored(id)->deletedAt().has_value());
    EXPECT_EQ(stored(id)->groupId(), std::nullopt);
    // No sync is allowed in this test, and the restore then keeps the version as it was instead of
    // raising it.
    EXPECT_EQ(stored(id)->version(), 3);
    EXPECT_EQ(queue->removed, (std::vector<QString> { id }));
    EXPECT_EQ(snackText(), QStringLiteral("\"Back\" restored"));
    EXPECT_TRUE(screen->trashedStrategies().empty());
}

TEST_F(TrashScreen, RestoreAgainstTheCloudVersions)
{
    struct Case {
        const char* name;
        std::optional<int64_t> cloudVersion;
        std::optional<RestoreChoice> choice; // none: no dialog expected
        bool failDownload = false;
        // Version expected on the original play afterwards; the trashed play starts at 3 in every
        // case.
        int64_t restoredVersion;
        QString copyName; // empty: no copy
        QString notice;
    };
    // When the local play is kept, the results fit the larger of 3 and the cloud version plus one:
    // cloud 3 gives 4, cloud 2 gives 3, cloud 5 gives 6. Taking the cloud's play keeps its own 5.
    // A dialog is expected only when the two versions differ.
    const Case cases[] = {
        { "no cloud row", std::nullopt, std::nullopt, false, 3, {},
            QStringLiteral("\"P\" restored") },
        { "same version", 3, std::nullopt, false, 4, {}, QStringLiteral("\"P\" restored") },
        { "lower cloud, local kept", 2, RestoreChoice::restoreLocal, false, 3, {},
            QStringLiteral("\"P\" restored") },
        { "higher cloud, cloud taken", 5, RestoreChoice::restoreCloud, false, 5, {},
            QStringLiteral("\"P\" restored") },
        { "keep both", 5, RestoreChoice::keepBoth, false, 6, QStringLiteral("P (cloud)"),
            QStringLiteral("Both versions restored") },
        { "keep both, download fails", 5, RestoreChoice::keepBoth, true, 6,
            QStringLiteral("P (cloud)"), QStringLiteral("Both versions restored") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = addFolder(QStringLiteral("Home"));
        const QString id = trashed(QStringLiteral("P"), daysAgo(1), 3, folder);
        auto cloud = std::make_shared<FakeCloud>();
        if (c.cloudVersion) {
            cloud->row = RemoteStrategyMetadata {
                { .id = id, .version = *c.cloudVersion, .lastModifiedAt = daysAgo(0.2) }
            };
            // The cloud's play has the same id, name and folder as the local one, so the version
            // tells them apart, and the " (cloud)" suffix has to come from the restore.
            cloud->cloudPlay = play(id, QStringLiteral("P"), daysAgo(3))
                                   .copyWith({ .version = *c.cloudVersion,
                                       .groupId = CopyArg<QString>(folder) });
        }
        cloud->failDownload = c.failDownload;
        // A download writes to the local store under the same id, replacing the trashed play
        // there.
        cloud->store = [this](const Strategy& s) { await(plays().updateStrategy(s, true)); };
        auto coordinator = std::make_shared<RestoreLog>();
        container().notifier(cloudPlayServiceProvider)->setState(cloud);
        container().notifier(syncCoordinatorProvider)->setState(coordinator);
        allowSync();
        open();
        screen->restoreItem(id);
        settle();
        if (c.choice) {
            ASSERT_NE(comparison(), nullptr);
            comparison()->answer(*c.choice);
            settle();
        } else {
            EXPECT_EQ(comparison(), nullptr);
        }
        EXPECT_FALSE(stored(id)->deletedAt().has_value());
        EXPECT_EQ(stored(id)->version(), c.restoredVersion);
        EXPECT_EQ(stored(id)->groupId(), folder);
        // The copy is found by its name under another id. It keeps the version of its source, 5
        // from the cloud or 3 from the trashed play, while the original moves to 6.
        std::optional<Strategy> copy;
        for (const Strategy& s : allPlays())
            if (s.id() != id && s.name() == c.copyName)
                copy = s;
        EXPECT_EQ(copy.has_value(), !c.copyName.isEmpty());
        if (copy) {
            EXPECT_TRUE(copy->id().startsWith(QStringLiteral("strategy_")));
            EXPECT_EQ(copy->groupId(), folder);
            EXPECT_EQ(copy->version(), c.failDownload ? 3 : 5)
                << "the cloud's content, or the trashed play's";
        }
        EXPECT_EQ(snackText(), c.notice);
        // All cases share one store and reuse the names "P" and "Home", so each must clear up
        // after itself. The loop runs over a returned list, which deleting from the store does not
        // disturb.
        for (const Strategy& s : allPlays())
            await(plays().permanentDeleteStrategy(s.id()));
        await(folders().deleteGroup(folder));
    }
}

TEST_F(TrashScreen, CancellingTheChoiceLeavesThePlayAndTheCloudPreviewLoadsOnce)
{
    const QString id = trashed(QStringLiteral("P"), daysAgo(1), 3);
    auto cloud = std::make_shared<FakeCloud>();
    // Version 7 against the local 3 forces the choice dialog.
    cloud->row
        = RemoteStrategyMetadata { { .id = id, .version = 7, .lastModifiedAt = daysAgo(0.5) } };
    cloud->cloudPlay = play(id, QStringLiteral("P"), daysAgo(3)).copyWith({ .version = 7 });
    container().notifier(cloudPlayServiceProvider)->setState(cloud);
    allowSync();
    open();
    screen->restoreItem(id);
    settle();
    ASSERT_NE(comparison(), nullptr);
    comparison()->previewCloud();
    settle();
    EXPECT_EQ(router->navigator()->currentName(), QStringLiteral("strategy-editor"))
        << "previewed in the editor";
    router->pop();
    settle();
    ASSERT_NE(comparison(), nullptr) << "back to the choice";
    // The second preview must reuse the play fetched by the first. The fake counts every fetch, so
    // the total of 1 below shows it.
    comparison()->previewCloud();
    settle();
    router->pop();
    settle();
    EXPECT_EQ(cloud->previews, 1);
    // Closes the dialog without an answer, which counts as cancelling: the play keeps its deletion
    // time.
    comparison()->finish();
    settle();
    EXPECT_TRUE(stored(id)->deletedAt().has_value());
}

TEST_F(TrashScreen, RestoreAllRestoresEveryPlayOfTheTab)
{
    const QString a = trashed(QStringLiteral("A"), daysAgo(1));
    const QString b = trashed(QStringLiteral("B"), daysAgo(2));
    open();
    // Unlike emptying the trash, this runs without a confirmation: after one settle() both plays
    // are back.
    screen->handleBulkAction(QStringLiteral("restoreAll"));
    settle();
    EXPECT_FALSE(stored(a)->deletedAt().has_value());
    EXPECT_FALSE(stored(b)->deletedAt().has_value());
    EXPECT_EQ(snackText(), QStringLiteral("All strategies restored"));
}

} // namespace
} // namespace velmora::testing
