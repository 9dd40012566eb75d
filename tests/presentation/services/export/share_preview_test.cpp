/*
 * Runs the clip generator, and the cache above it, with an encoder that records what it is given,
 * so that sizes, frame counts and paths can be checked. A temporary folder takes the clips, and a
 * shared log carries what the encoder saw back to the test and the order to fail into the encoder.
 * The jobs are asynchronous: a test starts one, waits for its task and then reads the log or the
 * folder.
 */
#include "presentation/services/export/export_test_support.h"
#include "presentation/services/export/share_preview.h"

#include "support/wait_for_task.h"

#include "core/state/provider_container.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velmora {
namespace {

using testing::EncoderLog;
using testing::exportPlay;
using testing::RecordingEncoder;
using testing::waitFor;

CommunityPostMetadata postBy(const QString& author)
{
    CommunityPostMetadataFields fields;
    fields.authorDisplayName = author;
    fields.title = QStringLiteral("Sweep left");
    return CommunityPostMetadata(fields);
}

// The log is shared with the encoders made for the run, so it can still be read once a job has
// ended and its encoder is gone. The counter tells how often an encoder was asked for.
struct ClipRun {
    std::shared_ptr<EncoderLog> log = std::make_shared<EncoderLog>();
    int encoders = 0;
};

// The encoder factory keeps a reference to `run` and raises its counter, so `run` must outlive the
// generator and its pending jobs.
std::shared_ptr<const SharePreviewGenerator> generator(
    ClipRun& run, bool gif, const QString& folder)
{
    return std::make_shared<const SharePreviewGenerator>(
        [&run, gif] {
            ++run.encoders;
            return std::make_unique<RecordingEncoder>(run.log, gif);
        },
        [folder] { return folder; });
}

TEST(SharePreviewGenerator, FitsThePlayIntoTheEncodersLongestClip)
{
    QTemporaryDir temp;
    // Frames are length times rate: 25 s at 2.5 times is 10 s, and at 24 fps that is 240. The GIF
    // of the same play has 50 at 10 fps, so it is fitted into 5 s. The 4 s play gives 4 x 24 = 96
    // and one closing frame.
    const struct {
        bool gif;
        int keyframes; // of 1 s each: a play of keyframes - 1 seconds
        int width, height, fps;
        size_t frames;
        const char* name;
    } cases[] = {
        { false, 26, 480, 848, 24, 240, "share_preview_p1.mp4" }, // 25 s sped up 2.5 times
        { false, 5, 480, 848, 24, 97, "share_preview_p2.mp4" }, // 4 s kept
        { true, 26, 320, 568, 10, 50, "share_preview_p3.gif" },
        { true, 1, 320, 568, 10, 20, "share_preview_p4.gif" }, // one sample: two seconds of it
    };
    int post = 0;
    for (const auto& c : cases) {
        ClipRun run;
        // Raised before use, the number gives the rows p1 to p4 in order, so a row moved or
        // inserted needs the expected names renumbered.
        const QString id = QStringLiteral("p%1").arg(++post);
        const Task<QString> done = generator(run, c.gif, temp.path())
                                       ->generate(postBy("Ana"), id, exportPlay(c.keyframes));
        waitFor(done);
        ASSERT_TRUE(done.hasValue()) << c.name;
        EXPECT_EQ(done.result(), temp.path() + QLatin1Char('/') + QString::fromLatin1(c.name));
        EXPECT_TRUE(QFile::exists(done.result()));
        EXPECT_EQ(run.log->width, c.width);
        EXPECT_EQ(run.log->height, c.height);
        EXPECT_EQ(run.log->fps, c.fps);
        // One frame more or less passes: 96 to 98 for the 4 s play.
        EXPECT_NEAR(double(run.log->frames.size()), double(c.frames), 1.0) << c.name;
        EXPECT_FALSE(run.log->outputPath.endsWith(QString::fromLatin1(c.name)))
            << "encoded under a name of its own";
        EXPECT_FALSE(QFile::exists(run.log->outputPath)) << "the partial name is gone";
    }
}

TEST(SharePreviewGenerator, AKeptClipIsReusedAndAFailedOneLeavesNothing)
{
    QTemporaryDir temp;
    ClipRun run;
    const auto made = generator(run, true, temp.path());
    const Task<QString> first = made->generate(postBy("Ana"), "p", exportPlay(3));
    waitFor(first);
    ASSERT_TRUE(first.hasValue());
    // Both jobs write to the same log, so the count is taken before the second one starts.
    const size_t frames = run.log->frames.size();
    const Task<QString> again = made->generate(postBy("Ana"), "p", exportPlay(3));
    waitFor(again);
    EXPECT_EQ(again.result(), first.result());
    EXPECT_EQ(run.log->frames.size(), frames) << "nothing rendered again";

    // A run of its own and the new id q keep the finished clip of p from answering this job, so
    // that the encoder gets as far as the failing frame.
    ClipRun failing;
    failing.log->failAtFrame = 3;
    const Task<QString> cut
        = generator(failing, true, temp.path())->generate(postBy("Ana"), "q", exportPlay(3));
    waitFor(cut);
    EXPECT_TRUE(cut.hasError());
    EXPECT_FALSE(QFile::exists(SharePreviewGenerator::clipPathFor(temp.path(), "q", "gif")));
    EXPECT_FALSE(QFile::exists(failing.log->outputPath));
}

TEST(SharePreviewGenerator, AResetRemovesTheFilesOfTheFolderButNotItsFolders)
{
    QTemporaryDir temp;
    // Only the first name is a preview's: the reset goes by what lies in the folder, not by a
    // prefix.
    for (const char* name : { "share_preview_a.mp4", "export_strategy_1_5.gif", "session_U12.pdf",
             "velmora_backup_20250101.vmbackup", ".hidden" }) {
        QFile file(temp.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QDir(temp.path()).mkdir(QStringLiteral("export_frames_1"));
    const QString folder = temp.path();
    const Task<void> done = SharePreviewGenerator::deleteAllPreviews([folder] { return folder; });
    waitFor(done);
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
        QStringList({ "export_frames_1" }));
}

TEST(SharePreviewCache, MakesEachClipOnceAndRetriesAFailure)
{
    QTemporaryDir temp;
    ClipRun run;
    state::ProviderContainer container(
        { sharePreviewGeneratorProvider.overrideWithValue(generator(run, true, temp.path())) });
    const auto cache = container.notifier(sharePreviewCacheProvider);
    const Task<void> first = cache->generateIfNeeded(postBy(""), "p", exportPlay(3));
    // Read before any wait, so the status has to be set within the call itself; the second call
    // relies on it to return at once.
    EXPECT_EQ(container.read(sharePreviewCacheProvider).value("p").status,
        SharePreviewStatus::generating);
    const Task<void> second = cache->generateIfNeeded(postBy(""), "p", exportPlay(3));
    EXPECT_TRUE(second.isReady()) << "a clip being made is not started again";
    waitFor(first);
    const SharePreviewState ready = container.read(sharePreviewCacheProvider).value("p");
    EXPECT_EQ(ready.status, SharePreviewStatus::ready);
    EXPECT_EQ(ready.path, SharePreviewGenerator::clipPathFor(temp.path(), "p", "gif"));
    EXPECT_EQ(run.encoders, 1);
    const Task<void> third = cache->generateIfNeeded(postBy(""), "p", exportPlay(3));
    waitFor(third);
    EXPECT_EQ(run.encoders, 1) << "a ready clip is not rendered again";

    // The log serves the later encoders of this run too, so the frames of p are emptied before a
    // failure is set at the very first frame. The id q is new, since p is ready and would not be
    // rendered.
    run.log->frames.clear();
    run.log->failAtFrame = 0;
    const Task<void> failed = cache->generateIfNeeded(postBy(""), "q", exportPlay(3));
    waitFor(failed);
    EXPECT_EQ(
        container.read(sharePreviewCacheProvider).value("q").status, SharePreviewStatus::failed);
    // No frame has the index -1, so the retry runs through. It also shows that a failed status
    // does not block the id as a ready one does.
    run.log->failAtFrame = -1;
    run.log->frames.clear();
    const Task<void> retried = cache->generateIfNeeded(postBy(""), "q", exportPlay(3));
    waitFor(retried);
    EXPECT_EQ(
        container.read(sharePreviewCacheProvider).value("q").status, SharePreviewStatus::ready);
}

} // namespace
} // namespace velmora
