/*
 * Drives the timeline strip through synthetic mouse and wheel events and checks what it shows,
 * what it does to the frame store and what it reports. One fixture holds a virtual clock, a
 * provider container, a host window and the strip. A test usually loads a play, builds the strip,
 * sends input and then settles, so that queued work has run before anything is compared. Time
 * moves through the scheduler, so waits such as a long press or a sheet coming up take no real
 * time. Results are read from the store, accessibility data, widget properties, recorded callbacks
 * and grabbed pixels.
 */
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/json.h"
#include "core/platform/editor_ports.h"
#include "core/state/provider_container.h"
#include "domain/document/live_document.h"
#include "domain/editor/global_visibility_manager.h"
#include "domain/editor/object_state_manager_provider.h"
#include "domain/editor/selection_manager.h"
#include "domain/neighbours/video_transport.h"
#include "domain/timeline/branch_aware_frame_store.h"
#include "domain/timeline/frame_store_provider.h"
#include "domain/timeline/timeline_controller.h"
#include "presentation/routing/navigator.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/timeline/frame_duration_sheet.h"
#include "presentation/widgets/timeline/timeline_widget.h"
#include "presentation/widgets/tutorial/tutorial_guidance.h"
#include "presentation/widgets/widget_lookup.h"
#include "support/app_language.h"
#include "support/image_difference.h"
#include "timeline_test_support.h"

#include <QAccessible>
#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace velmora {

using velmora::test_support::channelDifference;
using namespace std::chrono_literals;

namespace {

using test::mainId;

// What a widget shows. The strip's row paints its thumbnails, so a thumbnail's picture is the
// row's at the thumbnail's place.
QImage shown(QWidget* widget)
{
    // A widget's geometry is in its parent's coordinates, so it serves unchanged as the rectangle
    // to grab from the row.
    if (widget->objectName().startsWith(QLatin1String("frame_thumbnail_")))
        return widget->parentWidget()->grab(widget->geometry()).toImage();
    return widget->grab().toImage();
}

// Options that differ from the defaults only in these two flags; callbacks stay unset.
TimelineWidgetOptions mode(bool readOnly, bool quickReaction = false)
{
    TimelineWidgetOptions options;
    options.isReadOnly = readOnly;
    options.isQuickReaction = quickReaction;
    return options;
}

// Shared setup for the strip tests. The usual order is load, makeStrip, input, settle. A test that
// loads more than once empties the store and deletes the old strip before the next round.
class StripTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = container.read(frameStoreProvider);
        // The auto-advance port is replaced by a recorder, so conditions the strip announces end
        // up in `reports` in the order they came, and no lesson is moved on by them.
        auto ports = std::make_shared<EditorPorts>();
        ports->checkAutoAdvance = [this](const QString& condition, const auto&, const auto&) {
            reports.push_back(condition.toStdString());
        };
        container.notifier(editorPortsProvider)->setState(ports);
        host.resize(1000, 300);
        host.show();
    }
    void TearDown() override
    {
        // The strip goes first, while the container and scheduler it works with still exist, and
        // settling then runs whatever its removal queued. In a test that never called makeStrip
        // the pointer is null and the delete does nothing.
        delete strip;
        settle();
    }
    // Puts a play with the given objects in place and adds `frames` frames to the main line. With
    // 0 the store stays without frames, which the placeholder test relies on.
    void load(int frames, Json objects = Json::object())
    {
        Json play = parseJson(R"({"id": "s", "name": "n"})");
        play["objects"] = std::move(objects);
        container.notifier(currentStrategyProvider)->updateStrategy(play, true);
        for (int i = 0; i < frames; ++i)
            store->addFrame(mainId);
        // The controller is read after the frames are in, so a test's first load asks for it only
        // once the play is complete.
        container.read(timelineControllerProvider);
    }
    // Builds the strip as a child of the host and remembers it. An earlier strip is not removed
    // here: delete it first, or it stays in the host beside the new one.
    void makeStrip(TimelineWidgetOptions options = {}, int width = 1000)
    {
        strip = new TimelineWidget(container, std::move(options), &host);
        strip->setGeometry(0, 0, width, 150);
        strip->show();
        settle();
    }
    // Runs microtasks, a frame and Qt's events three times over, because each of them can queue
    // work for the others. Work that waits for a set time needs scheduler.advance before this.
    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            drainMicrotasks();
            scheduler.runFrame();
            QApplication::processEvents();
        }
    }
    // Delivers one mouse event directly, with the global position worked out from the target's
    // own. Only microtasks are drained afterwards, so a test can act between press and release;
    // callers settle when the gesture is over.
    void send(QWidget* target, QEvent::Type type, QPointF at, Qt::MouseButton button,
        Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, at, target->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
        drainMicrotasks();
    }
    // A left press, a move by `dx`, a release.
    void tap(QWidget* target, double dx = 0)
    {
        // With dx left at 0 no move event is sent at all, so a plain tap differs from a tiny drag.
        const QPointF at(40, 30);
        send(target, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        if (dx != 0)
            send(target, QEvent::MouseMove, at + QPointF(dx, 0), Qt::NoButton, Qt::LeftButton);
        send(target, QEvent::MouseButtonRelease, at + QPointF(dx, 0), Qt::LeftButton, Qt::NoButton);
        settle();
    }
    // The press acts at once: the strip rebuilds its row, so the release may find no target.
    void rightClick(QWidget* target)
    {
        // The guard turns null if the press destroys the target, and the release is then left out
        // instead of going to a dead widget.
        const QPointer<QWidget> guarded(target);
        send(target, QEvent::MouseButtonPress, { 40, 30 }, Qt::RightButton, Qt::RightButton);
        if (guarded)
            send(target, QEvent::MouseButtonRelease, { 40, 30 }, Qt::RightButton, Qt::NoButton);
        settle();
    }
    // A strip on the editor's page of `window`, where the tempo sheet comes up.
    TimelineWidget* onEditorPage(QMainWindow& window, TimelineWidgetOptions options)
    {
        // Unlike makeStrip, this leaves `strip` alone: the new strip belongs to the page, and the
        // window is a local of the test, so it is gone before TearDown runs.
        window.resize(1280, 800);
        auto* navigator = new routing::Navigator;
        window.setCentralWidget(navigator);
        auto* page = new QWidget;
        navigator->go(QStringLiteral("/e"), QStringLiteral("editor"), page);
        window.show();
        auto* onPage = new TimelineWidget(container, std::move(options), page);
        onPage->setGeometry(0, 600, 1280, 150);
        onPage->show();
        settle();
        return onPage;
    }
    // The object names of the row's items in order.
    std::vector<std::string> items() const
    {
        // Each layout item is taken to hold a widget. A spacer or nested layout in the row would
        // give a null widget here and crash the test.
        std::vector<std::string> names;
        auto* layout = strip->scroller()->widget()->layout();
        for (int i = 0; i < layout->count(); ++i)
            names.push_back(layout->itemAt(i)->widget()->objectName().toStdString());
        return names;
    }
    // The names under which tutorial steps can point at this widget. One widget may carry several.
    QStringList targets(QWidget* widget) const
    {
        return widget->property(TimelineWidget::tutorialTargetsProperty).toStringList();
    }

    // Declared ahead of the container and host: members are destroyed in reverse order, so the
    // scheduler outlasts both.
    VirtualScheduler scheduler;
    ScopedCurrentScheduler scoped { scheduler };
    state::ProviderContainer container;
    std::shared_ptr<BranchAwareFrameStore> store;
    // Auto-advance conditions in the order they were announced, across the whole test.
    std::vector<std::string> reports;
    QWidget host;
    // Null until makeStrip. Deleting the strip does not reset the pointer, so a test that deletes
    // it must call makeStrip again before using it or ending.
    TimelineWidget* strip = nullptr;
};

