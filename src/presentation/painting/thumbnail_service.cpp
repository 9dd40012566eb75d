/*
 * Paints strategies into PNG files: pictures of a play named by id, stamp and drawing revision,
 * and share images named by post id. For a play, the path step checks the name, creates the folder
 * and removes the older pictures, and then a static step paints and writes the file, either at
 * once or on a worker. File names are the only index, so encoding and parsing must remain exact
 * inverses. Play pictures report failure as an empty result, while share images throw
 * `ThumbnailException`.
 */
#include "presentation/painting/thumbnail_service.h"

#include "presentation/painting/export_framing.h"
#include "presentation/painting/frame_fit.h"
#include "presentation/painting/strategy_playback_painter.h"
#include "presentation/painting/strategy_renderer.h"
#include "presentation/painting/study_framing.h"
#include "presentation/painting/viewer_frame.h"

#include "activities/core/activity.h"
#include "activities/core/activity_lookup.h"
#include "activities/core/activity_registry.h"
#include "activities/core/field_renderer_base.h"

#include "core/async/run_off_thread.h"
#include "core/errors/system_exceptions.h"
#include "core/platform_errors.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velmora {

namespace {

// Longer names would pass the file system's limit of 255 bytes.
constexpr qsizetype maxEncodedId = 200;

// Letters, digits, "-" and "_" stand for themselves. "%" is not among them, which leaves it free
// as the escape sign, and neither are "." and "/".
bool isPlain(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'
        || c == '_';
}

// Works on UTF-8 bytes, so the result is plain ASCII and its length in characters is its length in
// bytes. "a b" becomes "a%20b", and "é" becomes "%C3%A9", six characters for one.
QString encodeId(const QString& id)
{
    QString out;
    for (const char c : id.toUtf8()) {
        if (isPlain(c))
            out += QLatin1Char(c);
        else
            out += QStringLiteral("%%1")
                       .arg(static_cast<unsigned char>(c), 2, 16, QLatin1Char('0'))
                       .toUpper();
    }
    return out;
}

// The reverse of `encodeId`, but more lenient: lower-case hex digits pass here. Byte sequences
// that are not UTF-8 decode to replacement characters. The caller encodes the result again to turn
// such names away.
std::optional<QString> decodeId(const QString& encoded)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        const QChar c = encoded[i];
        if (c == u'%') {
            // An escape needs two characters after the sign; "%4" at the end of a name is refused.
            if (i + 2 >= encoded.size())
                return std::nullopt;
            bool ok = false;
            const int value = encoded.mid(i + 1, 2).toInt(&ok, 16);
            if (!ok)
                return std::nullopt;
            bytes.append(static_cast<char>(value));
            i += 2;
        } else if (c.unicode() < 128 && isPlain(static_cast<char>(c.unicode()))) {
            bytes.append(static_cast<char>(c.unicode()));
        } else {
            return std::nullopt;
        }
    }
    return QString::fromUtf8(bytes);
}

} // namespace

ThumbnailService::ThumbnailService(QString folder)
    : m_folder(std::move(folder))
{
}

QString ThumbnailService::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
        + QStringLiteral("/thumbnails");
}

// With id "x_2", stamp 7 and a revision of 3 the name is "strategy_x_2_7_r3.png".
// `parseThumbnailName` reads this layout, so the two must change together.
QString ThumbnailService::fileNameFor(const QString& strategyId, int64_t stamp)
{
    return QStringLiteral("strategy_") + encodeId(strategyId) + u'_' + QString::number(stamp)
        + QStringLiteral("_r") + QString::number(revision) + QStringLiteral(".png");
}

std::optional<ThumbnailService::ThumbnailName> ThumbnailService::parseThumbnailName(
    const QString& name)
{
    static const QString prefix = QStringLiteral("strategy_");
    if (!name.startsWith(prefix) || !name.endsWith(QLatin1String(".png")))
        return std::nullopt;
    // From the right: the id itself may hold "_".
    QString stem = name.mid(prefix.size()).chopped(4);
    // For "strategy_x_2_7_r3.png" the stem is "x_2_7_r3". The last "_r" gives 3, the last "_" of
    // the remaining "x_2_7" gives stamp 7, and "x_2" is left as the id.
    const qsizetype r = stem.lastIndexOf(QStringLiteral("_r"));
    if (r < 0)
        return std::nullopt;
    bool ok = false;
    const int64_t drawn = stem.mid(r + 2).toLongLong(&ok);
    // The number parser accepts a leading sign, which is refused for the revision. The stamp may
    // be negative.
    if (!ok || stem.mid(r + 2).startsWith(u'+') || stem.mid(r + 2).startsWith(u'-'))
        return std::nullopt;
    stem.truncate(r);
    const qsizetype separator = stem.lastIndexOf(u'_');
    if (separator < 0)
        return std::nullopt;
    const int64_t stamp = stem.mid(separator + 1).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    const QString encoded = stem.left(separator);
    const std::optional<QString> id = decodeId(encoded);
    // Only the one spelling this service writes counts: "%61bc" is not "abc"'s file.
    if (!id || id->isEmpty() || encodeId(*id) != encoded)
        return std::nullopt;
    return ThumbnailName { *id, stamp, drawn };
}

