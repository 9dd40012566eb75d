/*
 * Checks the weekly bar chart twice over: the axis and bar rectangles as numbers, then the painted
 * colours at points taken from those same rectangles. Index 0 is Monday. The second test paints a
 * change between two weeks at several stages and finds the bar's top by scanning pixels.
 */
#include "presentation/painters/weekly_engagement_painter.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(WeeklyEngagementPainter, BarsStandOnAnAxisAboveTheLargestDayAndTodayIsInFullColour)
{
    EXPECT_EQ(weeklyEngagementAxisTop({ 0, 0, 0, 0, 0, 0, 0 }), 2) << "an empty week spans 0..2";
    EXPECT_EQ(weeklyEngagementAxisTop({ 1, 0, 2, 0, 0, 0, 3 }), 4);

    const std::array<int64_t, 7> counts { 1, 0, 2, 0, 0, 0, 3 };
    const QRectF area(0, 0, 280, 200);
    // Plot height 180 (20 for the day letters): a count of 2 of an axis of 4 is 90 high.
    const QRectF wednesday = weeklyEngagementBar(area, counts, 2);
    EXPECT_DOUBLE_EQ(wednesday.height(), 90.0);
    EXPECT_DOUBLE_EQ(wednesday.width(), 20.0);
    EXPECT_DOUBLE_EQ(wednesday.bottom(), 180.0);
    EXPECT_DOUBLE_EQ(weeklyEngagementBar(area, counts, 1).height(), 0.0);

    QImage image(280, 200, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const QColor primary = QColor::fromRgba(0xFF1565C0);
    paintWeeklyEngagement(painter, area, counts, 2, { primary, Qt::black });
    painter.end();
    // Sampling the centre keeps clear of the bar's edges, where colours may be mixed.
    const auto at = [&](const QRectF& bar) { return image.pixelColor(bar.center().toPoint()); };
    EXPECT_EQ(at(wednesday).rgba(), primary.rgba()) << "today";
    const QColor monday = at(weeklyEngagementBar(area, counts, 0));
    // 40 % of the colour over white.
    EXPECT_NEAR(monday.red(), 255 - (255 - primary.red()) * 0.4, 2);
    EXPECT_NEAR(monday.blue(), 255 - (255 - primary.blue()) * 0.4, 2);
}

// Part way through a change, each bar's top lies between where it stood and where it goes.
TEST(WeeklyEngagementPainter, AChangeMovesEachBarFromItsOldHeight)
{
    const std::array<int64_t, 7> before { 0, 0, 0, 0, 0, 0, 0 };
    // A count of 3 on an axis of 4 is 135 high, so the top ends at 45 and is near 112.5 halfway.
    const std::array<int64_t, 7> after { 3, 0, 0, 0, 0, 0, 0 };
    const QRectF area(0, 0, 280, 200);
    const QRectF target = weeklyEngagementBar(area, after, 0);
    const QColor primary = QColor::fromRgba(0xFF1565C0);
    // Returns the first row from the top in the full colour, or 180, the base line, if there is
    // none. Day 0 is passed as today because other days are painted paler and would never match.
    const auto paintedTop = [&](double progress) {
        QImage image(280, 200, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        paintWeeklyEngagement(painter, area, before, after, progress, 0, { primary, Qt::white });
        painter.end();
        const int x = int(target.center().x());
        for (int y = 0; y < 180; ++y)
            if (image.pixelColor(x, y).rgba() == primary.rgba())
                return y;
        return 180;
    };
    EXPECT_EQ(paintedTop(0.0), 180) << "no bar yet";
    EXPECT_NEAR(paintedTop(0.5), (180 + target.top()) / 2, 2);
    EXPECT_NEAR(paintedTop(1.0), target.top(), 2);
}

} // namespace
} // namespace velmora
