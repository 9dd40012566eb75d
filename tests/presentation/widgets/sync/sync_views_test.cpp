/*
 * Drives the sync widgets (status indicator, locked banner, conflict dialog, conflict list) inside
 * a real window and checks what they show, where they lead and what they report. The SyncViews
 * fixture swaps in a staged account, a recording engine and a fake resolver through provider
 * overrides, then a test pushes state into the providers, taps or clicks, and reads the fakes
 * back. Changes reach the widgets through the event loop, so expectations come after a settle().
 * Stage, engine and resolver are shared pointers held by both the fixture and the providers. The
 * two plain TEST cases at the end check date and age texts without a window.
 */
#include "presentation/screens/library/library_fixture.h"

#include "data/providers/auth_provider.h"
#include "data/providers/network_providers.h"
#include "data/providers/sync/active_sync_engine_provider.h"
#include "data/services/sync/conflict_resolver_service.h"
#include "data/services/sync/sync_engine_service.h"
#include "presentation/routing/navigator.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/foundation/icon_glyphs.h"
#include "presentation/widgets/sync/conflict_list_sheet.h"
#include "presentation/widgets/sync/sync_conflict_dialog.h"
#include "presentation/widgets/sync/sync_locked_banner.h"
#include "presentation/widgets/sync/sync_status_indicator.h"
#include "support/drawn_contrast.h"

#include "core/analytics/analytics_service.h"
#include "core/errors/auth_exceptions.h"
#include "core/errors/network_exceptions.h"

#include <QDateTime>
#include <QPushButton>
#include <QToolButton>