// Pictures of another drawing revision count as absent here, so they are not taken for current
// ones.
std::optional<std::pair<QString, int64_t>> ThumbnailService::parseFileName(const QString& name)
{
    const auto parsed = parseThumbnailName(name);
    if (!parsed || parsed->revision != revision)
        return std::nullopt;
    return std::make_pair(parsed->strategyId, parsed->stamp);
}

// Names the place where the picture belongs and creates the folder if needed. It does not check
// that the file exists.
std::optional<QString> ThumbnailService::getStrategyThumbnailPath(
    const QString& strategyId, int64_t version) const
{
    if (strategyId.isEmpty())
        return std::nullopt;
    QDir dir(m_folder);
    if (!dir.mkpath(QStringLiteral(".")))
        return std::nullopt;
    return dir.filePath(fileNameFor(strategyId, version));
}

std::optional<int> ThumbnailService::cachedThumbDecodeWidth(
    const QSizeF& size, double devicePixelRatio)
{
    const double w = size.width();
    const double h = size.height();
    if (!std::isfinite(w) || !std::isfinite(h) || w <= 0 || h <= 0)
        return std::nullopt;
    // The larger ratio is taken, so the decoded picture covers the box in both directions. A scale
    // above 1 would mean enlarging, and there a reduced decode has no use.
    const double scale = std::max(w * devicePixelRatio / width, h * devicePixelRatio / height);
    if (!std::isfinite(scale) || scale > 1.0)
        return std::nullopt;
    const double aspect = w / h;
    constexpr double kept = double(width) / height;
    // Shapes may differ by a tenth at most: aspects of 1.5 and 1.6 differ by 0.0625 and pass, 1.2
    // and 1.6 differ by 0.25 and do not.
    if (1.0 - std::min(aspect, kept) / std::max(aspect, kept) > 0.1)
        return std::nullopt;
    // Rounding up keeps the picture from falling a fraction of a pixel short of the box.
    return static_cast<int>(std::ceil(scale * width));
}

