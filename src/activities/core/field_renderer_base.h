#pragma once

#include "activities/core/mowing_bands.h"

#include "data/models/field_configuration.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <Qt>

#include <cstdint>

class QImage;
class QPainter;
class QPainterPath;

namespace velmora {

// Saves the painter on construction and restores it when the scope ends, exceptions included,
// so that a renderer that throws half-way leaves the painter balanced for the error panel.
class PainterStateGuard {
public:
    explicit PainterStateGuard(QPainter& painter);
    ~PainterStateGuard();
    PainterStateGuard(const PainterStateGuard&) = delete;
    PainterStateGuard& operator=(const PainterStateGuard&) = delete;

private:
    QPainter& m_painter;
};

// The base of every sport's top-down field renderer, built for one field configuration and never
// changed. Geometry is in metres and drawn at a fixed 20 px per metre, whatever the
// configuration's pixelsPerMeter says.
//
// Geometry contract: the render canvas is the playable field plus the sport's run-off, of
// getTotalFieldDimensions() metres; the playable field's top-left corner lies at
// getPlayableAreaPixelOffset() on it. drawFieldMarkings paints in the drawing frame, whose origin
// is that corner (run-off at negative coordinates); the caller sets the frame up and passes the
// playable field's pixel size (baseCanvasWidth by width x pixelsPerMeter).
//
// Angles are radians clockwise from +x (y pointing down). Every paint is anti-aliased. Used on
// the UI thread (or any one thread at a time); results are fresh values, nothing is cached.
class FieldRendererBase {
public:
    static constexpr double pixelsPerMeter = 20.0;
    static constexpr double backgroundCornerRadius = 12.0;

    explicit FieldRendererBase(FieldConfiguration configuration);
    virtual ~FieldRendererBase();
    FieldRendererBase(const FieldRendererBase&) = delete;
    FieldRendererBase& operator=(const FieldRendererBase&) = delete;

    const FieldConfiguration& fieldConfiguration() const { return m_configuration; }

    // Size in metres of the whole render canvas, run-off included.
    virtual QSizeF getTotalFieldDimensions() const = 0;
    // getTotalFieldDimensions() x 20, in pixels.
    QSizeF getRenderCanvasSize() const;
    // Pixel offset of the playable field's top-left corner on the render canvas; (40, 40) unless
    // the sport replaces it.
    virtual QPointF getPlayableAreaPixelOffset() const;
    // The field-normalised positions that lie on the render canvas: wider than 0..1 by exactly
    // the run-off on each side.
    QRectF getValidPositionBounds() const;

    // Paints the sport's field (background, run-off and markings) in the drawing frame.
    // Throws ArgumentError when a sport setting has the wrong kind.
    virtual void drawFieldMarkings(QPainter& canvas, QSizeF size) const = 0;

    // The drawing operations, all in the marking colour.
    // A stroke of the given width with square caps.
    void drawLine(QPainter& canvas, QPointF start, QPointF end, double strokeWidth) const;
    // A line of any colour and cap, anti-aliased (drawLine is this with square caps in the
    // marking colour).
    static void strokeLine(QPainter& canvas, QPointF start, QPointF end, double strokeWidth,
        Qt::PenCapStyle cap, const QColor& color);
    // Fills a rectangle of the drawing frame, anti-aliased. Under a frame that only scales and
    // moves, tall rectangles are painted as whole device pixels with the coverage anti-aliasing
    // would give, which is many times faster than the raster engine's own anti-aliased fill.
    static void fillRectAntialiased(QPainter& canvas, const QRectF& rect, const QColor& color);
    // The image the painter draws straight onto, one pixel per device pixel, under a frame that
    // only scales and moves, without clip, opacity or another composition mode: where a renderer
    // may write pixels itself. Null elsewhere.
    static QImage* plainImageDevice(QPainter& canvas);
    // The rectangle's outline, butt caps.
    void drawRect(QPainter& canvas, const QRectF& rectangle, double strokeWidth) const;
    // An arc of the ellipse inscribed in `bounds`, width 2, round caps, not joined to the centre.
    void drawArc(
        QPainter& canvas, const QRectF& bounds, double startAngle, double sweepAngle) const;
    void drawCircle(
        QPainter& canvas, QPointF centre, double radius, double strokeWidth, bool filled) const;
    // Alternating stripes over `field` in the base colour and the base colour with its HSL
    // lightness x 1.2, clipped to `clip`. Qt::Vertical: vertical bands splitting the width;
    // Qt::Horizontal: horizontal bands splitting the height. The count comes from
    // mowingBandCount, so each band is extent / count wide. Nothing for an empty rectangle or
    // a band width not above 0.
    void drawMowingStripes(QPainter& canvas, const QRectF& field, const QColor& baseColor,
        const QPainterPath& clip, Qt::Orientation axis, double bandWidth,
        bool symmetric = false) const;
    // The same over a rectangle that already shows the opaque base colour (the background just
    // painted): only the lighter bands need painting.
    void drawMowingStripesOverBase(QPainter& canvas, const QRectF& field, const QColor& baseColor,
        const QPainterPath& clip, Qt::Orientation axis, double bandWidth,
        bool symmetric = false) const;

    // Shared pieces of the sport renderers.
    QColor markingColor() const;
    QColor fieldColor() const;
    // The whole render canvas in the drawing frame: from minus the playable offset, of
    // getRenderCanvasSize().
    QRectF renderCanvasRect() const;
    // The rounded rectangle (radius 12) of `rect`; by default the whole render canvas.
    static QPainterPath roundedBackground(const QRectF& rect);
    QPainterPath roundedBackground() const;
    // Fills roundedBackground() in the field colour and returns it (the stripes' clip).
    QPainterPath drawCanvasBackground(QPainter& canvas) const;

    // Sport settings from sportSpecificProperties: a missing key, null or an empty text, list or
    // map gives the fallback; a value of another kind throws ArgumentError naming the key.
    double numberProperty(const char* key, double fallback) const;
    bool boolProperty(const char* key, bool fallback) const;
    int64_t colorProperty(const char* key, int64_t fallback) const; // ARGB integer
    QString textProperty(const char* key, const QString& fallback) const;
    // "halfFieldMode", default false.
    bool isHalfFieldMode() const;

    static QColor toColor(int64_t argb);

private:
    static void paintStripes(QPainter& canvas, const QRectF& field, const QColor& baseColor,
        const QPainterPath& clip, Qt::Orientation axis, double bandWidth, bool symmetric,
        bool skipBaseBands);

    FieldConfiguration m_configuration;
};

} // namespace velmora
