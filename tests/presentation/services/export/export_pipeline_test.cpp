/*
 * Covers video export from painting a pose to a file in Downloads: the frame painter, the
 * rasteriser, the link stamp, the exporter, its controller and the delivery step. Exporter tests
 * swap the real encoder for one that writes to a shared log, and fix the folder and the clock so
 * that paths are predictable. The controller fixture builds on that and adds a provider container
 * with a fake share creator, recording states and events. Work runs on other threads, so those
 * tests wait for the task before reading the log. Delivery tests point the home folder at a
 * temporary directory.
 */
#include "presentation/services/export/export_test_support.h"

#include "core/platform_errors.h"
#include "data/services/export/export_temp_folder.h"
#include "presentation/painting/export_framing.h"
#include "presentation/services/export/export_delivery.h"
#include "presentation/services/export/export_frame_painter.h"
#include "presentation/services/export/export_stamp.h"
#include "presentation/services/export/export_video_controller.h"
#include "presentation/services/export/strategy_video_exporter.h"
#include "presentation/widgets/brand/velmora_mark.h"
#include "presentation/widgets/foundation/app_snack_bar.h"

#include "activities/core/argb_color.h"

#include "support/wait_for_task.h"

#include "data/providers/auth_provider.h"

#include "core/analytics/analytics_service.h"
#include "core/async/microtask_queue.h"
#include "core/state/provider_container.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QWidget>

#include <numbers>

