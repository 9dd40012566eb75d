/*
 * Paints sample plays through the playback painter, the thumbnail service and the render
 * executable, and judges the result by pixels, file names and exit codes. A play made by playOf is
 * wrapped by configFor into a painter config, and render turns that config into an image; the
 * window and frame-index tests then compare such images pixel by pixel. The thumbnail tests give a
 * service a temporary folder and read its pictures back from disk, which also shows how stamps,
 * ids and clean-up act on the names in that folder. The activity registry is shared by the tests
 * that need a known sport. The render tool runs as a separate process, so those tests need it
 * built and see only its exit code and output file.
 */
#include "presentation/painters/registered_activities.h"
#include "presentation/painters/sample_plays.h"
#include "presentation/painting/export_framing.h"
#include "presentation/painting/frame_fit.h"
#include "presentation/painting/strategy_playback_painter.h"
#include "presentation/painting/thumbnail_service.h"

#include "core/async/microtask_queue.h"
#include "core/errors/system_exceptions.h"

#include "domain/animation/animation_pipeline.h"
#include "domain/timeline/frame_data.h"

#include "activities/bootstrap.h"
#include "activities/core/activity.h"
#include "activities/core/activity_registry.h"

#include "activities/support/fake_activity.h"

#include "core/json.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QWidget>

#include "support/test_paths.h"
#include <memory>

