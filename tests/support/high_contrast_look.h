#pragma once

#include "presentation/theme/theme_card.h"
#include "presentation/theme/theme_host.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QImage>
#include <QWidget>

#include <cstdlib>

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

// Whether `widget`, drawn now, has the theme's outline colour on its card's left edge half way
// down (or `down` of its height): within the room a theme card leaves for its shadow and a few
// pixels of inset.
inline bool outlinedAsCard(QWidget* widget, double down = 0.5)
{
    const QImage drawn = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const AppTheme& theme = currentTheme();
    const QColor want = theme.scheme.outline;
    for (int x = 0; x <= themeCardShadowRoom(theme) + 3 && x < drawn.width(); ++x) {
        const QColor got = drawn.pixelColor(x, static_cast<int>(drawn.height() * down));
        if (std::abs(got.red() - want.red()) + std::abs(got.green() - want.green())
                + std::abs(got.blue() - want.blue())
            <= 24)
            return true;
    }
    return false;
}

// Whether `widget`, a style-sheet card, casts the shadow of a raised card now.
inline bool raisedAsCard(QWidget* widget)
{
    auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(widget->graphicsEffect());
    return shadow && shadow->isEnabled() && shadow->blurRadius() > 0;
}

} // namespace velmora
