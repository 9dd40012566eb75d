#pragma once

#include "presentation/screens/editor/frame/frame_composer.h"

#include "core/state/provider_container.h"

#include <QWidget>

class QAbstractButton;

namespace velmora {

class FrameComposerOverlay;

// Frame mode over the canvas area: the scrim with its window (pointer-transparent, so the field
// pans, zooms and turns under it) and, as a sibling it owns, the action row 24 px above the
// bottom: play or pause,
// turn, fit (hold for the whole field), cancel and continue. Every control is disabled while
// the frame is being confirmed, and continue shows a spinner. Follows the timeline's playing
// flag and frame count itself. The composer outlives it. UI thread.
class FrameComposerView : public QWidget {
public:
    static constexpr int rowBottomGap = 24;
    static constexpr std::chrono::milliseconds longPress { 500 };

    FrameComposerView(
        state::ProviderContainer& container, FrameComposer& composer, QWidget* parent);
    ~FrameComposerView() override;

    // The composer's busy flag or window changed.
    void refresh();
    QWidget* actionRow() const { return m_row; }
    FrameComposerOverlay* scrim() const { return m_scrim; }
    QAbstractButton* button(const QString& id) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutRow();

    state::ProviderContainer* m_container;
    FrameComposer* m_composer;
    FrameComposerOverlay* m_scrim;
    QWidget* m_row;
    QAbstractButton* m_play;
    QAbstractButton* m_rotate;
    QAbstractButton* m_fit;
    QAbstractButton* m_cancel;
    QAbstractButton* m_confirm;
    state::ProviderSubscription<TimelineState> m_playing;
    state::ProviderSubscription<int> m_frames;
    TimerHandle m_fitHold;
    bool m_fitHeld = false;
};

} // namespace velmora
