/*
 * Lays two fade strips over a scrollable and shows each one while content lies beyond its edge.
 * Scroll bar changes reach follow(), which turns the position into two flags and passes a changed
 * flag to its strip. The strip drives an animation controller, whose ticks repaint it at the
 * current opacity. Geometry takes a separate path: each resize runs placeChildren(), which sizes
 * the scrollable and both strips from the shared options.
 */
#include "presentation/widgets/common/edge_fade_scroll_hint.h"

#include <QAbstractScrollArea>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollBar>

#include <cmath>

namespace velmora {

// One fade strip over an edge; paints its gradient at the opacity its controller gives.
class EdgeFadeScrollHint::Strip final : public QWidget {
public:
    Strip(bool start, EdgeFadeScrollHint* hint)
        : QWidget(hint)
        , m_start(start)
        , m_hint(hint)
        , m_controller(kFadeDuration)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Each controller tick only schedules a repaint, and paintEvent() reads the opacity
        // afresh. The subscription is declared after the controller, so it is destroyed first and
        // no tick reaches a half-destroyed strip.
        m_tick = m_controller.addListener([this] { QWidget::update(); });
    }
    void setVisibleFade(bool visible)
    {
        if (m_hint->m_options.shares)
            m_controller.setValue(visible ? 1 : 0);
        else if (visible)
            m_controller.forward();
        else
            m_controller.reverse();
    }
    double opacity() const { return m_controller.value(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (opacity() <= 0)
            return;
        const Options& options = m_hint->m_options;
        const QRectF area = rect();
        const bool vertical = options.axis == Qt::Vertical;
        QPointF from = vertical ? QPointF(area.center().x(), area.top())
                                : QPointF(area.left(), area.center().y());
        QPointF to = vertical ? QPointF(area.center().x(), area.bottom())
                              : QPointF(area.right(), area.center().y());
        // Stops are listed from the outer edge inward, so the end strip swaps the two points and
        // both strips can share one list.
        if (!m_start)
            std::swap(from, to);
        QLinearGradient fade(from, to);
        if (options.shares) {
            QColor clear = options.color;
            clear.setAlphaF(0);
            fade.setStops({ { 0.0, options.color }, { 1.0, clear } });
        } else {
            fade.setStops(gradient(options.color, options.depth, options.outset));
        }
        QPainter painter(this);
        painter.setOpacity(opacity());
        painter.fillRect(area, fade);
    }

private:
    bool m_start;
    EdgeFadeScrollHint* m_hint;
    AnimationController m_controller;
    Subscription m_tick;
};

EdgeFadeScrollHint::EdgeFadeScrollHint(
    QAbstractScrollArea* scrollable, Options options, QWidget* parent)
    : QWidget(parent)
    , m_scrollable(scrollable)
    , m_options(std::move(options))
{
    scrollable->setParent(this);
    if (m_options.axis == Qt::Vertical)
        scrollable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    else
        scrollable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_start = new Strip(true, this);
    m_end = new Strip(false, this);
    QScrollBar* scroll = bar();
    connect(scroll, &QScrollBar::valueChanged, this, [this] { follow(); });
    // The range matters as well as the value: content that grows or shrinks can change whether the
    // end is reached while the position stays put.
    connect(scroll, &QScrollBar::rangeChanged, this, [this] { follow(); });
    // The callback may run after this widget is gone, so it holds its own share of the flag and
    // tests that before touching any member.
    const auto alive = m_alive;
    Scheduler::current().addPostFrameCallback([this, alive] {
        if (*alive)
            follow();
    });
}

EdgeFadeScrollHint::~EdgeFadeScrollHint()
{
    *m_alive = false;
}

void EdgeFadeScrollHint::setColor(const QColor& color)
{
    if (m_options.color == color)
        return;
    m_options.color = color;
    m_start->update();
    m_end->update();
}

double EdgeFadeScrollHint::startOpacity() const
{
    return m_start->opacity();
}

double EdgeFadeScrollHint::endOpacity() const
{
    return m_end->opacity();
}

QGradientStops EdgeFadeScrollHint::gradient(const QColor& color, double depth, double outset)
{
    QGradientStops stops;
    const double length = depth + outset;
    if (length <= 0)
        return stops;
    if (outset > 0)
        stops.append({ 0.0, color });
    // Nine samples approximate the smoothstep, scaled by the colour's own alpha. With depth 24 and
    // outset 8 the length is 32: the first sample sits at 8/32 = 0.25, so the strip is solid up to
    // there, and the middle one (t = 0.5) sits at 20/32 = 0.625 with half the alpha.
    for (int i = 0; i <= 8; ++i) {
        const double t = i / 8.0;
        QColor shade = color;
        shade.setAlphaF(float(color.alphaF() * (1 - t * t * (3 - 2 * t))));
        stops.append({ (depth * t + outset) / length, shade });
    }
    return stops;
}

QScrollBar* EdgeFadeScrollHint::bar() const
{
    return m_options.axis == Qt::Vertical ? m_scrollable->verticalScrollBar()
                                          : m_scrollable->horizontalScrollBar();
}

void EdgeFadeScrollHint::resizeEvent(QResizeEvent*)
{
    placeChildren();
}

int EdgeFadeScrollHint::startLength() const
{
    return m_options.axis == Qt::Vertical ? m_start->height() : m_start->width();
}

int EdgeFadeScrollHint::endLength() const
{
    return m_options.axis == Qt::Vertical ? m_end->height() : m_end->width();
}

void EdgeFadeScrollHint::placeChildren()
{
    const int outset = int(std::lround(m_options.outset));
    const QRect area = rect();
    const bool vertical = m_options.axis == Qt::Vertical;
    const double length = vertical ? area.height() : area.width();
    // A share of 0.1 on a length of 400 gives a strip of 40 pixels; without shares, depth 24 and
    // outset 8 give 32 whatever the length.
    const auto stripOf = [&](double share) {
        return int(
            std::lround(m_options.shares ? length * share : m_options.depth + m_options.outset));
    };
    const int start = stripOf(m_options.shares ? m_options.shares->first : 0);
    const int end = stripOf(m_options.shares ? m_options.shares->second : 0);
    if (vertical) {
        m_scrollable->setGeometry(area.adjusted(0, outset, 0, -outset));
        m_start->setGeometry(0, 0, area.width(), start);
        m_end->setGeometry(0, area.height() - end, area.width(), end);
    } else {
        m_scrollable->setGeometry(area.adjusted(outset, 0, -outset, 0));
        m_start->setGeometry(0, 0, start, area.height());
        m_end->setGeometry(area.width() - end, 0, end, area.height());
    }
    m_start->raise();
    m_end->raise();
}

void EdgeFadeScrollHint::follow()
{
    const QScrollBar* scroll = bar();
    // Measured from the minimum, so a bar whose range does not start at 0 works too. With a span
    // of 100, the start strip appears from offset 3 and the end strip disappears from offset 98. A
    // span of 2 or less shows neither.
    const int offset = scroll->value() - scroll->minimum();
    const int max = scroll->maximum() - scroll->minimum();
    const bool showStart = offset > 2;
    const bool showEnd = max > 0 && offset < max - 2;
    // Scrolling calls this for each step; leaving early when neither flag changes avoids
    // restarting a fade that is already under way.
    if (showStart == m_showStart && showEnd == m_showEnd)
        return;
    m_showStart = showStart;
    m_showEnd = showEnd;
    m_start->setVisibleFade(showStart);
    m_end->setVisibleFade(showEnd);
}

} // namespace velmora
