#include "editor_window_fixture.h"

#include "presentation/field_editor/field_editor_widget_state.h"
#include "presentation/field_editor/tool_settings.h"
#include "presentation/screens/editor/editor_body.h"
#include "presentation/screens/editor/editor_body_ports.h"
#include "presentation/screens/editor/flows/editor_flows_binding.h"
#include "presentation/screens/editor/frame/frame_composer_view.h"
#include "presentation/screens/editor/strategy_editor_screen.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/editor/app_bar/editor_app_bar.h"
#include "presentation/widgets/editor/app_bar/save_error_banner.h"
#include "presentation/widgets/editor/properties/properties_panel_widget.h"
#include "presentation/widgets/editor/rail/lateral_menu_widget.h"
#include "presentation/widgets/editor/rail/rail_items.h"
#include "presentation/widgets/editor/zoom/editor_zoom_menu.h"
#include "presentation/widgets/field_editor/field_editor_widget.h"
#include "presentation/widgets/foundation/editor_help_tooltip.h"
#include "presentation/widgets/timeline/timeline_branch_view.h"
#include "presentation/widgets/timeline/timeline_header_widget.h"
#include "presentation/widgets/timeline/timeline_widget.h"
#include "presentation/widgets/tutorial/branch_view_guidance.h"
#include "presentation/widgets/tutorial/tutorial_targets.h"
#include "presentation/widgets/video/video_panel_widget.h"
#include "presentation/widgets/video/video_top_sheet_widget.h"
#include "presentation/widgets/video/youtube_embed_widget.h"
#include "presentation/widgets/widget_lookup.h"

#include "domain/neighbours/video_anchors.h"
#include "domain/neighbours/video_transport.h"

#include "core/platform/editor_ports.h"
#include "domain/editor/editor_viewport.h"
#include "domain/editor/selection_manager.h"
#include "domain/editor/transform_manager.h"
#include "domain/timeline/timeline_controller.h"

#include "data/services/content/default_content_service.h"

#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPushButton>

#include <tuple>

#include <gtest/gtest.h>

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

class EditorBodyTest : public EditorWindowTest {
protected:
    EditorBody& body() { return *screen->body(); }

