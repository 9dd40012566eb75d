#pragma once

#include <QColor>
#include <QRectF>

#include <array>
#include <cstdint>

class QPainter;

namespace velmora {

// The week's views as seven bars, Monday to Sunday, 20 wide with the top corners rounded by 4,
// on an axis from 0 to the largest count plus one (at least 2), the letters of the days below.
// Today's bar (`today` 0 for Monday) in `colour`, the others in it at 40 %. QtGui only.
struct WeeklyEngagementLook {
    QColor colour;
    QColor labelColour;
};
void paintWeeklyEngagement(QPainter& painter, const QRectF& area,
    const std::array<int64_t, 7>& dailyCounts, int today, const WeeklyEngagementLook& look);
// The same part way (`progress` 0 to 1) from the bars of `from` to those of `dailyCounts`.
void paintWeeklyEngagement(QPainter& painter, const QRectF& area,
    const std::array<int64_t, 7>& from, const std::array<int64_t, 7>& dailyCounts, double progress,
    int today, const WeeklyEngagementLook& look);
// The top of the value axis: the largest daily count, at least 1, plus 1.
int64_t weeklyEngagementAxisTop(const std::array<int64_t, 7>& dailyCounts);
// The bar of day `index` within `area`, as painted.
QRectF weeklyEngagementBar(
    const QRectF& area, const std::array<int64_t, 7>& dailyCounts, int index);

} // namespace velmora
