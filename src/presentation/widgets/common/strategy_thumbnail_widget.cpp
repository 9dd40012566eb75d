/*
 * Chooses which picture of a play to show and paints it: the kept file, the play drawn live, or
 * the sport's icon. In the thumbnail widget rebuilds, resizes and shows all run `refresh`, which
 * ends in `setShown` unless a lookup leaves the old picture standing; `paintEvent` then draws from
 * the state recorded there. When a suitable file is missing or unreadable, a background write is
 * started once and `refresh` runs again after it. The built-in entry widget loads its play by
 * entry and language, then hands it to a child thumbnail widget.
 */
#include "presentation/widgets/common/strategy_thumbnail_widget.h"

#include "activities/core/activity.h"
#include "activities/core/icon_view.h"
#include "core/async/scheduler.h"
#include "data/providers/strategy/document_services.h"
#include "data/providers/strategy/strategies_cache_provider.h"
#include "data/providers/strategy/strategy_thumbnail_data.h"
#include "presentation/painting/thumbnail_service.h"
#include "presentation/widgets/common/sport_icon.h"

#include <QFile>
#include <QImageReader>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace velmora {

namespace {

// The largest rectangle of `source`'s aspect that covers `area`, centred on it.
QRectF coverRect(const QSizeF& source, const QRectF& area)
{
    // The larger ratio wins, so the shorter fit overflows and is clipped by the caller. A 600 x
    // 400 source over a 300 x 300 area gives max(0.5, 0.75) = 0.75, thus 450 x 300 starting 75
    // left of the area. Both sides of `source` must be above zero.
    const double scale = std::max(area.width() / source.width(), area.height() / source.height());
    const QSizeF covered = source * scale;
    return QRectF(area.center().x() - covered.width() / 2, area.center().y() - covered.height() / 2,
        covered.width(), covered.height());
}

// Traces the outline clockwise from the left edge, with one radius for the two top corners and one
// for the two bottom ones. The straight edges come from `arcTo` and `lineTo`, which join the
// current point to the next corner.
QPainterPath roundedArea(const QRectF& area, double top, double bottom)
{
    // Each radius is held to half of either side, so neighbouring corners cannot overlap: 16 on an
    // area 100 x 20 becomes 10.
    top = std::min({ top, area.width() / 2, area.height() / 2 });
    bottom = std::min({ bottom, area.width() / 2, area.height() / 2 });
    QPainterPath path;
    // A square corner is a point: an arc over an empty rectangle would leave it out.
    const auto corner = [&path](QPointF point, double radius, QPointF centre, double angle) {
        if (radius <= 0) {
            path.lineTo(point);
            return;
        }
        // Qt counts angles counter-clockwise from three o'clock, so -90 sweeps a quarter
        // clockwise; the top left corner runs from 180 to 90.
        path.arcTo(
            QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), angle, -90);
    };
    path.moveTo(area.left(), area.top() + top);
    corner(area.topLeft(), top, QPointF(area.left() + top, area.top() + top), 180);
    corner(area.topRight(), top, QPointF(area.right() - top, area.top() + top), 90);
    corner(area.bottomRight(), bottom, QPointF(area.right() - bottom, area.bottom() - bottom), 0);
    corner(area.bottomLeft(), bottom, QPointF(area.left() + bottom, area.bottom() - bottom), 270);
    path.closeSubpath();
    return path;
}

// Decodes the file at `width` pixels with its aspect kept, and never enlarges it: 600 x 400 at 300
// gives 300 x 200. When the size cannot be told beforehand the picture is read at full size. A
// null image means the file could not be read.
QImage decodeAt(const QString& path, int width)
{
    QImageReader reader(path);
    const QSize size = reader.size();
    if (size.isValid() && size.width() > 0 && width > 0 && width < size.width())
        reader.setScaledSize(QSize(
            width, std::max(1, int(std::lround(double(size.height()) * width / size.width())))));
    return reader.read();
}

} // namespace

