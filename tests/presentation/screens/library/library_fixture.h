/*
 * Runs library screens in a real router and main window over box-file repositories, with time
 * moved by a virtual scheduler. Set-up applies overrides, starts the container and then builds the
 * router on it; teardown goes the other way, because the router is built on the container. Tests
 * add plays and folders through helpers that also invalidate the matching list provider, show a
 * page, and call settle() so pending reads, frames and deletions are done before they look.
 */
#pragma once

#include "activities/bootstrap.h"
#include "activities/core/activity_registry.h"
#include "data/models/strategy_group.h"
#include "data/providers/provider_test_support.h"
#include "data/providers/storage_providers.h"
#include "data/providers/strategy/strategies_cache_provider.h"
#include "data/providers/sync/library_sync.h"
#include "data/repositories/box/box_group_repository.h"
#include "data/repositories/box/box_sharing_repositories.h"
#include "data/repositories/box/box_strategy_repository.h"
#include "data/repositories/box/box_template_repository.h"
#include "presentation/routing/app_router.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/confirm.h"
#include "presentation/widgets/widget_lookup.h"

#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPushButton>

namespace velmora::testing {

using namespace std::chrono_literals;

// Remembers which plays had their queued sync work dropped.
struct RecordingQueue final : OfflineQueueService {
    // Ids in call order, repeats included. The entity type is not kept, so a test cannot tell from
    // this list what kind of entity an id belonged to.
    std::vector<QString> removed;
    Task<void> removeForEntity(QString id, SyncEntityType) override
    {
        removed.push_back(id);
        co_return;
    }
};

// Whether the screens may reach the cloud; a test turns it on with allowSync() (the account
// behind it is the sync tests' to check).
inline const state::StateProvider<bool> syncAllowedForTest { state::Lifetime::kept, false };

// A library list whose first read waits until the test opens `gate`, then reads the library.
template<typename Cache> class HeldCacheRead final : public Cache {
public:
    explicit HeldCacheRead(Completer<void>* gate)
        : m_gate(gate)
    {
    }
    Task<MetadataList> build() override
    {
        Task<void> released = m_gate->task();
        co_await released;
        // The qualified call runs the base read and not this override again. It starts after the
        // gate opens, so plays stored during the wait are part of the result.
        Task<MetadataList> reading = Cache::build();
        co_return co_await reading;
    }

private:
    // Borrowed: the test's completer has to outlive this cache.
    Completer<void>* m_gate;
};

// A window with the router's navigator over a real library in box files, on virtual time.
class LibraryScreenTest : public ProviderTest {
public:
    void SetUp() override
    {
        ProviderTest::SetUp();
        // Has to precede startUp() so the container is created with it. Watching the flag, not
        // reading it once, lets allowSync() take effect in a running test.
        overrideWith(canSyncProvider.overrideWith(
            [](state::Ref& ref) { return ref.watch(syncAllowedForTest); }));
        // The registry is a process-wide singleton, so it is filled once and reused by later
        // tests.
        if (!ActivityRegistry::instance().isNotEmpty())
            registerAllActivities();
        StrategiesMetadataCache::resetQrCleanupForTesting();
        routing::AppRouter::clearScreenFactoriesForTesting();
        startUp();
        router = std::make_unique<routing::AppRouter>(container());
        // An empty optional means no redirect, so a test lands on the location it asked for.
        router->setRedirect([](const routing::RouteLocation&, const routing::RedirectState&) {
            return std::optional<QString>();
        });
        window.resize(1280, 800);
        window.setCentralWidget(router->navigator(&window));
        window.show();
    }
    // Acts on the current container; after restartWith() the flag is back at false and this must
    // be called again.
    void allowSync() { container().notifier(syncAllowedForTest)->setState(true); }
    // A new container with `replaced` among its overrides, the window showing its router.
    void restartWith(state::Override replaced)
    {
        // takeCentralWidget() passes ownership to the caller, hence the delete. The navigator goes
        // before its router, and the router before the container it was built on.
        delete window.takeCentralWidget();
        router.reset();
        dropContainer();
        overrideWith(std::move(replaced));
        startUp();
        router = std::make_unique<routing::AppRouter>(container());
        router->setRedirect([](const routing::RouteLocation&, const routing::RedirectState&) {
            return std::optional<QString>();
        });
        window.setCentralWidget(router->navigator(&window));
    }

    void TearDown() override
    {
        delete window.takeCentralWidget();
        router.reset();
        routing::AppRouter::clearScreenFactoriesForTesting();
        // Widgets released with deleteLater() are destroyed here, before the base class tears down
        // what they may still use.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ProviderTest::TearDown();
    }

