#include "domain/editor/text_block.h"

#include <QFont>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

Q_GUI_EXPORT int qt_defaultDpiY();

namespace velmora {

namespace {

// The point size that gives `pixels` at the toolkit's default resolution: a QFont pixel size
// is an integer, a point size is not. (A layout on a paint device of its own would take the
// resolution from it, but drops the letter spacing.)
double pointSizeFor(double pixels)
{
    return pixels * 72.0 / qt_defaultDpiY();
}

constexpr double unboundedWidth = 1.0e6;

// Whether a font draws its glyphs from colour bitmaps or layers (emoji). Asking such a font for
// a glyph's outline leaves the shared font engine drawing that glyph blank from then on, in
// every text of the process; those glyphs have no outline to give anyway. Known per face: the
// bitmap tables are large to read.
bool isColourFont(const QRawFont& raw)
{
    static QHash<QString, bool> known;
    const QString face = raw.familyName() + u'\n' + raw.styleName();
    const auto found = known.constFind(face);
    if (found != known.constEnd())
        return *found;
    bool colour = false;
    for (const char* table : { "COLR", "CBLC", "sbix", "SVG " })
        colour = colour || !raw.fontTable(table).isEmpty();
    known.insert(face, colour);
    return colour;
}

} // namespace

std::shared_ptr<const TextBlock> TextBlock::layOut(
    const QString& text, const TextStyle& style, std::optional<double> maxWidth)
{
    auto block = std::make_shared<TextBlock>();
    block->m_text = text;
    const double size = std::isfinite(style.fontSize) && style.fontSize > 0 ? style.fontSize : 0.01;
    QFont font = QGuiApplication::font();
    font.setPointSizeF(pointSizeFor(size));
    font.setWeight(static_cast<QFont::Weight>(std::clamp(style.fontWeight, 1, 1000)));
    font.setKerning(true);
    if (style.letterSpacing && std::isfinite(*style.letterSpacing))
        font.setLetterSpacing(QFont::AbsoluteSpacing, *style.letterSpacing);

    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    const double lineWidth
        = maxWidth && std::isfinite(*maxWidth) ? std::max(*maxWidth, 0.0) : unboundedWidth;
    const double fixedLineHeight
        = style.lineHeight && std::isfinite(*style.lineHeight) && *style.lineHeight > 0
        ? *style.lineHeight * size
        : 0.0;
    std::vector<QTextLine> lines;
    double y = 0.0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(lineWidth);
        const double natural = line.height();
        const double boxHeight = fixedLineHeight > 0 ? fixedLineHeight : natural;
        line.setPosition(QPointF(0, y + (boxHeight - natural) / 2));
        block->m_lineRects.emplace_back(0, y, line.naturalTextWidth(), boxHeight);
        y += boxHeight;
        lines.push_back(line);
    }
    layout.endLayout();
    double width = 0.0;
    for (const QRectF& r : block->m_lineRects)
        width = std::max(width, r.width());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        QRectF& r = block->m_lineRects[i];
        const double dx = (width - r.width()) / 2;
        lines[i].setPosition(lines[i].position() + QPointF(dx, 0));
        r.moveLeft(dx);
    }
    block->m_size = QSizeF(width, y);
    const QList<QGlyphRun> runs = layout.glyphRuns();
    block->m_runs.assign(runs.begin(), runs.end());
    for (const QGlyphRun& run : block->m_runs) {
        const QRawFont raw = run.rawFont();
        if (isColourFont(raw))
            continue;
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < indexes.size() && i < positions.size(); ++i)
            block->m_outline.addPath(raw.pathForGlyph(indexes[i]).translated(positions[i]));
    }
    return block;
}

void TextBlock::paint(QPainter& painter, QPointF topLeft, const QColor& ink) const
{
    if (m_runs.empty())
        return;
    painter.save();
    painter.setPen(ink);
    for (const QGlyphRun& run : m_runs)
        painter.drawGlyphRun(topLeft, run);
    painter.restore();
}

void TextBlock::paintHalo(
    QPainter& painter, QPointF topLeft, const QColor& color, double width) const
{
    if (m_outline.isEmpty() || !(width > 0))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(m_outline.translated(topLeft));
    painter.restore();
}

void TextBlock::paintLineBackground(QPainter& painter, QPointF topLeft, const QColor& color) const
{
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    for (const QRectF& r : m_lineRects)
        painter.drawRect(r.translated(topLeft));
    painter.restore();
}

} // namespace velmora
