/*
 * Checks the gesture cues of the tutorial and the sample clip that goes with one of its lessons.
 * The cue tests paint into transparent images and compare pixels, so they judge shape, movement
 * and colour without stored reference pictures. Time comes from a virtual clock that the tests
 * advance by hand. The asset root is static state of the indicator, so the test that redirects it
 * to a temporary folder sets it back to ":/" at its end. The clip test works on providers in a
 * container of its own and drains microtasks after changing them, before it reads the outcome.
 */
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "domain/document/live_document.h"
#include "presentation/widgets/tutorial/gesture_indicator.h"
#include "presentation/widgets/tutorial/tutorial_guidance.h"
#include "presentation/widgets/tutorial/tutorial_sample_video.h"

#include "core/json.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velmora {

using namespace std::chrono_literals;
using tutorial::GestureType;

namespace {

// The square starts fully transparent, so alpha alone tells painted pixels from empty ones.
QImage cueAt(GestureType gesture, double phase, bool flip)
{
    QImage image(96, 96, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Declared after the image and so destroyed before it: a painter must not outlive the device
    // it paints on.
    QPainter painter(&image);
    GestureIndicator::paintCue(painter, QRectF(0, 0, 96, 96), gesture, phase,
        QColor::fromRgba(GestureIndicator::kDefaultColor), flip);
    return image;
}

// Pixels whose alpha differs by more than a few steps (antialiasing rounds a little).
int differing(const QImage& a, const QImage& b)
{
    // An alpha difference of 24 is still tolerated, 25 counts. Both images are read at the
    // coordinates of a, so they must have the same size.
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (std::abs(qAlpha(a.pixel(x, y)) - qAlpha(b.pixel(x, y))) > 24)
                ++count;
    return count;
}

// As above, letting each pixel match its neighbour along x: a mirror about the square's centre
// lands half a pixel off the image's own mirror.
int differingNearby(const QImage& a, const QImage& b)
{
    // Only a is searched sideways, so the order of the arguments matters: ink in b counts when a
    // has none within one column.
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            // 255 is the largest difference two alphas can have, so the neighbours can only lower
            // it.
            int best = 255;
            for (int dx = -1; dx <= 1; ++dx) {
                // At the edges the clamp reads the border column twice instead of a pixel outside:
                // for x = 0 the columns are 0, 0 and 1.
                const int nx = std::clamp(x + dx, 0, a.width() - 1);
                best = std::min(best, std::abs(qAlpha(a.pixel(nx, y)) - qAlpha(b.pixel(x, y))));
            }
            if (best > 24)
                ++count;
        }
    return count;
}

TEST(GestureIndicator, EachCueMovesOverItsLoopOnTheVirtualClock)
{
    VirtualScheduler scheduler;
    // The virtual clock has to be the current scheduler before an indicator is shown, or its loop
    // would not follow the advances below.
    ScopedCurrentScheduler scope(scheduler);
    for (const GestureType gesture : tutorial::kGestureTypes) {
        GestureIndicator indicator(gesture, 96);
        indicator.show();
        std::vector<QImage> frames;
        for (int step = 0; step < 4; ++step) {
            scheduler.advance(std::chrono::milliseconds(GestureIndicator::kLoopDuration / 4));
            frames.push_back(indicator.grab().toImage());
        }
        // The four quarters end on a whole loop, where the phase may be back at 0. Another 100 ms
        // puts it inside the next round.
        scheduler.advance(std::chrono::milliseconds(100));
        EXPECT_GT(indicator.phase(), 0.0) << tutorial::toString(gesture).toStdString();
        int changes = 0;
        // Four frames give three comparisons, each adding 1 when more than 20 pixels differ. Two
        // of three are enough, so a cue may rest for one quarter.
        for (std::size_t i = 1; i < frames.size(); ++i)
            changes += differing(frames[i - 1], frames[i]) > 20;
        EXPECT_GE(changes, 2) << tutorial::toString(gesture).toStdString() << " stands still";
        indicator.hide();
        // Hiding resets the phase to 0; a loop that was merely paused would fail here.
        EXPECT_EQ(indicator.phase(), 0.0) << "the loop stops while hidden";
    }
}

TEST(GestureIndicator, FlipMirrorsTheCue)
{
    for (const GestureType gesture : tutorial::kGestureTypes) {
        const QImage plain = cueAt(gesture, 0.4, false);
        const QImage flipped = cueAt(gesture, 0.4, true);
        // Mirrored along x only. Up to 19 stray pixels pass, for edges that round differently on
        // the two sides.
        EXPECT_LT(differingNearby(plain.mirrored(true, false), flipped), 20)
            << tutorial::toString(gesture).toStdString();
    }
    // The counterpart to the loop above, which blank or symmetric pictures would also pass: for a
    // drag the two directions must differ visibly.
    EXPECT_GT(
        differing(cueAt(GestureType::drag, 0.4, false), cueAt(GestureType::drag, 0.4, true)), 40)
        << "a drag is not symmetric, so the mirror shows";
}

TEST(GestureIndicator, IconsStandInAtSixtyPercentAndNamesRoundTrip)
{
    for (const GestureType gesture : tutorial::kGestureTypes) {
        QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        GestureIndicator::paintIcon(painter, QRectF(0, 0, 100, 100), gesture, Qt::black, false);
        painter.end();
        // Counts the painted pixels, because an icon that draws nothing would pass the bounds
        // check without a single comparison.
        int inked = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                if (qAlpha(image.pixel(x, y)) > 0) {
                    ++inked;
                    // 60 % of 100 pixels, centred, runs from 20 to 80. Two more pixels on each
                    // side leave room for antialiased edges.
                    EXPECT_TRUE(x >= 18 && x <= 82 && y >= 18 && y <= 82)
                        << tutorial::toString(gesture).toStdString() << " inks outside 60 %";
                }
        EXPECT_GT(inked, 100) << tutorial::toString(gesture).toStdString();
        EXPECT_EQ(tutorial::gestureTypeNamed(tutorial::gestureTypeName(gesture)), gesture);
    }
    EXPECT_EQ(tutorial::toString(GestureType::tap), QStringLiteral("GestureType.tap"));
    // The lookup is case-sensitive and answers an unknown name with an empty optional.
    EXPECT_FALSE(tutorial::gestureTypeNamed(QStringLiteral("Tap")));
}

// Each cue is its gesture's animation file, in the indicator's colour over the file's own
// shapes; where the file cannot be loaded the icon stands in, at 60 % of the square.
TEST(GestureIndicator, TheCuesPlayTheirFilesTintedAndAMissingFileShowsTheIcon)
{
    // Fully opaque, so a completely covered pixel must carry exactly this colour.
    const QColor tint = QColor::fromRgba(0xFF2060C0);
    for (const GestureType gesture : tutorial::kGestureTypes) {
        SCOPED_TRACE(tutorial::toString(gesture).toStdString());
        EXPECT_TRUE(GestureIndicator::assetPath(gesture).startsWith(
            QStringLiteral("assets/animations/gestures/")));
        EXPECT_TRUE(GestureIndicator::assetPath(gesture).endsWith(QStringLiteral(".json")));
        // Fatal on purpose: without the file the icon would be painted in the same tint and could
        // pass the colour check below.
        ASSERT_TRUE(GestureIndicator::hasAnimation(gesture));
        EXPECT_EQ(GestureIndicator::loopDuration(gesture), 1600ms);
        QImage image(96, 96, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        GestureIndicator::paintCue(painter, QRectF(0, 0, 96, 96), gesture, 0.3, tint, false);
        painter.end();
        // Only pixels of alpha 255 are compared, since the partly covered ones at the edges lose
        // precision in the premultiplied format. The count proves that enough of them were
        // compared.
        int solid = 0;
        for (int y = 0; y < 96; ++y)
            for (int x = 0; x < 96; ++x)
                if (const QRgb pixel = image.pixel(x, y); qAlpha(pixel) == 255) {
                    ++solid;
                    EXPECT_EQ(pixel, tint.rgba()) << x << "," << y;
                }
        EXPECT_GT(solid, 50);
    }
    EXPECT_EQ(GestureIndicator::assetPath(GestureType::doubleTap),
        QStringLiteral("assets/animations/gestures/double_tap.json"));
    EXPECT_EQ(GestureIndicator::assetPath(GestureType::pinchZoom),
        QStringLiteral("assets/animations/gestures/pinch_zoom.json"));

    QTemporaryDir empty;
    // The root is a prefix put before the relative asset path, hence the closing slash, as in
    // ":/".
    GestureIndicator::setAssetRoot(empty.path() + QLatin1Char('/'));
    for (const GestureType gesture : { GestureType::swipe, GestureType::tap }) {
        SCOPED_TRACE(tutorial::toString(gesture).toStdString());
        // Both gestures had their animation under the earlier root, so changing the root must also
        // discard what was known about them.
        EXPECT_FALSE(GestureIndicator::hasAnimation(gesture));
        GestureIndicator indicator(gesture, 96, true);
        EXPECT_TRUE(indicator.showsIcon());
        // Paints the cue or the icon with the same size, tint and flip. The comparison below is
        // then exact, pixel by pixel, with no tolerance.
        const auto drawn = [&](bool cue) {
            QImage image(96, 96, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            if (cue)
                GestureIndicator::paintCue(painter, QRectF(0, 0, 96, 96), gesture, 0.3, tint, true);
            else
                GestureIndicator::paintIcon(painter, QRectF(0, 0, 96, 96), gesture, tint, true);
            return image;
        };
        EXPECT_EQ(drawn(true), drawn(false)) << "the icon in the cue's place";
    }
    // A file that is no animation counts as missing too.
    QDir(empty.path()).mkpath(QStringLiteral("assets/animations/gestures"));
    QFile broken(empty.filePath(GestureIndicator::assetPath(GestureType::drag)));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The JSON object is never closed, so the file exists and opens but cannot be parsed.
    broken.write("{\"v\": \"5.7.4\"");
    broken.close();
    GestureIndicator::setAssetRoot(empty.path() + QLatin1Char('/'));
    EXPECT_FALSE(GestureIndicator::hasAnimation(GestureType::drag));
    GestureIndicator::setAssetRoot(QStringLiteral(":/"));
    // The failure under the temporary root must not be remembered once the root is back.
    EXPECT_TRUE(GestureIndicator::hasAnimation(GestureType::drag));
}

TEST(TutorialSampleVideo, OffersTheSportsClipOnlyWhileTheObjectsLessonRuns)
{
    state::ProviderContainer container;
    // One clip, filed under "rugby", the same text the document gives below as its activity id.
    container.notifier(tutorialReferenceClipsProvider)
        ->setState(std::make_shared<const std::vector<TutorialReferenceVideo>>(
            std::vector<TutorialReferenceVideo> { { QStringLiteral("rugby"),
                QStringLiteral("aaaaaaaaaaa"), QStringLiteral("Rugby clip"), QStringLiteral("Chan"),
                ReferenceVideoLicence::standard, std::nullopt } }));
    int wakes = 0;
    auto watching = container.listen(
        tutorialSampleVideoProvider, [&wakes](const auto&, const auto&) { ++wakes; });
    EXPECT_FALSE(watching.read()) << "no lesson, no clip";

    auto document = container.notifier(currentStrategyProvider);
    drainMicrotasks();
    document->updateStrategy(Json { { "activityId", "rugby" }, { "objects", Json::object() } });
    drainMicrotasks();
    // Two steps, so that moving on once below stays inside the lesson instead of ending it.
    TutorialStepDefinition one;
    one.id = QStringLiteral("one");
    TutorialStepDefinition two;
    two.id = QStringLiteral("two");
    auto guidance = container.notifier(tutorialGuidanceProvider);
    guidance->startGuidance(QStringLiteral("customize_objects"), { one, two });
    drainMicrotasks();
    ASSERT_TRUE(watching.read());
    EXPECT_EQ(watching.read()->title, QStringLiteral("Rugby clip"));
    // Taken as a baseline, because the number of wakes up to here is not what the test is about.
    const int afterStart = wakes;

    // Step and edit both touch what the clip depends on, yet the clip comes out the same, so
    // listeners must not be woken.
    guidance->nextStep();
    document->updateStrategy(
        Json { { "activityId", "rugby" }, { "objects", Json::object() }, { "name", "x" } });
    drainMicrotasks();
    EXPECT_EQ(wakes, afterStart) << "a step or an edit is not a new clip";

    document->updateStrategy(Json { { "activityId", 5 } });
    drainMicrotasks();
    EXPECT_FALSE(watching.read()) << "an activity id that is not text gives none";
    // The lesson is still running, so a readable activity id alone brings the clip back.
    document->updateStrategy(Json { { "activityId", "rugby" } });
    drainMicrotasks();
    EXPECT_TRUE(watching.read());
    guidance->dismiss();
    drainMicrotasks();
    EXPECT_FALSE(watching.read()) << "a dismissed lesson offers nothing";

    // The document still says rugby, so the lesson's id is the one thing that can withhold the
    // clip here.
    guidance->startGuidance(QStringLiteral("create_first"), { one });
    drainMicrotasks();
    EXPECT_FALSE(watching.read()) << "another lesson offers nothing";
}

} // namespace

} // namespace velmora
