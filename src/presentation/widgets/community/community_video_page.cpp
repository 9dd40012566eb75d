/*
 * Provides the video page of a community card and the two dots that switch between play and video.
 * The player derives its state from the video id and the active flag; sync() creates or deletes
 * the embed to match, and paintEvent() draws an icon and a text when there is no embed. The dots
 * keep the chosen page in m_page and the drawn position in m_shown, which a ticker moves from 0 to
 * 1 or back. A press on a dot only reports the page through the callback; the dots move when
 * setCurrentPage() is called.
 */
#include "presentation/widgets/community/community_video_page.h"

#include "domain/video/youtube_link.h"
#include "presentation/widgets/community/community_parts.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/video/youtube_embed_widget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <utility>

namespace velmora {

namespace {

// In microseconds, the unit in which the ticker reports its elapsed time.
constexpr double kDotsDurationUs = 200'000;

// Does not clamp: callers keep t within 0 to 1. For example, mix(0.4, 1.0, 0.5) gives 0.7.
double mix(double from, double to, double t)
{
    return from + (to - from) * t;
}

QColor white(double alpha)
{
    QColor color(Qt::white);
    color.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
    return color;
}

} // namespace

CommunityVideoPlayerWidget::CommunityVideoPlayerWidget(state::ProviderContainer& container,
    const QString& videoUrl, bool isActive, std::optional<int64_t> startSeconds,
    std::optional<int64_t> endSeconds, QWidget* parent)
    : QWidget(parent)
    , m_container(&container)
    , m_videoId(youtubeVideoIdOf(videoUrl))
    , m_start(startSeconds)
    , m_end(endSeconds)
    , m_active(isActive)
{
    setObjectName(QStringLiteral("CommunityVideoPlayer"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    sync();
}

CommunityVideoPlayerWidget::Shows CommunityVideoPlayerWidget::shows() const
{
    // A missing id wins over the active flag, so sync() may dereference m_videoId once this
    // returns video.
    if (!m_videoId || m_videoId->isEmpty())
        return Shows::unavailable;
    return m_active ? Shows::video : Shows::placeholder;
}

void CommunityVideoPlayerWidget::setActive(bool isActive)
{
    if (isActive == m_active)
        return;
    m_active = isActive;
    sync();
}

void CommunityVideoPlayerWidget::sync()
{
    // exchange() clears m_embed before the delete runs, so a null pointer stands for no embed,
    // which resizeEvent() and the next activation rely on.
    if (shows() != Shows::video) {
        // Leaving the page stops the video: the embed goes with it.
        delete std::exchange(m_embed, nullptr);
        update();
        return;
    }
    // An embed that is already there is kept; after the page has been left, a new one is built and
    // given the start time again.
    if (!m_embed) {
        m_embed = new YoutubeEmbedWidget(*m_container,
            EmbeddedVideoSource { .videoId = *m_videoId,
                .startSeconds = m_start,
                .endSeconds = m_end,
                .autoplay = true },
            false, this);
        // A child added to a parent that is already visible stays hidden until it is shown.
        m_embed->show();
    }
    // The page itself has not changed size, so Qt would send no resize event to place a new embed.
    // The handler does not use its argument, which makes null acceptable here.
    resizeEvent(nullptr);
    update();
}

void CommunityVideoPlayerWidget::resizeEvent(QResizeEvent*)
{
    if (!m_embed)
        return;
    // The largest 16:9 box, centred.
    const double aspect = 16.0 / 9.0;
    // Full width is tried first. A 320 by 400 page gives 320 by 180 at y 110; an 800 by 300 page
    // would need a height of 450, so the height is held at 300 and the width becomes 533 at x 133.
    double w = width();
    double h = w / aspect;
    if (h > height()) {
        h = height();
        w = h * aspect;
    }
    m_embed->setGeometry(int(std::lround((width() - w) / 2)), int(std::lround((height() - h) / 2)),
        int(std::lround(w)), int(std::lround(h)));
}

QString CommunityVideoPlayerWidget::statusText() const
{
    // The fixed English texts of this page.
    switch (shows()) {
    case Shows::unavailable:
        return QStringLiteral("Video unavailable");
    case Shows::placeholder:
        return QStringLiteral("Swipe to load video");
    case Shows::video:
        break;
    }
    return {};
}

void CommunityVideoPlayerWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgba(CommunityParts::kFrameGround));
    const Shows now = shows();
    // The embed covers its own box; the ground painted above fills the bands around it.
    if (now == Shows::video)
        return;
    const bool unavailable = now == Shows::unavailable;
    const QString label = statusText();
    QFont font = painter.font();
    font.setPixelSize(12);
    const int textHeight = QFontMetrics(font).height();
    // Icon, gap and text are centred as one block. With a height of 400 and text 15 high, the icon
    // starts at 164.5 and the text 56 lower, at 220.5.
    const double top = (height() - (48 + 8 + textHeight)) / 2.0;
    // The placeholder shows the video camera in its outlined form.
    paintIcon(painter, QRectF((width() - 48) / 2.0, top, 48, 48),
        unavailable ? CommunityParts::Icons::error : outlined(ShellIcons::videocam), white(0.3),
        48);
    painter.setFont(font);
    painter.setPen(white(0.4));
    painter.drawText(
        QRectF(0, top + 56, width(), textHeight), Qt::AlignHCenter | Qt::AlignTop, label);
}

CommunityPageDots::CommunityPageDots(std::function<void(int)> onPage, QWidget* parent)
    : QWidget(parent)
    , m_onPage(std::move(onPage))
{
    setObjectName(QStringLiteral("CommunityPageDots"));
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
}

QSize CommunityPageDots::sizeHint() const
{
    // The larger dot (8), the gap (6) and the pill (12 + 2 x 6 wide, 12 + 2 x 2 high).
    return QSize(8 + 6 + 24, 16);
}

void CommunityPageDots::setCurrentPage(int page, bool animated)
{
    page = std::clamp(page, 0, 1);
    if (page == m_page)
        return;
    m_page = page;
    // Starts from the position drawn now, not from the old page, so a change in the middle of a
    // movement turns round without a jump.
    m_from = m_shown;
    const double target = page;
    // Cancelled for both paths below, as an old ticker would go on writing m_shown towards its
    // former target.
    m_ticker.cancel();
    if (!animated) {
        m_shown = target;
        update();
        return;
    }
    QPointer<CommunityPageDots> self(this);
    m_ticker = Scheduler::current().startTicker([self, target](Scheduler::Microseconds elapsed) {
        if (!self)
            return;
        // The cap makes the last frame land exactly on the target however late it comes. After 50
        // ms of a move from 0 to 1, t and m_shown are both 0.25.
        const double t = std::min(1.0, double(elapsed.count()) / kDotsDurationUs);
        self->m_shown = mix(self->m_from, target, t);
        self->update();
        if (self->m_onFrame)
            self->m_onFrame();
        if (t >= 1.0)
            self->m_ticker.cancel();
    });
}

QRectF CommunityPageDots::dotRect(int page) const
{
    const QSize hint = sizeHint();
    // The group is centred in whatever size the widget gets. At the hinted 38 by 16, the play dot
    // spans x 0 to 8 and the pill 14 to 38.
    const double left = (width() - hint.width()) / 2.0;
    const double middle = height() / 2.0;
    if (page == 0)
        return QRectF(left, middle - 4, 8, 8);
    return QRectF(left + 8 + 6, middle - 8, 24, 16);
}

void CommunityPageDots::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The play dot: 8 when current, 6 otherwise; white, or white at 40 %.
    const double first = 1.0 - m_shown;
    // The play dot runs opposite to m_shown: at 0.25 its share is 0.75, which gives a side of 7.5
    // and an alpha of 0.85.
    const double side = mix(6, 8, first);
    // It grows around the centre of its fixed rectangle, so the press area does not move with it.
    const QPointF centre = dotRect(0).center();
    painter.setBrush(white(mix(0.4, 1.0, first)));
    painter.drawRoundedRect(QRectF(centre - QPointF(side / 2, side / 2), QSizeF(side, side)), 4, 4);
    // The video pill: background at 50 % when current, 25 % otherwise; its camera white or 70 %.
    const QRectF pill = dotRect(1);
    painter.setBrush(white(mix(0.25, 0.5, m_shown)));
    painter.drawRoundedRect(pill, 10, 10);
    paintIcon(painter, pill.adjusted(6, 2, -6, -2), ShellIcons::videocam,
        white(mix(0.7, 1.0, m_shown)), 12);
}

void CommunityPageDots::mousePressEvent(QMouseEvent* event)
{
    for (int page : { 0, 1 }) {
        // Widening by 3 on each side splits the gap of 6 between the two, so a press in the gap at
        // dot height still hits one of them. Other presses go on to QWidget.
        if (dotRect(page).adjusted(-3, -3, 3, 3).contains(event->position())) {
            if (m_onPage)
                m_onPage(page);
            event->accept();
            return;
        }
    }
    QWidget::mousePressEvent(event);
}

} // namespace velmora
