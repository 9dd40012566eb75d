/*
 * Paints small plays into an in-memory 400 x 300 image and reads single pixels back, so paint
 * order, size and visibility are checked on real output. Objects come from sampleObject and their
 * states from stateAt; paintFrame brings the two together and returns the finished image. The
 * order and path tests also call the calculating functions directly, without painting. Positions
 * are fractions of the canvas, so the pixel to probe is the fraction times 400 or 300. Object and
 * state are tied by id alone, and several objects have no state.
 */
#include "presentation/painters/drawing_painter.h"
#include "presentation/painters/sample_plays.h"
#include "presentation/painting/strategy_renderer.h"

#include "activities/core/activity_lookup.h"

#include "activities/support/fake_activity.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <functional>
#include <numbers>

namespace velmora {
namespace {

constexpr QRgb plainWhite = 0xFFFFFFFF;

using test::sampleObject;

ObjectState stateAt(double x, double y, Json custom = Json::object(), bool visible = true)
{
    return ObjectState(ObjectState::Fields { .position = Position(x, y),
        .isVisible = visible,
        .customProperties = JsonMap(std::move(custom)) });
}

std::vector<QString> idsOf(const std::vector<const StrategyObject*>& order)
{
    std::vector<QString> ids;
    for (const StrategyObject* o : order)
        ids.push_back(o->id());
    return ids;
}

// A lookup that knows one fake activity whose ball is a red disc.
class RedBallActivity : public test::FakeActivity {
public:
    // Draws at exactly the radius it is given, so the disc in the image shows how the renderer
    // scaled the ball. The cast keeps the low 32 bits of the 64-bit colour, which hold its ARGB
    // value.
    void renderBallOnField(QPainter& canvas, const StrategyObject& ball, QPointF center,
        double radius, double) const override
    {
        // An outline would widen the disc beyond the radius and blur what the pixel probes
        // measure.
        canvas.setPen(Qt::NoPen);
        canvas.setBrush(QColor::fromRgba(static_cast<QRgb>(ball.color())));
        canvas.drawEllipse(center, radius, radius);
    }
};

// Answers with its one activity when the id matches, and with null for any other id or when it was
// built without an activity.
class OneActivityLookup : public ActivityLookup {
public:
    explicit OneActivityLookup(std::shared_ptr<const Activity> activity)
        : m_activity(std::move(activity))
    {
    }
    std::shared_ptr<const Activity> tryGet(QStringView id) const override
    {
        return m_activity && id == m_activity->id() ? m_activity : nullptr;
    }

private:
    std::shared_ptr<const Activity> m_activity;
};

// 20 x 15 on a 400 x 300 canvas gives 20 pixels per unit in both directions; the sizes in the
// tests below follow from that factor.
const FieldConfiguration rendererField(FieldConfiguration::Fields { .length = 20, .width = 15 });
const QSizeF rendererCanvas(400, 300);

// The renderer takes pointers, so these point into the caller's vector, which has to stay alive
// and unchanged during the call. Their order is the input order that the renderer then sorts.
QImage paintFrame(const std::vector<StrategyObject>& objects, const ObjectStateMap& states,
    const StrategyRenderer::Options& options = {}, const QString& activity = QStringLiteral("fake"))
{
    std::vector<const StrategyObject*> pointers;
    for (const StrategyObject& o : objects)
        pointers.push_back(&o);
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, and the tests compare untouched pixels with this exact
    // white.
    image.fill(plainWhite);
    QPainter p(&image);
    StrategyRenderer::paintObjects(
        activity, p, rendererCanvas, rendererField, states, pointers, 1, 0, 1, options);
    return image;
}

// The three cones share a priority and must keep their input order: c1 has only a progress value
// and does not move behind t, and c2 has both flags and does not move ahead as grounded. The balls
// do swap: b1 comes first in the input but is airborne, so it is painted after b2.
TEST(StrategyRenderer, RenderOrderByPriorityThenGroundNeitherAir)
{
    const std::vector<StrategyObject> objects { sampleObject("b1", StrategyObjectType::ball, 0),
        sampleObject("b2", StrategyObjectType::ball, 0),
        sampleObject("c1", StrategyObjectType::cone, 0),
        sampleObject("t", StrategyObjectType::triangleCone, 0),
        sampleObject("c2", StrategyObjectType::cone, 0),
        sampleObject("z", StrategyObjectType::areaHighlight, 0),
        sampleObject("p", StrategyObjectType::player, 0) };
    ObjectStateMap states;
    states.set("b1", stateAt(0, 0, { { "inAir", true } }));
    states.set("b2", stateAt(0, 0, { { "onGround", true } }));
    states.set("c1", stateAt(0, 0, { { "inAirProgress", 0.5 } }));
    states.set("c2", stateAt(0, 0, { { "onGround", true }, { "inAir", true } }));
    std::vector<const StrategyObject*> pointers;
    for (const StrategyObject& o : objects)
        pointers.push_back(&o);
    EXPECT_EQ(idsOf(StrategyRenderer::calculateRenderOrder(pointers, states)),
        (std::vector<QString> { "z", "c1", "t", "c2", "p", "b2", "b1" }));
    EXPECT_EQ(ObjectStacking::priorityOf(StrategyObjectType::measure), 2);
    EXPECT_LT(ObjectStacking::comparePaintOrder(objects[6], objects[0]), 0);
}

TEST(StrategyRenderer, GroundedBallUnderTheAirborneOne)
{
    RedBallActivity activity;
    // The activity lives on the stack, so the deleter does nothing; the default one would delete a
    // stack object. Declared in this order, scoped is destroyed first, then lookup, then the
    // activity they use.
    OneActivityLookup lookup(std::shared_ptr<const Activity>(&activity, [](const Activity*) {}));
    test::ScopedLookup scoped(&lookup);
    // The airborne ball stands first, so plain input order would paint the red one on top and fail
    // the test.
    const std::vector<StrategyObject> objects { sampleObject(
                                                    "air", StrategyObjectType::ball, 0xFF0000FF),
        sampleObject("ground", StrategyObjectType::ball, 0xFFFF0000) };
    ObjectStateMap states;
    states.set("air", stateAt(0.5, 0.5, { { "inAir", true } }));
    states.set("ground", stateAt(0.5, 0.5, { { "onGround", true } }));
    // Ball radius 0.55 x 20 = 11, x2 in the air (22), x0.55 on the ground (6.05). The
    // airborne one covers the grounded one.
    const QImage image = paintFrame(objects, states);
    // 15 pixels from the centre is outside the grounded ball (6.05) and outside an unscaled one
    // (11), but inside the airborne one (22), so blue here proves the size. The centre pixel is
    // covered by both balls and proves the order.
    EXPECT_EQ(image.pixel(200 + 15, 150), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(200, 150), qRgb(0, 0, 255));
}

TEST(StrategyRenderer, VisibilityAndStatelessObjects)
{
    const std::vector<StrategyObject> objects {
        sampleObject(
            "note", StrategyObjectType::annotation, 0xFF000000, { { "annotationText", "Hi" } }),
        sampleObject("cone", StrategyObjectType::cone, 0xFFFF0000),
        StrategyObject(StrategyObject::Fields { .id = "hidden",
            .type = StrategyObjectType::tacklingBag,
            .color = 0xFF00FF00,
            .isGloballyVisible = false }),
        sampleObject("off", StrategyObjectType::tacklingBag, 0xFF0000FF),
    };
    ObjectStateMap states;
    // This state is itself visible, so only the object's global flag can hide it; "off" is the
    // reverse case. They would appear at (80, 60) and (320, 240).
    states.set("hidden", stateAt(0.2, 0.2));
    states.set("off", stateAt(0.8, 0.8, Json::object(), false));
    const QImage image = paintFrame(objects, states);
    // the annotation without a state sits at the canvas centre; its plate covers (200, 150)
    EXPECT_NE(image.pixel(200 + 3, 150 + 3), plainWhite);
    EXPECT_EQ(image.pixel(80, 60), plainWhite); // globally hidden
    EXPECT_EQ(image.pixel(320, 240), plainWhite); // invisible in the frame
}

TEST(StrategyRenderer, AmberRingsOnlyOnVisibleRoundObjects)
{
    const std::vector<StrategyObject> objects {
        sampleObject("p", StrategyObjectType::player, 0xFF1565C0),
        sampleObject("d", StrategyObjectType::drawing, 0xFF000000,
            { { "points",
                Json::array({ Json { { "x", 0.1 }, { "y", 0.9 } },
                    Json { { "x", 0.2 }, { "y", 0.9 } } }) } }),
        sampleObject("h", StrategyObjectType::player, 0xFF1565C0),
    };
    ObjectStateMap states;
    states.set("p", stateAt(0.5, 0.5));
    states.set("h", stateAt(0.2, 0.2, Json::object(), false));
    // All three ids are listed, so a missing ring can only come from the object's type (d) or its
    // visibility (h).
    const QSet<QString> highlighted { "p", "d", "h" };
    StrategyRenderer::Options options;
    // The options keep a bare pointer, so the set must outlive the painting.
    options.highlightObjectIds = &highlighted;
    const QImage image = paintFrame(objects, states, options);
    // r = 0.75 x 20 = 15, ring at 33: amber
    const QRgb ring = image.pixel(200 + 33, 150);
    // Limits instead of one exact colour leave room for the ring being blended with what lies
    // under it.
    EXPECT_GT(qRed(ring), 200);
    EXPECT_GT(qGreen(ring), 140);
    EXPECT_LT(qBlue(ring), 90);
    // The same 33 pixel distance is probed beside the hidden player at (80, 60) and above the
    // drawing's first point at (40, 270).
    EXPECT_EQ(image.pixel(80 + 33, 60), plainWhite);
    EXPECT_EQ(image.pixel(40, 270 - 33), plainWhite);
}

// The thinner stroke has a shorter head that opens wider: 16 at 0.54 rad for width 2, against 24
// at 0.42 rad for width 6.
TEST(DrawingPainter, ArrowHeadsAndDashes)
{
    EXPECT_EQ(DrawingPainter::arrowHeadLength(6), 24);
    EXPECT_NEAR(DrawingPainter::arrowHeadHalfAngle(6), 0.42, 1e-12);
    EXPECT_EQ(DrawingPainter::arrowHeadLength(2), 16);
    EXPECT_NEAR(DrawingPainter::arrowHeadHalfAngle(2), 0.54, 1e-12);
    const std::vector<StrategyObject> objects { sampleObject("d", StrategyObjectType::drawing,
        0xFF000000,
        { { "points",
              Json::array(
                  { Json { { "x", 0.1 }, { "y", 0.5 } }, Json { { "x", 0.5 }, { "y", 0.5 } } }) },
            { "drawingType", "arrow" }, { "strokeWidth", 2 } }) };
    // No state is passed, as the drawing is placed by its own points, from (40, 150) to (200,
    // 150). The first probe works out to 200 - 13 + 1 = 188 and 150 - 8 + 1 = 143, one pixel
    // inside the end of the upper stroke.
    const QImage image = paintFrame(objects, {});
    // the head's strokes end 16 back from the tip at (200, 150), 0.54 rad off the line
    EXPECT_NE(image.pixel(200 - static_cast<int>(16 * std::cos(0.54)) + 1,
                  150 - static_cast<int>(16 * std::sin(0.54)) + 1),
        plainWhite);
    // The head rises only about 8 pixels above the line, so 12 above it must still be blank.
    EXPECT_EQ(image.pixel(200 - 5, 150 - 12), plainWhite);
    // a single point draws nothing
    const QImage dot
        = paintFrame({ sampleObject("d", StrategyObjectType::drawing, 0xFF000000,
                         { { "points", Json::array({ Json { { "x", 0.5 }, { "y", 0.5 } } }) },
                             { "drawingType", "arrow" } }) },
            {});
    for (int x = 190; x < 210; ++x)
        EXPECT_EQ(dot.pixel(x, 150), plainWhite);
}

TEST(DrawingPainter, ObjectPathsAreDashed8And4)
{
    std::vector<TimelineFrame> frames;
    // The player moves from x = 40 to x = 240 along the row y = 150.
    for (double x : { 0.1, 0.6 }) {
        ObjectStateMap states;
        states.set("p", stateAt(x, 0.5));
        frames.push_back(TimelineFrame(
            TimelineFrame::Fields { .objectStates = Shared<ObjectStateMap>(states) }));
    }
    const std::vector<StrategyObject> objects { sampleObject(
        "p", StrategyObjectType::player, 0xFF000000) };
    std::vector<const StrategyObject*> pointers { &objects[0] };
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(plainWhite);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter p(&image);
        DrawingPainter::renderObjectPaths(p, rendererCanvas, 1, frames, false,
            frames[1].objectStates(), pointers, nullptr, nullptr);
    }
    // from x = 40: dash 40-48, gap 48-52, dash 52-60 ...
    EXPECT_NE(image.pixel(44, 150), plainWhite);
    // the gap from 48 to 52 is lighter than the dashes (the round caps reach 1 px into it)
    EXPECT_GT(qRed(image.pixel(50, 150)), qRed(image.pixel(44, 150)) + 30);
    EXPECT_NE(image.pixel(56, 150), plainWhite);
    const ShowPathsPlan single = DrawingPainter::computeShowPathsPlan(
        0, { frames[0] }, false, "p", frames[0].objectStates(), false);
    EXPECT_EQ(single.pathPoints.size(), 1u);
    // skip-last keeps a zero-length last segment
    std::vector<TimelineFrame> still { frames[0], frames[0] };
    // With the last segment skipped, two equal positions still give two points, while the moving
    // frames below lose their last one and give one.
    EXPECT_EQ(
        DrawingPainter::computeShowPathsPlan(1, still, false, "p", {}, true).pathPoints.size(), 2u);
    EXPECT_EQ(
        DrawingPainter::computeShowPathsPlan(1, frames, false, "p", {}, true).pathPoints.size(),
        1u);
    // while playing the trail ends at the live position
    ObjectStateMap live;
    // 0.3 is in neither keyframe (0.1 and 0.6), so finding it at the end of the trail shows that
    // it came from the live state.
    live.set("p", stateAt(0.3, 0.5));
    const ShowPathsPlan playing
        = DrawingPainter::computeShowPathsPlan(0, frames, true, "p", live, false);
    // Must stop the test on failure, since back() on an empty list is undefined.
    ASSERT_EQ(playing.pathPoints.size(), 2u);
    EXPECT_EQ(playing.pathPoints.back(), Position(0.3, 0.5));
    // A frame index below zero must still give a usable plan, here with one keyframe dot.
    EXPECT_EQ(
        DrawingPainter::computeShowPathsPlan(-3, frames, false, "p", {}, false).keyframeDots.size(),
        1u);
}

} // namespace
} // namespace velmora
