/*
 * Checks how stored metadata turns into views: saved and automatic frames, playback and study
 * boxes, stage framing, a painter transform and the export frame. The tests wrap small JSON
 * objects with meta(), many starting from the centred frame of authored(), and compare the results
 * with values worked out by hand. Metadata sizes and centres are fractions of the 2000 x 1400
 * canvas, so 0.5 means x = 1000 or y = 700. The tests share just these constants and helpers and
 * do not depend on each other's order.
 */
#include "presentation/painting/export_framing.h"
#include "presentation/painting/frame_fit.h"
#include "presentation/painting/player_framing.h"
#include "presentation/painting/study_framing.h"
#include "presentation/painting/viewer_frame.h"

#include "core/json.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <numbers>

namespace velmora {
namespace {

using std::numbers::pi;
const QSizeF canvas(2000, 1400);

JsonMap meta(Json json)
{
    return JsonMap(std::move(json));
}

// Centred frame, half the canvas high. With width 0.5 it covers x 500 to 1500 and y 350 to 1050,
// the edges the fit test relies on. The width is not checked here, so tests can pass values that
// must be refused.
Json authored(double width)
{
    return Json { { "viewer_frame_center_x", 0.5 }, { "viewer_frame_center_y", 0.5 },
        { "viewer_frame_width", width }, { "viewer_frame_height", 0.5 },
        { "viewer_frame_rotation", 0.0 } };
}

TEST(ViewerFrame, AuthoredMetadataValidity)
{
    // A width of 0 is refused, and the upper limit admits 32 but not 33.
    EXPECT_FALSE(ViewerFrame::authoredFromMetadata(meta(authored(0)), canvas));
    EXPECT_FALSE(ViewerFrame::authoredFromMetadata(meta(authored(33)), canvas));
    EXPECT_TRUE(ViewerFrame::authoredFromMetadata(meta(authored(32)), canvas));
    // JSON keeps 1 as an integer, and the reader has to accept that too: 1 x 2000 = 2000. A number
    // held as text, further down, is not converted.
    Json integerCentre = authored(0.5);
    integerCentre["viewer_frame_center_x"] = 1;
    const auto frame = ViewerFrame::authoredFromMetadata(meta(integerCentre), canvas);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->center(), QPointF(2000, 700));
    Json text = authored(0.5);
    text["viewer_frame_center_x"] = "0.5";
    EXPECT_FALSE(ViewerFrame::authoredFromMetadata(meta(text), canvas));
    // One missing key is enough for the saved frame to count as absent. fromMetadata then falls
    // back to the viewport keys: 0.5 x 2000 = 1000 wide and 0.25 x 1400 = 350 high, centred on the
    // canvas.
    Json noRotation = authored(0.5);
    noRotation.erase("viewer_frame_rotation");
    noRotation["viewport_view_width"] = 0.5;
    noRotation["viewport_view_height"] = 0.25;
    EXPECT_FALSE(ViewerFrame::hasAuthored(meta(noRotation)));
    const auto automatic = ViewerFrame::fromMetadata(meta(noRotation), canvas);
    ASSERT_TRUE(automatic);
    EXPECT_EQ(automatic->center(), QPointF(1000, 700)); // no pan, offsets or rotation
    EXPECT_EQ(automatic->extent(), QSizeF(1000, 350));
    EXPECT_FALSE(ViewerFrame::automaticFromMetadata(
        meta({ { "viewport_view_width", 0 }, { "viewport_view_height", 1 } }), canvas));
    EXPECT_FALSE(
        ViewerFrame::automaticFromMetadata(meta({ { "viewport_view_width", 1 } }), canvas));
}

TEST(ViewerFrame, AuthoredMetadataRoundsAndNormalises)
{
    // Angles are brought into one turn that ends at pi, then written with six decimals: -3 pi / 2
    // + 2 pi = 1.570796. The second row lies a millionth above -pi and must come out near +pi;
    // written as -3.141592 it would miss by a full turn.
    const struct {
        double rotation;
        double written;
    } cases[] = { { -3 * pi / 2, 1.570796 }, { -pi + 0.000001, pi - 0.0000004 },
        { 0.1234567, 0.123457 }, { pi, 3.141593 } };
    for (const auto& row : cases) {
        const JsonMap m = ViewerFrame(QPointF(1000, 700), QSizeF(100, 100), row.rotation)
                              .toAuthoredMetadata(canvas);
        EXPECT_NEAR(m.json()["viewer_frame_rotation"].get<double>(), row.written, 1e-6)
            << row.rotation;
    }
    EXPECT_EQ(ViewerFrame::normalizeAngle(-pi + 0.000001), pi);
    const JsonMap m
        = ViewerFrame(QPointF(246.9134, 700), QSizeF(100, 100), 0).toAuthoredMetadata(canvas);
    EXPECT_EQ(m.json()["viewer_frame_center_x"].get<double>(), 0.123457);
}

TEST(ViewerFrame, EditorViewRoundTripAndHolds)
{
    const ViewerFrame frame(QPointF(800, 500), QSizeF(600, 300), 0.4);
    const QSizeF viewport(1280, 800);
    const QRectF window(100, 50, 900, 600);
    // The frame has to fit the window, not the larger viewport: 900 / 600 = 1.5 across and 600 /
    // 300 = 2 down, so the smaller ratio becomes the zoom.
    const EditorView view = frame.toEditorView(canvas, viewport, window);
    EXPECT_DOUBLE_EQ(view.zoom, 1.5);
    // The width returns as 900 / 1.5 = 600 because it set the zoom. The height is not compared,
    // since the window is 3:2 and the frame 2:1.
    const ViewerFrame back
        = ViewerFrame::fromEditorView(canvas, viewport, view.pan, window, view.rotation, view.zoom);
    EXPECT_NEAR(back.center().x(), 800, 1e-9);
    EXPECT_NEAR(back.center().y(), 500, 1e-9);
    EXPECT_EQ(back.rotation(), 0.4);
    EXPECT_NEAR(back.extent().width(), 600, 1e-9);
    // The right edge is at 100 + 50 = 150. A point 0.005 beyond it still counts as held, one 0.02
    // beyond does not. With no points there is nothing to clip, so the answer is true.
    const ViewerFrame straight(QPointF(100, 100), QSizeF(100, 100), 0);
    EXPECT_TRUE(straight.holdsAll({ QPointF(150.005, 100) }));
    EXPECT_FALSE(straight.holdsAll({ QPointF(150.02, 100) }));
    EXPECT_TRUE(straight.holdsAll({}));
}

TEST(FrameFit, JudgesPosesAndLinings)
{
    const FieldConfiguration field(FieldConfiguration::Fields { .length = 100, .width = 70 });
    auto object = [](const char* id, StrategyObjectType type, Json props = Json::object(),
                      bool visible = true) {
        return StrategyObject(StrategyObject::Fields { .id = QString::fromLatin1(id),
            .type = type,
            .properties = JsonMap(std::move(props)),
            .isGloballyVisible = visible });
    };
    auto play = [&](StrategyObjectMap objects, ObjectStateMap states, Json metadata) {
        return Strategy(Strategy::Fields { .fieldConfiguration = field,
            .objects = Shared<StrategyObjectMap>(std::move(objects)),
            .frames = Shared<std::vector<TimelineFrame>>(
                std::vector<TimelineFrame> { TimelineFrame(TimelineFrame::Fields {
                    .objectStates = Shared<ObjectStateMap>(std::move(states)) }) }),
            .metadata = JsonMap(std::move(metadata)) });
    };
    StrategyObjectMap objects;
    objects.set(QStringLiteral("p"), object("p", StrategyObjectType::player));
    ObjectStateMap inside;
    inside.set(QStringLiteral("p"), ObjectState::atPosition(Position(0.5, 0.5)));
    EXPECT_EQ(FrameFits::ofStrategy(play(objects, inside, Json::object())), FrameFit::automatic);
    EXPECT_EQ(FrameFits::ofStrategy(play(objects, inside, authored(0.5))), FrameFit::holds);
    // The player stands at the centre, but its incoming path reaches 0.95 x 2000 = 1900, past the
    // frame's right edge at 1500. Paths count as well as positions.
    ObjectStateMap curvy;
    curvy.set(QStringLiteral("p"),
        ObjectState(ObjectState::Fields { .position = Position(0.5, 0.5),
            .trajectoryIn = Trajectory({ Position(0.5, 0.5), Position(0.95, 0.5) }) }));
    EXPECT_EQ(FrameFits::ofStrategy(play(objects, curvy, authored(0.5))), FrameFit::clips);

    StrategyObjectMap linings;
    linings.set(QStringLiteral("l"), object("l", StrategyObjectType::lining));
    // Without an orientation a lining is judged by x: 0.9 x 2000 = 1800 is outside the frame,
    // while y = 0.99 in the next case changes nothing.
    ObjectStateMap far;
    far.set(QStringLiteral("l"), ObjectState::atPosition(Position(0.9, 0.5)));
    EXPECT_EQ(FrameFits::ofStrategy(play(linings, far, authored(0.5))), FrameFit::clips);
    ObjectStateMap farY;
    farY.set(QStringLiteral("l"), ObjectState::atPosition(Position(0.5, 0.99)));
    EXPECT_EQ(FrameFits::ofStrategy(play(linings, farY, authored(0.5))), FrameFit::holds);
    // Vertical swaps the axis that counts. The state that held before now clips, because 0.99 x
    // 1400 = 1386 is past the bottom edge at 1050.
    StrategyObjectMap vertical;
    vertical.set(QStringLiteral("l"),
        object("l", StrategyObjectType::lining, { { "orientation", "vertical" } }));
    EXPECT_EQ(FrameFits::ofStrategy(play(vertical, farY, authored(0.5))), FrameFit::clips);
    StrategyObjectMap hidden;
    hidden.set(QStringLiteral("l"), object("l", StrategyObjectType::lining, Json::object(), false));
    EXPECT_EQ(FrameFits::ofStrategy(play(hidden, far, authored(0.5))), FrameFit::holds);
    EXPECT_FALSE(PlayPoses::bounds({}));
}

TEST(PlaybackViewBox, ResolvesEachFraming)
{
    // The box is the largest 9:16 area inside the output: 1080 x 9 / 16 = 607.5 wide. An output
    // that is already 9:16 is taken whole.
    EXPECT_EQ(PlaybackViewBox::communityBox(QSizeF(1920, 1080)), QSizeF(607.5, 1080));
    EXPECT_EQ(PlaybackViewBox::communityBox(QSizeF(1080, 1920)), QSizeF(1080, 1920));
    const PlaybackViewBox community
        = PlaybackViewBox::resolve(QSizeF(1920, 1080), PlayerFraming::community,
            meta({ { "community_view_center_x", 0.25 }, { "community_view_center_y", 0.5 },
                { "community_view_width", 0.5 } }),
            canvas);
    EXPECT_EQ(community.center, QPointF(500, 700));
    EXPECT_DOUBLE_EQ(community.scale, 607.5 / 1000);
    // Without the width the viewport keys apply; a zero or infinite zoom counts as absent.
    for (const Json& zoom : { Json(2.0), Json(0), Json(-1) }) {
        // The centre keys are present but do nothing without the width, hence the canvas centre.
        // Zoom 2 gives 607.5 / 2000 x 2 = 0.6075; 0 and -1 act as 1 and give 0.30375.
        const PlaybackViewBox fallback
            = PlaybackViewBox::resolve(QSizeF(1920, 1080), PlayerFraming::community,
                meta({ { "community_view_center_x", 0.25 }, { "community_view_center_y", 0.5 },
                    { "viewport_zoom", zoom } }),
                canvas);
        EXPECT_DOUBLE_EQ(
            fallback.scale, 607.5 / 2000 * (zoom.get<double>() > 0 ? zoom.get<double>() : 1));
        EXPECT_EQ(fallback.center, QPointF(1000, 700));
    }
    const PlaybackViewBox zeroWidth
        = PlaybackViewBox::resolve(QSizeF(1920, 1080), PlayerFraming::community,
            meta({ { "community_view_center_x", 0.25 }, { "community_view_center_y", 0.5 },
                { "community_view_width", 0 } }),
            canvas);
    EXPECT_TRUE(std::isfinite(zeroWidth.scale));
    const PlaybackViewBox fit = PlaybackViewBox::resolve(
        QSizeF(1050, 1050), PlayerFraming::fitField, JsonMap(), QSizeF(2100, 1400));
    EXPECT_EQ(fit.scale, 0.5);
    const PlaybackViewBox author = PlaybackViewBox::resolve(
        QSizeF(600, 400), PlayerFraming::authorViewport, meta({ { "viewport_zoom", 2 } }), canvas);
    EXPECT_EQ(author.scale, 0.5);
    EXPECT_FALSE(author.anchor);
}

TEST(PlaybackViewBox, MappingFocusAndLerp)
{
    const PlaybackViewBox box { QPointF(300, 200), 1.7, 0.6, QPointF(40, 30) };
    const QSizeF output(800, 600);
    const QPointF p(123, 456);
    const QPointF back = box.toField(box.toCanvas(p, output), output);
    EXPECT_NEAR(back.x(), p.x(), 1e-9);
    EXPECT_NEAR(back.y(), p.y(), 1e-9);
    // Focusing does not zoom out here: an area 2000 wide would need a scale below 1.7 in an 800 x
    // 600 output, so the box comes back unchanged.
    EXPECT_EQ(box.focusedOn(QRectF(0, 0, 2000, 2000), output, {}), box);
    // The left margin takes 100 of the 800, so the anchor moves to the middle of the remaining
    // 700, at 100 + 350 = 450.
    const PlaybackViewBox focused
        = box.focusedOn(QRectF(0, 0, 10, 10), output, QMarginsF(100, 0, 0, 0));
    EXPECT_GT(focused.scale, box.scale);
    EXPECT_EQ(focused.anchor, QPointF(100 + 350, 300));
    const PlaybackViewBox a { QPointF(0, 0), 1, 0.1, {} };
    const PlaybackViewBox b { QPointF(100, 0), 4, 6.2, {} };
    // Scale is blended by ratio, sqrt(1 x 4) = 2, where a plain mean would give 2.5. Rotation is a
    // plain mean, (0.1 + 6.2) / 2 = 3.15, and does not take the short way through zero. Unset
    // anchors count as the output centre.
    const PlaybackViewBox half = PlaybackViewBox::lerp(a, b, output, 0.5);
    EXPECT_DOUBLE_EQ(half.scale, 2);
    EXPECT_DOUBLE_EQ(half.rotation, 3.15);
    EXPECT_EQ(half.anchor, QPointF(400, 300));
    // Outside 0 to 1 the end boxes come back as they are, their anchors still unset.
    EXPECT_EQ(PlaybackViewBox::lerp(a, b, output, -1), a);
    EXPECT_EQ(PlaybackViewBox::lerp(a, b, output, 1.5), b);
}

TEST(StudyFraming, InsetsTurnsAndScaleLimits)
{
    // Opposite margins may take half of a side together. Here 400 + 400 would use up the full 800,
    // so they shrink to 200 each and leave 400.
    const QRectF safe = StudyFraming::safeArea(QMarginsF(400, 0, 400, 0), QSizeF(800, 600));
    EXPECT_EQ(safe, QRectF(200, 0, 400, 600));
    EXPECT_EQ(StudyFraming::safeArea(QMarginsF(0, 280, 0, 280), QSizeF(800, 600)).height(), 300);
    EXPECT_EQ(StudyFraming::safeArea(QMarginsF(0, 20, 0, 20), QSizeF(800, 80)),
        QRectF(0, 0, 800, 80)); // 40 high: the whole output
    EXPECT_EQ(StudyFraming::turnFrom(0.1), -pi / 2);
    EXPECT_EQ(StudyFraming::turnFrom(-0.1), pi / 2);

    // The frame is 200 x 100 canvas pixels. The height sets the scale, 600 / 100 = 6, even though
    // the width then exceeds the output: 200 x 6 = 1200.
    const Json frame { { "viewer_frame_center_x", 0.5 }, { "viewer_frame_center_y", 0.5 },
        { "viewer_frame_width", 0.1 }, { "viewer_frame_height", 100.0 / 1400 },
        { "viewer_frame_rotation", 0.0 } };
    const PlaybackViewBox plain = StudyFraming::resolve(QSizeF(800, 600), {}, meta(frame), canvas);
    EXPECT_NEAR(plain.scale, 6, 1e-9);
    // The third member asks for the quarter turn. The 200 side now stands upright, so the scale is
    // 600 / 200 = 3.
    const PlaybackViewBox turned = StudyFraming::resolve(
        QSizeF(800, 600), StudyFramingContext { {}, {}, true }, meta(frame), canvas);
    EXPECT_NEAR(turned.scale, 3, 1e-9);
    EXPECT_EQ(turned.rotation, -pi / 2);

    // No viewport and no content: the whole canvas turned by the saved rotation.
    const ViewerFrame whole = StudyFraming::derivedFrame(
        std::nullopt, meta({ { "viewport_rotation", pi / 2 } }), canvas);
    EXPECT_NEAR(whole.extent().width(), 1400, 1e-9);
    EXPECT_NEAR(whole.center().x(), 1000, 1e-9);
    EXPECT_NEAR(whole.center().y(), 700, 1e-9);
    // Content far outside the viewport: the viewport alone.
    const Json viewport { { "viewport_view_width", 0.1 }, { "viewport_view_height", 0.1 } };
    const ViewerFrame alone
        = StudyFraming::derivedFrame(QRectF(1900, 1300, 10, 10), meta(viewport), canvas);
    EXPECT_EQ(alone.extent(), QSizeF(200, 140));
    // The derived scale stays within the whole canvas' fit and three times it.
    for (const QRectF& content : { QRectF(990, 690, 1, 1), QRectF(-5000, -5000, 12000, 12000) }) {
        const PlaybackViewBox box = StudyFraming::resolve(
            QSizeF(800, 600), StudyFramingContext { content, {}, false }, JsonMap(), canvas);
        // The lower limit is min(0.4, 0.4286) = 0.4 and the upper one 1.2. The 1 x 1 content would
        // ask for far more and the 12000 wide one for less than 0.1, so both limits are put to
        // use. The saved frame above is not bound by them: it reached 6.
        const double floor = std::min(800.0 / 2000, 600.0 / 1400);
        EXPECT_GE(box.scale, floor - 1e-12);
        EXPECT_LE(box.scale, 3 * floor + 1e-12);
    }
}

TEST(StageFraming, AroundPositions)
{
    // One point has no spread, so a minimum view applies. Its pan is zero because the point sits
    // at the field's centre.
    const StageFraming one = StageFraming::around({ Position(0.5, 0.5) });
    EXPECT_EQ(one.panX, 0.0);
    EXPECT_NEAR(one.viewWidth, 0.54, 1e-12);
    EXPECT_NEAR(one.viewHeight, 0.65, 1e-12);
    const Json m = one.toMetadata().json();
    // The saved frame leaves out the margin the view has: 0.54 / 1.08 = 0.5.
    EXPECT_NEAR(m["viewer_frame_width"].get<double>(), 0.5, 1e-12);
    EXPECT_EQ(m["viewer_frame_center_x"].get<double>(), 0.5);
    EXPECT_EQ(m.size(), 10u);
    EXPECT_NEAR(
        StageFraming::around({ Position(0, 0.5), Position(1, 0.5) }).viewWidth, 1.08, 1e-12);
    const StageFraming none = StageFraming::around({ Position(std::nan(""), 0.5) });
    EXPECT_EQ(none, StageFraming {});
    EXPECT_NEAR(none.toMetadata().json()["viewer_frame_width"].get<double>(), 1.0, 1e-12);
}

TEST(CommunityViewTransform, ApplyAndFallbacks)
{
    QImage image(600, 315, QImage::Format_ARGB32);
    // A new painter per call starts without a transform, so calls do not add up. The transform has
    // to be read before the painter is destroyed at the end of the call.
    auto applied = [&](Json metadata, QTransform* transform = nullptr) {
        QPainter p(&image);
        const double s = CommunityViewTransform::apply(
            p, meta(std::move(metadata)), canvas, QPointF(300, 157.5), QSizeF(600, 315));
        if (transform)
            *transform = p.worldTransform();
        return s;
    };
    EXPECT_DOUBLE_EQ(applied({ { "community_view_center_x", 0.5 },
                         { "community_view_center_y", 0.5 }, { "community_view_width", 0.25 } }),
        600.0 / 500);
    QTransform t;
    const double fit = applied(Json::object(), &t);
    EXPECT_DOUBLE_EQ(fit, 315.0 / 1400);
    const QPointF centre = t.map(QPointF(1000, 700));
    EXPECT_NEAR(centre.x(), 300, 1e-9);
    EXPECT_NEAR(centre.y(), 157.5, 1e-9);
    // A centre without a width, a zero width, and a zoom of zero or below each count as missing
    // and end in the same whole-canvas fit, 315 / 1400 = 0.225.
    EXPECT_DOUBLE_EQ(
        applied({ { "community_view_center_x", 0.5 }, { "community_view_center_y", 0.5 } }), fit);
    EXPECT_DOUBLE_EQ(applied({ { "community_view_center_x", 0.5 },
                         { "community_view_center_y", 0.5 }, { "community_view_width", 0 } }),
        fit);
    EXPECT_DOUBLE_EQ(applied({ { "viewport_zoom", 0 } }), fit);
    EXPECT_DOUBLE_EQ(applied({ { "viewport_zoom", -2 } }), fit);
}

TEST(ExportFraming, DefaultFrame)
{
    const FieldConfiguration field(FieldConfiguration::Fields { .length = 100, .width = 70 });
    const Strategy withFrame(Strategy::Fields { .fieldConfiguration = field,
        .frames
        = Shared<std::vector<TimelineFrame>>(std::vector<TimelineFrame> { TimelineFrame() }),
        .metadata = meta(authored(0.5)) });
    EXPECT_EQ(ExportFraming::defaultFrame(withFrame),
        *ViewerFrame::authoredFromMetadata(meta(authored(0.5)), canvas));
    const Strategy bare(Strategy::Fields { .fieldConfiguration = field,
        .frames
        = Shared<std::vector<TimelineFrame>>(std::vector<TimelineFrame> { TimelineFrame() }) });
    // Without metadata the default is the whole field, 2000 x 1400. Containing it is limited by
    // the width: 1000 / 2000 = 0.5, against 0.714 for the height.
    const ViewerFrame whole = ExportFraming::defaultFrame(bare);
    EXPECT_EQ(whole.extent(), canvas);
    EXPECT_EQ(ExportFraming::contain(whole, QSizeF(1000, 1000)).scale, 0.5);
}

} // namespace
} // namespace velmora
