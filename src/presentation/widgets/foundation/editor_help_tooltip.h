#pragma once

#include "core/animation/animation_controller.h"
#include "core/async/scheduler.h"

#include <QMargins>
#include <QWidget>

#include <functional>
#include <memory>

namespace velmora {

// The editor's inactivity hint: a card with a light bulb and "Need help? Open the ⋮ menu and
// choose Help", at most 200 px of text wide. It fades in over 300 ms, and 5 s later (or on a
// tap) fades out and then calls `onDismiss`; a tooltip removed before that never calls it.
// UI thread.
class EditorHelpTooltip : public QWidget {
public:
    static constexpr Scheduler::Milliseconds kFade { 300 };
    static constexpr Scheduler::Milliseconds kShownFor { 5000 };
    // The room round the card its shadow takes: a place given for the card moves out by these.
    static QMargins shadowMargins();

    EditorHelpTooltip(std::function<void()> onDismiss, QWidget* parent = nullptr);
    ~EditorHelpTooltip() override;

    QString text() const { return m_text; }
    // The card's opacity, eased.
    double opacity() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void dismiss();

    std::function<void()> m_onDismiss;
    QString m_text;
    AnimationController m_fade { kFade };
    Subscription m_fadeChanges;
    Subscription m_fadeStatus;
    TimerHandle m_autoDismiss;
    bool m_dismissing = false;
};

} // namespace velmora
