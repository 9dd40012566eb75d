/*
 * Drives the create-strategy flow through a real router and window, from the name dialog to the
 * stored play, the analytics event and the editor route. The fixture puts provider overrides in
 * place before the container starts, then opens "/coach" and hands the router's top page to the
 * flow. Dialogs, storage and navigation advance through queued work, so the tests call settle()
 * after a step before they look at its result. Analytics events are flattened to text in a list
 * shared by the fixture. TearDown undoes the global state that SetUp changed.
 */
#include "presentation/services/create_strategy_flow.h"

#include "data/providers/provider_test_support.h"

#include "../dialogs/half_field_sports.h"
#include "activities/core/activity.h"
#include "core/analytics/analytics_service.h"
#include "data/providers/activity_preference_provider.h"
#include "data/providers/storage_providers.h"
#include "data/repositories/box/box_strategy_repository.h"
#include "data/repositories/storage/storage_errors.h"
#include "data/repositories/storage/storage_repository.h"
#include "presentation/dialogs/strategy_name_dialog.h"
#include "presentation/routing/app_router.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/widget_lookup.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>

#include <gtest/gtest.h>

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

// A role's library that never opens.
class ClosedLibrary final : public RoleAwareStorageRepository {
public:
    // The task has already failed when it is handed out, so whoever awaits this provider gets the
    // storage error instead of a repository.
    Task<std::shared_ptr<StorageRepository>> build() override
    {
        return Task<std::shared_ptr<StorageRepository>>::failed(
            std::make_exception_ptr(storageNotInitializedError()));
    }
};

class CreateStrategyFlowTest : public ProviderTest {
protected:
    void SetUp() override
    {
        ProviderTest::SetUp();
        routing::AppRouter::clearScreenFactoriesForTesting();
        sports = halfFieldSports();
        // Installing a sink returns the one it replaces, which TearDown puts back. An event
        // becomes its name, a space and its properties as JSON, so one string comparison covers
        // both.
        previousSink = setAnalyticsSink([this](const AnalyticsEvent& event) {
            events.append(event.name + u' '
                + (event.properties ? QString::fromStdString(event.properties->dump())
                                    : QString()));
        });
    }
    void TearDown() override
    {
        // takeCentralWidget() gives ownership to the caller, hence the delete. The window is a
        // fixture member that outlives TearDown, so the navigator's widgets have to go here,
        // before the router they came from.
        delete window.takeCentralWidget();
        router.reset();
        setAnalyticsSink(previousSink);
        routing::AppRouter::clearScreenFactoriesForTesting();
        // No event loop is running to deliver deleteLater() requests, so they are flushed by hand
        // while the provider fixture is still up.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ProviderTest::TearDown();
    }
    // The window on "/coach", the preferred sport `preferred`, the library open unless `closed`.
    void open(std::optional<QString> preferred, bool closed = false)
    {
        // Overrides have to be registered before startUp(), and the router needs the container
        // that exists after it.
        overrideWith(selectedActivityProvider.overrideWithValue(preferred));
        if (closed)
            overrideWith(roleAwareStorageRepositoryProvider.overrideWith(
                [] { return std::make_shared<ClosedLibrary>(); }));
        startUp();
        router = std::make_unique<routing::AppRouter>(container());
        // An empty optional means no redirect, so the location changes only through the flow and
        // the go() below.
        router->setRedirect([](const routing::RouteLocation&, const routing::RedirectState&) {
            return std::optional<QString>();
        });
        window.resize(1280, 800);
        window.setCentralWidget(router->navigator(&window));
        window.show();
        router->go(QStringLiteral("/coach"));
        settle();
    }
    void settle()
    {
        // One kind of work can queue another: a finished task may request a frame, and a frame may
        // post events. Six rounds let such chains run out. Deferred deletes are sent separately
        // because processEvents() leaves them queued outside a running event loop.
        for (int i = 0; i < 6; ++i) {
            drainMicrotasks();
            scheduler().runFrame();
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // Moves the test clock past timed steps such as transitions, then runs the continuations
        // they released.
        scheduler().advance(400ms);
        drainMicrotasks();
    }
    // Searches the window on each call, so a pointer kept from before a close is not reused. The
    // result is null when no dialog is found.
    StrategyNameDialog* dialog() const { return findWidget<StrategyNameDialog>(&window); }
    void choose(const QString& sport)
    {
        QComboBox* box = dialog()->activityBox();
        // The sport id is the item's data, not its label. findData() gives -1 for an unknown id,
        // which would clear the selection.
        box->setCurrentIndex(box->findData(sport));
    }
    // Reads through the same container as the flow, so it sees what the flow stored. It needs a
    // library that opens.
    std::vector<Strategy> plays()
    {
        const auto storage = valueOf(roleAwareStorageRepositoryProvider);
        return await(storage->strategies().getAllStrategies());
    }

    // First a sport with half-field mode, second one without it.
    std::pair<QString, QString> sports;
    QMainWindow window;
    std::unique_ptr<routing::AppRouter> router;
    QStringList events;
    AnalyticsSink previousSink;
};

TEST_F(CreateStrategyFlowTest, AHalfFieldPlayIsStoredRecordedAndOpened)
{
    const auto& [withHalf, withoutHalf] = sports;
    open(withHalf);
    const Task<void> flow
        = createStrategyFlow(router->navigator()->topPage(), container(), *router);
    settle();
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->activityBox()->currentData().toString(), withHalf) << "the preferred sport";
    EXPECT_EQ(dialog()->nameField()->text(), QStringLiteral("My Strategy"));
    ASSERT_TRUE(dialog()->showsHalfField());
    // The spaces around the name are deliberate: the stored name below must come out trimmed.
    dialog()->nameField()->setText(QStringLiteral("  Quick restart "));
    ASSERT_TRUE(dialog()->creationResult().halfFieldMode);
    dialog()->submit();
    settle();
    ASSERT_TRUE(flow.isReady());

