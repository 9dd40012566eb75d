#include "presentation/widgets/kept_tool_button.h"

#include <QEvent>
#include <QPainter>
#include <QStyleOption>

namespace velmora {

namespace {

// A palette, font or style change reaches none of the look key's values.
bool restyles(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::PaletteChange:
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::LayoutDirectionChange:
        return true;
    default:
        return false;
    }
}

} // namespace

bool KeptToolButton::drawsStock(const QStyleOptionToolButton& option)
{
    // At rest a raised-on-hover text button draws only its label, as the common style does: the
    // label is kept. Hovered, pressed, checked or focused it shows a panel or a frame, and an
    // icon, arrow or menu draws more: the stock drawing then. (The style's whole drawing into a
    // picture would resolve the label's font against the picture's instead of the button's.)
    const QStyle::State state = option.state;
    const bool hovered = (state & QStyle::State_MouseOver) && (state & QStyle::State_Enabled);
    const bool atRest = (state & QStyle::State_AutoRaise) && !hovered
        && !(state & (QStyle::State_Sunken | QStyle::State_On | QStyle::State_HasFocus));
    const auto extras = QStyleOptionToolButton::Arrow | QStyleOptionToolButton::Menu
        | QStyleOptionToolButton::MenuButtonPopup | QStyleOptionToolButton::HasMenu;
    return !atRest || !option.icon.isNull() || (option.features & extras) || option.text.isEmpty()
        || option.toolButtonStyle == Qt::ToolButtonIconOnly;
}

void KeptToolButton::paintContent(QPainter& painter, double ratio)
{
    QStyleOptionToolButton option;
    initStyleOption(&option);
    const QStyle::State state = option.state;
    if (drawsStock(option)) {
        m_drawing.clear();
        paintStock(painter);
        return;
    }
    // Where the label lies follows the size, font and style alone, which the drawing follows.
    const QByteArray look
        = lookKey(int(state), option.text, option.palette.color(QPalette::ButtonText));
    m_drawing.paint(painter, size(), ratio, look, [&](QPainter& picture) {
        const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
        const QRect label
            = style()
                  ->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButton, this)
                  .adjusted(frame, frame, -frame, -frame);
        int flags = Qt::AlignCenter | Qt::TextShowMnemonic;
        if (!style()->styleHint(QStyle::SH_UnderlineShortcut, &option, this))
            flags |= Qt::TextHideMnemonic;
        takeWidgetLook(picture, *this);
        picture.setFont(option.font);
        style()->drawItemText(&picture, label, flags, option.palette, state & QStyle::State_Enabled,
            option.text, QPalette::ButtonText);
    });
}

void KeptToolButton::paintEvent(QPaintEvent* event)
{
    QStyleOptionToolButton option;
    initStyleOption(&option);
    if (drawsStock(option)) {
        QToolButton::paintEvent(event);
        return;
    }
    PaintedByParent::paintEvent(event);
}

void KeptToolButton::changeEvent(QEvent* event)
{
    if (restyles(event))
        m_drawing.clear();
    PaintedByParent::changeEvent(event);
}

} // namespace velmora
