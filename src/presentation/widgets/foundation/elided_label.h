#pragma once

#include "presentation/widgets/foundation/one_line_label.h"

namespace velmora {

// One line of outside text (a name) cut with an ellipsis to the width it is given, the whole
// text in its tooltip and accessible name. It takes the room its row leaves and never widens the
// row beyond it. UI thread.
class ElidedLabel : public OneLineLabel {
public:
    ElidedLabel(const QString& text, QWidget* parent);

    QSize minimumSizeHint() const override;
};

// An elided label that asks for the room of its whole text, whatever it shows now: for a
// wrapping line or a row that gives each item its hint, where the cut text's hint would keep it
// cut once room is there.
class ElidedTitle final : public ElidedLabel {
public:
    using ElidedLabel::ElidedLabel;

    QSize sizeHint() const override;
};

} // namespace velmora