// `m_version` is computed from `m_config`, not from the moved-from parameter, which relies on
// `m_config` being declared first in the class.
StrategyThumbnailWidget::StrategyThumbnailWidget(
    state::ProviderContainer& container, Config config, QWidget* parent)
    : HolderWidget(container, parent)
    , m_config(std::move(config))
    , m_version(versionOf(m_config.modifiedAt))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Below 1 `paintEvent` sees a transition under way, so the first placeholder is drawn settled.
    m_fade.setValue(1.0);
    m_fadeListener = m_fade.addListener([this] { update(); });
}

// The completion in `startGeneration` holds a copy of this flag and may run after the widget is
// gone; the flag tells it not to touch `this`.
StrategyThumbnailWidget::~StrategyThumbnailWidget()
{
    *m_alive = false;
}

void StrategyThumbnailWidget::setCornerRadii(double top, double bottom)
{
    m_topRadius = std::max(0.0, top);
    m_bottomRadius = std::max(0.0, bottom);
    // With rounded corners the pixels outside the clip are left unpainted, so the parent has to be
    // drawn beneath; only square corners fill the whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent, m_topRadius == 0 && m_bottomRadius == 0);
    update();
}

// `refresh` takes every value below 1 as unversioned, so a time at or before the epoch counts like
// no time at all.
int64_t StrategyThumbnailWidget::versionOf(const std::optional<DateTime>& modifiedAt)
{
    return modifiedAt ? modifiedAt->millisecondsSinceEpoch() : 0;
}

QColor StrategyThumbnailWidget::groundColor()
{
    return QColor(0xFF1A1A2E);
}

void StrategyThumbnailWidget::paintActivityIcon(QPainter& painter, const QRectF& area,
    const QString& activityId, double size, double opacity, QColor color)
{
    // The colour's own alpha is dropped so that `opacity` alone sets the strength. It multiplies
    // the painter's present opacity: 0.15 during a fade at 0.5 draws at 0.075.
    color.setAlpha(255);
    const IconViewPtr icon = sportIconView(activityId, int64_t(color.rgba()), size);
    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    // Centred by the size the icon reports, which need not equal the `size` asked for.
    const QSizeF drawn = icon->size();
    painter.translate(
        area.center().x() - drawn.width() / 2, area.center().y() - drawn.height() / 2);
    icon->paint(painter, IconContext { .brightness = Brightness::dark });
    painter.restore();
}

void StrategyThumbnailWidget::rebuild()
{
    refresh();
}

void StrategyThumbnailWidget::resizeEvent(QResizeEvent* event)
{
    HolderWidget::resizeEvent(event);
    refresh();
}

void StrategyThumbnailWidget::showEvent(QShowEvent* event)
{
    HolderWidget::showEvent(event);
    refresh();
}

// Picks the source afresh from version, area and lookup result. Watches are dropped first and only
// those on the path taken now are set again, so a widget showing its file no longer follows the
// play's data.
void StrategyThumbnailWidget::refresh()
{
    clearWatches();
    // An unversioned play never gets a file from here.
    if (m_version < 1) {
        m_decodeWidth.reset();
        showLive(false);
        return;
    }
    m_decodeWidth = ThumbnailService::cachedThumbDecodeWidth(QSizeF(size()), devicePixelRatioF());
    // No file is written on this path, since this area could not use it.
    if (!m_decodeWidth) {
        showLive(false);
        return;
    }
    const auto cache = watch(strategyThumbnailCacheProvider({ m_config.strategyId, m_version }));
    if (cache.isLoading()) {
        // The previous picture stays on screen while the new one is looked up.
        if (m_cached.isNull())
            setShown(Shows::placeholder, std::nullopt);
        return;
    }
    // A failed lookup counts as no file, which leads to the live picture and a new file.
    const std::optional<QString> path = cache.hasError() ? std::nullopt : *cache.value();
    if (!path || *path == m_unreadablePath) {
        showLive(true);
        return;
    }
    // Decoding is skipped while path and width are unchanged and the image is still held, so a
    // mere show costs no file access. A resize decodes again only when it changes the decode
    // width.
    if (*path != m_cachedPath || *m_decodeWidth != m_cachedWidth || m_cached.isNull()) {
        QImage image = decodeAt(*path, *m_decodeWidth);
        if (image.isNull()) {
            // Drawn again from the play; the deletion's own failure changes nothing.
            QFile::remove(*path);
            // Remembered because the lookup may go on naming this path; without it each refresh
            // would try the same file again.
            m_unreadablePath = *path;
            showLive(true);
            return;
        }
        m_cached = std::move(image);
        m_cachedPath = *path;
        m_cachedWidth = *m_decodeWidth;
    }
    setShown(Shows::cached, std::nullopt);
}