namespace velmora {
namespace {

using testing::EncoderLog;
using testing::exportPlay;
using testing::RecordingEncoder;
using testing::waitFor;

// result() rethrows what the task failed with, and that is turned into the text a user would see.
// A task that succeeded gives an empty string, so the task must have finished before this is
// called.
template<typename T> QString failureOf(const Task<T>& task)
{
    try {
        (void)task.result();
    } catch (...) {
        return exportFailureText(std::current_exception());
    }
    return {};
}

// toPoint() rounds to the nearest pixel, so sample points are best kept away from edges.
QColor pixelAt(const QImage& image, QPointF p)
{
    return image.pixelColor(p.toPoint());
}

// Allows for a dark colour that is not pure black and for antialiasing, with a little more room in
// blue.
bool isDark(QColor c)
{
    return c.red() < 60 && c.green() < 60 && c.blue() < 70;
}

TEST(ExportFramePainterTest, AnUnregisteredActivityCannotBePainted)
{
    const Strategy play = exportPlay(2).copyWith({ .activityId = QStringLiteral("x") });
    // The activity is looked up while the painter is built, so the error comes before anything is
    // painted.
    try {
        (void)ExportFramePainter::framed(
            ViewerFrame(QPointF(10, 10), QSizeF(100, 100), 0), QSizeF(720, 1280), {}, play);
        FAIL() << "built";
    } catch (const StateError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Unknown activity: x"));
    }
}

TEST(ExportFramePainterTest, ScalesIntoAnyBoxAndKeepsOverlaysOutOfTheFraming)
{
    const Strategy play = exportPlay(2);
    const ObjectStateMap pose = play.frames().front().objectStates();
    const QSizeF output(720, 1280);
    // The turned frame shows that rotation applies to the field and not to the overlay, whose
    // expected pixels are the same for both angles.
    for (const double rotation : { 0.0, std::numbers::pi / 3 }) {
        SCOPED_TRACE(rotation);
        const ViewerFrame frame(QPointF(400, 300), QSizeF(300, 500), rotation);
        const auto painter = ExportFramePainter::framed(frame, output,
            { [](QPainter& canvas, QSizeF size) {
                // The overlay draws in output coordinates: a 40 by 40 square in the bottom-right
                // corner of 720 by 1280, whatever the size of the image.
                canvas.fillRect(QRectF(size.width() - 40, size.height() - 40, 40, 40), Qt::magenta);
            } },
            play);
        QImage full(720, 1280, QImage::Format_ARGB32);
        QImage small(90, 160, QImage::Format_ARGB32);
        QImage stretched(100, 100, QImage::Format_ARGB32);
        for (QImage* image : { &full, &small, &stretched }) {
            image->fill(Qt::white);
            QPainter canvas(image);
            painter->paint(canvas, image->size(), pose);
        }
        EXPECT_EQ(pixelAt(full, QPointF(700, 1260)), QColor(Qt::magenta))
            << "the overlay stays put";
        // 90 / 720 is 1/8, so the 40-unit square becomes 5 pixels, covering x from 85 and y from
        // 155.
        EXPECT_EQ(pixelAt(small, QPointF(88, 158)), QColor(Qt::magenta)) << "one eighth";
        // Width and height scale separately here. 40 * 100 / 720 is about 5.6 pixels, so the
        // square starts near x = 94.4; 40 * 100 / 1280 is about 3.1, so it starts near y = 96.9.
        // That puts x = 97 inside and x = 93 outside.
        EXPECT_EQ(pixelAt(stretched, QPointF(97, 98)), QColor(Qt::magenta)) << "stretched";
        EXPECT_NE(pixelAt(stretched, QPointF(93, 98)), QColor(Qt::magenta));
    }
}

TEST(ExportFramePainterTest, TheFramedPainterFillsTheFieldTheCommunityOneDoesNot)
{
    const Strategy play = exportPlay(1, 1000, 0);
    const FieldConfiguration& field = play.fieldConfiguration();
    const QSizeF output(320, 568);
    const auto framed
        = ExportFramePainter::framed(ExportFraming::defaultFrame(play), output, {}, play);
    const auto community = ExportFramePainter::community(output, {}, play);
    EXPECT_TRUE(framed->paintsFieldBackground());
    EXPECT_FALSE(community->paintsFieldBackground());
    QImage image(320, 568, QImage::Format_ARGB32);
    QPainter canvas(&image);
    // An empty pose leaves the objects out, so the sampled pixel shows the field and not a player.
    framed->paint(canvas, output, {});
    canvas.end();
    // The view box's anchor lies on the field, so a pixel there that still has the backdrop colour
    // would mean the field was not filled.
    const QPointF middle = framed->viewBoxFor(output).anchorIn(output);
    EXPECT_NE(pixelAt(image, middle), argbColor(ExportFramePainter::backdropColor))
        << "the field colour " << QColor::fromRgba(QRgb(field.fieldColor())).name().toStdString();
}

TEST(ExportRasteriser, GivesExactRgbaOrAPng)
{
    const Strategy play = exportPlay(2);
    const auto painter
        = ExportFramePainter::framed(ExportFraming::defaultFrame(play), QSizeF(320, 568), {}, play);
    const ObjectStateMap pose = play.frames().front().objectStates();
    const QByteArray rgba
        = StrategyFrameRasteriser(painter, 320, 568, FrameBytes::rgba).rasterise(pose);
    // 320 * 568 * 4 bytes, which leaves no room for padding between rows.
    ASSERT_EQ(rgba.size(), 727040);
    // Byte 3 is the first pixel's alpha. Stepping by 4 * 997 stays on alpha bytes, and as 997 is
    // not a multiple of the row width of 320, the samples move across the columns.
    for (qsizetype i = 3; i < rgba.size(); i += 4 * 997)
        ASSERT_EQ(uint8_t(rgba[i]), 255) << "opaque";
    const QByteArray png
        = StrategyFrameRasteriser(painter, 320, 568, FrameBytes::png).rasterise(pose);
    const QImage decoded = QImage::fromData(png, "PNG");
    EXPECT_EQ(decoded.size(), QSize(320, 568));
    // The same pixels in both forms.
    const QColor first = decoded.pixelColor(160, 284);
    // Row 284, column 160 of a tightly packed buffer: (90880 + 160) * 4 = 364160. The bytes there
    // are in the order red, green, blue.
    const qsizetype offset = (284 * 320 + 160) * 4;
    EXPECT_EQ(
        first, QColor(uint8_t(rgba[offset]), uint8_t(rgba[offset + 1]), uint8_t(rgba[offset + 2])));
}

TEST(ExportStampTest, Geometry)
{
    // The expected sides fit 22% of the shorter side, at least 96 and at most half the width. 720
    // gives 158.4; 320 would give 70.4 and is raised to 96; 150 would be raised to 96 too but is
    // held at 75.
    const struct {
        QSizeF size;
        double qr;
    } cases[] = { { QSizeF(720, 1280), 158.4 }, { QSizeF(320, 568), 96 }, { QSizeF(150, 400), 75 },
        { QSizeF(1280, 720), 158.4 } };
    // A mark 22 wide is about 16.62 high at its aspect ratio, and 12 of padding makes 28.62. The
    // pill's height does not depend on the output size.
    const double pillH = 22 / VelmoraMark::kAspectRatio + 12;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size.width());
        const ExportStampLayout layout = exportStampLayout(c.size, true);
        EXPECT_NEAR(layout.qrSide, c.qr, 1e-9);
        // The card is the code plus 6 on each side. It sits 8 above the pill, and both keep 12
        // from the right edge.
        EXPECT_NEAR(layout.card.width(), c.qr + 12, 1e-9);
        EXPECT_NEAR(layout.card.height(), c.qr + 12, 1e-9);
        EXPECT_NEAR(layout.card.right(), c.size.width() - 12, 1e-9);
        EXPECT_NEAR(layout.card.bottom(), layout.pill.top() - 8, 1e-9);
        EXPECT_NEAR(layout.pill.right(), c.size.width() - 12, 1e-9);
        EXPECT_NEAR(layout.pill.bottom(), c.size.height() - 12, 1e-9);
        EXPECT_NEAR(layout.pill.height(), pillH, 1e-9);
        EXPECT_NEAR(pillH, 28.62, 0.01);
        // Without a link there is no card, and the pill must not move because of that.
        const ExportStampLayout plain = exportStampLayout(c.size, false);
        EXPECT_TRUE(plain.card.isEmpty());
        EXPECT_EQ(plain.pill, layout.pill);
    }
}

