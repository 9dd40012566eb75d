#pragma once

#include <QSizeF>
#include <QWidget>

class QPainter;
class QPainterPath;

namespace velmora {

// The brand mark, drawn from vector data in a 142.386 by 107.564 design space so that it stays
// sharp at any size; ten filled layers over a transparent ground. The widget occupies exactly
// `sizeFor(width)`.
class VelmoraMark : public QWidget {
public:
    static constexpr double kDesignWidth = 142.386;
    static constexpr double kDesignHeight = 107.564;
    static constexpr double kAspectRatio = kDesignWidth / kDesignHeight;

    explicit VelmoraMark(double width, QWidget* parent = nullptr);

    // `width` wide, `width / kAspectRatio` high.
    static QSizeF sizeFor(double width);
    // Paints the whole mark into `rect`, scaled uniformly to fit and centred on both axes. Any
    // painter (an offscreen image too); the paths are built once per process.
    static void paint(QPainter& painter, const QRectF& rect);

    // The layers' outlines in design coordinates, in painting order (for tests).
    static int layerCount();
    static const QPainterPath& layerPath(int index);

    double markWidth() const { return m_width; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_width;
};

// The logo tile: 64 by 64, corners of radius 16, the dark ground with the mark 56.96 wide
// centred in it.
class AppLogo : public QWidget {
public:
    static constexpr int kSize = 64;
    static constexpr double kMarkWidth = 56.96;

    explicit AppLogo(QWidget* parent = nullptr);
    // Paints the tile with its top left at `origin`.
    static void paint(QPainter& painter, QPointF origin);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace velmora
