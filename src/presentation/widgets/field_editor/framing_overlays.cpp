#include "presentation/widgets/field_editor/framing_overlays.h"

#include "presentation/theme/theme_host.h"

#include <QPainter>

namespace velmora {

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

ViewerFrameOutline::ViewerFrameOutline(state::ProviderContainer& container, ViewerFrame frame,
    QSizeF baseSize, bool clips, QWidget* parent)
    : HolderWidget(container, parent)
    , m_frame(frame)
    , m_baseSize(baseSize)
    , m_clips(clips)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_transform = watch(transformStateProvider);
}

ViewerFrameOutlinePainter ViewerFrameOutline::outlinePainter() const
{
    const ColorScheme& scheme = currentTheme().scheme;
    return ViewerFrameOutlinePainter::forFrame(m_frame, m_baseSize, m_clips, m_transform,
        { scheme.primary, scheme.error, scheme.onError });
}

void ViewerFrameOutline::rebuild()
{
    const TransformState next = container().read(transformStateProvider);
    // Repaints only when the view really moved.
    if (!(next == m_transform)) {
        m_transform = next;
        update();
    }
}

void ViewerFrameOutline::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    outlinePainter().paint(painter, QSizeF(size()));
}

} // namespace velmora
