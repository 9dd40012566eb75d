/*
 * Tests the screen that lists changes waiting to reach the cloud, from the provider that names
 * queued operations to the cards and the sync button. The fixture puts a real offline queue over
 * test storage and swaps in a sync engine that is absent until a test sets one. Tests write to the
 * queue directly and set the connection and sync flags through their providers, then settle the
 * window and compare the texts it shows. The queue doesn't update an open screen by itself, so a
 * reload has to be triggered first.
 */
#include "presentation/screens/library/library_fixture.h"

#include "../../widgets/text_fit.h"
#include "data/providers/network_providers.h"
#include "data/providers/sync/active_sync_engine_provider.h"
#include "data/providers/sync/pending_operations_provider.h"
#include "data/services/sync/offline_queue_service.h"
#include "data/services/sync/sync_engine_service.h"
#include "presentation/screens/sync/pending_changes_screen.h"
#include "presentation/theme/theme_host.h"

#include "core/errors/network_exceptions.h"
#include "support/high_contrast_look.h"

#include <QToolButton>

namespace velmora::testing {
namespace {

// Its manual sync either fails or empties the queue, as a sync that reached the cloud would.
class QueueDrainingEngine final : public SyncEngineService {
public:
    std::shared_ptr<OfflineQueueService> queue;
    std::optional<QString> failWith;
    int manualSyncs = 0;
    // Counts the call before deciding its outcome, so failed attempts are counted too. This is a
    // coroutine, so the exception ends up in the returned task and reaches the caller when it
    // awaits. On success the queue is emptied before the result is given, so a reload that follows
    // finds nothing.
    Task<SyncResult> performManualSync() override
    {
        ++manualSyncs;
        if (failWith)
            throw NetworkException(*failWith);
        Task<void> clearing = queue->clear();
        co_await clearing;
        co_return SyncResult { .success = true };
    }
};

// Ages an operation by moving its queue time back from the current clock: secondsAgo = 50 gives
// now minus 50,000,000 microseconds. That time also decides the place in the list, so callers
// choose the order through it.
SyncOperation operation(const QString& entityId, SyncEntityType kind, SyncOperationType type,
    int64_t secondsAgo, int64_t retries = 0, std::optional<QString> lastError = std::nullopt)
{
    SyncOperation op;
    op.id = entityId + QStringLiteral("_1");
    op.entityId = entityId;
    op.entityType = kind;
    op.type = type;
    op.version = 3;
    op.retryCount = retries;
    op.lastError = std::move(lastError);
    const DateTime now = DateTime::now();
    op.queuedAt = DateTime { now.microsecondsSinceEpoch - secondsAgo * 1'000'000, now.isUtc };
    return op;
}

class PendingChanges : public LibraryScreenTest {
public:
    void SetUp() override
    {
        // Registered before the base class sets up, so that it is in place when the container is
        // built. The lambda reads `engine` at the time the provider is built, so a test can assign
        // one later, but has to invalidate the provider for it to be seen.
        overrideWith(activeSyncEngineProvider.overrideWith([this](state::Ref&) {
            return Task<std::shared_ptr<SyncEngineService>>::ready(engine);
        }));
        LibraryScreenTest::SetUp();
        // Needs the opener the base class has set up. The same queue is then given to the draining
        // engine and to the provider, so that a sync empties the very list the screen reads.
        queue = std::make_shared<OfflineQueueService>(std::make_shared<const BoxOpener>(opener()));
        await(queue->initialize());
        drainer->queue = queue;
        container().notifier(offlineQueueProvider)->setState(queue);
    }
    void TearDown() override
    {
        screen = nullptr;
        // The subscriptions belong to the container, so they are closed before the base class
        // takes it down. The queue is disposed of after that, when no provider can be reading it
        // any more.
        onlineWatch.close();
        syncStatusWatch.close();
        LibraryScreenTest::TearDown();
        await(queue->dispose());
    }
    void enqueue(const SyncOperation& op) { await(queue->enqueue(op)); }
    std::vector<EnrichedPendingOperation> enriched()
    {
        // Watched while it builds: unwatched, the holder would go before its value.
        auto watching = container().listen(
            enrichedPendingOperationsProvider, [](const auto&, const auto&) {});
        // Tests change the queue behind the provider's back, so its earlier value is thrown away
        // to make it read the queue again.
        container().invalidate(enrichedPendingOperationsProvider);
        return valueOf(enrichedPendingOperationsProvider);
    }
    // Sets the flags before creating the screen, so that its first build already shows them. Each
    // call makes a new screen and `screen` points to the latest; with no arguments it is online
    // and idle.
    PendingChangesScreen& open(bool online = true, SyncState state = SyncState::idle)
    {
        // Watched elsewhere in the window (the sync indicator), the flags keep what they are set
        // to; unwatched, they would go after this step and start afresh.
        onlineWatch = container().listen(onlineStatusProvider, [](const auto&, const auto&) {});
        syncStatusWatch = container().listen(syncStatusProvider, [](const auto&, const auto&) {});
        container().notifier(onlineStatusProvider)->setState(online);
        SyncStatus status;
        status.state = state;
        container().notifier(syncStatusProvider)->setState(status);
        screen = new PendingChangesScreen(container());
        show(screen, QStringLiteral("/pending"), QStringLiteral("pending"));
        return *screen;
    }

