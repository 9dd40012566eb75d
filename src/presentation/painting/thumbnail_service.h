#pragma once

#include "core/async/task.h"
#include "data/models/strategy.h"
#include "presentation/painting/strategy_playback_painter.h"

#include <QColor>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <optional>

class QPainter;

namespace velmora {

// Thumbnails of plays: a 600 x 400 PNG of keyframe 0 framed on the saved viewport, one file per
// play named after the play id (encoded so that no name leaves the folder) and a version stamp.
// UI thread.
class ThumbnailService {
public:
    static constexpr int width = 600;
    static constexpr int height = 400;
    static constexpr QRgb background = 0xFF1A1A2E;

    // `folder`: the thumbnails folder, created on first use.
    explicit ThumbnailService(QString folder);
    // The app's thumbnails folder under its data location.
    static QString defaultFolder();

    // Renders the play after deleting its older thumbnails; the new file's path, or nothing on
    // any failure (nothing is thrown).
    std::optional<QString> generateStrategyThumbnail(int64_t stamp, const Strategy& strategy);
    // The same, painting and writing the file on a worker; completes on the UI thread. Call on
    // the UI thread.
    Task<std::optional<QString>> generateStrategyThumbnailOffThread(
        int64_t stamp, Strategy strategy);
    // The community thumbnail of a post: a 600 x 315 PNG of the play's first frame on the dark
    // ground, written to "community_<post id>_og.png" in the folder, the id percent-encoded as
    // play ids are. ThumbnailException "UNKNOWN_ACTIVITY" for a sport this build does not know,
    // "ENCODE_FAILED" when the picture gives no PNG, "GENERATION_FAILED" (with the error as its
    // cause) for anything else: an empty or overlong post id, a file that cannot be written.
    QString generateCommunityThumbnail(const QString& postId, const Strategy& strategy);
    // Deletes the file when it exists; every error is ignored.
    static void deleteThumbnail(const QString& path);
    // Deletes every kept thumbnail of the play, of any stamp; every error is ignored.
    void cleanupStrategyThumbnails(const QString& strategyId) const;
    static constexpr int communityWidth = 600;
    static constexpr int communityHeight = 315;

    // Paints the play's first frame, framed as pictureCamera says, over `size` on the dark ground;
    // a play of an unknown sport paints the ground alone.
    static void renderStrategyToCanvas(
        QPainter& painter, const QSizeF& size, const Strategy& strategy);
    // The picture's camera: the author's frame, else the play's content framed as for study
    // (with the saved view), else the saved view alone, else the whole field.
    static PlaybackViewBox pictureCamera(const Strategy& strategy, const QSizeF& size);
    // Where the thumbnail of the play's `version` lies, whether or not the file is there (the
    // caller tests it); nothing when the folder cannot be made or the id is empty.
    std::optional<QString> getStrategyThumbnailPath(
        const QString& strategyId, int64_t version) const;
    // The width to decode a kept 600 x 400 picture at for an area of `size` logical pixels at
    // `devicePixelRatio`; nothing when the picture does not suit the area: a size that is not
    // finite and positive, a picture that would be enlarged, or an aspect ratio more than 10 %
    // away from 3:2.
    static std::optional<int> cachedThumbDecodeWidth(const QSizeF& size, double devicePixelRatio);

    // The drawing revision of today's pictures: names of another revision are never looked up.
    static constexpr int64_t revision = 4;
    // The file name of a play's thumbnail: "strategy_", the id with every character but ASCII
    // letters, digits, '_' and '-' percent-encoded (UTF-8), '_', the stamp, "_r4" and ".png".
    static QString fileNameFor(const QString& strategyId, int64_t stamp);
    struct ThumbnailName {
        QString strategyId;
        int64_t stamp = 0;
        int64_t revision = 0;
        friend bool operator==(const ThumbnailName&, const ThumbnailName&) = default;
    };
    // What a thumbnail name of any revision stands for, read from the right; nothing for a name
    // this service did not make.
    static std::optional<ThumbnailName> parseThumbnailName(const QString& fileName);
    // The play id and stamp of a current-revision name; nothing otherwise.
    static std::optional<std::pair<QString, int64_t>> parseFileName(const QString& fileName);

private:
    // Where the play's new file goes after its older files are deleted; none when it cannot.
    std::optional<QString> thumbnailPathToWrite(int64_t stamp, const Strategy& strategy);
    // Paints the play and writes it to `path`; any thread.
    static std::optional<QString> writeThumbnail(const Strategy& strategy, QString path);
    QString m_folder;
};

} // namespace velmora
