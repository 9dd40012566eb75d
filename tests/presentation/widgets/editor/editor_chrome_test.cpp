/*
 * Checks the colours and widgets that frame the editor. The colour tests pass themes with fixed
 * surfaces to the EditorChrome functions and compare the results with tones or contrast ratios
 * worked out here. The widget tests send pointer events and accessibility presses to the handle
 * and the header, moving a virtual clock where the hover animates, and PanelMotion is tested as a
 * flag looked up from inside a widget tree. The last test compares what a window shows with a
 * fresh painting after each change, which brings out a missing repaint.
 */
#include "presentation/widgets/editor/chrome/editor_chrome.h"
#include "presentation/widgets/editor/chrome/editor_panel_handle.h"
#include "presentation/widgets/editor/chrome/panel_motion.h"
#include "presentation/widgets/editor/chrome/tool_rail_header.h"
#include "presentation/widgets/editor/chrome/turn_angle_chip.h"
#include "presentation/widgets/parent_painted.h"

#include "presentation/theme/tones.h"

#include "core/async/virtual_scheduler.h"
#include "support/image_difference.h"
#include "support/mouse_input.h"
#include "support/window_pixels.h"

#include <QAccessible>
#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <functional>

namespace velmora {
namespace {

using namespace EditorChrome;

// The three surfaces are pinned to different greys, so a check can tell which of them a function
// took.
AppTheme lightTheme()
{
    AppTheme theme = AppTheme::getLightTheme();
    theme.scheme.surface = QColor(0xF5, 0xF5, 0xF5);
    theme.scheme.surfaceContainerHigh = QColor(0xE0, 0xE4, 0xEA);
    theme.scheme.surfaceContainerHighest = QColor(0xD0, 0xD4, 0xDA);
    return theme;
}

// Pins only the surfaces that the dark checks read; the others stay as getDarkTheme gives them.
AppTheme darkTheme()
{
    AppTheme theme = AppTheme::getDarkTheme();
    theme.scheme.surface = QColor(0x12, 0x12, 0x14);
    theme.scheme.surfaceContainerHigh = QColor(0x20, 0x22, 0x26);
    return theme;
}

TEST(EditorChrome, PanelTonesByTranslucencyAndTheDarkLift)
{
    const AppTheme light = lightTheme();
    QColor expected = light.scheme.surfaceContainerHigh;
    // setAlphaF rounds to the precision QColor stores. Building the expected colour through the
    // same call allows an exact comparison, while an alpha read back as a number needs a
    // tolerance.
    expected.setAlphaF(0.88f);
    EXPECT_EQ(editorPanelColor(light), expected);
    EXPECT_NEAR(editorTimelineColor(light).alphaF(), 0.94, 1e-3);
    EXPECT_EQ(editorSheetColor(light), light.scheme.surfaceContainerHigh);
    EXPECT_EQ(editorHandleFill(light).alpha(), 255);
    // rgb() leaves the alpha out, so this compares the tone alone.
    EXPECT_EQ(editorFrameStripColor(light).rgb(), light.scheme.surfaceContainerHighest.rgb());

    const AppTheme dark = darkTheme();
    // On a dark theme 7 % white is blended into the surface first and the translucency is set
    // afterwards. The light panel above is expected without that lift.
    QColor lifted = Tones::blend(Qt::white, 0.07, dark.scheme.surfaceContainerHigh);
    lifted.setAlphaF(0.88f);
    EXPECT_EQ(editorPanelColor(dark), lifted);
    // The sheet takes no base tone.
    EXPECT_EQ(editorSheetColor(dark), dark.scheme.surfaceContainerHigh);
}

TEST(EditorChrome, MissingSchemeColoursFallBack)
{
    AppTheme theme = lightTheme();
    // A default-constructed QColor is invalid, which is how a scheme colour is marked as missing
    // here.
    theme.scheme.surfaceContainerHigh = QColor();
    theme.scheme.surfaceContainerHighest = QColor();
    // The panel and the timeline are compared without alpha, since their translucency applies to
    // the fallback as well. The sheet is compared whole.
    EXPECT_EQ(editorPanelColor(theme).rgb(), theme.scheme.surface.rgb());
    EXPECT_EQ(editorTimelineColor(theme).rgb(), theme.scheme.surface.rgb());
    EXPECT_EQ(editorSheetColor(theme), theme.scheme.surface);
    EXPECT_EQ(editorFrameStripColor(theme).rgb(), theme.scheme.surface.rgb());

    // With no tertiary the accent comes from the secondary, so the secondary has to be set for the
    // checks that follow.
    theme.scheme.tertiary = QColor();
    theme.scheme.secondary = QColor(0x00, 0x20, 0x60);
    EXPECT_EQ(accent(theme.scheme), theme.scheme.secondary);
    // A dark secondary already reads on the light panel: taken unchanged.
    EXPECT_EQ(editorPanelAccent(theme), theme.scheme.secondary);
}

TEST(EditorChrome, AccentsReachTheirContrastOrFallToBlackOrWhite)
{
    AppTheme theme = lightTheme();
    theme.scheme.tertiary = QColor(0xFF, 0xE0, 0x80); // pale: too weak on a light handle
    const QColor outline = editorHandleOutline(theme);
    EXPECT_GE(Tones::contrastRatio(outline, editorHandleFill(theme)), 9.0);
    const QColor panelAccent = editorPanelAccent(theme);
    // The pale tertiary must come back as another shade, not as it was given.
    EXPECT_NE(panelAccent, theme.scheme.tertiary);
    // No shade reaches 9:1 on a mid grey (luminance under 0.5): white.
    theme.scheme.surfaceContainerHigh = QColor(0x90, 0x90, 0x90);
    theme.scheme.tertiary = QColor(0x80, 0x80, 0x80);
    // Against a 0x90 grey, whose luminance is about 0.28, the WCAG formula gives black about 6.6:1
    // and white about 3.2:1. Neither reaches 9:1, so the outcome rests on the luminance limit and
    // not on the better ratio.
    EXPECT_EQ(editorHandleOutline(theme), QColor(Qt::white));
}

TEST(EditorChrome, StructureLinesAndShadows)
{
    const AppTheme theme = lightTheme();
    QColor background = editorTimelineColor(theme);
    // The timeline colour is translucent, and a contrast ratio is defined between opaque colours,
    // so the alpha is raised to full before measuring.
    background.setAlpha(255);
    EXPECT_GE(Tones::contrastRatio(editorStructureLineColor(theme), background), 3.0);

    const auto plain = editorPanelShadow();
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].offset, QPointF(0, 2));
    EXPECT_EQ(plain[0].blurRadius, 8);
    EXPECT_NEAR(plain[0].color.alphaF(), 0.2, 1e-3);
    EXPECT_EQ(plain[0].color.rgb(), QColor(Qt::black).rgb());
    // Passing an offset replaces the default (0, 2) and must leave the blur as it was.
    const auto offsetOnly = editorPanelShadow(QPointF(2, 0));
    EXPECT_EQ(offsetOnly[0].offset, QPointF(2, 0));
    EXPECT_EQ(offsetOnly[0].blurRadius, 8);
}

