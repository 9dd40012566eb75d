#include "presentation/widgets/foundation/contrast_card.h"

#include "presentation/theme/theme_card.h"
#include "presentation/theme/theme_host.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <algorithm>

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

// Keeps a style-sheet card's shadow in step with the theme.
class ContrastCardLift final : public QObject {
public:
    explicit ContrastCardLift(QWidget* card)
        : QObject(card)
        , m_card(card)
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
            m_shadow = new QGraphicsDropShadowEffect;
            m_shadow->setColor(QColor(0, 0, 0, 70));
            m_card->setGraphicsEffect(m_shadow);
        }
        // As soft and as low as a painted theme card's shadow of the same elevation.
        const double elevation = theme.controls.cardElevation;
        m_shadow->setBlurRadius(elevation * 1.5);
        m_shadow->setOffset(0, elevation / 4);
    }

    QPointer<QWidget> m_card;
    QPointer<QGraphicsDropShadowEffect> m_shadow;
    Subscription m_theme;
};

} // namespace

void raiseContrastCard(QWidget* card)
{
    if (card
        && !card->findChild<QObject*>(
            QStringLiteral("contrastCardLift"), Qt::FindDirectChildrenOnly))
        new ContrastCardLift(card);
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
