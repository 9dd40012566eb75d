/*
 * Pins down the rules the tutorial overlays are laid out by: which widget a step points at for a
 * window width, where the guidance panel rests or moves to, and what two painters leave on an
 * image. Most tests run a table of cases through one function and put the case's name or width in
 * the failure text. They keep no state between them and open no window. The expected numbers are
 * literals, so changing a margin or breakpoint in the tested code means changing them here too.
 */
#include "presentation/widgets/tutorial/guidance_placement.h"
#include "presentation/widgets/tutorial/spotlight_painter.h"
#include "presentation/widgets/tutorial/tutorial_targets.h"

#include <QImage>
#include <QPainter>
#include <QSet>

#include <gtest/gtest.h>

namespace velmora {

namespace gp = guidance_placement;

namespace {

TEST(TutorialTargets, FortyFourDistinctIdsEachFoundByItsOwnName)
{
    const QStringList& ids = tutorial_targets::ids();
    EXPECT_EQ(ids.size(), 44);
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), 44);
    for (const QString& id : ids)
        EXPECT_EQ(tutorial_targets::objectNamesOf(id), QStringList { id }) << id.toStdString();
    // This name stands for two widgets, so it cannot be one of the ids above, which each yield
    // just themselves. The list comparison also fixes the order.
    EXPECT_EQ(tutorial_targets::objectNamesOf(QStringLiteral("timeline_full")),
        (QStringList { QStringLiteral("TimelineHeaderWidget"), QStringLiteral("timeline") }));
    EXPECT_TRUE(tutorial_targets::objectNamesOf(QStringLiteral("no_such_target")).isEmpty());
}