namespace velmora {
namespace {

using test::registeredActivities;

// Returns a folder under the build tree for pictures that outlive the run, unlike the temporary
// folders used for the thumbnails. It is made on each call; mkpath also succeeds when the folder
// is already there, so several tests can share one group.
QString reviewDir(const QString& group)
{
    const QString dir = test::buildPath(QStringLiteral("review/") + group);
    QDir().mkpath(dir);
    return dir;
}

// Takes the id and the default field from the same activity, so the sample's sport and field
// always match. Tests that need a certain play id replace it on the returned play with copyWith.
Strategy playOf(
    const Activity& activity, const test::SamplePlayCounts& counts = { 8, 3, 1, 10, 4, 3, 2, 4, 3 })
{
    return test::samplePlay(activity.id(), activity.createDefaultFieldConfiguration(), counts);
}

// Paints one config onto an image that starts fully transparent. A pixel the painter skips stays
// 0, so a test that finds the opaque background colour knows the painter put it there.
QImage render(StrategyPlaybackPainter::Config config, QSize size = QSize(640, 400))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    StrategyPlaybackPainter(std::move(config)).paint(painter, QSizeF(size));
    return image;
}

// Builds the common config at keyframe index 1 with paths on. Each call copies the frames into a
// new shared vector, so two configs of the same play hold equal keyframes behind different
// pointers, a difference that shouldRepaint reacts to in a test below.
StrategyPlaybackPainter::Config configFor(const Strategy& play, PlayerFraming framing)
{
    StrategyPlaybackPainter::Config config;
    config.strategy = play;
    config.activityId = play.activityId();
    config.keyframes = std::make_shared<const std::vector<TimelineFrame>>(play.frames());
    config.keyframeIndex = 1;
    config.framing = framing;
    config.showPaths = true;
    return config;
}

// Every registered activity is painted once per framing and saved for viewing by eye; the
// automatic checks are only that each file is written and that fitField covers the centre.
TEST(PlaybackPainter, ReviewImagesOfEverySportAndEveryFraming)
{
    const QString dir = reviewDir(QStringLiteral("painting"));
    int written = 0;
    for (const auto& activity : registeredActivities().getAllActivities()) {
        const Strategy play = playOf(*activity);
        const PlayerFraming framings[] = { PlayerFraming::fitField, PlayerFraming::authorViewport,
            PlayerFraming::community, PlayerFraming::study };
        // Runs parallel to framings: index i names the file for framings[i], so both arrays must
        // keep the same order and length.
        const char* names[] = { "fitField", "authorViewport", "community", "study" };
        for (int i = 0; i < 4; ++i) {
            const QImage image = render(configFor(play, framings[i]));
            const QString path = dir + u'/' + activity->id() + u'_' + QLatin1String(names[i])
                + QStringLiteral(".png");
            ASSERT_TRUE(image.save(path)) << path.toStdString();
            ++written;
            // Only fitField is held to this check. Community framing leaves the field colour out,
            // so the middle of its picture can rightly be bare background.
            if (framings[i] == PlayerFraming::fitField) {
                // The field fills the middle: not the bare background.
                EXPECT_NE(image.pixel(320, 200), 0xFF1A1A2E) << activity->id().toStdString();
            }
        }
    }
    // Four pictures per activity, so this fails when fewer than ten activities are registered, a
    // case the loop alone would pass without a word.
    EXPECT_GE(written, 4 * 10);
}

TEST(PlaybackPainter, CommunityFramingLeavesTheFieldColourOut)
{
    registeredActivities();
    const auto fake = test::fakeActivity(QStringLiteral("fake"));
    struct FakeLookup : ActivityLookup {
        std::shared_ptr<const Activity> activity;
        // Answers for the fake's id alone and gives null for any other. It dereferences the
        // member, so activity has to be set before the first lookup.
        std::shared_ptr<const Activity> tryGet(QStringView id) const override
        {
            return id == activity->id() ? activity : nullptr;
        }
    } lookup;
    lookup.activity = fake;
    // Declared after lookup, so it is destroyed first and the pointer it was given stays valid for
    // its whole life.
    test::ScopedLookup scoped(&lookup);
    const Strategy play = test::samplePlay(QStringLiteral("fake"),
        FieldConfiguration(FieldConfiguration::Fields { .length = 40, .width = 20 }),
        { 0, 0, 0, 0, 0, 0, 0, 0, 1 });
    // pixel() returns a 32-bit ARGB value; the cast brings the configured colour to that type for
    // the comparison.
    const QRgb fieldColor = static_cast<QRgb>(play.fieldConfiguration().fieldColor());
    // The same play and the same centre pixel under two framings: fitField shows the field colour
    // there, community shows the background.
    EXPECT_EQ(render(configFor(play, PlayerFraming::fitField)).pixel(320, 200), fieldColor);
    EXPECT_EQ(render(configFor(play, PlayerFraming::community)).pixel(320, 200), 0xFF1A1A2E);
}

TEST(PlaybackPainter, UnknownActivityKeepsThePlainBackgroundAndSamplesFallBack)
{
    registeredActivities();
    Strategy play = test::samplePlay(QStringLiteral("no_such_sport"),
        FieldConfiguration(FieldConfiguration::Fields { .length = 20, .width = 10 }),
        { 2, 0, 0, 0, 0, 0, 0, 0, 2 });
    // Samples every fifth pixel, 13 columns by 7 rows or 91 points. The play's counts are not all
    // zero, yet nothing of it may show at these points once its activity is unknown.
    const QImage image = render(configFor(play, PlayerFraming::fitField), QSize(64, 32));
    for (int y = 0; y < 32; y += 5)
        for (int x = 0; x < 64; x += 5)
            EXPECT_EQ(image.pixel(x, y), 0xFF1A1A2E);

    StrategyPlaybackPainter::Config config = configFor(play, PlayerFraming::fitField);
    // The painter that later configs are compared with. It holds keyframe index 1 and its own
    // pointer to the keyframes; config is then changed step by step.
    const StrategyPlaybackPainter a(config);
    config.keyframeIndex = 0;
    // Going from keyframe 1 to keyframe 0 does not by itself ask for a repaint, while the change
    // of frameIndex from 0 to 3 below does.
    EXPECT_FALSE(StrategyPlaybackPainter(config).shouldRepaint(a));
    config.frameIndex = 3;
    EXPECT_TRUE(StrategyPlaybackPainter(config).shouldRepaint(a));
    config.frameIndex = 0;
    // The frames are equal in content, but the vector is a new one, and that is enough to ask for
    // a repaint. A caller that wants to avoid repaints has to keep passing the same shared vector.
    config.keyframes = std::make_shared<const std::vector<TimelineFrame>>(play.frames());
    EXPECT_TRUE(StrategyPlaybackPainter(config).shouldRepaint(a));
    StrategyPlaybackPainter::Config highlighted = configFor(play, PlayerFraming::fitField);
    // Takes over the pointer held by a. Otherwise the new vector from configFor would already
    // force the repaint and the highlight set would prove nothing.
    highlighted.keyframes = a.config().keyframes;
    highlighted.highlightObjectIds = QSet<QString> { "x" };
    EXPECT_TRUE(StrategyPlaybackPainter(highlighted).shouldRepaint(a));
}

// Counts the positions whose colours are not exactly equal. The loops follow the size of a, so b
// must be at least as large; callers compare images of equal size.
long differingPixels(const QImage& a, const QImage& b)
{
    long differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differing += a.pixel(x, y) != b.pixel(x, y);
    return differing;
}

// While playing, the painter shows the pipeline's sample, not the keyframe it starts from; an
// index past the samples falls back to the keyframe.
TEST(PlaybackPainter, PaintsTheAnimationSampleOfTheFrameIndex)
{
    const auto soccer = registeredActivities().tryGet(u"soccer");
    ASSERT_TRUE(soccer);
    const Strategy play = playOf(*soccer, { 2, 1, 0, 0, 0, 0, 0, 0, 2 });
    // Reads two keyframes by index, so the sample play above must have at least two frames.
    const std::vector<FrameData> keyframes = { FrameData::fromTimelineFrame(play.frames()[0], {}),
        FrameData::fromTimelineFrame(play.frames()[1], {}) };
    const auto samples = std::make_shared<const std::vector<AnimatedFrame>>(
        AnimationPipeline::generate({}, keyframes).frames);
    // With more than four samples the middle index lies away from both ends: five samples give
    // index 2, with two samples on either side.
    ASSERT_GT(samples->size(), 4u);
    const int middle = static_cast<int>(samples->size() / 2);

    StrategyPlaybackPainter::Config playing = configFor(play, PlayerFraming::fitField);
    playing.showPaths = false;
    playing.keyframeIndex = 0;
    playing.animatedFrames = samples;
    playing.frameIndex = middle;
    // The same config without samples, so it shows keyframe 0 itself. It is the picture that
    // playback has to differ from, and the one an index past the samples has to fall back to.
    StrategyPlaybackPainter::Config still = playing;
    still.animatedFrames = nullptr;
    still.frameIndex = 0;
    // Puts the middle sample's object states into a lone keyframe, so the same moment is drawn by
    // way of the keyframes instead of the samples.
    StrategyPlaybackPainter::Config sampleAsKeyframe = still;
    sampleAsKeyframe.keyframes = std::make_shared<const std::vector<TimelineFrame>>(
        std::vector<TimelineFrame> { TimelineFrame(TimelineFrame::Fields { .frameNumber = 0,
            .objectStates
            = Shared<ObjectStateMap>((*samples)[static_cast<std::size_t>(middle)].objectStates),
            .branchId = QStringLiteral("main") }) });
    StrategyPlaybackPainter::Config pastTheEnd = playing;
    // The first index past the last sample: with 5 samples the valid indices are 0 to 4 and this
    // is 5.
    pastTheEnd.frameIndex = static_cast<int>(samples->size());

    const QImage shown = render(playing);
    // No difference here means playback shows exactly the sample. The next check is needed as
    // well: if the sample looked like the starting keyframe, this one would pass even when
    // playback ignored frameIndex.
    EXPECT_EQ(differingPixels(shown, render(sampleAsKeyframe)), 0);
    EXPECT_GT(differingPixels(shown, render(still)), 0);
    EXPECT_EQ(differingPixels(render(pastTheEnd), render(still)), 0);
}

TEST(PlaybackPainter, ThumbnailViewFromMetadata)
{
    // The field's height comes before its width in the arguments: 1400 and 2000 give the centre
    // (2000 / 2, 1400 / 2) = (1000, 700).
    const StrategyThumbnailView two = StrategyThumbnailView::fromMetadata(
        JsonMap(Json { { "viewport_zoom", 2 } }), QSizeF(600, 400), 1400, 2000);
    EXPECT_EQ(two.scale, 0.5);
    EXPECT_EQ(two.rotation, 0.0);
    EXPECT_EQ(two.center, QPointF(1000, 700));
    const StrategyThumbnailView zero = StrategyThumbnailView::fromMetadata(
        JsonMap(Json { { "viewport_zoom", 0 } }), QSizeF(600, 400), 1400, 2000);
    // Zoom 2 gives scale 0.5, so one unit of zoom is worth 0.25. Zoom 0 gives 0.25 * 0.000001, as
    // if the zoom were one millionth, which keeps the scale above zero.
    EXPECT_EQ(zero.scale, 0.00000025);
}

// The window test: the painter in a widget's paint event, in a real window when run under
// Xvfb (the painting_window_xvfb test), offscreen otherwise.
class PlaybackWidget : public QWidget {
public:
    explicit PlaybackWidget(StrategyPlaybackPainter::Config config)
        : m_painter(std::move(config))
    {
    }

protected:
    // Uses the same antialiasing hint as render() and the widget's own size as the canvas. Both
    // must stay in step with render(), or the exact comparison below fails at the edges of shapes.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        m_painter.paint(painter, QSizeF(size()));
    }

private:
    StrategyPlaybackPainter m_painter;
};

