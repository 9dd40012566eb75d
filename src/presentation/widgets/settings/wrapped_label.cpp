#include "presentation/widgets/settings/wrapped_label.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QStyle>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>
#include <utility>
#include <vector>

namespace velmora {

namespace {

// A font's key, kept for the few fonts labels use: making one formats a dozen numbers, and a
// page asked it twice for every label it showed.
QString fontKey(const QFont& font)
{
    // Never destroyed: fonts let go after the application object has gone would reach its
    // font cache.
    static auto* known = new std::vector<std::pair<QFont, QString>>();
    for (const auto& [each, key] : *known) {
        if (each == font)
            return key;
    }
    if (known->size() >= 16)
        known->clear();
    known->emplace_back(font, font.key());
    return known->back().second;
}

// The height a label gives one line of plain text in `metrics`' font, kept per font and
// resolution.
int oneLineHeight(const QFontMetrics& metrics, const QFont& font, int dpi)
{
    static QHash<QString, int> heights;
    const QString key = fontKey(font) + QLatin1Char('@') + QString::number(dpi);
    const auto found = heights.constFind(key);
    if (found != heights.constEnd())
        return *found;
    const int height
        = metrics
              .boundingRect(0, 0, 2000, 2000, Qt::AlignLeft | Qt::TextWordWrap, QStringLiteral("x"))
              .height();
    heights.insert(key, height);
    return height;
}

// One line of Latin text without breaks or tabs: laid out in the font's own line height.
bool isPlainLatinLine(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c.unicode() >= 0x250 || c == QLatin1Char('\n') || c == QLatin1Char('\t')
            || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return false;
    }
    return true;
}

// What one text in one font measures, kept for every label that shows it: a page made anew
// (a visit, a change of theme or language) measures its texts again otherwise.
struct MeasuredText {
    qreal width = 0;
    qreal tall = -1; // -1 until measured
    qreal slack = 0;
    bool oneWord = false;
    QHash<qreal, QSize> wrapped; // by line width
};

QHash<QString, MeasuredText>& measuredTexts()
{
    static QHash<QString, MeasuredText> kept;
    // Enough for the texts of a few pages in two fonts; starts afresh beyond that.
    if (kept.size() > 2000)
        kept.clear();
    return kept;
}

} // namespace

WrappedLabel::WrappedLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    setWordWrap(true);
}

WrappedLabel::~WrappedLabel() = default;

void WrappedLabel::setTextColour(const QColor& colour)
{
    m_colour = colour;
    update();
}

void WrappedLabel::paintEvent(QPaintEvent* event)
{
    if (!m_colour.isValid() || !isEnabled() || textFormat() == Qt::RichText
        || (textFormat() == Qt::AutoText && Qt::mightBeRichText(text()))
        || (textInteractionFlags()
            & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable))
        || text().isEmpty()) {
        QLabel::paintEvent(event);
        return;
    }
    // What a stock label draws for plain text, in the label's own colour.
    QPainter painter(this);
    drawFrame(&painter);
    QRect room = contentsRect();
    room.adjust(margin(), margin(), -margin(), -margin());
    const Qt::LayoutDirection direction
        = text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    const int flags = int(QStyle::visualAlignment(direction, alignment()))
        | (wordWrap() ? int(Qt::TextWordWrap) : 0)
        | (direction == Qt::LeftToRight ? Qt::TextForceLeftToRight : Qt::TextForceRightToLeft);
    painter.setPen(m_colour);
    painter.setFont(font());
    painter.drawText(room, flags, text());
}

void WrappedLabel::follow() const
{
    const QMargins margins = contentsMargins() + QMargins(margin(), margin(), margin(), margin());
    if (text() == m_text && font() == m_font && margins == m_margins && wordWrap() == m_wrap
        && alignment() == m_alignment)
        return;
    m_text = text();
    m_font = font();
    m_margins = margins;
    m_wrap = wordWrap();
    m_alignment = alignment();
    m_known.fill({});
    m_lineWidth = -1;
    m_lineHeight = 0;
    m_lineTall = -1;
    m_latinLine = isPlainLatinLine(m_text) && !Qt::mightBeRichText(m_text);
    m_hint = QSize();
}

bool WrappedLabel::measuresItself() const
{
    // What QLabel measures through one text layout at the left edge; anything else (rich text,
    // a text control, a mnemonic, indents, frames, right or bottom alignment) is left to it.
    return m_latinLine && textFormat() != Qt::RichText && margin() == 0 && indent() <= 0
        && frameWidth() == 0 && !buddy()
        && !(textInteractionFlags()
            & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable))
        && !(alignment() & (Qt::AlignRight | Qt::AlignJustify | Qt::AlignBottom));
}

// The text on one line, shaped once: its width, its height and how far a line must be
// wider than it for the text to stay on one line there.
void WrappedLabel::measureLine() const
{
    if (m_lineTall >= 0)
        return;
    m_measureKey = m_text + QChar(0x1f) + fontKey(m_font) + QLatin1Char('@')
        + QString::number(logicalDpiY());
    MeasuredText& measured = measuredTexts()[m_measureKey];
    if (measured.tall < 0) {
        const auto layout = laidOut(0x01000000);
        const QTextLine line = layout->lineAt(0);
        measured.width = line.naturalTextWidth();
        measured.tall = line.ascent() + line.descent();
        // A line breaks where a glyph's overhang past its advance would not fit.
        measured.slack = 1 - std::min<qreal>(0, QFontMetricsF(m_font).minRightBearing());
        QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, m_text);
        const qsizetype first = breaks.toNextBoundary();
        measured.oneWord = first == -1 || first == m_text.size();
    }
    m_lineWidth = measured.width;
    m_lineTall = measured.tall;
    m_lineSlack = measured.slack;
    m_oneWord = measured.oneWord;
}

