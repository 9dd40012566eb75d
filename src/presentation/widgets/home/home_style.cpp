#include "presentation/widgets/home/home_style.h"

#include "presentation/theme/theme_host.h"
#include "presentation/widgets/common/edge_fade_scroll_hint.h"
#include "presentation/widgets/tutorial/card_style.h"

#include <QPainter>
#include <QScrollArea>

namespace velmora {

void paintHomeCard(QPainter& painter, const QRectF& area)
{
    const AppTheme& theme = currentTheme();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = area.adjusted(1, 1, -1, -2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(card_style::faded(Qt::black, 0.08));
    painter.drawRoundedRect(card.translated(0, 2), 20, 20);
    painter.setBrush(theme.baseSurface);
    painter.setPen(QPen(card_style::faded(theme.scheme.outlineVariant, 0.6), 1));
    painter.drawRoundedRect(card, 20, 20);
}

QScrollArea* cardRowScrollArea(int height)
{
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedHeight(height);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

QWidget* fadedCardRow(QScrollArea* scroll, const QColor& background, double outset, QWidget* parent)
{
    auto* fade = new EdgeFadeScrollHint(scroll,
        { .color = background, .axis = Qt::Horizontal, .depth = 24, .outset = outset }, parent);
    fade->setFixedHeight(scroll->height());
    return fade;
}

} // namespace velmora
