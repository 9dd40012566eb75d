/*
 * Checks four small pieces of the interface by their geometry, colours, pixels and accessible
 * interface: the team chip, the mark for a plan's source, and the dashed border with its static
 * dashes(). Expected shapes and dash lengths are worked out from the sizes passed in. The colour
 * test changes the application-wide theme and has to put it back, since later tests in the same
 * process share it.
 */
#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/brand/brand_accessibility.h"
#include "presentation/widgets/foundation/dashed_border.h"
#include "presentation/widgets/foundation/plan_source_mark.h"
#include "presentation/widgets/foundation/team_chip.h"
#include "support/mouse_input.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <cmath>

namespace velmora {

namespace {

TEST(TeamChipTest, LongNameIsCutButTheChipReadsAsTheWholeName)
{
    const QString name = QStringLiteral("The Very Long Named Regional Development Squad Under 18");
    int taps = 0;
    TeamChip chip(name, [&taps] { ++taps; });
    chip.resize(chip.sizeHint());
    EXPECT_EQ(chip.objectName(), QStringLiteral("team-chip"));
    EXPECT_EQ(chip.accessibleName(), name);
    EXPECT_TRUE(chip.shownName().endsWith(QChar(0x2026))) << chip.shownName().toStdString();
    // A limit of 188 and not an exact width, since the room the cut name takes depends on the
    // font.
    EXPECT_LE(chip.sizeHint().width(), 12 + 16 + 8 + 140 + 12);

    test::click(&chip, QPointF(chip.width() / 2.0, chip.height() / 2.0));
    EXPECT_EQ(taps, 1);
    // The corner outside the stadium's rounded end is no part of the target.
    test::click(&chip, QPointF(0.5, 0.5));
    // The count is still that of the first click. With a rounded end of radius 16, say, the point
    // would lie 15.5 x 1.414 = 21.9 from the arc's centre, so outside it.
    EXPECT_EQ(taps, 1);

    TeamChip shortChip(QStringLiteral("U12"), {});
    EXPECT_EQ(shortChip.shownName(), QStringLiteral("U12"));
}

TEST(TeamChipTest, ReadsAsOneButtonThatPressesLikeATap)
{
    // Comes before the chip is queried: Qt keeps the interface it first makes for a widget and
    // hands out the same one afterwards.
    installBrandAccessibility();
    int taps = 0;
    TeamChip chip(QStringLiteral("U12 Lions"), [&taps] { ++taps; });
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(&chip);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->role(), QAccessible::Button);
    EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("U12 Lions"));
    // No children, so a screen reader meets one button and not its parts.
    EXPECT_EQ(node->childCount(), 0);
    QAccessibleActionInterface* actions = node->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(taps, 1);
}

TEST(PlanSourceMarkTest, TeamPillAndPersonalDotShareOneBox)
{
    struct Row {
        PlanSource source;
        double size;
        QRectF shape;
    };
    // The box is 2 x size wide and size high. For size 5 the team pill fills the width of 10 and
    // is 0.72 x 5 = 3.6 high, so its top is (5 - 3.6) / 2 = 0.7. The personal dot is 5 across, so
    // its left is (10 - 5) / 2 = 2.5.
    const Row rows[] = {
        { PlanSource::team, 5, QRectF(0, 0.7, 10, 3.6) },
        { PlanSource::personal, 5, QRectF(2.5, 0, 5, 5) },
        { PlanSource::team, 10, QRectF(0, 1.4, 20, 7.2) },
        { PlanSource::personal, 10, QRectF(5, 0, 10, 10) },
    };
    for (const Row& row : rows) {
        const QRectF shape = PlanSourceMark::shapeRect(row.source, row.size);
        EXPECT_NEAR(shape.left(), row.shape.left(), 1e-9);
        EXPECT_NEAR(shape.top(), row.shape.top(), 1e-9);
        EXPECT_NEAR(shape.width(), row.shape.width(), 1e-9);
        EXPECT_NEAR(shape.height(), row.shape.height(), 1e-9);
        // Centred in the 2 x size by size box.
        EXPECT_NEAR(shape.center().x(), row.size, 1e-9);
        EXPECT_NEAR(shape.center().y(), row.size / 2, 1e-9);
        PlanSourceMark mark(row.source, row.size);
        EXPECT_EQ(mark.sizeHint(), QSize(int(2 * row.size), int(row.size)));
    }
}