    const std::vector<Strategy> stored = plays();
    ASSERT_EQ(stored.size(), 1u);
    const Strategy& play = stored.front();
    EXPECT_EQ(play.name(), QStringLiteral("Quick restart"));
    EXPECT_EQ(play.activityId(), withHalf);
    // The sport's defaults with half-field mode on.
    Json expected = ActivityRegistry::instance()
                        .tryGet(withHalf)
                        ->createDefaultFieldConfiguration()
                        .sportSpecificProperties()
                        .json();
    // Starting from the registry's defaults and changing one key makes the comparison cover the
    // whole JSON, so a default that was lost or altered fails too.
    expected["halfFieldMode"] = true;
    EXPECT_EQ(play.fieldConfiguration().sportSpecificProperties().json(), expected);
    EXPECT_EQ(router->currentLocation(), QStringLiteral("/strategy-editor?id=") + play.id());
    // Comparing the whole filtered list also proves that the event was sent exactly once.
    EXPECT_EQ(events.filter(QStringLiteral("strategy_created")),
        (QStringList { QStringLiteral("strategy_created {\"activity\":\"%1\",\"source\":\"new\"}")
                           .arg(withHalf) }));
}

TEST_F(CreateStrategyFlowTest, ARefusedNameSaysWhyInItsOwnRowAndTheSportBoxKeepsItsHeight)
{
    open(sports.first);
    const Task<void> flow
        = createStrategyFlow(router->navigator()->topPage(), container(), *router);
    settle();
    StrategyNameDialog* shown = dialog();
    ASSERT_NE(shown, nullptr);
    QComboBox* sport = shown->activityBox();
    ASSERT_NE(sport, nullptr);
    // Measured before the error appears, because the extra row could take its space from the sport
    // box.
    const int sportHeight = sport->height();
    ASSERT_GE(sportHeight, sport->minimumSizeHint().height());
    // 70 characters exceed the limit of 50, so submit() leaves the dialog open with an error.
    shown->nameField()->setText(QString(70, QLatin1Char('n')));
    shown->submit();
    settle();
    ASSERT_EQ(shown->errorText(), QStringLiteral("Strategy name must be less than 50 characters"));
    const QLabel* error = nullptr;
    for (QLabel* label : shown->findChildren<QLabel*>()) {
        if (label->isVisible() && label->text() == shown->errorText())
            error = label;
    }
    ASSERT_NE(error, nullptr);
    // Maps a part into the dialog's coordinates, since the positions of widgets with different
    // parents cannot be compared directly.
    const auto rectOf = [shown](const QWidget* part) {
        return QRect(part->mapTo(shown, QPoint(0, 0)), part->size());
    };
    EXPECT_EQ(sport->height(), sportHeight) << "the sport box is not squashed";
    EXPECT_FALSE(rectOf(error).intersects(rectOf(sport)));
    EXPECT_FALSE(rectOf(error).intersects(rectOf(shown->nameField())));
    // QRect::bottom() is the last row inside the rectangle, so a label directly below the field
    // starts at bottom() + 1.
    EXPECT_GE(rectOf(error).top(), rectOf(shown->nameField()).bottom());
    EXPECT_GE(error->height(), error->heightForWidth(error->width())) << "every line in sight";
    EXPECT_TRUE(shown->rect().contains(rectOf(sport)));
    // Closes the dialog so that the flow does not stay pending into TearDown.
    shown->cancel();
    settle();
}

