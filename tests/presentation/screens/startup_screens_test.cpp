/*
 * Tests start-up from the gate that picks the first screen through to the consent dialog, along
 * with the save cycle that runs when the app is left. A shared fixture builds the provider
 * container and the app window lazily, so a test first arranges its fakes and overrides, then asks
 * for the window, and the first such call fixes both. Storage opening hangs on a completer
 * finished by hand, while timers and frames run on a virtual scheduler. After a change, a test
 * settles or drains the queued work before it looks at the screen, the gate or a fake's log.
 */
#include "box_store/box_store.h"
#include "core/analytics/analytics_service.h"
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/links/deeplink_manager.h"
#include "core/platform/app_lifecycle.h"
#include "core/state/state.h"
#include "data/providers/auth_provider.h"
#include "data/providers/consent_provider.h"
#include "data/providers/init/startup_providers.h"
#include "data/providers/sync/active_sync_engine_provider.h"
#include "data/services/consent/analytics_consent_service.h"
#include "data/services/init/data_initialization_service.h"
#include "data/services/safe/device_safe.h"
#include "domain/document/live_document.h"
#include "domain/document/save_status.h"
#include "presentation/app/velmora_app.h"
#include "presentation/dialogs/analytics_consent_dialog.h"
#include "presentation/services/lifecycle_save_guard.h"
#include "presentation/theme/text_scaler.h"
#include "presentation/widgets/common/fallback_screens.h"
#include "presentation/widgets/common/startup_style.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/input_modality.h"
#include "presentation/widgets/widget_lookup.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointingDevice>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velmora {

using namespace std::chrono_literals;

namespace {

// Splits start-up in two: opening storage waits for the test, while initialisation is answered at
// once without touching a box.
class FakeService final : public DataInitializationService {
public:
    explicit FakeService(box_store::BoxStore& engine, QString folder)
        : DataInitializationService({ &engine, std::move(folder), nullptr })
    {
    }
    Task<void> openStorage() override { return open.task(); }
    Task<DataInitializationResult> initialize() override
    {
        return Task<DataInitializationResult>::ready(
            DataInitializationResult::alreadyInitialized());
    }
    // Reaches the base class's setter so that a test can lock and unlock in the middle of a run,
    // with the window already built.
    void lock(bool value) { setDeviceSafeLocked(value); }
    // Unfinished until a test calls complete() or completeError(), which is how the
    // storage-opening state can be held for as long as a check needs it.
    Completer<void> open;
};

// Writes one entry per overridden call, in call order, so tests can compare whole sequences. For
// example, onTerminating(true) adds "terminating terminal" and onTerminating(false) adds
// "terminating".
class RecordingAnalytics final : public AnalyticsService {
public:
    std::vector<QString> log;
    Task<void> setConsent(ConsentState state) override
    {
        log.push_back(toString(state));
        return Task<void>::ready();
    }
    Task<void> start(SessionEntry entry) override
    {
        log.push_back(QStringLiteral("start ") + name(entry));
        return Task<void>::ready();
    }
    void onBackgrounded() override { log.push_back(QStringLiteral("backgrounded")); }
    void onResumed() override { log.push_back(QStringLiteral("resumed")); }
    Task<void> onTerminating(bool terminal) override
    {
        log.push_back(
            terminal ? QStringLiteral("terminating terminal") : QStringLiteral("terminating"));
        return Task<void>::ready();
    }
    void trackSyncFailed(SyncFailureState state) override
    {
        log.push_back(QStringLiteral("sync_failed ") + name(state));
    }
};

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DeviceSafe::unsealForTesting();
        InputModality::resetForTesting();
        m_engine.init(m_dir.path());
    }
    // The window goes before the container because it was built on a reference to it. Work that
    // either leaves queued is drained next, and the process-wide state is reset last so that the
    // following test doesn't inherit the guard or a sealed safe.
    void TearDown() override
    {
        m_root.reset();
        m_container.reset();
        drainMicrotasks();
        LifecycleSaveGuard::resetForTesting();
        DeviceSafe::unsealForTesting();
    }
    // Built on first use, and the overrides are moved into it then. A test must therefore push its
    // own overrides, or replace `fake` and `analytics`, before anything calls container() or
    // root(); later changes to those members don't reach it.
    state::ProviderContainer& container()
    {
        if (!m_container) {
            overrides.push_back(dataInitializationServiceProvider.overrideWithValue(fake));
            overrides.push_back(analyticsServiceProvider.overrideWithValue(analytics));
            m_container = std::make_unique<state::ProviderContainer>(std::move(overrides));
        }
        return *m_container;
    }
    // The hooks count on the first call only; later calls return the existing window and ignore
    // the argument. The window is already shown and settled on return, so a test that wants to act
    // during the build has to queue its work beforehand.
    VelmoraApp& root(VelmoraApp::Hooks hooks = {})
    {
        if (!m_root) {
            m_root = std::make_unique<VelmoraApp>(container(), std::move(hooks));
            m_root->resize(1280, 800);
            m_root->show();
            settle();
        }
        return *m_root;
    }
    // One piece of work can queue another in a different place: a microtask may ask for a frame,
    // and a frame may post a Qt event. Five rounds let such chains run out, and the last drain
    // takes what the final processEvents() queued. No virtual time is advanced here explicitly, so
    // timers are left to scheduler.advance().
    void settle()
    {
        for (int i = 0; i < 5; ++i) {
            drainMicrotasks();
            scheduler.runFrame();
            QApplication::processEvents();
        }
        drainMicrotasks();
    }
    // Renders the widget off screen and reads one pixel as 0xAARRGGBB. The default point lies near
    // the top left corner, where the checks expect plain ground and no content.
    QRgb sample(QWidget& widget, QPoint at = { 20, 20 })
    {
        return widget.grab().toImage().pixel(at);
    }
    QString screenName() { return root().currentScreen()->objectName(); }

    // Declared ahead of what may use it: members are destroyed in reverse order, so the scheduler
    // and its scope outlive the engine, the container and the window.
    VirtualScheduler scheduler;
    ScopedCurrentScheduler scope { scheduler };
    QTemporaryDir m_dir;
    box_store::BoxStore m_engine;
    // Its initialiser reads m_engine and m_dir, so it must stay declared after both.
    std::shared_ptr<FakeService> fake = std::make_shared<FakeService>(m_engine, m_dir.path());
    std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
    std::vector<state::Override> overrides;
    std::unique_ptr<state::ProviderContainer> m_container;
    std::unique_ptr<VelmoraApp> m_root;
};

