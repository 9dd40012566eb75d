#include "presentation/widgets/foundation/elided_label.h"

#include "presentation/widgets/foundation/elided_lines.h"

namespace velmora {

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent)
    : OneLineLabel(text, parent)
{
    setAccessibleName(text);
    // A name takes what its row leaves, down to its hint below.
    setMinimumWidth(0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QSize ElidedLabel::minimumSizeHint() const
{
    // Room for the ellipsis and a letter: the row decides the rest.
    const QSize hint = QLabel::minimumSizeHint();
    return { std::min(hint.width(), fontMetrics().horizontalAdvance(QStringLiteral("W…")) + 2),
        hint.height() };
}

QSize ElidedTitle::sizeHint() const
{
    const QMargins margins = contentsMargins();
    const int width = fontMetrics().horizontalAdvance(oneLine(fullText())) + 2 * margin()
        + margins.left() + margins.right() + 1;
    return { width, ElidedLabel::sizeHint().height() };
}

} // namespace velmora
