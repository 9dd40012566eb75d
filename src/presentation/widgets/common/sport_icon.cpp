/*
 * Finds and draws the icon of a play's sport. The widget keeps only the id, the colours and the
 * size and looks the icon up at each paint, so its setters need only ask for a repaint and an
 * activity registered later appears with the next one.
 */
#include "presentation/widgets/common/sport_icon.h"

#include "activities/core/activity.h"
#include "activities/core/activity_registry.h"
#include "presentation/theme/theme_host.h"

#include <QPainter>

namespace velmora {

IconViewPtr sportIconView(const QString& activityId, int64_t color, double size)
{
    if (const auto activity = ActivityRegistry::instance().tryGet(activityId))
        return ActivityIconWidget::iconWidget(*activity, color, size);
    return std::make_shared<GlyphIconView>(MaterialIcons::sports(), size, color);
}

SportIcon::SportIcon(QString activityId, const QColor& color, int iconSize, QWidget* parent)
    : QWidget(parent)
    , m_activityId(std::move(activityId))
    , m_color(color)
    , m_iconSize(iconSize)
{
    setObjectName(QStringLiteral("sportIcon"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    resize(iconSize, iconSize);
}

void SportIcon::setActivityId(const QString& activityId)
{
    if (activityId == m_activityId)
        return;
    m_activityId = activityId;
    update();
}

void SportIcon::setGround(const QColor& ground)
{
    m_ground = ground;
    update();
}

void SportIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A default QColor is invalid, which stands for no badge. The badge is drawn first so that the
    // icon lies on top.
    if (m_ground.isValid()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_ground);
        painter.drawEllipse(QRectF(rect()));
    }
    // rgba() is unsigned, so the wider type keeps opaque colours positive.
    const IconViewPtr icon
        = sportIconView(m_activityId, static_cast<int64_t>(m_color.rgba()), m_iconSize);
    const QSizeF drawn = icon->size();
    // Centres by the size the icon reports: 24 in a widget of 40 is moved by 8 each way.
    painter.translate((width() - drawn.width()) / 2.0, (height() - drawn.height()) / 2.0);
    icon->paint(painter, IconContext { .brightness = currentTheme().scheme.brightness });
}

} // namespace velmora