// Walks one window through the gates without rebuilding it by hand. Each flag is also taken back,
// which shows that the gate is worked out anew from the current state and doesn't merely move
// forward.
TEST_F(ScreenTest, GatesOnEveryRebuildInTheirOrder)
{
    root();
    EXPECT_EQ(root().gate(), VelmoraApp::Gate::storageOpening);
    EXPECT_EQ(sample(root()), 0xFF0D0B1F);
    // Locked wins over opening.
    fake->lock(true);
    settle();
    EXPECT_EQ(root().gate(), VelmoraApp::Gate::locked);
    EXPECT_EQ(screenName(), QStringLiteral("DeviceSafeLockedApp"));
    fake->lock(false);
    settle();
    // Unlocking falls back to the opening gate, since `open` is still unfinished.
    EXPECT_EQ(root().gate(), VelmoraApp::Gate::storageOpening);
    fake->open.complete();
    settle();
    EXPECT_EQ(root().gate(), VelmoraApp::Gate::routed);
    // The routed content under the start-up veil.
    EXPECT_EQ(screenName(), QStringLiteral("StartupVeilGate"));
    EXPECT_NE(root().currentScreen()->findChild<QWidget*>(QStringLiteral("TitleGround")), nullptr);
    // The same colour as the sample taken while storage was opening, so this corner doesn't change
    // when the routed content takes over under the veil.
    EXPECT_EQ(sample(root()), 0xFF0D0B1F);
    container().notifier(forceUpdateRequiredProvider)->setState(true);
    settle();
    EXPECT_EQ(root().gate(), VelmoraApp::Gate::forceUpdate);
    container().notifier(forceUpdateRequiredProvider)->setState(false);
    settle();
    EXPECT_EQ(root().gate(), VelmoraApp::Gate::routed);
}

