#pragma once

#include <QColor>
#include <QGlyphRun>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace velmora {

// How a text is shaped: size in pixels, numeric weight (100 to 900), optional letter spacing in
// pixels and optional line height as a multiple of the size.
struct TextStyle {
    double fontSize = 14.0;
    int fontWeight = 700;
    std::optional<double> letterSpacing {};
    std::optional<double> lineHeight {};
};

// A text laid out once: lines broken at the maximum width (unbounded when absent), each line
// centred in the block, left to right. Painting reuses the shaped glyphs, so a block is cheap to
// draw again; it is independent of the device it is painted on. Immutable; UI thread.
class TextBlock {
public:
    static std::shared_ptr<const TextBlock> layOut(
        const QString& text, const TextStyle& style, std::optional<double> maxWidth = {});

    double width() const { return m_size.width(); }
    double height() const { return m_size.height(); }
    QSizeF size() const { return m_size; }
    const QString& text() const { return m_text; }
    // The boxes of the laid-out lines, relative to the block's top-left corner.
    const std::vector<QRectF>& lineRects() const { return m_lineRects; }
    // The box of the glyphs' outlines, relative to the top-left corner (null when there are no
    // glyphs): ink may reach past the line boxes (accents, overhangs, stacked marks).
    QRectF glyphBounds() const { return m_outline.controlPointRect(); }

    // Draws the glyphs with their top-left corner at `topLeft`.
    void paint(QPainter& painter, QPointF topLeft, const QColor& ink) const;
    // Strokes the glyph outlines (round joins): a halo that keeps text legible on any ground.
    void paintHalo(QPainter& painter, QPointF topLeft, const QColor& color, double width) const;
    // Fills each line's box behind the text.
    void paintLineBackground(QPainter& painter, QPointF topLeft, const QColor& color) const;

private:
    QString m_text;
    QSizeF m_size;
    std::vector<QGlyphRun> m_runs; // positions relative to the top-left corner
    std::vector<QRectF> m_lineRects;
    QPainterPath m_outline;
};

using TextBlockPtr = std::shared_ptr<const TextBlock>;

} // namespace velmora
