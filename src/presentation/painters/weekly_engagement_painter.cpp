/*
 * Lays out and paints a week of counts as bars over a strip of day letters. Painting takes its
 * bars from the same function that callers can ask for, so both agree on the geometry. The still
 * chart is the animated one at its end, with equal start and target counts.
 */
#include "presentation/painters/weekly_engagement_painter.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace velmora {

namespace {

constexpr double kLabelHeight = 20.0;
constexpr double kBarWidth = 20.0;

} // namespace

int64_t weeklyEngagementAxisTop(const std::array<int64_t, 7>& dailyCounts)
{
    // The lower bound keeps the divisor positive for an empty week, and the extra 1 keeps the
    // tallest bar below the top.
    return std::max<int64_t>(1, *std::max_element(dailyCounts.begin(), dailyCounts.end())) + 1;
}

QRectF weeklyEngagementBar(const QRectF& area, const std::array<int64_t, 7>& dailyCounts, int index)
{
    const double plotHeight = std::max(0.0, area.height() - kLabelHeight);
    const double slot = area.width() / 7.0;
    // Negative counts become 0. In an area 120 high with a largest count of 4, a count of 3 gives
    // 100 x 3 / 5 = 60. The index must be 0 to 6.
    const double height = plotHeight * double(std::max<int64_t>(0, dailyCounts[std::size_t(index)]))
        / double(weeklyEngagementAxisTop(dailyCounts));
    const double x = area.left() + slot * index + (slot - kBarWidth) / 2.0;
    return QRectF(x, area.top() + plotHeight - height, kBarWidth, height);
}

void paintWeeklyEngagement(QPainter& painter, const QRectF& area,
    const std::array<int64_t, 7>& dailyCounts, int today, const WeeklyEngagementLook& look)
{
    paintWeeklyEngagement(painter, area, dailyCounts, dailyCounts, 1.0, today, look);
}

void paintWeeklyEngagement(QPainter& painter, const QRectF& area,
    const std::array<int64_t, 7>& from, const std::array<int64_t, 7>& dailyCounts, double progress,
    int today, const WeeklyEngagementLook& look)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor faint = look.colour;
    faint.setAlphaF(0.4);
    static const char* const letters[] = { "M", "T", "W", "T", "F", "S", "S" };
    const double slot = area.width() / 7.0;
    for (int i = 0; i < 7; ++i) {
        const QRectF before = weeklyEngagementBar(area, from, i);
        const QRectF after = weeklyEngagementBar(area, dailyCounts, i);
        // Each end is scaled to its own week's axis, so a bar can move although its count stays
        // the same. Both share one baseline, so only the top is blended: 70 to 40 at 0.5 gives 55.
        const double top = before.top() + (after.top() - before.top()) * progress;
        const QRectF bar(after.left(), top, after.width(), after.bottom() - top);
        if (bar.height() > 0) {
            // Only the top corners are rounded.
            QPainterPath shape;
            // A bar lower than 4 gets a smaller radius, so its corners do not curve below the
            // baseline.
            const double r = std::min(4.0, bar.height());
            shape.moveTo(bar.bottomLeft());
            shape.lineTo(bar.left(), bar.top() + r);
            shape.quadTo(bar.topLeft(), QPointF(bar.left() + r, bar.top()));
            shape.lineTo(bar.right() - r, bar.top());
            shape.quadTo(bar.topRight(), QPointF(bar.right(), bar.top() + r));
            shape.lineTo(bar.bottomRight());
            shape.closeSubpath();
            painter.fillPath(shape, i == today ? look.colour : faint);
        }
        painter.setPen(look.labelColour);
        painter.drawText(
            QRectF(area.left() + slot * i, area.bottom() - kLabelHeight, slot, kLabelHeight),
            Qt::AlignCenter, QString::fromLatin1(letters[i]));
    }
    painter.restore();
}

} // namespace velmora