TEST_F(ScreenTest, RoutedScreensSeeAtMostTwiceTheDesignTextSize)
{
    fake->open.complete();
    root();
    ASSERT_EQ(root().gate(), VelmoraApp::Gate::routed);
    QWidget* content = root().currentScreen()->findChild<QWidget*>(QStringLiteral("TitleGround"));
    ASSERT_NE(content, nullptr);
    // The first number of each pair is the desktop's factor, the second what the routed content
    // sees: 1.5 and 2.0 pass through, 2.6 is cut to 2.0. The window itself still reports 2.6, so
    // the limit applies below it and not to the whole app.
    for (const auto& [desktop, seen] : { std::pair { 1.5, 1.5 }, { 2.0, 2.0 }, { 2.6, 2.0 } }) {
        TextScaler::setOverride(desktop);
        EXPECT_DOUBLE_EQ(TextScaler::factorFor(content), seen) << desktop;
        EXPECT_DOUBLE_EQ(TextScaler::factorFor(&root()), desktop);
    }
    // The override is static and TearDown() doesn't clear it, so leaving it set would scale the
    // text of later tests.
    TextScaler::setOverride(std::nullopt);
}

// Outside the event loop every event a new widget sends drains the queued work, so the opening
// can finish while the first page is still being built: the routed content must win.
TEST_F(ScreenTest, OpeningThatFinishesWhileTheFirstPageIsBuiltShowsTheRoutedContent)
{
    // The container has to exist first, and the completion is queued before root() so that it is
    // waiting when the window's construction drains the queue.
    container();
    scheduleMicrotask([this] { fake->open.complete(); });
    root();
    EXPECT_EQ(root().gate(), VelmoraApp::Gate::routed);
    EXPECT_EQ(screenName(), QStringLiteral("StartupVeilGate"));
    // Both outcomes are accepted: the opening page may be gone altogether, or still exist as long
    // as it is hidden.
    const auto* ground = root().findChild<QWidget*>(QStringLiteral("StorageOpening"));
    EXPECT_TRUE(!ground || !ground->isVisible());
    EXPECT_TRUE(root().currentScreen()->isVisible());
}

// An error ends the wait just as a success does. Without that, a broken engine would leave the
// user on the opening ground for good.
TEST_F(ScreenTest, FailedOpeningDoesNotHoldTheGround)
{
    root();
    fake->open.completeError(std::runtime_error("engine"));
    settle();
    EXPECT_EQ(root().gate(), VelmoraApp::Gate::routed);
}

TEST_F(ScreenTest, AnalyticsStartsOnceInitialisedColdOrByLink)
{
    // The fixture's SetUp() has already run, so each pass starts by tearing down and setting up
    // again. Fresh fakes are needed too: a completer that has been completed can't hold the next
    // opening, and the old log would shift the indexes read below.
    for (const bool byLink : { false, true }) {
        SCOPED_TRACE(byLink);
        TearDown();
        SetUp();
        analytics = std::make_shared<RecordingAnalytics>();
        fake = std::make_shared<FakeService>(m_engine, m_dir.path());
        DeeplinkManager::resetForTesting();
        // The link has to be queued before the window is built, because the session entry is
        // recorded once, at the start: "start deeplink" with a link waiting, "start cold" without.
        if (byLink)
            DeeplinkManager::enqueue(QStringLiteral("velmora://c/1"));
        fake->open.complete();
        settle();
        root();
        settle();
        // Stops the test here if fewer than two entries exist, since the next lines index the log.
        // Consent must come first, so that the session doesn't start before the consent state is
        // known.
        ASSERT_GE(analytics->log.size(), 2u);
        EXPECT_EQ(analytics->log[0], QStringLiteral("ConsentState.notAsked"));
        EXPECT_EQ(analytics->log[1],
            byLink ? QStringLiteral("start deeplink") : QStringLiteral("start cold"));
    }
    DeeplinkManager::resetForTesting();
}

