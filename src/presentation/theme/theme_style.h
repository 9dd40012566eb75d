#pragma once

#include <QProxyStyle>

namespace velmora {

// The application's one style over the platform's: what the theme decides about stock controls
// that a style sheet cannot say well. Check boxes: an 18 px box with rounded corners, outlined in
// the theme's onSurfaceVariant when unchecked, filled with its primary and marked with a check in
// onPrimary when checked (a dash when partly checked), at 38 % when disabled. Labels show their
// text as plain text unless made rich on purpose (Qt::RichText): what a person typed (a name,
// a title, a note) never turns into formatting. Line frames (dividers) are drawn in the outline
// colour at the theme's divider thickness (2 with high contrast). Radio buttons: a ring in
// onSurfaceVariant, in the primary with a dot when chosen. Sliders: a 4 px track in the primary
// up to a round primary thumb (the primary at 24 % beyond it), ringed by the primary at 12 %
// while pointed at, pressed or focused. Tabs: the selected one's label in the accent text colour
// over a 3 px primary line, the others' labels in onSurfaceVariant. Lists (not popups) lay their
// rows out as tiles: inset 16 across and 8 down, a selected one rounded 8 on the primary at 12 %
// with its content in a shade of the primary that reads there. Reads
// currentTheme() at paint time, so a theme change needs only a repaint. UI thread.
class ThemeStyle final : public QProxyStyle {
public:
    ThemeStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
        QPainter* painter, const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
        const QWidget* widget) const override;
    int pixelMetric(
        PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;
    void polish(QWidget* widget) override;
    using QProxyStyle::polish;

    // A selected list tile's ground (the primary at 12 % over the base surface) and its content's
    // colour there.
    static QColor selectedTileGround();
    static QColor selectedTileInk();

    // The theme's switch in `track`: on, the primary at 50 % with a primary thumb; off, the
    // highest surface container outlined in the outline colour with an outline-coloured thumb;
    // at 38 % when disabled.
    static void drawSwitch(QPainter& painter, const QRectF& track, bool on, bool enabled);

    // Puts the style on the application once; later calls do nothing.
    static void install();
};

} // namespace velmora
