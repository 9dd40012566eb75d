/*
 * Shows an export frame inside a widget, either as a still or as a player. The base class fits the
 * picture, paints the current pose and turns a press and release into a click. The player adds a
 * ticker: each tick maps the played time to a frame index, and a new index becomes the base's
 * pose, which triggers the repaint. Its own click handler is `toggle`.
 */
#include "presentation/widgets/export/export_preview.h"

#include "presentation/widgets/common/accessible_forms.h"
#include "presentation/widgets/editor/editor_style.h"
#include "presentation/widgets/foundation/icon_glyphs.h"
#include "presentation/widgets/foundation/icon_label.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace velmora {

ExportPreview::ExportPreview(
    std::shared_ptr<const ExportFramePainter> painter, ObjectStateMap pose, QWidget* parent)
    : QWidget(parent)
    , m_painter(std::move(painter))
    , m_pose(std::move(pose))
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void ExportPreview::setPainter(std::shared_ptr<const ExportFramePainter> painter)
{
    if (painter == m_painter)
        return;
    m_painter = std::move(painter);
    update();
}

void ExportPreview::setPose(ObjectStateMap pose)
{
    m_pose = std::move(pose);
    update();
}

void ExportPreview::setOnClicked(std::function<void()> onClicked)
{
    m_onClicked = std::move(onClicked);
    markAsOneButton(
        this,
        [this] {
            // The member is read when the button is activated, so this path and the mouse path run
            // the same handler under the same conditions.
            if (isEnabled() && m_onClicked)
                m_onClicked();
        },
        true);
}

QRectF ExportPreview::pictureRect() const
{
    // Without a painter the shape is 9:16. In a widget of 160 by 150 the full width would need a
    // height of 284, so the height limits it: about 84 by 150, centred at x 38.
    const QSizeF output = m_painter ? m_painter->outputSize() : QSizeF(9, 16);
    if (output.width() <= 0 || output.height() <= 0)
        return {};
    const double aspect = output.width() / output.height();
    double w = width();
    double h = w / aspect;
    if (h > height()) {
        h = height();
        w = h * aspect;
    }
    return QRectF((width() - w) / 2, (height() - h) / 2, w, h);
}

QSize ExportPreview::sizeHint() const
{
    return QSize(160, 150);
}

int ExportPreview::heightForWidth(int width) const
{
    const QSizeF output = m_painter ? m_painter->outputSize() : QSizeF(9, 16);
    return output.width() > 0 ? int(width * output.height() / output.width()) : width;
}

void ExportPreview::paintEvent(QPaintEvent*)
{
    if (!m_painter)
        return;
    QPainter canvas(this);
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF rect = pictureRect();
    QPainterPath clip;
    clip.addRoundedRect(rect, 8, 8);
    // The clip is set before the translation because its path is in widget coordinates; the
    // painter then draws from its own origin.
    canvas.setClipPath(clip);
    canvas.translate(rect.topLeft());
    m_painter->paint(canvas, rect.size(), m_pose);
}

void ExportPreview::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void ExportPreview::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click
        = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->pos());
    // Cleared before the handler runs, so each click needs a new press.
    m_pressed = false;
    event->accept();
    if (click && isEnabled() && m_onClicked)
        m_onClicked();
}

ExportPreviewPlayer::ExportPreviewPlayer(
    std::shared_ptr<const ExportFramePainter> painter, ExportSequence sequence, QWidget* parent)
    : ExportPreview(std::move(painter),
        sequence.frameCount() > 0 ? sequence.frames().front() : ObjectStateMap(), parent)
    , m_sequence(std::move(sequence))
{
    setObjectName(QStringLiteral("export_preview_player"));
    setOnClicked([this] { toggle(); });
    updateName();
    start();
}

ExportPreviewPlayer::~ExportPreviewPlayer()
{
    // The ticker's callback captures `this`, so it must not outlive the player.
    m_ticker.cancel();
}

void ExportPreviewPlayer::start()
{
    m_ticker.cancel();
    m_ticker = Scheduler::current().startTicker(
        [this](Scheduler::Microseconds elapsed) { onTick(elapsed); });
}

void ExportPreviewPlayer::onTick(Scheduler::Microseconds elapsed)
{
    m_elapsed = elapsed;
    // Time from earlier runs plus this run's: paused at 1.5 s and resumed for 0.2 s, the lookup is
    // at 1,700,000 microseconds.
    const int index = m_sequence.frameAt((m_accumulated + m_elapsed).count());
    // Ticks within the same frame cause no repaint.
    if (index == m_index)
        return;
    m_index = index;
    if (index < m_sequence.frameCount())
        setPose(m_sequence.frames()[std::size_t(index)]);
}

void ExportPreviewPlayer::toggle()
{
    if (m_playing) {
        m_ticker.cancel();
        // The run's time is banked and `m_elapsed` zeroed, so that it is not counted twice after
        // resuming.
        m_accumulated += m_elapsed;
        m_elapsed = Scheduler::Microseconds { 0 };
    } else {
        start();
    }
    m_playing = !m_playing;
    updateName();
    // The pose stays the same here, so the play icon needs its own repaint to appear or go.
    update();
}

void ExportPreviewPlayer::updateName()
{
    setAccessibleName(editorText(m_playing ? "timeline.pause" : "timeline.play"));
}

void ExportPreviewPlayer::paintEvent(QPaintEvent* event)
{
    ExportPreview::paintEvent(event);
    if (m_playing)
        return;
    QPainter canvas(this);
    const QPointF c = pictureRect().center();
    constexpr int kSide = 48;
    const QPixmap icon = iconOfGlyph(ShellIcons::playCircle, Qt::white, kSide)
                             .pixmap(QSize(kSide, kSide), devicePixelRatioF());
    canvas.setOpacity(0.7);
    // The source rectangle is in the pixmap's own pixels, which on a high-density screen can be 96
    // for the 48 drawn.
    canvas.drawPixmap(
        QRectF(c.x() - kSide / 2.0, c.y() - kSide / 2.0, kSide, kSide), icon, QRectF(icon.rect()));
}

} // namespace velmora