    // A left-button press, moves and release on `target`, at `step` apart on the clock; the
    // screen positions stay where the press put them even when the target moves.
    void drag(
        QWidget* target, QPointF from, std::vector<QPointF> moves, std::chrono::milliseconds step)
    {
        const QPointF origin = target->mapToGlobal(QPointF(0, 0));
        const auto send
            = [&](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
                  QMouseEvent event(type, at, origin + at, button, buttons, Qt::NoModifier);
                  QApplication::sendEvent(target, &event);
              };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        QPointF last = from;
        for (const QPointF& at : moves) {
            scheduler().advance(step);
            send(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
            last = at;
        }
        send(QEvent::MouseButtonRelease, last, Qt::LeftButton, Qt::NoButton);
        settleUi();
    }

    QRectF inWindow(const QWidget* w) const
    {
        return QRectF(w->mapTo(window.get(), QPoint()), QSizeF(w->size()));
    }
    // The field's four corners lie inside `clear` (window coordinates).
    void expectFieldWithin(const QRectF& clear)
    {
        FieldEditorWidget* canvas = body().fieldEditor();
        ASSERT_TRUE(canvas);
        const FieldProjection projection = canvas->canvasState().fieldProjection();
        ASSERT_TRUE(projection.isUsable());
        const QPointF origin = inWindow(canvas).topLeft();
        // Field positions are normalised: the corners are 0 and 1.
        for (const QPointF corner :
            { QPointF(0, 0), QPointF(1, 0), QPointF(0, 1), QPointF(1, 1) }) {
            const QPointF at = origin + projection.toCanvas(Position(corner.x(), corner.y()));
            EXPECT_TRUE(clear.contains(at))
                << "corner " << corner.x() << "," << corner.y() << " at " << at.x() << "," << at.y()
                << " outside " << clear.left() << "," << clear.top() << " " << clear.right() << ","
                << clear.bottom();
        }
    }
};

TEST_F(EditorBodyTest, TheComposedBodyShowsEveryLayerInItsPlace)
{
    show({});
    ASSERT_FALSE(screen->loadingOverlay()->isVisible());
    EditorBody& b = body();
    ASSERT_TRUE(b.fieldEditor());
    EXPECT_TRUE(b.fieldEditor()->isVisible());
    EXPECT_EQ(b.canvas()->geometry(), b.canvasArea()->rect());
    EXPECT_TRUE(b.railStrip()->isVisible());
    EXPECT_TRUE(b.zoomMenu()->isVisible());
    EXPECT_TRUE(b.timelineStrip()->isVisible());
    EXPECT_TRUE(b.timelineHeader()->isVisible());
    EXPECT_FALSE(b.legend()->isVisible()) << "no highlight, no chip";
    EXPECT_FALSE(b.outline()) << "a new play has no authored frame";
    EXPECT_FALSE(screen->flows().composerView());
    EXPECT_FALSE(b.branchSheet()->isVisible());

    // The strip at the bottom, as high as its box needs (more than the 110 of a large window),
    // the header overlapping its top 24 px.
    const QRect area = b.canvasArea()->geometry();
    const int strip = b.timelineStrip()->minimumHeight();
    ASSERT_GT(strip, 110);
    EXPECT_EQ(b.timelineHeight(), strip);
    EXPECT_EQ(b.timelineStrip()->geometry(), QRect(0, area.height() - strip, 1280, strip));
    EXPECT_EQ(b.timelineHeader()->geometry().bottom() + 1, area.height() - (strip - 24));
    // The rail strip from the chrome top down to the bottom inset; the zoom menu 16 px from the
    // right at the bottom of that band, clear of the header; the panel place at the right.
    const int bottomInset = strip + 26;
    EXPECT_EQ(b.railStrip()->geometry().top(), 76);
    EXPECT_EQ(b.railStrip()->geometry().bottom() + 1, 800 - bottomInset);
    EXPECT_EQ(b.zoomMenu()->geometry().right() + 1, 1280 - 16);
    EXPECT_EQ(b.zoomMenu()->geometry().bottom() + 1, 800 - bottomInset);
    EXPECT_LT(b.zoomMenu()->geometry().bottom(), b.timelineHeader()->geometry().top());
    EXPECT_TRUE(b.panelColumn()->isVisible());
    EXPECT_EQ(b.panelColumn()->geometry(), QRect(1230, 76, 50, 800 - 76 - bottomInset));

    // The insets the editor viewport fits the field against.
    const auto viewport = container().read(currentEditorViewportProvider);
    ASSERT_TRUE(viewport);
    EXPECT_EQ(viewport->chrome, (EdgeInsets { 200, 56, 0, double(strip + 32) }));
}

// A lesson's whole-timeline target, and the guidance placed above it, take in the header too.
TEST_F(EditorBodyTest, TheWholeTimelineTargetHoldsTheHeaderAndTheStrip)
{
    show({});
    EditorBody& b = body();
    const std::optional<QRect> whole
        = tutorial_targets::resolveTargetRect(window.get(), QStringLiteral("timeline_full"));
    ASSERT_TRUE(whole);
    for (const QWidget* part : { static_cast<const QWidget*>(b.timelineHeader()),
             static_cast<const QWidget*>(b.timelineStrip()) }) {
        const QRect inside = inWindow(part).toRect() & window->rect();
        EXPECT_TRUE(whole->contains(inside)) << part->objectName().toStdString();
    }
}

TEST_F(EditorBodyTest, APlayWithoutAStoredViewOpensWithTheWholeFieldInSight)
{
    // Fitted to what the chrome leaves of the canvas: below the app bar, right of the rail,
    // left of the panel handle and above the timeline header.
    struct Case {
        const char* name;
        QSize window;
        bool stored;
    };
    const Case cases[] = {
        { "new play", { 1280, 800 }, false },
        { "new play, large window", { 1920, 1080 }, false },
        { "new play, small window", { 900, 640 }, false },
        { "stored play without a view", { 1280, 800 }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StrategyEditorParameters p;
        if (c.stored) {
            const Strategy play
                = playWith(QStringLiteral("strategy_noview"), QStringLiteral("P"), 1);
            store(play);
            p.strategyId = play.id();
        }
        show(p, c.window);
        for (int i = 0; i < 4; ++i)
            settleUi();
        EditorBody& b = body();
        expectFieldWithin(
            QRectF(QPointF(inWindow(b.railStrip()).right(), inWindow(screen->appBar()).bottom()),
                QPointF(inWindow(b.panelColumn()).left(), inWindow(b.timelineHeader()).top())));
        // A fitted view is a chosen one: a later viewport controller keeps it.
        EXPECT_TRUE(container().read(transformManagerProvider)->isViewportRestored());
        window.reset();
        settleUi();
    }
}

TEST_F(EditorBodyTest, ASandboxFieldFitsBetweenItsBannerAndTheTimeline)
{
    overrideWith(defaultContentServiceProvider.overrideWithValue(
        std::shared_ptr<DefaultContentService>(std::make_shared<OneEntryContent>(
            playWith(QStringLiteral("default_drill"), QStringLiteral("Drill"), 2)))));
    StrategyEditorParameters p;
    p.sandbox = true;
    p.defaultId = QStringLiteral("default_drill");
    show(p);
    for (int i = 0; i < 4; ++i)
        settleUi();
    QWidget* banner = screen->sandboxBanner();
    ASSERT_TRUE(banner);
    EditorBody& b = body();
    const QRectF clear(QPointF(inWindow(b.railStrip()).right(), inWindow(banner).bottom()),
        QPointF(inWindow(b.panelColumn()).left(), inWindow(b.timelineHeader()).top()));
    expectFieldWithin(clear);
    // Not pushed down by the bar the banner already clears: the field is centred in the gap.
    const FieldProjection projection = b.fieldEditor()->canvasState().fieldProjection();
    const double top = inWindow(b.fieldEditor()).top() + projection.toCanvas(Position(0, 0)).y();
    const double bottom = inWindow(b.fieldEditor()).top() + projection.toCanvas(Position(1, 1)).y();
    EXPECT_NEAR(top - clear.top(), clear.bottom() - bottom, 40.0)
        << "gap above " << top - clear.top() << ", below " << clear.bottom() - bottom;
    EXPECT_EQ(container().read(currentEditorViewportProvider)->chrome.top, 0.0);
    // The banner in the theme's tertiary-container pair, its button the tonal kind.
    const QImage picture = banner->grab().toImage();
    EXPECT_EQ(picture.pixelColor(picture.width() / 2, 2).rgb(),
        SchemeAccentX::accentContainer(currentTheme().scheme).rgb());
    const auto* save = banner->findChild<QPushButton*>();
    ASSERT_TRUE(save);
    EXPECT_EQ(save->property("buttonKind").toString(), QStringLiteral("tonal"));
}

TEST_F(EditorBodyTest, TheCanvasTakesNoEditsWhilePresentingOrFraming)
{
    show({});
    FieldEditorWidget* canvas = body().fieldEditor();
    ASSERT_TRUE(canvas);
    const auto readOnly = [&] { return canvas->canvasState().inputs().isReadOnly; };
    EXPECT_FALSE(readOnly());

    ASSERT_TRUE(body().rail()->inputs().onToolSelected);
    screen->editorState().togglePresentationMode();
    settleUi();
    EXPECT_TRUE(readOnly()) << "presenting";
    // Nor does the rail report its tools and popup to the tutorial then.
    EXPECT_FALSE(body().rail()->inputs().onToolSelected);
    EXPECT_FALSE(body().rail()->inputs().onToolPopupOpened);
    screen->editorState().togglePresentationMode();
    settleUi();
    EXPECT_FALSE(readOnly());

    FrameComposer& composer = screen->flows().composer();
    composer.enterFrameMode(shareComposition({}));
    settleUi();
    ASSERT_TRUE(screen->editorState().isFrameMode());
    EXPECT_EQ(body().fieldEditor(), canvas) << "the same canvas, its view kept";
    EXPECT_TRUE(readOnly()) << "framing";
    // A player tool press on the framed field places nothing.
    container().notifier(currentToolProvider)->setTool(QStringLiteral("player"));
    const auto objects = [&] {
        return container().notifier(objectStateManagerProvider)->getAllCurrentStates().size();
    };
    const std::size_t before = objects();
    const auto tap = [&] {
        const QPointF at(640, 300);
        QMouseEvent press(QEvent::MouseButtonPress, at, canvas->mapToGlobal(at), Qt::LeftButton,
            Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, canvas->mapToGlobal(at), Qt::LeftButton,
            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &release);
        settleUi();
    };
    tap();
    EXPECT_EQ(objects(), before);

    screen->editorState().handleBackGesture();
    settleUi();
    EXPECT_FALSE(readOnly()) << "framing cancelled";
    container().notifier(currentToolProvider)->setTool(QStringLiteral("player"));
    tap();
    EXPECT_EQ(objects(), before + 1) << "the same tap places a player again";
}

TEST_F(EditorBodyTest, TheTimelineAndTheBranchSheetTakeNoEditsWhilePresenting)
{
    show({});
    const auto editable = [&] {
        EditorBody& b = body();
        const bool tile = b.timelineStrip()->addTile() != nullptr;
        const bool frameCommands
            = b.timelineHeader()->findChild<QWidget*>(QStringLiteral("duplicate_frame")) != nullptr;
        const bool branchActions = b.branchView() && b.branchView()->actionsBar();
        return std::tuple { tile, frameCommands, branchActions };
    };
    const auto branchView = [&](bool open) {
        container().notifier(timelineControllerProvider)->setBranchView(open);
        settleUi();
    };
    EXPECT_EQ(editable(), std::tuple(true, true, false));
    branchView(true);
    EXPECT_EQ(editable(), std::tuple(true, true, true));

    // Turned on with the branch sheet open, then the sheet opened afresh, then turned off.
    screen->editorState().togglePresentationMode();
    settleUi();
    EXPECT_EQ(editable(), std::tuple(false, false, false)) << "presenting, sheet open";
    branchView(false);
    branchView(true);
    EXPECT_EQ(editable(), std::tuple(false, false, false)) << "presenting, sheet reopened";
    screen->editorState().togglePresentationMode();
    settleUi();
    EXPECT_EQ(editable(), std::tuple(true, true, true)) << "editing again";
}

TEST_F(EditorBodyTest, ALowCanvasAreaDropsTheRailStripOnly)
{
    show({}, QSize(1280, 800));
    const int belowAndAbove = 76 + int(body().timelineHeight()) + 26;
    for (const auto& [free, rail] : { std::pair { 95, false }, { 96, true }, { 40, false } }) {
        window->resize(1280, belowAndAbove + free);
        settleUi();
        EXPECT_EQ(body().canvasLayout().freeHeight, free);
        EXPECT_EQ(body().railStrip()->isVisible(), rail) << free;
        EXPECT_TRUE(body().canvasLayout().zoomMenu) << free;
        EXPECT_TRUE(body().canvasLayout().legend) << free;
    }
}

TEST_F(EditorBodyTest, ChromeIsPublishedOnlyWhenTheInsetsChange)
{
    show({});
    int notified = 0;
    auto subscription = container().listen(
        currentEditorViewportProvider, [&](const auto& before, const auto& after) {
            if (before && *before && after && (*before)->chrome != after->chrome)
                ++notified;
        });
    window->resize(1300, 820); // the same window class: the same insets
    settleUi();
    EXPECT_EQ(notified, 0);
    window->resize(1000, 700); // a medium window: a narrower rail
    settleUi();
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(container().read(currentEditorViewportProvider)->chrome.left, 170);
    subscription.close();
}

TEST_F(EditorBodyTest, RailSwipeOnTheStripCountsOnlyWhenFast)
{
    show({});
    container().notifier(lateralMenuVisibilityProvider)->set(LateralMenuState::collapsed);
    settleUi();
    // The strip moves to its new place over 300 ms.
    advance(300);
    QWidget* strip = body().railStrip();
    ASSERT_EQ(strip->width(), 64 + 16);
    // 30 px in two steps: 300 ms apart is 50 px/s, 100 ms apart 150 px/s.
    drag(strip, { 70, 200 }, { { 85, 200 }, { 100, 200 } }, 300ms);
    EXPECT_EQ(container().read(lateralMenuVisibilityProvider), LateralMenuState::collapsed);
    drag(strip, { 70, 200 }, { { 85, 200 }, { 100, 200 } }, 100ms);
    EXPECT_EQ(container().read(lateralMenuVisibilityProvider), LateralMenuState::expanded);
    EXPECT_LT(body().railStrip()->width(), 200) << "on its way";
    advance(300);
    EXPECT_EQ(body().railStrip()->width(), 200);
}

// A swipe that starts on a tool button is the strip's once it moves sideways: the rail moves
// and the button takes no tap; a press that barely moves is still the button's tap.
TEST_F(EditorBodyTest, RailSwipeStartingOnAToolButtonMovesTheRailInsteadOfPickingTheTool)
{
    show({});
    const QString before = container().read(currentToolProvider);
    // The rail builds its buttons anew when its state changes: look the button up each time.
    QString tool;
    const auto collapsedButton = [&]() -> RailItem* {
        container().notifier(lateralMenuVisibilityProvider)->set(LateralMenuState::collapsed);
        settleUi();
        advance(300);
        for (RailItem* item : findWidgets<RailItem>(body().railStrip())) {
            const QString id = item->displayed().id;
            if (tool.isEmpty() && !item->isCategory() && item->isVisible() && id != before
                && id != u"clear_drawings")
                tool = id;
            if (id == tool)
                return item;
        }
        return nullptr;
    };
    RailItem* button = collapsedButton();
    ASSERT_NE(button, nullptr);
    const QPointF centre = QRectF(button->rect()).center();
    drag(button, centre,
        { centre + QPointF(20, 0), centre + QPointF(40, 0), centre + QPointF(60, 0) }, 100ms);
    EXPECT_EQ(container().read(lateralMenuVisibilityProvider), LateralMenuState::expanded);
    EXPECT_EQ(container().read(currentToolProvider), before) << "a swipe is no tap";

    button = collapsedButton();
    ASSERT_NE(button, nullptr);
    drag(button, centre, { centre + QPointF(3, 0) }, 100ms);
    EXPECT_EQ(container().read(lateralMenuVisibilityProvider), LateralMenuState::collapsed);
    EXPECT_EQ(container().read(currentToolProvider), tool) << "a press that barely moves taps";

    // Leftwards from the collapsed rail hides it, also from a button.
    button = collapsedButton();
    ASSERT_NE(button, nullptr);
    drag(button, centre, { centre - QPointF(20, 0), centre - QPointF(45, 0) }, 100ms);
    EXPECT_EQ(container().read(lateralMenuVisibilityProvider), LateralMenuState::hidden);
}

// The app bar goes by the release speed too: a flick of 20 px, too short to count by its length,
// hides it when fast, and one on the strip left in its place shows it again.
TEST_F(EditorBodyTest, AQuickShortFlickHidesAndShowsTheAppBar)
{
    show({});
    ASSERT_EQ(screen->editorState().appBarState(), AppBarState::shown);
    drag(screen->appBar(), { 600, 40 }, { { 600, 30 }, { 600, 20 } }, 300ms);
    EXPECT_EQ(screen->editorState().appBarState(), AppBarState::shown) << "slow and short";
    drag(screen->appBar(), { 600, 40 }, { { 600, 30 }, { 600, 20 } }, 20ms);
    ASSERT_EQ(screen->editorState().appBarState(), AppBarState::hidden);
    advance(400);
    settleUi();
    QWidget* strip = window->findChild<QWidget*>(QStringLiteral("app_bar_swipe_strip"));
    ASSERT_TRUE(strip && strip->isVisible());
    drag(strip, { 600, 10 }, { { 600, 20 }, { 600, 30 } }, 20ms);
    EXPECT_EQ(screen->editorState().appBarState(), AppBarState::shown);
}

TEST_F(EditorBodyTest, ThePanelHandleResizesAndClosesPastTheMinimum)
{
    show({});
    screen->editorState().togglePropertiesPanel();
    settleUi();
    // Outside a drag the column's width moves over 250 ms.
    EXPECT_LT(body().panelColumn()->width(), 300 + 16);
    advance(250);
    ASSERT_TRUE(body().propertiesPanel());
    EXPECT_TRUE(body().propertiesPanel()->isVisible());
    EXPECT_EQ(body().panelColumn()->width(), 300 + 16);
    QWidget* handle = body().panelHandle();
    ASSERT_TRUE(handle && handle->isVisible());

    // 60 px past the minimum, slowly: kept at 250.
    drag(handle, { 16, 200 }, { { 36, 200 }, { 66, 200 }, { 96, 200 }, { 126, 200 } }, 500ms);
    EXPECT_EQ(screen->editorState().propertiesPanelState(), PropertiesPanelState::expanded);
    EXPECT_EQ(body().panelColumn()->width(), 250 + 16);
    // 100 px past the minimum, slowly: closed; the content slides out for 320 ms.
    drag(handle, { 16, 200 }, { { 66, 200 }, { 116, 200 } }, 500ms);
    EXPECT_EQ(screen->editorState().propertiesPanelState(), PropertiesPanelState::hidden);
    EXPECT_TRUE(body().panelFrame()->isVisible()) << "still sliding out";
    advance(320);
    settleUi();
    EXPECT_FALSE(body().panelFrame()->isVisible());
    EXPECT_EQ(body().panelColumn()->width(), 50);
}

// A handle drag whose release never comes (its grab lost, the window left, the handle gone) ends
// as a cancelled drag: the width settles within its limits with no overshoot left, and the next
// tap on the handle is a tap again.
TEST_F(EditorBodyTest, AHandleDragThatLosesItsReleaseEndsAsACancelledDrag)
{
    enum class Loss { ungrab, windowLeft, hidden };
    for (const Loss loss : { Loss::ungrab, Loss::windowLeft, Loss::hidden }) {
        SCOPED_TRACE(int(loss));
        show({});
        StrategyEditorState& state = screen->editorState();
        state.togglePropertiesPanel();
        settleUi();
        advance(250);
        QWidget* handle = body().panelHandle();
        ASSERT_TRUE(handle && handle->isVisible());
        const QPointF origin = handle->mapToGlobal(QPointF(0, 0));
        const auto send
            = [&](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
                  QMouseEvent event(type, at, origin + at, button, buttons, Qt::NoModifier);
                  QApplication::sendEvent(handle, &event);
              };
        // 60 px past the minimum, the raw width far below it, and no release.
        send(QEvent::MouseButtonPress, { 16, 200 }, Qt::LeftButton, Qt::LeftButton);
        for (const double x : { 46.0, 86.0, 126.0 }) {
            scheduler().advance(100ms);
            send(QEvent::MouseMove, { x, 200 }, Qt::NoButton, Qt::LeftButton);
        }
        ASSERT_GT(state.panelSizing().overshoot(), 0);
        switch (loss) {
        case Loss::ungrab: {
            QEvent ungrab(QEvent::UngrabMouse);
            QApplication::sendEvent(handle, &ungrab);
            break;
        }
        case Loss::windowLeft: {
            QEvent deactivated(QEvent::WindowDeactivate);
            QApplication::sendEvent(handle, &deactivated);
            break;
        }
        case Loss::hidden:
            handle->hide();
            break;
        }
        settleUi();
        advance(250);
        EXPECT_EQ(state.panelSizing().overshoot(), 0);
        EXPECT_EQ(state.propertiesPanelState(), PropertiesPanelState::expanded);
        EXPECT_EQ(state.panelSizing().width(), 250);
        if (loss != Loss::hidden) {
            send(QEvent::MouseButtonPress, { 16, 200 }, Qt::LeftButton, Qt::LeftButton);
            send(QEvent::MouseButtonRelease, { 16, 200 }, Qt::LeftButton, Qt::NoButton);
            settleUi();
            EXPECT_EQ(state.propertiesPanelState(), PropertiesPanelState::hidden)
                << "a tap after the lost drag closes the panel";
        }
        window.reset();
        screen = nullptr;
        settleUi();
    }
}

TEST_F(EditorBodyTest, OpeningThePanelPansASelectedPlayerClearOfIt)
{
    store(playWith(QStringLiteral("strategy_reveal"), QStringLiteral("Reveal"), 1));
    StrategyEditorParameters p;
    p.strategyId = QStringLiteral("strategy_reveal");
    show(p);
    FieldEditorWidget* canvas = body().fieldEditor();
    ASSERT_TRUE(canvas);
    const auto states = container().notifier(objectStateManagerProvider)->getAllCurrentStates();
    ASSERT_FALSE(states.isEmpty());
    const QString id = states.begin()->first;
    const Position at = states.begin()->second.position();
    const auto transform = container().read(transformManagerProvider);
    // Put the player 60 px from the canvas's right edge, where the panel will cover it.
    const QPointF now = canvas->canvasState().fieldProjection().toCanvas(at);
    transform->setPanOffset(
        transform->state().panOffset + QPointF(canvas->width() - 60 - now.x(), 0));
    settleUi();
    ASSERT_NEAR(canvas->canvasState().fieldProjection().toCanvas(at).x(), canvas->width() - 60, 1);
    container().read(selectionManagerProvider)->selectObject(id);
    settleUi();

    screen->editorState().togglePropertiesPanel();
    settleUi();
    advance(300);
    settleUi();
    const double panelLeft = body().panelFrame()->mapTo(window.get(), QPoint(0, 0)).x();
    const QPointF after = canvas->canvasState().fieldProjection().toCanvas(at);
    const double canvasLeft = canvas->mapTo(window.get(), QPoint(0, 0)).x();
    EXPECT_NEAR(after.x() + 26 + canvasLeft, panelLeft - 24, 0.5)
        << "the square's right edge 24 px before the panel";

    // Inside already: a second reveal does not move the view.
    const QPointF pan = transform->state().panOffset;
    body().keepSelectionClearOfPropertiesPanel();
    EXPECT_EQ(transform->state().panOffset, pan);
}

// The sheet rises over its motion and is drawn from 200 px on; the scrim under it darkens the
// body and closes it on a tap; a pull down closes it past 50 px.
// The sheet eases in and out over 300 ms: halfway through it has risen half its height.
TEST_F(EditorBodyTest, TheBranchSheetIsHalfwayUpHalfwayThroughItsRise)
{
    show({});
    EditorBody& b = body();
    b.timelineStrip()->toggleBranchView();
    settle();
    for (int step = 0; step < 15; ++step) {
        scheduler().advance(10ms);
        settle();
    }
    const int shown = b.height() - b.branchSheet()->y();
    EXPECT_NEAR(shown, 348 / 2, 12) << "an ease-out curve would be near the top already";
}

TEST_F(EditorBodyTest, TheBranchSheetRisesOverAScrimAndClosesByATapOrAPull)
{
    show({});
    EditorBody& b = body();
    EXPECT_FALSE(b.branchSheet()->isVisible());
    EXPECT_FALSE(b.branchScrim()->isVisible());
    const auto branchView
        = [&](bool open) { container().notifier(timelineControllerProvider)->setBranchView(open); };
    const auto motion = [&](std::chrono::milliseconds time) {
        for (auto left = time; left > 0ms; left -= 20ms) {
            scheduler().advance(20ms);
            settle();
        }
        settleUi();
    };
    const auto shownHeight = [&] { return b.height() - b.branchSheet()->y(); };
    // A new play's "branches" map holds the main line: 2 rows, 348 px.
    b.timelineStrip()->toggleBranchView();
    settle();
    scheduler().advance(20ms);
    settle();
    EXPECT_TRUE(b.branchScrim()->isVisible()) << "the scrim comes up at once";
    EXPECT_FALSE(b.branchSheet()->isVisible()) << "under 200 px nothing is drawn";
    motion(400ms);
    ASSERT_TRUE(b.branchSheet()->isVisible());
    ASSERT_TRUE(b.branchView());
    EXPECT_EQ(shownHeight(), 348);
    EXPECT_EQ(b.branchSheet()->height(), 348);
    EXPECT_EQ(b.branchScrim()->geometry(), b.rect());
    const QImage dimmed = b.grab(QRect(b.width() / 2, 200, 1, 1)).toImage();
    EXPECT_LT(qGray(dimmed.pixel(0, 0)), 140) << "half black over the canvas";

    const QPointF onScrim(b.width() / 2.0, 100);
    const auto click = [&](QWidget* target, QPointF at) {
        for (const auto type : { QEvent::MouseButtonPress, QEvent::MouseButtonRelease }) {
            QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton,
                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(target, &event);
        }
        settleUi();
    };
    click(b.branchScrim(), onScrim);
    EXPECT_FALSE(container().read(timelineControllerProvider).showBranchView()) << "a tap closes";
    EXPECT_TRUE(b.branchScrim()->isVisible()) << "while the sheet goes down";
    motion(400ms);
    EXPECT_FALSE(b.branchSheet()->isVisible());
    EXPECT_FALSE(b.branchScrim()->isVisible());
    EXPECT_FALSE(b.branchView()) << "the view goes once the sheet is down";

    struct Pull {
        double by;
        bool closes;
    };
    for (const Pull pull : { Pull { 50, false }, Pull { 51, true } }) {
        SCOPED_TRACE(pull.by);
        branchView(true);
        motion(400ms);
        ASSERT_TRUE(b.branchSheet()->isVisible());
        drag(b.branchSheet(), QPointF(b.width() / 2.0, 6),
            { QPointF(b.width() / 2.0, 6 + pull.by / 2), QPointF(b.width() / 2.0, 6 + pull.by) },
            16ms);
        EXPECT_EQ(container().read(timelineControllerProvider).showBranchView(), !pull.closes);
        branchView(false);
        motion(400ms);
    }

    // A lesson's spotlight on the branch view leaves the scrim out, whether it comes before the
    // sheet opens or while it is open, and the scrim returns once the spotlight goes.
    const auto spotlight
        = [&](bool shown) { container().notifier(branchSpotlightShownProvider)->setState(shown); };
    struct Row {
        const char* name;
        bool spotlightBeforeOpening;
    };
    for (const Row row : { Row { "spotlight first", true }, Row { "sheet first", false } }) {
        SCOPED_TRACE(row.name);
        if (row.spotlightBeforeOpening)
            spotlight(true);
        branchView(true);
        motion(400ms);
        spotlight(true);
        settleUi();
        ASSERT_TRUE(b.branchSheet()->isVisible());
        EXPECT_FALSE(b.branchScrim()->isVisible()) << "left out under the spotlight";
        const QImage lit = b.grab(QRect(b.width() / 2, 200, 1, 1)).toImage();
        spotlight(false);
        settleUi();
        EXPECT_TRUE(b.branchScrim()->isVisible()) << "back once the spotlight goes";
        const QImage dark = b.grab(QRect(b.width() / 2, 200, 1, 1)).toImage();
        EXPECT_GT(qGray(lit.pixel(0, 0)), qGray(dark.pixel(0, 0)) + 20) << "not darkened";
        EXPECT_TRUE(b.branchSheet()->isVisible());
        branchView(false);
        motion(400ms);
    }
}

// On a narrow window whose play has a video, the sheet under the app bar pushes the save-error
// banner down by 36 px and the help tooltip by 44 px.
TEST_F(EditorBodyTest, ANarrowEditorsVideoSheetPushesTheBannerAndTheTooltipDown)
{
    StrategyEditorParameters p;
    p.activityId = QStringLiteral("soccer");
    show(p, QSize(500, 800));
    // The help tooltip comes after 30 s without a change of the view.
    scheduler().advance(31s);
    settleUi();
    QWidget* banner = screen->saveErrorBanner();
    QWidget* tooltip = screen->helpTooltip();
    ASSERT_TRUE(banner && tooltip);
    const int bannerTop = banner->y();
    const int tooltipTop = tooltip->y();
    ASSERT_TRUE(VideoReferenceNotifier(container().notifier(currentStrategyProvider))
                    .setUrl(QStringLiteral("https://youtu.be/abcdefghijk")));
    settleUi();
    EXPECT_EQ(banner->y(), bannerTop + 36);
    EXPECT_EQ(tooltip->y(), tooltipTop + 44);
    window->resize(1280, 800);
    settleUi();
    EXPECT_EQ(banner->y(), bannerTop) << "a wide editor has no sheet there";
}

// The quick-properties button takes its scale from the editor's own window.
TEST_F(EditorBodyTest, TheQuickButtonScalesWithTheWindowTheCanvasIsIn)
{
    installEditorBodyPorts(container());
    struct Case {
        QSize window;
        double scale;
    };
    const Case cases[] = {
        { { 380, 800 }, 0.7 },
        { { 500, 800 }, 0.8 },
        { { 600, 800 }, 0.9 },
        { { 1280, 800 }, 0.9 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window.width());
        show({}, c.window);
        FieldEditorWidget* canvas = body().fieldEditor();
        ASSERT_TRUE(canvas);
        const auto ports = container().read(editorPortsProvider);
        ASSERT_TRUE(ports);
        EXPECT_EQ(ports->window().size, QSizeF(window->size()));
        EXPECT_EQ(canvas->canvasState().calculateFABScaleFactor(), c.scale);
        window.reset();
        settleUi();
    }
}

TEST_F(EditorBodyTest, FrameModeSwapsTheChromeForTheComposerView)
{
    show({});
    FrameComposer& composer = screen->flows().composer();
    composer.enterFrameMode(shareComposition({}));
    settleUi();
    EditorBody& b = body();
    ASSERT_TRUE(screen->editorState().isFrameMode());
    FrameComposerView* view = screen->flows().composerView();
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->geometry(), b.canvasArea()->rect()) << "over the whole canvas area";
    EXPECT_FALSE(b.railStrip()->isVisible());
    EXPECT_FALSE(b.zoomMenu()->isVisible());
    EXPECT_FALSE(b.timelineStrip()->isVisible());
    EXPECT_FALSE(b.timelineHeader()->isVisible());
    EXPECT_FALSE(b.panelColumn()->isVisible());
    // The viewport's clear part is the framing window.
    const QRectF window = *composer.window();
    const auto viewport = container().read(currentEditorViewportProvider);
    ASSERT_TRUE(viewport);
    EXPECT_EQ(viewport->clear(), window);

    screen->editorState().handleBackGesture();
    settleUi();
    EXPECT_FALSE(composer.isFraming());
    EXPECT_FALSE(screen->flows().composerView());
    EXPECT_TRUE(b.railStrip()->isVisible());
    EXPECT_TRUE(b.timelineStrip()->isVisible());
    EXPECT_NE(container().read(currentEditorViewportProvider)->clear(), window);
}

} // namespace
} // namespace velmora::testing

