// The "/shares" screen over one real store (1,000 plays, 1,000 owned-share records), its link
// list given either 1,000 links of mixed lifecycles or only the 10 newest of them (more than a
// screenful), alternating: (a) constructing ShareManagementScreen in a 1280 x 800 window until
// its local lookups have loaded and the next frame is painted, (b) a tap on "Inactive" until the
// next painted frame. Offscreen. 30 alternating pairs after 3 warm-ups, medians. Prints
// `ratio shares_open_1000_vs_10` and `ratio shares_filter_1000_vs_10`.
#include "activities/bootstrap.h"
#include "activities/core/activity_registry.h"
#include "activities/core/new_plays.h"
#include "box_store/box_store.h"
#include "box_store/crypto/box_aes_cipher.h"
#include "core/async/draining_application.h"
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/state/state.h"
#include "data/providers/auth_provider.h"
#include "data/providers/init/app_initialization_provider.h"
#include "data/providers/sharing/share_provider.h"
#include "data/providers/storage_providers.h"
#include "data/providers/user_role_provider.h"
#include "data/repositories/box/box_metadata_repository.h"
#include "data/repositories/box/box_sharing_repositories.h"
#include "data/repositories/box/box_strategy_repository.h"
#include "data/repositories/storage/box_opener.h"
#include "data/repositories/storage/storage_repository.h"
#include "data/services/sharing/cloud_share_service.h"
#include "i18n/error_texts.h"
#include "presentation/routing/app_router.h"
#include "presentation/screens/sharing/share_management_screen.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/theme_manager.h"

#include "../support/median_time.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cstdio>
#include <vector>

using namespace velmora;