TEST(TutorialTargets, NarrowTargetOnlyBelow600Pixels)
{
    TutorialPointer withNarrow;
    withNarrow.targetWidgetKey = QStringLiteral("overflow_menu");
    withNarrow.narrowTargetWidgetKey = QStringLiteral("undo_button");
    TutorialPointer wideOnly;
    wideOnly.targetWidgetKey = QStringLiteral("overflow_menu");
    // The third row shows that a step without a narrow target keeps its ordinary one at 599. The
    // last passes no pointer: the answer is then an empty optional, not an empty name.
    struct Case {
        const TutorialPointer* pointer;
        int width;
        std::optional<QString> expected;
    } cases[] = {
        { &withNarrow, 599, QStringLiteral("undo_button") },
        { &withNarrow, 600, QStringLiteral("overflow_menu") },
        { &wideOnly, 599, QStringLiteral("overflow_menu") },
        { nullptr, 800, std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(tutorial_targets::targetIdFor(c.pointer, c.width), c.expected) << c.width;
}

TEST(TutorialTargets, LayoutScopeLeavesOutTheOtherWidth)
{
    using S = TutorialLayoutScope;
    struct Case {
        S scope;
        int width;
        bool excluded;
    } cases[] = {
        { S::wideOnly, 599, true },
        { S::wideOnly, 600, false },
        { S::narrowOnly, 600, true },
        { S::narrowOnly, 599, false },
        { S::all, 320, false },
        { S::all, 2560, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(tutorial_targets::excludedByLayout(c.scope, c.width), c.excluded)
            << int(c.scope) << " at " << c.width;
}

TEST(TutorialTargets, VideoAttachStepOnlyInItsLessonOnNarrowWindows)
{
    const QString lesson = QStringLiteral("customize_objects");
    const QString attach = QStringLiteral("attach_video");
    // The first row meets the three conditions at once; each later row breaks exactly one of them,
    // so a failure tells which condition is no longer looked at.
    struct Case {
        std::optional<QString> tutorial;
        int width;
        std::optional<QString> step;
        bool expected;
    } cases[] = {
        { lesson, 599, attach, true },
        { lesson, 600, attach, false },
        { lesson, 400, QStringLiteral("other"), false },
        { QStringLiteral("share_publish"), 400, attach, false },
        { std::nullopt, 400, attach, false },
        { lesson, 400, std::nullopt, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(tutorial_targets::isVideoAttachStep(c.tutorial, c.width, c.step), c.expected)
            << c.width;
}

TEST(GuidancePlacement, RailWidthByDiagonalAndState)
{
    using L = LateralMenuState;
    // The window's diagonal picks between two widths, and 1300 already belongs to the larger: 1200
    // by 500 gives exactly 1300 and 200 px, while 1199 by 500 gives about 1299 and the collapsed
    // rail's smaller 56. A hidden rail keeps 32 px in both windows.
    struct Case {
        L state;
        QSize window;
        int width;
    } cases[] = {
        { L::expanded, { 800, 600 }, 170 }, // diagonal 1000
        { L::expanded, { 1200, 500 }, 200 }, // diagonal exactly 1300
        { L::collapsed, { 1199, 500 }, 56 },
        { L::collapsed, { 2560, 1440 }, 64 },
        { L::hidden, { 800, 600 }, 32 },
        { L::hidden, { 2560, 1440 }, 32 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(gp::lateralMenuWidth(c.state, c.window), c.width)
            << c.window.width() << "x" << c.window.height();
}

TEST(GuidancePlacement, SlotLeftWidthAndRestingBottom)
{
    // A slot is written as left edge, width and resting distance from the bottom. The left edge is
    // the rail's width plus 12 (170 + 12 = 182) and the bottom is the timeline's height plus 32
    // (100 + 32 = 132); the branch flag adds another 228.
    struct Case {
        QSize window;
        LateralMenuState rail;
        int timeline;
        bool branch;
        gp::Slot expected;
    } cases[] = {
        { { 800, 600 }, LateralMenuState::expanded, 100, false, { 182, 338, 132 } },
        { { 2560, 1440 }, LateralMenuState::collapsed, 100, false, { 76, 360, 132 } },
        // A small window keeps the panel readable: never narrower than 240.
        { { 400, 700 }, LateralMenuState::hidden, 0, false, { 44, 240, 32 } },
        { { 800, 600 }, LateralMenuState::expanded, 100, true, { 182, 338, 132 + 228 } },
    };
    for (const Case& c : cases) {
        const int rail = gp::lateralMenuWidth(c.rail, c.window);
        EXPECT_EQ(gp::slotFor(c.window, rail, c.timeline, c.branch), c.expected)
            << c.window.width() << "x" << c.window.height();
    }
}

TEST(GuidancePlacement, FloatingPanelKeepsClearOfItsRectangle)
{
    const gp::Slot slot { 182, 338, 132 };
    const int h = 1000;
    // Room on a side is what remains after the inset and a 16 px gap. For the target from 340 to
    // 574 that is 340 - 24 - 16 = 300 above and 1000 - 574 - 10 - 16 = 400 below.
    const QMargins insets(0, 24, 0, 10);
    struct Case {
        const char* name;
        std::optional<QRect> clear;
        // Top offset, bottom offset, greatest height. One of the two offsets is set in each row
        // and the other left empty, so the panel hangs from one edge and can grow towards the
        // other.
        gp::Placement expected;
    } cases[] = {
        { "nothing to avoid rests", std::nullopt, { std::nullopt, 132, std::nullopt } },
        // top margin 40: 200 above, 134 below: too little room, top margin, up to 200 + 84.
        { "no room goes to the top", QRect(0, 240, 100, 600), { 40, std::nullopt, 284 } },
        // 300 above, 400 below: below, 16 px under it.
        { "more room below", QRect(0, 340, 100, 234), { 590, std::nullopt, 400 } },
        // 300 above and 300 below: above, its bottom 16 px over the target.
        { "equal room goes above", QRect(0, 340, 100, 334), { std::nullopt, 676, 300 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(gp::floatingPlacement(slot, h, c.clear, insets), c.expected) << c.name;
}

TEST(GuidancePlacement, DockedPanelMovesOnlyOffAnOverlappingTarget)
{
    const QRect slot(182, 500, 338, 260); // window 1000 high
    const int h = 1000;
    // An empty result means the panel stays in its slot. Having 150 px below is enough to go there
    // even with 684 px free above; with one pixel less the larger side wins.
    struct Case {
        const char* name;
        std::optional<QRect> target;
        std::optional<gp::Placement> expected;
    } cases[] = {
        { "no watched target", std::nullopt, std::nullopt },
        { "beside the slot", QRect(600, 500, 100, 100), std::nullopt },
        { "touching edges do not overlap", QRect(520, 500, 100, 100), std::nullopt },
        // 150 px left below (1000 - 834 - 16): below the target.
        { "150 below goes below", QRect(200, 700, 100, 134), gp::Placement { 850, {}, 150 } },
        // 149 below, 684 above: above the target.
        { "more room above", QRect(200, 700, 100, 135), gp::Placement { {}, 316, 684 } },
        // 100 below, 0 above (a target reaching the top): below, up to 100.
        { "tall target, below wins", QRect(200, 10, 100, 874), gp::Placement { 900, {}, 100 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(gp::clearOfTarget(slot, h, c.target), c.expected) << c.name;
}

TEST(GuidancePlacement, UnionOfOptionalRectangles)
{
    const QRect a(10, 10, 20, 20);
    const QRect b(100, 50, 10, 10);
    EXPECT_EQ(gp::unite(a, std::nullopt), a);
    EXPECT_EQ(gp::unite(std::nullopt, b), b);
    EXPECT_EQ(gp::unite(std::nullopt, std::nullopt), std::nullopt);
    EXPECT_EQ(gp::unite(a, b), QRect(10, 10, 100, 50));
}

TEST(GuidancePlacement, StageLiftKeepsTheHighestObjectInView)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The lowest point must stay 46 px above the panel's top: 474 against 500 - 46 = 454 gives a
    // lift of 20. The highest point may not rise past 46, so from 100 the lift stops at 54
    // although 608 - 454 = 154 was needed. Points with a NaN coordinate are left out, so a list of
    // nothing else counts as empty.
    struct Case {
        const char* name;
        std::vector<QPointF> points;
        double panelTop;
        double lift;
    } cases[] = {
        { "no object", {}, 500, 0 },
        { "only unprojectable points", { { 10, nan } }, 500, 0 },
        { "lowest 100 px above the panel", { { 0, 200 }, { 0, 400 } }, 500, 0 },
        { "lowest 20 px into the margin", { { 0, 200 }, { 0, 474 } }, 500, 20 },
        // 154 needed, but the highest may rise only to 46 px below the top.
        { "cut to the highest object", { { 0, 100 }, { 0, 608 } }, 500, 54 },
        { "highest already at the top", { { 0, 30 }, { 0, 600 } }, 500, 0 },
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(gp::stageLift(c.points, c.panelTop), c.lift) << c.name;
}

TEST(GuidancePlacement, GestureSizeFromTheShortestSide)
{
    // The first two rectangles are both 400 high, so only the width, their shorter side, can
    // account for the different sizes.
    EXPECT_DOUBLE_EQ(gp::gestureSizeOverTarget(QRectF(0, 0, 10, 400)), 64.0);
    EXPECT_DOUBLE_EQ(gp::gestureSizeOverTarget(QRectF(0, 0, 54, 400)), 200.0);
    EXPECT_DOUBLE_EQ(gp::gestureSizeOverTarget(QRectF(0, 0, 400, 400)), 280.0);
}

// Paints on white, so that a pixel tells the layers apart: 255 where nothing was drawn, about 127
// under a half-transparent black veil. Both painters fit, as the template only asks for a paint
// method taking a painter and a size.
QImage paintedOverWhite(const auto& painter)
{
    QImage image(200, 100, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    painter.paint(p, QSizeF(200, 100));
    return image;
}

TEST(SpotlightPainters, VeilWithAClearRoundedHoleAndOutline)
{
    const QColor veil = QColor::fromRgba(0x80000000);
    const QImage spot
        = paintedOverWhite(SpotlightPainter { QRectF(50, 20, 100, 60), veil, QColor(Qt::red) });
    EXPECT_EQ(spot.pixel(100, 50), qRgb(255, 255, 255)); // inside the hole: what lies below
    EXPECT_NEAR(qRed(spot.pixel(10, 10)), 127, 1); // the veil
    // This pixel lies inside the rectangle but outside the rounded corner, where the veil must
    // still be drawn.
    EXPECT_NEAR(qRed(spot.pixel(51, 21)), 127, 1) << "the hole's corners are rounded";
    EXPECT_GT(qRed(spot.pixel(100, 20)), 200); // the 2 px outline on the top edge
    EXPECT_LT(qGreen(spot.pixel(100, 20)), 100);

    // The field guide's cut-out grows the hole by 4 px.
    const QImage cut
        = paintedOverWhite(TutorialCutoutPainter { QRectF(50, 20, 100, 60), veil, std::nullopt });
    // The top edge moves from 20 to 16, so row 17 is clear and row 14 still veiled.
    EXPECT_EQ(cut.pixel(100, 17), qRgb(255, 255, 255));
    EXPECT_NEAR(qRed(cut.pixel(100, 14)), 127, 1);
}

TEST(SpotlightPainters, OutlineAloneNeedsNoRepaint)
{
    const SpotlightPainter base { QRectF(0, 0, 10, 10), Qt::black, QColor(Qt::red) };
    // Each copy differs from base in one field, so each expectation below tests that field alone.
    SpotlightPainter outline = base;
    outline.outlineColor = QColor(Qt::blue);
    SpotlightPainter moved = base;
    moved.rect.translate(1, 0);
    SpotlightPainter recoloured = base;
    recoloured.veilColor = Qt::gray;
    EXPECT_FALSE(outline.shouldRepaint(base));
    EXPECT_TRUE(moved.shouldRepaint(base));
    EXPECT_TRUE(recoloured.shouldRepaint(base));
}

} // namespace

} // namespace velmora
