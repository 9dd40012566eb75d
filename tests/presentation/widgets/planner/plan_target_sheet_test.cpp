/*
 * Lays the target sheet out with and without a day and measures the gap between the first tile and
 * whatever stands above it. The sheet must be shown and its events processed first, since the
 * positions come from the layout.
 */
#include "presentation/widgets/planner/plan_target_sheet.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Picks the tile with the smallest y, whatever order the search returns, or null when there is
// none. y is relative to the parent, so the tiles must be siblings.
QWidget* firstTile(const PlanTargetSheet& sheet)
{
    QWidget* first = nullptr;
    for (QFrame* tile : sheet.findChildren<QFrame*>(QStringLiteral("plan-target-tile"))) {
        if (!first || tile->y() < first->y())
            first = tile;
    }
    return first;
}

// The tiles come team first whatever the day; a day line sits right above them, and only without
// it does the title keep 8 px of room.
TEST(PlanTargetSheet, TheDayLineOrEightPixelsSitAboveTheTilesTeamFirst)
{
    const DateTime tuesday = DateTime::parse(u"2027-01-05T10:00:00.000");
    for (const bool withDay : { false, true }) {
        SCOPED_TRACE(withDay);
        PlanTargetSheet sheet(withDay ? std::optional<DateTime>(tuesday) : std::nullopt);
        sheet.resize(400, sheet.sizeHint().height());
        sheet.show();
        QApplication::processEvents();
        EXPECT_EQ(sheet.tileTitles(), QStringList({ "For the squad", "Just for you" }));
        auto* day = sheet.findChild<QLabel*>(QStringLiteral("plan-target-day"));
        EXPECT_EQ(day != nullptr, withDay);
        QLabel* title = nullptr;
        for (QLabel* label : sheet.findChildren<QLabel*>())
            if (label->text() == QStringLiteral("New session"))
                title = label;
        ASSERT_TRUE(title && firstTile(sheet));
        const QWidget* above = withDay ? static_cast<QWidget*>(day) : title;
        // y plus height is the first row below a widget: a title at 20 that is 24 high ends at 44,
        // so the tile must start at 52.
        EXPECT_EQ(firstTile(sheet)->y() - (above->y() + above->height()), withDay ? 0 : 8);
    }
    EXPECT_TRUE(PlanTargetSheet::dayLine(tuesday, u"fr").startsWith(QStringLiteral("Mardi")));
}

} // namespace
} // namespace velmora
