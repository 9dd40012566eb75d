#pragma once

#include "presentation/field_editor/painting/frame_window.h"
#include "presentation/widgets/holder_widget.h"

#include <QMarginsF>
#include <QWidget>

namespace velmora {

// Frame mode's scrim over the canvas: the window of the composition's aspect laid out in the
// space given, everything outside it darkened. Lets every pointer event through to the canvas.
// UI thread.
class FrameComposerOverlay : public QWidget {
public:
    FrameComposerOverlay(
        const FrameComposition& composition, QMarginsF safeAreaInsets, QWidget* parent = nullptr);

    // The window for the current size.
    QRectF window() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_aspectRatio;
    QString m_frameLabel;
    QMarginsF m_safeAreaInsets;
    FrameComposition::WindowPainter m_windowPainter;
};

// Outside frame mode: the play's authored viewer frame on the canvas, in the theme's primary
// colour, or in its error colour with a warning tab when the play does not fit in it. Follows
// the editor's view transform; lets every pointer event through. UI thread.
class ViewerFrameOutline : public HolderWidget {
public:
    ViewerFrameOutline(state::ProviderContainer& container, ViewerFrame frame, QSizeF baseSize,
        bool clips, QWidget* parent = nullptr);
    // Follows the open play: its authored frame (nothing drawn without one) and whether every
    // object of every keyframe still fits in it, as objects move and the frame is changed.
    ViewerFrameOutline(
        state::ProviderContainer& container, QSizeF baseSize, QWidget* parent = nullptr);

    bool clips() const { return m_clips; }
    bool hasFrame() const { return m_hasFrame; }

    // The painter of the current view transform and theme.
    ViewerFrameOutlinePainter outlinePainter() const;

protected:
    void rebuild() override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Reads the play's frame and fit; true when they changed.
    bool followPlay();

    ViewerFrame m_frame;
    QSizeF m_baseSize;
    bool m_clips;
    bool m_followsPlay = false;
    bool m_hasFrame = true;
    TransformState m_transform;
};

} // namespace velmora