namespace {

// The author's frame, else the play's content framed as for study (with the saved view), else
// the saved view alone. A play with none of them fills the picture with its field, so a small
// court is not a speck in the dark.
StrategyPlaybackPainter::Config pictureConfig(const Strategy& strategy)
{
    StrategyPlaybackPainter::Config config;
    config.strategy = strategy;
    config.activityId = strategy.activityId();
    // The frames are copied into shared storage, so the configuration does not depend on the
    // strategy it was built from.
    config.keyframes = std::make_shared<const std::vector<TimelineFrame>>(strategy.frames());
    const QSizeF canvas = FrameFits::canvasOf(strategy.fieldConfiguration());
    const JsonMap& metadata = strategy.metadata();
    const std::optional<QRectF> content
        = StudyFraming::contentBounds(strategy.frames(), strategy.objects(), canvas);
    // An authored frame is enough even for a play without content; the bounds handed on are then
    // empty.
    if (content || ViewerFrame::authoredFromMetadata(metadata, canvas)) {
        config.framing = PlayerFraming::study;
        StudyFramingContext study;
        study.contentBounds = content;
        config.study = study;
    } else if (metadata.json().contains("viewport_zoom")
        || ViewerFrame::fromMetadata(metadata, canvas)) {
        config.framing = PlayerFraming::authorViewport;
    } else {
        config.framing = PlayerFraming::fitField;
    }
    return config;
}

// The share image of a post: the post's community view turned a quarter further and widened by
// half, so that the landscape picture shows the field as the feed's card frames it. The markings
// lie on the dark ground: the field colour is not filled.
void paintCommunityShare(QPainter& painter, const Strategy& strategy)
{
    // The lookup may not be set up, which is treated like an unknown activity: nothing is painted
    // and the caller's background remains.
    const std::shared_ptr<const Activity> activity = ActivityLookup::hasInstance()
        ? ActivityLookup::instance().tryGet(strategy.activityId())
        : nullptr;
    if (!activity)
        return;
    // A copy, so the turn and the wider view do not reach the play's own metadata.
    Json turned = strategy.metadata().json();
    turned["community_view_rotation"]
        = CommunityViewTransform::rotation(strategy.metadata()) + std::numbers::pi / 2;
    // Only a numeric width is widened, 400 to 600 for instance; a missing one or one of another
    // kind is left as it is.
    if (const auto width = turned.find("community_view_width");
        width != turned.end() && width->is_number())
        *width = width->get<double>() * 1.5;
    const JsonMap metadata(std::move(turned));
    const FieldConfiguration& field = strategy.fieldConfiguration();
    const QSizeF size = FrameFits::canvasOf(field);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // From here on the painter works in field coordinates; the returned scale is passed on below
    // as the zoom.
    const double scale = CommunityViewTransform::apply(painter, metadata, size,
        QPointF(ThumbnailService::communityWidth / 2.0, ThumbnailService::communityHeight / 2.0),
        QSizeF(ThumbnailService::communityWidth, ThumbnailService::communityHeight));
    try {
        if (const std::unique_ptr<FieldRendererBase> renderer
            = activity->createFieldRenderer(field)) {
            // The guard ends with this block, before the players are painted, even when the
            // renderer throws.
            const PainterStateGuard guard(painter);
            renderer->drawFieldMarkings(painter, size);
        }
    } catch (const std::exception&) {
        // A damaged field setting leaves the markings out; the players still make the picture.
    }
    // Static, because the reference below needs a map that lasts when the play has no frames.
    static const ObjectStateMap noStates;
    const ObjectStateMap& states
        = strategy.frames().empty() ? noStates : strategy.frames().front().objectStates();
    std::vector<const StrategyObject*> objects;
    objects.reserve(strategy.objects().size());
    // The list holds pointers into the strategy's objects, which must stay in place until painting
    // is done.
    for (const auto& entry : strategy.objects())
        objects.push_back(&entry.second);
    // The object scale comes from the play's own metadata, but the rotation from the turned copy,
    // since it has to match the transform applied above.
    StrategyRenderer::paintObjects(strategy.activityId(), painter, size, field, states, objects,
        ViewerFrame::readOr(strategy.metadata(), "global_object_scale", 1.0),
        CommunityViewTransform::rotation(metadata), scale, StrategyRenderer::Options {});
    painter.restore();
}

} // namespace

// Built from the same configuration as the painted picture, so for an equal size it gives the
// camera that `renderStrategyToCanvas` paints with.
PlaybackViewBox ThumbnailService::pictureCamera(const Strategy& strategy, const QSizeF& size)
{
    return StrategyPlaybackPainter(pictureConfig(strategy)).cameraFor(size);
}

void ThumbnailService::renderStrategyToCanvas(
    QPainter& painter, const QSizeF& size, const Strategy& strategy)
{
    // Every picture starts on the dark ground; a sport this build does not know stays that way.
    painter.fillRect(QRectF(QPointF(0, 0), size), background);
    if (!ActivityRegistry::instance().tryGet(strategy.activityId()))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    StrategyPlaybackPainter(pictureConfig(strategy)).paint(painter, size);
    painter.restore();
}

std::optional<QString> ThumbnailService::thumbnailPathToWrite(
    int64_t stamp, const Strategy& strategy)
{
    const QString name = fileNameFor(strategy.id(), stamp);
    // The allowance of 45 covers the fixed parts, 16 characters in all, and a stamp of up to 20,
    // which leaves 9 for the revision. The limit is therefore 245.
    if (strategy.id().isEmpty() || name.size() > maxEncodedId + 45)
        return std::nullopt;
    QDir dir(m_folder);
    if (!dir.mkpath(QStringLiteral(".")))
        return std::nullopt;
    // Comes after the checks, so a refused name or a missing folder costs no existing picture. It
    // must also come before the write, or it would delete the new file.
    cleanupStrategyThumbnails(strategy.id());
    return dir.filePath(name);
}

std::optional<QString> ThumbnailService::writeThumbnail(const Strategy& strategy, QString path)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The painter lives in its own block because it has to finish before the image is encoded.
        QPainter painter(&image);
        renderStrategyToCanvas(painter, QSizeF(width, height), strategy);
    }
    QSaveFile file(path);
    // `QSaveFile` puts the file in place only on commit. If encoding or writing fails, no partial
    // picture appears under this path.
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit())
        return std::nullopt;
    return path;
}