TEST(ExportStampTest, PaintsTheCardAndStaysInsideItsRectangle)
{
    QImage image(720, 1280, QImage::Format_ARGB32);
    // Green is neither dark nor white, so the checks below cannot pass on an unpainted background.
    image.fill(QColor(0, 128, 0));
    {
        // The painter lives in its own block so that it has finished before the image is read.
        QPainter canvas(&image);
        paintExportStamp(canvas, QSizeF(720, 1280), QStringLiteral("https://x.test/open?s=1#k"));
    }
    const ExportStampLayout layout = exportStampLayout(QSizeF(720, 1280), true);
    EXPECT_TRUE(isDark(pixelAt(image, layout.pill.center() + QPointF(0, 8))));
    // 3 pixels in from the left is still within the card's margin of 6.
    EXPECT_EQ(pixelAt(image, layout.card.topLeft() + QPointF(3, 40)), QColor(Qt::white))
        << "card margin";
    // 8 pixels in from both edges is 2 past the margin, inside the dark corner of the code's
    // finder pattern.
    EXPECT_EQ(pixelAt(image, layout.card.topLeft() + QPointF(8, 8)), QColor(Qt::black)) << "finder";

    QImage into(720, 1280, QImage::Format_ARGB32);
    into.fill(Qt::white);
    // This rectangle has other proportions than the output, so one scale has to fit both sides:
    // the smaller of 180 / 720 = 0.25 and 400 / 1280 = 0.3125.
    const QRect rect(100, 200, 180, 400);
    {
        QPainter canvas(&into);
        paintExportStampInto(canvas, rect, QSizeF(720, 1280), QStringLiteral("https://x.test/o"));
    }
    int inside = 0;
    // Looks at every second pixel in both directions. Anything painted outside the rectangle fails
    // at once, and the count inside shows that the stamp was drawn at all.
    for (int y = 0; y < into.height(); y += 2)
        for (int x = 0; x < into.width(); x += 2) {
            const bool painted = into.pixelColor(x, y) != QColor(Qt::white);
            if (!rect.contains(x, y))
                ASSERT_FALSE(painted) << x << "," << y;
            else if (painted)
                ++inside;
        }
    EXPECT_GT(inside, 50);
    // k = 0.25: the pill sits 3 pixels from the rectangle's bottom-right corner.
    EXPECT_TRUE(isDark(into.pixelColor(rect.right() - 5, rect.bottom() - 5)));
}

