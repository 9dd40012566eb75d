#pragma once

#include "core/animation/animation_controller.h"
#include "core/subscription.h"
#include "presentation/widgets/holder_widget.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <map>

namespace velmora {

enum class StartupReveal { burst, crossfade };

// The three values of one reveal as functions of the controller's linear value t in 0..1.
struct RevealMotion {
    StartupReveal reveal = StartupReveal::burst;

    // 700 ms for the burst, 400 ms for the cross-fade.
    Scheduler::Milliseconds duration() const;
    double markScale(double t) const;
    double veilOpacity(double t) const;
    double contentScale(double t) const;
};

// Paints the ground at `opacity` and the mark, 96 wide, about the centre scaled by
// `markScale`, both at `opacity` as one layer. Nothing when `opacity` is not above 0.
namespace StartupVeilPainter {
void paint(QPainter& painter, QSize size, double markScale, double opacity);
}

// Covers its child with the brand mark on the dark ground until `setLifted(true)`; then waits
// for the screen beneath to settle (or 600 ms by frame time) and reveals it: the burst, or a
// cross-fade when the platform turns animations off. Pointer input is swallowed while it
// covers and passes once the reveal starts. Once gone it never returns. Owns its child. UI
// thread.
class StartupVeil : public QWidget {
public:
    static constexpr Scheduler::Milliseconds kSettleTimeout { 600 };
    enum class Phase { covering, revealing, gone };

    StartupVeil(bool lifted, QWidget* child, StartupReveal reveal, QWidget* parent = nullptr);
    ~StartupVeil() override;

    void setLifted(bool lifted);
    // Whether the screen beneath has settled (nothing animating or waiting); the default
    // always says yes.
    void setSettledCheck(std::function<bool()> settled) { m_settled = std::move(settled); }

    Phase phase() const { return m_phase; }
    StartupReveal chosenReveal() const { return m_motion.reveal; }
    const RevealMotion& motion() const { return m_motion; }
    double progress() const { return m_controller.value(); }
    QWidget* child() const { return m_child; }
    QWidget* layer() const;

    // Whether the reveal above `widget` is over: true without a veil above it.
    static bool revealedOf(const QWidget* widget);
    // Calls `onRevealed` once the veil above `widget` is gone (at once when there is none).
    static Subscription whenRevealed(const QWidget* widget, std::function<void()> onRevealed);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Layer;
    void chooseReveal();
    void awaitSettled(Scheduler::Microseconds now, Scheduler::Microseconds start);
    void startReveal();
    void finish();

    QWidget* m_child;
    Layer* m_layer = nullptr;
    StartupReveal m_preferred;
    RevealMotion m_motion;
    AnimationController m_controller;
    Subscription m_tick;
    Subscription m_status;
    bool m_lifted;
    bool m_waiting = false;
    Phase m_phase = Phase::covering;
    std::function<bool()> m_settled;
    int m_nextId = 0;
    std::map<int, std::function<void()>> m_revealedListeners;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// Watches the process's `StartupVeilLifted` and keeps a `StartupVeil` around its child.
class StartupVeilGate : public HolderWidget {
public:
    StartupVeilGate(state::ProviderContainer& container, QWidget* child,
        StartupReveal reveal = StartupReveal::burst, QWidget* parent = nullptr);

    StartupVeil* veil() const { return m_veil; }

protected:
    void rebuild() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    StartupVeil* m_veil;
};

} // namespace velmora
