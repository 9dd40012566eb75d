#pragma once

#include "presentation/field_editor/painting/frame_window.h"
#include "presentation/painting/viewer_frame.h"
#include "presentation/screens/editor/strategy_editor_state.h"

#include "domain/editor/editor_viewport.h"
#include "domain/editor/transform_manager.h"
#include "domain/timeline/timeline_state.h"

#include "data/models/strategy.h"

#include "core/async/task.h"
#include "core/state/provider_container.h"

#include <QMarginsF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>

namespace velmora {

// The result of frame mode: the framed view (canvas pixels of the base field, radians) and the
// play as saved when it was confirmed.
struct ComposedFrame {
    ViewerFrame frame;
    Strategy strategy;
};

// Pure geometry of frame mode.
namespace FrameView {
// The bounding size of a w x h rectangle turned by `angle` radians.
QSizeF extentOnScreen(const QRectF& rect, double angle);
// The pan that keeps the field point under `pivot` in place when the view turns by `angle`
// about the view centre.
QPointF panAfterTurn(QPointF viewCentre, QPointF pan, QPointF pivot, double angle);
// One quarter turn clockwise from the stop nearest `degrees`: 90 below 45, 180 below 135, 270
// below 225, 0 below 315, else 90.
double nextQuarterStop(double degrees);
// An angle in radians as degrees within [0, 360), 315 and more counting as 0: the quarter stop
// the view snaps to never depends on how the angle was written (-pi/2 and 3pi/2 alike).
double stopDegrees(double radians);
} // namespace FrameView

// What the frame composer asks of the editor screen it works in. UI thread.
class FrameComposerHost {
public:
    virtual ~FrameComposerHost() = default;
    virtual bool isMounted() const = 0;
    virtual void showSnack(const EditorSnack& snack) = 0;
    // A snack bar floating `margins` from the window's sides (x) and bottom (y).
    virtual void showSnackAt(const EditorSnack& snack, QPoint margins)
    {
        (void)margins;
        showSnack(snack);
    }
    virtual bool perspectiveOn() const = 0;
    virtual void togglePerspectiveView() = 0;
    virtual bool fullscreenOn() const = 0;
    virtual void toggleFullscreen() = 0;
    // The screen's pending 5 s save of the view, and the report of a view change that arms it.
    virtual void cancelViewportSave() = 0;
    virtual void onViewportChanged() = 0;
    virtual void zoomFitToScreen() = 0;
    // Frame mode began, ended or its busy flag changed: the screen updates what shows it.
    virtual void framingChanged() = 0;
    // The compose canvas when the canvas has published no viewport.
    virtual QSizeF screenSize() const = 0;
    // The parts of the compose canvas that the screen's chrome covers (its app bar).
    virtual QMarginsF composeInsets() const { return {}; }
};

// Frame mode of the editor: composes, on the live canvas, the rectangle of the field someone
// else will see, and hands it with the saved play to the composition that started it. Owns the
// framing fields of the screen state and its two subscriptions; every asynchronous step stops
// once the host is gone or this object is destroyed. The container and host outlive it. UI
// thread only.
class FrameComposer {
public:
    FrameComposer(state::ProviderContainer& container, FrameComposerHost& host);
    ~FrameComposer();
    FrameComposer(const FrameComposer&) = delete;
    FrameComposer& operator=(const FrameComposer&) = delete;

    bool isFraming() const { return m_frameComposition.has_value(); }
    const std::optional<FrameComposition>& composition() const { return m_frameComposition; }
    bool committingFrame() const { return m_committingFrame; }
    bool previewPlaying() const { return m_previewPlaying; }
    const std::optional<TransformState>& transformBeforeFraming() const
    {
        return m_transformBeforeFraming;
    }
    // The window in the compose canvas; none outside frame mode.
    std::optional<QRectF> window() const;
    std::optional<QSizeF> composeCanvasSize() const { return m_composeCanvasSize; }
    // The published viewport's size, else the screen's.
    QSizeF composeCanvas() const;
    QMarginsF composeInsets() const;
    // The open play's base field (canvas pixels without the margin).
    QSizeF baseFieldSize() const;

    // Nothing while frame mode is on.
    void enterFrameMode(FrameComposition composition, std::optional<ViewerFrame> startFrom = {});
    Task<void> continueFrameMode();
    void cancelFrameMode();
    void leaveFrameMode(bool restoreView);
    void showFrame(const ViewerFrame& frame, QSizeF canvas);
    ViewerFrame frameInWindow(const QRectF& window, QSizeF canvas) const;
    void rotateAboutWindow();
    Task<void> fitPlay();
    // The whole field instead of the play (a held fit button).
    void fitField();
    void togglePreviewPlayback();
    // A resize of the canvas keeps the framed piece of the field in the window.
    void onComposeCanvasChanged(QSizeF size);

    // The document saved at once and read back as a play; none without one or once gone.
    Task<std::optional<Strategy>> strategyAsShown();
    std::optional<ViewerFrame> authoredFrame() const;
    // The authored frame when valid, else the one derived from its saved view.
    static std::optional<ViewerFrame> frameOf(const Strategy& strategy);

    // The menu's viewer-frame commands.
    void setViewerFrame();
    Task<std::optional<Strategy>> dropViewerFrame();
    Task<void> clearViewerFrame();

private:
    struct Alive;
    bool stillHere() const;
    void startPreviewRun();
    void onPreviewRunEnded();
    void restoreTimeline();
    void applyEditorView(QPointF pan, double rotation, double zoom);
    void writeViewerFrame(const std::optional<ViewerFrame>& frame);
    std::optional<QRectF> windowFor(QSizeF canvas) const;
    std::optional<QRectF> playBounds(const Strategy& strategy) const;
    TransformManagerPtr manager() const;

    state::ProviderContainer* m_container;
    FrameComposerHost* m_host;
    std::shared_ptr<Alive> m_alive;

    std::optional<FrameComposition> m_frameComposition;
    std::optional<TransformState> m_transformBeforeFraming;
    std::optional<QString> m_toolBeforeFraming;
    bool m_perspectiveBeforeFraming = false;
    bool m_fullscreenBeforeFraming = false;
    std::optional<int> m_frameBeforeFraming;
    std::optional<QSizeF> m_composeCanvasSize;
    state::ProviderSubscription<std::optional<EditorViewport>> m_composeCanvasSubscription;
    state::ProviderSubscription<TimelineState> m_framingPlaybackSubscription;
    bool m_previewPlaying = false;
    bool m_committingFrame = false;
};

} // namespace velmora
