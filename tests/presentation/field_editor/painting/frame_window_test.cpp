/*
 * Checks how the window of a viewer frame is placed, dimmed around and outlined, mainly by
 * painting into off-screen images and reading pixels back. The layout cases compare rectangles
 * with hand-worked numbers, and the scrim cases reuse one of those rectangles (302 to 698 across a
 * 1000 x 800 view) to choose pixels inside and outside it. The scrim helper starts from white, so
 * darkening shows, while the outline helper starts from black, so a lit red channel shows a drawn
 * line. Thresholds rather than exact colours absorb blending at edges.
 */
#include "presentation/field_editor/painting/frame_window.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QStringList>

namespace velmora {
namespace {

// Compares the four edges one by one, so a failure tells which edge moved. A tolerance of 0
// demands exact edges, as the case that returns the whole view does.
void expectRect(const QRectF& actual, QPointF topLeft, QPointF bottomRight, double tolerance)
{
    EXPECT_NEAR(actual.left(), topLeft.x(), tolerance);
    EXPECT_NEAR(actual.top(), topLeft.y(), tolerance);
    EXPECT_NEAR(actual.right(), bottomRight.x(), tolerance);
    EXPECT_NEAR(actual.bottom(), bottomRight.y(), tolerance);
}

TEST(FrameWindowLayout, CentresTheLargestWindowOfTheAspect)
{
    struct Case {
        const char* name;
        QSizeF view;
        QMarginsF insets;
        double aspect;
        QPointF topLeft;
        QPointF bottomRight;
        double tolerance;
    };
    // The numbers follow from margins of 24 at the top and sides and 72 at the bottom, added to
    // the insets. For 9:16 in 1000 x 800 the height left is 800 - 24 - 72 = 704, the width 704 x
    // 0.5625 = 396, and the left edge (1000 - 396) / 2 = 302. For 16:9 the width 952 is the limit,
    // giving a height of 535.5 centred between 24 and 728. A 150 high view leaves 54, below the
    // minimum of 96, so the whole view comes back; 192 leaves exactly 96 and still gets a window.
    const Case cases[] = {
        { "share aspect, limited by the height", { 400, 300 }, {},
            LinkViewerLayout::referenceAspect, { 136.5, 24 }, { 263.5, 228 }, 0.05 },
        { "portrait 9:16", { 1000, 800 }, {}, 0.5625, { 302, 24 }, { 698, 728 }, 1e-9 },
        { "16:9, limited by the width", { 1000, 800 }, {}, 16.0 / 9, { 24, 108.25 },
            { 976, 643.75 }, 1e-9 },
        { "top inset of 30", { 1000, 800 }, { 0, 30, 0, 0 }, 0.5625, { 310.4375, 54 },
            { 689.5625, 728 }, 1e-9 },
        { "too small: the whole view", { 150, 150 }, {}, 1.0, { 0, 0 }, { 150, 150 }, 0 },
        { "exactly 96 high still centres", { 200, 192 }, {}, 1.0, { 52, 24 }, { 148, 120 }, 1e-9 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectRect(
            FrameWindow::layout(c.view, c.insets, c.aspect), c.topLeft, c.bottomRight, c.tolerance);
    }
}

TEST(FrameWindowLayout, ChromeIsTheSpaceAroundTheWindow)
{
    // The window spans (302, 24) to (698, 728), so the margins are 302 on both sides, 24 above and
    // 800 - 728 = 72 below. The two calls must be given the same view size for these sums to hold.
    const QRectF window = FrameWindow::layout({ 1000, 800 }, {}, 0.5625);
    const QMarginsF chrome = FrameWindow::chromeFor(window, { 1000, 800 });
    EXPECT_DOUBLE_EQ(chrome.left(), 302);
    EXPECT_DOUBLE_EQ(chrome.top(), 24);
    EXPECT_DOUBLE_EQ(chrome.right(), 302);
    EXPECT_DOUBLE_EQ(chrome.bottom(), 72);
}

TEST(FrameWindowShare, SharesFrameTheLinkViewerAndWriteTheViewerFrame)
{
    // The flag is captured by reference and set when the composition's own onCancel is called,
    // which proves that the callback handed in is the one it carries.
    bool cancelled = false;
    const FrameComposition c = shareComposition({}, [&] { cancelled = true; });
    EXPECT_DOUBLE_EQ(c.aspectRatio, 0.6224489795918368);
    EXPECT_TRUE(c.writesViewerFrame);
    EXPECT_FALSE(c.windowPainter);
    EXPECT_FALSE(c.hint.isEmpty());
    EXPECT_FALSE(c.frameLabel.isEmpty());
    c.onCancel();
    EXPECT_TRUE(cancelled);
}

QImage paintScrim(const WindowScrimPainter& scrim, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    scrim.paint(painter, size);
    return image;
}

// The left pixel at x = 100 lies outside the window and must read about 255 x 0.4 = 102. The
// outline check at x = 302 asks for more than 200, well above that dimmed value, so the scrim
// alone cannot satisfy it.
TEST(FrameWindowScrim, DarkensOutsideTheWindowOnly)
{
    const auto scrim = WindowScrimPainter::forView({ 1000, 800 }, {}, "Viewer frame", 0.5625);
    EXPECT_FALSE(scrim.isFullView());
    const QImage image = paintScrim(scrim, { 1000, 800 });
    // 0x99000000 over white.
    EXPECT_NEAR(image.pixelColor(100, 400).red(), 255 * (1 - 0x99 / 255.0), 2);
    EXPECT_EQ(image.pixelColor(500, 400), QColor(Qt::white));
    // The white outline on the window's left edge, inside the scrim.
    EXPECT_GT(image.pixelColor(302, 400).red(), 200);

    // A view too small for a window: no scrim, the outline along the view's edges.
    const auto full = WindowScrimPainter::forView({ 150, 150 }, {}, "Viewer frame", 1.0);
    EXPECT_TRUE(full.isFullView());
    EXPECT_EQ(paintScrim(full, { 150, 150 }).pixelColor(75, 100), QColor(Qt::white));
}

TEST(FrameWindowScrim, WindowPainterRunsInsideTheWindow)
{
    // Filled in by the callback during paint, so it may be compared only after paintScrim has
    // returned. The red centre pixel shows in addition that what the callback draws stays visible
    // in the finished picture.
    QRectF seen;
    const auto scrim = WindowScrimPainter::forView(
        { 1000, 800 }, {}, "", 0.5625, [&](QPainter& p, const QRectF& window) {
            seen = window;
            p.fillRect(window, Qt::red);
        });
    const QImage image = paintScrim(scrim, { 1000, 800 });
    EXPECT_EQ(seen, scrim.window());
    EXPECT_EQ(image.pixelColor(500, 400), QColor(Qt::red));
}

// Uses an 800 x 600 view, whose centre is (400, 300). The frames centred at (1000, 700) on the
// 2000 x 1400 field land on that point, and the expected pixel positions in the tests are counted
// from it.
QImage paintOutline(const ViewerFrameOutlinePainter& outline)
{
    QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    outline.paint(painter, QSizeF(800, 600));
    return image;
}

// Counts pixels in the half-open range from..to on one row, so `to` itself is not read. The
// threshold of 60 leaves out black and faint blends.
int litColumnsAcross(const QImage& image, int y, int from, int to)
{
    int lit = 0;
    for (int x = from; x < to; ++x)
        if (image.pixelColor(x, y).red() > 60)
            ++lit;
    return lit;
}

TEST(ViewerFrameOutline, KeepsTwoScreenPixelsAtAnyZoomAndNothingAtZero)
{
    const ViewerFrame frame(QPointF(1000, 700), QSizeF(400, 300), 0.0);
    const ViewerFrameOutlinePainter::Colors colors { Qt::red, Qt::red, Qt::white };
    for (const double zoom : { 0.5, 1.0 }) {
        TransformState t;
        t.scale = zoom;
        const auto outline
            = ViewerFrameOutlinePainter::forFrame(frame, QSizeF(2000, 1400), false, t, colors);
        const QImage image = paintOutline(outline);
        // The frame's top edge lies at y = 300 - 150 x zoom on the screen.
        const int top = int(300 - 150 * zoom);
        // Column 400 is the middle of the top edge, clear of the corner brackets. The nine rows
        // around the expected edge (y = 225 at zoom 0.5, 150 at zoom 1) may hold two lit pixels,
        // or three when the line straddles pixel borders. A line that scaled with the zoom would
        // leave this range.
        int lit = 0;
        for (int y = top - 4; y <= top + 4; ++y)
            if (image.pixelColor(400, y).red() > 30)
                ++lit;
        EXPECT_GE(lit, 2) << zoom;
        EXPECT_LE(lit, 3) << zoom;
    }
    TransformState zero;
    zero.scale = 0;
    // Has the same size, format and fill as the image in paintOutline, so equality means that a
    // zoom of zero drew nothing at all.
    QImage blank(800, 600, QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::black);
    EXPECT_EQ(paintOutline(ViewerFrameOutlinePainter::forFrame(
                  frame, QSizeF(2000, 1400), false, zero, colors)),
        blank);
}

// A corner bracket's two lines run 18 pixels from the corner, ending flat: the frame's own line
// (fainter) closes the corner square and carries on past each bracket's inner end.
TEST(ViewerFrameOutline, CornerBracketsEndFlatOnTheFramesSharpCorner)
{
    const ViewerFrame frame(QPointF(1000, 700), QSizeF(400, 300), 0.0);
    TransformState t;
    t.scale = 1.0;
    const QImage image = paintOutline(ViewerFrameOutlinePainter::forFrame(
        frame, QSizeF(2000, 1400), false, t, { Qt::red, Qt::red, Qt::white }));
    // The frame's top-left corner is at (200, 150); its lines are 2 pixels wide.
    const auto red = [&](int x, int y) { return image.pixelColor(x, y).red(); };
    struct Case {
        const char* where;
        int x;
        int y;
        bool bracket;
    };
    // Row 149 and column 199 are the outer pixels of the 2 pixel lines centred on 150 and 200.
    // Eighteen pixels from x = 200 cover 200 to 217, so 217 is the last bracket pixel and 218
    // belongs to the frame's line alone; downwards the same holds for 167 and 168.
    const Case cases[] = {
        { "the bracket along the top edge", 217, 149, true },
        { "past its inner end", 218, 149, false },
        { "the bracket down the left edge", 199, 167, true },
        { "past its inner end", 199, 168, false },
        { "the corner square outside both brackets", 199, 149, false },
    };
    for (const Case& c : cases) {
        // The two bands are kept apart on purpose: a bracket must exceed 180, the frame's line
        // must lie between 50 and 130. A half-covered bracket end that falls between them fails
        // either way.
        if (c.bracket)
            EXPECT_GT(red(c.x, c.y), 180) << c.where;
        else {
            EXPECT_GT(red(c.x, c.y), 50) << c.where << ": the frame's line";
            EXPECT_LT(red(c.x, c.y), 130) << c.where << ": no bracket";
        }
    }
}

TEST(ViewerFrameOutline, ClippingPlaysGetTheErrorColourAndTheTab)
{
    const ViewerFrame frame(QPointF(1000, 700), QSizeF(800, 600), 0.0);
    const ViewerFrameOutlinePainter::Colors colors { Qt::blue, Qt::red, Qt::white };
    TransformState t;
    t.scale = 0.5;
    const auto fits
        = ViewerFrameOutlinePainter::forFrame(frame, QSizeF(2000, 1400), false, t, colors);
    EXPECT_EQ(fits.color(), QColor(Qt::blue));
    EXPECT_FALSE(fits.warning());
    // Differs from `fits` in the one boolean argument, so the changed colour, the warning and the
    // need to repaint all come from it.
    const auto clips
        = ViewerFrameOutlinePainter::forFrame(frame, QSizeF(2000, 1400), true, t, colors);
    EXPECT_EQ(clips.color(), QColor(Qt::red));
    ASSERT_TRUE(clips.warning());
    // The tab hangs from the frame's top-left corner, (200, 150) on the screen.
    const QImage image = paintOutline(clips);
    // The left edge is about two pixels wide, so more than 80 lit columns on row 160 can't come
    // from it and must be the tab. The count for `fits` starts at 215 to step past that edge.
    EXPECT_GT(litColumnsAcross(image, 160, 200, 500), 80);
    EXPECT_EQ(litColumnsAcross(paintOutline(fits), 160, 215, 500), 0);
    EXPECT_TRUE(clips.shouldRepaint(fits));
    EXPECT_FALSE(clips.shouldRepaint(clips));
}

// The pixel (300, 275) is where the top-left corner would be without the turn, as 200 x 50 around
// (400, 300) spans x 300..500 and y 275..325. It must stay black, while (375, 300) lies on the
// turned frame's long side.
TEST(ViewerFrameOutline, TurnsWithMinusTheFrameRotation)
{
    // A frame turned by a quarter: its 400-wide extent then runs down the screen.
    const ViewerFrame frame(QPointF(1000, 700), QSizeF(400, 100), 1.5707963267948966);
    TransformState t;
    t.scale = 0.5;
    const QImage image = paintOutline(ViewerFrameOutlinePainter::forFrame(
        frame, QSizeF(2000, 1400), false, t, { Qt::red, Qt::red, Qt::white }));
    // The short side (100 x 0.5 = 50 px) now spans x 375..425, the long one y 200..400.
    EXPECT_GT(image.pixelColor(375, 300).red(), 30);
    EXPECT_EQ(image.pixelColor(300, 275).red(), 0);
}

} // namespace
} // namespace velmora

namespace velmora {
namespace {

// The tab's text is one line of at most 280 px: the warning whole when it fits, else cut with
// "…", in the fallback face and in a wide one.
TEST(ViewerFrameOutline, TheTabWarningIsOneLineCutWithAnEllipsis)
{
    const QString warning = QStringLiteral("Part of the play is outside the viewer frame");
    for (const QString& text : { warning, warning.repeated(4) }) {
        for (const int pixels : { 12, 16 }) {
            QFont font;
            font.setPixelSize(pixels);
            font.setWeight(QFont::DemiBold);
            const QFontMetricsF metrics(font);
            const QString shown = ViewerFrameOutlinePainter::tabText(text, font);
            EXPECT_FALSE(shown.contains(QLatin1Char('\n'))) << pixels;
            EXPECT_LE(metrics.horizontalAdvance(shown), 280.0) << pixels;
            // The branch is chosen by measuring, because glyph widths depend on the fonts
            // installed where the test runs. The text repeated four times makes the cut more
            // likely.
            if (metrics.horizontalAdvance(text) <= 280.0) {
                EXPECT_EQ(shown, text) << pixels;
            } else {
                EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << pixels;
                // Dropping the final ellipsis must leave an unchanged beginning of the text, so
                // the cut may not alter or reorder characters.
                EXPECT_TRUE(text.startsWith(shown.chopped(1))) << pixels;
            }
        }
    }
}

} // namespace
} // namespace velmora