TEST_F(ScreenTest, SyncFailuresAreReportedOncePerChangeIntoAFailure)
{
    // A signed-out user is given at once, which keeps the real sign-in provider out of the test.
    // The override must be in place before root() builds the container.
    overrides.push_back(authProvider.overrideWith([] {
        class Fixed final : public Auth {
        public:
            Task<AuthState> build() override
            {
                return Task<AuthState>::ready(AuthState::signedOut());
            }
        };
        return std::make_shared<Fixed>();
    }));
    fake->open.complete();
    root();
    settle();
    // Drops the consent and start entries, leaving just what the status changes add.
    analytics->log.clear();
    // Settles after each state so that it is delivered before the next one replaces it; two states
    // set back to back could otherwise be seen as one change.
    const auto set = [&](SyncState state) {
        SyncStatus status;
        status.state = state;
        container().notifier(syncStatusProvider)->setState(status);
        settle();
    };
    set(SyncState::error);
    set(SyncState::syncing);
    set(SyncState::error);
    set(SyncState::conflict);
    set(SyncState::idle);
    // Five changes give three reports. The second error counts because syncing came between, error
    // to conflict counts because the kind of failure changed, and syncing and idle add nothing.
    EXPECT_EQ(analytics->log,
        (std::vector<QString> { QStringLiteral("sync_failed error"),
            QStringLiteral("sync_failed error"), QStringLiteral("sync_failed conflict") }));
}

TEST_F(ScreenTest, LaunchChecksRunEightSecondsAfterTheFirstFrame)
{
    int checks = 0;
    int fetches = 0;
    VelmoraApp::Hooks hooks;
    hooks.checkUpdateSilently = [&] { ++checks; };
    hooks.fetchMessagesSilently = [&] { ++fetches; };
    root(std::move(hooks));
    // The delay is checked to the millisecond: 7999 ms run no check, and the one that makes it
    // 8000 runs the update check and the message fetch once each.
    scheduler.advance(7999ms);
    EXPECT_EQ(checks, 0);
    scheduler.advance(1ms);
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(fetches, 1);
}

// The screen is built directly with two counting callbacks, without the app or a container, so the
// counts come from its buttons alone.
TEST_F(ScreenTest, LockedScreenRetriesAndResetsOnlyWhenConfirmed)
{
    int retries = 0;
    int resets = 0;
    DeviceSafeLockedApp screen(
        [&]() -> Task<void> {
            ++retries;
            return Task<void>::ready();
        },
        [&]() -> Task<void> {
            ++resets;
            return Task<void>::ready();
        });
    screen.resize(1280, 800);
    screen.show();
    EXPECT_EQ(screen.retryButton()->text(), QStringLiteral("Try again"));
    EXPECT_FALSE(screen.retryButton()->icon().isNull()) << "the refresh icon";
    screen.retryButton()->click();
    EXPECT_EQ(retries, 1);
    // Cancelled: nothing happens.
    screen.resetButton()->click();
    // The question is answered through the dialog's own buttons, found by object name. The queue
    // is drained after the click so that a reset started by the answer would show in the count.
    ASSERT_TRUE(screen.confirmation());
    screen.confirmation()->findChild<QPushButton*>(QStringLiteral("cancel"))->click();
    drainMicrotasks();
    EXPECT_EQ(resets, 0);
    // Confirmed: the reset runs.
    screen.resetButton()->click();
    ASSERT_TRUE(screen.confirmation());
    auto* confirm = screen.confirmation()->findChild<QPushButton*>(QStringLiteral("confirm"));
    // Qt presses a dialog's default button on Return, and an auto-default button takes that role
    // when focused. With both off, a stray Return can't confirm the reset.
    EXPECT_FALSE(confirm->isDefault());
    EXPECT_FALSE(confirm->autoDefault());
    confirm->click();
    drainMicrotasks();
    EXPECT_EQ(resets, 1);
}

