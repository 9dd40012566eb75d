#include "presentation/widgets/kept_text_style.h"

#include <QPaintDevice>
#include <QPainter>

namespace velmora {

void KeptTextStyle::drawItemText(QPainter* painter, const QRect& rect, int flags,
    const QPalette& palette, bool enabled, const QString& text, QPalette::ColorRole textRole) const
{
    // Text is clipped to its rectangle; a turned or scaled painter draws it afresh.
    if (text.isEmpty() || rect.isEmpty() || (flags & Qt::TextDontClip)
        || painter->deviceTransform().type() > QTransform::TxTranslate) {
        QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, textRole);
        return;
    }
    // The picture's painter takes every property of the font as it is, none from the picture.
    QFont font = painter->font();
    font.setResolveMask(QFont::AllPropertiesResolved);
    const QPen pen = painter->pen();
    const QColor colour = textRole == QPalette::NoRole ? pen.color() : palette.color(textRole);
    const QByteArray look = lookKey(rect.width(), rect.height(), flags, enabled, text,
        int(textRole), colour, palette.color(QPalette::Disabled, textRole), pen.widthF(),
        font.key(), painter->layoutDirection(), int(painter->renderHints()));
    painter->save();
    painter->translate(rect.topLeft());
    m_drawing.paint(*painter, rect.size(), painter->device()->devicePixelRatioF(), look,
        [&](QPainter& picture) {
            picture.setFont(font);
            picture.setPen(pen);
            picture.setLayoutDirection(painter->layoutDirection());
            picture.setRenderHints(painter->renderHints());
            QProxyStyle::drawItemText(
                &picture, QRect(QPoint(), rect.size()), flags, palette, enabled, text, textRole);
        });
    painter->restore();
}

} // namespace velmora
