/*
 * Shows a still picture of a post's play and repaints it only when the play or the widget size
 * changes. rebuild() reads the provider for m_postId, turns the loaded map into a Strategy and
 * picks one of three states; paintEvent() then draws from that state alone. The picture is kept in
 * m_still, with m_stillPlay and m_stillSize recording what it was painted from. rebuild() drops it
 * when the play differs, and paintEvent() renders it anew when it is missing or has another size.
 */
#include "presentation/widgets/community/community_thumbnail_widget.h"

#include "data/providers/community/community_profile_providers.h"
#include "presentation/painting/player_framing.h"
#include "presentation/painting/strategy_playback_painter.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/common/strategy_thumbnail_widget.h"
#include "presentation/widgets/community/community_parts.h"
#include "presentation/widgets/foundation/busy_ring.h"
#include "presentation/widgets/foundation/elided_lines.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace velmora {

namespace {

// Maps of a decoded payload or the cache may carry non-text keys (numbers): every key becomes
// its text, at every depth, so the play reader sees string-keyed maps.
Json deepCast(const Json& value)
{
    // Objects and arrays are rebuilt level by level; any other value is returned as it is, which
    // ends the recursion.
    if (value.is_object()) {
        Json out = Json::object();
        for (auto it = value.begin(); it != value.end(); ++it)
            out[it.key()] = deepCast(it.value());
        return out;
    }
    if (value.is_array()) {
        Json out = Json::array();
        for (const Json& each : value)
            out.push_back(deepCast(each));
        return out;
    }
    return value;
}

} // namespace

QRectF communityFrameRect(QSizeF size)
{
    // Half the unused width and height goes on each side: a 90 by 160 box in a 200 by 160 card
    // starts at x 55, y 0.
    const QSizeF box = PlaybackViewBox::communityBox(size);
    return QRectF(
        QPointF((size.width() - box.width()) / 2, (size.height() - box.height()) / 2), box);
}

void paintCommunityStill(QPainter& painter, QSizeF size, const Strategy& play)
{
    StrategyPlaybackPainter::Config config;
    config.strategy = play;
    config.activityId = play.activityId();
    config.keyframes = std::make_shared<const std::vector<TimelineFrame>>(play.frames());
    config.framing = PlayerFraming::community;
    // The painter belongs to the caller, so the antialiasing hint and whatever the playback
    // painter sets are undone by restore().
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    StrategyPlaybackPainter(std::move(config)).paint(painter, size);
    painter.restore();
}

CommunityThumbnailWidget::CommunityThumbnailWidget(state::ProviderContainer& container,
    QString postId, QString activityId, std::optional<QString> title, QWidget* parent)
    : HolderWidget(container, parent)
    , m_postId(std::move(postId))
    , m_activityId(std::move(activityId))
    , m_title(std::move(title))
{
    // Qt does not clear the background of such a widget, so both branches of paintEvent() have to
    // cover the whole area.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_spinner = new BusyRing(20, 2.0, this);
    m_spinner->setColor(currentTheme().scheme.outline);
    // The ring lies over the middle of the picture; presses on it go through to this widget.
    m_spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_spinner->resize(m_spinner->sizeHint());
    m_spinner->hide();
    watch(thumbnailStrategyProvider(m_postId));
    rebuildNow();
}

void CommunityThumbnailWidget::resizeEvent(QResizeEvent* event)
{
    HolderWidget::resizeEvent(event);
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
}

void CommunityThumbnailWidget::setPost(QString postId, QString activityId)
{
    // Both values count: with only the activity changed, the placeholder still has to be painted
    // with another icon.
    if (postId == m_postId && activityId == m_activityId)
        return;
    m_postId = std::move(postId);
    m_activityId = std::move(activityId);
    // The watch is tied to a post id, so the old one is dropped and the new one set after m_postId
    // has changed; rebuild() reads by that same id.
    clearWatches();
    watch(thumbnailStrategyProvider(m_postId));
    rebuildNow();
}

