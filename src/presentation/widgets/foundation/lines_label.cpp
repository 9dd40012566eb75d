/*
 * Breaks a text into at most a set number of lines and paints them itself, while QLabel keeps the
 * whole text. relayout stores the broken lines with the width and font they were made for;
 * resizes, font or style changes and new texts lead back to it. The size, text and paint methods
 * first call adoptLabelText, so a text set on the base class is laid out before it is measured,
 * returned or drawn.
 */
#include "presentation/widgets/foundation/lines_label.h"

#include "presentation/widgets/foundation/elided_lines.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace velmora {

namespace {

constexpr int kLinesLeastWidth = 40;

} // namespace

LinesLabel::LinesLabel(int maxLines, const QString& text, QWidget* parent)
    : QLabel(parent)
    , m_maxLines(std::max(1, maxLines))
{
    setTextFormat(Qt::PlainText);
    // The lines are broken here, never again by the label.
    setWordWrap(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setMinimumWidth(kLinesLeastWidth);
    // Ignored makes layouts disregard the hint's width; the height comes from heightForWidth.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setFullText(text);
}

void LinesLabel::setFullText(const QString& text)
{
    m_full = text;
    // No real room is negative, so -1 gets past the early return in relayout even when width and
    // font are unchanged.
    m_laidFor = -1;
    // m_full is already set at this point, so a size query during setText finds both texts equal
    // and adoptLabelText does nothing.
    setText(text);
    relayout();
}

void LinesLabel::setMaxLines(int maxLines)
{
    if (std::max(1, maxLines) == m_maxLines)
        return;
    m_maxLines = std::max(1, maxLines);
    m_laidFor = -1;
    relayout();
}

const QString& LinesLabel::fullText() const
{
    adoptLabelText();
    return m_full;
}

void LinesLabel::adoptLabelText() const
{
    if (text() == m_full)
        return;
    // QLabel::setText is not virtual; its text is ours to lay out, as setFullText would have.
    auto* self = const_cast<LinesLabel*>(this);
    self->m_full = text();
    self->m_laidFor = -1;
    self->relayout();
}

int LinesLabel::heightOf(int lines) const
{
    const QMargins margins = contentsMargins();
    // Counts at least one line, so an empty text keeps a line's height. With a line spacing of 18
    // and margins of 2 above and below, three lines take 58.
    return std::max(1, lines) * QFontMetrics(font()).lineSpacing() + margins.top()
        + margins.bottom();
}

int LinesLabel::heightForWidth(int width) const
{
    adoptLabelText();
    const QMargins margins = contentsMargins();
    const int room = std::max(kLinesLeastWidth, width - margins.left() - margins.right());
    // Wraps for the asked width without touching m_lines, since a layout may try widths the label
    // never gets.
    return heightOf(int(wrappedLines(m_full, font(), room, m_maxLines).size()));
}

QSize LinesLabel::sizeHint() const
{
    adoptLabelText();
    return { kLinesLeastWidth, heightOf(int(m_lines.size())) };
}

QSize LinesLabel::minimumSizeHint() const
{
    return sizeHint();
}

void LinesLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    relayout();
}

void LinesLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // A style change can leave width and font as they were, and relayout would then return
        // early.
        m_laidFor = -1;
        relayout();
    }
}

QStringList LinesLabel::shownLines() const
{
    adoptLabelText();
    // Laid out afresh: a label not shown yet has not heard of its last resize.
    return wrappedLines(
        m_full, font(), std::max(minimumWidth(), contentsRect().width()), m_maxLines);
}

void LinesLabel::paintEvent(QPaintEvent*)
{
    adoptLabelText();
    // The lines as laid out, in the label's colours (its palette or style sheet).
    QPainter painter(this);
    painter.setFont(font());
    const QRect area = contentsRect();
    const int spacing = QFontMetrics(font()).lineSpacing();
    // Only the horizontal part is taken from the label; vertically each line sits at the top of
    // its own strip, one line spacing high.
    const Qt::Alignment across = alignment() & Qt::AlignHorizontal_Mask;
    int y = area.top();
    for (const QString& line : m_lines) {
        style()->drawItemText(&painter, QRect(area.left(), y, area.width(), spacing),
            int(across | Qt::AlignTop | Qt::TextSingleLine), palette(), isEnabled(), line,
            foregroundRole());
        y += spacing;
    }
}

void LinesLabel::relayout()
{
    const int room = std::max(minimumWidth(), contentsRect().width());
    // A resize in height alone stops here, without wrapping the text again.
    if (room == m_laidFor && font() == m_laidFont)
        return;
    m_laidFor = room;
    m_laidFont = font();
    const QStringList lines = wrappedLines(m_full, m_laidFont, room, m_maxLines);
    // A new width that still gives, say, three lines repaints but asks the parent layout for
    // nothing.
    const bool heightChanged = lines.size() != m_lines.size();
    m_lines = lines;
    update();
    const bool cut = !lines.isEmpty() && lines.back().endsWith(QChar(0x2026))
        && !m_full.endsWith(QChar(0x2026));
    setToolTip(cut ? m_full : QString());
    if (heightChanged)
        updateGeometry();
}

LinesLabel* linesLabelLike(QLabel* styled, int maxLines)
{
    auto* label = new LinesLabel(maxLines, QString(), styled->parentWidget());
    label->setObjectName(styled->objectName());
    label->setFont(styled->font());
    label->setPalette(styled->palette());
    label->setStyleSheet(styled->styleSheet());
    label->setForegroundRole(styled->foregroundRole());
    label->setAccessibleName(styled->accessibleName());
    label->setAttribute(
        Qt::WA_TransparentForMouseEvents, styled->testAttribute(Qt::WA_TransparentForMouseEvents));
    // Set after the font and style sheet, so the text is wrapped in its final look. `styled` is
    // read up to here and deleted next, so callers must go on with the returned label.
    label->setFullText(styled->text());
    delete styled;
    return label;
}

} // namespace velmora