namespace velmora::testing {
namespace {

// A narrow editor keeps its video in the sheet under the app bar; widened past 600 px the Video
// tab takes over with its own player, and the sheet's goes: one player at a time.
TEST_F(EditorWindowTest, WideningPastTheSheetLeavesOnePlayer)
{
    StrategyEditorParameters p;
    p.activityId = QStringLiteral("soccer");
    p.name = QStringLiteral("Wide");
    show(p, QSize(500, 800));
    ASSERT_TRUE(VideoReferenceNotifier(container().notifier(currentStrategyProvider))
                    .setUrl(QStringLiteral("https://youtu.be/abcdefghijk")));
    settleUi();
    VideoTopSheetWidget* sheet = screen->body()->videoSheet();
    ASSERT_TRUE(sheet);
    const QPointF handle(sheet->width() / 2.0, VideoTopSheetWidget::handleHeight / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, handle, sheet->mapToGlobal(handle), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(sheet, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, handle, sheet->mapToGlobal(handle),
        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(sheet, &release);
    for (int i = 0; i < 4; ++i) {
        scheduler().advance(100ms);
        settleUi();
    }
    const auto players = [this] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return findWidgets<YoutubeEmbedWidget>(window.get()).size();
    };
    ASSERT_TRUE(sheet->panel()) << "the sheet is open";
    ASSERT_TRUE(sheet->panel()->player()) << "with its player";
    ASSERT_EQ(players(), 1) << "the sheet's player";

    window->resize(1280, 800);
    settleUi();
    EXPECT_FALSE(screen->body()->videoSheet());
    // The side panel opened on its handle, as a user does: its Video tab has the player.
    if (!findWidget<PropertiesPanelWidget>(window.get())
        || !findWidget<PropertiesPanelWidget>(window.get())->isVisible()) {
        QWidget* handle = window->findChild<QWidget*>(QStringLiteral("properties_toggle"));
        ASSERT_TRUE(handle);
        QWidget* zone = handle->childAt(handle->rect().center());
        QWidget* on = zone ? zone : handle;
        const QPointF at(on->width() / 2.0, on->height() / 2.0);
        QMouseEvent down(QEvent::MouseButtonPress, at, on->mapToGlobal(at), Qt::LeftButton,
            Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(on, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, at, on->mapToGlobal(at), Qt::LeftButton,
            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(on, &up);
        for (int i = 0; i < 4; ++i) {
            scheduler().advance(100ms);
            settleUi();
        }
    }
    EXPECT_EQ(players(), 1) << "only the Video tab's";
}

} // namespace
} // namespace velmora::testing