// The fallback screens' marks are the icon font's glyphs: the build tool in a circle and the
// outlined lock.
TEST(StartupIcons, TheMarksAreTheIconFontsGlyphs)
{
    const struct {
        StartupIcon::Kind kind;
        char32_t glyph;
    } rows[] = { { StartupIcon::Kind::buildTool, ShellIcons::buildCircle },
        { StartupIcon::Kind::lock, outlined(ShellIcons::lock) } };
    const QColor color = QColor::fromRgba(0xFFEF5350);
    for (const auto& row : rows) {
        SCOPED_TRACE(int(row.kind));
        StartupIcon icon(row.kind, color, 64);
        QImage drawn(64, 64, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::white);
        // DrawChildren leaves out the window background, so the white fill stays behind the glyph
        // as it does in the expected image. With the default flags the two could differ around the
        // glyph.
        icon.render(&drawn, {}, {}, QWidget::DrawChildren);
        QImage expected(64, 64, QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::white);
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::Antialiasing);
        paintIcon(painter, QRectF(0, 0, 64, 64), row.glyph, color, 64);
        painter.end();
        // Two blank images would also be equal, so the expected one must hold real ink. A fully
        // covered pixel of this colour has a grey of (239*11 + 83*16 + 80*5) / 32 = 136, under the
        // limit of 200, while white is 255.
        int inked = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                inked += qGray(expected.pixel(x, y)) < 200 ? 1 : 0;
        EXPECT_GT(inked, 200) << "the glyph is in the font";
        EXPECT_EQ(drawn, expected);
    }
}

TEST(InputModality, PressesSwitchAndHoversDoNot)
{
    InputModality::resetForTesting();
    // The events below keep a raw pointer to this device, so it is declared before them and
    // destroyed after them.
    const auto device = std::make_unique<QPointingDevice>(QStringLiteral("touch"), 1,
        QInputDevice::DeviceType::TouchScreen, QPointingDevice::PointerType::Finger,
        QInputDevice::Capability::Position, 5, 0);
    const QPointingDevice* touch = device.get();
    const QPointF at(5, 5);
    QMouseEvent touchPress(QEvent::MouseButtonPress, at, at, at, Qt::LeftButton, Qt::LeftButton,
        Qt::NoModifier, touch);
    QMouseEvent mousePress(QEvent::MouseButtonPress, at, at, at, Qt::LeftButton, Qt::LeftButton,
        Qt::NoModifier, QPointingDevice::primaryPointingDevice());
    QMouseEvent touchMove(
        QEvent::MouseMove, at, at, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier, touch);
    int told = 0;
    // Counts changes, not presses: the first touch tells once, the repeated touch adds nothing,
    // the mouse press makes two, and the touch move leaves both the count and the precision alone.
    const Subscription listening = InputModality::listen([&](PointerPrecision) { ++told; });
    InputModality::observe(touchPress);
    EXPECT_EQ(InputModality::current(), PointerPrecision::coarse);
    InputModality::observe(touchPress);
    EXPECT_EQ(told, 1);
    InputModality::observe(mousePress);
    EXPECT_EQ(InputModality::current(), PointerPrecision::fine);
    InputModality::observe(touchMove);
    EXPECT_EQ(InputModality::current(), PointerPrecision::fine);
    EXPECT_EQ(told, 2);
}

// ---- the save guard

// The live document with its saves recorded instead of made.
class FakeDocument final : public LiveDocumentNotifier {
public:
    std::vector<QString> log;
    Task<void> saveImmediately() override
    {
        log.push_back(QStringLiteral("save"));
        return Task<void>::ready();
    }
    void syncToCloud(bool force) override
    {
        log.push_back(force ? QStringLiteral("sync force") : QStringLiteral("sync"));
    }
    Task<void> flushToDisk() override
    {
        log.push_back(QStringLiteral("flush"));
        return Task<void>::ready();
    }
};

// Adds a recorded live document and a save status the test can set. The subscription is dropped
// before the base class destroys the container it belongs to.
class SaveGuardTest : public ScreenTest {
protected:
    void TearDown() override
    {
        m_status = {};
        ScreenTest::TearDown();
    }
    // A container whose live document is the fake, holding a play unless `withPlay` is false.
    std::shared_ptr<FakeDocument> open(bool withPlay = true)
    {
        const auto document = std::make_shared<FakeDocument>();
        // Must be pushed before the container() calls below, which build the container from the
        // overrides.
        overrides.push_back(currentStrategyProvider.overrideWith(
            [document]() -> std::shared_ptr<LiveDocumentNotifier> { return document; }));
        if (withPlay)
            container().notifier(currentStrategyProvider)->updateStrategy(Json::object(), true);
        // The listener does nothing; holding the subscription keeps the save status watched, so
        // that a value given to setStatus() is still there when the guard reads it.
        m_status = container().listen(saveStatusProvider, [](auto&&, auto&&) {});
        return document;
    }
    void setStatus(bool saving)
    {
        const auto status = container().notifier(saveStatusProvider);
        saving ? status->setSaving() : status->setSaved();
    }

private:
    state::ProviderSubscription<SaveState> m_status;
};