// ---- exporter and controller

class ExportRun : public ::testing::Test {
protected:
    QTemporaryDir temp;
    // Shared with the encoders, which the exporter creates and destroys itself, so the record can
    // still be read after they are gone.
    std::shared_ptr<EncoderLog> log = std::make_shared<EncoderLog>();
    bool gif = true;

    // The factory copies the log pointer and the gif flag when this is called, so later changes to
    // the flag do not reach an exporter already made. Resetting the log has to assign through the
    // pointer, as replacing the pointer would leave older factories writing to the old log.
    std::shared_ptr<const StrategyVideoExporter> exporter()
    {
        const QString folder = temp.path();
        return std::make_shared<const StrategyVideoExporter>(
            [log = log, gif = gif] { return std::make_unique<RecordingEncoder>(log, gif); },
            [folder] { return folder; }, [] { return int64_t(1700000000000); });
    }
};

TEST_F(ExportRun, NamesItsOutputAfterThePlayAndTheClock)
{
    EXPECT_EQ(exporter()->outputPathFor(QStringLiteral("strategy_7"), QStringLiteral("gif")),
        temp.path() + QStringLiteral("/export_strategy_7_1700000000000.gif"));
    // Slashes and dots in the play's id are percent-encoded, so "a/../b" stays a single file name
    // in the folder instead of becoming a path.
    EXPECT_EQ(exporter()->outputPathFor(QStringLiteral("a/../b"), QStringLiteral("mp4")),
        temp.path() + QStringLiteral("/export_a%2F%2E%2E%2Fb_1700000000000.mp4"));
}

TEST_F(ExportRun, RendersEveryFrameInOrderAndReportsProgress)
{
    const Strategy play = exportPlay(3);
    std::vector<double> progress;
    ExportVideoOptions options;
    // The portrait size of 320 by 568 turns into 568 by 320, which the log must show.
    options.format = ExportVideoFormat::landscape;
    const Task<QString> done = exporter()->exportVideo(
        QStringLiteral("main"), [&](double f) { progress.push_back(f); }, options, ExportStamp {},
        play);
    waitFor(done);
    ASSERT_TRUE(done.hasValue()) << failureOf(done).toStdString();
    EXPECT_EQ(done.result(), temp.path() + QStringLiteral("/export_strategy_7_1700000000000.gif"));
    EXPECT_EQ(log->fps, 10);
    EXPECT_EQ(log->width, 568) << "landscape swaps the sides";
    EXPECT_EQ(log->height, 320);
    // 2 s * 10 fps gives 20 steps, and the pose at the very end adds one more.
    ASSERT_EQ(log->frames.size(), 21u) << "2 s at 10 fps and the last pose";
    for (const QByteArray& frame : log->frames)
        ASSERT_EQ(frame.size(), 568 * 320 * 4);
    ASSERT_EQ(progress.size(), 21u);
    // Progress is reported after a frame is done, so it starts at 1/21 and not at 0, and the last
    // report is exactly 1.
    EXPECT_DOUBLE_EQ(progress.front(), 1.0 / 21);
    EXPECT_DOUBLE_EQ(progress.back(), 1.0);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_TRUE(log->finished);
}

TEST_F(ExportRun, TheCallingThreadOnlyHandsTheWorkOn)
{
    // The pointer returned by exporter() dies with this statement, so the running export has to
    // keep alive whatever it still uses.
    const Task<QString> done = exporter()->exportVideo(
        QStringLiteral("main"), {}, ExportVideoOptions {}, ExportStamp {}, exportPlay(3));
    // Runs what is queued on this thread without waiting for the export, so the log shows how far
    // the work got before the wait.
    drainMicrotasks();
    EXPECT_EQ(log->fps, 0) << "the play is sampled on a worker before the encoder is set up";
    waitFor(done);
    ASSERT_TRUE(done.hasValue()) << failureOf(done).toStdString();
    EXPECT_EQ(log->frames.size(), 21u);
    EXPECT_FALSE(log->calledOffItsThread) << "the encoder is only used on its own thread";
}

