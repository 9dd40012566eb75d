// A playback tick repaints only where its objects were and will be: the picture left after
// repainting that part alone must be the picture of the new states painted whole.

#include "presentation/field_editor/painting/painter_fixture.h"
#include "presentation/painters/sample_plays.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace velmora {
namespace {

using test::PainterFixture;

// Every kind of object; players and balls run, some of them off the field's edge, turn, rise
// into the air and vanish for a while; the rest steps along.
struct PlaybackScene : PainterFixture {
    PlaybackScene()
    {
        test::SamplePlayCounts counts;
        counts.players = 10;
        counts.balls = 4;
        counts.airborneBalls = 0;
        counts.equipment = 10;
        counts.zones = 4;
        counts.drawings = 2;
        counts.annotations = 2;
        counts.linesAndMeasures = 4;
        counts.keyframes = 1;
        const Strategy play
            = test::samplePlay(QStringLiteral("rugby"), test::field2000x1400(), counts);
        for (const auto& [id, o] : play.objects())
            objects.push_back(o);
        for (std::size_t i = 0; i < objects.size(); ++i)
            states->setObjectState(objects[i].id(), stateAt(i, 0));
    }

    ObjectState stateAt(std::size_t i, int tick) const
    {
        const double seed = double(i);
        // A third of them start near an edge and run over it.
        const bool edge = i % 3 == 0;
        const double x0 = edge ? 0.92 + 0.01 * (i % 5) : 0.1 + std::fmod(seed * 0.137, 0.8);
        const double y0
            = edge ? 0.05 + std::fmod(seed * 0.211, 0.9) : 0.1 + std::fmod(seed * 0.29, 0.8);
        ObjectState::Fields fields;
        fields.position = Position(x0 + 0.013 * tick + 0.0007 * seed, y0 - 0.009 * tick);
        fields.rotation = std::fmod(seed + 0.4 * tick, 6.28);
        fields.isVisible = !(i % 5 == 1 && tick >= 3 && tick <= 5);
        if (i % 4 == 2)
            fields.customProperties = JsonMap(
                Json { { "inAir", tick % 3 != 0 }, { "inAirProgress", 0.25 * (tick % 5) } });
        return ObjectState(std::move(fields));
    }

    ObjectStateMap tick(int k) const
    {
        ObjectStateMap map;
        for (std::size_t i = 0; i < objects.size(); ++i)
            map.set(objects[i].id(), stateAt(i, k));
        return map;
    }

    FieldCanvasPainterInputs playing(const ObjectStateMap& states) const
    {
        FieldCanvasPainterInputs in = inputs();
        in.interpolatedStates = std::make_shared<const ObjectStateMap>(states);
        in.playbackState = TimelinePlaybackState::playing;
        return in;
    }

    // `into` repainted inside `rect` only, as the window repaints the canvas's dirty part. A
    // clipped paint blends some edges a level or two apart from an unclipped one, so the whole
    // picture to compare with is painted through a clip too.
    void repaint(QImage& into, const FieldCanvasPainterInputs& in, const QRect& rect) const
    {
        QPainter painter(&into);
        painter.setClipRect(rect);
        painter.fillRect(rect, Qt::black);
        painter.setRenderHint(QPainter::Antialiasing);
        FieldCanvasPainter(in).paint(painter, size);
    }