// A lone frame is both the first and the last, so it carries both tutorial targets. Since nothing
// leads up to frame 0, it has no arrival time to set and a long press on it must stay without
// effect.
TEST_F(StripTest, ANewPlayShowsOneFrameZeroWithoutPillThatOpensNoSheet)
{
    load(1);
    makeStrip();
    EXPECT_EQ(items(), (std::vector<std::string> { "frame_thumbnail_0", "add_frame_tile" }));
    QWidget* first = strip->thumbnail(0);
    EXPECT_EQ(first->accessibleName(), QStringLiteral("0"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(first)->childCount(), 0) << "no pill";
    EXPECT_EQ(targets(first), (QStringList { "first_frame", "last_frame" }));
    EXPECT_EQ(targets(strip->addTile()), QStringList { "add_frame" });
    send(first, QEvent::MouseButtonPress, { 40, 30 }, Qt::LeftButton, Qt::LeftButton);
    // Held 10 ms beyond the long-press time, so a sheet would have been asked for by now if this
    // frame had one.
    scheduler.advance(TimelineWidget::longPressDuration + 10ms);
    settle();
    send(first, QEvent::MouseButtonRelease, { 40, 30 }, Qt::LeftButton, Qt::NoButton);
    settle();
    EXPECT_EQ(findWidget<FrameDurationSheet>(&host), nullptr);
    EXPECT_EQ(reports, std::vector<std::string> {}) << "no sheet for the first frame";
    EXPECT_EQ(store->currentFrameIndex(), 0);
}

// The pill is checked in two ways: as an accessible child with its name, hint and place, and as
// dark pixels in the picture. Frame 0 serves as the counterexample for both.
TEST_F(StripTest, LaterFramesCarryTheirArrivalPill)
{
    load(3);
    makeStrip();
    struct Case {
        int index;
        const char* name; // none: no pill
    };
    const Case cases[] = {
        { 0, nullptr },
        { 1, "Frame 1, reached in 1.0 s" },
        { 2, "Frame 2, reached in 1.0 s" },
    };
    // The left padding of the plate where frame 1 announces its pill: dark where one is painted.
    QAccessibleInterface* second = QAccessible::queryAccessibleInterface(strip->thumbnail(1));
    // The sample point below is taken from this pill, so the test stops here if it is missing.
    ASSERT_EQ(second->childCount(), 1);
    // Two pixels in and eight down from the pill's corner, in thumbnail coordinates. The same spot
    // is then read on each thumbnail.
    const QPoint padding
        = strip->thumbnail(1)->mapFromGlobal(second->child(0)->rect().topLeft()) + QPoint(2, 8);
    const auto plateShade
        = [&](int index) { return qGray(shown(strip->thumbnail(index)).pixel(padding)); };
    // Frame 0 has no plate, so its shade at that spot is the thumbnail's own ground to compare
    // with.
    const int bare = plateShade(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        QAccessibleInterface* thumbnail
            = QAccessible::queryAccessibleInterface(strip->thumbnail(c.index));
        ASSERT_NE(thumbnail, nullptr);
        if (!c.name) {
            EXPECT_EQ(thumbnail->childCount(), 0);
            continue;
        }
        ASSERT_EQ(thumbnail->childCount(), 1);
        QAccessibleInterface* pill = thumbnail->child(0);
        ASSERT_NE(pill, nullptr);
        EXPECT_EQ(pill->text(QAccessible::Name), QString::fromUtf8(c.name));
        EXPECT_EQ(pill->text(QAccessible::Description),
            QStringLiteral("Long-press or right-click to set the pace"));
        EXPECT_EQ(pill->parent(), thumbnail);
        EXPECT_EQ(thumbnail->indexOfChild(pill), 0);
        // The corner covers x 40 to 79 and y 0 to 23 of the thumbnail, moved to global coordinates
        // because the pill reports its rectangle that way.
        const QRect corner(strip->thumbnail(c.index)->mapToGlobal(QPoint(40, 0)), QSize(40, 24));
        EXPECT_TRUE(corner.contains(pill->rect())) << "in the top right corner";
        // A margin of 60 grey levels out of 255 keeps small shading differences from counting:
        // with a bare shade of 200 the plate must be below 140.
        EXPECT_LT(plateShade(c.index), bare - 60) << "the plate is painted";
    }
    EXPECT_EQ(targets(strip->thumbnail(1)), QStringList { "second_frame" });
    EXPECT_EQ(targets(strip->thumbnail(2)), QStringList { "last_frame" });

    // A read-only strip still tells the arrival time but drops the hint, as the pace cannot be set
    // there.
    delete strip;
    makeStrip(mode(true));
    QAccessibleInterface* readOnly = QAccessible::queryAccessibleInterface(strip->thumbnail(1));
    ASSERT_EQ(readOnly->childCount(), 1);
    EXPECT_EQ(
        readOnly->child(0)->text(QAccessible::Name), QStringLiteral("Frame 1, reached in 1.0 s"));
    EXPECT_EQ(readOnly->child(0)->text(QAccessible::Description), QString()) << "no hint";
}

// Overflow depends on both the number of frames and the width, so four frames appear twice: they
// fit in 1000 px and overflow in 300 px.
TEST_F(StripTest, TheScrollBarShowsOnlyWhileTheRowOverflows)
{
    struct Case {
        const char* name;
        int frames;
        int width;
        bool shown;
    };
    const Case cases[] = {
        { "one frame", 1, 1000, false },
        { "four frames", 4, 1000, false },
        { "twenty frames", 20, 1000, true },
        { "four frames, narrow", 4, 300, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Frames left from the previous case would add to the new ones, so the store is emptied
        // before loading.
        store->clear();
        delete strip;
        load(c.frames);
        makeStrip({}, c.width);
        QScrollBar* bar = strip->scroller()->horizontalScrollBar();
        EXPECT_EQ(bar->isVisible(), c.shown);
        // A maximum above 0 means there is something to scroll to. Checking it beside the
        // visibility catches a bar that is hidden while the row overflows, or shown with nothing
        // to scroll.
        EXPECT_EQ(bar->maximum() > 0, c.shown);
    }
    // Widened until the row fits, the bar goes; narrowed again, it comes back.
    strip->resize(2000, 150);
    // This is still the last case's strip with its four frames, so the bar has to follow a resize
    // of the same widget and not only a new build.
    settle();
    EXPECT_FALSE(strip->scroller()->horizontalScrollBar()->isVisible());
    strip->resize(300, 150);
    settle();
    EXPECT_TRUE(strip->scroller()->horizontalScrollBar()->isVisible());
}

// The tile adds a frame when tapped, counts frames against a limit of five in quick reaction, and
// is absent while a preset is active or the strip is read-only. At 5/5 it is still there, but a
// tap adds nothing.
TEST_F(StripTest, TheAddTileFollowsQuickReactionPresetAndReadOnly)
{
    struct Case {
        const char* name;
        int frames;
        TimelineWidgetOptions options;
        bool preset;
        const char* label; // none: no tile
        // Compared only where there is a tile to tap.
        int framesAfterTap;
    };
    const Case cases[] = {
        { "editing", 2, mode(false), false, "Add Frame", 3 },
        { "quick reaction with room", 3, mode(false, true), false, "3/5", 4 },
        { "quick reaction at the limit", 5, mode(false, true), false, "5/5", 5 },
        { "preset active", 2, mode(false), true, nullptr, 2 },
        { "read-only", 2, mode(true), false, nullptr, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store->clear();
        delete strip;
        load(c.frames);
        makeStrip(c.options);
        if (c.preset) {
            // The preset is set after the strip is built, so a tile already in the row has to
            // disappear. The loop does not set it back itself; keep cases that expect a tile ahead
            // of this one.
            container.notifier(visibilityPresetManagerProvider)->setState(QStringLiteral("p"));
            settle();
        }
        QWidget* tile = strip->addTile();
        if (!c.label) {
            EXPECT_EQ(tile, nullptr);
            continue;
        }
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->accessibleName(), QString::fromLatin1(c.label));
        tap(tile);
        // Adding a frame takes some virtual time after the tap, so the clock moves on in three
        // steps of 20 ms with a settle after each.
        for (int i = 0; i < 3; ++i) {
            scheduler.advance(20ms);
            settle();
        }
        EXPECT_EQ(store->currentBranchFrameCount(), c.framesAfterTap);
    }
}

// A label wider than the tile (French "Ajouter une image") is shown whole: icon and label shrink
// together, as in English they keep their size.
TEST_F(StripTest, AnAddTileLabelTooWideShrinksWithItsIconInsteadOfBeingCut)
{
    // The width of the icon's ink: the rows above the label, inside the dashed border.
    const auto iconInk = [this] {
        const QImage tile = strip->addTile()->grab().toImage();
        // A point inside the border and left of the icon gives the tile's ground colour; whatever
        // differs clearly from it counts as ink.
        const QColor ground = tile.pixelColor(6, 20);
        // Starting beyond both edges lets the first ink pixel set both bounds. If none is found
        // the result is negative, which the check that the English icon is wider than 10 px
        // catches.
        int left = tile.width();
        int right = -1;
        for (int y = 8; y < 34; ++y)
            for (int x = 4; x < tile.width() - 4; ++x) {
                const QColor c = tile.pixelColor(x, y);
                const int d = std::abs(c.red() - ground.red())
                    + std::abs(c.green() - ground.green()) + std::abs(c.blue() - ground.blue());
                // The summed difference of the three channels must pass 60, so faint, smoothed
                // edges do not widen the measure.
                if (d > 60) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        // Both bounds are inclusive: ink from x 30 to x 49 is 20 px wide.
        return right - left + 1;
    };
    load(2);
    makeStrip();
    ASSERT_NE(strip->addTile(), nullptr);
    const int english = iconInk();
    EXPECT_GT(english, 10);
    testing::switchAppLanguage(i18n::AppLocale::fr, scheduler);
    delete strip;
    makeStrip();
    QWidget* tile = strip->addTile();
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->accessibleName(), QStringLiteral("Ajouter une image"));
    // Checks the test's own premise. If the label fitted within the tile's width less 8 px,
    // nothing would have to shrink and the comparison below would prove nothing.
    ASSERT_GT(QFontMetricsF(currentTheme().texts.labelSmall.font())
                  .horizontalAdvance(tile->accessibleName()),
        tile->width() - 8)
        << "the French label is wider than the tile";
    const int french = iconInk();
    // The language is not part of the fixture's container, so it is put back here for the tests
    // that follow.
    testing::switchAppLanguage(i18n::AppLocale::en, scheduler);
    // More than 2 px narrower, to rule out rounding: an English icon of 20 px needs a French one
    // of 17 or less.
    EXPECT_LT(french, english - 2) << "the icon shrinks with the label";
}

// A dot needs exactly one selected object, of type annotation, on a strip that can be edited. The
// other selections here each break one of these conditions.
TEST_F(StripTest, VisibilityDotsFollowTheOneSelectedAnnotation)
{
    Json objects = Json::object();
    objects["note"] = parseJson(R"({"id": "note", "type": "annotation"})");
    objects["p1"] = parseJson(R"({"id": "p1", "type": "player"})");
    load(3, objects);
    ObjectStateMap visible;
    visible.set("note", ObjectState::atPosition(Position(0.5, 0.5)));
    visible.set("p1", ObjectState::atPosition(Position(0.2, 0.5)));
    ObjectStateMap hidden;
    hidden.set(
        "note", ObjectState::atPosition(Position(0.5, 0.5)).copyWith({ .isVisible = false }));
    // Only frames 0 and 1 get a state for the note. Frame 2 has none, which is why its dot is
    // expected to be empty and not hidden.
    store->updateObjectStates(mainId, 0, visible);
    store->updateObjectStates(mainId, 1, hidden);
    auto selection = container.notifier(selectionManagerProvider);
    makeStrip();
    // One entry per thumbnail, read from a property; an empty string means no dot.
    const auto dots = [&] {
        std::vector<std::string> out;
        for (int i = 0; i < 3; ++i)
            out.push_back(strip->thumbnail(i)->property("visibilityDot").toString().toStdString());
        return out;
    };
    selection->selectObject(QStringLiteral("note"));
    settle();
    EXPECT_EQ(dots(), (std::vector<std::string> { "visible", "hidden", "" }));
    selection->addToSelection(QStringLiteral("p1"));
    settle();
    EXPECT_EQ(dots(), (std::vector<std::string> { "", "", "" })) << "two selected";
    selection->selectObject(QStringLiteral("p1"));
    settle();
    EXPECT_EQ(dots(), (std::vector<std::string> { "", "", "" })) << "a player";
    delete strip;
    makeStrip(mode(true));
    selection->selectObject(QStringLiteral("note"));
    settle();
    EXPECT_EQ(dots(), (std::vector<std::string> { "", "", "" })) << "read-only";
}

// With no frames in the store the strip still shows one thumbnail. Its dot then comes from the
// object state manager's keyframe 0, since the store has nothing to offer.
TEST_F(StripTest, ThePlaceholderShowsTheDotOfTheEditorsFirstKeyframe)
{
    Json objects = Json::object();
    objects["note"] = parseJson(R"({"id": "note", "type": "annotation"})");
    load(0, objects);
    ASSERT_EQ(store->currentBranchFrameCount(), 0);
    container.read(objectStateManagerProvider)
        ->setObjectStateForFrame(QStringLiteral("note"),
            ObjectState::atPosition(Position(0.5, 0.5)).copyWith({ .isVisible = false }), 0);
    makeStrip();
    container.notifier(selectionManagerProvider)->selectObject(QStringLiteral("note"));
    settle();
    EXPECT_EQ(strip->thumbnail(0)->property("visibilityDot").toString(), QStringLiteral("hidden"));
}

TEST_F(StripTest, ABranchAtFrameTwoPutsAMarkerAfterThumbnailTwoOnBothLines)
{
    load(5);
    makeStrip();
    // The task is kept so the test can ask whether it has finished; the loop below gives it up to
    // 250 ms of virtual time.
    const Task<void> created
        = container.notifier(timelineControllerProvider)->createBranchAtFrame("Alt", 2);
    for (int i = 0; i < 5; ++i) {
        scheduler.advance(50ms);
        settle();
    }
    ASSERT_TRUE(created.isReady());
    // Creating a branch also switches to it, so the first list of items is the branch's and not
    // the main line's.
    ASSERT_NE(store->currentBranchId(), mainId);
    const std::vector<std::string> onBranch = items();
    // Guards the fixed positions read next: three thumbnails take 0 to 2 and the marker follows at
    // 3.
    ASSERT_GE(onBranch.size(), 4u);
    EXPECT_EQ(onBranch[2], "frame_thumbnail_2");
    EXPECT_EQ(onBranch[3], "branch_marker");
    EXPECT_EQ(std::count(onBranch.begin(), onBranch.end(), "branch_marker"), 1);
    // Switching back checks that the marker also belongs to the line the branch left from, again
    // exactly once.
    const Task<void> back = container.notifier(timelineControllerProvider)->switchToBranch(mainId);
    for (int i = 0; i < 5 && !back.isReady(); ++i) {
        scheduler.advance(50ms);
        settle();
    }
    ASSERT_TRUE(back.isReady());
    const std::vector<std::string> onMain = items();
    EXPECT_EQ(onMain[3], "branch_marker");
    EXPECT_EQ(std::count(onMain.begin(), onMain.end(), "branch_marker"), 1);
}

// The three presses sit on both sides of the limit. The last one taps the thumbnail that ignored
// the drag, which shows that the movement was the reason and not the frame.
TEST_F(StripTest, APressMovedPastFivePixelsIsNoTap)
{
    load(3);
    makeStrip();
    tap(strip->thumbnail(1), 3);
    EXPECT_EQ(store->currentFrameIndex(), 1) << "3 px is still a tap";
    tap(strip->thumbnail(2), 6);
    EXPECT_EQ(store->currentFrameIndex(), 1) << "6 px is a drag";
    tap(strip->thumbnail(2));
    EXPECT_EQ(store->currentFrameIndex(), 2);
}

TEST_F(StripTest, RightClickOpensTheTempoSheetUnlessReadOnly)
{
    load(3);
    QMainWindow window;
    std::vector<bool> told;
    TimelineWidgetOptions options;
    // The callback gets the sheet when it opens and null when it closes, so the test records just
    // whether there was one.
    options.onTempoSheet = [&](QWidget* sheet) { told.push_back(sheet != nullptr); };
    TimelineWidget* onPage = onEditorPage(window, options);
    // The cast holds because onEditorPage makes a Navigator the window's central widget.
    routing::Navigator* navigator = static_cast<routing::Navigator*>(window.centralWidget());
    rightClick(onPage->thumbnail(2));
    scheduler.advance(400ms);
    settle();
    EXPECT_EQ(store->currentFrameIndex(), 2);
    // A guarded pointer, because closing may delete the sheet. The later check accepts both a
    // deleted and a hidden one.
    const QPointer<FrameDurationSheet> sheet = findWidget<FrameDurationSheet>(&window);
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(told, std::vector<bool> { true });
    EXPECT_EQ(reports, std::vector<std::string> { "tempoSheetOpened" });
    navigator->pop();
    scheduler.advance(400ms);
    settle();
    EXPECT_TRUE(!sheet || !sheet->isVisible());
    EXPECT_EQ(told, (std::vector<bool> { true, false }));
    EXPECT_EQ(reports, (std::vector<std::string> { "tempoSheetOpened", "tempoSheetClosed" }));

    // The same click on a read-only strip moves the selection from frame 2 to frame 1, but the
    // reports stay at the two from before.
    makeStrip(mode(true));
    rightClick(strip->thumbnail(1));
    EXPECT_EQ(store->currentFrameIndex(), 1) << "read-only only selects";
    EXPECT_EQ(reports.size(), 2u);
}

// Five frames with the video pinned to frames 1 (2 s) and 3 (8 s): while the video sets the pace,
// frames 2 and 3 arrive in the video's 3 s each.
Json videoPacedPlay(bool syncPace)
{
    // Frames 2 and 3 share the time between the anchors: (8000 - 2000) / 2 = 3000 ms each. The
    // result is the video reference alone, to be stored in a play under "videoReference".
    Json reference = parseJson(R"({"url": "https://youtu.be/abcdefghijk", "videoId": "abcdefghijk",
        "timestamps": [{"videoPositionMs": 2000, "frameIndex": 1},
                       {"videoPositionMs": 8000, "frameIndex": 3}]})");
    reference["syncPace"] = syncPace;
    return reference;
}

// Pixels of `image` inside `area` within a few steps of `colour`.
int pixelsNear(const QImage& image, const QRect& area, const QColor& colour)
{
    // Both edges are included, as QRect's bottom and right are its last row and column. The area
    // must lie within the image.
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor seen = image.pixelColor(x, y);
            // The channel differences are added up: 9 off in each gives 27 and counts, 10 off in
            // each gives 30 and does not.
            if (std::abs(seen.red() - colour.red()) + std::abs(seen.green() - colour.green())
                    + std::abs(seen.blue() - colour.blue())
                < 30)
                ++count;
        }
    return count;
}

