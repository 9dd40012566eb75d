#include "presentation/theme/theme_host.h"
#include "presentation/theme/theme_style.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QStyleOptionButton>

#include <gtest/gtest.h>

namespace velmora {
namespace {

// How far two colours are apart, channel by channel.
int distance(QColor a, QColor b)
{
    return std::max({ std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
        std::abs(a.blue() - b.blue()) });
}

// Every check box of the application is the theme's: an outlined box when unchecked, a filled
// one with its mark when checked, in the light and in the dark theme.
TEST(ThemeStyle, CheckBoxesAreDrawnFromTheThemeInBothStatesAndThemes)
{
    const AppTheme before = currentTheme();
    for (const bool dark : { false, true }) {
        const AppTheme theme = dark ? AppTheme::getDarkTheme() : AppTheme::getLightTheme();
        // Through the other theme: setting the theme that stands changes nothing.
        ThemeHost::instance().setTheme(
            dark ? AppTheme::getLightTheme() : AppTheme::getDarkTheme(), false);
        ThemeHost::instance().setTheme(theme, false);
        const ColorScheme& scheme = theme.scheme;
        for (const bool checked : { false, true }) {
            SCOPED_TRACE(::testing::Message()
                << (dark ? "dark" : "light") << " " << (checked ? "checked" : "unchecked"));
            QCheckBox box(QStringLiteral("Strategies"));
            box.setChecked(checked);
            box.resize(box.sizeHint());
            QStyleOptionButton option;
            option.initFrom(&box);
            const QRect indicator
                = box.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &box);
            EXPECT_EQ(indicator.size(), QSize(18, 18));
            QImage image(box.size(), QImage::Format_ARGB32);
            image.fill(scheme.surface);
            box.render(&image);
            const QPoint corner = indicator.topLeft() + QPoint(4, 4);
            const QPoint edge(indicator.left() + 2, indicator.center().y());
            const QPoint mark(indicator.left() + int(indicator.width() * 0.42),
                indicator.top() + int(indicator.height() * 0.70));
            if (checked) {
                EXPECT_LE(distance(image.pixelColor(corner), scheme.primary), 8);
                EXPECT_LE(distance(image.pixelColor(mark), scheme.onPrimary), 60)
                    << "the check mark is drawn";
            } else {
                EXPECT_LE(distance(image.pixelColor(edge), scheme.onSurfaceVariant), 40)
                    << "the outline is drawn";
                EXPECT_LE(distance(image.pixelColor(indicator.center()), scheme.surface), 8)
                    << "and nothing fills it";
            }
        }
    }
    ThemeHost::instance().setTheme(before, false);
}

} // namespace
} // namespace velmora