// Shows the play itself, from the config or loaded by id. A load still running, a failed one and a
// missing play all give the placeholder. `generate` is true only when a versioned play lacks a
// usable file for an area that could show one.
void StrategyThumbnailWidget::showLive(bool generate)
{
    std::optional<Strategy> play = m_config.strategy;
    if (!play) {
        const auto data = watch(strategyThumbnailDataProvider(m_config.strategyId));
        if (!data.isLoading() && !data.hasError() && data.value())
            play = *data.value();
    }
    if (!play) {
        setShown(Shows::placeholder, std::nullopt);
        return;
    }
    if (generate && !m_generationStarted)
        startGeneration(*play);
    setShown(Shows::live, play);
}

void StrategyThumbnailWidget::startGeneration(const Strategy& play)
{
    // Set before anything can fail, so this widget asks for the file at most once, even when there
    // is no service or the write fails.
    m_generationStarted = true;
    const auto service = container().read(thumbnailServiceProvider);
    if (!service)
        return;
    // Painted and written on a worker, not waited for: the live picture shows meanwhile.
    const QString id = play.id();
    service->generateStrategyThumbnailInBackground(m_version, play)
        .then([this, alive = m_alive, service, id, version = m_version](
                  const Task<std::optional<QString>>& done) {
            // `alive` must be tested before any member is used: `this` may be gone by now.
            if (done.error() || !done.result() || !*alive)
                return;
            // The new file may have the very name that was refused, so the mark is cleared and the
            // old lookup dropped before `refresh` asks again.
            m_unreadablePath.clear();
            container().invalidate(strategyThumbnailCacheProvider({ id, version }));
            // A rewritten file of the same name leaves the member's state as it was, so nothing
            // wakes this widget: it looks again itself.
            refresh();
        });
}

// Records what is shown and releases what no longer belongs to it. The fade is decided from the
// old `m_shows`, so that test has to stay ahead of the assignment.
void StrategyThumbnailWidget::setShown(Shows shows, const std::optional<Strategy>& play)
{
    const bool playChanged = play.has_value() != m_play.has_value()
        || (play && (play->id() != m_play->id() || play->modifiedAt() != m_play->modifiedAt()));
    // A loaded play fades in over what was shown before it.
    if (shows != m_shows && m_shows != Shows::cached && isVisible() && !m_config.strategy)
        m_fade.forward(0.0);
    m_shows = shows;
    if (playChanged) {
        // Only the key is cleared, not `m_live`: `paintEvent` still needs the old image to fade
        // out a play that went away.
        m_play = play;
        m_liveKey.clear();
    }
    if (shows != Shows::cached) {
        // Clearing the path too makes a return to the same file decode it again.
        m_cached = QImage();
        m_cachedPath.clear();
    }
    update();
}

QImage StrategyThumbnailWidget::liveImage()
{
    if (!m_play)
        return {};
    const double ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    const QString key = QStringLiteral("%1x%2").arg(pixels.width()).arg(pixels.height());
    // Kept between paints: only a new play, time or size paints the play again.
    if (key != m_liveKey || m_live.isNull()) {
        m_live = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        // With the ratio set, the painter below works in logical units, matching the `size()`
        // passed to it.
        m_live.setDevicePixelRatio(ratio);
        m_live.fill(groundColor());
        // An empty size leaves a null image, on which no painter can be opened.
        if (!pixels.isEmpty()) {
            QPainter painter(&m_live);
            ThumbnailService::renderStrategyToCanvas(painter, QSizeF(size()), *m_play);
        }
        m_liveKey = key;
    }
    return m_live;
}

