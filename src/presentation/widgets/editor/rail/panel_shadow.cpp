/*
 * Draws a panel's shadow in a widget of its own, placed in a layer above the panel in the parent
 * chain, since a widget cannot paint outside its own rectangle. Changes to the panel seen by the
 * event filter, and new shadows or shapes, lead to follow, which fits this widget round the panel
 * and stacks it beneath. paintEvent then draws only the part outside the panel.
 */
#include "presentation/widgets/editor/rail/panel_shadow.h"

#include "presentation/widgets/editor/rail/panel_tones.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace velmora {

PanelShadow::PanelShadow(
    QWidget* panel, QWidget* layer, std::vector<EditorShadow> shadows, double radius)
    : QWidget(layer)
    , m_panel(panel)
    , m_shadows(std::move(shadows))
    , m_radius(radius)
{
    setObjectName(QStringLiteral("panel_shadow"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    if (panel)
        panel->installEventFilter(this);
    follow();
}

bool PanelShadow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_panel) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            follow();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PanelShadow::setShadows(std::vector<EditorShadow> shadows)
{
    if (shadows == m_shadows)
        return;
    m_shadows = std::move(shadows);
    follow();
    update();
}

void PanelShadow::setRadius(double radius)
{
    m_radius = radius;
    update();
}

void PanelShadow::setShape(std::function<QRectF()> shape)
{
    // The function is kept and called again on each follow, so whatever it captures must live as
    // long as this widget uses it.
    m_shape = std::move(shape);
    follow();
}

void PanelShadow::setOutline(std::function<QPainterPath()> outline)
{
    m_outline = std::move(outline);
    follow();
}

// Gives the casting shape in the layer's coordinates: the outline's bounds if set, else the shape,
// else the whole panel. mapTo requires the layer to be an ancestor of the panel.
QRectF PanelShadow::castRect() const
{
    if (!m_panel || !parentWidget())
        return {};
    const QRectF local = m_outline ? m_outline().boundingRect()
        : m_shape                  ? m_shape()
                                   : QRectF(m_panel->rect());
    return local.translated(m_panel->mapTo(parentWidget(), QPoint(0, 0)));
}

void PanelShadow::follow()
{
    const bool cast = m_panel && m_panel->isVisibleTo(parentWidget()) && !m_shadows.empty();
    const QRectF shape = castRect();
    if (!cast || shape.isEmpty()) {
        hide();
        return;
    }
    const QMarginsF reach = shadowReach(m_shadows);
    const QRect area = shape.marginsAdded(reach).toAlignedRect();
    if (geometry() != area)
        setGeometry(area);
    update();
    show();
    // stackUnder works only between siblings, so for a nested panel the loop climbs to the
    // ancestor that is the layer's direct child.
    stackUnder(m_panel->parentWidget() == parentWidget() ? m_panel.data() : [&] {
        QWidget* under = m_panel;
        while (under->parentWidget() && under->parentWidget() != parentWidget())
            under = under->parentWidget();
        return under;
    }());
}

void PanelShadow::paintEvent(QPaintEvent*)
{
    if (!m_panel)
        return;
    QPainterPath panel;
    if (m_outline) {
        // From the panel's coordinates to this widget's: a panel at x = 100 under a shadow widget
        // at x = 80 is drawn from 20.
        panel = m_outline().translated(m_panel->mapTo(parentWidget(), QPoint(0, 0)) - pos());
    } else {
        panel.addRoundedRect(castRect().translated(-QPointF(pos())), m_radius, m_radius);
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Only round the panel: panels over the canvas are translucent, and a shadow beneath one
    // would darken its own colour.
    QPainterPath outside;
    outside.addRect(QRectF(rect()));
    painter.setClipPath(outside.subtracted(panel));
    paintPanelShadow(painter, panel, m_shadows);
}

} // namespace velmora
