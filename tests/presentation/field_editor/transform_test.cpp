/*
 * Exercises the transform manager, the equality of its state and the velocity tracker directly,
 * with a last test that goes through the providers. The managers built by hand start at scale 1 on
 * a 2000 x 1400 canvas, and the clamped or snapped results of their setters are read back from
 * state(). The order of calls shapes the expected numbers: a zoom scales the pan already set, and
 * a rotation turns it unless told not to. Gesture times are passed in, so no real clock is
 * involved.
 */
#include "domain/editor/transform_manager.h"
#include "domain/editor/velocity_tracker.h"

#include "support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velmora {
namespace {

using std::chrono::milliseconds;

struct Counted {
    // The listener captures this, so a Counted must stay where it was built. The count is declared
    // before the subscription and is therefore ready when the listener is added.
    explicit Counted(TransformManagerComponent& m)
        : subscription(m.addListener([this] { ++count; }))
    {
    }
    int count = 0;
    Subscription subscription;
};

TransformManagerComponent manager()
{
    return TransformManagerComponent(
        std::make_shared<const CoordinateSystemComponent>(test::field2000x1400()));
}

TEST(TransformManager, StartsAtTheReferenceScreenDefaults)
{
    auto m = manager();
    EXPECT_EQ(m.state().scale, 1.0);
    EXPECT_EQ(m.state().centerPoint, QPointF(400, 300));
    EXPECT_FALSE(m.isViewportRestored());
}

TEST(TransformManager, ZoomClampsAndKeepsTheFocalPointInPlace)
{
    // The pan becomes focal - (focal - old pan) x ratio, with the origin as focal point if none is
    // given. From pan 100 at scale 1, zoom 2 gives 0 + 100 x 2 = 200, while focal 100 gives 100 -
    // 0 = 100. A request of 10 is clamped to 5 first, so the pan ends at 500.
    struct Case {
        double zoom;
        std::optional<QPointF> focal;
        double scale;
        QPointF pan;
    } cases[] = {
        { 10, std::nullopt, 5.0, QPointF(500, 0) },
        { 0.05, std::nullopt, 0.2, QPointF(20, 0) },
        { 2.0, std::nullopt, 2.0, QPointF(200, 0) },
        { 2.0, QPointF(100, 0), 2.0, QPointF(100, 0) },
    };
    for (const Case& c : cases) {
        auto m = manager();
        m.setPanOffset(QPointF(100, 0));
        m.setZoomLevel(c.zoom, c.focal);
        EXPECT_DOUBLE_EQ(m.state().scale, c.scale) << c.zoom;
        EXPECT_NEAR(m.state().panOffset.x(), c.pan.x(), 1e-9) << c.zoom;
        EXPECT_NEAR(m.state().panOffset.y(), c.pan.y(), 1e-9) << c.zoom;
    }
}

TEST(TransformManager, PanIsClampedAndARepeatedPanNotifiesNobody)
{
    auto m = manager();
    Counted counted(m);
    m.setPanOffset(QPointF(20000, -13000));
    EXPECT_EQ(m.state().panOffset, QPointF(16000, -12000));
    EXPECT_EQ(counted.count, 1);
    // The request differs from the stored pan, so the check for a change has to compare the
    // clamped value.
    m.setPanOffset(QPointF(20000, -13000));
    EXPECT_EQ(counted.count, 1);
}

TEST(TransformManager, RotationGoesToTheNearestAllowedDecimalWithoutWrapping)
{
    // The angle is compared in radians with 0, 1.5708, 3.14159 and 4.71239. 45 degrees is 0.785398
    // and lies 0.785402 away from 1.5708; 360 degrees is 6.28319, nearest to 4.71239.
    struct Case {
        double degrees;
        double rotation;
    } cases[] = {
        { 44, 0.0 },
        { 45, 0.0 }, // 1.5708 lies slightly farther than 0
        { 46, 1.5708 },
        { 90, 1.5708 },
        { 180, 3.14159 },
        { 360, 4.71239 }, // no wrap-around to 0
        { -30, 0.0 },
    };
    for (const Case& c : cases) {
        auto m = manager();
        m.setRotation(c.degrees);
        EXPECT_EQ(m.state().rotationAngle, c.rotation) << c.degrees;
    }
}

TEST(TransformManager, RotationTurnsThePanAboutTheViewCentreUnlessTold)
{
    auto m = manager();
    m.setPanOffset(QPointF(100, 0));
    m.setRotation(90);
    // The cosine of 1.5708 is about -0.0000037, so a pan of 100 leaves roughly -0.00037 on x
    // instead of 0.
    EXPECT_NEAR(m.state().panOffset.x(), -0.0004, 0.0001);
    EXPECT_NEAR(m.state().panOffset.y(), 100, 1e-6);

    Counted counted(m);
    m.setRotation(90); // already there: pan untouched, nobody told
    EXPECT_EQ(counted.count, 0);
    EXPECT_NEAR(m.state().panOffset.y(), 100, 1e-6);

    auto still = manager();
    still.setPanOffset(QPointF(100, 0));
    still.setRotation(180, false);
    EXPECT_EQ(still.state().panOffset, QPointF(100, 0));
}

TEST(TransformManager, MatrixMapsACanvasPointToTheTurnedZoomedAndPannedPoint)
{
    auto m = manager();
    // Zoom comes before the pan, since zooming afterwards would double (10, 20).
    m.setZoomLevel(2.0);
    m.setPanOffset(QPointF(10, 20));
    m.setRotation(90, false);
    // rotation(2 x (3, 4) + (10, 20)) = rotation(16, 28) = (-28, 16) at a quarter turn.
    const QPointF p = m.state().combinedMatrix.map(QPointF(3, 4));
    EXPECT_NEAR(p.x(), -28, 1e-3);
    EXPECT_NEAR(p.y(), 16, 1e-3);
}

TEST(TransformState, EqualityToleratesScaleAndRotationButNotPan)
{
    TransformState a;
    TransformState b = a.copyWith({ .scale = 1.0009, .rotationAngle = 0.0009 });
    EXPECT_EQ(a, b);
    EXPECT_NE(a, a.copyWith({ .scale = 1.002 }));
    EXPECT_NE(a, a.copyWith({ .panOffset = QPointF(0, 1e-9) }));
    // Velocity takes no part in equality, so two equal states may still differ in it.
    EXPECT_EQ(a, a.copyWith({ .velocity = QPointF(50, 0) }));
}

TEST(TransformManager, ScaleGestureRecordsItsVelocityAndSuggestsASettleWhenSlow)
{
    auto m = manager();
    m.onScaleStart(QPointF(0, 0), milliseconds(0));
    EXPECT_EQ(m.state().activeGestureType, GestureType::zoom);
    m.velocityTracker().addPosition(milliseconds(10), QPointF(10, 0));
    m.velocityTracker().addPosition(milliseconds(20), QPointF(20, 0));
    EXPECT_FALSE(m.onScaleEnd()); // 1000 px/s is a fling
    EXPECT_NEAR(m.state().velocity.x(), 1000, 1e-6);
    EXPECT_EQ(m.state().activeGestureType, GestureType::none);

    m.onScaleStart(QPointF(0, 0), milliseconds(100));
    // The optional holds 0.0, which is not the empty result of a fling, so a caller must test for
    // a value and not for a nonzero number.
    EXPECT_EQ(m.onScaleEnd(), std::optional<double>(0.0)); // no samples: speed 0
}

TEST(VelocityTracker, FitsALineThroughRecentSamplesOnly)
{
    struct Case {
        const char* name;
        // Velocity is a slope in px per second: 5 px every 10 ms is 500. After the 50 ms gap just
        // the samples at 60 and 70 count, 1 px in 10 ms, hence 100. Two samples at the same time
        // have no slope.
        std::vector<std::pair<int, double>> samples; // ms, x
        std::optional<double> velocity;
    } cases[] = {
        { "steady", { { 0, 0 }, { 10, 5 }, { 20, 10 }, { 30, 15 } }, 500.0 },
        { "one sample", { { 0, 0 } }, std::nullopt },
        { "a pause ends the fit", { { 0, 0 }, { 10, 100 }, { 60, 100 }, { 70, 101 } }, 100.0 },
        { "beyond the horizon", { { 0, 0 }, { 200, 50 } }, std::nullopt },
        { "same time", { { 5, 0 }, { 5, 10 } }, std::nullopt },
    };
    for (const Case& c : cases) {
        VelocityTracker tracker;
        for (auto [ms, x] : c.samples)
            tracker.addPosition(milliseconds(ms), QPointF(x, 0));
        const auto v = tracker.velocity();
        ASSERT_EQ(v.has_value(), c.velocity.has_value()) << c.name;
        if (v) {
            EXPECT_NEAR(v->x(), *c.velocity, 1e-6) << c.name;
        }
    }
}

TEST(VelocityTracker, KeepsTheLatestTwentySamples)
{
    VelocityTracker tracker;
    // Thirty samples 1 ms apart: the old slow ones fall out, the fast tail remains.
    for (int i = 0; i < 30; ++i)
        tracker.addPosition(milliseconds(i), QPointF(i < 10 ? 0.0 : (i - 10) * 2.0, 0));
    // Samples 10 to 29 remain and rise 2 px per ms, hence 2000; older samples at 0 would flatten
    // the line.
    EXPECT_EQ(tracker.size(), 20u);
    EXPECT_NEAR(tracker.velocity()->x(), 2000, 1e-6);
}

TEST(TransformStateHolder, FollowsTheManagerAndANewFieldGivesANewManager)
{
    test::EditorFixture f;
    auto states = f.container.listen(transformStateProvider, [](auto&&, auto&&) {});
    const auto first = f.container.read(transformManagerProvider);
    first->setZoomLevel(2.0);
    EXPECT_EQ(f.container.read(transformStateProvider).scale, 2.0);

    f.container.notifier(activeFieldConfigurationProvider)->set(test::smallField());
    const auto second = f.container.read(transformManagerProvider);
    EXPECT_NE(first, second);
    // Unlike the selected ids, the zoom is not carried over to the new field's manager.
    EXPECT_EQ(f.container.read(transformStateProvider).scale, 1.0);
}

} // namespace
} // namespace velmora