TEST(PlanSourceMarkTest, Colours)
{
    const AppTheme before = ThemeHost::instance().current();
    AppTheme theme = before;
    theme.scheme.onSurfaceVariant = QColor(0xFF4A5A8A); // tinted blue
    // Set before any colour is asked for, because colorFor is not handed a theme.
    ThemeHost::instance().setTheme(theme, false);
    const QColor personal = PlanSourceMark::colorFor(PlanSource::personal, std::nullopt, 1.0);
    EXPECT_EQ(personal.red(), personal.green());
    EXPECT_EQ(personal.green(), personal.blue());
    // The grey keeps the HSL lightness of the tinted blue: (138 + 74) / 2 = 106 of 255, about
    // 0.416.
    EXPECT_NEAR(personal.toHsl().lightnessF(), QColor(0xFF4A5A8A).toHsl().lightnessF(), 0.01);

    const QColor team = PlanSourceMark::colorFor(PlanSource::team, std::nullopt, 1.0);
    EXPECT_GE(Tones::contrastRatio(team, theme.scheme.surface), 3.0);

    const QColor given = PlanSourceMark::colorFor(PlanSource::team, QColor(0xFF112233), 0.5);
    // The mask drops the alpha byte, which rgb() reports as opaque; the opacity of 0.5 is checked
    // on its own below.
    EXPECT_EQ(given.rgb() & 0xFFFFFF, 0x112233u);
    EXPECT_NEAR(given.alphaF(), 0.5, 0.01);
    // Reached even when a check above fails, since EXPECT, unlike ASSERT, does not leave the test.
    ThemeHost::instance().setTheme(before, false);
}

// QPainterPath::length() adds up lines and curves but not the moves between them, so for a dashed
// path this is the dashes without the gaps.
double contourLength(const QPainterPath& path)
{
    return path.length();
}

TEST(DashedBorderTest, DashesOfFiveWithGapsOfFourNeverRunPastTheStart)
{
    // Too thin: nothing at all.
    EXPECT_TRUE(DashedBorder::dashes(QSizeF(1, 40), 8).isEmpty());
    // The outline runs half a pixel inside each edge, so a width of 1 leaves it no width and a
    // height of 0.5 less than none.
    EXPECT_TRUE(DashedBorder::dashes(QSizeF(40, 0.5), 8).isEmpty());

    // A square outline 39 x 39 (from 0.5 to 39.5): perimeter 156, not a multiple of 9.
    const QPainterPath square = DashedBorder::dashes(QSizeF(40, 40), 0);
    const double perimeter = 4 * 39.0;
    // 17 full periods (153) leave 3: a last dash of 3.
    EXPECT_NEAR(contourLength(square), 17 * 5 + 3, 0.5);
    EXPECT_LE(contourLength(square), perimeter);

    // A rounded card: every piece is a dash of at most 5.
    const QPainterPath card = DashedBorder::dashes(QSizeF(200, 120), 16);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(0.5, 0.5, 199, 119), 16, 16);
    const double total = outline.length();
    const int periods = int(std::floor(total / 9));
    // The outline is about 608.5 long: 67 periods take 603 and leave 5.5, of which the last dash
    // uses 5, so about 340 in all. The minimum matters when less than a full dash is left, as in
    // the square above.
    const double expected = periods * 5 + std::min(5.0, total - periods * 9);
    EXPECT_NEAR(contourLength(card), expected, 1.0);
}

TEST(DashedBorderTest, PaintsTheOutlineBehindItsChild)
{
    auto* child = new QWidget();
    DashedBorder border(child, QColor(0xFFFF0000), 16);
    border.resize(120, 80);
    QImage image(120, 80, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Only the widget's own painting is drawn, without a window background, so an alpha of 0 in
    // the middle means nothing was painted there.
    border.render(&image, {}, {}, QWidget::DrawChildren);
    // The top edge's first dash after the corner is red; the middle is untouched.
    bool redOnTop = false;
    // Starts where the corner of radius 16 ends. The 24 pixels span more than two periods of 9, so
    // they meet a dash wherever the pattern happens to stand.
    for (int x = 16; x < 40; ++x)
        redOnTop = redOnTop || qRed(image.pixel(x, 0)) > 100;
    EXPECT_TRUE(redOnTop);
    EXPECT_EQ(qAlpha(image.pixel(60, 40)), 0);
    EXPECT_EQ(border.child(), child);

    DashedBorder none(nullptr, QColor(0xFFFF0000), 4);
    // A width of 1 is the too thin case from the dash test, here painted and with no child, so the
    // whole column must stay transparent.
    none.resize(1, 80);
    QImage empty(1, 80, QImage::Format_ARGB32_Premultiplied);
    empty.fill(Qt::transparent);
    none.render(&empty, {}, {}, QWidget::DrawChildren);
    bool any = false;
    for (int y = 0; y < 80; ++y)
        any = any || qAlpha(empty.pixel(0, y)) != 0;
    EXPECT_FALSE(any);
}

} // namespace

} // namespace velmora
