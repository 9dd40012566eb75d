#pragma once

#include "presentation/widgets/kept_drawing.h"

#include <QProxyStyle>

namespace velmora {

// The application's style for one widget whose item text (a label's text) is kept as pixels
// between paints: the editor's rail is painted with the whole window on every playback step,
// and laying its section titles out again each time costs more than the rest of their paint. The
// text is drawn exactly as the style draws it, from the same palette, which a style sheet sets
// at paint time. Owned by its widget (`widget->setStyle(new KeptTextStyle)`, with the widget as
// the style's parent). UI thread.
class KeptTextStyle : public QProxyStyle {
public:
    KeptTextStyle() = default;

    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette,
        bool enabled, const QString& text,
        QPalette::ColorRole textRole = QPalette::NoRole) const override;

private:
    mutable KeptDrawing m_drawing;
};

} // namespace velmora
