#include "app/app_walk.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace velmora::testing {
namespace {

QJsonObject probe(const QString& path)
{
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"),
        { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_streams"),
            QStringLiteral("-print_format"), QStringLiteral("json"), path });
    ffprobe.waitForFinished(60000);
    return QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object();
}

// A new coach makes a play and exports it from the editor's overflow menu: the framing first
// (the dialog sends the user to compose, confirming brings the dialog back), then the MP4 lands
// in Downloads.
TEST_F(AppWalk, CoachExportsAPlayAsVideo)
{
    ASSERT_TRUE(startAsNewCoach());
    ASSERT_TRUE(newPlayFromPlaybook(QStringLiteral("Sweep left")));
    ASSERT_TRUE(waitFor(QStringLiteral("More options"), 30));

    ASSERT_TRUE(click(QStringLiteral("More options")));
    ASSERT_TRUE(waitFor(QStringLiteral("Export as video"), 10));
    ASSERT_TRUE(click(QStringLiteral("Export as video")));
    ASSERT_TRUE(waitFor(QStringLiteral("Adjust the view"), 30));
    ASSERT_TRUE(waitFor(QStringLiteral("The play's own frame"), 5));
    shot(QStringLiteral("export-dialog"));
    ASSERT_TRUE(click(QStringLiteral("Adjust the view")));
    ASSERT_TRUE(waitFor(QStringLiteral("Continue"), 10));
    shot(QStringLiteral("export-framing"));
    ASSERT_TRUE(click(QStringLiteral("Continue")));
    ASSERT_TRUE(waitFor(QStringLiteral("Framed for this export"), 30));

    ASSERT_TRUE(click(QStringLiteral("Export")));
    // The snack reads "Saved to Downloads as " and the name, with its action.
    ASSERT_TRUE(waitFor(QStringLiteral("Open Folder"), 180));
    shot(QStringLiteral("export-saved"));

    const QDir downloads(folder() + QStringLiteral("/home/Downloads"));
    const QStringList videos = downloads.entryList({ QStringLiteral("*.mp4") }, QDir::Files);
    ASSERT_EQ(videos.size(), 1) << downloads.entryList().join(", ").toStdString();
    EXPECT_TRUE(videos.front().startsWith(QStringLiteral("Sweep_left_")))
        << qPrintable(videos.front());
    const QJsonArray streams = probe(downloads.filePath(videos.front())).value("streams").toArray();
    ASSERT_EQ(streams.size(), 2);
    const QJsonObject video = streams[0].toObject();
    EXPECT_EQ(video.value("codec_name").toString(), QStringLiteral("h264"));
    EXPECT_EQ(video.value("pix_fmt").toString(), QStringLiteral("yuv420p"));
    EXPECT_EQ(video.value("width").toInt(), 720);
    EXPECT_EQ(video.value("height").toInt(), 1280);
    EXPECT_EQ(video.value("r_frame_rate").toString(), QStringLiteral("24/1"));
    EXPECT_EQ(streams[1].toObject().value("codec_name").toString(), QStringLiteral("aac"));
}

} // namespace
} // namespace velmora::testing