TEST(TurnAngleChip, LabelInWholeDegreesWithTheDirectionGlyph)
{
    struct Case {
        double angle;
        const char* label;
        char32_t glyph;
    };
    // The label carries the size of the turn and the glyph its direction, so 0.7854 and -0.7854
    // radians both read 45° with opposite glyphs. Zero counts as a turn to the right.
    const Case cases[] = { { 0.0, "0°", TurnAngleChip::rotateRightGlyph },
        { 0.7854, "45°", TurnAngleChip::rotateRightGlyph },
        { -0.7854, "45°", TurnAngleChip::rotateLeftGlyph },
        { 0.00872664626, "1°", TurnAngleChip::rotateRightGlyph }, // 0.5 degrees, halves up
        { -3.14159265358979, "180°", TurnAngleChip::rotateLeftGlyph } };
    for (const Case& c : cases) {
        EXPECT_EQ(TurnAngleChip::label(c.angle), QString::fromUtf8(c.label)) << c.angle;
        TurnAngleChip chip(c.angle);
        EXPECT_EQ(chip.glyph(), c.glyph) << c.angle;
        // The chip must not take presses meant for what lies beneath it.
        EXPECT_TRUE(chip.testAttribute(Qt::WA_TransparentForMouseEvents));
    }
}

TEST(EditorPanelHandle, ZoneTakesTheTapAndHoverTintsOnlyTheFill)
{
    // Declared before the handle, so the scheduler outlives the widget whose hover animation it
    // times.
    VirtualScheduler scheduler;
    ScopedCurrentScheduler scoped { scheduler };
    int taps = 0;
    EditorPanelHandle handle(
        0xE5CD, [&] { ++taps; }, "Show tools");
    // Larger than the zone in both directions, so the centring check has room to fail: a 32 x 72
    // zone belongs at (14, 24).
    handle.resize(60, 120);
    handle.show();
    QApplication::processEvents();
    QWidget* zone = handle.findChild<QWidget*>("editor:panelHandle:zone");
    QWidget* pill = handle.findChild<QWidget*>("editor:panelHandle:pill");
    // An assertion and not an expectation, because both pointers are dereferenced next. The lookup
    // goes by object name, so renaming either widget fails here.
    ASSERT_TRUE(zone && pill);
    EXPECT_EQ(zone->size(), QSize(32, 72));
    EXPECT_EQ(pill->size(), QSize(20, 56));
    EXPECT_EQ(zone->geometry().center(), handle.rect().center());
    // A corner of the zone outside the pill still takes the tap.
    test::click(zone, QPointF(1, 1));
    EXPECT_EQ(taps, 1);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&handle);
    ASSERT_TRUE(accessible);
    EXPECT_EQ(accessible->role(), QAccessible::Button);
    EXPECT_EQ(accessible->text(QAccessible::Name), "Show tools");
    // A press from assistive technology must run the same callback as the click, which brings the
    // count to 2.
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(taps, 2);

    const QColor rest = handle.pillFill();
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(zone, &enter);
    EXPECT_TRUE(handle.isHovered());
    // 160 ms lets the hover fade run before the fill is read. The same wait after the leave event
    // must bring back exactly the resting colour.
    scheduler.advance(Scheduler::Milliseconds { 160 });
    const QColor hovered = handle.pillFill();
    EXPECT_NE(hovered, rest);
    // The hover changes the fill only; the pill keeps its size.
    EXPECT_EQ(pill->size(), QSize(20, 56));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(zone, &leave);
    scheduler.advance(Scheduler::Milliseconds { 160 });
    EXPECT_EQ(handle.pillFill(), rest);
}

