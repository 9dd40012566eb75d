/*
 * Paints two kinds of framing over the editor canvas: a scrim around a composition window, and the
 * outline of a viewer frame. The scrim works from values copied at construction and from its
 * current size. The outline keeps a copy of the view transform, the frame and the fit. When a
 * watched provider changes, `rebuild` compares fresh values with those copies and repaints only on
 * a difference.
 */
#include "presentation/widgets/field_editor/framing_overlays.h"

#include "presentation/painting/viewer_frame_values.h"
#include "presentation/theme/theme_host.h"

#include "i18n/error_texts.h"

#include <QPainter>

namespace velmora {

// The composition's values are copied and have no setters, so a changed composition needs a new
// overlay.
FrameComposerOverlay::FrameComposerOverlay(
    const FrameComposition& composition, QMarginsF safeAreaInsets, QWidget* parent)
    : QWidget(parent)
    , m_aspectRatio(composition.aspectRatio)
    , m_frameLabel(composition.frameLabel)
    , m_safeAreaInsets(safeAreaInsets)
    , m_windowPainter(composition.windowPainter)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Computed from the current size on each call, so the result is out of date after a resize.
QRectF FrameComposerOverlay::window() const
{
    return FrameWindow::layout(QSizeF(size()), m_safeAreaInsets, m_aspectRatio);
}

void FrameComposerOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    WindowScrimPainter::forView(
        QSizeF(size()), m_safeAreaInsets, m_frameLabel, m_aspectRatio, m_windowPainter)
        .paint(painter, QSizeF(size()));
}

// The frame and fit given here stay fixed, as `m_followsPlay` remains false; only the view
// transform is followed.
ViewerFrameOutline::ViewerFrameOutline(state::ProviderContainer& container, ViewerFrame frame,
    QSizeF baseSize, bool clips, QWidget* parent)
    : HolderWidget(container, parent)
    , m_frame(frame)
    , m_baseSize(baseSize)
    , m_clips(clips)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Keeping the watched value gives the first `rebuild` a real transform to compare with.
    m_transform = watch(transformStateProvider);
}

ViewerFrameOutline::ViewerFrameOutline(
    state::ProviderContainer& container, QSizeF baseSize, QWidget* parent)
    : HolderWidget(container, parent)
    , m_baseSize(baseSize)
    , m_clips(false)
    , m_followsPlay(true)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_transform = watch(transformStateProvider);
    watch(authoredViewerFrameProvider);
    watch(viewerFrameFitProvider);
    // Replaces the starting values of `m_frame` and `m_hasFrame` before the first paint.
    followPlay();
}

bool ViewerFrameOutline::followPlay()
{
    const std::optional<ViewerFrame> frame = container().read(authoredViewerFrameProvider);
    const bool clips = frame && container().read(viewerFrameFitProvider) == FrameFit::clips;
    // Compared before the fields below are overwritten. When a frame is removed, the presence
    // differs once and gives true; the next call without a frame gives false. `m_frame` then keeps
    // its last value, which `paintEvent` does not use while `m_hasFrame` is false.
    const bool changed
        = frame.has_value() != m_hasFrame || clips != m_clips || (frame && !(*frame == m_frame));
    m_hasFrame = frame.has_value();
    if (frame)
        m_frame = *frame;
    m_clips = clips;
    // The painted warning, for assistive technology too.
    setAccessibleName(
        clips ? i18n::currentText(QStringLiteral("fieldEditor.viewerFrameClips")) : QString());
    return changed;
}

// Built anew for each call, so a paint after a theme change uses the new colours.
ViewerFrameOutlinePainter ViewerFrameOutline::outlinePainter() const
{
    const ColorScheme& scheme = currentTheme().scheme;
    return ViewerFrameOutlinePainter::forFrame(m_frame, m_baseSize, m_clips, m_transform,
        { scheme.primary, scheme.error, scheme.onError });
}

void ViewerFrameOutline::rebuild()
{
    const TransformState next = container().read(transformStateProvider);
    // Called ahead of the test below: placed after its `||`, it would be skipped whenever the view
    // had moved, leaving the frame and the accessible name stale.
    const bool playChanged = m_followsPlay && followPlay();
    // Repaints only when the view really moved or the frame or its fit changed.
    if (!(next == m_transform) || playChanged) {
        m_transform = next;
        update();
    }
}

void ViewerFrameOutline::paintEvent(QPaintEvent*)
{
    if (!m_hasFrame)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    outlinePainter().paint(painter, QSizeF(size()));
}

} // namespace velmora
