/*
 * Works out which part of the canvas view the chrome leaves free, and publishes the viewport as
 * its size and chrome arrive, in either order.
 */
#include "domain/editor/editor_viewport.h"

namespace velmora {

QRectF EditorViewport::clear() const
{
    const QRectF view(QPointF(), size);
    const QRectF deflated = view.adjusted(chrome.left, chrome.top, -chrome.right, -chrome.bottom);
    // A view 300 wide with 220 covered would leave 80, under 96, so the chrome is disregarded.
    if (deflated.width() < minimumClearSide || deflated.height() < minimumClearSide)
        return view;
    return deflated;
}

QPointF EditorViewport::clearShift() const
{
    // Chrome of 100 on the left alone gives a shift of (50, 0).
    return clear().center() - QRectF(QPointF(), size).center();
}

void CurrentEditorViewport::setSize(QSizeF size)
{
    setState(EditorViewport { size, m_chrome });
}

void CurrentEditorViewport::setChrome(const EdgeInsets& chrome)
{
    // Stored even when no viewport exists yet, so that a later setSize() picks it up.
    m_chrome = chrome;
    const auto& current = state();
    if (current && !(current->chrome == chrome))
        setState(current->copyWith(chrome));
}

} // namespace velmora