    // Runs microtasks, frames and posted events until the screen rests.
    void settle()
    {
        // One step can feed the next: a microtask may ask for a frame, and a frame may post
        // events. Deferred deletions are sent explicitly because processEvents() does not deliver
        // them outside a running event loop.
        for (int i = 0; i < 6; ++i) {
            drainMicrotasks();
            scheduler().runFrame();
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // Lets short timers run out. Every settle() therefore moves virtual time on by 300 ms, and
        // advance(200ms) by at least 500 ms, which matters when testing just below a time limit.
        scheduler().advance(300ms);
        drainMicrotasks();
        QApplication::processEvents();
    }
    void advance(std::chrono::milliseconds by)
    {
        scheduler().advance(by);
        settle();
    }

    std::shared_ptr<StorageRepository> storage()
    {
        return valueOf(roleAwareStorageRepositoryProvider);
    }
    // The reference is not kept alive by the shared_ptr that storage() returns, so fetch it anew
    // after restartWith() and do not hold on to it.
    BoxStrategyRepository& plays() { return storage()->strategies(); }
    BoxStrategyFolderRepository& folders() { return storage()->strategyFolders(); }

    QString addPlay(const QString& name, std::optional<QString> folder = std::nullopt,
        const QString& activity = QStringLiteral("soccer"), int minutesAgo = 0)
    {
        // "My Play" becomes strategy_my_play; names that differ just in case get the same id.
        const QString id = QStringLiteral("strategy_")
            + name.toLower().replace(QLatin1Char(' '), QLatin1Char('_'));
        // Widened to 64 bits before multiplying, since a 32-bit product would overflow from 35,792
        // minutes on. A minutesAgo of 5 dates the play 300,000 ms back.
        const DateTime at = DateTime::fromMillisecondsSinceEpoch(
            DateTime::now().millisecondsSinceEpoch() - int64_t(minutesAgo) * 60'000);
        Strategy p = play(id, name, at).copyWith({ .activityId = activity });
        if (folder)
            p = p.copyWith({ .groupId = *folder });
        await(plays().createStrategy(p));
        // Follows the awaited write, so the list that is read again already holds the new play.
        container().invalidate(strategiesMetadataCacheProvider);
        return id;
    }
    QString addFolder(const QString& name, std::optional<QString> parent = std::nullopt)
    {
        const StrategyGroup group = parent
            ? StrategyGroup::createNested(name, *parent, QString(), std::nullopt)
            : StrategyGroup::createRoot(name, QString(), std::nullopt);
        await(folders().createGroup(group));
        container().invalidate(strategyGroupsCacheProvider);
        return group.id();
    }
    std::optional<Strategy> stored(const QString& id) { return await(plays().getStrategy(id)); }
    // False for a play that is not stored at all as well as for one not in the trash; use stored()
    // to tell them apart.
    bool isTrashed(const QString& id)
    {
        const auto p = stored(id);
        return p && p->deletedAt().has_value();
    }

    // Shows `page` as the navigator's only route.
    void show(QWidget* page, const QString& location, const QString& name)
    {
        router->navigator()->go(location, name, page);
        settle();
    }

    // Empty also when no bar is showing; snack() tells the two cases apart.
    QString snackText() const
    {
        SnackBar* bar = AppSnack::current(&window);
        return bar ? bar->text() : QString();
    }
    SnackBar* snack() const { return AppSnack::current(&window); }
    ConfirmBody* confirmation() const { return findWidget<ConfirmBody>(&window); }
    void answerConfirmation(bool yes)
    {
        ConfirmBody* body = confirmation();
        // A failed ASSERT leaves this helper but not the calling test, which carries on without
        // the answer.
        ASSERT_NE(body, nullptr);
        (yes ? body->confirmButton() : body->cancelButton())->click();
        settle();
    }

    static void click(QWidget* target, QPoint at = {})
    {
        // QPoint(0, 0) counts as null, so asking for the top-left corner clicks the centre. The
        // events go straight to the target, even if another widget covers it.
        const QPoint local = at.isNull() ? target->rect().center() : at;
        const QPointF global = target->mapToGlobal(QPointF(local));
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(local), global, Qt::LeftButton,
            Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(local), global, Qt::LeftButton,
            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &release);
    }

    std::unique_ptr<routing::AppRouter> router;
    QMainWindow window;
};

// How many pixel rows of `widget`'s own painting (no children) in rows [from, to) are drawn half
// way across: the thickness of a divider it paints there.
inline int paintedRows(QWidget* widget, int from, int to)
{
    QImage drawn(widget->size(), QImage::Format_RGB32);
    drawn.fill(Qt::white);
    // Empty render flags leave out the children and the window background, so untouched pixels
    // stay white. A one-pixel line at y 47, scanned from 40 to 60, gives 1; a white line would not
    // count.
    widget->render(&drawn, QPoint(), QRegion(), QWidget::RenderFlags());
    int rows = 0;
    for (int y = std::max(0, from); y < std::min(to, drawn.height()); ++y)
        if (drawn.pixel(drawn.width() / 2, y) != qRgb(255, 255, 255))
            ++rows;
    return rows;
}

} // namespace velmora::testing