namespace velmora::testing {
namespace {

// What the operating system's prompt does when the account asks for it.
enum class Prompt { unlocks, cancelled, revoked, waits };

// Shared by the fixture and the StagedAuth it creates, so a test can change the account or the
// prompt's outcome after the notifier exists and read the prompt count back. The completer matters
// only under Prompt::waits.
struct AuthStage {
    AuthState state;
    Prompt prompt = Prompt::cancelled;
    int prompts = 0;
    Completer<void> waiting;
};

class StagedAuth final : public Auth {
public:
    explicit StagedAuth(std::shared_ptr<AuthStage> stage)
        : m_stage(std::move(stage))
    {
    }
    // Finishes at once with whatever the stage holds at that moment, so a rebuilt notifier starts
    // from the state setAuth last stored.
    Task<AuthState> build() override { return Task<AuthState>::ready(m_stage->state); }
    Task<void> signInWithBiometric() override
    {
        // Counted before the outcome is chosen, so a prompt that is cancelled, throws or never
        // finishes is counted too.
        ++m_stage->prompts;
        switch (m_stage->prompt) {
        case Prompt::unlocks: {
            // Works on a copy: the notifier publishes open keys while the stage itself stays
            // locked.
            AuthState unlocked = m_stage->state;
            unlocked.hasEncryptionKeys = true;
            setState(state::AsyncValue<AuthState>::data(unlocked));
            co_return;
        }
        case Prompt::revoked:
            // The signed-out state is published before the throw, so whoever catches the exception
            // already finds an account without a user. That is why the revoked row below expects a
            // sign-in address without an email.
            setState(state::AsyncValue<AuthState>::data(AuthState::signedOut()));
            throw SessionException(QStringLiteral("Session has been revoked."), {});
        case Prompt::waits: {
            // The task sits in a local of the coroutine's frame, so it lives through the
            // suspension until the test completes the stage's completer. Afterwards the state is
            // unchanged, just as after a cancelled prompt.
            Task<void> waiting = m_stage->waiting.task();
            co_await waiting;
            co_return;
        }
        // Returns normally and changes nothing: a caller can tell a cancelled prompt from an
        // unlocked one only by the keys still being closed.
        case Prompt::cancelled:
            co_return;
        }
    }

private:
    std::shared_ptr<AuthStage> m_stage;
};

// Counts and lists the requests that reach it and does no syncing, so tests can prove both that a
// call happened and that it did not.
class RecordingEngine final : public SyncEngineService {
public:
    std::vector<QString> cleared;
    int manualSyncs = 0;
    void clearConflict(const QString& strategyId) override { cleared.push_back(strategyId); }
    Task<SyncResult> performManualSync() override
    {
        ++manualSyncs;
        co_return SyncResult { .success = true };
    }
};

// Stands in for the resolver with three controls: calls lists every request, gate holds a request
// open, and failWith makes it throw. The base gets null collaborators because the overridden
// resolve uses only the fields declared here.
class FakeResolver final : public ConflictResolverService {
public:
    FakeResolver()
        : ConflictResolverService(nullptr, nullptr, {})
    {
    }
    std::vector<std::pair<QString, ConflictResolution>> calls;
    std::optional<QString> failWith;
    std::optional<Completer<void>> gate;
    Task<std::optional<Strategy>> resolve(SyncConflict conflict, ConflictResolution choice) override
    {
        // Recorded before any waiting or throwing, so a held or failed request still appears in
        // calls.
        calls.emplace_back(conflict.strategyId, choice);
        if (gate) {
            // As long as the gate is set, a request hangs here until the test completes it, which
            // keeps the dialog in its resolving state for inspection.
            Task<void> waiting = gate->task();
            co_await waiting;
        }
        // Read after the gate opens, so the same request can first be held and then fail.
        if (failWith)
            throw NetworkException(*failWith);
        // Success without a strategy to hand over; the dialog tests look only at the calls, the
        // cleared ids and what is shown.
        co_return std::nullopt;
    }
};

// With keys false the account is signed in but locked, the state the banner exists for.
// quickUnlock decides whether the operating system's prompt can be offered at all.
AuthState signedIn(bool keys, bool quickUnlock = false)
{
    AuthState state;
    state.status = AuthStatus::authenticated;
    state.user
        = BackendUser { .id = QStringLiteral("u1"), .email = QStringLiteral("coach@example.com") };
    state.hasEncryptionKeys = keys;
    state.biometricAvailable = quickUnlock;
    return state;
}

// Both sides get the same modification time. The local device id has 17 characters and the cloud
// one exactly 12, so the first is over the limit at which deviceIdText shortens and the second
// just fits.
SyncConflict conflictOf(const QString& id, const DateTime& modified)
{
    SyncConflict conflict;
    conflict.strategyId = id;
    conflict.strategyName = QStringLiteral("Play ") + id;
    conflict.localVersion = 4;
    conflict.cloudVersion = 5;
    conflict.localModifiedAt = modified;
    conflict.cloudModifiedAt = modified;
    conflict.localDeviceId = QStringLiteral("device-local-0001");
    conflict.cloudDeviceId = QStringLiteral("device-cloud");
    conflict.localFrameCount = 3;
    conflict.localObjectCount = 11;
    return conflict;
}

// Takes fractions of an hour; one hour is 3,600,000,000 microseconds. The UTC flag is carried over
// so that the result compares with now on the same terms.
DateTime hoursAgo(double hours)
{
    const DateTime now = DateTime::now();
    return DateTime { now.microsecondsSinceEpoch - int64_t(hours * 3'600'000'000.0), now.isUtc };
}

class SyncViews : public LibraryScreenTest {
public:
    void SetUp() override
    {
        // The lambda captures its own shared pointer, so the provider keeps the stage alive
        // without going through the fixture.
        auto stage = m_stage;
        // Overrides and the analytics sink are registered ahead of the base SetUp, so anything it
        // starts already meets the fakes.
        overrideWith(
            authProvider.overrideWith([stage] { return std::make_shared<StagedAuth>(stage); }));
        overrideWith(activeSyncEngineProvider.overrideWithValue(
            std::static_pointer_cast<SyncEngineService>(engine)));
        // Reads the resolver member when the provider is built, not here. A test can therefore
        // reset the member first and have the provider deliver a null resolver.
        overrideWith(activeConflictResolverProvider.overrideWith([this](state::Ref&) {
            return Task<std::shared_ptr<ConflictResolverService>>::ready(resolver);
        }));
        // Only unlock events are kept, each as its JSON text, which the tests compare literally.
        // The sink that was installed before is kept for TearDown.
        m_previousSink = setAnalyticsSink([this](const AnalyticsEvent& event) {
            if (event.name == QStringLiteral("sync_unlock"))
                unlockEvents.append(QString::fromStdString(event.properties->dump()));
        });
        LibraryScreenTest::SetUp();
        page = new QWidget;
        // This address is where an unlocked account is expected to remain, and what the sign-in
        // addresses carry as their return target.
        show(page, QStringLiteral("/library"), QStringLiteral("library"));
    }
    void TearDown() override
    {
        // The installed sink captures this fixture, so it has to be replaced before the fixture
        // goes away.
        setAnalyticsSink(m_previousSink);
        LibraryScreenTest::TearDown();
    }

    // Updates both places that hold the account: the stage, from which a successful prompt copies
    // its unlocked state, and the notifier, which tells the widgets. Changing only the notifier
    // would let a later prompt publish an outdated account.
    void setAuth(const AuthState& state)
    {
        m_stage->state = state;
        container().notifier(authProvider)->setState(state::AsyncValue<AuthState>::data(state));
        settle();
    }
    // Writes all four sync inputs before settling, so expectations are about the combination and
    // not about a state halfway through.
    void setSync(SyncStatus status, bool online, int64_t queued, std::vector<SyncConflict> open)
    {
        container().notifier(syncStatusProvider)->setState(std::move(status));
        container().notifier(onlineStatusProvider)->setState(online);
        container().notifier(currentPendingSyncCountProvider)->setState(queued);
        container().notifier(activeConflictsProvider)->setState(std::move(open));
        settle();
    }
    // Sends the events straight to the widget at its centre, with no hit test: a child or a
    // covering widget at that point does not take the tap.
    void tap(QWidget* widget)
    {
        const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
        QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton,
            Qt::LeftButton, Qt::NoModifier);
        // In a release event the set of buttons still held no longer includes the one let go,
        // hence NoButton here against LeftButton in the press.
        QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton,
            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
        settle();
    }
    // Null when no dialog is open or the widget of that name has another type. The pointer is not
    // owned and is good only while the dialog stays open, so tests ask again after a step that may
    // close it.
    SyncConflictDialog* openDialog() const
    {
        return dynamic_cast<SyncConflictDialog*>(
            window.findChild<QWidget*>(QStringLiteral("syncConflictDialog")));
    }
    QString location() const { return router->navigator()->currentLocation(); }

    std::shared_ptr<AuthStage> m_stage = std::make_shared<AuthStage>();
    std::shared_ptr<RecordingEngine> engine = std::make_shared<RecordingEngine>();
    std::shared_ptr<FakeResolver> resolver = std::make_shared<FakeResolver>();
    // In order of arrival; a test with several rounds has to clear it between them.
    QStringList unlockEvents;
    QWidget* page = nullptr;

private:
    AnalyticsSink m_previousSink;
};

TEST_F(SyncViews, TheIndicatorReadsTheLockTheQueueTheConflictsAndTheConnection)
{
    const QColor primary = currentTheme().scheme.primary;
    const QColor orange(0xFFFF9800);
    struct Row {
        const char* name;
        std::optional<AuthState> auth;
        bool canSync;
        SyncState state;
        bool online;
        int64_t queued;
        int conflicts;
        // Empty means the indicator should show nothing at all: no face and no width.
        std::optional<const char*> tooltip;
        // Holds the conflict count if there are conflicts, otherwise the queue length, and stays
        // empty when both are zero or the account is locked. The locked row has 4 queued changes
        // and still expects no badge.
        std::optional<int64_t> badge;
        QColor badgeColor;
    };
    const Row rows[] = {
        { "keys locked", signedIn(false), false, SyncState::idle, true, 4, 0,
            "Account locked - tap to unlock", std::nullopt, {} },
        { "signed out", AuthState::signedOut(), false, SyncState::idle, true, 4, 0, std::nullopt,
            std::nullopt, {} },
        { "idle offline", signedIn(true), true, SyncState::idle, false, 0, 0, "Offline",
            std::nullopt, {} },
        { "synced stays synced offline", signedIn(true), true, SyncState::synced, false, 0, 0,
            "All synced", std::nullopt, {} },
        { "offline with queued changes", signedIn(true), true, SyncState::idle, false, 3, 0,
            "3 changes waiting to sync", 3, primary },
        { "conflicts outrank the queue", signedIn(true), true, SyncState::synced, true, 5, 2,
            "All synced", 2, orange },
        { "idle online", signedIn(true), true, SyncState::idle, true, 0, 0, "Tap to sync",
            std::nullopt, {} },
    };
    // One indicator lives through all the rows, so each row also tests that it follows the change
    // from the row before, including coming back after having no face.
    auto* indicator = new SyncStatusIndicator(container(), router.get(), page);
    for (const Row& row : rows) {
        setAuth(*row.auth);
        // Permission to sync is set apart from the account's keys; the lock check at the end of
        // the loop expects exactly its opposite.
        container().notifier(syncAllowedForTest)->setState(row.canSync);
        std::vector<SyncConflict> open;
        for (int i = 0; i < row.conflicts; ++i)
            open.push_back(conflictOf(QString::number(i), hoursAgo(1)));
        SyncStatus status;
        status.state = row.state;
        setSync(status, row.online, row.queued, open);
        // Must be an ASSERT: the lines below dereference the face.
        ASSERT_EQ(indicator->face().has_value(), row.tooltip.has_value()) << row.name;
        // A hidden indicator gives up its whole width, so no gap remains in its place.
        EXPECT_EQ(indicator->width(), row.tooltip ? 40 : 0) << row.name;
        if (!row.tooltip)
            continue;
        EXPECT_EQ(indicator->toolTip(), QString::fromUtf8(*row.tooltip)) << row.name;
        EXPECT_EQ(indicator->face()->badge, row.badge) << row.name;
        if (row.badge) {
            EXPECT_EQ(indicator->face()->badgeColor, row.badgeColor) << row.name;
        }
        EXPECT_EQ(indicator->isLocked(), !row.canSync) << row.name;
    }
}

// Each state's icon, in its state's colour, reads at 4.5:1 on the page the indicator stands on.
TEST_F(SyncViews, EveryStatesIconReadsOnThePage)
{
    struct Row {
        const char* name;
        SyncState state;
        bool online;
        int conflicts;
    };
    const Row rows[] = {
        { "syncing", SyncState::syncing, true, 0 },
        { "synced", SyncState::synced, true, 0 },
        { "failed", SyncState::error, true, 0 },
        { "partly synced", SyncState::partial, true, 0 },
        { "offline", SyncState::idle, false, 0 },
        { "conflicts", SyncState::synced, true, 1 },
    };
    setAuth(signedIn(true));
    container().notifier(syncAllowedForTest)->setState(true);
    auto* indicator = new SyncStatusIndicator(container(), router.get(), page);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<SyncConflict> open;
        for (int i = 0; i < row.conflicts; ++i)
            open.push_back(conflictOf(QString::number(i), hoursAgo(1)));
        SyncStatus status;
        status.state = row.state;
        setSync(status, row.online, 0, open);
        ASSERT_TRUE(indicator->face().has_value());
        indicator->resize(40, 40);
        // The format has no alpha, and the image is filled with the page colour first, so the
        // measured contrast is the icon against the page.
        QImage image(indicator->size(), QImage::Format_RGB32);
        image.fill(currentTheme().scaffoldBackground);
        // DrawChildren alone leaves out the window background, so rendering does not paint over
        // the page colour filled in above.
        indicator->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        // The icon's 22 px square in the middle, clear of the badge's corner.
        EXPECT_GE(drawnRatio(image, QRect(9, 9, 22, 22)), 4.5);
    }
}

TEST_F(SyncViews, ATapOpensTheFirstConflictSyncsWhenIdleAndWaitsWhileSyncing)
{
    setAuth(signedIn(true));
    allowSync();
    auto* indicator = new SyncStatusIndicator(container(), router.get(), page);
    indicator->show();
    SyncStatus status;
    status.state = SyncState::syncing;
    setSync(status, true, 0, {});
    tap(indicator);
    // No task was ever stored, which shows that the tap did not even begin a sync; the engine's
    // count below confirms it.
    EXPECT_FALSE(indicator->lastSync().isValid()) << "a running sync is left alone";
    EXPECT_EQ(engine->manualSyncs, 0);

    status.state = SyncState::idle;
    setSync(status, true, 0, {});
    tap(indicator);
    EXPECT_EQ(engine->manualSyncs, 1);
    EXPECT_EQ(openDialog(), nullptr);

    // Even while syncing, open conflicts come first, and the dialog shows the first of them.
    status.state = SyncState::syncing;
    // The state is still syncing and five changes are queued, yet the tap must open the dialog.
    // The sync count staying at 1 shows that it did that and nothing else.
    setSync(status, true, 5,
        { conflictOf(QStringLiteral("strategy_a"), hoursAgo(1)),
            conflictOf(QStringLiteral("strategy_b"), hoursAgo(2)) });
    tap(indicator);
    ASSERT_NE(openDialog(), nullptr);
    EXPECT_EQ(openDialog()->conflict().strategyId, QStringLiteral("strategy_a"));
    // The dialog is a route of its own on the navigator, which is why popping the navigator can
    // remove it in a later test.
    EXPECT_EQ(router->navigator()->currentName(), QStringLiteral("syncConflict"));
    EXPECT_EQ(engine->manualSyncs, 1);
}

TEST_F(SyncViews, UnlockingFromTheBannerOrTheIndicatorLeadsToSignInUnlessTheKeysOpen)
{
    // The address the locked account is sent to: its email and the page to return to, both
    // percent-encoded, so @ becomes %40 and / becomes %2F.
    const QString withEmail
        = QStringLiteral("/auth?tab=sign-in&email=coach%40example.com&return=%2Flibrary");
    const QString withoutEmail = QStringLiteral("/auth?tab=sign-in&return=%2Flibrary");
    struct Row {
        const char* name;
        bool banner;
        bool quickUnlock;
        Prompt prompt;
        QString location;
        // Only the banner's events are expected; both indicator rows leave this empty although
        // they go through the same prompt.
        QStringList events;
        int prompts;
    };
    const QString prompted = QStringLiteral(R"({"source":"banner","stage":"prompted"})");
    // In the first row the prompt would unlock, but without quick unlock it is never shown: the
    // count stays 0 and the tap leads to sign-in. The revoked row ends with "prompted" alone,
    // since a lost session is not reported as a failed unlock.
    const Row rows[] = {
        { "no stored key", true, false, Prompt::unlocks, withEmail, { prompted }, 0 },
        { "unlocked", true, true, Prompt::unlocks, QStringLiteral("/library"),
            { prompted, QStringLiteral(R"({"source":"banner","stage":"unlocked"})") }, 1 },
        { "cancelled", true, true, Prompt::cancelled, withEmail,
            { prompted, QStringLiteral(R"({"source":"banner","stage":"failed"})") }, 1 },
        { "device revoked", true, true, Prompt::revoked, withoutEmail, { prompted }, 1 },
        { "indicator, cancelled", false, true, Prompt::cancelled, withEmail, {}, 1 },
        { "indicator, unlocked", false, true, Prompt::unlocks, QStringLiteral("/library"), {}, 1 },
    };
    for (const Row& row : rows) {
        // An earlier row may have pushed the sign-in page, so the stack is emptied back to
        // /library before the next row starts.
        while (router->navigator()->canPop())
            router->navigator()->pop();
        settle();
        unlockEvents.clear();
        m_stage->prompts = 0;
        m_stage->prompt = row.prompt;
        // Locks the account again after a row that opened the keys, and sets the prompt's
        // availability for this row.
        setAuth(signedIn(false, row.quickUnlock));
        // The cast gives both branches a common type; the two widget pointers do not convert to
        // each other.
        QWidget* view = row.banner
            ? static_cast<QWidget*>(new SyncLockedBanner(container(), router.get(), {}, page))
            : new SyncStatusIndicator(container(), router.get(), page);
        view->show();
        settle(); // the banner grows into its place
        // Set only after settling, when the size hint has reached its final height, so the tap
        // lands in the middle of a fully grown view.
        view->resize(400, view->sizeHint().height());
        tap(view);
        EXPECT_EQ(location(), row.location) << row.name;
        EXPECT_EQ(unlockEvents, row.events) << row.name;
        EXPECT_EQ(m_stage->prompts, row.prompts) << row.name;
        // quickUnlock is part of the test because the "no stored key" row also carries
        // Prompt::unlocks but leaves the account locked and the banner up.
        if (row.banner && row.prompt == Prompt::unlocks && row.quickUnlock) {
            auto* banner = static_cast<SyncLockedBanner*>(view);
            EXPECT_FALSE(banner->isShown()) << "the banner collapses once the keys are open";
            EXPECT_EQ(banner->height(), 0);
        }
        // Removed at the end of each row; otherwise it would stay on the page and react to the
        // next row's account changes.
        delete view;
    }
}

TEST_F(SyncViews, ABannerRemovedDuringThePromptDoesNothingMore)
{
    m_stage->prompt = Prompt::waits;
    setAuth(signedIn(false, true));
    auto* banner = new SyncLockedBanner(container(), router.get(), QMargins(0, 12, 0, 0), page);
    banner->show();
    settle(); // the banner grows into its place
    banner->resize(400, banner->sizeHint().height());
    EXPECT_TRUE(banner->isShown());
    // The top margin alone accounts for 12, so a greater height shows that the banner's content
    // has grown too.
    EXPECT_GT(banner->height(), 12);
    tap(banner);
    EXPECT_EQ(m_stage->prompts, 1);
    // Deleted while signInWithBiometric is still suspended. Completing the stage then resumes the
    // sign-in with the account still locked, which for a living banner means a "failed" event and
    // a move to sign-in. Neither may happen here.
    delete banner;
    m_stage->waiting.complete();
    settle();
    EXPECT_EQ(location(), QStringLiteral("/library"));
    EXPECT_EQ(
        unlockEvents, QStringList { QStringLiteral(R"({"source":"banner","stage":"prompted"})") });
}

TEST_F(SyncViews, TheBannerShowsOnlyWhileLockedWithALegibleIcon)
{
    auto* banner = new SyncLockedBanner(container(), router.get(), {}, page);
    // The locked account comes last, so the banner is still showing when its colours and lines are
    // checked below.
    const std::pair<AuthState, bool> rows[] = { { AuthState::signedOut(), false },
        { signedIn(true), false }, { signedIn(false), true } };
    for (const auto& [auth, shown] : rows) {
        setAuth(auth);
        EXPECT_EQ(banner->isShown(), shown);
        EXPECT_EQ(banner->height() > 0, shown);
    }
    // 3:1 is the WCAG minimum for graphics, lower than the 4.5:1 for normal text.
    EXPECT_GE(Tones::contrastRatio(banner->iconColor(), banner->surfaceColor()), 3.0);
    // At 60 wide the sentence cannot fit two lines, so the second must end in an ellipsis
    // (0x2026); at 800 it fits on one line unshortened.
    const QStringList narrow = banner->lines(60);
    ASSERT_EQ(narrow.size(), 2) << "at most two lines";
    EXPECT_TRUE(narrow.back().endsWith(QChar(0x2026))) << narrow.back().toStdString();
    EXPECT_EQ(
        banner->lines(800), QStringList { QStringLiteral("Sync paused \u2014 tap to unlock") });
}

TEST_F(SyncViews, EachChoiceResolvesClearsTheConflictAndConfirms)
{
    const std::tuple<ConflictResolution, const char*, const char*> rows[] = {
        { ConflictResolution::keepLocal, "keepMine", "Conflict resolved: Kept your version" },
        { ConflictResolution::keepCloud, "keepCloud", "Conflict resolved: Kept cloud version" },
        { ConflictResolution::keepBoth, "keepBoth", "Conflict resolved: Kept both versions" },
    };
    for (const auto& [choice, button, confirmation] : rows) {
        int resolved = 0;
        // The returned task finishes when the dialog closes, so it must be kept to check that
        // below. The callback counts how often the dialog reports a resolved conflict.
        Task<void> shown = SyncConflictDialog::show(page, container(),
            conflictOf(QStringLiteral("strategy_x"), hoursAgo(1)), [&resolved] { ++resolved; });
        settle();
        ASSERT_NE(openDialog(), nullptr);
        openDialog()->findChild<QPushButton*>(QString::fromLatin1(button))->click();
        settle();
        EXPECT_TRUE(shown.isReady());
        EXPECT_EQ(openDialog(), nullptr) << button;
        // Guards the call to back() on the next line, which is undefined on an empty vector.
        ASSERT_FALSE(resolver->calls.empty());
        EXPECT_EQ(resolver->calls.back(), std::pair(QStringLiteral("strategy_x"), choice));
        EXPECT_EQ(engine->cleared.back(), QStringLiteral("strategy_x"));
        EXPECT_EQ(snackText(), QString::fromLatin1(confirmation));
        EXPECT_EQ(resolved, 1);
    }
    // Every round clears the same id, so only the total shows that each of the three choices
    // cleared it exactly once.
    EXPECT_EQ(engine->cleared.size(), 3u);
}

TEST_F(SyncViews, EachChoiceShowsItsMarkFromTheIconFontAndItsButtonKind)
{
    const std::tuple<const char*, const char*, char32_t, const char*> rows[] = {
        { "keepMine", "Keep Mine", ShellIcons::smartphone, "filled" },
        { "keepCloud", "Keep Cloud", ShellIcons::cloud, "tonal" },
        { "keepBoth", "Keep Both", ShellIcons::contentCopy, "outlined" },
    };
    Task<void> shown = SyncConflictDialog::show(
        page, container(), conflictOf(QStringLiteral("s1"), hoursAgo(1)));
    settle();
    ASSERT_NE(openDialog(), nullptr);
    for (const auto& [name, text, mark, kind] : rows) {
        SCOPED_TRACE(name);
        const QPushButton* button
            = openDialog()->findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->property("buttonKind").toString(), QString::fromLatin1(kind));
        EXPECT_EQ(button->text(), QString::fromLatin1(text)) << "no glyph in the text's own font";
        // Compares the code point of the mark, which is kept as a property apart from the button's
        // text.
        EXPECT_EQ(button->property("glyph").toUInt(), static_cast<uint>(mark));
        const QImage drawn = button->icon().pixmap(18).toImage();
        ASSERT_FALSE(drawn.isNull());
        // Counts pixels that are more than half opaque. An icon that exists but is blank would
        // pass the null check above and stop here with 0.
        int inked = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                inked += qAlpha(drawn.pixel(x, y)) > 128 ? 1 : 0;
        EXPECT_GT(inked, 20) << "the mark is drawn";
    }
    openDialog()->findChild<QToolButton*>(QStringLiteral("closeConflict"))->click();
    settle();
}

TEST_F(SyncViews, AFailedChoiceStaysInTheDialogAndMayBeTriedAgain)
{
    // The request is first held by the gate and then fails, so this one click shows both the
    // resolving state and the error state.
    resolver->gate.emplace();
    resolver->failWith = QStringLiteral("Row went away");
    Task<void> shown = SyncConflictDialog::show(
        page, container(), conflictOf(QStringLiteral("s1"), hoursAgo(1)));
    settle();
    SyncConflictDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    QToolButton* close = dialog->findChild<QToolButton*>(QStringLiteral("closeConflict"));
    dialog->findChild<QPushButton*>(QStringLiteral("keepCloud"))->click();
    settle();
    EXPECT_TRUE(dialog->isResolving());
    EXPECT_FALSE(close->isEnabled());
    EXPECT_FALSE(dialog->findChild<QPushButton*>(QStringLiteral("keepMine"))->isVisible());
    EXPECT_TRUE(dialog->findChild<QWidget*>(QStringLiteral("resolvingProgress"))->isVisible());
    // Qt ignores click() on a disabled button, so the dialog must still be the same one
    // afterwards.
    close->click();
    settle();
    EXPECT_EQ(openDialog(), dialog) << "the close button waits for the choice";

    // Lets the held request continue; the fake then finds failWith set and throws.
    resolver->gate->complete();
    settle();
    EXPECT_FALSE(dialog->isResolving());
    ASSERT_TRUE(dialog->errorText().has_value());
    // The user reads what kind of failure it was, never its class or its developer's words.
    EXPECT_EQ(*dialog->errorText(),
        QStringLiteral("Failed to resolve: Network connection error. Please check your internet "
                       "connection and try again."));
    EXPECT_TRUE(dialog->findChild<QWidget*>(QStringLiteral("conflictError"))->isVisible());
    EXPECT_TRUE(dialog->findChild<QPushButton*>(QStringLiteral("keepMine"))->isVisible());
    EXPECT_TRUE(engine->cleared.empty()) << "the conflict stays open";
    // The error box makes the dialog taller: every choice is still wholly in view.
    for (const char* name : { "keepMine", "keepCloud", "keepBoth" }) {
        QPushButton* choice = dialog->findChild<QPushButton*>(QString::fromLatin1(name));
        // The visible region is cut off by every ancestor, so it equals the button's own rectangle
        // only if no part is clipped.
        EXPECT_EQ(choice->visibleRegion().boundingRect(), choice->rect()) << name;
    }

    // Both controls are removed before the second try, so the fake now succeeds without waiting.
    resolver->gate.reset();
    resolver->failWith.reset();
    dialog->findChild<QPushButton*>(QStringLiteral("keepMine"))->click();
    settle();
    EXPECT_EQ(openDialog(), nullptr);
    // Exactly one entry: the failed attempt cleared nothing and the successful one cleared the
    // conflict once.
    EXPECT_EQ(engine->cleared, std::vector<QString> { QStringLiteral("s1") });
}

TEST_F(SyncViews, ClosingOrLosingTheDialogLeavesTheConflictOpen)
{
    Task<void> shown = SyncConflictDialog::show(
        page, container(), conflictOf(QStringLiteral("s1"), hoursAgo(1)));
    settle();
    ASSERT_NE(openDialog(), nullptr);
    openDialog()->findChild<QToolButton*>(QStringLiteral("closeConflict"))->click();
    settle();
    EXPECT_EQ(openDialog(), nullptr);
    // Closing without a choice still finishes the task, so a caller awaiting the dialog is not
    // left hanging.
    EXPECT_TRUE(shown.isReady());
    EXPECT_TRUE(resolver->calls.empty());

    // Removed while its choice runs: neither confirmation nor error, no callback.
    resolver->gate.emplace();
    int resolved = 0;
    Task<void> again = SyncConflictDialog::show(page, container(),
        conflictOf(QStringLiteral("s2"), hoursAgo(1)), [&resolved] { ++resolved; });
    settle();
    openDialog()->findChild<QPushButton*>(QStringLiteral("keepBoth"))->click();
    settle();
    // Removes the dialog from outside while its request waits at the gate, a way out that the
    // disabled close button does not block.
    router->navigator()->pop();
    settle();
    EXPECT_EQ(openDialog(), nullptr);
    // With failWith unset the request now succeeds, so the missing confirmation and callback are
    // due to the dialog being gone and not to a failure.
    resolver->gate->complete();
    settle();
    EXPECT_EQ(snackText(), QString());
    EXPECT_EQ(resolved, 0);
}

// At most 420 wide, narrower in a narrow window, where the name and the chips stay inside it.
TEST_F(SyncViews, TheDialogIsAtMost420WideAndFitsANarrowWindow)
{
    for (const int across : { 1280, 360 }) {
        window.resize(across, 800);
        settle();
        SyncConflict conflict = conflictOf(QStringLiteral("s1"), hoursAgo(1));
        conflict.strategyName = QStringLiteral("A play whose name runs far past any dialog's edge");
        Task<void> shown = SyncConflictDialog::show(page, container(), conflict);
        settle();
        SyncConflictDialog* dialog = openDialog();
        ASSERT_NE(dialog, nullptr);
        // The dialog leaves 48 of the width free. For a central widget as wide as the window, 1280
        // gives 1232 and the 420 limit applies, while 360 gives 312 and the room applies.
        const int room = window.centralWidget()->width() - 48;
        EXPECT_EQ(dialog->width(), std::min(SyncConflictDialog::kMaxWidth, room)) << across;
        const QRect inside = dialog->rect();
        auto parts = dialog->findChildren<QWidget*>(QStringLiteral("infoChip"));
        parts.push_back(dialog->findChild<QWidget*>(QStringLiteral("conflictPlayName")));
        // Six chips and the play's name. Without this count, the loop below would pass even if no
        // chip had been found.
        EXPECT_EQ(parts.size(), 7);
        for (const QWidget* part : parts)
            EXPECT_TRUE(inside.contains(QRect(part->mapTo(dialog, QPoint()), part->size())))
                << across << " " << part->objectName().toStdString();
        dialog->findChild<QToolButton*>(QStringLiteral("closeConflict"))->click();
        settle();
        EXPECT_TRUE(shown.isReady());
    }
    window.resize(1280, 800);
}

TEST_F(SyncViews, WithoutAResolverTheChoiceFails)
{
    // Done before the provider is first read, so its override hands the dialog a null resolver.
    resolver.reset();
    Task<void> shown = SyncConflictDialog::show(
        page, container(), conflictOf(QStringLiteral("s1"), hoursAgo(1)));
    settle();
    openDialog()->findChild<QPushButton*>(QStringLiteral("keepMine"))->click();
    settle();
    ASSERT_NE(openDialog(), nullptr);
    ASSERT_TRUE(openDialog()->errorText().has_value());
    EXPECT_EQ(*openDialog()->errorText(),
        QStringLiteral("Failed to resolve: Conflict resolver not available"));
    EXPECT_TRUE(engine->cleared.empty());
}

TEST(SyncConflictTexts, DatesByLocalCalendarDayAndShortenedDeviceIds)
{
    // Builds the moment from local wall-clock time, so the expected texts hold in whatever time
    // zone the test runs.
    const auto local = [](int month, int day, int hour, int minute) {
        const QDateTime at(QDate(2026, month, day), QTime(hour, minute), Qt::LocalTime);
        return DateTime::fromMillisecondsSinceEpoch(at.toMSecsSinceEpoch());
    };
    const DateTime afternoon = local(3, 11, 14, 30);
    const DateTime afterMidnight = local(3, 11, 0, 10);
    // Days are counted by calendar date, not by elapsed hours: 23:50 is only 20 minutes before
    // 0:10 and still "Yesterday". Up to 6 days are counted in words; at 7 days, and for a time on
    // a later day, the date appears with the day first, so 4 March is "4/3".
    const std::tuple<DateTime, DateTime, const char*> rows[] = {
        { local(3, 11, 9, 5), afternoon, "Today 9:05" },
        { local(3, 10, 23, 50), afterMidnight, "Yesterday 23:50" },
        { local(3, 9, 23, 59), afterMidnight, "2 days ago" },
        { local(3, 5, 8, 0), afternoon, "6 days ago" },
        { local(3, 4, 14, 30), afternoon, "4/3 14:30" },
        { local(3, 12, 8, 0), afternoon, "12/3 8:00" },
    };
    for (const auto& [time, now, text] : rows)
        EXPECT_EQ(SyncConflictDialog::formatDate(time, now), QString::fromLatin1(text)) << text;
    // Twelve characters are kept whole; the thirteenth causes a cut to twelve plus three dots.
    EXPECT_EQ(SyncConflictDialog::deviceIdText(QStringLiteral("abcdefghijkl")),
        QStringLiteral("abcdefghijkl"));
    EXPECT_EQ(SyncConflictDialog::deviceIdText(QStringLiteral("abcdefghijklm")),
        QStringLiteral("abcdefghijkl..."));
}

TEST(ConflictListTexts, AgeClassesAndRelativePhrases)
{
    // A fixed moment in place of the clock, so values right at a limit give the same result on
    // every run.
    const DateTime now { 1'800'000'000'000'000, false };
    const auto before = [&now](double hours) {
        return DateTime { now.microsecondsSinceEpoch - int64_t(hours * 3'600'000'000.0), false };
    };
    // The classes change at 72 hours (3 days) and 168 hours (7 days), and the limit itself already
    // belongs to the older class.
    const std::tuple<double, const char*, QRgb> ages[] = {
        { 0, "RECENT", 0xFFFFA726 },
        { 71.99, "RECENT", 0xFFFFA726 },
        { 72, "OLD", 0xFFF57C00 },
        { 167.99, "OLD", 0xFFF57C00 },
        { 168, "STALE", 0xFFD32F2F },
    };
    for (const auto& [hours, label, color] : ages) {
        const ConflictSeverity severity = conflictSeverity(before(hours), now);
        EXPECT_EQ(severity.label, QString::fromLatin1(label)) << hours;
        EXPECT_EQ(severity.color.rgba(), color) << hours;
    }
    // A time in the future, here -2 hours, reads as "a moment ago", as does 0.01 hours, which is
    // 36 seconds. Units round down: 23.9 hours give 23. Months count as 30 days, so 300 days are
    // 10 months, and 365 days make a year.
    const std::pair<double, const char*> phrases[] = {
        { -2, "a moment ago" },
        { 0.01, "a moment ago" },
        { 1.0 / 60, "a minute ago" },
        { 5.0 / 60, "5 minutes ago" },
        { 1, "an hour ago" },
        { 23.9, "23 hours ago" },
        { 24, "a day ago" },
        { 24 * 29, "29 days ago" },
        { 24 * 30, "a month ago" },
        { 24 * 300, "10 months ago" },
        { 24 * 365, "a year ago" },
        { 24 * 365 * 3, "3 years ago" },
    };
    for (const auto& [hours, text] : phrases)
        EXPECT_EQ(relativeTimePhrase(before(hours), now), QString::fromLatin1(text)) << hours;
}

TEST_F(SyncViews, TheListCountsItsConflictsAndHandsATappedOneBack)
{
    const std::pair<int, const char*> counts[] = { { 0, "0 conflicts require resolution" },
        { 1, "1 conflict requires resolution" }, { 3, "3 conflicts require resolution" } };
    for (const auto& [count, text] : counts) {
        std::vector<SyncConflict> open;
        // The conflicts lie 4 days apart, so three of them are 0, 96 and 192 hours old and fall
        // into all three age classes.
        for (int i = 0; i < count; ++i)
            open.push_back(conflictOf(QString::number(i), hoursAgo(24.0 * 4 * i)));
        // Built without being shown and with an empty callback, since only the subtitle and the
        // number of rows are read.
        ConflictListSheet sheet(open, {});
        EXPECT_EQ(sheet.subtitle(), QString::fromLatin1(text));
        EXPECT_EQ(sheet.rows().size(), std::size_t(count));
    }

    std::vector<QString> tapped;
    Task<void> shown = ConflictListSheet::show(page,
        { conflictOf(QStringLiteral("first"), hoursAgo(1)),
            conflictOf(QStringLiteral("second"), hoursAgo(24 * 8)) },
        [&tapped](const SyncConflict& c) { tapped.push_back(c.strategyId); });
    settle();
    auto* sheet = dynamic_cast<ConflictListSheet*>(
        window.findChild<QWidget*>(QStringLiteral("conflictListSheet")));
    ASSERT_NE(sheet, nullptr);
    // About 70 percent of the navigator's height, with 40 pixels of tolerance either way.
    EXPECT_NEAR(sheet->height(), router->navigator()->height() * 0.7, 40);
    ASSERT_EQ(sheet->rows().size(), 2u);
    // Tapped in reverse order to show that each row hands back its own conflict. The second tap
    // also needs the sheet to stay open after the first.
    tap(sheet->rows()[1]);
    tap(sheet->rows()[0]);
    EXPECT_EQ(tapped, (std::vector<QString> { QStringLiteral("second"), QStringLiteral("first") }));
}

} // namespace
} // namespace velmora::testing