std::optional<Strategy> CommunityThumbnailWidget::playOf(const Json& map)
{
    // Anything but an object, such as null or an array, gives no play, which rebuild() shows as
    // the placeholder.
    if (!map.is_object())
        return std::nullopt;
    return Strategy::tryFromJson(deepCast(map));
}

void CommunityThumbnailWidget::rebuild()
{
    const auto loaded = container().read(thumbnailStrategyProvider(m_postId));
    // Loading counts only while there is no value yet: during a reload that still carries one, the
    // earlier play stays on screen.
    if (loaded.isLoading() && !loaded.hasValue()) {
        m_shows = Shows::loading;
        m_play.reset();
    } else if (!loaded.hasValue() || !*loaded.value()) {
        m_shows = Shows::placeholder;
        m_play.reset();
    } else {
        // A value that loads but cannot be read as a play ends in the placeholder too.
        m_play = playOf((*loaded.value())->json());
        m_shows = m_play ? Shows::play : Shows::placeholder;
    }
    // The play itself is compared, not its sport: another post of the same sport must not keep
    // the old picture.
    if (m_play != m_stillPlay)
        m_still = QImage();
    m_spinner->setVisible(m_shows == Shows::loading);
    update();
}

void CommunityThumbnailWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF area = rect();
    if (m_shows != Shows::play || !m_play) {
        const AppTheme& theme = currentTheme();
        painter.fillRect(area,
            theme.scheme.surfaceContainerHigh.isValid() ? theme.scheme.surfaceContainerHigh
                                                        : theme.scheme.surface);
        // The icon takes 60 % of the height up to 28: an area 40 high gets 24, one 100 high gets
        // 28. While loading, only the ground is painted, under the ring.
        if (m_shows == Shows::placeholder)
            StrategyThumbnailWidget::paintActivityIcon(painter, area, m_activityId,
                std::min(28.0, area.height() * 0.6), 0.4, theme.scheme.outline);
        return;
    }
    if (m_still.isNull() || m_stillSize != size()) {
        const qreal ratio = devicePixelRatioF();
        // The image is sized in device pixels, so 120 by 160 at a ratio of 1.5 gives 180 by 240.
        // Setting the ratio on it before painting lets the code below keep using widget
        // coordinates.
        m_still = QImage((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        m_still.setDevicePixelRatio(ratio);
        // A new QImage holds undefined pixels, so it is filled before the play is painted over it.
        m_still.fill(QColor::fromRgba(CommunityParts::kFrameGround));
        QPainter still(&m_still);
        paintCommunityStill(still, QSizeF(size()), *m_play);
        // rebuild() compares the next play with this one to decide whether the still may be kept.
        m_stillPlay = m_play;
        m_stillSize = size();
    }
    painter.drawImage(QPointF(0, 0), m_still);
    if (m_title && !m_title->isEmpty()) {
        // A card lower than 40 is shaded over its full height.
        const double band = std::min(area.height(), 40.0);
        QRectF strip(area.left(), area.bottom() - band, area.width(), band);
        QLinearGradient shade(strip.topLeft(), strip.bottomLeft());
        shade.setColorAt(0, QColor(0, 0, 0, 0));
        shade.setColorAt(1, QColor(0, 0, 0, 222));
        painter.fillRect(strip, shade);
        QFont font = painter.font();
        font.setPixelSize(10);
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        painter.setPen(Qt::white);
        // At most two lines, 1.2 of the size apart, the second cut with an ellipsis; set from
        // the strip's bottom up.
        const QRectF textArea = strip.adjusted(6, 4, -6, -4);
        const QStringList lines = wrappedLines(*m_title, font, int(textArea.width()), 2);
        const double lineHeight = 1.2 * font.pixelSize();
        double top = textArea.bottom() - lineHeight * lines.size();
        for (const QString& line : lines) {
            painter.drawText(QRectF(textArea.left(), top, textArea.width(), lineHeight),
                Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
            top += lineHeight;
        }
    }
}

} // namespace velmora