TEST_F(ExportRun, BatchesPaintedAtOnceReachTheEncoderInOrder)
{
    const Strategy play = exportPlay(4);
    QThreadPool& pool = *QThreadPool::globalInstance();
    // Reads the global pool's limit at construction and restores it on destruction, so an ASSERT
    // that returns early does not leave the changed limit to later tests.
    const struct Kept {
        int count = QThreadPool::globalInstance()->maxThreadCount();
        ~Kept() { QThreadPool::globalInstance()->setMaxThreadCount(count); }
    } kept;
    std::vector<std::vector<QByteArray>> runs;
    for (const int workers : { 1, 4 }) {
        // The pool gets one thread more than the number of workers: 2 in the first run and 5 in
        // the second.
        pool.setMaxThreadCount(workers + 1);
        *log = EncoderLog {};
        const Task<QString> done = exporter()->exportVideo(
            QStringLiteral("main"), {}, ExportVideoOptions {}, ExportStamp {}, play);
        waitFor(done);
        ASSERT_TRUE(done.hasValue()) << failureOf(done).toStdString();
        runs.push_back(log->frames);
    }
    ASSERT_EQ(runs[0].size(), 31u);
    // Compares the frames byte by byte, so a swapped pair fails just as a differently painted one
    // does.
    EXPECT_TRUE(runs[0] == runs[1]) << "four workers give the frames of one, in the same order";
}

