#include "presentation/widgets/foundation/contrast_card.h"

#include "presentation/theme/theme_card.h"
#include "presentation/theme/theme_host.h"

#include <QGraphicsEffect>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace velmora {

bool paintContrastCard(QPainter& painter, const QRectF& rect, const QColor& fill, double radius,
    std::optional<QColor> outline)
{
    const AppTheme& theme = currentTheme();
    if (!theme.controls.cardBorder)
        return false;
    // On whole pixels, so that the 1 px outline is one sharp line.
    const QRectF face = QRectF(rect.toAlignedRect());
    const int room = themeCardShadowRoom(theme);
    paintThemeCard(painter, face.adjusted(room, 0, -room, -room), theme, fill, radius, 0, outline);
    return true;
}

namespace {

// The theme card's shadow round a style-sheet card: the rings a painted card casts, kept off the
// card's face, so that a see-through card stays clear and its children cast none.
class ContrastCardShadow final : public QGraphicsEffect {
public:
    explicit ContrastCardShadow(double radius)
        : m_radius(radius)
    {
        setObjectName(QStringLiteral("contrastCardShadow"));
    }
    void setElevation(double elevation)
    {
        if (elevation == m_elevation)
            return;
        m_elevation = elevation;
        updateBoundingRect();
        update();
    }
    QRectF boundingRectFor(const QRectF& rect) const override
    {
        const double reach = std::ceil(std::min(m_elevation, 12.0) / 2 * 0.8) + 1;
        return rect.adjusted(-reach, -reach, reach, reach);
    }

protected:
    void draw(QPainter* painter) override
    {
        const QRectF face = sourceBoundingRect(Qt::LogicalCoordinates);
        QPainterPath around;
        around.addRect(boundingRectFor(face));
        QPainterPath inside;
        inside.addRoundedRect(face, m_radius, m_radius);
        painter->save();
        painter->setClipPath(around.subtracted(inside), Qt::IntersectClip);
        paintPanelShadow(*painter, face, m_radius, m_elevation);
        painter->restore();
        drawSource(painter);
    }

private:
    double m_radius;
    double m_elevation = 0;
};

// Keeps a style-sheet card's shadow in step with the theme.
class ContrastCardLift final : public QObject {
public:
    ContrastCardLift(QWidget* card, double radius)
        : QObject(card)
        , m_card(card)
        , m_radius(radius)
    {
        setObjectName(QStringLiteral("contrastCardLift"));
        m_theme = ThemeHost::instance().addListener([this] { apply(); });
        apply();
    }

private:
    void apply()
    {
        if (!m_card)
            return;
        const AppTheme& theme = currentTheme();
        // A card's own effect comes first.
        if (m_card->graphicsEffect() && m_card->graphicsEffect() != m_shadow.data())
            return;
        if (!theme.controls.cardBorder) {
            if (m_shadow)
                m_card->setGraphicsEffect(nullptr);
            return;
        }
        if (!m_shadow) {
            m_shadow = new ContrastCardShadow(m_radius);
            m_card->setGraphicsEffect(m_shadow);
        }
        m_shadow->setElevation(theme.controls.cardElevation);
    }

    QPointer<QWidget> m_card;
    double m_radius;
    QPointer<ContrastCardShadow> m_shadow;
    Subscription m_theme;
};

} // namespace

void raiseContrastCard(QWidget* card, double radius)
{
    if (card
        && !card->findChild<QObject*>(
            QStringLiteral("contrastCardLift"), Qt::FindDirectChildrenOnly))
        new ContrastCardLift(card, radius);
}

QString cardBorderRule()
{
    const std::optional<QColor> border = currentTheme().controls.cardBorder;
    return border ? QStringLiteral(" border: 1px solid %1;").arg(border->name(QColor::HexArgb))
                  : QString();
}

int dividerThickness()
{
    return std::max(1, static_cast<int>(currentTheme().controls.dividerThickness));
}

} // namespace velmora
