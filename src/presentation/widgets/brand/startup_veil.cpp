/*
 * Covers the child widget with a ground and a mark at start-up, then reveals it by a burst or a
 * crossfade. setLifted starts the sequence: wait for a frame, wait until the screen has settled or
 * the time is up, then run the animation, whose ticks repaint the layer and whose end removes it
 * and tells the listeners. m_phase moves from covering to revealing to gone and never back.
 * Callbacks that may outlive the veil hold a copy of m_alive and test it before touching a member.
 * StartupVeilGate connects the veil to the provider that says when to lift.
 */
#include "presentation/widgets/brand/startup_veil.h"

#include "core/animation/curves.h"
#include "core/async/microtask_queue.h"
#include "core/platform/platform_appearance.h"
#include "presentation/widgets/brand/brand_accessibility.h"
#include "presentation/widgets/brand/startup_veil_lifted.h"
#include "presentation/widgets/brand/velmora_mark.h"
#include "presentation/widgets/common/startup_style.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <map>

namespace velmora {

namespace {
constexpr double kMarkWidth = 96.0;

// The mark painted once per scale level (1, 2, 4 or 8, the next at or above `pixelScale`).
const QImage& markLayer(double pixelScale)
{
    static std::map<int, QImage> layers;
    // Doubles up to the first level that is large enough: 1.3 gives 2, 3.5 gives 4, and anything
    // above 4 gives 8, so at most four images are ever kept.
    int level = 1;
    while (level < 8 && level < pixelScale)
        level *= 2;
    QImage& layer = layers[level];
    if (layer.isNull()) {
        const QSizeF mark = VelmoraMark::sizeFor(kMarkWidth) * level;
        layer = QImage(mark.toSize() + QSize(2, 2), QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
        QPainter inner(&layer);
        inner.scale(level, level);
        VelmoraMark::paint(inner, QRectF(QPointF(0, 0), VelmoraMark::sizeFor(kMarkWidth)));
    }
    return layer;
}
} // namespace

Scheduler::Milliseconds RevealMotion::duration() const
{
    return reveal == StartupReveal::burst ? Scheduler::Milliseconds { 700 }
                                          : Scheduler::Milliseconds { 400 };
}

double RevealMotion::markScale(double t) const
{
    if (reveal == StartupReveal::crossfade)
        return 1.0;
    // A dip to 0.88 over the first fifth of the eased progress, then the growth to 7.
    const double u = Curves::easeInOutCubic.transform(t);
    // Both pieces meet at 0.88, so there is no jump. An eased progress of 0.1 is halfway down the
    // dip, 0.94; 0.6 is halfway through the growth, 3.94.
    if (u <= 0.2)
        return lerpDouble(1.0, 0.88, u / 0.2);
    return lerpDouble(0.88, 7.0, (u - 0.2) / 0.8);
}

double RevealMotion::veilOpacity(double t) const
{
    if (reveal == StartupReveal::crossfade)
        return 1.0 - Curves::easeOut.transform(t);
    // In a burst the veil stays opaque for the first quarter and is gone after three quarters:
    // with 700 ms it fades between 175 and 525 ms.
    if (t <= 0.25)
        return 1.0;
    if (t >= 0.75)
        return 0.0;
    return 1.0 - Curves::easeIn.transform((t - 0.25) / 0.5);
}

double RevealMotion::contentScale(double t) const
{
    if (reveal == StartupReveal::crossfade)
        return 1.0;
    // Ends at exactly 1.0, so the zoomed picture lands on the child's real place and size.
    return lerpDouble(1.06, 1.0, Curves::easeOutCubic.transform(t));
}

void StartupVeilPainter::paint(QPainter& painter, QSize size, double markScale, double opacity)
{
    // Written as a negation so that a NaN opacity returns as well.
    if (!(opacity > 0.0))
        return;
    const QRectF area(QPointF(0, 0), QSizeF(size));
    QColor ground = QColor::fromRgba(kStartupGround);
    ground.setAlphaF(std::min(1.0, opacity));
    painter.fillRect(area, ground);
    const QSizeF mark = VelmoraMark::sizeFor(kMarkWidth);
    const QPointF centre = area.center();
    const QRectF target(centre - QPointF(mark.width() / 2, mark.height() / 2), mark);
    // An opaque mark needs no grouping, so it is drawn straight from its paths, scaled about the
    // centre.
    if (opacity >= 1.0) {
        painter.save();
        painter.translate(centre);
        painter.scale(markScale, markScale);
        painter.translate(-centre);
        VelmoraMark::paint(painter, target);
        painter.restore();
        return;
    }
    // The mark's overlapping layers fade as one: painted into a layer first. The layers are
    // kept at scales 1, 2, 4 and 8 and the next larger one is drawn scaled down, so that a
    // frame of the burst draws one image instead of the mark's paths and gradients again.
    const QPaintDevice* device = painter.device();
    // The level is chosen in device pixels: a mark scale of 1.5 on a display with ratio 2 asks for
    // 3 and uses the layer of level 4.
    const double pixelRatio = device ? std::max(1.0, device->devicePixelRatioF()) : 1.0;
    const QImage& layer = markLayer(markScale * pixelRatio);
    const QRectF scaled(
        centre - QPointF(mark.width() * markScale / 2, mark.height() * markScale / 2),
        mark * markScale);
    if (!scaled.intersects(area))
        return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(opacity);
    painter.drawImage(scaled, layer);
    painter.restore();
}

// The paint layer over the child: swallows the pointer while covering, draws the child's
// picture zoomed during a burst, then the ground and the mark.
class StartupVeil::Layer : public QWidget {
public:
    explicit Layer(StartupVeil* veil)
        : QWidget(veil)
        , m_veil(veil)
    {
        setObjectName(QStringLiteral("startup-veil"));
        setAccessibleName(QStringLiteral("Velmora"));
        // While covering, the layer paints every pixel with the opaque ground, so the screens
        // below need not be painted at all: the first frame costs the ground and the mark only.
        setAttribute(Qt::WA_OpaquePaintEvent, true);
    }
    QImage snapshot;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const double t = m_veil->m_controller.value();
        const RevealMotion& motion = m_veil->m_motion;
        const bool revealing = m_veil->m_phase == Phase::revealing;
        const double opacity = revealing ? motion.veilOpacity(t) : 1.0;
        const double content = revealing ? motion.contentScale(t) : 1.0;
        // The picture is drawn over the live child, which the layer can't scale itself. Without a
        // snapshot, as in a crossfade, the child simply shows through the fading ground.
        if (revealing && content != 1.0 && !snapshot.isNull()) {
            const QPointF centre = QRectF(rect()).center();
            painter.save();
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.translate(centre);
            painter.scale(content, content);
            painter.translate(-centre);
            painter.drawImage(QRectF(rect()), snapshot);
            painter.restore();
        }
        StartupVeilPainter::paint(painter, size(), revealing ? motion.markScale(t) : 1.0, opacity);
    }
    // An accepted event does not travel on to the parent widget, so clicks and wheel turns end
    // here while the veil covers.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }
    void wheelEvent(QWheelEvent* event) override { event->accept(); }

private:
    StartupVeil* m_veil;
};

StartupVeil::StartupVeil(bool lifted, QWidget* child, StartupReveal reveal, QWidget* parent)
    : QWidget(parent)
    , m_child(child)
    , m_preferred(reveal)
    , m_lifted(lifted)
{
    installBrandAccessibility();
    setObjectName(QStringLiteral("StartupVeil"));
    m_child->setParent(this);
    if (lifted) {
        // Made after the lift: no veil, the child at its natural size.
        m_phase = Phase::gone;
    } else {
        m_layer = new Layer(this);
        // The layer is a sibling of the child and must lie above it to cover it.
        m_layer->raise();
    }
    chooseReveal();
    m_tick = m_controller.addListener([this] {
        if (m_layer)
            m_layer->update();
    });
    m_status = m_controller.addStatusListener([this](AnimationStatus status) {
        if (status == AnimationStatus::completed)
            finish();
    });
}

// The flag is shared with the pending frame callbacks, microtasks and subscriptions, which find it
// false and leave the veil alone.
StartupVeil::~StartupVeil()
{
    *m_alive = false;
}

// Null when the veil was made already lifted and again after finish; callers use that to tell
// whether it still covers.
QWidget* StartupVeil::layer() const
{
    return m_layer;
}

void StartupVeil::chooseReveal()
{
    // The motion is fixed once the animation has started, as a new duration or curve midway would
    // make the picture jump.
    if (!m_controller.isDismissed() || m_phase != Phase::covering)
        return;
    m_motion.reveal = PlatformAppearance::instance()->animationsDisabled()
        ? StartupReveal::crossfade
        : m_preferred;
    m_controller.setDuration(m_motion.duration());
}

void StartupVeil::resizeEvent(QResizeEvent*)
{
    m_child->setGeometry(rect());
    if (m_layer)
        m_layer->setGeometry(rect());
}

void StartupVeil::setLifted(bool lifted)
{
    const bool was = m_lifted;
    m_lifted = lifted;
    // Only the change from false to true while covering starts the reveal. m_waiting keeps a
    // second lift from starting another wait, and a later false does not stop the one under way.
    if (!lifted || was || m_phase != Phase::covering || m_waiting)
        return;
    m_waiting = true;
    const auto alive = m_alive;
    Scheduler::current().addPostFrameCallback([this, alive] {
        if (!*alive)
            return;
        const auto now = Scheduler::current().now();
        awaitSettled(now, now);
    });
}

void StartupVeil::awaitSettled(Scheduler::Microseconds now, Scheduler::Microseconds start)
{
    // `start` is passed on unchanged from round to round, so the limit applies to the whole wait
    // and not to one frame.
    const bool timedOut = now - start >= kSettleTimeout;
    const auto alive = m_alive;
    scheduleMicrotask([this, alive, timedOut, start] {
        if (!*alive)
            return;
        // No m_settled function counts as settled. On a timeout the reveal starts whatever the
        // function would say, so a screen that never settles can't keep the veil up.
        if (timedOut || !m_settled || m_settled()) {
            startReveal();
            return;
        }
        Scheduler::current().addPostFrameCallback([this, alive, start] {
            if (*alive)
                awaitSettled(Scheduler::current().now(), start);
        });
    });
}

void StartupVeil::startReveal()
{
    if (m_phase != Phase::covering)
        return;
    // Chosen again because the system's animation setting may have changed since construction. It
    // must come before the phase changes, since chooseReveal does nothing outside covering.
    chooseReveal();
    m_phase = Phase::revealing;
    if (m_layer) {
        // From here on the pointer reaches the child, even while the veil is still fading.
        m_layer->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The layer becomes translucent, so Qt has to paint the child beneath it again.
        m_layer->setAttribute(Qt::WA_OpaquePaintEvent, false);
        // Grabs the child alone; the layer is its sibling and so is not in the picture.
        if (m_motion.reveal == StartupReveal::burst && m_child->isVisible())
            m_layer->snapshot = m_child->grab().toImage();
    }
    m_controller.forward(0.0);
}

void StartupVeil::finish()
{
    // Set before the listeners run, so that revealedOf and whenRevealed called from one of them
    // already see the veil as gone.
    m_phase = Phase::gone;
    if (m_layer) {
        m_layer->hide();
        // Deleted later, not at once, as this runs inside the animation's status callback. The
        // null pointer makes the tick listener and resizeEvent skip the layer meanwhile.
        m_layer->deleteLater();
        m_layer = nullptr;
    }
    // The loop runs over a local map, so a listener may drop its Subscription, which erases from
    // the member, or even destroy the veil without breaking the iteration.
    auto listeners = std::move(m_revealedListeners);
    m_revealedListeners.clear();
    const auto alive = m_alive;
    for (auto& [id, listener] : listeners) {
        listener();
        if (!*alive)
            return;
    }
}

// The nearest veil among the widget and its ancestors decides; with none, the widget counts as
// revealed.
bool StartupVeil::revealedOf(const QWidget* widget)
{
    for (const QWidget* at = widget; at; at = at->parentWidget()) {
        if (const auto* veil = dynamic_cast<const StartupVeil*>(at))
            return veil->m_phase == Phase::gone;
    }
    return true;
}

Subscription StartupVeil::whenRevealed(const QWidget* widget, std::function<void()> onRevealed)
{
    for (const QWidget* at = widget; at; at = at->parentWidget()) {
        if (const auto* found = dynamic_cast<const StartupVeil*>(at)) {
            auto* veil = const_cast<StartupVeil*>(found);
            if (veil->m_phase == Phase::gone)
                break;
            const int id = veil->m_nextId++;
            veil->m_revealedListeners.emplace(id, std::move(onRevealed));
            return Subscription([veil, id, alive = veil->m_alive] {
                if (*alive)
                    veil->m_revealedListeners.erase(id);
            });
        }
    }
    // Reached with no veil above or with one already gone: the callback runs before this returns,
    // and the empty Subscription has nothing to remove.
    onRevealed();
    return {};
}

StartupVeilGate::StartupVeilGate(
    state::ProviderContainer& container, QWidget* child, StartupReveal reveal, QWidget* parent)
    : HolderWidget(container, parent)
{
    setObjectName(QStringLiteral("StartupVeilGate"));
    m_veil = new StartupVeil(watch(startupVeilLiftedProvider), child, reveal, this);
}

void StartupVeilGate::rebuild()
{
    // The old watches are dropped before the provider is watched again, so rebuilds don't pile
    // them up.
    clearWatches();
    m_veil->setLifted(watch(startupVeilLiftedProvider));
}

void StartupVeilGate::resizeEvent(QResizeEvent*)
{
    m_veil->setGeometry(rect());
}

} // namespace velmora
