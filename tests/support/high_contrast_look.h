#pragma once

#include "presentation/theme/scrolled_bar_shadow.h"
#include "presentation/theme/theme_card.h"
#include "presentation/theme/theme_host.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFrame>
#include <QGraphicsEffect>
#include <QImage>
#include <QScrollBar>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace velmora {

// Sets the light theme, with or without high contrast, for as long as it lives.
class ScopedContrast {
public:
    explicit ScopedContrast(bool highContrast)
        : m_before(currentTheme())
    {
        ThemePreferences preferences;
        preferences.highContrast = highContrast;
        ThemeHost::instance().setTheme(AppTheme::getLightTheme(preferences), false);
        QApplication::processEvents();
    }
    ~ScopedContrast()
    {
        ThemeHost::instance().setTheme(m_before, false);
        QApplication::processEvents();
    }
    ScopedContrast(const ScopedContrast&) = delete;
    ScopedContrast& operator=(const ScopedContrast&) = delete;

private:
    AppTheme m_before;
};

// Whether `widget`, drawn now, has `want` on its card's left edge half way down (or `down` of
// its height): within the room a theme card leaves for its shadow and a few pixels of inset.
inline bool outlinedIn(QWidget* widget, const QColor& want, double down = 0.5)
{
    const QImage drawn = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const AppTheme& theme = currentTheme();
    for (int x = 0; x <= themeCardShadowRoom(theme) + 3 && x < drawn.width(); ++x) {
        const QColor got = drawn.pixelColor(x, static_cast<int>(drawn.height() * down));
        if (std::abs(got.red() - want.red()) + std::abs(got.green() - want.green())
                + std::abs(got.blue() - want.blue())
            <= 24)
            return true;
    }
    return false;
}

// The same in the theme's outline colour.
inline bool outlinedAsCard(QWidget* widget, double down = 0.5)
{
    return outlinedIn(widget, currentTheme().scheme.outline, down);
}

// Whether `widget`, a style-sheet card, casts the shadow of a raised card now.
inline bool raisedAsCard(QWidget* widget)
{
    const QGraphicsEffect* shadow = widget->graphicsEffect();
    return shadow && shadow->isEnabled()
        && shadow->objectName() == QStringLiteral("contrastCardShadow");
}

// How thick each line divider (a horizontal line frame) under `root` is drawn, in tree order.
inline std::vector<int> lineDividerWidths(const QWidget* root)
{
    std::vector<int> widths;
    for (const QFrame* frame : root->findChildren<QFrame*>())
        if (frame->frameShape() == QFrame::HLine)
            widths.push_back(frame->lineWidth());
    return widths;
}

// The bar's shadow over `page` that is cast now, if any.
inline ScrolledBarShadow* castBarShadow(QWidget* page)
{
    for (QWidget* each : page->findChildren<QWidget*>(QStringLiteral("scrolledBarShadow")))
        if (auto* shadow = dynamic_cast<ScrolledBarShadow*>(each);
            shadow && shadow->isCast() && shadow->isVisible())
            return shadow;
    return nullptr;
}

// Scrolls `area` as far down as it goes and back: the bar over `page` casts its shadow, as deep
// as the theme's scrolled elevation, only while content lies under it.
inline void expectBarShadowFollows(QWidget* page, QAbstractScrollArea* area)
{
    ASSERT_NE(area, nullptr);
    QScrollBar* bar = area->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the content is long enough to scroll";
    bar->setValue(0);
    QApplication::processEvents();
    EXPECT_EQ(castBarShadow(page), nullptr) << "at the top";
    bar->setValue(bar->maximum());
    QApplication::processEvents();
    ScrolledBarShadow* shadow = castBarShadow(page);
    ASSERT_NE(shadow, nullptr) << "scrolled";
    EXPECT_EQ(shadow->depth(), static_cast<int>(currentTheme().controls.appBarScrolledElevation));
    EXPECT_GT(shadow->y(), 0) << "below the bar";
    bar->setValue(0);
    QApplication::processEvents();
    EXPECT_EQ(castBarShadow(page), nullptr) << "back at the top";
}

} // namespace velmora