    // The pixels of `a` and `b` that differ.
    static int differing(const QImage& a, const QImage& b)
    {
        int count = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                count += a.pixel(x, y) != b.pixel(x, y);
        return count;
    }
};

struct PlaybackView {
    const char* name;
    double scale;
    double rotation;
    QPointF pan;
    double objectScale;
};

TEST(PlaybackRepaint, RepaintingTheChangeAloneLeavesTheWholePicture)
{
    const PlaybackView views[] = {
        { "fit", 0.5, 0.0, {}, 1.0 },
        { "zoomed, turned and panned", 0.85, 0.7, { -120, 60 }, 1.0 },
        { "quarter turn, large objects", 0.4, std::numbers::pi / 2, { 30, -20 }, 1.6 },
    };
    // One memo for all views, as the canvas keeps it: a view of another zoom or turn must not
    // reuse the reaches of the last one.
    PlaybackReachMemo memo;
    for (const PlaybackView& view : views) {
        SCOPED_TRACE(view.name);
        PlaybackScene scene;
        const auto inputsFor = [&](const ObjectStateMap& states) {
            FieldCanvasPainterInputs in = scene.playing(states);
            in.transformState.scale = view.scale;
            in.transformState.rotationAngle = view.rotation;
            in.transformState.panOffset = view.pan;
            in.globalObjectScale = view.objectScale;
            // Glows around the selection playback started with.
            in.playbackHighlightIds = OrderedSet<QString>();
            in.playbackHighlightIds->insert(scene.objects[0].id());
            in.playbackHighlightIds->insert(scene.objects[3].id());
            return in;
        };
        ObjectStateMap shown = scene.tick(0);
        QImage screen(scene.size.toSize(), QImage::Format_ARGB32_Premultiplied);
        scene.repaint(screen, inputsFor(shown), screen.rect());
        int bounded = 0;
        for (int k = 1; k <= 9; ++k) {
            SCOPED_TRACE(k);
            const ObjectStateMap next = scene.tick(k);
            const FieldCanvasPainterInputs in = inputsFor(next);
            const std::optional<QRectF> change
                = FieldCanvasPainter(in).playbackChange(shown, next, scene.size, &memo);
            const QRect whole(QPoint(), scene.size.toSize());
            const QRect rect
                = change ? change->toAlignedRect().adjusted(-1, -1, 1, 1) & whole : whole;
            bounded += change.has_value();
            scene.repaint(screen, in, rect);
            QImage fresh(screen.size(), screen.format());
            scene.repaint(fresh, in, whole);
            EXPECT_EQ(PlaybackScene::differing(screen, fresh), 0);
            shown = next;
        }
        EXPECT_EQ(bounded, 9) << "every tick of this scene has a bounded change";
    }
}

TEST(PlaybackRepaint, TheChangeCoversOnlyWhatMoved)
{
    PlaybackScene scene;
    const ObjectStateMap first = scene.tick(0);
    // Nothing moved: nothing to repaint.
    const std::optional<QRectF> none
        = FieldCanvasPainter(scene.playing(first)).playbackChange(first, first, scene.size);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->isNull());
    // One player steps: the change lies around it, far from the rest of the field.
    ObjectStateMap next = first;
    const StrategyObject& player = scene.objects[1];
    ASSERT_EQ(player.type(), StrategyObjectType::player);
    const ObjectState moved = next.find(player.id())->copyWith({ .position = Position(0.5, 0.5) });
    next.set(player.id(), moved);
    const std::optional<QRectF> one
        = FieldCanvasPainter(scene.playing(next)).playbackChange(first, next, scene.size);
    ASSERT_TRUE(one);
    EXPECT_TRUE(one->contains(PainterFixture::screen(Position(0.5, 0.5))));
    EXPECT_TRUE(one->contains(PainterFixture::screen(first.find(player.id())->position())));
    EXPECT_LT(one->width() * one->height(), 0.5 * scene.size.width() * scene.size.height());
}

TEST(PlaybackRepaint, KeptReachesServeOnlyTheViewTheyWereMadeFor)
{
    PlaybackScene scene;
    const QString runner = scene.objects[1].id();
    // Tick after tick one player runs; the reach of the state a tick replaces is the one the
    // tick before computed, unless the view changed in between.
    const auto tick = [&](int k) {
        ObjectStateMap states = scene.tick(0);
        states.set(
            runner, states.find(runner)->copyWith({ .position = Position(0.3 + 0.05 * k, 0.5) }));
        return states;
    };
    PlaybackReachMemo memo;
    struct Step {
        const char* name;
        double scale;
        double objectScale;
        QString activityId;
    };
    const Step steps[] = { { "as painted", 0.5, 1.0, QStringLiteral("rugby") },
        { "the same view", 0.5, 1.0, QStringLiteral("rugby") },
        { "larger objects", 0.5, 2.5, QStringLiteral("rugby") },
        { "zoomed in", 1.5, 2.5, QStringLiteral("rugby") },
        { "another sport", 1.5, 2.5, QStringLiteral("soccer") } };
    for (int k = 0; k < int(std::size(steps)); ++k) {
        const Step& step = steps[k];
        SCOPED_TRACE(step.name);
        const ObjectStateMap shown = tick(k);
        const ObjectStateMap next = tick(k + 1);
        FieldCanvasPainterInputs in = scene.playing(next);
        in.transformState.scale = step.scale;
        in.globalObjectScale = step.objectScale;
        in.activityId = step.activityId;
        const FieldCanvasPainter painter(in);
        EXPECT_EQ(painter.playbackChange(shown, next, scene.size, &memo),
            painter.playbackChange(shown, next, scene.size));
    }
}

TEST(PlaybackRepaint, OverlaysThatFollowTheStatesRepaintEverything)
{
    struct Case {
        const char* name;
        std::function<void(FieldCanvasPainterInputs&, const PlaybackScene&)> set;
    };
    const Case cases[] = {
        { "a selection",
            [](FieldCanvasPainterInputs& in, const PlaybackScene& s) {
                auto ids = std::make_shared<OrderedSet<QString>>();
                ids->insert(s.objects[0].id());
                in.selectedObjectIds = ids;
            } },
        { "object paths",
            [](FieldCanvasPainterInputs& in, const PlaybackScene&) { in.showObjectPaths = true; } },
        { "selection areas",
            [](FieldCanvasPainterInputs& in, const PlaybackScene&) {
                in.showSelectionAreas = true;
            } },
        { "highlight rings",
            [](FieldCanvasPainterInputs& in, const PlaybackScene& s) {
                in.highlightObjectIds.insert(s.objects[0].id());
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlaybackScene scene;
        const ObjectStateMap a = scene.tick(0);
        const ObjectStateMap b = scene.tick(1);
        FieldCanvasPainterInputs in = scene.playing(b);
        c.set(in, scene);
        EXPECT_FALSE(FieldCanvasPainter(in).playbackChange(a, b, scene.size));
    }
}

} // namespace
} // namespace velmora
