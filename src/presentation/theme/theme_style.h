#pragma once

#include <QProxyStyle>

namespace velmora {

// The application's one style over the platform's: what the theme decides about stock controls
// that a style sheet cannot say well. Check boxes: an 18 px box with rounded corners, outlined in
// the theme's onSurfaceVariant when unchecked, filled with its primary and marked with a check in
// onPrimary when checked (a dash when partly checked), at 38 % when disabled. Labels show their
// text as plain text unless made rich on purpose (Qt::RichText): what a person typed (a name,
// a title, a note) never turns into formatting. Line frames (dividers) are drawn in the outline
// colour at the theme's divider thickness (2 with high contrast). Reads
// currentTheme() at paint time, so a theme change needs only a repaint. UI thread.
class ThemeStyle final : public QProxyStyle {
public:
    ThemeStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget = nullptr) const override;
    int pixelMetric(
        PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;
    void polish(QWidget* widget) override;
    using QProxyStyle::polish;

    // Puts the style on the application once; later calls do nothing.
    static void install();
};

} // namespace velmora