    std::shared_ptr<OfflineQueueService> queue;
    std::shared_ptr<QueueDrainingEngine> drainer = std::make_shared<QueueDrainingEngine>();
    // Null by default, which stands for having no sync engine at all.
    std::shared_ptr<SyncEngineService> engine;
    PendingChangesScreen* screen = nullptr;
    state::ProviderSubscription<bool> onlineWatch;
    state::ProviderSubscription<SyncStatus> syncStatusWatch;
};

TEST_F(PendingChanges, TheEmptyStateReadsWholeInBothThemesAndAtTheNarrowestWindow)
{
    for (const bool dark : { false, true }) {
        ThemeHost::instance().setTheme(
            dark ? AppTheme::getDarkTheme() : AppTheme::getLightTheme(), false);
        // Every theme is tried at both widths, four screens in all, each opened after the resize
        // so that its first layout is made at that width.
        for (const int width : { 360, 1280 }) {
            SCOPED_TRACE(::testing::Message() << width << (dark ? " dark" : " light"));
            window.resize(width, 640);
            open();
            settle();
            ASSERT_TRUE(screen->isVisible());
            const QStringList cut = cutOrOverlappingTexts(screen);
            EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral("\n")).toStdString();
        }
    }
    // The theme host is shared by the whole process, so the light theme is put back for the tests
    // that follow.
    ThemeHost::instance().setTheme(AppTheme::getLightTheme(), false);
}

TEST_F(PendingChanges, QueuedChangesAreNamedFromTheRolesLibraryInQueueOrder)
{
    const QString kept = addPlay(QStringLiteral("Press high"));
    await(plays().updateStrategy(
        stored(kept)->copyWith({ .description = QStringLiteral("Front three press") }), true));
    const QString folder = addFolder(QStringLiteral("Set pieces"));
    using K = SyncEntityType;
    using T = SyncOperationType;
    // Queued out of order on purpose: the ages are 10, 50, 40, 30, 20 and 15 seconds, and the list
    // must come out oldest first, so this plan, queued first, ends up last.
    enqueue(operation(QStringLiteral("plan_1"), K::teamTrainingPlan, T::create, 10));
    enqueue(operation(kept, K::strategy, T::update, 50));
    enqueue(operation(QStringLiteral("strategy_gone"), K::strategy, T::update, 40));
    enqueue(operation(folder, K::strategyGroup, T::create, 30));
    enqueue(operation(QStringLiteral("receivedshare_x"), K::receivedShare, T::remove, 20));
    enqueue(operation(QStringLiteral("teamstrategy_y"), K::teamStrategy, T::update, 15));
    const std::vector<EnrichedPendingOperation> list = enriched();
    struct Row {
        QString entity;
        QString name;
        std::optional<QString> description;
    };
    // Three ways to a name: a stored play or folder gives its own, a play that can't be found
    // falls back to its id, and the remaining kinds get a fixed label. The folder's description is
    // empty text and not absent, which the comparison keeps apart.
    const std::vector<Row> rows = {
        { kept, QStringLiteral("Press high"), QStringLiteral("Front three press") },
        { QStringLiteral("strategy_gone"), QStringLiteral("strategy_gone"), std::nullopt },
        { folder, QStringLiteral("Set pieces"), QString() },
        { QStringLiteral("receivedshare_x"), QStringLiteral("Received Share"), std::nullopt },
        { QStringLiteral("teamstrategy_y"), QStringLiteral("Team Strategy"), std::nullopt },
        { QStringLiteral("plan_1"), QStringLiteral("Training Plan"), std::nullopt },
    };
    ASSERT_EQ(list.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(list[i].operation.entityId, rows[i].entity) << i;
        EXPECT_EQ(list[i].displayName, rows[i].name) << i;
        EXPECT_EQ(list[i].description, rows[i].description) << i;
    }
}

TEST_F(PendingChanges, TheHeaderCountsAndTheSyncButtonFollowsTheConnection)
{
    open();
    EXPECT_EQ(screen->body(), PendingChangesScreen::Body::empty);
    EXPECT_EQ(screen->bodyTexts(),
        (QStringList { QStringLiteral("All Synced!"),
            QStringLiteral("All your changes have been synced to the cloud.") }));

    enqueue(operation(
        QStringLiteral("strategy_a"), SyncEntityType::strategy, SyncOperationType::create, 5));
    // Writing to the queue doesn't tell the screen, so the reload is asked for here. The two
    // counts cover the singular and the plural of the header.
    screen->refresh();
    settle();
    EXPECT_EQ(screen->body(), PendingChangesScreen::Body::list);
    EXPECT_EQ(screen->bodyTexts(), QStringList { QStringLiteral("1 change pending") });
    enqueue(operation(
        QStringLiteral("strategy_b"), SyncEntityType::strategy, SyncOperationType::update, 4));
    screen->refresh();
    settle();
    EXPECT_EQ(screen->bodyTexts(), QStringList { QStringLiteral("2 changes pending") });
    EXPECT_EQ(screen->tiles().size(), 2u);

    struct Row {
        bool online;
        SyncState state;
        bool enabled;
        const char* tooltip;
        QStringList texts;
    };
    // Run on one open screen, so the button has to follow the flags as they change. It is enabled
    // only when online and idle; syncing disables it even with a connection and adds a second line
    // of text.
    const Row rows[] = {
        { true, SyncState::idle, true, "Sync Now", { QStringLiteral("2 changes pending") } },
        { false, SyncState::idle, false, "Offline", { QStringLiteral("2 changes pending") } },
        { true, SyncState::syncing, false, "Syncing...",
            { QStringLiteral("2 changes pending"), QStringLiteral("Syncing in progress...") } },
    };
    for (const Row& row : rows) {
        container().notifier(onlineStatusProvider)->setState(row.online);
        SyncStatus status;
        status.state = row.state;
        container().notifier(syncStatusProvider)->setState(status);
        settle();
        EXPECT_EQ(screen->syncButton()->isEnabled(), row.enabled) << row.tooltip;
        EXPECT_EQ(screen->syncButton()->toolTip(), QString::fromLatin1(row.tooltip));
        EXPECT_EQ(screen->bodyTexts(), row.texts) << row.tooltip;
        // The spinner exists in every state and is only shown or hidden, so the lookup is expected
        // to find it even while idle.
        EXPECT_EQ(screen->findChild<QWidget*>(QStringLiteral("syncSpinner"))->isVisible(),
            row.state == SyncState::syncing);
    }
}

TEST_F(PendingChanges, AQueueDrainedInTheBackgroundIsReadAgainByF5OrAPull)
{
    for (const char* id : { "strategy_a", "strategy_b" })
        enqueue(operation(
            QString::fromLatin1(id), SyncEntityType::strategy, SyncOperationType::update, 5));
    open();
    settle();
    ASSERT_EQ(screen->bodyTexts(), QStringList { QStringLiteral("2 changes pending") });

    // F5 over a card of the list.
    await(queue->removeForEntity(QStringLiteral("strategy_a"), SyncEntityType::strategy));
    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    // Sent to a card and not to the screen: Qt passes a key press that a widget doesn't accept on
    // to its parents, so F5 has to work wherever the focus is.
    QApplication::sendEvent(screen->tiles().front(), &f5);
    settle();
    EXPECT_EQ(screen->bodyTexts(), QStringList { QStringLiteral("1 change pending") });

    // A pull past the list's top.
    await(queue->clear());
    auto* area = screen->findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    // A positive angle of 120 is one wheel notch upwards. The list is already at its top, so there
    // is nothing to scroll and the turn counts as a pull.
    QWheelEvent pull(QPointF(20, 20), area->viewport()->mapToGlobal(QPointF(20, 20)), QPoint(),
        QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(area->viewport(), &pull);
    settle();
    EXPECT_EQ(screen->body(), PendingChangesScreen::Body::empty);
}

TEST_F(PendingChanges, EachCardShowsItsOperationAgeRetriesAndDetails)
{
    const QString play = addPlay(QStringLiteral("Low block"));
    using K = SyncEntityType;
    using T = SyncOperationType;
    // The factors make 594,720 seconds, or 6.88 days, which is shown as 6 because partial days are
    // dropped. It is the oldest of the five and so becomes the first card.
    enqueue(operation(play, K::strategy, T::update, 59 * 60 * 24 * 7, 0));
    enqueue(operation(QStringLiteral("template_t"), K::templateItem, T::create, 61 * 60, 1,
        QStringLiteral("Server said 500")));
    enqueue(operation(QStringLiteral("group_g"), K::templateGroup, T::remove, 59, 2));
    enqueue(operation(QStringLiteral("strategy_r"), K::strategy, T::restore, 24 * 3600));
    enqueue(operation(QStringLiteral("strategy_p"), K::strategy, T::permanentDelete, 30 * 60));
    open();
    const std::vector<PendingOperationTile*> tiles = screen->tiles();
    ASSERT_EQ(tiles.size(), 5u);
    // Queue order is oldest first, whatever the order they were queued in.
    const QStringList subtitles[] = {
        { QStringLiteral("UPDATE"), QStringLiteral("6 days ago") },
        { QStringLiteral("Restore"), QStringLiteral("1 day ago") },
        { QStringLiteral("CREATE"), QStringLiteral("1 hour ago"), QStringLiteral("1 retry") },
        { QStringLiteral("Delete Forever"), QStringLiteral("30 minutes ago") },
        { QStringLiteral("DELETE"), QStringLiteral("Just now"), QStringLiteral("2 retries") },
    };
    EXPECT_EQ(tiles[0]->item().operation.entityId, play);
    for (std::size_t i = 0; i < tiles.size(); ++i)
        EXPECT_EQ(tiles[i]->subtitleTexts(), subtitles[i]) << i;

    // Third by age, at 3,660 seconds, and the one queued with an error text.
    PendingOperationTile* failed = tiles[2];
    // The queue time comes from the running clock, so the expected text is made with the same
    // formatter; its exact format is checked against fixed dates in a test of its own.
    const QString queued = PendingOperationTile::formatDateTime(failed->item().operation.queuedAt);
    EXPECT_EQ(failed->detailTexts(),
        (QStringList { QStringLiteral("Entity Type: Template"),
            QStringLiteral("Entity ID: template_t"), QStringLiteral("Version: v3"),
            QStringLiteral("Queued: ") + queued, QStringLiteral("Last Error: Server said 500") }));
    EXPECT_NE(failed->findChild<QWidget*>(QStringLiteral("failedMark")), nullptr);
    EXPECT_EQ(tiles[0]->findChild<QWidget*>(QStringLiteral("failedMark")), nullptr);
    // The play has an empty description: no description row.
    EXPECT_EQ(tiles[0]->detailTexts().size(), 4);

    // The details exist from the start and are only hidden, so their texts could be read above
    // while the card was closed.
    QWidget* details = failed->findChild<QWidget*>(QStringLiteral("operationDetails"));
    EXPECT_FALSE(details->isVisible());
    const QPointF at(20, 20);
    // A click is a press and a release on the card; the release carries no held button, as Qt
    // reports it once the button is up.
    QMouseEvent press(QEvent::MouseButtonPress, at, failed->mapToGlobal(at), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, failed->mapToGlobal(at), Qt::LeftButton,
        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(failed, &press);
    QApplication::sendEvent(failed, &release);
    settle();
    EXPECT_TRUE(failed->isExpanded());
    EXPECT_TRUE(details->isVisible());
}

// With high contrast a change's card is outlined as the theme's cards and the divider over its
// details is two thick; the usual themes draw neither outline nor a thick divider.
TEST_F(PendingChanges, TheCardsAreOutlinedAndTheirDividersThickInHighContrastOnly)
{
    enqueue(operation(QStringLiteral("group_g"), SyncEntityType::templateGroup,
        SyncOperationType::remove, 59, 0));
    for (const bool contrast : { false, true }) {
        SCOPED_TRACE(contrast ? "high contrast" : "normal");
        // Has to be in force before open(), so that the cards are built with it, and it ends with
        // each pass, which keeps the two looks apart.
        const ScopedContrast scoped(contrast);
        open();
        const std::vector<PendingOperationTile*> tiles = screen->tiles();
        ASSERT_EQ(tiles.size(), 1u);
        EXPECT_EQ(outlinedAsCard(tiles.front()), contrast);
        EXPECT_EQ(raisedAsCard(tiles.front()), contrast);
        auto* details = tiles.front()->findChild<QWidget*>(QStringLiteral("operationDetails"));
        ASSERT_NE(details, nullptr);
        // The divider is found by its shape, a frame whose height is fixed at two or less. If
        // there is none the value stays 0 and matches neither expected thickness.
        int divider = 0;
        for (QFrame* frame : details->findChildren<QFrame*>())
            if (frame->maximumHeight() <= 2 && frame->minimumHeight() == frame->maximumHeight())
                divider = frame->maximumHeight();
        EXPECT_EQ(divider, contrast ? 2 : 1);
    }
}

// The bar casts the theme's scrolled elevation once the list scrolls under it, eight with high
// contrast.
TEST_F(PendingChanges, TheBarCastsItsShadowOnceTheListScrollsUnderIt)
{
    // Enough cards to make the list taller than the window, since without anything to scroll the
    // bar would never get its shadow.
    for (int i = 0; i < 24; ++i)
        enqueue(operation(QStringLiteral("group_%1").arg(i), SyncEntityType::templateGroup,
            SyncOperationType::remove, 59 + i, 0));
    const ScopedContrast scoped(true);
    open();
    expectBarShadowFollows(screen, screen->findChild<QScrollArea*>());
}

TEST(PendingOperationTexts, AgesAndQueuedTimesFromTheirOwnFields)
{
    // A fixed moment in place of the clock, so the limits between the units can be tested to the
    // second.
    const DateTime now { 1'800'000'000'000'000, true };
    const auto before = [&now](int64_t seconds) {
        return DateTime { now.microsecondsSinceEpoch - seconds * 1'000'000, true };
    };
    // Ages are cut down, not rounded: 3,599 seconds are still 59 minutes and 86,399 are still 23
    // hours, while 60 and 86,400 start the next unit. An age of -30 is a time in the future, as a
    // clock that was set back would give, and reads as just now.
    const std::pair<int64_t, const char*> ages[] = { { -30, "Just now" }, { 59, "Just now" },
        { 60, "1 minute ago" }, { 59 * 60 + 59, "59 minutes ago" }, { 61 * 60, "1 hour ago" },
        { 23 * 3600 + 3599, "23 hours ago" }, { 24 * 3600, "1 day ago" } };
    for (const auto& [seconds, text] : ages)
        EXPECT_EQ(
            PendingOperationTile::formatTimeAgo(before(seconds), now), QString::fromLatin1(text))
            << seconds;
    // Seconds are dropped without rounding, so 07:05:59 stays 07:05. Month, day, hour and minute
    // keep two digits, but the year isn't padded: 0987 becomes 987.
    EXPECT_EQ(PendingOperationTile::formatDateTime(DateTime::parse(u"2026-03-09T07:05:59.000Z")),
        QStringLiteral("2026-03-09 07:05"));
    EXPECT_EQ(PendingOperationTile::formatDateTime(DateTime::parse(u"0987-12-31T23:59:00.000Z")),
        QStringLiteral("987-12-31 23:59"));
}

TEST_F(PendingChanges, SyncNowReloadsTheListOrSaysWhyItFailed)
{
    enqueue(operation(
        QStringLiteral("strategy_a"), SyncEntityType::strategy, SyncOperationType::create, 5));
    open();
    ASSERT_TRUE(screen->syncButton()->isEnabled());

    // Without an engine nothing happens.
    screen->syncButton()->click();
    settle();
    // The button is enabled by connection and state alone, so it can be pressed without an engine;
    // the press then shows no message and leaves the list as it was.
    EXPECT_EQ(snackText(), QString());
    EXPECT_EQ(screen->body(), PendingChangesScreen::Body::list);

    engine = drainer;
    // The provider has already answered with no engine, so assigning the member isn't enough: this
    // makes it build again and pick up the new one.
    container().invalidate(activeSyncEngineProvider);
    drainer->failWith = QStringLiteral("Connection reset");
    screen->syncButton()->click();
    settle();
    EXPECT_EQ(drainer->manualSyncs, 1);
    EXPECT_TRUE(snackText().startsWith(QStringLiteral("Sync failed: ")))
        << snackText().toStdString();
    // The user gets the general wording for a network error after the prefix, and the queue is
    // untouched, so the list stays.
    EXPECT_TRUE(snackText().contains(QStringLiteral("Network connection error.")));
    EXPECT_EQ(screen->body(), PendingChangesScreen::Body::list);

    drainer->failWith.reset();
    screen->syncButton()->click();
    settle();
    EXPECT_EQ(drainer->manualSyncs, 2);
    // The test doesn't call refresh() here: after a successful sync the screen reads the emptied
    // queue by itself.
    EXPECT_EQ(screen->body(), PendingChangesScreen::Body::empty);
}

} // namespace
} // namespace velmora::testing
