#include "activities/core/icon_glyph_painter.h"

#include "activities/core/icon_glyph.h"

#include <QCache>
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace velmora {

namespace {

struct GlyphFace {
    QFont font;
    QString text;
    QRectF box; // the advance box, centred on the origin
};

QCache<quint64, GlyphFace>& glyphFaces()
{
    static QCache<quint64, GlyphFace> faces(static_cast<qsizetype>(iconGlyphFaceCapacity));
    return faces;
}

const GlyphFace& glyphFace(char32_t codePoint, int pixelSize)
{
    const quint64 key = (static_cast<quint64>(codePoint) << 32) | static_cast<quint32>(pixelSize);
    QCache<quint64, GlyphFace>& faces = glyphFaces();
    if (const GlyphFace* face = faces.object(key))
        return *face;
    auto* face = new GlyphFace;
    face->font = QFont(QString::fromLatin1(materialIconFontFamily));
    face->font.setPixelSize(pixelSize);
    face->text = QString::fromUcs4(&codePoint, 1);
    const QFontMetricsF metrics(face->font);
    const double width = metrics.horizontalAdvance(face->text);
    const double height = metrics.height();
    face->box = QRectF(-width / 2, -height / 2, width, height);
    faces.insert(key, face); // a cost of 1 always fits, so the cache keeps it
    return *face;
}

} // namespace

void drawCentredIconGlyph(QPainter& canvas, char32_t codePoint, int pixelSize, const QColor& ink)
{
    const GlyphFace& face = glyphFace(codePoint, std::max(1, pixelSize));
    canvas.save();
    canvas.setRenderHint(QPainter::TextAntialiasing);
    canvas.setFont(face.font);
    canvas.setPen(ink);
    canvas.drawText(face.box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, face.text);
    canvas.restore();
}

std::size_t iconGlyphFaceCount()
{
    return static_cast<std::size_t>(glyphFaces().size());
}

} // namespace velmora
