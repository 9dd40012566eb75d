/*
 * Lays out a framing window inside a view and paints two overlays with QPainter. The first darkens
 * what surrounds the window; its painter takes the rectangle that the layout helpers return and
 * works in view pixels. The second maps a stored frame through the editor's pan, scale and
 * rotation, and divides its line widths and bracket lengths by the scale so that they keep their
 * pixel size. Both save the painter's state on entry and draw their text with one shared font
 * rule. Each can compare itself with its predecessor to tell the host whether a repaint is due.
 */
#include "presentation/field_editor/painting/frame_window.h"

#include "activities/core/field_renderer_base.h"

#include "i18n/error_texts.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <QtMath>

#include <algorithm>
#include <utility>

namespace velmora {

namespace {

constexpr double tabTextWidth = 280.0;

// Replaces the colour's own alpha rather than multiplying it; alpha runs from 0 to 1.
QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

// Keeps the family of the painter's current font, so the result depends on what was set on the
// canvas before the call.
QFont labelFont(const QPainter& canvas)
{
    QFont font = canvas.font();
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

QRectF FrameWindow::layout(QSizeF viewSize, const QMarginsF& insets, double aspectRatio)
{
    const QRectF view(QPointF(0, 0), viewSize);
    const QMarginsF margins = insets + QMarginsF(24, 24, 24, 72);
    const QRectF deflated = view.marginsRemoved(margins);
    // The 96 limit applies to the deflated area, not to the window: a 144 x 192 view without
    // insets leaves exactly 96 x 96 and passes, yet at the link viewer's aspect the window is only
    // about 60 wide.
    if (deflated.width() >= 96 && deflated.height() >= 96)
        return centred(deflated, aspectRatio);
    // The fallback ignores the aspect ratio.
    return view;
}

QRectF FrameWindow::centred(const QRectF& rect, double aspectRatio)
{
    double width = rect.width();
    double height = width / aspectRatio;
    // Full width is tried first and given up only when it is too tall. A 352 x 352 rect at aspect
    // 0.5 would need height 704, so height becomes 352 and width 176.
    if (height > rect.height()) {
        height = rect.height();
        width = aspectRatio * height;
    }
    const QPointF c = rect.center();
    return { c.x() - width / 2, c.y() - height / 2, width, height };
}

QMarginsF FrameWindow::chromeFor(const QRectF& window, QSizeF viewSize)
{
    return { window.left(), window.top(), viewSize.width() - window.right(),
        viewSize.height() - window.bottom() };
}

// The texts are looked up here and stored, so a composition keeps the language it was made in.
// onCancel may be empty and must be tested before it is called.
FrameComposition shareComposition(
    std::function<void(const ComposedFrame&)> onComposed, std::function<void()> onCancel)
{
    FrameComposition composition;
    composition.aspectRatio = LinkViewerLayout::referenceAspect;
    composition.hint = i18n::currentText(QStringLiteral("fieldEditor.adjustViewShare"));
    composition.frameLabel = i18n::currentText(QStringLiteral("fieldEditor.viewerFrameLabel"));
    composition.writesViewerFrame = true;
    composition.onComposed = std::move(onComposed);
    composition.onCancel = std::move(onCancel);
    return composition;
}

WindowScrimPainter::WindowScrimPainter(
    QRectF window, QString label, bool isFullView, FrameComposition::WindowPainter windowPainter)
    : m_window(window)
    , m_label(std::move(label))
    , m_isFullView(isFullView)
    , m_windowPainter(std::move(windowPainter))
{
}

WindowScrimPainter WindowScrimPainter::forView(QSizeF viewSize, const QMarginsF& safeAreaInsets,
    const QString& frameLabel, double aspectRatio, FrameComposition::WindowPainter windowPainter)
{
    const QRectF window = FrameWindow::layout(viewSize, safeAreaInsets, aspectRatio);
    // The layout returns the view rectangle itself when it falls back, so this comparison
    // recognises that case.
    return WindowScrimPainter(
        window, frameLabel, window == QRectF(QPointF(0, 0), viewSize), std::move(windowPainter));
}

void WindowScrimPainter::paint(QPainter& canvas, QSizeF size) const
{
    PainterStateGuard guard(canvas);
    QPainterPath rounded;
    rounded.addRoundedRect(m_window, 4, 4);
    // With a full-view window there is no outside to darken; the outline and label are still
    // drawn.
    if (!m_isFullView) {
        QPainterPath view;
        view.addRect(QRectF(QPointF(0, 0), size));
        canvas.fillPath(view.subtracted(rounded), QColor::fromRgba(0x99000000));
    }
    if (m_windowPainter) {
        // The inner guard keeps pen, clip or transform changes made by the callback away from the
        // outline and label. Nothing clips the callback to the window.
        PainterStateGuard inner(canvas);
        m_windowPainter(canvas, m_window);
    }
    canvas.strokePath(rounded, QPen(QColor::fromRgba(0xFFFFFFFF), 2));
    const QFont font = labelFont(canvas);
    const QFontMetricsF metrics(font);
    const double width = metrics.horizontalAdvance(m_label);
    canvas.setFont(font);
    canvas.setLayoutDirection(Qt::LeftToRight);
    canvas.setPen(QColor::fromRgba(0xB3FFFFFF));
    // The point given to drawText lies on the baseline, so the ascent is added to put the top of
    // the text 8 pixels below the window's edge.
    canvas.drawText(
        QPointF(m_window.right() - width - 8, m_window.top() + 8 + metrics.ascent()), m_label);
}

bool WindowScrimPainter::shouldRepaint(const WindowScrimPainter& old) const
{
    return m_window != old.m_window || m_label != old.m_label || m_isFullView != old.m_isFullView
        || m_windowPainter || old.m_windowPainter;
}

ViewerFrameOutlinePainter::ViewerFrameOutlinePainter(ViewerFrame frame,
    TransformState transformState, QSizeF baseSize, QColor color, std::optional<QString> warning,
    QColor onColor)
    : m_frame(frame)
    , m_transformState(std::move(transformState))
    , m_baseSize(baseSize)
    , m_color(color)
    , m_warning(std::move(warning))
    , m_onColor(onColor)
{
}

// One flag picks both colour and warning, so the error colour and the tab appear together.
ViewerFrameOutlinePainter ViewerFrameOutlinePainter::forFrame(const ViewerFrame& frame,
    QSizeF baseSize, bool clips, const TransformState& transformState, const Colors& colors)
{
    return ViewerFrameOutlinePainter(frame, transformState, baseSize,
        clips ? colors.error : colors.primary,
        clips ? std::optional(i18n::currentText(QStringLiteral("fieldEditor.viewerFrameClips")))
              : std::nullopt,
        colors.onError);
}

void ViewerFrameOutlinePainter::paint(QPainter& canvas, QSizeF size) const
{
    const double s = m_transformState.scale;
    // Written as a negation so that NaN is rejected along with zero and negative scales, before
    // the divisions by s below.
    if (!(s > 0))
        return;
    PainterStateGuard guard(canvas);
    // The calls apply to a point in reverse order: it is turned and placed by the frame, measured
    // from the base's centre, rotated and scaled by the view, then panned. Reordering them would
    // make the view turn or scale about another point.
    canvas.translate(size.width() / 2 + m_transformState.panOffset.x(),
        size.height() / 2 + m_transformState.panOffset.y());
    canvas.scale(s, s);
    canvas.rotate(qRadiansToDegrees(m_transformState.rotationAngle));
    canvas.translate(-m_baseSize.width() / 2, -m_baseSize.height() / 2);
    canvas.translate(m_frame.center());
    canvas.rotate(-qRadiansToDegrees(m_frame.rotation()));
    const QSizeF extent = m_frame.extent();
    const QRectF r(-extent.width() / 2, -extent.height() / 2, extent.width(), extent.height());
    canvas.setBrush(Qt::NoBrush);
    // Sharp corners on the frame, flat ends on the brackets: each bracket stops at the corner and
    // at its 18 pixels, and the frame's own line closes the corner square.
    canvas.setPen(QPen(withAlpha(m_color, m_warning ? 0.9 : 0.35), 2 / s, Qt::SolidLine,
        Qt::SquareCap, Qt::MiterJoin));
    canvas.drawRect(r);
    // At scale 2 this is 9 units, which the transform draws as 18 pixels.
    const double bracket = 18 / s;
    canvas.setPen(QPen(withAlpha(m_color, 0.9), 2 / s, Qt::SolidLine, Qt::FlatCap));
    for (const QPointF corner : { r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight() }) {
        // The rectangle is centred on the origin, so a corner's sign tells its side and each arm
        // points inwards.
        const double towardsX = corner.x() < 0 ? bracket : -bracket;
        const double towardsY = corner.y() < 0 ? bracket : -bracket;
        canvas.drawLine(corner, corner + QPointF(towardsX, 0));
        canvas.drawLine(corner, corner + QPointF(0, towardsY));
    }
    if (m_warning) {
        // Moves the origin to the frame's top-left corner and cancels the scale, so the tab is
        // laid out in pixels while still turning with the frame.
        canvas.translate(r.topLeft());
        canvas.scale(1 / s, 1 / s);
        paintTab(canvas);
    }
}

QString ViewerFrameOutlinePainter::tabText(const QString& text, const QFont& font)
{
    return QFontMetricsF(font).elidedText(text, Qt::ElideRight, tabTextWidth);
}

// Needs a warning to be set, and the origin and unit scale that paint prepares.
void ViewerFrameOutlinePainter::paintTab(QPainter& canvas) const
{
    const QFont font = labelFont(canvas);
    const QFontMetricsF metrics(font);
    const QString line = tabText(*m_warning, font);
    const double width = metrics.horizontalAdvance(line);
    const double height = metrics.height();
    const QRectF tab(0, 0, width + 16, height + 8);
    // Only the bottom-right corner is rounded.
    QPainterPath shape;
    shape.moveTo(tab.topLeft());
    shape.lineTo(tab.topRight());
    shape.lineTo(tab.right(), tab.bottom() - 6);
    // Starts at the right edge, 6 above the bottom, where the last line ended; the negative sweep
    // runs clockwise to the bottom edge, 6 from the right.
    shape.arcTo(QRectF(tab.right() - 12, tab.bottom() - 12, 12, 12), 0, -90);
    shape.lineTo(tab.bottomLeft());
    shape.closeSubpath();
    canvas.fillPath(shape, m_color);
    canvas.setFont(font);
    canvas.setLayoutDirection(Qt::LeftToRight);
    canvas.setPen(m_onColor);
    canvas.drawText(QPointF(8, 4 + metrics.ascent()), line);
}

// Compares every constructor argument; a new one that affects painting must be added here or its
// changes will not trigger a repaint.
bool ViewerFrameOutlinePainter::shouldRepaint(const ViewerFrameOutlinePainter& old) const
{
    return !(m_frame == old.m_frame) || !(m_transformState == old.m_transformState)
        || m_baseSize != old.m_baseSize || m_color != old.m_color || m_warning != old.m_warning
        || m_onColor != old.m_onColor;
}

} // namespace velmora
