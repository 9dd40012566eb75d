/*
 * Checks a timeline header bar by feeding it synthetic mouse and wheel events, button clicks and
 * changes of shared state, then reading back its height, tooltips, visibility and pixels. The
 * fixture holds a virtual clock, a provider container and a host widget; a test calls makeHeader
 * first, since the header pointer is null until then. Input goes to the widget or to a provider's
 * notifier, and settle or finishAnimation then has to run before delayed effects can be read. The
 * bar carries an expanded and a collapsed row at the same time, so lookups by object name also say
 * which row they mean.
 */
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/platform/editor_ports.h"
#include "core/state/provider_container.h"
#include "domain/editor/global_visibility_manager.h"
#include "domain/timeline/branch_aware_frame_store.h"
#include "domain/timeline/frame_store_provider.h"
#include "domain/timeline/timeline_controller.h"
#include "presentation/field_editor/derived_state.h"
#include "presentation/field_editor/perspective_view_state.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/editor/chrome/editor_chrome.h"
#include "presentation/widgets/foundation/icon_glyphs.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/timeline/timeline_header_widget.h"
#include "support/image_difference.h"
#include "support/window_pixels.h"
#include "timeline_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>

namespace velmora {

using namespace std::chrono_literals;

namespace {

using test::mainId;

// Counts how often the header reads its holders again.
class CountingHeader : public TimelineHeaderWidget {
public:
    using TimelineHeaderWidget::TimelineHeaderWidget;
    // Tests set this back to zero at the start of the span they measure, so rebuilds from
    // construction and setup do not count.
    int rebuilds = 0;

protected:
    void rebuild() override
    {
        ++rebuilds;
        TimelineHeaderWidget::rebuild();
    }
};

// Member order matters here. Destruction runs from the bottom up, so the host and its child header
// go before the container they read from, and the container goes before the scheduler.
class TimelineHeaderTest : public ::testing::Test {
protected:
    // Frames are added before the header exists, so its first build already sees them. Tests that
    // need special commands or ports prepare them before this call.
    void makeHeader(int frames, TimelineHeaderCommands commands = {})
    {
        auto store = container.read(frameStoreProvider);
        for (int i = 0; i < frames; ++i)
            store->addFrame(mainId);
        container.read(timelineControllerProvider);
        // The host is the parent and deletes the header, so the raw pointer in the fixture must
        // not be deleted by a test.
        header = new CountingHeader(container, std::move(commands), &host);
        // The host has no layout, so the header keeps the width given here until a test resizes it
        // directly.
        header->resize(900, TimelineHeaderWidget::expandedHeight);
        host.resize(900, 200);
        host.show();
        settle();
    }
    // Work can hop between the three queues: a microtask may ask for a frame, a frame may post Qt
    // events, and their handlers may queue microtasks again. One pass could stop halfway through
    // such a chain, so the round is repeated three times.
    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            drainMicrotasks();
            scheduler.runFrame();
            QApplication::processEvents();
        }
    }
    // Delivers the event straight to the header without hit testing, so a child under the point
    // does not get it first. The position is in header coordinates. Only microtasks are drained
    // afterwards; frames wait for settle, which lets a whole drag go by before an animation is
    // stepped.
    void send(QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
    {
        // As in Qt's own events, a move names no causing button and reports the held one in the
        // buttons argument, while a release names the left button and reports none held.
        QMouseEvent event(type, at, header->mapToGlobal(at),
            type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(header, &event);
        drainMicrotasks();
    }
    // A press on the bar's background, one move per step (vertical pixels), a release.
    void drag(const std::vector<int>& steps)
    {
        // Steps are relative and accumulate: { 3, 3, 3 } sends moves at y 15, 18 and 21. An empty
        // list sends a press and release at one point, which is how the tests make a tap.
        QPointF at(450, 12);
        send(QEvent::MouseButtonPress, at, Qt::LeftButton);
        for (const int dy : steps) {
            at += QPointF(0, dy);
            send(QEvent::MouseMove, at, Qt::LeftButton);
        }
        send(QEvent::MouseButtonRelease, at, Qt::NoButton);
    }
    void finishAnimation()
    {
        // This must outlast the collapse animation, because callers compare the height with its
        // exact end value. The bar is still moving at 150 ms, as the tap test checks.
        scheduler.advance(300ms);
        settle();
    }
    // The search starts at one row because both rows use some of the same object names, such as
    // branch_button; a search from the header could return either. The result is null when the row
    // has no such child or it is not a W, and the read-only test relies on that.
    template<typename W = QAbstractButton> W* button(const char* name, bool collapsedRow = false)
    {
        QWidget* row = header->findChild<QWidget*>(
            collapsedRow ? QStringLiteral("collapsed_row") : QStringLiteral("expanded_row"));
        return row->findChild<W*>(QString::fromLatin1(name));
    }
    bool collapsed() const { return header->headerState() == TimelineHeaderState::collapsed; }

    VirtualScheduler scheduler;
    // Refers to the scheduler above, so it has to be declared after it.
    ScopedCurrentScheduler scoped { scheduler };
    state::ProviderContainer container;
    QWidget host;
    CountingHeader* header = nullptr;
};

// The size of a single step decides, not the distance travelled: 6 px down collapses the bar,
// while three steps of 3 px, 9 px in all, do not. On a collapsed bar such small moves must not
// pass for a tap either, since a tap would expand it.
TEST_F(TimelineHeaderTest, VerticalDragsCollapseAndExpandOnlyPastFivePixelsPerStep)
{
    makeHeader(2);
    struct Row {
        std::vector<int> steps;
        bool collapsedAfter;
    };
    // Each row starts where the previous one left the bar.
    const Row rows[] = {
        { { -8 }, false }, // up on an expanded bar: nothing
        { { 3, 3, 3 }, false }, // small steps add up to more, but no single one passes 5
        { { 6 }, true },
        { { 3, 3, 3 }, true },
        { { -3, -3, -3 }, true },
        { { 9 }, true }, // down on a collapsed bar: nothing
        { { -6 }, false },
    };
    // The rows share one header, so reordering them changes what they test; { 9 } does nothing
    // only because { 6 } has already collapsed the bar.
    for (const Row& row : rows) {
        drag(row.steps);
        finishAnimation();
        EXPECT_EQ(collapsed(), row.collapsedAfter) << ::testing::PrintToString(row.steps);
        // The controller must agree with the widget, so that the collapsed state is not known to
        // the header alone.
        EXPECT_EQ(container.read(timelineControllerProvider).headerCollapsed(), row.collapsedAfter);
        EXPECT_EQ(header->height(),
            row.collapsedAfter ? TimelineHeaderWidget::collapsedHeight
                               : TimelineHeaderWidget::expandedHeight);
    }
}

// A drag that starts on a button moves the bar as one on its background does, and the button
// does not act on it; a plain press and release there is still the button's.
TEST_F(TimelineHeaderTest, AVerticalDragThatStartsOnAButtonMovesTheBarInsteadOfPressingIt)
{
    makeHeader(2);
    // The fixture's drag sends to the header itself, so this version addresses the button and
    // works in the button's coordinates. The global position is worked out anew for each event, as
    // the button may move along with the bar.
    const auto dragOn = [&](QWidget* target, const std::vector<int>& steps) {
        QPointF at = QRectF(target->rect()).center();
        const auto send = [&](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held) {
            QMouseEvent event(type, at, target->mapToGlobal(at), button, held, Qt::NoModifier);
            QApplication::sendEvent(target, &event);
            drainMicrotasks();
        };
        send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
        for (const int dy : steps) {
            at += QPointF(0, dy);
            send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
        }
        send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
        finishAnimation();
    };
    dragOn(button("play_button"), { 7 });
    EXPECT_TRUE(collapsed()) << "down from the expanded play button";
    EXPECT_FALSE(container.read(isTimelinePlayingProvider)) << "the drag pressed nothing";
    // The bar is collapsed by now, so the drag has to start on the button of the slim row.
    dragOn(button("collapsed_play", true), { -7 });
    EXPECT_FALSE(collapsed()) << "up from the slim bar's play button";
    EXPECT_FALSE(container.read(isTimelinePlayingProvider));
    // The 300 ms that dragOn lets pass is shorter than the one second between two frame starts, so
    // playback begun by this press is still running when it is checked.
    dragOn(button("play_button"), { 3 });
    EXPECT_FALSE(collapsed()) << "a step of 3 px is no drag";
    EXPECT_TRUE(container.read(isTimelinePlayingProvider)) << "and the press is the button's";
    // Stops the playback that the last press started, so none is running when the fixture is torn
    // down.
    container.notifier(timelineControllerProvider)->pause();
    settle();
}

TEST_F(TimelineHeaderTest, ATapExpandsOnlyACollapsedBarAndTheRowsSwitchHalfway)
{
    makeHeader(2);
    // With no moves this is a plain tap. It is tried on the expanded bar first, where it must
    // leave the state alone.
    drag({});
    finishAnimation();
    EXPECT_FALSE(collapsed()) << "a tap on the expanded background does nothing";
    drag({ 7 });
    // Halfway through the animation the slim row takes over while the height keeps moving.
    scheduler.advance(100ms);
    // At 100 ms the expanded row still shows and the height is above 32; 50 ms later the slim row
    // shows and the height is below 32 but not yet at its end. Changing the animation's length or
    // curve means revisiting these times.
    settle();
    EXPECT_FALSE(header->showsCollapsedRow());
    EXPECT_GT(header->height(), 32);
    scheduler.advance(50ms);
    settle();
    EXPECT_TRUE(header->showsCollapsedRow());
    EXPECT_LT(header->height(), 32);
    EXPECT_GT(header->height(), TimelineHeaderWidget::collapsedHeight);
    finishAnimation();
    // isVisible also depends on the ancestors, so this holds only because makeHeader showed the
    // host.
    EXPECT_TRUE(header->findChild<QWidget*>(QStringLiteral("collapsed_row"))->isVisible());
    EXPECT_FALSE(header->expandedScroller()->isVisible());
    drag({});
    finishAnimation();
    EXPECT_FALSE(collapsed());
    EXPECT_FALSE(header->showsCollapsedRow());
}

// The last frame's own duration is not counted: a single frame starts at 0 and gives 0.0 s, and
// three frames start at 0, 1 and 2 seconds and give 2.0 s.
TEST_F(TimelineHeaderTest, PlayLengthIsTheStartOfTheLastFrameAndFollowsTheStore)
{
    makeHeader(1);
    EXPECT_EQ(button("play_length")->text(), QStringLiteral("0.0 s"));
    auto store = container.read(frameStoreProvider);
    store->addFrame(mainId);
    store->addFrame(mainId);
    settle();
    EXPECT_EQ(button("play_length")->text(), QStringLiteral("2.0 s"));
    // The collapsed row is not on show here, yet its text must be current too, since it can take
    // over at any time.
    EXPECT_EQ(button("play_length", true)->text(), QStringLiteral("2.0 s"));
}

TEST_F(TimelineHeaderTest, PlayingShowsPauseAndAPresetGreysOutDuplicateAndDelete)
{
    int duplicates = 0;
    TimelineHeaderCommands commands;
    commands.onDuplicateFrame = [&] { ++duplicates; };
    makeHeader(3, commands);
    // The pointer is kept across several state changes, so the header has to update its buttons in
    // place; recreating them in rebuild would leave this one dangling.
    auto* play = button<QToolButton>("play_button");
    EXPECT_EQ(play->toolTip(), QStringLiteral("Play"));
    play->click();
    settle();
    EXPECT_EQ(play->toolTip(), QStringLiteral("Pause"));
    play->click();
    settle();
    EXPECT_EQ(play->toolTip(), QStringLiteral("Play"));

    auto* duplicate = button<QToolButton>("duplicate_frame");
    auto* remove = button<QToolButton>("delete_frame");
    ASSERT_NE(duplicate, nullptr);
    EXPECT_TRUE(duplicate->isEnabled());
    EXPECT_EQ(duplicate->toolTip(), QStringLiteral("Duplicate Frame"));
    duplicate->click();
    // Read without settling first: the click has to run the command synchronously.
    EXPECT_EQ(duplicates, 1);
    container.notifier(visibilityPresetManagerProvider)->setState(QStringLiteral("attack"));
    settle();
    EXPECT_FALSE(duplicate->isEnabled());
    EXPECT_FALSE(remove->isEnabled());
    EXPECT_EQ(
        duplicate->toolTip(), QStringLiteral("Cannot duplicate frame while preset is active"));
    EXPECT_EQ(remove->toolTip(), QStringLiteral("Cannot delete frame while preset is active"));
    // Qt ignores click() on a disabled button, so the count stays at 1.
    duplicate->click();
    EXPECT_EQ(duplicates, 1);
}

// In read-only mode the frame buttons are not created at all, rather than hidden or disabled,
// which is why the lookups expect null.
TEST_F(TimelineHeaderTest, ReadOnlyHasNoFrameButtonsAndTheBranchChipFollowsTheView)
{
    TimelineHeaderCommands commands;
    commands.isReadOnly = true;
    // The header only reports the click. The view changes because this command flips the
    // controller's state, which the header then reads back.
    commands.onToggleBranchView = [this] {
        auto timeline = container.notifier(timelineControllerProvider);
        timeline->setBranchView(!timeline->state().showBranchView());
    };
    makeHeader(2, commands);
    EXPECT_EQ(button("duplicate_frame"), nullptr);
    EXPECT_EQ(button("delete_frame"), nullptr);
    // One divider after the play length, none for the absent frame buttons.
    EXPECT_EQ(header->findChild<QWidget*>(QStringLiteral("expanded_row"))
                  ->findChildren<QWidget*>(QStringLiteral("divider"))
                  .size(),
        1);
    auto* branch = button("branch_button");
    EXPECT_EQ(branch->text(), QStringLiteral("main"));
    EXPECT_EQ(branch->toolTip(), QStringLiteral("Show Branches"));
    // Which form of the tree the chip draws: its 16 px box, as ink over the chip's fill beside
    // it, is nearer to the outlined glyph's mask or to the filled one's.
    const auto mask = [](char32_t glyph) {
        // Black ink on a transparent ground leaves the glyph's coverage in the alpha channel, from
        // 0 to 1, whatever colour the chip uses.
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paintIcon(painter, QRectF(0, 0, 16, 16), glyph, Qt::black, 16);
        painter.end();
        return image;
    };
    const QImage outlinedTree = mask(outlined(ShellIcons::accountTree));
    const QImage filledTree = mask(ShellIcons::accountTree);
    const auto drawsOutlinedTree = [&] {
        const QImage shown = test_support::freshPixels(host);
        // The glyph box starts 10 px from the chip's left edge and is centred vertically; in a
        // chip 24 px high it would start at y 4. Widget coordinates index the image directly,
        // which needs one image pixel per widget unit. A change to the chip's padding or icon size
        // has to be repeated here.
        const QPoint origin = branch->mapTo(&host, QPoint(10, (branch->height() - 16) / 2));
        // Sampled 5 px in from the left, halfway down, so it lies outside the glyph box and gives
        // the plain fill.
        const QColor fill = shown.pixelColor(branch->mapTo(&host, QPoint(5, branch->height() / 2)));
        std::vector<double> ink;
        // Starting at 1 instead of 0 avoids a division by zero when the box holds nothing but
        // fill.
        double most = 1;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const QColor pixel = shown.pixelColor(origin + QPoint(x, y));
                // Absolute differences make this work for a glyph lighter or darker than the fill.
                // Dividing by the strongest value later brings the ink to the 0 to 1 range of the
                // masks.
                ink.push_back(std::abs(pixel.red() - fill.red())
                    + std::abs(pixel.green() - fill.green())
                    + std::abs(pixel.blue() - fill.blue()));
                most = std::max(most, ink.back());
            }
        double toOutlined = 0;
        double toFilled = 0;
        // The ink was stored row by row, so index 35 is x 3, y 2 in the masks. Both loops must
        // keep this order.
        for (int i = 0; i < 256; ++i) {
            toOutlined
                += std::abs(ink[i] / most - outlinedTree.pixelColor(i % 16, i / 16).alphaF());
            toFilled += std::abs(ink[i] / most - filledTree.pixelColor(i % 16, i / 16).alphaF());
        }
        return toOutlined < toFilled;
    };
    EXPECT_TRUE(drawsOutlinedTree()) << "an outlined tree while the branch view is closed";
    branch->click();
    settle();
    EXPECT_EQ(branch->toolTip(), QStringLiteral("Hide Branches"));
    EXPECT_FALSE(drawsOutlinedTree()) << "a filled tree while it is open";
    EXPECT_EQ(button("branch_button", true)->toolTip(), QStringLiteral("Hide Branches"));
    // The collapsed row is not on show, but click() still works on it, so both chips are shown to
    // run the same command.
    button("branch_button", true)->click();
    settle();
    EXPECT_EQ(branch->toolTip(), QStringLiteral("Show Branches"));
    EXPECT_EQ(button<QToolButton>("perspective_button")->toolTip(),
        QStringLiteral("Select a player to enter 3D view"));
    // Asks whether the button itself was hidden, not whether it can be seen on screen.
    EXPECT_FALSE(button<QToolButton>("fullscreen_button")->isHidden());
}

TEST_F(TimelineHeaderTest, TheThreeDimensionalViewHidesFullscreenInBothRows)
{
    int perspectiveToggles = 0;
    TimelineHeaderCommands commands;
    commands.isFullscreen = true;
    // Counts without switching the view, so the test changes the perspective state itself further
    // down.
    commands.onTogglePerspective = [&] { ++perspectiveToggles; };
    makeHeader(2, commands);
    EXPECT_EQ(button("fullscreen_button")->toolTip(), QStringLiteral("Exit Fullscreen"));
    // Pressable without a player; the editor decides what that means.
    button("perspective_button")->click();
    EXPECT_EQ(perspectiveToggles, 1);
    container.notifier(perspectiveViewProvider)->toggleEnabled();
    settle();
    for (const bool collapsedRow : { false, true }) {
        // isVisible would be false for the collapsed row's button in any case, because its row is
        // not on show; isHidden tells whether the button itself was hidden.
        EXPECT_TRUE(button("fullscreen_button", collapsedRow)->isHidden());
        EXPECT_EQ(
            button("perspective_button", collapsedRow)->toolTip(), QStringLiteral("Exit 3D View"));
    }
    // The fullscreen flag changes while the button is hidden, and the tooltip must be right once
    // the button comes back.
    header->setFullscreen(false);
    container.notifier(perspectiveViewProvider)->toggleEnabled();
    settle();
    EXPECT_FALSE(button("fullscreen_button")->isHidden());
    EXPECT_EQ(button("fullscreen_button")->toolTip(), QStringLiteral("Fullscreen Animation View"));
}

TEST_F(TimelineHeaderTest, FadesShowOnlyAtTheEndsThatCanStillScroll)
{
    makeHeader(2);
    EXPECT_FALSE(header->showLeftFade());
    EXPECT_FALSE(header->showRightFade()) << "the row fits the bar";
    // Narrow enough that the row no longer fits. The scroll position is still 0, so only the right
    // end has more to show.
    header->resize(260, TimelineHeaderWidget::expandedHeight);
    settle();
    EXPECT_FALSE(header->showLeftFade());
    EXPECT_TRUE(header->showRightFade());
    QScrollBar* bar = header->expandedScroller()->horizontalScrollBar();
    // Without a scroll range the checks below would say nothing, so the test stops here.
    ASSERT_GT(bar->maximum(), 0);
    // The wheel's vertical turn scrolls the row sideways, clamped at both ends.
    const auto wheel = [&](int angle) {
        QWidget* viewport = header->expandedScroller()->viewport();
        const QPointF at(100, 10);
        // The pixel delta is left null and the turn is given as a vertical angle only, as from a
        // plain mouse wheel.
        QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &event);
        settle();
    };
    wheel(-40);
    // One unit of angle scrolls one pixel, and a downward turn, which is negative, moves towards
    // the right end. With a range of only 25 the value would stop at 25.
    EXPECT_EQ(bar->value(), std::min(40, bar->maximum()));
    // The left fade needs more than 5 px of scroll, so a value of 5 would still show none.
    EXPECT_EQ(header->showLeftFade(), bar->value() > 5);
    wheel(-100000);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_TRUE(header->showLeftFade());
    EXPECT_FALSE(header->showRightFade());
    // The fade at the left end is the accent colour, not the bar's own.
    {
        const QImage image = header->grab().toImage();
        // The row is scrolled to its right end at this point, so the left fade is on. Its
        // outermost pixel is compared by distance to both colours, because a fade need not reach
        // the exact accent value.
        const QColor edge = image.pixelColor(0, image.height() / 2);
        const auto distance = [&](const QColor& c) {
            return std::abs(edge.red() - c.red()) + std::abs(edge.green() - c.green())
                + std::abs(edge.blue() - c.blue());
        };
        const AppTheme& theme = currentTheme();
        EXPECT_LT(distance(EditorChrome::accent(theme.scheme)),
            distance(EditorChrome::editorTimelineColor(theme)));
    }
    wheel(100000);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_FALSE(header->showLeftFade());
}