namespace {

constexpr int kPairs = 30;
constexpr int kWarmUps = 3;
// Used for the plays stored, the owned-share records stored and the longer link list. open() also
// waits for this many play names, so the four have to stay equal.
constexpr int kLinks = 1000;

// Alternates microtasks and Qt events, since a task may need either to go on. The number of passes
// is bounded, so a task that never completes does not keep the loop running forever.
template<typename T> T wait(Task<T> task)
{
    for (int i = 0; i < 100000 && !task.isReady(); ++i) {
        drainMicrotasks();
        QApplication::processEvents();
    }
    return task.result();
}

// Overload for tasks without a value, such as the store's writes in main; being no template, it is
// preferred for them.
void wait(Task<void> task)
{
    for (int i = 0; i < 100000 && !task.isReady(); ++i) {
        drainMicrotasks();
        QApplication::processEvents();
    }
    task.result();
}

// Brings the screen to rest without real waiting. Microtasks run first so that their changes are
// there for the frame; the second pass picks up work that the first pass's frame or events queued.
void settle(VirtualScheduler& scheduler)
{
    for (int i = 0; i < 2; ++i) {
        drainMicrotasks();
        scheduler.runFrame();
        QApplication::processEvents();
    }
}

// A signed-in coach with encryption keys. The state is ready at once, so no round waits for a
// sign-in.
class FixedAuth final : public Auth {
public:
    Task<AuthState> build() override
    {
        AuthState state;
        state.status = AuthStatus::authenticated;
        state.user = BackendUser { .id = QStringLiteral("8c1d2e1f"),
            .email = QStringLiteral("ann.coach@example.com"),
            .displayName = QStringLiteral("Ann Fischer"),
            .isAnonymous = false,
            .emailConfirmed = true };
        state.hasEncryptionKeys = true;
        return Task<AuthState>::ready(state);
    }
};

// The backend's answer: the list the round asks for.
class FixedCloud final : public CloudShareService {
public:
    // Returns a copy of the list, so the receiver may keep or change it. listed must be set before
    // the first call.
    Task<std::vector<ShareInfo>> listMyShares() override { co_return *listed; }
    // Not owned. It points at one of the two vectors in main, which outlive the rounds, and is
    // switched by use().
    const std::vector<ShareInfo>* listed = nullptr;
};

// Newest first; every lifecycle: active, expired, at its view limit, revoked, paused.
std::vector<ShareInfo> links(int count, const DateTime& now)
{
    std::vector<ShareInfo> out;
    for (int i = 0; i < count; ++i) {
        ShareInfo share;
        share.id = QStringLiteral("row-%1").arg(i);
        share.shareId = QStringLiteral("pub%1").arg(i);
        share.strategyId = QStringLiteral("strategy_p%1").arg(i);
        share.shareName = i % 3 ? std::optional<QString>() : QStringLiteral("Link %1").arg(i);
        // Link i was made i + 1 hours before now, from one hour ago for link 0, so the vector is
        // already in newest-first order.
        share.createdAt = now.addMicroseconds(-int64_t(i + 1) * 3600 * 1000000);
        share.currentViews = i % 7;
        // The five cases repeat in turn, so 1,000 links hold 200 of each and the first ten hold
        // two of each: both lists have the same mix.
        switch (i % 5) {
        case 1:
            share.expiresAt = now.addMicroseconds(-1000000);
            break;
        case 2:
            // The limit equals the views already counted: link 2 has 2 views of 2.
            share.maxViews = share.currentViews;
            break;
        case 3:
            share.isActive = false;
            share.revokedAt = now.addMicroseconds(-60 * 1000000);
            break;
        case 4:
            share.pausedAt = now.addMicroseconds(-120 * 1000000);
            break;
        default:
            // Views run from 0 to 6, so a limit of 50 is never reached and the link stays active.
            share.maxViews = 50;
            break;
        }
        out.push_back(share);
    }
    return out;
}

// The widget is declared first because the layout is constructed on it. The widget owns the layout
// and the screen placed in it, so both go when a Window goes out of scope.
struct Window {
    QWidget widget;
    QVBoxLayout* layout;
    Window()
        : layout(new QVBoxLayout(&widget))
    {
        layout->setContentsMargins(0, 0, 0, 0);
        widget.resize(1280, 800);
    }
};

// Finds the tab by object name and gives null when there is none, which filterOnce checks.
QAbstractButton* inactiveTab(QWidget& root)
{
    return root.findChild<QAbstractButton*>(QStringLiteral("filter_inactive"));
}

// Sends a press and a release to the middle of the widget, (40, 15) for 80 x 30. Both are
// delivered before tap returns. The release lists no held buttons, as the left one has just gone
// up.
void tap(QWidget* target)
{
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::LeftButton,
        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    DrainingApplication<QApplication> application(argc, argv);
    i18n::installErrorTexts();
    if (!ActivityRegistry::instance().isNotEmpty())
        registerAllActivities();
    VirtualScheduler scheduler;
    const ScopedCurrentScheduler scope(scheduler);
    // Declared before the store, so the folder is removed only after the store has been destroyed.
    QTemporaryDir folder;
    box_store::BoxStore engine;
    engine.init(folder.path());
    const QString safe = folder.path() + QStringLiteral("/safe");
    QDir().mkpath(safe);

    // One instant for all links, plays and records, so their ages relative to each other do not
    // depend on how long the setup takes.
    const DateTime now = DateTime::now();
    const std::vector<ShareInfo> all = links(kLinks, now);
    const std::vector<ShareInfo> newest(all.begin(), all.begin() + 10);
    auto cloud = std::make_shared<FixedCloud>();
    cloud->listed = &all;

    std::vector<state::Override> overrides;
    overrides.push_back(authProvider.overrideWith([] { return std::make_shared<FixedAuth>(); }));
    overrides.push_back(cloudShareServiceProvider.overrideWithValue(
        std::static_pointer_cast<CloudShareService>(cloud)));
    state::ProviderContainer container(std::move(overrides));
    // Storage startup is completed by hand, before the storage repository is awaited below.
    container.read(appStartupSignalProvider)
        ->complete(BoxOpener(
            engine, safe, std::make_shared<box_store::BoxAesCipher>(QByteArray(32, '\x07'))));
    drainMicrotasks();
    const auto storage = wait(container.readFuture(storageRepositoryProvider));
    wait(storage->metadata().setValue(QStringLiteral("user_role"), QStringLiteral("coach")));
    // The role was written straight to the store, past its provider. Dropping the provider's state
    // makes the next read see "coach", so this has to come before the role-aware repository is
    // read.
    container.invalidate(userRoleManagerProvider);
    (void)wait(container.readFuture(themeManagerProvider));
    ThemeHost::instance().setTheme(AppTheme::getLightTheme(), false);
    const auto library = wait(container.readFuture(roleAwareStorageRepositoryProvider));
    const FieldConfiguration field = rugbyField();
    // Ids follow the pattern in links(): play 12 is strategy_p12 and its record has share id
    // pub12, so each link finds its play and its record. All 1,000 stay stored in both cases; only
    // the link list differs.
    for (int i = 0; i < kLinks; ++i) {
        const QString id = QStringLiteral("strategy_p%1").arg(i);
        wait(library->strategies().createStrategy(Strategy(Strategy::Fields { .id = id,
            .name = QStringLiteral("Play %1").arg(i),
            .fieldConfiguration = field,
            .frames = std::vector<TimelineFrame> { TimelineFrame::createEmpty() },
            .createdAt = now,
            .modifiedAt = now,
            .activityId = QStringLiteral("rugby") })));
        wait(library->ownedShares().createOwnedShare(
            OwnedShare(OwnedShare::Fields { .id = QStringLiteral("ownedshare_%1").arg(i),
                .shareId = QStringLiteral("pub%1").arg(i),
                .strategyId = id,
                .encryptedSsk = QStringLiteral("c3Nr"),
                .sskNonce = QStringLiteral("bm9uY2U="),
                .createdAt = now,
                .strategyName = QStringLiteral("Play %1").arg(i) })));
    }
    // Leaves this screen's route as the only one registered before the router is built.
    routing::AppRouter::clearScreenFactoriesForTesting();
    ShareManagementScreen::registerRoute();
    routing::AppRouter router(container);
    QImage image(1280, 800, QImage::Format_ARGB32_Premultiplied);

    // The list holder stays alive between rounds, as it does in the application.
    const auto keep = container.listen(sharesProvider, [](const auto&, const auto&) {});
    // Puts a list in place, outside the timed parts. The pointer is set before the refresh, which
    // asks the backend again, and the size check stops the run if the holder still has the other
    // list.
    const auto use = [&](const std::vector<ShareInfo>& list) {
        cloud->listed = &list;
        wait(container.notifier(sharesProvider)->refresh());
        settle(scheduler);
        const auto state = container.read(sharesProvider);
        if (!state.value() || state.value()->known.size() != list.size()) {
            std::fprintf(stderr, "the list holder did not take %zu links\n", list.size());
            std::exit(1);
        }
    };
    // Builds the screen in the given window, waits for the lookups and paints one frame. The
    // window owns the screen, so the returned pointer is valid only as long as the window.
    const auto open = [&](Window& window) -> ShareManagementScreen* {
        auto* screen = new ShareManagementScreen(container, router, &window.widget);
        window.layout->addWidget(screen);
        window.widget.show();
        // Waits for all 1,000 play names, even when only 10 links are listed, so both cases
        // include the same loading from the store. It gives up after 200 rounds, and the check
        // below then ends the run.
        for (int i = 0; i < 200 && screen->lookups().playNames.size() < qsizetype(kLinks); ++i)
            settle(scheduler);
        if (screen->lookups().playNames.size() < qsizetype(kLinks)) {
            std::fprintf(stderr, "the lookups did not load\n");
            std::exit(1);
        }
        QPainter painter(&image);
        window.widget.render(&painter);
        return screen;
    };
    const auto openOnce = [&] {
        Window window;
        open(window);
    };
    // (b): a screen open and loaded; the tap and the next frame are timed.
    const auto filterOnce = [&](Window& window, ShareManagementScreen* screen) {
        QAbstractButton* tab = inactiveTab(window.widget);
        if (!tab) {
            std::fprintf(stderr, "no Inactive tab\n");
            std::exit(1);
        }
        // Only the tap, the settling and the painting are timed; finding the tab before and
        // checking the filter after stay outside.
        const double ms = bench::milliseconds([&] {
            tap(tab);
            settle(scheduler);
            QPainter painter(&image);
            window.widget.render(&painter);
        });
        if (screen->filter() != ShareFilter::inactive) {
            std::fprintf(stderr, "the tap did not filter\n");
            std::exit(1);
        }
        // Puts the filter back to all and lets the screen settle, so it is left as it was found.
        screen->setFilter(ShareFilter::all);
        settle(scheduler);
        return ms;
    };

    for (int i = 0; i < kWarmUps; ++i) {
        use(all);
        openOnce();
        use(newest);
        openOnce();
    }
    std::vector<double> openRatios;
    std::vector<double> filterRatios;
    // Each pair opens the screen twice per list: once timed and thrown away, then once untimed to
    // have a loaded screen for the tap.
    for (int i = 0; i < kPairs; ++i) {
        use(all);
        const double large = bench::milliseconds(openOnce);
        Window largeWindow;
        ShareManagementScreen* largeScreen = open(largeWindow);
        const double largeFilter = filterOnce(largeWindow, largeScreen);
        use(newest);
        const double small = bench::milliseconds(openOnce);
        Window smallWindow;
        ShareManagementScreen* smallScreen = open(smallWindow);
        const double smallFilter = filterOnce(smallWindow, smallScreen);
        // Divided within the pair, so both times come from nearby moments: 24 ms against 20 ms
        // gives 1.2. The median then keeps a single disturbed pair from shifting the result.
        openRatios.push_back(large / small);
        filterRatios.push_back(largeFilter / smallFilter);
    }
    // A value near 1 means that opening takes about as long with 1,000 links as with 10; the next
    // line says the same for the filter.
    std::printf("ratio shares_open_1000_vs_10 %.3f\n", bench::median(openRatios));
    std::printf("ratio shares_filter_1000_vs_10 %.3f\n", bench::median(filterRatios));
    return 0;
}