TEST_F(SaveGuardTest, OneSaveCyclePerDeparture)
{
    const auto document = open();
    LifecycleSaveGuard::initialize(container());
    auto& lifecycle = AppLifecycle::instance();
    // Leaving the app passes through several states in a row. The first one sets the latch and the
    // others find it set, so there is one save, sync and flush rather than three.
    for (const auto state :
        { AppLifecycleState::inactive, AppLifecycleState::hidden, AppLifecycleState::paused }) {
        lifecycle.notify(state);
    }
    settle();
    EXPECT_EQ(document->log,
        (std::vector<QString> {
            QStringLiteral("save"), QStringLiteral("sync force"), QStringLiteral("flush") }));
    // Coming back releases the latch, so the next departure saves again and the count becomes 2.
    lifecycle.notify(AppLifecycleState::resumed);
    lifecycle.notify(AppLifecycleState::inactive);
    settle();
    EXPECT_EQ(LifecycleSaveGuard::instance().cyclesStarted(), 2);
    // The window closes after a departure already handled: no third save.
    settle();
    const Task<void> close = LifecycleSaveGuard::instance().onTerminating(true);
    drainMicrotasks();
    EXPECT_TRUE(close.isReady());
    EXPECT_EQ(LifecycleSaveGuard::instance().cyclesStarted(), 2);
    // Leaving the editor resets the latch first: a new cycle.
    LifecycleSaveGuard::instance().resetLatch();
    LifecycleSaveGuard::instance().onTerminating();
    settle();
    EXPECT_EQ(LifecycleSaveGuard::instance().cyclesStarted(), 3);
    // The lifecycle object is shared by the whole process, and TearDown() resets just the guard,
    // so it is left in the resumed state for the next test.
    lifecycle.notify(AppLifecycleState::resumed);
}

TEST_F(SaveGuardTest, DepartureWaitsForARunningSaveAtMostOneSecond)
{
    const auto document = open();
    setStatus(true);
    LifecycleSaveGuard guard(container());
    const Task<void> done = guard.onTerminating(true);
    drainMicrotasks();
    // The status stays at saving throughout: at 950 ms the guard is still waiting, and at 1000 ms
    // it gives up and saves anyway, so a stuck save can't hold up the closing.
    scheduler.advance(950ms);
    EXPECT_TRUE(document->log.empty());
    scheduler.advance(50ms);
    drainMicrotasks();
    EXPECT_FALSE(document->log.empty());
    EXPECT_TRUE(done.isReady());
    EXPECT_EQ(analytics->log.back(), QStringLiteral("terminating terminal"));

    // Finishing early: the save starts at the next 50 ms look.
    LifecycleSaveGuard early(container());
    document->log.clear();
    const Task<void> second = early.onTerminating();
    scheduler.advance(100ms);
    setStatus(false);
    scheduler.advance(50ms);
    drainMicrotasks();
    EXPECT_EQ(document->log.front(), QStringLiteral("save"));
    EXPECT_TRUE(second.isReady());
}

// With nothing to save the departure must still finish without an error, and analytics must still
// hear of it, or closing the window would wait on a task that never ends.
TEST_F(SaveGuardTest, NoPlayOpenStillCompletesTheDeparture)
{
    const auto document = open(false);
    LifecycleSaveGuard guard(container());
    const Task<void> done = guard.onTerminating(true);
    drainMicrotasks();
    EXPECT_TRUE(done.isReady());
    EXPECT_FALSE(done.hasError());
    EXPECT_TRUE(document->log.empty());
    EXPECT_EQ(analytics->log.back(), QStringLiteral("terminating terminal"));
}

