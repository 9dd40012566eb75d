/*
 * Paints the same drawings directly and through a KeptDrawing and compares the pixels, while
 * counters inside the drawing functions tell how often each one really runs. The first test takes
 * each entry of a table through two rounds, so that both the fresh drawing and the kept picture
 * are compared. The second sends one KeptDrawing through an ordered list of looks, sizes and
 * themes with a running total of drawings. The last covers lookKey, whose result is what paint is
 * given to recognise an unchanged look.
 */
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/kept_drawing.h"
#include "support/image_difference.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace velmora {

using velmora::test_support::channelDifference;

namespace {

// A busy ground, so that every wrongly blended or missing pixel shows.
QImage ground()
{
    // Large enough for every case at the offset (13, 7) used below: the widest, 640, ends at 653
    // and the tallest, 190, at 197.
    QImage image(700, 200, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    // Squares of 10 pixels alternate by the sum of their column and row: at (10, 0) the sum is 1
    // and the square is red, at (10, 10) it is 2 and white.
    for (int y = 0; y < image.height(); y += 10) {
        for (int x = 0; x < image.width(); x += 10)
            painter.fillRect(x, y, 10, 10, ((x + y) / 10) % 2 ? QColor(200, 40, 40) : Qt::white);
    }
    return image;
}

using Draw = std::function<void(QPainter&, QSize)>;

// A drawing works from the origin and is told its size, but some of them paint beyond it, so
// whoever runs them has to keep the paint inside.
struct Case {
    const char* name;
    QSize size;
    Draw draw;
};

// The cases differ in where their opaque, evenly translucent, shaded and empty areas lie, and in
// whether the middle looks like the parts around it.
const Case cases[] = {
    { "opaque middle in a translucent band", { 600, 150 },
        [](QPainter& p, QSize s) {
            p.setRenderHint(QPainter::Antialiasing);
            // The band keeps the full height while starting at 23, so the top 23 rows stay empty
            // and its last 23 rows, 150 to 172, fall outside the size.
            p.fillRect(QRect(QPoint(0, 23), s), QColor(40, 60, 90, 240));
            p.setPen(QPen(QColor(120, 120, 120), 1));
            p.setBrush(QColor(250, 250, 245));
            // The half pixels put the pen, 1 wide, exactly on one row or column: centred on 8.5 it
            // covers 8 to 9, so the straight edges stay sharp under antialiasing.
            p.drawRoundedRect(QRectF(8.5, 31.5, s.width() - 17, s.height() - 40), 12, 12);
            p.setPen(Qt::black);
            p.drawText(QRectF(20, 40, 200, 30), Qt::AlignLeft, QStringLiteral("Frame 1"));
        } },
    { "plain translucent bar with rounded top corners", { 640, 48 },
        [](QPainter& p, QSize s) {
            p.setRenderHint(QPainter::Antialiasing);
            QPainterPath path;
            // The shape is 12 taller than the bar, which equals the corner radius, so the lower
            // corners and the bottom stroke fall outside and only the top corners show as round.
            path.addRoundedRect(QRectF(0, 0, s.width(), s.height() + 12), 12, 12);
            p.fillPath(path, QColor(230, 236, 240, 240));
            p.strokePath(path, QPen(QColor(90, 90, 90), 1.0));
        } },
    { "opaque panel over empty space", { 200, 190 },
        [](QPainter& p, QSize s) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(236, 240, 244));
            // Starting 16 left of the tile hides the two left corners, which have that same
            // radius. Rows from 90 down to the end at 190 stay empty.
            p.drawRoundedRect(QRectF(-16, 0, s.width() + 16, 90), 16, 16);
        } },
    { "no plain middle", { 300, 100 },
        [](QPainter& p, QSize s) {
            // Both colour and alpha change along the width, so no stretch of columns can stand for
            // another.
            QLinearGradient gradient(0, 0, s.width(), 0);
            gradient.setColorAt(0, QColor(0, 0, 255, 200));
            gradient.setColorAt(1, QColor(0, 255, 0, 90));
            p.fillRect(QRect(QPoint(), s), gradient);
        } },
    { "translucent frame around an empty middle", { 500, 120 },
        [](QPainter& p, QSize s) {
            p.setRenderHint(QPainter::Antialiasing);
            // A pen 9 wide, centred 4.5 inside the edge, covers exactly the outer 9 pixels and
            // leaves the ground visible within.
            p.setPen(QPen(QColor(20, 120, 60, 200), 9));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(4.5, 4.5, s.width() - 9, s.height() - 9), 14, 14);
        } },
    { "opaque middle with plain and shaded bands", { 640, 140 },
        [](QPainter& p, QSize s) {
            // At a height of 140 the rows split into 0 to 11 in one translucent colour, 12 to 119
            // opaque and 120 to 139 shaded. The opaque part is s.height() - 32 high, which is the
            // total less the bands of 12 and 20.
            p.fillRect(QRect(0, 0, s.width(), 12), QColor(90, 30, 30, 200));
            QLinearGradient shade(0, s.height() - 20, 0, s.height());
            shade.setColorAt(0, QColor(0, 0, 0, 120));
            shade.setColorAt(1, Qt::transparent);
            p.fillRect(QRect(0, s.height() - 20, s.width(), 20), shade);
            p.fillRect(QRect(0, 12, s.width(), s.height() - 32), QColor(240, 240, 230));
            // Translucent paint over the opaque middle stays opaque but changes colour, so the
            // first 30 columns differ from the rest of these rows.
            p.fillRect(QRect(0, 12, 30, s.height() - 32), QColor(60, 90, 200, 150));
        } },
    { "opaque middle with a mark at its centre", { 400, 120 },
        [](QPainter& p, QSize s) {
            p.fillRect(QRect(QPoint(), s), QColor(30, 40, 50));
            // Columns 180 to 219 differ while both ends look alike, so the middle cannot be judged
            // from its edges.
            p.fillRect(QRect(s.width() / 2 - 20, 0, 40, s.height()), QColor(200, 210, 90));
        } },
    { "small tile", { 80, 60 },
        [](QPainter& p, QSize s) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(QColor(255, 255, 255));
            p.drawRoundedRect(QRectF(1, 1, s.width() - 2, s.height() - 2), 8, 8);
        } },
};

