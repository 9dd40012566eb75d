/*
 * Runs the editor help tooltip against a virtual clock and the nudge tracker against a test
 * storage, so fades, timeouts and loads finish without real waiting. The tooltip tests install the
 * scheduler first, build the tooltip under it, then step time to either side of the expected
 * moment and count calls of the dismiss callback. The tracker tests put a repository into a
 * provider container, drain microtasks so that the flags load, and compare the resulting map or
 * error. Saving is proved by a second container over the same repository, which has to load what
 * the first one wrote.
 */
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/state/future_provider.h"
#include "data/providers/storage_providers.h"
#include "data/repositories/box/box_metadata_repository.h"
#include "data/repositories/storage_test_support.h"
#include "presentation/services/nudge_tracker.h"
#include "presentation/widgets/foundation/editor_help_tooltip.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace velmora::testing {

using namespace std::chrono_literals;

namespace {

// Sends a left press and release straight to the widget; sendEvent runs the handlers before it
// returns, so no event loop is needed. The release lists no held buttons because the left one is
// already up.
void tap(QWidget* on)
{
    const QPointF at(10, 10);
    QMouseEvent press(QEvent::MouseButtonPress, at, on->mapToGlobal(at), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(on, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, on->mapToGlobal(at), Qt::LeftButton,
        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(on, &release);
}

TEST(EditorHelpTooltipTest, FadesInThenDismissesItselfOrOnATapAfterFadingOut)
{
    struct Row {
        const char* label;
        // All times count from the tooltip's creation, not from the tap. A tap at 1000 ms plus the
        // 304 ms fade gives 1304 ms, inside the 1290 to 1320 window.
        std::optional<Scheduler::Milliseconds> tapAt;
        Scheduler::Milliseconds notYet;
        Scheduler::Milliseconds dismissedBy;
    };
    const Row rows[] = {
        // The fade runs on 16 ms ticks: 300 ms of fading end on the tick at 304 ms.
        { "untouched", std::nullopt, 5290ms, 5320ms },
        { "tapped at 1 s", 1000ms, 1290ms, 1320ms },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        VirtualScheduler scheduler;
        ScopedCurrentScheduler scope(scheduler);
        int dismissed = 0;
        QWidget host;
        // The host owns the tooltip, and the callback just counts, so the tooltip outlives its
        // dismissal and its opacity can still be read. The counter is declared before the host
        // because the callback refers to it.
        auto* tooltip = new EditorHelpTooltip([&] { ++dismissed; }, &host);
        host.show();
        EXPECT_DOUBLE_EQ(tooltip->opacity(), 0.0);
        scheduler.advance(320ms);
        EXPECT_DOUBLE_EQ(tooltip->opacity(), 1.0);
        if (row.tapAt) {
            // 320 ms have already passed, so they are taken off: the tapped row advances 680, then
            // 290, then 30 ms, while the untouched row advances 4970, then 30.
            scheduler.advance(*row.tapAt - 320ms);
            tap(tooltip);
            tap(tooltip); // a second tap while it fades changes nothing
            scheduler.advance(row.notYet - *row.tapAt);
        } else {
            scheduler.advance(row.notYet - 320ms);
        }
        EXPECT_EQ(dismissed, 0);
        EXPECT_GT(tooltip->opacity(), 0.0);
        scheduler.advance(row.dismissedBy - row.notYet);
        EXPECT_EQ(dismissed, 1);
        // For the tapped row this also runs past the time at which an untouched tooltip goes, so a
        // timeout left pending after the tap would show up as a second call.
        scheduler.advance(10s);
        EXPECT_EQ(dismissed, 1);
    }
}

// The card starts where the shadow's margins end, so a place given for the card (16 from the
// right, 16 below the bar) is the card's and not its shadow's.
TEST(EditorHelpTooltipTest, TheShadowMarginsBoundTheCard)
{
    VirtualScheduler scheduler;
    ScopedCurrentScheduler scope(scheduler);
    EditorHelpTooltip tooltip([] {});
    // With no parent or layout to size it, the tooltip is given its preferred size by hand.
    tooltip.resize(tooltip.sizeHint());
    scheduler.advance(320ms);
    QImage image(tooltip.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory; without the fill, pixels that nothing paints would
    // have arbitrary alpha.
    image.fill(Qt::transparent);
    // DrawChildren without DrawWindowBackground keeps the window's own background out of the
    // image, which could otherwise fill the margins and hide where the card ends.
    tooltip.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const QMargins shadow = EditorHelpTooltip::shadowMargins();
    const QRect card = QRect(QPoint(), tooltip.size()).marginsRemoved(shadow);
    // Probing at the middle of a side keeps clear of the corners. QRect's right() is the last
    // pixel inside, so right() - 2 lies in the card and right() + 3 in the margin.
    const int midY = card.center().y();
    const int midX = card.center().x();
    EXPECT_EQ(qAlpha(image.pixel(card.left() + 2, midY)), 255) << "inside the card";
    EXPECT_EQ(qAlpha(image.pixel(card.right() - 2, midY)), 255);
    EXPECT_EQ(qAlpha(image.pixel(midX, card.top() + 2)), 255);
    EXPECT_LT(qAlpha(image.pixel(card.left() - 3, midY)), 128) << "the shadow, left of it";
    EXPECT_LT(qAlpha(image.pixel(card.right() + 3, midY)), 128);
    EXPECT_LT(qAlpha(image.pixel(midX, card.top() - 3)), 128);
}

TEST(EditorHelpTooltipTest, RemovedBeforeItsTimeItNeverDismisses)
{
    VirtualScheduler scheduler;
    ScopedCurrentScheduler scope(scheduler);
    int dismissed = 0;
    auto tooltip = std::make_unique<EditorHelpTooltip>([&] { ++dismissed; });
    // 4000 ms is after the fade in but before the tooltip would go by itself. The 10 s that follow
    // pass that moment, so a timer surviving the destruction would raise the count.
    scheduler.advance(4000ms);
    tooltip.reset();
    scheduler.advance(10s);
    EXPECT_EQ(dismissed, 0);
}

class NudgeTrackerTest : public StorageTest {
protected:
    using Shown = NudgeTracker::Shown;
    // The map of a successful load with nothing stored: both ids are present and false, which
    // differs from an empty map.
    static Shown none()
    {
        return { { QStringLiteral("first_save_tutorial"), false },
            { QStringLiteral("editor_inactivity_help"), false } };
    }
    static Shown helpShown()
    {
        Shown shown = none();
        shown[QStringLiteral("editor_inactivity_help")] = true;
        return shown;
    }
    // The first read sets the load going, draining lets it finish, and the second read returns the
    // settled state. Without the drain the caller could get the loading state.
    state::AsyncValue<Shown> stateIn(state::ProviderContainer& container)
    {
        container.read(nudgeTrackerProvider);
        drainMicrotasks();
        return container.read(nudgeTrackerProvider);
    }
    // An error without a value comes back as an empty optional, so tests that care about the
    // failure use stateIn instead.
    std::optional<Shown> shownIn(state::ProviderContainer& container)
    {
        return stateIn(container).value();
    }
};

TEST_F(NudgeTrackerTest, ShownFlagsAreStoredAndReadOnTheNextStart)
{
    const std::shared_ptr<StorageRepository> repository = storage();
    {
        state::ProviderContainer container(
            { storageRepositoryProvider.overrideWithValue(repository) });
        EXPECT_EQ(shownIn(container), none());
        await(container.notifier(nudgeTrackerProvider)
                  ->markShown(QStringLiteral("editor_inactivity_help")));
        EXPECT_EQ(shownIn(container), helpShown());
        // Reads the repository directly, which shows that the flag reached storage and not just
        // the tracker's state. The key is the id between "nudge_" and "_shown".
        EXPECT_EQ(await(repository->metadata().getValue<bool>(
                      QStringLiteral("nudge_editor_inactivity_help_shown"))),
            std::optional(true));
        EXPECT_EQ(await(repository->metadata().getValue<bool>(
                      QStringLiteral("nudge_first_save_tutorial_shown"))),
            std::nullopt)
            << "never written false";
    }
    state::ProviderContainer again({ storageRepositoryProvider.overrideWithValue(repository) });
    // This has to come before shownIn, which drains the microtasks and so completes the load; the
    // same question then gives true.
    EXPECT_FALSE(
        again.notifier(nudgeTrackerProvider)->wasShown(QStringLiteral("editor_inactivity_help")))
        << "nothing is shown while the flags load";
    EXPECT_EQ(shownIn(again), helpShown());
    EXPECT_TRUE(
        again.notifier(nudgeTrackerProvider)->wasShown(QStringLiteral("editor_inactivity_help")));
    // An id missing from the map counts as not shown and is no error.
    EXPECT_FALSE(again.notifier(nudgeTrackerProvider)->wasShown(QStringLiteral("x")));
}

TEST_F(NudgeTrackerTest, StorageNotInitialisedFailsTheMarkAndKeepsTheState)
{
    const auto closed = std::make_shared<StorageRepository>(opener());
    state::ProviderContainer container({ storageRepositoryProvider.overrideWithValue(closed) });
    // Taken once the load has settled, so the comparison at the end sees the effect of the mark
    // and not of a load still running.
    const state::AsyncValue<Shown> before = stateIn(container);
    const StorageException error
        = awaitStorageError(container.notifier(nudgeTrackerProvider)
                                ->markShown(QStringLiteral("editor_inactivity_help")));
    EXPECT_EQ(error.code(), std::optional(QStringLiteral("NOT_INITIALIZED")));
    EXPECT_EQ(stateIn(container), before);
}

// A storage that cannot be read leaves the tracker in error with the storage's own failure, not
// quietly "nothing shown"; the editor still treats it as nothing shown, and a later mark gives a
// map with the hint set.
TEST_F(NudgeTrackerTest, AFailedReadIsTheTrackersErrorUntilAMarkGivesAMap)
{
    struct Row {
        const char* label;
        bool initialised;
        QString code;
    };
    const Row rows[] = {
        { "not initialised", false, QStringLiteral("NOT_INITIALIZED") },
        { "a flag of another kind", true, QStringLiteral("METADATA_GET_FAILED") },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        std::shared_ptr<StorageRepository> repository = row.initialised
            ? std::shared_ptr<StorageRepository>(storage())
            : std::make_shared<StorageRepository>(opener());
        if (row.initialised) {
            // Text under a key that is read as a bool makes the load fail although the storage
            // itself is open. It is written before the container exists, so the first load meets
            // it.
            await(repository->metadata().setValue(
                QStringLiteral("nudge_first_save_tutorial_shown"), QStringLiteral("yes")));
        }
        state::ProviderContainer container(
            { storageRepositoryProvider.overrideWithValue(repository) });
        const state::AsyncValue<Shown> failed = stateIn(container);
        // Stops here if there is no error, because rethrowing a null exception pointer below is
        // undefined.
        ASSERT_TRUE(failed.hasError());
        EXPECT_FALSE(failed.hasValue());
        EXPECT_FALSE(failed.isLoading());
        try {
            std::rethrow_exception(failed.error());
        } catch (const StorageException& e) {
            EXPECT_EQ(e.code(), std::optional(row.code));
        } catch (...) {
            ADD_FAILURE() << "not the storage's failure";
        }
        NudgeTracker& tracker = *container.notifier(nudgeTrackerProvider);
        EXPECT_FALSE(tracker.wasShown(QStringLiteral("editor_inactivity_help")));
        if (!row.initialised)
            continue; // a mark fails as well (the test above)
        await(tracker.markShown(QStringLiteral("editor_inactivity_help")));
        const state::AsyncValue<Shown> marked = stateIn(container);
        EXPECT_FALSE(marked.hasError());
        // The failed load left no map to add to, so the new one holds the marked id alone, without
        // a false entry for the tutorial.
        EXPECT_EQ(marked.value(),
            std::optional(Shown { { QStringLiteral("editor_inactivity_help"), true } }));
        EXPECT_TRUE(tracker.wasShown(QStringLiteral("editor_inactivity_help")));
    }
}

} // namespace

} // namespace velmora::testing