// Compares a shown widget with an image painted directly, with no tolerance. The grab includes the
// widget's own background while render() starts out transparent, so equality also needs the
// painter to cover every pixel opaquely.
TEST(PlaybackWindow, GrabEqualsTheImageRender)
{
    const auto soccer = registeredActivities().tryGet(u"soccer");
    ASSERT_TRUE(soccer);
    const Strategy play = playOf(*soccer);
    PlaybackWidget widget(configFor(play, PlayerFraming::fitField));
    widget.setFixedSize(480, 320);
    widget.show();
    QApplication::processEvents();
    const QImage grabbed
        = widget.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage rendered = render(configFor(play, PlayerFraming::fitField), QSize(480, 320));
    // Has to come before the pixel count, which reads both images at the same positions. A screen
    // with a device pixel ratio other than 1 gives a larger grab and stops here.
    ASSERT_EQ(grabbed.size(), rendered.size());
    EXPECT_EQ(differingPixels(grabbed, rendered), 0)
        << QGuiApplication::platformName().toStdString();
    // The platform name is part of the file name, so an offscreen run and a run in a real window
    // keep separate pictures.
    grabbed.save(reviewDir(QStringLiteral("painting")) + QStringLiteral("/window_")
        + QGuiApplication::platformName() + QStringLiteral(".png"));
}