TEST(KeptDrawing, PaintsWhatTheDrawingPaintsFirstAndFromThePictureAfter)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QPoint at(13, 7);
        // The expected picture: the drawing painted straight onto the ground, with no KeptDrawing
        // involved.
        QImage direct = ground();
        {
            // The inner block ends the painter before the image is compared.
            QPainter painter(&direct);
            painter.translate(at);
            // As a widget's painter: nothing lands outside its rectangle.
            painter.setClipRect(QRect(QPoint(), c.size));
            c.draw(painter, c.size);
        }
        KeptDrawing kept;
        int draws = 0;
        // Both rounds pass the same size, ratio and key to the same object, so round 0 has to run
        // the drawing and round 1 has to do without it.
        for (int round = 0; round < 2; ++round) {
            QImage viaKept = ground();
            {
                QPainter painter(&viaKept);
                painter.translate(at);
                // Unlike the direct painter this one has no clip, so paint itself must hold the
                // drawing to the size. Any overflow, such as the lower rows of the first case,
                // would show as a difference.
                kept.paint(painter, c.size, 1.0, lookKey(1), [&](QPainter& p) {
                    ++draws;
                    c.draw(p, c.size);
                });
            }
            // Translucent paint kept in a picture may round by a step more than painted at once.
            EXPECT_LE(channelDifference(viaKept, direct), 2) << "round " << round;
        }
        // Checked after both rounds: a total of 2 would mean that the second paint ran the drawing
        // again.
        EXPECT_EQ(draws, 1);
    }
}

TEST(KeptDrawing, DrawsAgainWhenTheLookTheSizeOrTheThemeChanges)
{
    // The theme is shared by the whole process, so it is set to light first. Otherwise the later
    // step to the dark theme might change nothing.
    ThemeHost::instance().setTheme(AppTheme::getLightTheme(), false);
    KeptDrawing kept;
    int draws = 0;
    // Only a surface to paint on; its pixels are never compared, just the number of drawings.
    QImage target(200, 100, QImage::Format_ARGB32_Premultiplied);
    const auto paint = [&](QSize size, const QByteArray& look) {
        QPainter painter(&target);
        kept.paint(painter, size, 1.0, look, [&](QPainter& p) {
            ++draws;
            p.fillRect(QRect(QPoint(), size), Qt::blue);
        });
    };
    // The expected draws are the running total after the step, not the number made by it, so
    // inserting a step shifts the totals of those after it.
    struct Step {
        const char* name;
        QSize size;
        QByteArray look;
        bool theme;
        int draws;
    };
    // Each step that expects a new drawing changes one thing against the step before it, which
    // ties every rise in the total to a single cause.
    const Step steps[] = {
        { "first", { 100, 50 }, lookKey(true, QStringLiteral("a")), false, 1 },
        { "same", { 100, 50 }, lookKey(true, QStringLiteral("a")), false, 1 },
        { "other text", { 100, 50 }, lookKey(true, QStringLiteral("b")), false, 2 },
        { "other flag", { 100, 50 }, lookKey(false, QStringLiteral("b")), false, 3 },
        { "other size", { 120, 50 }, lookKey(false, QStringLiteral("b")), false, 4 },
        { "new theme", { 120, 50 }, lookKey(false, QStringLiteral("b")), true, 5 },
        { "same again", { 120, 50 }, lookKey(false, QStringLiteral("b")), false, 5 },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // The look and the size passed stay as they were in the step before, so the key does not
        // tell of the new theme: KeptDrawing has to notice it by itself.
        if (step.theme)
            ThemeHost::instance().setTheme(AppTheme::getDarkTheme(), false);
        paint(step.size, step.look);
        EXPECT_EQ(draws, step.draws);
    }
    // Two reasons to draw again meet before a single paint, so the total goes from 5 to 6 and not
    // to 7. The light theme is also what the process is left with.
    ThemeHost::instance().setTheme(AppTheme::getLightTheme(), false);
    kept.clear();
    paint({ 120, 50 }, lookKey(false, QStringLiteral("b")));
    EXPECT_EQ(draws, 6) << "the light theme and a cleared picture: one drawing";
}

TEST(KeptDrawing, LookKeysTellTheirValuesApart)
{
    // Equal values have to give equal keys, or a kept picture would never be used again.
    EXPECT_EQ(lookKey(1, 2.5, QStringLiteral("x"), QColor(1, 2, 3)),
        lookKey(1, 2.5, QStringLiteral("x"), QColor(1, 2, 3)));
    // Both pairs spell "abc" when run together, so the key must also hold where one text ends and
    // the next begins.
    EXPECT_NE(lookKey(QStringLiteral("ab"), QStringLiteral("c")),
        lookKey(QStringLiteral("a"), QStringLiteral("bc")));
    EXPECT_NE(lookKey(QColor(1, 2, 3)), lookKey(QColor(1, 2, 4)));
    // A QColor made without an alpha has 255, so these two differ in alpha alone, and by a single
    // step.
    EXPECT_NE(lookKey(QColor(1, 2, 3, 254)), lookKey(QColor(1, 2, 3)));
    EXPECT_NE(lookKey(0.1), lookKey(0.2));
    EXPECT_NE(lookKey(true), lookKey(false));
}

} // namespace

} // namespace velmora
