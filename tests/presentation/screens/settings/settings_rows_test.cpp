#include "presentation/screens/settings/settings_rows.h"

#include "presentation/theme/theme_host.h"

#include <QImage>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace velmora::testing {
namespace {

constexpr char32_t rowTestGlyph = 0xE40A;

// The pixels of `box` in `image` other than white: where they are and whether one of them is
// `colour` (a glyph's fully covered pixels carry its colour unblended).
struct RowInk {
    QRect bounds;
    bool holdsColour = false;
};

bool rowColourNear(const QColor& seen, const QColor& colour)
{
    return std::abs(seen.red() - colour.red()) <= 8 && std::abs(seen.green() - colour.green()) <= 8
        && std::abs(seen.blue() - colour.blue()) <= 8;
}

RowInk rowInkIn(const QImage& image, const QRect& box, const QColor& colour)
{
    RowInk ink;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor seen = image.pixelColor(x, y);
            if (seen == QColor(Qt::white))
                continue;
            ink.bounds |= QRect(x, y, 1, 1);
            ink.holdsColour = ink.holdsColour || rowColourNear(seen, colour);
        }
    }
    return ink;
}

QImage renderedRow(QWidget& widget, int width)
{
    widget.resize(width, widget.sizeHint().height());
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The row paints its icon in the 24 px square after its 16 px margin, centred on the row's
// height, and its chevron in the square before the right margin: each in its own colour (the
// icon's own, else the accent, else the theme's text colour), never in the other's place.
TEST(SettingsRowTest, PaintsTheIconAndTheChevronInTheirPlacesAndColours)
{
    const QColor accent(200, 0, 0);
    const QColor own(0, 0, 210);
    const AppTheme& theme = currentTheme();
    struct Case {
        const char* name;
        std::optional<QColor> accent;
        std::optional<QColor> iconColor;
        bool chevron;
        QColor expected;
    };
    const Case cases[] = {
        { "plain", std::nullopt, std::nullopt, true, theme.scheme.onSurface },
        { "accent", accent, std::nullopt, false, accent },
        { "own colour over the accent", accent, own, true, own },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsRow row({ .icon = rowTestGlyph,
            .title = QStringLiteral("Theme Style"),
            .subtitle = QStringLiteral("Nordic Cool"),
            .accent = c.accent,
            .chevron = c.chevron,
            .iconColor = c.iconColor });
        const QImage image = renderedRow(row, 400);
        const int middle = image.height() / 2;

        const RowInk icon = rowInkIn(image, QRect(0, 0, 16 + 24 + 8, image.height()), c.expected);
        ASSERT_FALSE(icon.bounds.isEmpty());
        EXPECT_TRUE(icon.holdsColour);
        EXPECT_GE(icon.bounds.left(), 16);
        EXPECT_LE(icon.bounds.right(), 16 + 23);
        EXPECT_NEAR(icon.bounds.center().y(), middle, 2);

        const QRect chevronBox(400 - 16 - 24, 0, 24 + 16, image.height());
        const RowInk chevron = rowInkIn(image, chevronBox, theme.scheme.onSurfaceVariant);
        EXPECT_EQ(!chevron.bounds.isEmpty(), c.chevron);
        if (c.chevron) {
            EXPECT_TRUE(chevron.holdsColour);
            EXPECT_LE(chevron.bounds.right(), 400 - 16 - 1);
            EXPECT_NEAR(chevron.bounds.center().y(), middle, 2);
        }
        // The title stays in the accent when the icon has a colour of its own.
        if (c.accent) {
            const QRect title = row.titleLabel()->geometry();
            EXPECT_TRUE(rowInkIn(image, title, *c.accent).holdsColour);
        }
    }
}

// A given leading widget takes the icon's place: nothing is painted under it, and a chevron row
// keeps its chevron when offered a trailing widget later.
TEST(SettingsRowTest, AGivenLeadingWidgetReplacesThePaintedIcon)
{
    // A blank square: whatever ink its place shows would be a painted icon.
    auto* lead = new QWidget;
    lead->setFixedSize(24, 24);
    SettingsRow row({ .icon = rowTestGlyph, .leading = lead, .title = QStringLiteral("Theme") });
    EXPECT_EQ(row.leading(), lead);
    EXPECT_EQ(lead->parentWidget(), &row);
    const QImage image = renderedRow(row, 300);
    EXPECT_EQ(lead->geometry().left(), 16);
    EXPECT_TRUE(rowInkIn(image, lead->geometry(), Qt::black).bounds.isEmpty());

    SettingsRow chevronRow(
        { .icon = rowTestGlyph, .title = QStringLiteral("Theme"), .chevron = true });
    auto* late = new QLabel(QStringLiteral("late"));
    chevronRow.setTrailing(late);
    EXPECT_EQ(chevronRow.trailing(), nullptr);
    EXPECT_EQ(late->parentWidget(), nullptr);
    delete late;
}

// The card paints its mark in the accent (its shade that reads on the card) at the start of its
// header line.
TEST(SettingsRowTest, TheCardPaintsItsMarkBeforeItsTitle)
{
    SettingsSectionCard card(rowTestGlyph, QStringLiteral("Appearance"));
    card.resize(400, card.sizeHint().height());
    QImage image(card.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    card.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const QRect title = card.titleLabel()->geometry();
    // The card's own surface is the background here.
    const QColor surface = card.surface();
    int marked = 0;
    bool primary = false;
    const QColor mark = currentTheme().accentText();
    for (int y = title.top(); y <= title.bottom(); ++y) {
        for (int x = 16; x < title.left(); ++x) {
            const QColor seen = image.pixelColor(x, y);
            if (seen == surface)
                continue;
            ++marked;
            primary = primary || rowColourNear(seen, mark);
        }
    }
    EXPECT_GT(marked, 20);
    EXPECT_TRUE(primary);
    EXPECT_EQ(title.left(), 16 + 22 + 12);
}

} // namespace
} // namespace velmora::testing