// The background form paints on a worker (its task is still open when the call returns, as
// nothing on this thread has run yet) and writes the picture the direct form writes.
TEST(ThumbnailService, TheBackgroundFormPaintsOnAWorkerTheSamePicture)
{
    registeredActivities();
    QTemporaryDir dir;
    ThumbnailService service(dir.path());
    const auto rugby = registeredActivities().tryGet(u"rugby");
    ASSERT_TRUE(rugby);
    const Strategy play = playOf(*rugby).copyWith(Strategy::Changes { .id = "abc" });
    const auto direct = service.generateStrategyThumbnail(1, play);
    ASSERT_TRUE(direct);
    // Loads the picture into memory at once: writing stamp 2 for the same play below removes the
    // file of stamp 1.
    const QImage expected(*direct);
    const Task<std::optional<QString>> background
        = service.generateStrategyThumbnailOffThread(2, play);
    EXPECT_FALSE(background.isReady());
    // Waits for the worker only. The task's completion still has to reach this thread through its
    // event loop and microtask queue, so both are run in turn, for at most five rounds, so that a
    // task that never completes fails the test instead of hanging it.
    QThreadPool::globalInstance()->waitForDone();
    for (int i = 0; i < 5 && !background.isReady(); ++i) {
        QApplication::processEvents();
        drainMicrotasks();
    }
    ASSERT_TRUE(background.isReady());
    const std::optional<QString> path = background.result();
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, service.getStrategyThumbnailPath("abc", 2));
    EXPECT_FALSE(QFile::exists(*direct)) << "the older version's file went";
    const QImage drawn(*path);
    ASSERT_EQ(drawn.size(), expected.size());
    // Glyphs are rasterised by each thread's own font engine: text edges may differ slightly.
    int apart = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            const QColor a = drawn.pixelColor(x, y);
            const QColor b = expected.pixelColor(x, y);
            // The largest gap among the three channels decides. Red 120 against 100 is a gap of 20
            // and is let through; a gap of 25 in a single channel counts the pixel as different.
            const int most = std::max({ std::abs(a.red() - b.red()),
                std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue()) });
            apart += most > 24 ? 1 : 0;
        }
    }
    // The picture is 600 x 400, or 240000 pixels, so fewer than 200 strays is under 0.1 percent:
    // room for glyph edges, but not for a missing object.
    EXPECT_LT(apart, 200) << "of " << drawn.width() * drawn.height();
}

