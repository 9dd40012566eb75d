#pragma once

#include "activities/core/icon_glyph.h"

#include <QSizeF>

#include <cstdint>
#include <memory>
#include <optional>

class QPainter;

namespace velmora {

enum class Brightness { light, dark };

// The icon theme around a view (a tool button, a chip): its colour and opacity when it sets them.
struct IconTheme {
    std::optional<int64_t> color {}; // 0xAARRGGBB
    std::optional<double> opacity {};
};

// What a view knows of where it is painted.
struct IconContext {
    Brightness brightness = Brightness::light;
    IconTheme iconTheme {};
    std::optional<int64_t> appIconColor {}; // the app theme's icon colour
};

// A small stateless picture of size() logical pixels, painted with its top-left corner at the
// painter's origin. The presentation layer wraps it in whatever element it shows.
class IconView {
public:
    virtual ~IconView();
    virtual QSizeF size() const = 0;
    virtual void paint(QPainter& painter, const IconContext& context) const = 0;
    // Whether a view replacing `previous` must be painted again.
    virtual bool shouldRepaint(const IconView& previous) const;
};

using IconViewPtr = std::shared_ptr<const IconView>;

// A glyph of the material icon font in a square of the given size and colour.
class GlyphIconView : public IconView {
public:
    GlyphIconView(IconGlyph glyph, double size, int64_t color);
    QSizeF size() const override { return { m_size, m_size }; }
    void paint(QPainter& painter, const IconContext& context) const override;
    const IconGlyph& glyph() const { return m_glyph; }
    int64_t color() const { return m_color; }

private:
    IconGlyph m_glyph;
    double m_size;
    int64_t m_color;
};

// The tackling bag: a cylinder of strokes.
class CylinderIcon : public IconView {
public:
    explicit CylinderIcon(double size, std::optional<int64_t> color = std::nullopt);
    QSizeF size() const override { return { m_size, m_size }; }
    void paint(QPainter& painter, const IconContext& context) const override;
    bool shouldRepaint(const IconView& previous) const override;

    // Its own colour, else the icon theme's, else the app theme's icon colour, else white on dark
    // and 87 % black on light; alpha multiplied by an icon-theme opacity other than 1.
    static int64_t resolveColor(std::optional<int64_t> own, const IconContext& context);

private:
    double m_size;
    std::optional<int64_t> m_color;
};

// The badminton shuttlecock.
class BadmintonIcon : public IconView {
public:
    BadmintonIcon(double size, int64_t color);
    QSizeF size() const override { return { m_size, m_size }; }
    void paint(QPainter& painter, const IconContext& context) const override;
    bool shouldRepaint(const IconView& previous) const override;
    int64_t color() const { return m_color; }
    // Paints into a width x height box (s is the smaller side).
    static void paintShuttlecock(QPainter& painter, QSizeF box, int64_t color);

private:
    double m_size;
    int64_t m_color;
};

// The table-tennis bat and ball.
class TableTennisIcon : public IconView {
public:
    TableTennisIcon(double size, int64_t color);
    QSizeF size() const override { return { m_size, m_size }; }
    void paint(QPainter& painter, const IconContext& context) const override;
    bool shouldRepaint(const IconView& previous) const override;
    int64_t color() const { return m_color; }
    // Paints into a width x height box: the bat scales with the smaller side, the ball sits
    // relative to the whole box.
    static void paintBatAndBall(QPainter& painter, QSizeF box, int64_t color);

private:
    double m_size;
    int64_t m_color;
};

} // namespace velmora
