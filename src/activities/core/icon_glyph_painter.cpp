/*
 * Draws icon-font glyphs centred on the origin and measures their convex hulls, both from one
 * per-thread cache of prepared fonts. A requested size is first split into a whole pixel size,
 * which is part of the cache key, and a scale that makes up the fraction. Drawing applies that
 * scale to the painter and measuring applies it to the stored hull, so the two agree.
 */
#include "activities/core/icon_glyph_painter.h"

#include "activities/core/icon_glyph.h"

#include <QCache>
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace velmora {

namespace {

struct GlyphFace {
    QFont font;
    QString text;
    QRectF box; // the advance box, centred on the origin
    double ascent = 0;
    std::optional<QPolygonF> hull; // measured when first asked for
};

QCache<quint64, GlyphFace>& glyphFaces()
{
    // Entries are inserted at a cost of 1, so the capacity counts faces. Each thread gets its own
    // cache, which needs no lock; iconGlyphFaceCount sees just the calling thread's.
    thread_local QCache<quint64, GlyphFace> faces(static_cast<qsizetype>(iconGlyphFaceCapacity));
    return faces;
}

// The cache owns the face: the reference holds until a later insert evicts it, so finish with it
// before asking for another face.
GlyphFace& glyphFace(char32_t codePoint, int pixelSize)
{
    // The code point fills the upper 32 bits and the size the lower, so different pairs can't
    // collide: 0xe7fd at 24 gives 0x0000e7fd00000018.
    const quint64 key = (static_cast<quint64>(codePoint) << 32) | static_cast<quint32>(pixelSize);
    QCache<quint64, GlyphFace>& faces = glyphFaces();
    if (GlyphFace* face = faces.object(key))
        return *face;
    auto* face = new GlyphFace;
    face->font = QFont(QString::fromLatin1(materialIconFontFamily));
    face->font.setPixelSize(pixelSize);
    face->text = QString::fromUcs4(&codePoint, 1);
    const QFontMetricsF metrics(face->font);
    const double width = metrics.horizontalAdvance(face->text);
    const double height = metrics.height();
    face->box = QRectF(-width / 2, -height / 2, width, height);
    face->ascent = metrics.ascent();
    faces.insert(key, face); // a cost of 1 always fits, so the cache keeps it
    return *face;
}

// Andrew's monotone chain, counter-clockwise.
QPolygonF convexHull(std::vector<QPointF> points)
{
    std::sort(points.begin(), points.end(),
        [](QPointF a, QPointF b) { return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y()); });
    if (points.size() < 3)
        return QPolygonF(QList<QPointF>(points.begin(), points.end()));
    const auto turn = [](QPointF o, QPointF a, QPointF b) {
        return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
    };
    std::vector<QPointF> hull(2 * points.size());
    std::size_t k = 0;
    for (const QPointF& p : points) {
        // A turn of zero or less drops the middle point, so points along a straight edge don't
        // stay as corners.
        while (k >= 2 && turn(hull[k - 2], hull[k - 1], p) <= 0)
            --k;
        hull[k++] = p;
    }
    // The way back starts at the last point but one; `lower` stops it from popping points of the
    // finished first chain.
    for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && turn(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    // The return pass ends on the starting point again, hence k - 1.
    return QPolygonF(
        QList<QPointF>(hull.begin(), hull.begin() + static_cast<std::ptrdiff_t>(k - 1)));
}

// The whole size whose face draws `pixelSize`, and the scale that takes it there.
std::pair<int, double> wholeSizeOf(double pixelSize)
{
    // Written as a negation so that NaN gives size 1 too, like zero and negative sizes.
    if (!(pixelSize > 1))
        return { 1, 1.0 };
    // 10.4 gives 10 and scale 1.04; 2.5 rounds up to 3 with scale 0.833. The cap keeps the rounded
    // value within int.
    const int whole = static_cast<int>(std::lround(std::min(pixelSize, 1e6)));
    return { whole, std::min(pixelSize, 1e6) / whole };
}

} // namespace

void drawCentredIconGlyph(QPainter& canvas, char32_t codePoint, double pixelSize, const QColor& ink)
{
    const auto [whole, scale] = wholeSizeOf(pixelSize);
    const GlyphFace& face = glyphFace(codePoint, whole);
    canvas.save();
    // The box is centred on the origin, so scaling about the origin leaves the glyph's centre in
    // place.
    if (scale != 1.0)
        canvas.scale(scale, scale);
    canvas.setRenderHint(QPainter::TextAntialiasing);
    canvas.setFont(face.font);
    canvas.setPen(ink);
    canvas.drawText(face.box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, face.text);
    canvas.restore();
}

QPolygonF centredIconGlyphHull(char32_t codePoint, double pixelSize)
{
    const auto [whole, scale] = wholeSizeOf(pixelSize);
    GlyphFace& face = glyphFace(codePoint, whole);
    // The optional tells an unmeasured hull from an empty one, so a glyph without an outline is
    // also measured just once per kept face.
    if (!face.hull) {
        // The text sits on the box's first line, as drawText lays it out.
        QPainterPath outline;
        outline.addText(
            QPointF(face.box.left(), face.box.top() + face.ascent), face.font, face.text);
        // Flattened at 16 times the size, the outline's chords stray from its curves by a
        // thirty-second of a pixel at most.
        constexpr double fine = 16;
        std::vector<QPointF> points;
        for (const QPolygonF& polygon :
            outline.toSubpathPolygons(QTransform::fromScale(fine, fine)))
            for (const QPointF& p : polygon)
                points.push_back(p / fine);
        face.hull = convexHull(std::move(points));
    }
    return scale == 1.0 ? *face.hull : QTransform::fromScale(scale, scale).map(*face.hull);
}

std::size_t iconGlyphFaceCount()
{
    return static_cast<std::size_t>(glyphFaces().size());
}

} // namespace velmora
