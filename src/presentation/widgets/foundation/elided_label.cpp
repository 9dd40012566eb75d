#include "presentation/widgets/foundation/elided_label.h"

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

} // namespace velmora
