#pragma once

#include "presentation/theme/app_theme.h"
#include "presentation/theme/tones.h"

#include <QApplication>
#include <QImage>
#include <QRect>
#include <QWidget>

#include <map>
#include <vector>

namespace velmora::testing {

// What a text or icon drawn in `area` reads as: its ground is the area's most frequent colour, its
// ink the pixel furthest from that ground in contrast (the heart of a stroke, where no smoothing
// mixes in the ground).
inline double drawnRatio(const QImage& image, const QRect& area)
{
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y) | 0xFF000000u];
    QRgb ground = 0;
    int most = -1;
    for (const auto& [colour, count] : counts) {
        if (count > most) {
            most = count;
            ground = colour;
        }
    }
    double best = 1.0;
    for (const auto& [colour, count] : counts)
        best = std::max(best, Tones::contrastRatio(QColor(colour), QColor(ground)));
    return best;
}

// The pixel in `area` furthest from `ground` in contrast: the ink of a text drawn on it.
inline QColor inkOn(const QImage& image, const QRect& area, const QColor& ground)
{
    QColor ink = ground;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (Tones::contrastRatio(image.pixelColor(x, y), ground)
                > Tones::contrastRatio(ink, ground))
                ink = image.pixelColor(x, y);
    return ink;
}

// `child`'s rectangle in `top`, `inset` in from the sides and 2 from the top and bottom.
inline QRect areaOf(const QWidget* child, const QWidget* top, int inset = 0)
{
    const QRect r(child->mapTo(top, QPoint(0, 0)), child->size());
    return r.adjusted(inset, 2, -inset, -2);
}

struct NamedTheme {
    QString name;
    AppTheme theme;
};

// The sixteen themes: four palettes, light and dark, with and without high contrast.
inline std::vector<NamedTheme> everyTheme()
{
    std::vector<NamedTheme> themes;
    const std::pair<AppThemeVariant, const char*> variants[] = {
        { AppThemeVariant::nordicCool, "Nordic Cool" },
        { AppThemeVariant::midnightLab, "Midnight Lab" },
        { AppThemeVariant::intensityOrange, "Intensity Orange" },
        { AppThemeVariant::classicRugby, "Classic Rugby" },
    };
    for (const auto& [variant, name] : variants) {
        for (const bool dark : { false, true }) {
            for (const bool highContrast : { false, true }) {
                ThemePreferences preferences;
                preferences.themeVariant = variant;
                preferences.highContrast = highContrast;
                preferences.themeMode = dark ? AppThemeMode::dark : AppThemeMode::light;
                themes.push_back({ QString::fromLatin1(name) + (dark ? " dark" : " light")
                        + (highContrast ? " high contrast" : ""),
                    dark ? AppTheme::getDarkTheme(preferences)
                         : AppTheme::getLightTheme(preferences) });
            }
        }
    }
    return themes;
}

// The widget as it is drawn, polished first.
inline QImage drawn(QWidget& widget)
{
    widget.ensurePolished();
    QApplication::processEvents();
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace velmora::testing