// Pacing and anchoring are separate signs. Frame 1 is anchored but has no anchor before it, so it
// keeps the play's 1.0 s; frame 2 is paced without an anchor of its own; frame 3 is both; frame 4
// lies after the last anchor and is neither.
TEST_F(StripTest, TheVideoTintsThePillsItPacesAndBadgesItsAnchoredFrames)
{
    load(5);
    // A copy of the current document is changed and handed back, so the rest of the play stays as
    // loaded.
    Json play = *container.notifier(currentStrategyProvider)->document();
    play["videoReference"] = videoPacedPlay(true);
    container.notifier(currentStrategyProvider)->updateStrategy(play, true);
    makeStrip();
    struct Case {
        int index;
        const char* name; // none: no pill
        bool tinted;
        bool badge;
    };
    const Case cases[] = {
        { 0, nullptr, false, false },
        { 1, "Frame 1, reached in 1.0 s", false, true },
        { 2, "Frame 2, reached in 3.0 s, set by the video", true, false },
        { 3, "Frame 3, reached in 3.0 s, set by the video", true, true },
        { 4, "Frame 4, reached in 1.0 s", false, false },
    };
    // Falls back to the secondary colour when the theme sets no tertiary one.
    const QColor accent = currentTheme().scheme.tertiary.isValid()
        ? currentTheme().scheme.tertiary
        : currentTheme().scheme.secondary;
    // A square of 16 px that ends 4 px short of the right and bottom edges.
    const QRect badgeCorner(
        TimelineWidget::thumbnailWidth - 20, TimelineWidget::thumbnailHeight - 20, 16, 16);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        QWidget* thumbnail = strip->thumbnail(c.index);
        const QImage picture = shown(thumbnail);
        // More than 60 of the square's 256 pixels must have the accent colour, so a few stray ones
        // are not taken for a badge.
        EXPECT_EQ(pixelsNear(picture, badgeCorner, accent) > 60, c.badge) << "the video badge";
        QAccessibleInterface* tile = QAccessible::queryAccessibleInterface(thumbnail);
        if (!c.name) {
            EXPECT_EQ(tile->childCount(), 0);
            continue;
        }
        ASSERT_EQ(tile->childCount(), 1);
        QAccessibleInterface* pill = tile->child(0);
        EXPECT_EQ(pill->text(QAccessible::Name), QString::fromLatin1(c.name));
        // The pill's global rectangle is moved into the thumbnail's coordinates, which the picture
        // uses.
        const QRect plate(thumbnail->mapFromGlobal(pill->rect().topLeft()), pill->rect().size());
        // Scaled to the pill's width: a plate 40 px wide needs more than 160 accent pixels to
        // count as tinted.
        EXPECT_EQ(pixelsNear(picture, plate, accent) > plate.width() * 4, c.tinted)
            << "the plate's tint";
    }

    // Once the play keeps its own tempo the anchors still show, and nothing is tinted.
    play["videoReference"] = videoPacedPlay(false);
    // The strip is not rebuilt by the test, so the new pace has to reach the one already on
    // screen.
    container.notifier(currentStrategyProvider)->updateStrategy(play, true);
    settle();
    QAccessibleInterface* third = QAccessible::queryAccessibleInterface(strip->thumbnail(3));
    ASSERT_EQ(third->childCount(), 1);
    EXPECT_EQ(
        third->child(0)->text(QAccessible::Name), QStringLiteral("Frame 3, reached in 1.0 s"));
    EXPECT_GT(pixelsNear(shown(strip->thumbnail(3)), badgeCorner, accent), 60);
}