TEST_F(TimelineHeaderTest, PlayOneFrameTellsTheTutorial)
{
    std::vector<QString> conditions;
    auto ports = std::make_shared<EditorPorts>();
    // The other two arguments are taken as generic references because the test ignores them and
    // records just the condition's name.
    ports->checkAutoAdvance = [&](const QString& condition, const auto&, const auto&) {
        conditions.push_back(condition);
    };
    // The ports are in place before the header is built, so it cannot pick up earlier ones.
    container.notifier(editorPortsProvider)->setState(ports);
    makeHeader(3);
    // Both rows show the player's one-frame icon (20 and 16 px), not a font glyph.
    for (const auto& [collapsed, size] : { std::pair { false, 20 }, std::pair { true, 16 } }) {
        auto* one = button<QToolButton>("play_one_frame", collapsed);
        ASSERT_NE(one, nullptr);
        EXPECT_TRUE(one->text().isEmpty()) << collapsed;
        EXPECT_FALSE(one->icon().isNull()) << collapsed;
        EXPECT_EQ(one->iconSize(), QSize(size, size)) << collapsed;
        EXPECT_EQ(one->toolTip(), QStringLiteral("Play One Frame"));
    }
    button("play_one_frame")->click();
    button("play_one_frame", true)->click();
    settle();
    // Comparing the whole list also rules out extra reports: one press in each row gives exactly
    // two entries.
    EXPECT_EQ(conditions,
        (std::vector<QString> {
            QStringLiteral("singleFramePlayed"), QStringLiteral("singleFramePlayed") }));
}

} // namespace