TEST(ToolRailHeader, TooltipTapAndHover)
{
    int taps = 0;
    std::vector<bool> hovers;
    ToolRailHeader header({ .isExpanded = true,
        .title = "Tools",
        .tooltip = "Hide tool names",
        .shortcutLabel = "Ctrl+B",
        .onTap = [&] { ++taps; },
        .onHoverChanged = [&](bool h) { hovers.push_back(h); },
        .insets = QMargins(12, 0, 8, 0),
        .titleFontSize = 14 });
    header.resize(200, 40);
    EXPECT_EQ(header.objectName(), "editor:toolRail:header");
    EXPECT_EQ(header.height(), 40);
    // The shortcut is added to the tooltip in brackets, whereas the accessible name checked below
    // is the tooltip text without it.
    EXPECT_EQ(header.toolTip(), "Hide tool names (Ctrl+B)");
    // The line under the face is part of the header too.
    test::click(&header, QPointF(100, 39));
    EXPECT_EQ(taps, 1);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&header, &enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&header, &leave);
    // One call for each crossing, in order: true on entering, false on leaving.
    EXPECT_EQ(hovers, (std::vector<bool> { true, false }));

    // For assistive technology: a button with its expanded state whose press taps.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&header);
    ASSERT_TRUE(accessible);
    EXPECT_EQ(accessible->role(), QAccessible::Button);
    EXPECT_EQ(accessible->text(QAccessible::Name), "Hide tool names");
    // Mirrors the isExpanded field given at construction.
    EXPECT_TRUE(accessible->state().expanded);
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(taps, 2);
}