TEST_F(StripTest, UseMyOwnTempoHandsThePaceBackToThePlay)
{
    load(5);
    Json play = *container.notifier(currentStrategyProvider)->document();
    play["videoReference"] = videoPacedPlay(true);
    container.notifier(currentStrategyProvider)->updateStrategy(play, true);
    QMainWindow window;
    TimelineWidget* onPage = onEditorPage(window, {});
    rightClick(onPage->thumbnail(2));
    scheduler.advance(400ms);
    settle();
    const QPointer<FrameDurationSheet> sheet = findWidget<FrameDurationSheet>(&window);
    ASSERT_NE(sheet, nullptr);
    QPushButton* own = nullptr;
    // The button is looked up by its English label, so this depends on the app language being
    // English.
    for (QPushButton* button : sheet->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Use my own tempo"))
            own = button;
    ASSERT_NE(own, nullptr);
    own->click();
    scheduler.advance(400ms);
    settle();
    EXPECT_TRUE(!sheet || !sheet->isVisible());
    // The video reference itself must survive; only its syncPace flag is turned off, which brings
    // frame 2 back from 3.0 s to 1.0 s.
    ASSERT_TRUE(container.read(videoReferenceProvider));
    EXPECT_FALSE(container.read(videoReferenceProvider)->syncPace());
    EXPECT_EQ(reports, (std::vector<std::string> { "tempoSheetOpened", "tempoSheetClosed" }));
    QAccessibleInterface* third = QAccessible::queryAccessibleInterface(onPage->thumbnail(2));
    ASSERT_EQ(third->childCount(), 1);
    EXPECT_EQ(
        third->child(0)->text(QAccessible::Name), QStringLiteral("Frame 2, reached in 1.0 s"));
}

// Selecting a frame hides the highlight only if the step points at the second frame and is not
// itself waiting for a frame change. The three cases vary one condition at a time.
TEST_F(StripTest, SelectingAFrameFollowsALessonPointingAtTheSecondFrame)
{
    load(3);
    makeStrip();
    struct Case {
        const char* name;
        const char* target;
        std::optional<AutoAdvanceCondition> advance;
        bool hidden;
    };
    const Case cases[] = {
        { "pointing at the second frame", "second_frame", std::nullopt, true },
        { "waiting for a frame change", "second_frame", AutoAdvanceCondition::frameChanged, false },
        { "pointing elsewhere", "add_frame", std::nullopt, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TutorialStepDefinition step;
        step.id = QStringLiteral("step");
        step.targetWidgetKey = QString::fromLatin1(c.target);
        step.autoAdvance = c.advance;
        auto guidance = container.notifier(tutorialGuidanceProvider);
        // The step is given twice, so the first is not the lesson's last.
        guidance->startGuidance(QStringLiteral("lesson"), { step, step });
        settle();
        tap(strip->thumbnail(2));
        // The lesson must still be running, otherwise there would be no highlight state to read in
        // the next line.
        ASSERT_TRUE(container.read(tutorialGuidanceProvider));
        EXPECT_EQ(container.read(tutorialGuidanceProvider)->hideHighlight, c.hidden);
        guidance->stop();
        // Back to frame 0, with the lesson already stopped, so that the next case's tap on frame 2
        // is a real change again.
        tap(strip->thumbnail(0));
    }
}

TEST_F(StripTest, TogglingTheBranchViewTwiceWithin350msReportsTheOpeningOnce)
{
    load(2);
    std::vector<bool> changes;
    TimelineWidgetOptions options;
    options.onBranchViewChanged = [&](bool shown) { changes.push_back(shown); };
    makeStrip(options);
    strip->toggleBranchView();
    // The second toggle comes 200 ms after the first, inside the 350 ms. The 400 ms that follow
    // let anything still pending come out.
    scheduler.advance(200ms);
    strip->toggleBranchView();
    scheduler.advance(400ms);
    settle();
    // The widget's own callback hears both changes, while the reports hold only the opening.
    EXPECT_EQ(changes, (std::vector<bool> { true, false }));
    EXPECT_EQ(reports, std::vector<std::string> { "branchViewOpened" });
    EXPECT_FALSE(container.read(timelineControllerProvider).showBranchView());
}

TEST_F(StripTest, WheelScrollingStopsAtBothEnds)
{
    load(20);
    makeStrip({}, 500);
    QScrollBar* bar = strip->scroller()->horizontalScrollBar();
    // Without room to scroll, each expectation about an end would hold trivially or fail for the
    // wrong reason.
    ASSERT_GT(bar->maximum(), 0);
    // The pixel delta is left empty, so the angle alone has to move the row. An angle of -120
    // scrolls on by 120 px.
    const auto wheel = [&](int angle) {
        QWheelEvent event(QPointF(50, 30), strip->mapToGlobal(QPointF(50, 30)), QPoint(),
            QPoint(0, angle), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(strip->scroller()->viewport(), &event);
    };
    wheel(-120);
    EXPECT_EQ(bar->value(), 120) << "turning towards the user scrolls on";
    // Far more than the row is long, in either direction, so the value has to be held at the bar's
    // limits.
    wheel(100000);
    EXPECT_EQ(bar->value(), 0);
    wheel(-100000);
    EXPECT_EQ(bar->value(), bar->maximum());
}

// Pictures the strip keeps must be renewed when their content changes. Each part compares a strip
// that lived through a change with a reference: an earlier picture, a newly built strip or a stock
// scroll bar.
TEST_F(StripTest, KeptDrawingsFollowTheSelectionTheThemeAndTheScroll)
{
    load(20);
    makeStrip({}, 500);
    const auto picture = [](QWidget* widget) { return shown(widget); };
    const QImage unselected = picture(strip->thumbnail(1));
    tap(strip->thumbnail(1));
    ASSERT_TRUE(strip->thumbnail(1)->property("selected").toBool());
    // Above 8 stands for a visible change and up to 1 for the same picture, here and below.
    EXPECT_GT(channelDifference(picture(strip->thumbnail(1)), unselected), 8);
    tap(strip->thumbnail(0));
    EXPECT_LE(channelDifference(picture(strip->thumbnail(1)), unselected), 1);

    strip->resize(600, 150);
    settle();
    // The theme is set on a shared instance outside the fixture, so the light theme is restored
    // further down.
    ThemeHost::instance().setTheme(AppTheme::getDarkTheme(), false);
    settle();
    const QImage dark = picture(strip->thumbnail(1));
    const QImage darkStrip = picture(strip);
    EXPECT_GT(channelDifference(dark, unselected), 8);
    // A new strip of the same width, theme and selected frame has nothing old to show. Any
    // difference from it would be a drawing the first strip failed to renew.
    delete strip;
    makeStrip({}, 600);
    EXPECT_LE(channelDifference(dark, picture(strip->thumbnail(1))), 1) << "as drawn afresh";
    EXPECT_LE(channelDifference(darkStrip, picture(strip)), 1) << "resized and restyled";
    ThemeHost::instance().setTheme(AppTheme::getLightTheme(), false);
    settle();
    // Narrow again, because the comparison below needs a bar that can scroll.
    strip->resize(500, 150);
    settle();

    // The strip's bar against a stock one of the same style, size and values.
    QScrollBar* bar = strip->scroller()->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    QScrollBar stock(Qt::Horizontal, strip->scroller());
    stock.setGeometry(QRect(QPoint(0, 0), bar->size()));
    // The range is set before the values in the loop, since a scroll bar clamps its value to the
    // range it has at that moment.
    stock.setRange(bar->minimum(), bar->maximum());
    stock.setPageStep(bar->pageStep());
    stock.setSingleStep(bar->singleStep());
    stock.show();
    QImage first;
    for (const int value : { 0, bar->maximum() / 2, bar->maximum() }) {
        SCOPED_TRACE(value);
        bar->setValue(value);
        stock.setValue(value);
        settle();
        const QImage drawn = picture(bar);
        EXPECT_LE(channelDifference(drawn, picture(&stock)), 1);
        // The picture at 0 becomes the reference for the other two positions. Without this, two
        // bars that both failed to move their handle would still match.
        if (value == 0)
            first = drawn;
        else
            EXPECT_GT(channelDifference(drawn, first), 8) << "the handle moved";
    }
}

// The copy goes in after the current frame and becomes current: from frame 1 of 3 to frame 2 of 4.
// The delete that follows therefore removes the copy and leaves three frames.
TEST_F(StripTest, DeleteAndDuplicateActOnTheCurrentFrame)
{
    load(3);
    makeStrip();
    tap(strip->thumbnail(1));
    const Task<void> duplicated = strip->duplicateFrame();
    for (int i = 0; i < 3; ++i) {
        scheduler.advance(20ms);
        settle();
    }
    EXPECT_TRUE(duplicated.isReady());
    EXPECT_EQ(store->currentBranchFrameCount(), 4);
    EXPECT_EQ(store->currentFrameIndex(), 2);
    const Task<void> deleted = strip->deleteFrame();
    for (int i = 0; i < 3; ++i) {
        scheduler.advance(20ms);
        settle();
    }
    EXPECT_TRUE(deleted.isReady());
    EXPECT_FALSE(deleted.hasError());
    EXPECT_EQ(store->currentBranchFrameCount(), 3);
    // The row must shrink along with the store: index 2 is now the last thumbnail and index 3
    // gives null.
    EXPECT_NE(strip->thumbnail(2), nullptr);
    EXPECT_EQ(strip->thumbnail(3), nullptr);
}

} // namespace

// During playback the selection should move over the existing widgets. Their identity is compared
// on each tick, so even a single rebuild along the way is caught.
TEST_F(StripTest, PlaybackMovesTheSelectionWithoutBuildingTheRowAgain)
{
    load(4);
    makeStrip();
    // Guarded pointers turn null when a widget is deleted, so a new thumbnail that happens to get
    // the old address cannot pass for the old one.
    std::vector<QPointer<QWidget>> before;
    for (int i = 0; i < 4; ++i)
        before.emplace_back(strip->thumbnail(i));
    const QPointer<QWidget> tile = strip->addTile();
    container.notifier(timelineControllerProvider)->play();
    settle();
    std::vector<int> selectedSeen;
    // The limit of 400 ticks, 6.4 s of virtual time, ends the loop if playback never stops. Four
    // frames with arrivals of 1.0 s need about half of that.
    for (int tick = 0; tick < 400
         && container.read(timelineControllerProvider).playbackState()
             == TimelinePlaybackState::playing;
         ++tick) {
        scheduler.advance(16ms);
        settle();
        for (int i = 0; i < 4; ++i) {
            ASSERT_EQ(strip->thumbnail(i), before[size_t(i)].data()) << "tick " << tick;
            // A frame is noted only when it differs from the last one noted, so many ticks on
            // frames 0, 0, 1, 1 become 0, 1.
            if (before[size_t(i)]->property("selected").toBool()
                && (selectedSeen.empty() || selectedSeen.back() != i))
                selectedSeen.push_back(i);
        }
    }
    // Each frame is selected once and in order, and the selection stays on the last frame at the
    // end.
    EXPECT_EQ(selectedSeen, (std::vector<int> { 0, 1, 2, 3 }));
    EXPECT_EQ(strip->addTile(), tile.data());
    // A change of what the row shows still builds it afresh.
    store->addFrame(mainId);
    settle();
    // The counterpart to the checks above: a new frame changes the row's content, so here the old
    // thumbnails must be replaced.
    EXPECT_NE(strip->thumbnail(0), before[0].data());
    ASSERT_NE(strip->thumbnail(4), nullptr);
}

} // namespace velmora
