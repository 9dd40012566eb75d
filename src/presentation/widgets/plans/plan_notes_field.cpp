/*
 * Keeps a text field exactly as high as its wrapped lines, within a limit. Edits, resizes and font
 * or style changes all lead to `fit`, which lays the text out at the viewport's width, counts
 * lines and fixes the height.
 */
#include "presentation/widgets/plans/plan_notes_field.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QFontMetrics>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace velmora {

PlanNotesField::PlanNotesField(int maxLines, QWidget* parent)
    : QTextEdit(parent)
    , m_maxLines(std::max(1, maxLines))
{
    setAcceptRichText(false);
    setLineWrapMode(QTextEdit::WidgetWidth);
    // The field's own padding insets the text, as a one-line field's does.
    document()->setDocumentMargin(2);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QObject::connect(document(), &QTextDocument::contentsChanged, this, [this] { fit(); });
    fit();
}

int PlanNotesField::shownLines() const
{
    const int line = QFontMetrics(font()).lineSpacing();
    const double chrome = 2 * document()->documentMargin() + 2 * frameWidth();
    return int(std::lround((height() - chrome) / line));
}

void PlanNotesField::resizeEvent(QResizeEvent* event)
{
    QTextEdit::resizeEvent(event);
    fit();
}

void PlanNotesField::changeEvent(QEvent* event)
{
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fit();
}

void PlanNotesField::fit()
{
    // The text laid out at the width the field shows it in.
    document()->setTextWidth(viewport()->width());
    const int line = QFontMetrics(font()).lineSpacing();
    const double margin = document()->documentMargin();
    const double text = document()->documentLayout()->documentSize().height() - 2 * margin;
    // The 0.01 absorbs rounding in the layout: 48.05 over lines of 16 is 3.003, which would
    // otherwise round up to 4.
    const int lines = std::clamp(int(std::ceil(text / line - 0.01)), 1, m_maxLines);
    const int height = int(std::ceil(lines * line + 2 * margin)) + 2 * frameWidth();
    // Fixing the height resizes the field, which calls `fit` again; this test ends that loop.
    if (height != this->height() || minimumHeight() != height)
        setFixedHeight(height);
}

} // namespace velmora