std::optional<QString> ThumbnailService::generateStrategyThumbnail(
    int64_t stamp, const Strategy& strategy)
{
    const std::optional<QString> path = thumbnailPathToWrite(stamp, strategy);
    return path ? writeThumbnail(strategy, *path) : std::nullopt;
}

// The strategy is taken by value because a reference could dangle while the coroutine is
// suspended. Naming, folder creation and cleanup happen before the worker starts, and nothing
// after the hand-over uses the service object.
Task<std::optional<QString>> ThumbnailService::generateStrategyThumbnailOffThread(
    int64_t stamp, Strategy strategy)
{
    const std::optional<QString> path = thumbnailPathToWrite(stamp, strategy);
    if (!path)
        co_return std::nullopt;
    // The painters keep their caches per thread and read the sports registry only: the picture
    // is painted and encoded on a worker from a copy of the play.
    co_return co_await runOffThread(&ThumbnailService::writeThumbnail, std::move(strategy), *path);
}

QString ThumbnailService::generateCommunityThumbnail(
    const QString& postId, const Strategy& strategy)
{
    try {
        // Encoded as play ids are, so no post id names a file outside the folder.
        const QString name = QStringLiteral("community_") + encodeId(postId);
        // The prefix is 10 characters long, so this allows 200 for the encoded id; the ending
        // added later brings the name to 217 at most.
        if (postId.isEmpty() || name.size() > maxEncodedId + 10)
            throw StateError(QStringLiteral("Invalid post id for a thumbnail"));
        // Unlike a play's picture, which stays a dark ground, a share image of an unknown activity
        // is an error.
        if (!ActivityRegistry::instance().tryGet(strategy.activityId()))
            throw ThumbnailException(QStringLiteral("Unknown activity: ") + strategy.activityId(),
                { .code = QStringLiteral("UNKNOWN_ACTIVITY") });
        QImage image(communityWidth, communityHeight, QImage::Format_ARGB32_Premultiplied);
        image.fill(background);
        {
            QPainter painter(&image);
            paintCommunityShare(painter, strategy);
        }
        // Encoding goes to memory first, so an encoding failure has its own code and the file only
        // ever receives a complete picture.
        QByteArray png;
        {
            QBuffer buffer(&png);
            if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG") || png.isEmpty())
                throw ThumbnailException(QStringLiteral("Failed to encode community thumbnail"),
                    { .code = QStringLiteral("ENCODE_FAILED") });
        }
        QDir dir(m_folder);
        if (!dir.mkpath(QStringLiteral(".")))
            throw StateError(QStringLiteral("Cannot create the thumbnails folder"));
        // The name carries neither stamp nor revision, so a new image for the same post replaces
        // the previous one.
        const QString path = dir.filePath(name + QStringLiteral("_og.png"));
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size() || !file.commit())
            throw StateError(
                QStringLiteral("Cannot write ") + path + QStringLiteral(": ") + file.errorString());
        // The path is returned only once the commit has succeeded.
        return path;
    } catch (const ThumbnailException&) {
        // Passed on unchanged, so the specific codes set above reach the caller instead of being
        // wrapped as a general failure.
        throw;
    } catch (const std::exception& error) {
        // Other errors, such as the `StateError`s above, get one common code and keep the original
        // as their cause. The current exception can be captured only inside the handler.
        throw ThumbnailException(QStringLiteral("Failed to generate community thumbnail: ")
                + QString::fromUtf8(error.what()),
            { .code = QStringLiteral("GENERATION_FAILED"),
                .cause = ErrorCause::of(std::current_exception()) });
    }
}

void ThumbnailService::cleanupStrategyThumbnails(const QString& strategyId) const
{
    // By the id each name stands for: "x" never takes the pictures of "x_2".
    const QDir dir(m_folder);
    // The list of names is complete before the first removal, so deleting inside the loop does not
    // disturb it. Share images and foreign files do not parse and stay.
    for (const QString& name : dir.entryList(QDir::Files)) {
        // Pictures of every drawing revision go, not only the current one's.
        const auto parsed = parseThumbnailName(name);
        if (parsed && parsed->strategyId == strategyId)
            QFile::remove(dir.filePath(name));
    }
}

void ThumbnailService::deleteThumbnail(const QString& path)
{
    // The result is ignored, so a file that is already gone is no error.
    QFile::remove(path);
}

} // namespace velmora
