/*
 * Drops a sheet from the top of the screen with a handle row and, below it, the video panel.
 * follow() ties the sheet's presence to the video, while toggle() switches between collapsed and
 * expanded after a tap or a fling. The animation's value, eased by heightFactor(), drives the
 * height, the panel's opacity, the fill colour and the chevron together. State, screen size and
 * animation meet in relayout(), which also creates the panel on first opening. Nothing shows until
 * place() has given a screen size that is not empty.
 */
#include "presentation/widgets/video/video_top_sheet_widget.h"
#include "presentation/widgets/editor/rail/panel_shadow.h"

#include "presentation/theme/theme_host.h"
#include "presentation/widgets/editor/chrome/editor_chrome.h"
#include "presentation/widgets/editor/editor_style.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/video/video_panel_widget.h"

#include "domain/neighbours/video_transport.h"

#include "core/animation/curves.h"
#include "core/platform/editor_ports.h"

#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// In pixels between press and release: below it the gesture is a tap, from 8 on a drag.
constexpr double sheetTapSlop = 8.0;

// The handle row: camera, title, chevron turned by half a turn as the sheet expands. The
// sheet takes the pointer.
class SheetHandle : public QWidget {
public:
    SheetHandle(const VideoTopSheetWidget& sheet, QWidget* parent)
        : QWidget(parent)
        , m_sheet(sheet)
    {
        setObjectName(QStringLiteral("video_sheet_handle"));
        // The sheet takes the pointer and carries the name.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& theme = currentTheme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor onSurface = theme.scheme.onSurface;
        QFont title = theme.texts.labelMedium.font();
        title.setWeight(QFont::DemiBold);
        const QFontMetricsF metrics(title);
        const QString text = editorText("fieldEditor.videoReferenceTitle");
        // What the title may use: the width less two 14 px margins, the 14 px camera, the 18 px
        // chevron and two 8 px gaps, 76 px in all. A handle 376 px wide leaves 300.
        const double room = std::max(0.0, width() - 2 * 14.0 - 14 - 18 - 2 * 8.0);
        const QString shown = metrics.elidedText(text, Qt::ElideRight, room);
        const double textWidth = metrics.horizontalAdvance(shown);
        const double total = 14 + 8 + textWidth + 8 + 18;
        double x = (width() - total) / 2;
        const double middle = height() / 2.0;
        paintIcon(
            painter, QRectF(x, middle - 7, 14, 14), ShellIcons::videocam, editorAccent(theme), 14);
        x += 14 + 8;
        painter.setFont(title);
        painter.setPen(onSurface);
        // The spare pixel keeps a fractional text width from clipping the last letter.
        painter.drawText(
            QRectF(x, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
        x += textWidth + 8;
        painter.save();
        // The origin moves to the chevron's centre, so the rotation turns it in place; half open
        // means 90 degrees.
        painter.translate(x + 9, middle);
        painter.rotate(180.0 * m_sheet.heightFactor());
        paintIcon(
            painter, QRectF(-9, -9, 18, 18), ShellIcons::expandMore, withAlpha(onSurface, 0.4), 18);
        painter.restore();
    }

private:
    // Stays valid because the sheet is also the handle's parent and deletes it.
    const VideoTopSheetWidget& m_sheet;
};

} // namespace

VideoTopSheetWidget::VideoTopSheetWidget(
    state::ProviderContainer& container, std::optional<QString> anchorKey, QWidget* parent)
    : HolderWidget(container, parent)
    , m_anim(AnimationController::Milliseconds(250))
{
    setObjectName(anchorKey.value_or(QStringLiteral("video_top_sheet")));
    setAccessibleName(editorText("fieldEditor.videoReferenceTitle"));
    // Made before follow(), since relayout() and resizeEvent() use the handle without a null
    // check.
    m_handle = new SheetHandle(*this, this);
    if (parent)
        m_shadow = new PanelShadow(this, parent, EditorChrome::editorPanelShadow(), 16);
    m_animListener = m_anim.addListener([this] { relayout(); });
    watch(videoReferenceProvider);
    follow();
}

VideoTopSheetWidget::~VideoTopSheetWidget()
{
    // The shadow is created with the sheet's parent, so it is removed here explicitly. Without a
    // parent there was none, and deleting null does nothing.
    delete m_shadow.data();
}

VideoPanelWidget* VideoTopSheetWidget::panel() const
{
    return m_panel.data();
}

double VideoTopSheetWidget::heightFactor() const
{
    return Curves::easeInOut.transform(m_anim.value());
}

void VideoTopSheetWidget::rebuild()
{
    follow();
}

void VideoTopSheetWidget::follow()
{
    const bool hasVideo = container().read(videoReferenceProvider).has_value();
    if (!hasVideo && m_state != SheetState::hidden) {
        // Set before the animation is moved: should setValue() call the listener, relayout() sees
        // a hidden sheet and returns before it touches the panel.
        m_state = SheetState::hidden;
        m_anim.setValue(0.0);
        if (m_scroll) {
            m_scroll->hide();
            m_scroll->deleteLater();
            m_scroll = nullptr;
            // The old panel lives on until the event loop deletes it. Cleared now, the pointer
            // makes relayout() build a new one even if a video returns before that.
            m_panel = nullptr;
        }
    } else if (hasVideo && m_state == SheetState::hidden) {
        // A video that appears starts collapsed. A change to a video already shown leaves the
        // state alone, so an open sheet stays open.
        m_state = SheetState::collapsed;
    }
    relayout();
}

void VideoTopSheetWidget::place(QSize screenSize, int top)
{
    m_screen = screenSize;
    m_top = top;
    relayout();
}

int VideoTopSheetWidget::expandedContentHeight() const
{
    // Includes the handle: a screen 800 px high gives 440. The lower bound keeps the height below
    // the handle from going negative on a very short screen.
    return std::max(handleHeight, static_cast<int>(std::round(m_screen.height() * 0.55)));
}

int VideoTopSheetWidget::currentHeight() const
{
    if (m_state == SheetState::hidden)
        return 0;
    return handleHeight
        + static_cast<int>(std::round((expandedContentHeight() - handleHeight) * heightFactor()));
}

void VideoTopSheetWidget::toggle()
{
    switch (m_state) {
    case SheetState::collapsed:
        m_state = SheetState::expanded;
        // The state flips at once and the animation catches up. relayout() therefore counts the
        // sheet as open, and builds the panel, even while the animation's value is still 0.
        m_anim.forward();
        relayout();
        // Sent on expanding only, and skipped when no ports are provided.
        if (const auto ports = container().read(editorPortsProvider))
            ports->autoAdvance(QStringLiteral("videoSheetExpanded"));
        break;
    case SheetState::expanded:
        m_state = SheetState::collapsed;
        m_anim.reverse();
        relayout();
        break;
    case SheetState::hidden:
        break;
    }
}

void VideoTopSheetWidget::dragEnded(double velocity)
{
    // Positive speed points down. Only a fling towards the other state toggles; a slower drag, or
    // one the wrong way, leaves the sheet as it was, because the sheet does not follow the pointer
    // during the drag.
    if ((m_state == SheetState::collapsed && velocity > flingSpeed)
        || (m_state == SheetState::expanded && velocity < -flingSpeed))
        toggle();
}

void VideoTopSheetWidget::relayout()
{
    const bool shown = m_state != SheetState::hidden && !m_screen.isEmpty();
    setVisible(shown);
    if (!shown)
        return;
    const int w = std::max(0, m_screen.width() - 2 * sideMargin);
    // The panel is made when first opened and kept while the video stays.
    const bool open = m_state == SheetState::expanded || m_anim.value() > 0.0;
    if (open && !m_panel) {
        // The panel scrolls within the sheet: on a short screen it needs more than 55 %.
        m_scroll = new QScrollArea(this);
        m_scroll->setObjectName(QStringLiteral("video_sheet_scroll"));
        m_scroll->setFrameShape(QFrame::NoFrame);
        // The panel fills the rest of the sheet, clipped: it scrolls its own links.
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scroll->setWidgetResizable(true);
        m_scroll->viewport()->setAutoFillBackground(false);
        m_panel = new VideoPanelWidget(container());
        m_panel->setObjectName(QStringLiteral("video_sheet_panel"));
        // The scroll area takes ownership of the panel, so deleting the scroll area in follow()
        // deletes both.
        m_scroll->setWidget(m_panel);
        m_scroll->setGraphicsEffect(new QGraphicsOpacityEffect(m_scroll));
    }
    if (m_scroll) {
        // The content has its full expanded height from the start and the growing sheet uncovers
        // it. Using currentHeight() here would lay the panel out again on each animation step.
        m_scroll->setGeometry(0, handleHeight, w, expandedContentHeight() - handleHeight);
        // The cast relies on the effect set above, where the scroll area is created; another kind
        // of effect there would break it.
        static_cast<QGraphicsOpacityEffect*>(m_scroll->graphicsEffect())
            ->setOpacity(heightFactor());
        // While collapsing, open stays true until the animation is back at 0, so the content fades
        // out instead of vanishing at the tap.
        m_scroll->setVisible(open);
    }
    setGeometry(sideMargin, m_top, w, currentHeight());
    raise();
    update();
    // The chevron's angle follows the animation, so the handle is repainted even when its own size
    // has not changed.
    m_handle->update();
}

void VideoTopSheetWidget::resizeEvent(QResizeEvent*)
{
    m_handle->setGeometry(0, 0, width(), handleHeight);
    // Corners cut off: the panel below the handle is clipped by the sheet's rounded box.
    QPainterPath corners;
    corners.addRoundedRect(QRectF(rect()), 16, 16);
    setMask(QRegion(corners.toFillPolygon().toPolygon()));
}

void VideoTopSheetWidget::paintEvent(QPaintEvent*)
{
    const AppTheme& theme = currentTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor panel = EditorChrome::editorPanelColor(theme);
    const QColor sheet = EditorChrome::editorSheetColor(theme);
    const double t = heightFactor();
    // Each channel is mixed linearly: an alpha of 0.2 collapsed and 0.6 expanded is 0.4 when t is
    // 0.5.
    const QColor fill = QColor::fromRgbF(panel.redF() + (sheet.redF() - panel.redF()) * t,
        panel.greenF() + (sheet.greenF() - panel.greenF()) * t,
        panel.blueF() + (sheet.blueF() - panel.blueF()) * t,
        panel.alphaF() + (sheet.alphaF() - panel.alphaF()) * t);
    // On the surface first: the editor's chrome colours are see-through, and the sheet lies over
    // the field and the banners.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.baseSurface);
    painter.drawRoundedRect(box, 16, 16);
    // A 1 px pen is centred on its path, so the box's half-pixel inset puts the border on whole
    // pixels inside the widget.
    painter.setPen(QPen(theme.scheme.outlineVariant, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, 16, 16);
}

void VideoTopSheetWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressAt = event->position();
    // A new press starts a new list, which also discards samples left over from a tap.
    m_samples = { { static_cast<qint64>(event->timestamp()), event->position().y() } };
    event->accept();
}

void VideoTopSheetWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressAt || !(event->buttons() & Qt::LeftButton)) {
        event->ignore();
        return;
    }
    m_samples.emplace_back(static_cast<qint64>(event->timestamp()), event->position().y());
    // Only the last 100 ms count for the speed.
    const qint64 now = m_samples.back().first;
    // The front sample goes only when the next one is also over 100 ms old, so one older sample
    // can remain. With times 0, 40, 90 and 160, 0 is dropped and 40 stays because 90 is recent
    // enough.
    while (m_samples.size() > 2 && now - m_samples[1].first > 100)
        m_samples.erase(m_samples.begin());
    event->accept();
}

void VideoTopSheetWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressAt) {
        event->ignore();
        return;
    }
    const QPointF from = *m_pressAt;
    m_pressAt.reset();
    const QPointF moved = event->position() - from;
    // The straight distance from press to release counts, so a pointer that wanders off and
    // returns still taps. Only a tap that began on the handle toggles.
    if (std::hypot(moved.x(), moved.y()) < sheetTapSlop) {
        if (from.y() < handleHeight)
            toggle();
        return;
    }
    // The speed over the drag's last 100 ms; without a time between them, none.
    const qint64 end = static_cast<qint64>(event->timestamp());
    const double endY = event->position().y();
    std::pair<qint64, double> since
        = m_samples.empty() ? std::pair { end, endY } : m_samples.front();
    // Picks the oldest sample within 100 ms of the release, or the newest one if all are older, so
    // a pause before letting go lowers the speed. Released at 200 with samples at 80, 130 and 180,
    // it picks 130.
    for (const auto& sample : m_samples) {
        if (end - sample.first <= 100) {
            since = sample;
            break;
        }
        since = sample;
    }
    m_samples.clear();
    const qint64 elapsed = end - since.first;
    // Milliseconds become pixels per second: 70 px down in 70 ms is 1000. Up gives a negative
    // speed, as y grows downwards.
    dragEnded(elapsed > 0 ? (endY - since.second) * 1000.0 / static_cast<double>(elapsed) : 0.0);
}

} // namespace velmora
