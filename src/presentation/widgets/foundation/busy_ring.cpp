#include "presentation/widgets/foundation/busy_ring.h"

#include "presentation/theme/theme_host.h"

#include <QAbstractButton>
#include <QEvent>
#include <QPainter>
#include <QPixmap>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

bool ringMotionReduced()
{
    return ThemeContext::motion(currentTheme()).reduced;
}

constexpr const char* busyRingName = "busyButtonRing";

// Keeps a busy button's ring in the button's middle, or where the button draws its icon
// (centred with the label, the style's 4 px between them), as the button is laid out again.
class RingCentre final : public QObject {
public:
    RingCentre(QAbstractButton* button, BusyRing* ring, bool atIcon = false)
        : QObject(ring)
        , m_ring(ring)
        , m_atIcon(atIcon)
    {
        button->installEventFilter(this);
        place(button);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            place(static_cast<QAbstractButton*>(watched));
        return false;
    }

private:
    void place(const QAbstractButton* button)
    {
        const QSize side = m_ring->sizeHint();
        int left = (button->width() - side.width()) / 2;
        if (m_atIcon) {
            const int icon = button->iconSize().width();
            const int content = icon + 4 + button->fontMetrics().horizontalAdvance(button->text());
            left = (button->width() - content) / 2 + (icon - side.width()) / 2;
        }
        m_ring->setGeometry(QRect(QPoint(left, (button->height() - side.height()) / 2), side));
    }

    BusyRing* m_ring;
    bool m_atIcon;
};

// A busy button's ring in the label's colour, in the middle or where the icon was.
void attachRing(
    QAbstractButton* button, int diameter, std::optional<double> strokeWidth, bool atIcon)
{
    auto* ring
        = new BusyRing(diameter, strokeWidth.value_or(std::max(2.0, diameter / 8.0)), button);
    ring->setObjectName(QLatin1String(busyRingName));
    ring->setColor(button->palette().color(QPalette::Active, QPalette::ButtonText));
    new RingCentre(button, ring, atIcon);
    ring->show();
}

} // namespace

BusyRing::BusyRing(int diameter, double strokeWidth, QWidget* parent)
    : QWidget(parent)
    , m_diameter(diameter)
    , m_strokeWidth(strokeWidth)
{
    setObjectName(QStringLiteral("busyRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    const int side = diameter + int(std::ceil(strokeWidth));
    setMinimumSize(side, side);
    m_listener = m_turn.addListener([this] { update(); });
}

QSize BusyRing::sizeHint() const
{
    const int side = m_diameter + int(std::ceil(m_strokeWidth));
    return { side, side };
}

void BusyRing::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void BusyRing::setRunning(bool running)
{
    m_running = running;
    follow();
    update();
}

void BusyRing::follow()
{
    // Turning only while it can be seen, so that a hidden ring costs no frames.
    const bool turn = m_running && isVisible() && !ringMotionReduced();
    if (turn && !m_turn.isAnimating())
        m_turn.repeat();
    else if (!turn)
        m_turn.stop();
}

void BusyRing::showEvent(QShowEvent*)
{
    follow();
}

void BusyRing::hideEvent(QHideEvent*)
{
    follow();
}

void BusyRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Unless told otherwise the ring is the accent's shade that reads on the theme's grounds.
    painter.setPen(QPen(
        m_color.value_or(currentTheme().accentText()), m_strokeWidth, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    const double radius = m_diameter / 2.0;
    const QRectF arc(width() / 2.0 - radius, height() / 2.0 - radius, m_diameter, m_diameter);
    // Still (reduced motion): the arc stands with its gap at the top right.
    const double start = ringMotionReduced() ? 0.0 : -angle();
    painter.drawArc(arc, int(std::lround(start * 16)), 270 * 16);
}

BusyRing* buttonBusyRing(const QAbstractButton* button)
{
    return button ? dynamic_cast<BusyRing*>(
               button->findChild<QWidget*>(QLatin1String(busyRingName), Qt::FindDirectChildrenOnly))
                  : nullptr;
}

namespace {

// Busy: the ring in place of the label and icon, or of the icon alone (a blank icon keeps the
// label where it was); not busy: the button as it was.
void setBusy(QAbstractButton* button, bool busy, int diameter, std::optional<double> strokeWidth,
    bool keepLabel)
{
    if (!button)
        return;
    BusyRing* ring = buttonBusyRing(button);
    if (busy == bool(ring))
        return;
    if (busy) {
        button->setProperty("busyText", button->text());
        button->setProperty("busyIcon", button->icon());
        button->setProperty("busyMinWidth", button->minimumWidth());
        button->setMinimumWidth(button->width() > 0 ? button->width() : button->sizeHint().width());
        if (keepLabel) {
            QPixmap blank(button->iconSize());
            blank.fill(Qt::transparent);
            button->setIcon(QIcon(blank));
        } else {
            button->setText(QString());
            button->setIcon(QIcon());
        }
        button->setEnabled(false);
        attachRing(button, diameter, strokeWidth, keepLabel);
        return;
    }
    delete ring;
    button->setText(button->property("busyText").toString());
    button->setIcon(button->property("busyIcon").value<QIcon>());
    button->setMinimumWidth(button->property("busyMinWidth").toInt());
    button->setEnabled(true);
}

} // namespace

void setButtonBusy(
    QAbstractButton* button, bool busy, int diameter, std::optional<double> strokeWidth)
{
    setBusy(button, busy, diameter, strokeWidth, false);
}

void setButtonIconBusy(QAbstractButton* button, bool busy, int diameter)
{
    setBusy(button, busy, diameter, std::nullopt, true);
}

} // namespace velmora