TEST(LifecycleSaveGuardInstance, FailsBeforeInitialisation)
{
    LifecycleSaveGuard::resetForTesting();
    try {
        LifecycleSaveGuard::instance();
        // Reached only if instance() returned normally. FAIL() records the failure and returns
        // from the test, so it doesn't end up in the handler below.
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
            QStringLiteral(
                "Bad state: LifecycleSaveGuard.initialize(container) must be called from "
                "main before any platform lifecycle trigger can fire."));
    }
}

// ---- consent

TEST_F(ScreenTest, ConsentDialogButtonsStoreTheAnswer)
{
    struct Case {
        const char* button;
        bool usage, crash;
        bool expectUsage, expectCrash;
        ConsentState state;
        // Return on the focused button rather than a click.
        bool byReturn = false;
    };
    // Decline overrules switches that are on, and accept overrules switches that are off; only
    // save takes them as they stand. One granted switch is enough for the granted state, while
    // saving with both off counts as declined.
    const Case cases[] = {
        { "decline", true, true, false, false, ConsentState::declined },
        { "save", false, false, false, false, ConsentState::declined },
        { "save", true, false, true, false, ConsentState::granted, true },
        { "accept", false, false, true, true, ConsentState::granted },
        { "decline", true, true, false, false, ConsentState::declined, true },
    };
    // The signal carries an opener over the same engine that `service` reads, so what the dialog
    // stores can be checked from outside it.
    container().read(appStartupSignalProvider)->complete(BoxOpener(m_engine, QString(), nullptr));
    drainMicrotasks();
    const AnalyticsConsentService service(BoxOpener(m_engine, QString(), nullptr));
    EXPECT_EQ(readStoredConsentState(service), ConsentState::notAsked);
    QWidget host;
    host.resize(800, 600);
    host.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Forgets the previous case's answer; otherwise wasConsentAsked() would be true before
        // this dialog had stored anything.
        m_engine.box(QStringLiteral("metadata"))->clear();
        const Task<void> shown = AnalyticsConsentDialog::show(container(), &host);
        auto* dialog = findWidget<AnalyticsConsentDialog>(&host);
        ASSERT_TRUE(dialog);
        EXPECT_FALSE(dialog->usageSwitch()->isChecked());
        EXPECT_FALSE(dialog->crashSwitch()->isChecked());
        dialog->reject(); // Escape or a click outside: still open
        EXPECT_TRUE(dialog->isVisible());
        dialog->usageSwitch()->setChecked(c.usage);
        dialog->crashSwitch()->setChecked(c.crash);
        auto* button = dialog->findChild<QPushButton*>(QString::fromLatin1(c.button));
        if (c.byReturn) {
            button->setFocus();
            // Sent straight to the button, so the case doesn't depend on the test window being the
            // active one.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QApplication::sendEvent(button, &press);
        } else {
            button->click();
        }
        // The answer may pass through both queues: microtasks store it, Qt events close the
        // dialog, and what that queues is drained again before the task is checked.
        drainMicrotasks();
        QApplication::processEvents();
        drainMicrotasks();
        EXPECT_TRUE(shown.isReady());
        EXPECT_EQ(service.getAnalyticsConsent(), c.expectUsage);
        EXPECT_EQ(service.getCrashlyticsConsent(), c.expectCrash);
        EXPECT_TRUE(service.wasConsentAsked());
        EXPECT_EQ(readStoredConsentState(service), c.state);
        // processEvents() called outside an event loop leaves deferred deletions waiting. Running
        // them here removes a closed dialog, so the next case's lookup can't find it in place of
        // the new one.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ScreenTest, StoredConsentDropsTheObsoleteEntry)
{
    const BoxOpener opener(m_engine, QString(), nullptr);
    // Stored as true to show that the entry is removed even when it holds a granted answer.
    opener.openBox(QStringLiteral("metadata"))
        ->put(box_store::BoxKey(QStringLiteral("perf_monitoring_consent")),
            box_store::BoxValue(true));
    AnalyticsConsentService(opener).applyStoredConsent();
    EXPECT_FALSE(opener.openBox(QStringLiteral("metadata"))
                     ->containsKey(box_store::BoxKey(QStringLiteral("perf_monitoring_consent"))));
}

} // namespace

} // namespace velmora