TEST_F(TimelineHeaderTest, PlaybackStepsLeaveTheBarAloneUntilPlayingStops)
{
    makeHeader(3);
    container.notifier(timelineControllerProvider)->play();
    settle();
    EXPECT_EQ(button("play_button")->toolTip(), QStringLiteral("Pause"));
    // Reset after the start has settled, so the rebuild that swaps Play for Pause is not counted.
    header->rebuilds = 0;
    int ticks = 0;
    // The limit of 200 ticks, 3.2 s of virtual time, keeps the loop finite if playback never ends;
    // the tooltip check at the end would then fail.
    for (; ticks < 200
         && container.read(timelineControllerProvider).playbackState()
             == TimelinePlaybackState::playing;
         ++ticks) {
        scheduler.advance(16ms);
        settle();
    }
    // More than 60 ticks of 16 ms means over 960 ms of playing. A header that rebuilt on every
    // step would then be far above the limit of 2 below.
    ASSERT_GT(ticks, 60) << "the play ran through its frames";
    // The end of playback, and nothing per step or per frame reached.
    EXPECT_LE(header->rebuilds, 2);
    EXPECT_EQ(button("play_button")->toolTip(), QStringLiteral("Play"));
}

// The bar's buttons, chips and dividers are painted by their row: each change of one shows in
// what the window shows as a fresh painting of the window would show it.
TEST_F(TimelineHeaderTest, TheWindowShowsEachChangeOfTheBarsControlsAsPaintedAfresh)
{
    using test_support::channelDifference;
    using test_support::freshPixels;
    using test_support::sendPointer;
    using test_support::shownPixels;
    TimelineHeaderCommands commands;
    commands.onToggleBranchView = [this] {
        auto timeline = container.notifier(timelineControllerProvider);
        timeline->setBranchView(!timeline->state().showBranchView());
    };
    makeHeader(3, commands);
    // The position is worked out when a step runs, not when the table is built, because earlier
    // steps can move the controls.
    const auto at = [this](const char* name) {
        QWidget* control = button(name);
        return control->mapTo(&host, control->rect().center());
    };
    const QPoint away(450, 150);
    struct Step {
        const char* name;
        std::function<void()> change;
        // True requires the picture to differ from the one before the step. False requires
        // nothing, so a hover effect is allowed but not demanded.
        bool looksOther;
    };
    // The steps build on each other: the release needs the press before it, and pausing needs the
    // playback started just before. Inserting or moving one changes the starting point of those
    // that follow.
    const Step steps[] = {
        { "pointer over play", [&] { sendPointer(host, QEvent::MouseMove, at("play_button"), {}); },
            false },
        { "play pressed",
            [&] { sendPointer(host, QEvent::MouseButtonPress, at("play_button"), Qt::LeftButton); },
            true },
        // Sideways: a vertical drag from a button moves the bar itself.
        { "press dragged off",
            [&] {
                // The y of the button is kept so that the move is purely horizontal and does not
                // count as a drag of the bar.
                sendPointer(host, QEvent::MouseMove, QPoint(away.x(), at("play_button").y()),
                    Qt::LeftButton);
            },
            true },
        { "released off play",
            [&] { sendPointer(host, QEvent::MouseButtonRelease, away, Qt::NoButton); }, false },
        { "playing: the pause glyph",
            [&] { container.notifier(timelineControllerProvider)->play(); }, true },
        { "paused", [&] { container.notifier(timelineControllerProvider)->pause(); }, true },
        { "pointer over the branch chip",
            [&] { sendPointer(host, QEvent::MouseMove, at("branch_button"), {}); }, false },
        { "branch view shown", [&] { button("branch_button")->click(); }, true },
        { "a longer play: the length chip grows, the divider moves",
            [&] {
                // From 3 frames to 93 the play length goes from 2.0 s to 92.0 s. The extra digit
                // is what widens the chip and pushes the divider along.
                auto store = container.read(frameStoreProvider);
                for (int i = 0; i < 90; ++i)
                    store->addFrame(mainId);
            },
            true },
        { "a preset greys duplicate and delete",
            [&] {
                container.notifier(visibilityPresetManagerProvider)
                    ->setState(QStringLiteral("attack"));
            },
            true },
        { "pointer gone", [&] { sendPointer(host, QEvent::MouseMove, away, {}); }, false },
        { "a narrower bar", [&] { header->resize(500, header->height()); }, true },
    };
    // The two pictures must already agree before the first change, otherwise a later mismatch
    // could not be blamed on a step.
    ASSERT_LE(channelDifference(shownPixels(host), freshPixels(host)), 2);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const QImage before = shownPixels(host);
        step.change();
        settle();
        const QImage after = shownPixels(host);
        // A control that changed without its row being repainted leaves old pixels in the window,
        // and they show up as a difference from the fresh painting.
        EXPECT_LE(channelDifference(after, freshPixels(host)), 2);
        if (step.looksOther) {
            // Without this a step that had no effect would pass, since an unchanged window also
            // matches its fresh painting.
            EXPECT_NE(after, before) << "the change shows";
        }
    }
}

} // namespace velmora