// Draws the ground, then either the kept picture alone or the icon and the play mixed by the fade.
// At a fade of 0.25 an arriving play has 0.25 and the icon 0.75 of its usual strength; for a
// leaving play the two are swapped.
void StrategyThumbnailWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF area = rect();
    if (m_topRadius > 0 || m_bottomRadius > 0) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setClipPath(roundedArea(area, m_topRadius, m_bottomRadius));
    } else {
        painter.setClipRect(area);
    }
    painter.fillRect(area, groundColor());
    if (m_shows == Shows::cached && !m_cached.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(coverRect(QSizeF(m_cached.size()), area), m_cached);
        return;
    }
    const double shown = m_fade.value();
    // A play that went away fades out over the placeholder coming in.
    const bool leavingLive = m_shows == Shows::placeholder && shown < 1.0 && !m_live.isNull();
    if (shown < 1.0 || m_shows == Shows::placeholder) {
        painter.save();
        painter.setOpacity(
            m_shows == Shows::placeholder ? (leavingLive ? shown : 1.0) : 1.0 - shown);
        paintActivityIcon(painter, area, m_config.activityId);
        painter.restore();
    }
    if (leavingLive) {
        painter.setOpacity(1.0 - shown);
        // Drawn from `m_live` directly, because `liveImage` returns nothing once the play is gone.
        painter.drawImage(area.topLeft(), m_live);
    }
    if (m_shows == Shows::live) {
        painter.setOpacity(shown);
        painter.drawImage(area.topLeft(), liveImage());
    }
}

// ---- built-in entries

DefaultEntryThumbnail::DefaultEntryThumbnail(
    state::ProviderContainer& container, QString entryId, QString activityId, QWidget* parent)
    : HolderWidget(container, parent)
    , m_entryId(std::move(entryId))
    , m_activityId(std::move(activityId))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// Takes the part of the locale's name before the underscore, so "pt_BR" gives "pt"; a code outside
// the table is returned as it stands.
QString DefaultEntryThumbnail::languageCodeOf(const QLocale& locale)
{
    const QString code = locale.name().section(u'_', 0, 0);
    static const std::pair<const char*, const char*> retired[]
        = { { "iw", "he" }, { "in", "id" }, { "ji", "yi" }, { "jw", "jv" }, { "mo", "ro" },
              { "sh", "sr" }, { "tl", "fil" }, { "no", "nb" } };
    for (const auto& [old, current] : retired) {
        if (code == QLatin1String(old))
            return QString::fromLatin1(current);
    }
    return code;
}

void DefaultEntryThumbnail::showEvent(QShowEvent* event)
{
    HolderWidget::showEvent(event);
    // Loading waits for the first show; later shows do not start it again.
    if (!m_started) {
        m_started = true;
        rebuild();
    }
}

void DefaultEntryThumbnail::resizeEvent(QResizeEvent* event)
{
    HolderWidget::resizeEvent(event);
    if (m_thumbnail)
        m_thumbnail->setGeometry(rect());
}

void DefaultEntryThumbnail::rebuild()
{
    clearWatches();
    const auto entry
        = watch(defaultStrategyThumbnailDataProvider({ m_entryId, languageCodeOf(locale()) }));
    // An error beside a value still held is no failure: the picture goes on from that value.
    const bool failed = !entry.isLoading() && entry.hasError() && !entry.value();
    if (failed != m_failed) {
        m_failed = failed;
        update();
    }
    if (entry.isLoading() || !entry.value() || failed)
        return;
    const Strategy& play = *entry.value();
    // The same play at the same time keeps its child, along with the picture it has already
    // decoded or painted.
    if (m_thumbnail && m_thumbnail->config().strategyId == play.id()
        && m_thumbnail->config().modifiedAt == play.modifiedAt())
        return;
    delete m_thumbnail;
    // The play is passed along, so the child neither loads it by id nor fades it in.
    m_thumbnail = new StrategyThumbnailWidget(
        container(), { play.id(), play.activityId(), play.modifiedAt(), play }, this);
    m_thumbnail->setGeometry(rect());
    // A child created after its parent was shown stays hidden until told otherwise.
    m_thumbnail->show();
}

void DefaultEntryThumbnail::paintEvent(QPaintEvent*)
{
    // An existing child covers the whole area, so the icon is painted only when nothing was ever
    // loaded.
    if (!m_failed || m_thumbnail)
        return;
    QPainter painter(this);
    // The generic icon on whatever ground the caller gives.
    StrategyThumbnailWidget::paintActivityIcon(painter, rect(), QString());
}

} // namespace velmora