TEST_F(CreateStrategyFlowTest, AFullFieldSportGetsItsOwnDefaults)
{
    const auto& [withHalf, withoutHalf] = sports;
    open(std::nullopt);
    const Task<void> flow
        = createStrategyFlow(router->navigator()->topPage(), container(), *router);
    settle();
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->activityBox()->currentData().toString(),
        *ActivityRegistry::instance().defaultActivityId())
        << "without a preference the dialog's own default";
    // Switches away from the preselected sport, so the defaults compared below must follow the
    // choice made in the dialog.
    choose(withoutHalf);
    dialog()->submit();
    settle();
    const std::vector<Strategy> stored = plays();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored.front().fieldConfiguration().sportSpecificProperties().json(),
        ActivityRegistry::instance()
            .tryGet(withoutHalf)
            ->createDefaultFieldConfiguration()
            .sportSpecificProperties()
            .json());
}

TEST_F(CreateStrategyFlowTest, CancellingOrLosingTheScreenCreatesNothing)
{
    open(sports.first);
    const Task<void> cancelled
        = createStrategyFlow(router->navigator()->topPage(), container(), *router);
    settle();
    ASSERT_NE(dialog(), nullptr);
    dialog()->cancel();
    settle();
    EXPECT_TRUE(cancelled.isReady());

    // The calling screen goes while the dialog is open.
    auto* caller = new QWidget(router->navigator()->topPage());
    caller->show();
    const Task<void> orphaned = createStrategyFlow(caller, container(), *router);
    settle();
    ASSERT_NE(dialog(), nullptr);
    delete caller;
    // The dialog may or may not outlive its caller. If it does, submitting must still create
    // nothing, as the context that asked for the play is gone.
    if (StrategyNameDialog* open = dialog())
        open->submit();
    settle();
    // An abandoned flow must still complete, otherwise whoever awaits it would hang.
    EXPECT_TRUE(orphaned.isReady());
    EXPECT_TRUE(plays().empty());
    EXPECT_TRUE(events.filter(QStringLiteral("strategy_created")).isEmpty());
    EXPECT_EQ(router->currentLocation(), QStringLiteral("/coach"));
}

TEST_F(CreateStrategyFlowTest, AClosedLibraryShowsWhyAndGoesNowhere)
{
    open(sports.second, true);
    const Task<void> flow
        = createStrategyFlow(router->navigator()->topPage(), container(), *router);
    settle();
    ASSERT_NE(dialog(), nullptr);
    dialog()->submit();
    settle();
    ASSERT_TRUE(flow.isReady());
    SnackBar* snack = AppSnack::current(&window);
    ASSERT_NE(snack, nullptr);
    // Only the prefix is fixed here; the rest is the text of the storage error.
    EXPECT_TRUE(snack->text().startsWith(QStringLiteral("Failed to create strategy: ")))
        << snack->text().toStdString();
    EXPECT_EQ(router->currentLocation(), QStringLiteral("/coach"));
    EXPECT_TRUE(events.filter(QStringLiteral("strategy_created")).isEmpty());
}

} // namespace
} // namespace velmora::testing
