#pragma once

// Antialiased fills written straight into the pixels of the image a canvas paints on.

#include <QColor>
#include <QPointF>
#include <QPolygonF>
#include <QRect>
#include <QTransform>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

class QImage;
class QPainter;
class QPainterPath;
class QPen;

namespace velmora::perspective {

struct LaterCovers;

// Fills shapes into the canvas's image with each pixel's exact share of the shape, blended
// source-over as the raster engine's antialiased fill blends a span, but without that fill's
// set-up per shape and without its hand-over of larger fills to the thread pool (which the band
// cutting of drawPolygonInBands otherwise has to avoid, at the cost of many small fills). Made
// only for a canvas whose engine paints antialiased into a 32-bit image (a widget's backing
// store and a pixmap count), with no clip of its own or a system clip of one rectangle, and no
// rotation, fading or other blend mode; elsewhere the engine's own fills serve. The coverage of
// a shape filled again at the same device points (the still figures of frame after frame) is
// kept and blended again without working it out. Use on the canvas's thread while the canvas is
// active; the canvas's own state is left untouched.
class DirectFill {
public:
    static std::optional<DirectFill> of(QPainter& canvas);

    // Fills the union of closed polygons given in the canvas's coordinates (an area covered by
    // several of them is filled once; a crossing outline by the fill rule).
    void fill(std::span<const QPolygonF> polygons, const QColor& color,
        Qt::FillRule rule = Qt::WindingFill);
    void fill(const QPointF* points, qsizetype count, const QColor& color,
        Qt::FillRule rule = Qt::WindingFill);
    // Fills the union of closed rings of `ringSize` points each, laid one after the other.
    void fillRings(std::span<const QPointF> points, int ringSize, const QColor& color,
        Qt::FillRule rule = Qt::WindingFill);
    // Fills a facet of a figure grown as grownFacet grows it, left out where it lies wholly
    // under a later cover.
    void fillFacet(
        const QPointF* points, qsizetype count, const QColor& color, const LaterCovers& hidden);

private:
    DirectFill(QImage& image, const QTransform& transform, const QRect& target);

    // A point in device coordinates: the transform scales and moves at most, and its parts are
    // applied as QTransform::map applies them.
    QPointF toDevice(QPointF p) const { return { m_sx * p.x() + m_dx, m_sy * p.y() + m_dy }; }
    // Device points of a polygon and their bounds; false when one is not a finite number.
    bool toDevice(const QPointF* points, qsizetype count, QPointF* device, QRectF& bounds) const;
    // Adds one closed polygon in device coordinates to the cells, clipped to the image.
    void accumulate(const QPointF* points, qsizetype count);
    void accumulateEdge(QPointF a, QPointF b);
    // Turns the cells into coverage, blends the colour and clears them; the coverage is kept
    // for the shape last given to `blendIfKept` when that asked for it.
    void blend(uint32_t premultiplied, Qt::FillRule rule);
    // The cells of a shape of those device bounds; false when it misses the target.
    bool place(QRectF deviceBounds);
    void prepareCells();
    // The image's pixel at the cells' corner.
    uchar* firstPixel() const;
    // Rings of device points, one after the other, of the sizes given: true when the coverage
    // of this very shape was kept from an earlier fill and has been blended again.
    bool blendIfKept(const QPointF* points, std::span<const qsizetype> ringSizes, Qt::FillRule rule,
        uint32_t premultiplied);

    QImage* m_image;
    double m_sx;
    double m_sy;
    double m_dx;
    double m_dy;
    QRect m_target;
    // The cells of the rows being filled: signed area added per pixel, summed along a row.
    QRect m_cells;
    // Set when the shapes reach beyond the image and are cut to it first.
    bool m_clip = false;
    // Set by `blendIfKept` when this shape's coverage is to be kept as it is blended.
    bool m_keep = false;
    int m_stride = 0;
    std::vector<float>* m_area = nullptr;
    std::vector<int>* m_rowFirst = nullptr;
    std::vector<int>* m_rowLast = nullptr;
};

// Fills a path in a plain colour, straight into the canvas's image where DirectFill allows,
// else as fillPath does; left out when it lies wholly under a later cover.
void fillPathDirectly(
    QPainter& canvas, const QPainterPath& path, const QColor& color, const LaterCovers& hidden);

// The outline of a pen's stroke along a path of straight lines, as polygons whose winding fill
// covers what the stroke covers; nothing for curves, joins other than round, mitre and bevel, a
// mitre past the pen's limit, and lines of a single point.
std::optional<std::vector<QPolygonF>> strokeOutline(const QPainterPath& path, const QPen& pen);

// Strokes a path with a plain pen as strokePath does, its outline filled as fillPathDirectly
// fills.
void strokePathDirectly(
    QPainter& canvas, const QPainterPath& path, const QPen& pen, const LaterCovers& hidden);

} // namespace velmora::perspective