TEST(ThumbnailService, WritesOnePngPerPlayAndKeepsNamesInsideTheFolder)
{
    registeredActivities();
    QTemporaryDir dir;
    // The subfolder does not exist yet; the service has to make it before its first picture can be
    // written.
    ThumbnailService service(dir.path() + QStringLiteral("/thumbnails"));
    const auto rugby = registeredActivities().tryGet(u"rugby");
    ASSERT_TRUE(rugby);
    auto playWithId = [&](const QString& id) {
        return playOf(*rugby).copyWith(Strategy::Changes { .id = id });
    };
    const auto first = service.generateStrategyThumbnail(1, playWithId("abc"));
    ASSERT_TRUE(first);
    // The id is chosen to collide by prefix: strategy_abc_1_7_r4.png starts just like stamp 1 of
    // "abc", strategy_abc_1_r4.png. Removing files by prefix alone would take this one too.
    const auto neighbour = service.generateStrategyThumbnail(7, playWithId("abc_1"));
    ASSERT_TRUE(neighbour);
    const auto second = service.generateStrategyThumbnail(2, playWithId("abc"));
    ASSERT_TRUE(second);
    EXPECT_FALSE(QFile::exists(*first)); // older stamp removed
    EXPECT_TRUE(QFile::exists(*neighbour)); // "abc" spares "abc_1"
    EXPECT_EQ(service.getStrategyThumbnailPath("abc", 2), second);
    EXPECT_EQ(service.getStrategyThumbnailPath("abc_1", 7), neighbour);
    // A version without its file still has its place; the caller tests the file.
    const auto missing = service.getStrategyThumbnailPath("abc", 1);
    EXPECT_EQ(missing, *first);
    EXPECT_FALSE(QFile::exists(*missing));
    // No picture was ever written for "ab", so the path is worked out from id and stamp alone. An
    // empty id, in contrast, gives no path at all.
    EXPECT_EQ(service.getStrategyThumbnailPath("ab", 5),
        dir.path() + QStringLiteral("/thumbnails/strategy_ab_5_r4.png"));
    EXPECT_FALSE(service.getStrategyThumbnailPath("", 5));
    const QImage image(*second);
    EXPECT_EQ(image.size(), QSize(600, 400));

    // Put into a path as it stands, this id would climb out of the folder. It is encoded instead,
    // and the lookup below encodes it the same way, so both arrive at the same file.
    const auto escaped = service.generateStrategyThumbnail(3, playWithId("../x"));
    ASSERT_TRUE(escaped);
    EXPECT_EQ(QFileInfo(*escaped).absolutePath(), QDir(dir.path() + "/thumbnails").absolutePath());
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/x_3.png")));
    EXPECT_EQ(service.getStrategyThumbnailPath("../x", 3), escaped);
    // %61 decodes to "a", but the writer leaves plain letters unencoded and would never produce
    // this name. Accepting it would give one play two possible file names.
    EXPECT_EQ(
        ThumbnailService::parseFileName(QStringLiteral("strategy_%61bc_1_r4.png")), std::nullopt);
    // A round trip through a name with a non-ASCII letter, a slash and an underscore brings back
    // the exact id and stamp.
    EXPECT_EQ(ThumbnailService::parseFileName(ThumbnailService::fileNameFor("é/_x", 9)),
        std::make_pair(QStringLiteral("é/_x"), int64_t { 9 }));

    // Where no folder can be made there is no path.
    QFile blocker(dir.path() + QStringLiteral("/file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const ThumbnailService nowhere(dir.path() + QStringLiteral("/file/thumbnails"));
    EXPECT_FALSE(nowhere.getStrategyThumbnailPath("abc", 1));
}

// A name is the prefix, the encoded id, the stamp and the revision. Ids may contain underscores
// and even the prefix itself, so the numbers are taken from the right: strategy_x_2_7_r4.png gives
// revision 4, stamp 7 and, from what is left, the id "x_2".
TEST(ThumbnailService, NamesCarryTheVersionAndRevisionAndParseFromTheRight)
{
    using Name = ThumbnailService::ThumbnailName;
    EXPECT_EQ(ThumbnailService::fileNameFor("strategy_x", 5),
        QStringLiteral("strategy_strategy_x_5_r4.png"));
    EXPECT_EQ(
        ThumbnailService::fileNameFor("a b/c", 0), QStringLiteral("strategy_a%20b%2Fc_0_r4.png"));
    const struct {
        const char* name;
        std::optional<Name> parsed;
    } cases[] = {
        { "strategy_strategy_x_4_r4.png", Name { "strategy_x", 4, 4 } },
        { "strategy_strategy_x_1_r3.png", Name { "strategy_x", 1, 3 } },
        { "strategy_x_2_7_r4.png", Name { "x_2", 7, 4 } },
        { "strategy_x_7.png", std::nullopt }, // no revision
        { "x_7_r4.png", std::nullopt }, // no prefix
        { "strategy__7_r4.png", std::nullopt }, // no id
        { "strategy_x_7_r4.jpg", std::nullopt },
        { "strategy_x%2f_7_r4.png", std::nullopt }, // not the spelling written
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ThumbnailService::parseThumbnailName(QString::fromUtf8(c.name)), c.parsed);
    }
    // parseThumbnailName accepts any revision, as the r3 row above shows, while parseFileName
    // yields a result only for the current one. Clean-up needs the former to find old pictures.
    EXPECT_EQ(ThumbnailService::parseFileName("strategy_strategy_x_1_r3.png"), std::nullopt)
        << "another revision is never looked up";

    // A new version takes the play's pictures of every revision, and no other play's.
    registeredActivities();
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/thumbnails");
    ASSERT_TRUE(QDir().mkpath(folder));
    // The files are empty because only their names matter here: two belong to "strategy_x" under
    // different revisions, the third to "strategy_xy".
    for (const char* name : { "strategy_strategy_x_4_r4.png", "strategy_strategy_x_1_r3.png",
             "strategy_strategy_xy_1_r4.png" }) {
        QFile file(folder + u'/' + QString::fromLatin1(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ThumbnailService service(folder);
    const auto rugby = registeredActivities().tryGet(u"rugby");
    ASSERT_TRUE(rugby);
    const auto written = service.generateStrategyThumbnail(
        5, playOf(*rugby).copyWith(Strategy::Changes { .id = QStringLiteral("strategy_x") }));
    ASSERT_TRUE(written);
    // QDir sorts by name unless told otherwise, and "_" comes before "y", which fixes the order of
    // this list. Both older pictures of "strategy_x" are gone and its neighbour is still there.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files),
        QStringList({ "strategy_strategy_x_5_r4.png", "strategy_strategy_xy_1_r4.png" }));
}

// The rugby sample play with the id "p".
Strategy rugbyPlayP()
{
    const auto rugby = registeredActivities().tryGet(u"rugby");
    // ASSERT_TRUE returns without a value and so cannot be used in a function that returns a
    // Strategy. The exception ends the calling test as a failure instead.
    if (!rugby)
        throw std::runtime_error("rugby not registered");
    return playOf(*rugby).copyWith(Strategy::Changes { .id = QStringLiteral("p") });
}

// The share picture of a play whose field holds a setting of the wrong kind still shows its
// players on the dark ground; an empty setting draws as the setting left out does.
TEST(ThumbnailService, ADamagedFieldSettingLeavesOnlyTheMarkingsOutOfTheSharePicture)
{
    QTemporaryDir dir;
    ThumbnailService service(dir.path() + QStringLiteral("/thumbnails"));
    const Strategy play = rugbyPlayP();
    // Returns a copy of the play with one field setting changed, leaving play itself as it was. A
    // JSON null removes the key; any other value, the empty string included, is stored under it.
    const auto withSetting = [&play](const char* key, const Json& value) {
        Json settings = play.fieldConfiguration().sportSpecificProperties().json();
        if (value.is_null())
            settings.erase(key);
        else
            settings[key] = value;
        return play.copyWith(
            Strategy::Changes { .fieldConfiguration = play.fieldConfiguration().copyWith(
                                    { .sportSpecificProperties = JsonMap(settings) }) });
    };
    // Each picture gets its own post id, since the id names the file and a repeated one would lead
    // to the same path.
    const QImage plain(service.generateCommunityThumbnail(QStringLiteral("a"), play));
    const QImage cleared(service.generateCommunityThumbnail(
        QStringLiteral("b"), withSetting("tenMeterLine", Json(""))));
    const QImage missing(service.generateCommunityThumbnail(
        QStringLiteral("c"), withSetting("tenMeterLine", Json())));
    // QImage compares size and pixels, so the two pictures have to match exactly.
    EXPECT_TRUE(cleared == missing);
    QImage damaged;
    // The number 7 stands where the setting expects another kind of value. The picture must still
    // be made, without an exception.
    EXPECT_NO_THROW(damaged = QImage(service.generateCommunityThumbnail(
                        QStringLiteral("d"), withSetting("showTryLines", Json(7)))));
    ASSERT_EQ(damaged.size(), QSize(600, 315));
    EXPECT_FALSE(damaged == plain) << "no markings";
    int painted = 0;
    // Looks at every third pixel in both directions, 200 x 105 points. With the markings left out,
    // whatever differs from the background here comes from the play's objects.
    for (int y = 0; y < damaged.height(); y += 3)
        for (int x = 0; x < damaged.width(); x += 3)
            painted += damaged.pixel(x, y) != ThumbnailService::background ? 1 : 0;
    EXPECT_GT(painted, 0) << "the players are drawn";
}

TEST(ThumbnailService, UnknownSportsAndCommunityFailuresHaveTheirCodes)
{
    QTemporaryDir dir;
    ThumbnailService service(dir.path() + QStringLiteral("/thumbnails"));
    const Strategy play = rugbyPlayP();
    // Only the activity id changes; the objects, the field and the play id "p" stay, so the
    // unknown sport alone accounts for the different results.
    const Strategy unknown
        = play.copyWith(Strategy::Changes { .activityId = QStringLiteral("curling") });

    // The picture of an unknown sport is the plain dark ground.
    const auto dark = service.generateStrategyThumbnail(1, unknown);
    ASSERT_TRUE(dark);
    const QImage image(*dark);
    ASSERT_EQ(image.size(), QSize(600, 400));
    for (const QPoint at : { QPoint(0, 0), QPoint(300, 200), QPoint(599, 399) })
        EXPECT_EQ(image.pixel(at), ThumbnailService::background) << at.x() << "," << at.y();

    // Only the start of each message is compared, because the text after it can vary, for instance
    // with the temporary folder's path.
    const struct {
        QString postId;
        Strategy play;
        const char* code;
        const char* messageStart;
    } cases[] = {
        { QStringLiteral("post-1"), unknown, "UNKNOWN_ACTIVITY", "Unknown activity: curling" },
        { QString(), play, "GENERATION_FAILED", "Failed to generate community thumbnail: " },
        // A folder in the file's place: the picture cannot be written.
        { QStringLiteral("post-blocked"), play, "GENERATION_FAILED",
            "Failed to generate community thumbnail: Bad state: Cannot write " },
    };
    // mkpath makes a directory under the very name the picture would get, together with the
    // thumbnails folder above it, so opening that name for writing fails.
    ASSERT_TRUE(
        QDir(dir.path()).mkpath(QStringLiteral("thumbnails/community_post-blocked_og.png")));
    for (const auto& c : cases) {
        try {
            service.generateCommunityThumbnail(c.postId, c.play);
            // Reached only when nothing was thrown. An exception of another type is not caught
            // here and fails the test by itself.
            ADD_FAILURE() << c.code;
        } catch (const ThumbnailException& error) {
            EXPECT_EQ(error.code(), QString::fromLatin1(c.code));
            EXPECT_TRUE(error.message().startsWith(QString::fromUtf8(c.messageStart)))
                << error.message().toStdString();
        }
    }
    // The id that failed above for the unknown sport works with a known one, so a failed attempt
    // leaves nothing behind that blocks a later one.
    const QImage shared(service.generateCommunityThumbnail(QStringLiteral("post-1"), play));
    EXPECT_EQ(shared.size(), QSize(600, 315));
    // Any other post id is encoded as play ids are and stays inside the folder.
    EXPECT_EQ(service.generateCommunityThumbnail(QStringLiteral("../post"), play),
        dir.path() + QStringLiteral("/thumbnails/community_%2E%2E%2Fpost_og.png"));
    // Framed on the whole width of the field, the picture turns it a quarter and widens the view
    // by half: the field's height now spans the width, leaving dark bands at both sides.
    Json framed = play.metadata().json();
    framed["community_view_center_x"] = 0.5;
    framed["community_view_center_y"] = 0.5;
    framed["community_view_width"] = 1.0;
    framed["community_view_rotation"] = 0.0;
    const QImage turned(service.generateCommunityThumbnail(QStringLiteral("post-2"),
        play.copyWith(Strategy::Changes { .metadata = JsonMap(framed) })));
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence the
    // inclusive loops. One pixel of another colour is enough to return false.
    const auto allDark = [&turned](QRect line) {
        for (int y = line.top(); y <= line.bottom(); ++y)
            for (int x = line.left(); x <= line.right(); ++x)
                if (turned.pixel(x, y) != ThumbnailService::background)
                    return false;
        return true;
    };
    const QSizeF canvas = FrameFits::canvasOf(play.fieldConfiguration());
    // At 600 / (1.5 x W) pixels per canvas pixel, the turned field is 400 x H / W wide, in the
    // middle between dark bands (its painted ground reaches a little past its lines).
    const double span = 400 * canvas.height() / canvas.width();
    // Counts the columns with at least one painted pixel. For a canvas of 1000 x 700 the span
    // would be 280, and a count above 266 and below 322 would pass; the wider margin on the upper
    // side is for the ground past the lines.
    int fieldColumns = 0;
    for (int x = 0; x < 600; ++x)
        fieldColumns += allDark(QRect(x, 0, 1, 315)) ? 0 : 1;
    EXPECT_GT(fieldColumns, span * 0.95);
    EXPECT_LT(fieldColumns, span * 1.15);
    EXPECT_TRUE(allDark(QRect(0, 0, 20, 315)) && allDark(QRect(580, 0, 20, 315)));
    // Its length, 400 pixels, runs past the top and the bottom.
    EXPECT_FALSE(allDark(QRect(0, 1, 600, 1)));
    EXPECT_FALSE(allDark(QRect(0, 313, 600, 1)));

    // Cleaning up one play keeps its neighbour whose id starts the same.
    const auto mine = service.generateStrategyThumbnail(4, play);
    // The name strategy_p_2_4_r4.png starts like a picture of "p" with stamp 2, so clean-up has to
    // compare the whole parsed id.
    const auto neighbour = service.generateStrategyThumbnail(
        4, play.copyWith(Strategy::Changes { .id = QStringLiteral("p_2") }));
    ASSERT_TRUE(mine && neighbour);
    service.cleanupStrategyThumbnails(QStringLiteral("p"));
    EXPECT_FALSE(QFile::exists(*mine));
    EXPECT_TRUE(QFile::exists(*neighbour));
}

TEST(RenderTool, PaintsTheGoldenPlay)
{
    QTemporaryDir dir;
    const QString out = dir.path() + QStringLiteral("/golden.png");
    QProcess tool;
    tool.start(test::buildPath(QStringLiteral("tools/render/velmora-render")),
        { test::sourcePath(QStringLiteral("tests/data/models/golden_play.json")), out,
            QStringLiteral("--size"), QStringLiteral("800x500"), QStringLiteral("--framing"),
            QStringLiteral("authorViewport"), QStringLiteral("--paths") });
    // False when the tool could not be started or is still running after 60 seconds; the exit code
    // means something only once it has finished.
    ASSERT_TRUE(tool.waitForFinished(60000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    const QImage image(out);
    ASSERT_EQ(image.size(), QSize(800, 500));
    image.save(reviewDir(QStringLiteral("painting")) + QStringLiteral("/golden_play.png"));
    QProcess bad;
    // A width of zero, with neither an input nor an output file given, ends in exit code 2. The
    // branch test below gets 1 for a branch or keyframe that cannot be found.
    bad.start(test::buildPath(QStringLiteral("tools/render/velmora-render")),
        { QStringLiteral("--size"), QStringLiteral("0x5") });
    ASSERT_TRUE(bad.waitForFinished(60000));
    EXPECT_EQ(bad.exitCode(), 2);
}

// The golden play's branch forks after main's keyframe 1 and owns one keyframe: resolved, it
// shows three (two inherited), not only its own.
TEST(RenderTool, BranchShowsItsInheritedKeyframes)
{
    QTemporaryDir dir;
    // Keyframes count from 0. Main has two, so 1 is its last and 2 fails; the branch inherits
    // those two and adds its own at index 2, so 3 is the first that fails.
    const struct {
        const char* branch;
        const char* keyframe;
        int exitCode;
    } cases[] = { { "b_1709290000000", "2", 0 }, { "b_1709290000000", "0", 0 },
        { "b_1709290000000", "3", 1 }, { "main", "1", 0 }, { "main", "2", 1 },
        { "no_such_branch", "0", 1 } };
    // Each case runs a fresh process and writes to the same output path. Only the exit code is
    // checked, not the picture.
    for (const auto& c : cases) {
        QProcess tool;
        tool.start(test::buildPath(QStringLiteral("tools/render/velmora-render")),
            { test::sourcePath(QStringLiteral("tests/data/models/golden_play.json")),
                dir.path() + QStringLiteral("/branch.png"), QStringLiteral("--size"),
                QStringLiteral("160x100"), QStringLiteral("--branch"), QLatin1String(c.branch),
                QStringLiteral("--keyframe"), QLatin1String(c.keyframe) });
        ASSERT_TRUE(tool.waitForFinished(60000));
        EXPECT_EQ(tool.exitCode(), c.exitCode)
            << c.branch << " " << c.keyframe << ": " << tool.readAllStandardError().toStdString();
    }
}

} // namespace
} // namespace velmora