// The text laid out in lines `lineWidth` wide at the left edge, as QFontMetrics::boundingRect
// lays it out.
std::unique_ptr<QTextLayout> WrappedLabel::laidOut(qreal lineWidth) const
{
    auto layout = std::make_unique<QTextLayout>(m_text, m_font);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    const qreal leading = QFontMetricsF(m_font).leading();
    qreal height = -leading;
    layout->beginLayout();
    for (;;) {
        QTextLine line = layout->createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(lineWidth);
        height = std::ceil(height + leading);
        line.setPosition(QPointF(0, height));
        height += line.ascent() + line.descent();
    }
    layout->endLayout();
    return layout;
}

// The box QFontMetrics::boundingRect gives the text in lines `lineWidth` wide: lines on whole
// pixels below each other, as wide as the widest. A text that fits on one line is not laid out
// again.
QSize WrappedLabel::textExtent(qreal lineWidth) const
{
    measureLine();
    // A word wrap never breaks a single word, and a text that fits stays on one line.
    if (!m_wrap || m_oneWord || m_lineWidth + m_lineSlack <= lineWidth)
        return QRectF(0, 0, m_lineWidth, m_lineTall).toAlignedRect().size();
    auto& wrapped = measuredTexts()[m_measureKey].wrapped;
    const auto known = wrapped.constFind(lineWidth);
    if (known != wrapped.constEnd())
        return *known;
    const auto layout = laidOut(lineWidth);
    qreal width = 0;
    qreal height = 0;
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        width = std::max(width, line.naturalTextWidth());
        height = line.y() + line.ascent() + line.descent();
    }
    const QSize extent = QRectF(0, 0, width, height).toAlignedRect().size();
    wrapped.insert(lineWidth, extent);
    return extent;
}

// QLabel's size of plain text at `width` (-1: the width it would pick itself).
QSize WrappedLabel::sizeForWidth(int width) const
{
    if (minimumWidth() > 0)
        width = std::max(width, minimumWidth());
    const QMargins inside = contentsMargins();
    const QSize around(inside.left() + inside.right(), inside.top() + inside.bottom());
    const QFontMetrics metrics = fontMetrics();
    const bool wrap = wordWrap();
    const bool tryWidth = width < 0 && wrap;
    if (tryWidth)
        width = std::min(metrics.averageCharWidth() * 80, maximumSize().width());
    else if (width < 0)
        width = 2000;
    width -= around.width();
    const auto extent = [&](int lineWidth) {
        return textExtent(wrap ? qreal(std::max(lineWidth, 0)) : qreal(0x01000000));
    };
    QSize box = extent(width);
    // Narrower tries for a text that would otherwise stretch into one long line.
    if (tryWidth && box.height() < 4 * metrics.lineSpacing() && box.width() > width / 2)
        box = extent(width / 2);
    if (tryWidth && box.height() < 2 * metrics.lineSpacing() && box.width() > width / 4)
        box = extent(width / 4);
    return (box + around).expandedTo(minimumSize());
}

bool WrappedLabel::measureHints() const
{
    ensurePolished();
    follow();
    if (!measuresItself())
        return false;
    if (!m_hint.isValid() || m_hintsMinimum != minimumSize()
        || m_hintsMaximumWidth != maximumWidth()) {
        m_hint = sizeForWidth(-1);
        // As QLabel: as high as one line (or the hint), as wide as the widest word.
        m_minimumHint = QSize(sizeForWidth(0).width(),
            std::min(sizeForWidth(QWIDGETSIZE_MAX).height(), m_hint.height()));
        m_hintsMinimum = minimumSize();
        m_hintsMaximumWidth = maximumWidth();
    }
    return true;
}

QSize WrappedLabel::minimumSizeHint() const
{
    return measureHints() ? m_minimumHint : QLabel::minimumSizeHint();
}

QSize WrappedLabel::sizeHint() const
{
    return measureHints() ? m_hint : QLabel::sizeHint();
}

int WrappedLabel::heightForWidth(int width) const
{
    follow();
    // Most texts fit on one line at the width asked: their height is one line's, found without
    // laying the text out at every width a layout tries.
    if (wordWrap() && m_latinLine && textFormat() != Qt::RichText && margin() == 0 && indent() <= 0
        && frameWidth() == 0 && !buddy() && minimumHeight() == 0) {
        if (measuresItself())
            measureLine();
        else if (m_lineWidth < 0)
            m_lineWidth = QFontMetricsF(m_font, this).horizontalAdvance(m_text);
        if (m_lineHeight <= 0)
            m_lineHeight = oneLineHeight(fontMetrics(), m_font, logicalDpiY());
        const QMargins inside = contentsMargins();
        if (m_lineWidth + 1 <= width - inside.left() - inside.right())
            return m_lineHeight + inside.top() + inside.bottom();
    }
    for (const Known& known : m_known) {
        if (known.width == width)
            return known.height;
    }
    const int height
        = measuresItself() ? sizeForWidth(width).height() : QLabel::heightForWidth(width);
    m_known[m_next] = { width, height };
    m_next = (m_next + 1) % m_known.size();
    return height;
}

} // namespace velmora