TEST_F(ExportRun, FailuresCleanUpAndSayWhy)
{
    const struct {
        const char* name;
        Strategy play;
        // The index of the frame at which the encoder fails, or -1 for a case that fails without
        // the encoder's help.
        int failAt;
        const char* message;
    } cases[] = {
        { "no frames", exportPlay(2).copyWith({ .frames = std::vector<TimelineFrame> {} }), -1,
            "Nothing to export: the branch has no frames" },
        { "unknown activity", exportPlay(2).copyWith({ .activityId = QStringLiteral("x") }), -1,
            "Unknown activity: x" },
        { "a frame fails", exportPlay(2), 3, "disk full" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        *log = EncoderLog {};
        // Set after the log was reset, as the reset would clear it.
        log->failAtFrame = c.failAt;
        const Task<QString> done = exporter()->exportVideo(
            QStringLiteral("main"), {}, ExportVideoOptions {}, ExportStamp {}, c.play);
        waitFor(done);
        EXPECT_EQ(failureOf(done), QString::fromLatin1(c.message));
        // The first two cases fail because of the play itself, so the encoder's clean-up is
        // checked only where the encoder was the one to fail.
        if (c.failAt >= 0) {
            EXPECT_TRUE(log->finished) << "the encoder is finished to clean up";
            EXPECT_FALSE(QFileInfo::exists(log->outputPath)) << "the partial file goes";
        }
    }
}

class ControllerTest : public ExportRun {
protected:
    std::unique_ptr<state::ProviderContainer> container;
    std::vector<ExportVideoProgress> states;
    std::vector<QString> events;
    int shares = 0;
    bool shareFails = false;
    AnalyticsSink previous;
    std::optional<state::ProviderSubscription<ExportVideoProgress>> watch;

    // Builds the container with a signed-in state and a share creator that counts its calls. The
    // listener is attached before any run, so the first recorded state is the first change the run
    // makes.
    void open(bool signedIn)
    {
        container = std::make_unique<state::ProviderContainer>(std::vector<state::Override> {
            strategyVideoExporterProvider.overrideWithValue(exporter()),
            isSignedInProvider.overrideWithValue(signedIn),
            exportShareCreatorProvider.overrideWithValue(std::make_shared<const ExportShareCreator>(
                [this](Strategy, ShareOptions options) -> Task<ShareResult> {
                    ++shares;
                    // A link made for a video only lets people view: no copying, no editing, no
                    // expiry and no limit on views.
                    EXPECT_FALSE(options.permissions.allowCopying);
                    EXPECT_FALSE(options.permissions.allowEditing);
                    EXPECT_FALSE(options.expiresAt);
                    EXPECT_FALSE(options.maxViews);
                    // The call is counted before it fails, so a failed link still shows up as one
                    // attempt.
                    if (shareFails)
                        return Task<ShareResult>::failed(StateError(QStringLiteral("offline")));
                    ShareResult result;
                    result.shareUrl = QStringLiteral("https://velmora.app/open?s=abcdefgh#key");
                    return Task<ShareResult>::ready(result);
                })) });
        watch.emplace(container->listen(exportVideoControllerProvider,
            [this](const std::optional<ExportVideoProgress>&, const ExportVideoProgress& next) {
                states.push_back(next);
            }));
        previous = setAnalyticsSink([this](const AnalyticsEvent& e) { events.push_back(e.name); });
    }
    // Drops the subscription before the container it listens to. A test may call this itself
    // between cases; the framework's later call then finds both empty and sets the same sink
    // again.
    void TearDown() override
    {
        setAnalyticsSink(previous);
        watch.reset();
        container.reset();
    }
    Task<void> run(bool includeLink)
    {
        ExportVideoOptions options;
        options.includeLink = includeLink;
        return container->notifier(exportVideoControllerProvider)
            ->run(QStringLiteral("main"), QStringLiteral("Video export · 1/31/2025"), options,
                exportPlay(3));
    }
};

TEST_F(ControllerTest, LinkFallbacksAndEvents)
{
    // A missing link never stops the export: each case ends in done, and the fallback says why
    // there is no link. Guests and users who declined never reach the share creator, while a
    // failed attempt counts as a call but sends no share_created event.
    const struct {
        const char* name;
        bool signedIn, includeLink, shareFails;
        std::optional<ExportLinkFallback> fallback;
        int shares;
        bool shareEvent;
    } cases[] = {
        { "declined", true, false, false, ExportLinkFallback::declined, 0, false },
        { "guest", false, true, false, ExportLinkFallback::guest, 0, false },
        { "link made", true, true, false, std::nullopt, 1, true },
        { "link failed", true, true, true, ExportLinkFallback::failed, 1, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so what the previous case recorded has to be cleared before
        // open() starts listening.
        states.clear();
        events.clear();
        shares = 0;
        shareFails = c.shareFails;
        open(c.signedIn);
        const Task<void> running = run(c.includeLink);
        waitFor(running);
        ASSERT_FALSE(states.empty());
        const ExportVideoProgress last = states.back();
        EXPECT_EQ(last.kind, ExportVideoProgress::Kind::done);
        EXPECT_EQ(last.linkFallback, c.fallback);
        EXPECT_EQ(shares, c.shares);
        EXPECT_EQ(std::count(events.begin(), events.end(), QStringLiteral("share_created")),
            c.shareEvent ? 1 : 0);
        EXPECT_EQ(std::count(events.begin(), events.end(), QStringLiteral("export_video")), 1);
        // The link comes before the first frame, but that state appears only if a link will really
        // be tried.
        EXPECT_EQ(states.front().kind,
            c.signedIn && c.includeLink ? ExportVideoProgress::Kind::creatingLink
                                        : ExportVideoProgress::Kind::rendering);
        // Takes the container and the sink down before the next case opens its own. Otherwise
        // open() would save this case's sink as the previous one.
        TearDown();
    }
}

TEST_F(ControllerTest, ProgressRisesThenEncodesAndASecondRunIsIgnored)
{
    open(false);
    const Task<void> first = run(false);
    // Started while the first run is still going. It exports nothing, yet its task must complete,
    // as the wait below shows.
    const Task<void> second = run(false);
    waitFor(first);
    waitFor(second);
    EXPECT_EQ(log->frames.size(), 21u) << "one export only";
    std::vector<double> rendering;
    for (const ExportVideoProgress& s : states)
        if (s.kind == ExportVideoProgress::Kind::rendering)
            rendering.push_back(s.progress);
    // The last frame's 21/21 does not appear as rendering, because by then the state has moved on
    // to encoding. That leaves the starting 0 and twenty steps.
    ASSERT_EQ(rendering.size(), 21u) << "0 and then 1/21 ... 20/21";
    EXPECT_EQ(rendering[0], 0.0);
    EXPECT_DOUBLE_EQ(rendering[1], 1.0 / 21);
    EXPECT_DOUBLE_EQ(rendering[20], 20.0 / 21);
    ASSERT_GE(states.size(), 2u);
    EXPECT_EQ(states[states.size() - 2].kind, ExportVideoProgress::Kind::encoding);
    EXPECT_EQ(states.back().kind, ExportVideoProgress::Kind::done);
    EXPECT_EQ(
        states.back().path, temp.path() + QStringLiteral("/export_strategy_7_1700000000000.gif"));
}

TEST_F(ControllerTest, AFailureIsShownAsItsText)
{
    // The very first frame fails, so the run ends in the failed state and no export_video event
    // may be sent.
    log->failAtFrame = 0;
    open(false);
    const Task<void> running = run(false);
    waitFor(running);
    EXPECT_EQ(states.back(), ExportVideoProgress::failed(QStringLiteral("disk full")));
    EXPECT_TRUE(
        std::find(events.begin(), events.end(), QStringLiteral("export_video")) == events.end());
}

// ---- delivery

class DeliveryTest : public ::testing::Test {
protected:
    QTemporaryDir home;
    // Member initialisers run before SetUp, so these hold the real values and not the temporary
    // ones.
    QByteArray previousHome = qgetenv("HOME");
    QByteArray previousConfig = qgetenv("XDG_CONFIG_HOME");
    void SetUp() override
    {
        // The Downloads folder is derived from the environment, so both variables point into the
        // temporary home. This keeps the user's real folders out of the test.
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    }
    void TearDown() override
    {
        qputenv("HOME", previousHome);
        // qgetenv() returns an empty array for a variable that was not set. Writing that back
        // would define it as empty, so it is removed instead.
        if (previousConfig.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", previousConfig);
    }
};

TEST_F(DeliveryTest, UnusedNames)
{
    const QString folder = home.path();
    // The number goes before the last extension only, so "archive.tar.gz" becomes "archive.tar
    // (2).gz". A leading dot does not start an extension, so ".profile" gets its number at the
    // end.
    const struct {
        const char* name;
        const char* second;
    } cases[] = { { "Sweep_20250101_093000.mp4", "Sweep_20250101_093000 (2).mp4" },
        { "notes", "notes (2)" }, { ".profile", ".profile (2)" },
        { "archive.tar.gz", "archive.tar (2).gz" } };
    for (const auto& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        EXPECT_EQ(unusedExportPath(folder, name), folder + "/" + name);
        // Creates an empty file and closes it as the temporary goes, which is enough to make the
        // name count as taken.
        QFile(folder + "/" + name).open(QIODevice::WriteOnly);
        EXPECT_EQ(unusedExportPath(folder, name), folder + "/" + QString::fromLatin1(c.second));
    }
    QFile(folder + "/notes (2)").open(QIODevice::WriteOnly);
    // With both "notes" and "notes (2)" taken, the count goes on to 3.
    EXPECT_EQ(unusedExportPath(folder, "notes"), folder + "/notes (3)");
}

TEST_F(DeliveryTest, CopiesIntoDownloadsAndSaysWhere)
{
    QWidget window;
    window.resize(800, 600);
    const QString source = home.path() + "/export_x.mp4";
    {
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("video");
    }
    QStringList names;
    // Delivering the same name three times must not overwrite an earlier copy.
    for (int i = 0; i < 3; ++i) {
        const Task<QString> done = deliverExport(&window,
            QStringLiteral("Sweep_20250101_093000.mp4"), QStringLiteral("video/mp4"), source);
        drainMicrotasks();
        ASSERT_TRUE(done.hasValue()) << failureOf(done).toStdString();
        names << QFileInfo(done.result()).fileName();
        EXPECT_EQ(QFileInfo(done.result()).absolutePath(), home.path() + "/Downloads");
    }
    EXPECT_EQ(names,
        (QStringList { "Sweep_20250101_093000.mp4", "Sweep_20250101_093000 (2).mp4",
            "Sweep_20250101_093000 (3).mp4" }));
    EXPECT_TRUE(QFileInfo::exists(source)) << "the source stays";
    SnackBar* snack = AppSnack::current(&window);
    ASSERT_TRUE(snack);
    // Shows the name really used, number included, and the latest message replaces the earlier
    // ones.
    EXPECT_EQ(snack->text(), QStringLiteral("Saved to Downloads as Sweep_20250101_093000 (3).mp4"));
    EXPECT_EQ(snack->duration(), std::chrono::milliseconds(6000));

    // Without a window there is nowhere to show a message, but the bytes must still be delivered.
    const Task<QString> bytes
        = deliverExportBytes(nullptr, "pdf", "session_U12.pdf", "application/pdf");
    drainMicrotasks();
    ASSERT_TRUE(bytes.hasValue()) << failureOf(bytes).toStdString();
    QFile delivered(bytes.result());
    ASSERT_TRUE(delivered.open(QIODevice::ReadOnly));
    EXPECT_EQ(delivered.readAll(), QByteArray("pdf"));
    EXPECT_TRUE(delivered.permissions() & QFileDevice::ReadOther) << "0644";
}

// Gives one full block, then fails as a disk read error does.
class FailingAfterOneBlock : public QIODevice {
protected:
    // Fills the whole requested size the first time, so the copy has written data by the time the
    // next read returns -1. That value means an error, whereas 0 would look like no more data.
    qint64 readData(char* data, qint64 size) override
    {
        if (m_given)
            return -1;
        m_given = true;
        std::fill(data, data + size, 'v');
        return size;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    bool m_given = false;
};

TEST_F(DeliveryTest, ACopyThatFailsPartWayIsRemovedAndReported)
{
    const QString target = home.path() + "/clip.mp4";
    FailingAfterOneBlock source;
    // Unbuffered passes the copy's reads straight to readData(), so the device's own read-ahead
    // does not change when the failure comes.
    ASSERT_TRUE(source.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    try {
        // The last argument is the name used in the error text; the data comes from the device.
        copyIntoNewFile(source, target, QStringLiteral("/tmp/export_x.mp4"));
        ADD_FAILURE() << "a failed read passed for a copy";
    } catch (const StateError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Could not read /tmp/export_x.mp4"));
    }
    EXPECT_FALSE(QFileInfo::exists(target)) << "no half file is left";

    // Delivered bytes leave no copy in the temporary folder, and an unreadable source is no
    // saved export.
    const Task<QString> bytes
        = deliverExportBytes(nullptr, "pdf", "left_over_check.pdf", "application/pdf");
    drainMicrotasks();
    ASSERT_TRUE(bytes.hasValue()) << failureOf(bytes).toStdString();
    // The bytes go by way of a file in the temporary folder, which must be gone once the copy is
    // in Downloads.
    EXPECT_FALSE(QFileInfo::exists(exportTempFolder() + "/left_over_check.pdf"));
    QWidget window;
    const Task<QString> missing
        = deliverExport(&window, "a.mp4", "video/mp4", home.path() + "/missing.mp4");
    drainMicrotasks();
    EXPECT_EQ(failureOf(missing), "Could not read " + home.path() + "/missing.mp4");
    // A failed delivery must not claim that something was saved.
    EXPECT_FALSE(AppSnack::current(&window));
}

TEST_F(DeliveryTest, WithoutADownloadsFolderNothingIsWritten)
{
    // Nobody can create folders under /proc, not even root, so Downloads can be neither found nor
    // made. /dev/null is a readable source, so the failure has to come from the target folder.
    qputenv("HOME", "/proc/velmora-none");
    qputenv("XDG_CONFIG_HOME", "/proc/velmora-none/config");
    const Task<QString> done = deliverExport(nullptr, "a.mp4", "video/mp4", "/dev/null");
    drainMicrotasks();
    EXPECT_EQ(failureOf(done), QStringLiteral("Could not access Downloads"));
}

} // namespace
} // namespace velmora
