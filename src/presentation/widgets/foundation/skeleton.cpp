/*
 * Paints placeholder bars whose colours pulse in step. A group owns one repeating animation while
 * motion is allowed, and its ticks ask the skeletons below it to repaint. Each skeleton then
 * fetches the pulse from the group while painting and turns it into a colour, so skeletons hold no
 * animation state and need no registration.
 */
#include "presentation/widgets/foundation/skeleton.h"

#include "core/async/scheduler.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/widget_lookup.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace velmora {

namespace {

constexpr double lineGap = 8;
constexpr AnimationController::Milliseconds pulseHalf { 600 };
constexpr double pulseShade = 0.08;

// Linear in each channel: from 0.8 to 0.4 at t = 0.25 gives 0.7. Callers keep t within 0 to 1, as
// it is not clamped here.
QColor blend(const QColor& a, const QColor& b, double t)
{
    auto mix = [t](double x, double y) { return x + (y - x) * t; };
    return QColor::fromRgbF(float(mix(a.redF(), b.redF())), float(mix(a.greenF(), b.greenF())),
        float(mix(a.blueF(), b.blueF())), float(mix(a.alphaF(), b.alphaF())));
}

} // namespace

Skeleton::Skeleton(Shape shape, QWidget* parent)
    : QWidget(parent)
    , m_shape(shape)
{
    // A width counts for a single bar only; with several lines it is ignored and the widget
    // expands.
    const bool fixedWidth = m_shape.lines <= 1 && m_shape.width;
    setSizePolicy(fixedWidth ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize Skeleton::sizeHint() const
{
    const int lines = std::max(1, m_shape.lines);
    // Gaps lie between lines only: two lines of 12 give 24 + 8 = 32.
    const double height = m_shape.height * lines + lineGap * (lines - 1);
    const double width = m_shape.lines <= 1 && m_shape.width ? *m_shape.width : 0;
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

double Skeleton::pulse() const
{
    // Walks up at every call, so a skeleton moved under another group follows that one.
    for (QWidget* above = parentWidget(); above; above = above->parentWidget()) {
        if (const auto* group = dynamic_cast<const SkeletonGroup*>(above))
            return group->pulse();
    }
    return 0.5;
}

QColor Skeleton::colorAt(const AppTheme& theme, double t)
{
    const QColor deep = theme.scheme.surfaceContainerHighest;
    QColor pale = theme.scheme.surfaceContainerHigh;
    // The themes give both containers one colour: the pulse then runs to a shade of it towards
    // the text, or the placeholders would stand still.
    if (pale.rgb() == deep.rgb())
        pale = Tones::blend(theme.scheme.onSurface, pulseShade, deep);
    return blend(deep, pale, t);
}

std::vector<QRectF> Skeleton::bars() const
{
    const double full = width();
    if (m_shape.lines <= 1)
        return { QRectF(
            0, 0, m_shape.width ? std::min(*m_shape.width, full) : full, m_shape.height) };
    std::vector<QRectF> out;
    // At 200 wide, two lines of 12 with fraction 0.6 give bars at y 0 and 20, the second 120 wide.
    for (int i = 0; i < m_shape.lines; ++i) {
        const bool last = i == m_shape.lines - 1;
        out.emplace_back(0, i * (m_shape.height + lineGap),
            last ? full * m_shape.lastLineFraction : full, m_shape.height);
    }
    return out;
}

void Skeleton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colorAt(currentTheme(), pulse()));
    for (const QRectF& bar : bars()) {
        // Limited to half the shorter side: a 40 by 40 bar with radius 40 gets 20 and becomes a
        // circle.
        const double radius = std::min(m_shape.radius, std::min(bar.width(), bar.height()) / 2);
        painter.drawRoundedRect(bar, radius, radius);
    }
}

SkeletonGroup::SkeletonGroup(QWidget* parent)
    : QWidget(parent)
{
    m_theme = ThemeHost::instance().addListener([this] { followMotion(); });
    followMotion();
}

// Members go in reverse order of declaration, so both subscriptions are dropped before the
// controller.
SkeletonGroup::~SkeletonGroup() = default;

void SkeletonGroup::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        followMotion();
}

// Keeps the rule that a controller exists just while motion is allowed. A call that finds this
// already so does nothing, so the theme listener and a palette change may both report the same
// switch.
void SkeletonGroup::followMotion()
{
    const bool reduced = ThemeContext::motion(currentTheme()).reduced;
    if (!reduced && !m_controller) {
        m_controller = std::make_unique<AnimationController>(pulseHalf);
        m_tick = m_controller->addListener([this] { repaintSkeletons(); });
        m_controller->repeat(true);
    } else if (reduced && m_controller) {
        // The subscription goes before the controller it listens to. Without a controller pulse()
        // is 0.5, and the repaint settles the bars there.
        m_tick.reset();
        m_controller.reset();
        repaintSkeletons();
    }
}

void SkeletonGroup::repaintSkeletons()
{
    // Only a changed pulse repaints the skeletons.
    const double now = pulse();
    if (now == m_painted)
        return;
    m_painted = now;
    for (Skeleton* skeleton : findWidgets<Skeleton>(this))
        skeleton->update();
}

SkeletonList::SkeletonList(int count, int padding, QWidget* parent)
    : SkeletonGroup(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(12);
    for (int i = 0; i < count; ++i) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(new Skeleton({ .width = 40, .height = 40, .radius = 40 }, this));
        row->addWidget(
            new Skeleton({ .height = 12, .radius = 4, .lines = 2, .lastLineFraction = 0.6 }, this),
            1);
        column->addLayout(row);
    }
    // Takes the spare height, so the rows stay together at the top.
    column->addStretch(1);
}

} // namespace velmora