TEST(PanelMotion, NearestEnclosingFlagAndChangesOnly)
{
    // Has no PanelMotion around it, so a lookup from here reads as not in motion.
    QWidget outside;
    EXPECT_FALSE(PanelMotion::of(&outside));
    auto* content = new QWidget;
    auto* inner = new QWidget(content);
    // Built around content after inner was already its child, so the lookup from inner has to
    // climb past its own widget to find the flag.
    PanelMotion motion(content);
    EXPECT_FALSE(PanelMotion::of(inner));
    std::vector<bool> heard;
    Subscription watch = PanelMotion::watch(inner, [&](bool m) { heard.push_back(m); });
    motion.setInMotion(true);
    // Repeating a value is not a change, so the watcher must not hear this one: heard ends with
    // two entries, not three.
    motion.setInMotion(true);
    EXPECT_TRUE(PanelMotion::of(inner));
    motion.setInMotion(false);
    EXPECT_EQ(heard, (std::vector<bool> { true, false }));
    // Once the subscription is reset, the next change goes unheard and the count stays at 2.
    watch.reset();
    motion.setInMotion(true);
    EXPECT_EQ(heard.size(), 2u);
    // With no enclosing flag there is nothing to listen to, and the subscription comes back
    // inactive.
    EXPECT_FALSE(PanelMotion::watch(&outside, [](bool) {}).isActive());
}

// The handle paints its zone and the zone's pill; the rail its header. Each change of their
// looks (the pill's fill through the hover, the header's fields) shows in what the window shows
// as a fresh painting would show it.
TEST(EditorChromeParentPainting, TheWindowShowsTheHandlesPillAndTheRailHeaderAsPaintedAfresh)
{
    using test_support::channelDifference;
    using test_support::freshPixels;
    using test_support::sendPointer;
    using test_support::shownPixels;
    VirtualScheduler scheduler;
    ScopedCurrentScheduler scoped { scheduler };
    QWidget window;
    window.resize(300, 160);
    auto* handle = new EditorPanelHandle(
        0xE5CD, [] {}, "Show tools", Qt::PointingHandCursor, &window);
    handle->setGeometry(0, 0, 60, 120);
    ToolRailHeader::Fields fields;
    fields.title = QStringLiteral("Tools");
    fields.tooltip = QStringLiteral("Hide names");
    // The header's parent paints its children, so a change in the header shows only if it leads to
    // a repaint through this widget.
    auto* rail = new ChildPaintingWidget(&window);
    rail->setGeometry(80, 0, 200, 60);
    auto* header = new ToolRailHeader(fields, rail);
    header->setGeometry(0, 10, 200, 40);
    window.show();
    QApplication::processEvents();
    // The pointer is sent to the window, so the spot inside the zone is converted to window
    // coordinates.
    const QPoint zone = handle->zone()->mapTo(&window, QPoint(4, 4));
    struct Step {
        const char* name;
        std::function<void()> change;
    };
    // The steps run in order and build on each other: 70 ms stops the fade on its way, a further
    // 100 ms makes 170 and finishes it, and the header is still hovered when it collapses.
    const Step steps[] = {
        { "pointer on the zone, the pill's fill half way",
            [&] {
                sendPointer(window, QEvent::MouseMove, zone, {});
                scheduler.advance(Scheduler::Milliseconds { 70 });
            } },
        { "the pill's fill at the end",
            [&] { scheduler.advance(Scheduler::Milliseconds { 100 }); } },
        { "pointer gone, the fill back",
            [&] {
                // The last pixel of the 300 x 160 window, outside both the handle (x up to 59) and
                // the rail (x from 80 to 279).
                sendPointer(window, QEvent::MouseMove, QPoint(299, 159), {});
                scheduler.advance(Scheduler::Milliseconds { 160 });
            } },
        { "the header hovered",
            [&] {
                // setFields takes the whole set, so the current fields are copied and one is
                // changed, which leaves the title and tooltip as they were.
                ToolRailHeader::Fields next = header->fields();
                next.isHovered = true;
                header->setFields(next);
            } },
        { "the header collapsed",
            [&] {
                ToolRailHeader::Fields next = header->fields();
                next.isExpanded = false;
                header->setFields(next);
            } },
    };
    // The two must agree exactly before the first step; otherwise a later difference could not be
    // put down to that step.
    ASSERT_EQ(shownPixels(window), freshPixels(window));
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const QImage before = shownPixels(window);
        step.change();
        QApplication::processEvents();
        const QImage after = shownPixels(window);
        // A difference of up to 2 in a colour channel passes.
        EXPECT_LE(channelDifference(after, freshPixels(window)), 2);
        // Without this check a step that changed nothing would pass, since an unchanged window
        // also matches its fresh painting.
        EXPECT_NE(after, before) << "the change shows";
    }
}

} // namespace
} // namespace velmora
