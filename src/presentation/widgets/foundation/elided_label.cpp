#include "presentation/widgets/foundation/elided_label.h"

#include <QEvent>

namespace velmora {

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent)
    : QLabel(parent)
    , m_full(text)
{
    setTextFormat(Qt::PlainText);
    setToolTip(text);
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    QLabel::setText(text);
}

QSize ElidedLabel::minimumSizeHint() const
{
    // Room for the ellipsis and a letter: the row decides the rest.
    const QSize hint = QLabel::minimumSizeHint();
    return { std::min(hint.width(), fontMetrics().horizontalAdvance(QStringLiteral("W…")) + 2),
        hint.height() };
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    elide();
    QLabel::resizeEvent(event);
}

void ElidedLabel::changeEvent(QEvent* event)
{
    // A new font (a style sheet applied, the text size changed) cuts at another place.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        elide();
    QLabel::changeEvent(event);
}

void ElidedLabel::elide()
{
    const QString shown = fontMetrics().elidedText(m_full, Qt::ElideRight, contentsRect().width());
    if (shown != text())
        QLabel::setText(shown);
}

} // namespace velmora
