#include "core/json.h"
#include "core/platform/platform_appearance.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/tutorial/tutorial_anchor_resolver.h"
#include "presentation/widgets/tutorial/tutorial_field_guide.h"
#include "presentation/widgets/tutorial/tutorial_guidance.h"
#include "presentation/widgets/tutorial/tutorial_guidance_panel.h"
#include "presentation/widgets/tutorial/tutorial_layer.h"
#include "presentation/widgets/tutorial/tutorial_sequences.h"

#include "presentation/widgets/tutorial/gesture_indicator.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "tutorial_test_support.h"

namespace velmora {

namespace {

using Role = TutorialObjectRole;

ObjectState stateAt(double x, double y, bool visible = true)
{
    ObjectState::Fields fields;
    fields.position = Position(x, y);
    fields.isVisible = visible;
    return ObjectState(fields);
}

TEST(TutorialAnchorResolver, EachRoleFindsItsObjectInTheFrameOnScreen)
{
    using K = StrategyObjectType;
    const TutorialAnchorResolver::ObjectTypes play {
        { QStringLiteral("b1"), K::ball },
        { QStringLiteral("p1"), K::player },
        { QStringLiteral("c1"), K::cone },
        { QStringLiteral("p2"), K::player },
        { QStringLiteral("b2"), K::ball },
    };
    ObjectStateMap frame;
    frame.set(QStringLiteral("b1"), stateAt(0.1, 0.1));
    frame.set(QStringLiteral("p1"), stateAt(0.25, 0.5));
    frame.set(QStringLiteral("p2"), stateAt(0.75, 0.5));
    frame.set(QStringLiteral("b2"), stateAt(0.9, 0.9));
    frame.set(QStringLiteral("c1"), stateAt(0.5, 0.5, false));
    ObjectStateMap hiddenPlayers = frame;
    hiddenPlayers.set(QStringLiteral("p1"), stateAt(0.25, 0.5, false));
    hiddenPlayers.set(QStringLiteral("p2"), stateAt(0.75, 0.5, false));

    struct Case {
        const char* name;
        TutorialAnchorResolver::ObjectTypes objects;
        ObjectStateMap states;
        std::optional<QString> lastCreated;
        std::optional<Position> centre;
        std::optional<TutorialAnchor> anchor;
        std::optional<Position> expected;
    };
    const Case cases[] = {
        { "a spot on an empty field", {}, {}, {}, {}, TutorialSpotAnchor { 0.45, 0.5 },
            Position(0.45, 0.5) },
        { "no anchor", play, frame, {}, {}, std::nullopt, std::nullopt },
        { "the created object", play, frame, QStringLiteral("p2"), {},
            TutorialObjectAnchor { Role::lastCreated }, Position(0.75, 0.5) },
        { "the created object was deleted", play, frame, QStringLiteral("gone"), {},
            TutorialObjectAnchor { Role::lastCreated }, std::nullopt },
        { "a hidden object", play, frame, QStringLiteral("c1"), {},
            TutorialObjectAnchor { Role::lastCreated }, std::nullopt },
        { "the first of two balls", play, frame, {}, {}, TutorialObjectAnchor { Role::ball },
            Position(0.1, 0.1) },
        { "the second player", play, frame, {}, {}, TutorialObjectAnchor { Role::secondPlayer },
            Position(0.75, 0.5) },
        { "a second player of one", { play[1] }, frame, {}, {},
            TutorialObjectAnchor { Role::secondPlayer }, std::nullopt },
        { "the player nearest the view centre", play, frame, {}, Position(0.65, 0.4),
            TutorialObjectAnchor { Role::anyPlayer }, Position(0.75, 0.5) },
        { "equally near: the earlier player", play, frame, {}, Position(0.5, 0.5),
            TutorialObjectAnchor { Role::anyPlayer }, Position(0.25, 0.5) },
        { "without a view centre: the first player", play, frame, {}, {},
            TutorialObjectAnchor { Role::anyPlayer }, Position(0.25, 0.5) },
        { "every player hidden: the first one, which has no pose", play, hiddenPlayers, {},
            Position(0.75, 0.5), TutorialObjectAnchor { Role::anyPlayer }, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TutorialAnchorResolver resolver(c.objects, c.states, c.lastCreated, {}, c.centre);
        EXPECT_EQ(resolver.resolve(c.anchor), c.expected);
    }
}

TEST(TutorialAnchorResolver, ObjectKindsComeFromTheDocumentInItsOrder)
{
    const Json document = Json::parse(R"({"objects": {
        "z": {"type": "player"}, "a": {"type": "ball"}, "odd": {"type": "dragon"},
        "n": 3, "t": {"type": 7}, "m": {"type": "crossMark"}}})");
    const auto kinds = TutorialAnchorResolver::objectTypesOf(document);
    const TutorialAnchorResolver::ObjectTypes expected {
        { QStringLiteral("z"), StrategyObjectType::player },
        { QStringLiteral("a"), StrategyObjectType::ball },
        { QStringLiteral("m"), StrategyObjectType::crossMark },
    };
    EXPECT_EQ(kinds, expected);
    EXPECT_TRUE(TutorialAnchorResolver::objectTypesOf(Json::parse(R"({"objects": []})")).empty());
    EXPECT_TRUE(TutorialAnchorResolver::objectTypesOf(Json::parse("{}")).empty());
}

TEST(TutorialFieldGuideKeepOut, FreePointsMoveClearOfTheRailAndThePanel)
{
    using namespace tutorial_field_guide;
    const QSizeF canvas(800, 600);
    const QRectF rail(0, 0, 100, 600);
    const QRectF panel(200, 400, 300, 150);
    struct Case {
        const char* name;
        QPointF point;
        std::optional<QRectF> rail;
        std::optional<QRectF> panel;
        double canvasWidth;
        QPointF expected;
    };
    const Case cases[] = {
        { "46 px right of the rail stays", { 146, 300 }, rail, {}, 800, { 146, 300 } },
        { "beside the rail moves 46 px right of it", { 50, 300 }, rail, {}, 800, { 146, 300 } },
        { "never nearer the right edge than 46 px", { 50, 300 }, QRectF(0, 0, 730, 600), {}, 800,
            { 754, 300 } },
        { "below the rail's reach stays", { 50, 700 }, QRectF(0, 0, 100, 600), {}, 800,
            { 50, 700 } },
        { "an empty rail keeps nothing out", { 50, 300 }, QRectF(), {}, 800, { 50, 300 } },
        { "46 px above the panel stays", { 300, 354 }, {}, panel, 800, { 300, 354 } },
        { "over the panel moves 46 px above it", { 300, 450 }, {}, panel, 800, { 300, 354 } },
        { "beside the panel stays", { 600, 450 }, {}, panel, 800, { 600, 450 } },
        { "never above 46 px", { 300, 30 }, {}, QRectF(200, 20, 300, 150), 800, { 300, 46 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(keepSpotClear(c.point, QSizeF(c.canvasWidth, canvas.height()), c.panel, c.rail),
            c.expected);
    }

    // A drag of two free spots moves as one piece; an object end stays where the object is.
    const TutorialFieldCue drag { QPointF(50, 300), QPointF(250, 450), std::nullopt };
    const TutorialFieldCue both = keepCueClear(drag, true, canvas, true, panel, rail);
    EXPECT_EQ(both.end.value() - both.start, drag.end.value() - drag.start);
    EXPECT_EQ(both.start, QPointF(146, 204));
    const TutorialFieldCue startOnly = keepCueClear(drag, true, canvas, false, panel, rail);
    EXPECT_EQ(startOnly.start, QPointF(146, 300));
    EXPECT_EQ(startOnly.end, drag.end);
}

// The guide painted on an image: what a sampled pixel shows.
class FieldGuidePaint : public ::testing::Test {
protected:
    bool accentAt(const TutorialFieldCue& cue, QPointF point, double t = 0.999)
    {
        QWidget host;
        TutorialFieldGuide guide([cue] { return cue; }, accent, 26.0, &host);
        guide.resize(400, 400);
        QImage image(400, 400, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        guide.paintGuide(painter, t);
        painter.end();
        const QColor seen = image.pixelColor(point.toPoint());
        return seen.alpha() > 100 && seen.red() > 150 && seen.blue() > 150 && seen.green() < 140;
    }
    const QColor accent = QColor::fromRgba(0xFFE040FB);
};

TEST_F(FieldGuidePaint, ATargetRingADragPathOrAGestureOnly)
{
    const QPointF c(200, 200);
    struct Case {
        const char* name;
        TutorialFieldCue cue;
        QPointF sample;
        bool accent;
    };
    const Case cases[] = {
        { "full ring at 26 px", { c, std::nullopt, std::nullopt }, c + QPointF(26, 0), true },
        { "its centre dot", { c, std::nullopt, std::nullopt }, c, true },
        { "nothing between dot and ring", { c, std::nullopt, std::nullopt }, c + QPointF(15, 0),
            false },
        { "a short drag: the small ring", { c, c + QPointF(20, 0), std::nullopt },
            c + QPointF(0, 16), true },
        { "a short drag: no centre dot", { c, c + QPointF(20, 0), std::nullopt }, c, false },
        { "a short drag: no end ring", { c, c + QPointF(20, 0), std::nullopt }, c + QPointF(20, 21),
            false },
        { "a long drag: its end ring", { c, c + QPointF(150, 0), std::nullopt },
            c + QPointF(150, 21), true },
        { "a long drag: a dash of its path", { c, c + QPointF(150, 0), std::nullopt },
            c + QPointF(26, 0), true },
        { "a gesture draws no ring", { c, std::nullopt, tutorial::GestureType::tap },
            c + QPointF(26, 0), false },
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(accentAt(each.cue, each.sample), each.accent);
    }
    // The pulse starts on the ring and grows 39 px over one period.
    const TutorialFieldCue ring { c, std::nullopt, std::nullopt };
    EXPECT_FALSE(accentAt(ring, c + QPointF(45, 0), 0.999));
    EXPECT_TRUE(accentAt(ring, c + QPointF(45, 0), 0.5));
}

// A gesture cue is the guided tour's looping cue: it moves over its period, a still ring
// would not.
TEST_F(FieldGuidePaint, AGestureCueLoopsTheGestureItAsksFor)
{
    const auto picture = [](tutorial::GestureType gesture, double t) {
        QWidget host;
        const TutorialFieldCue cue { QPointF(200, 200), std::nullopt, gesture };
        TutorialFieldGuide guide([cue] { return cue; }, QColor::fromRgba(0xFFE040FB), 26.0, &host);
        guide.resize(400, 400);
        QImage image(400, 400, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        guide.paintGuide(painter, t);
        return image;
    };
    for (const auto gesture : { tutorial::GestureType::swipe, tutorial::GestureType::pinchZoom,
             tutorial::GestureType::longPress }) {
        SCOPED_TRACE(int(gesture));
        EXPECT_NE(picture(gesture, 0.15), picture(gesture, 0.6)) << "the cue moves";
        // The same moment of the same loop as the tour's indicator draws.
        QImage tour(400, 400, QImage::Format_ARGB32_Premultiplied);
        tour.fill(Qt::transparent);
        QPainter painter(&tour);
        const double side = tutorial_field_guide::gestureSizeFor(QSizeF(400, 400));
        painter.setRenderHint(QPainter::Antialiasing);
        GestureIndicator::paintCue(painter, QRectF(200 - side / 2, 200 - side / 2, side, side),
            gesture, 0.6, QColor::fromRgba(0xFFE040FB), false);
        painter.end();
        EXPECT_EQ(picture(gesture, 0.6), tour);
    }
}

class FieldGuideClock : public velmora::testing::TutorialClockTest {
protected:
    class Appearance final : public PlatformAppearance {
    public:
        bool off = false;
        bool animationsDisabled() const override { return off; }
    };
    FieldGuideClock() { PlatformAppearance::setInstance(appearance); }
    ~FieldGuideClock() override
    {
        PlatformAppearance::setInstance(nullptr);
        ThemeHost::instance().setTheme(AppTheme::getLightTheme(), false);
    }
    // The user's reduced-motion preference, as a theme change brings it.
    static void reduceMotion(bool reduced)
    {
        AppTheme theme = AppTheme::getLightTheme();
        theme.motion = MotionScale { reduced };
        ThemeHost::instance().setTheme(theme, false);
    }

    std::shared_ptr<Appearance> appearance = std::make_shared<Appearance>();
};

TEST_F(FieldGuideClock, WithAnimationsOffTheClockStandsStillAndNoTickerRuns)
{
    struct Case {
        const char* name;
        bool platformOff;
        bool reducedAtShow;
        bool reducedLater;
        double clockAtEnd;
        bool running;
    };
    // Shown for 400 ms, then the preference may change, then 400 ms more.
    const Case cases[] = {
        { "animations on: one period is 1600 ms", false, false, false, 0.5, true },
        { "reduced while running: held at 0.45", false, false, true, 0.45, false },
        { "reduced from the start: stays at 0", false, true, true, 0.0, false },
        { "allowed again: runs from then on", false, true, false, 0.25, true },
        { "the system turns animations off: stays at 0", true, false, false, 0.0, false },
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        appearance->off = each.platformOff;
        reduceMotion(each.reducedAtShow);
        QWidget host;
        host.resize(400, 400);
        auto* guide = new TutorialFieldGuide(
            [] {
                return TutorialFieldCue { QPointF(200, 200), std::nullopt, std::nullopt };
            },
            QColor::fromRgba(0xFFE040FB), 26.0, &host);
        guide->resize(400, 400);
        host.show();
        advance(std::chrono::milliseconds(400));
        reduceMotion(each.reducedLater);
        advance(std::chrono::milliseconds(400));
        EXPECT_NEAR(guide->clock(), each.clockAtEnd, 0.011);
        EXPECT_EQ(guide->clockRunning(), each.running);
        if (!each.running) {
            EXPECT_EQ(scheduler.pendingTimerCount(), 0) << "nothing left to tick";
        }
        // Hidden, nothing ticks whatever the setting.
        host.hide();
        EXPECT_FALSE(guide->clockRunning());
        reduceMotion(false);
        EXPECT_FALSE(guide->clockRunning());
    }
}

TEST(TutorialLessonAnchors, FieldStepsCarryTheirAnchorsAndDestinations)
{
    const auto find = [](const char* lesson, const char* id) {
        for (const TutorialStepDefinition& step :
            TutorialSequences::forTutorial(QString::fromLatin1(lesson)))
            if (step.id == QLatin1String(id))
                return step;
        ADD_FAILURE() << lesson << " " << id;
        return TutorialStepDefinition {};
    };
    struct Case {
        const char* lesson;
        const char* step;
        const char* anchor;
        const char* destination;
    };
    const Case cases[] = {
        { "create_first", "place_on_field", "TutorialAnchor.spot(0.45, 0.5)", "" },
        { "create_first", "move_player", "TutorialAnchor.object(TutorialObjectRole.lastCreated)",
            "TutorialAnchor.spot(0.62, 0.38)" },
        { "create_first", "move_ball_pass", "TutorialAnchor.object(TutorialObjectRole.ball)",
            "TutorialAnchor.object(TutorialObjectRole.secondPlayer)" },
        { "editor_workspace", "place_marker", "TutorialAnchor.spot(0.62, 0.58)", "" },
        { "customize_objects", "open_quick_fab",
            "TutorialAnchor.object(TutorialObjectRole.lastSelected)", "" },
        { "drawing_tools", "draw_zone", "TutorialAnchor.spot(0.38, 0.56)",
            "TutorialAnchor.spot(0.6, 0.7)" },
        { "explore_strategy", "pan_field", "", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        const TutorialStepDefinition step = find(c.lesson, c.step);
        EXPECT_EQ(step.anchor ? tutorialAnchorText(*step.anchor) : QString(),
            QString::fromLatin1(c.anchor));
        EXPECT_EQ(step.destination ? tutorialAnchorText(*step.destination) : QString(),
            QString::fromLatin1(c.destination));
    }
    // The sub-step of the 3D step leads to a player first.
    const TutorialStepDefinition threeD = find("watch_animations", "toggle_3d");
    const TutorialPointer pointer = threeD.pointerFor({});
    EXPECT_EQ(pointer.targetWidgetKey, QStringLiteral("field_canvas"));
    ASSERT_TRUE(pointer.anchor);
    EXPECT_EQ(tutorialAnchorText(*pointer.anchor),
        QStringLiteral("TutorialAnchor.object(TutorialObjectRole.anyPlayer)"));
}

// The layer over a screen with a field canvas whose projection is the identity of its size.
class FieldGuideLayerTest : public velmora::testing::TutorialClockTest {
protected:
    FieldGuideLayerTest()
    {
        screen.resize(800, 600);
        canvas = new QWidget(&screen);
        canvas->setObjectName(QStringLiteral("field_canvas"));
        canvas->setGeometry(0, 0, 800, 460);
        screen.show();
        projection.viewportSize = QSizeF(800, 460);
        projection.fieldSize = QSizeF(800, 460);
        TutorialLayerHost host;
        host.railWidth = [] { return 170; };
        host.timelineHeight = [] { return 140; };
        host.fieldProjection = [this] { return std::optional(projection); };
        host.objectTypes = [this] { return objects; };
        host.frameStates = [this] { return states; };
        host.perspectiveOn = [this] { return perspective; };
        layer = new TutorialLayer(container, &screen, std::move(host));
        layer->show();
        settle();
    }
    ~FieldGuideLayerTest() override { delete layer; }

    void start(TutorialStepDefinition step)
    {
        step.id = QStringLiteral("field");
        step.title = QStringLiteral("On the field");
        step.targetWidgetKey = QStringLiteral("field_canvas");
        container.notifier(tutorialGuidanceProvider)
            ->startGuidance(QStringLiteral("lesson"), { step, TutorialStepDefinition {} });
        settle();
    }
    bool guideShown() const { return layer->fieldGuide() && layer->fieldGuide()->isVisible(); }

    QWidget screen;
    QWidget* canvas;
    TutorialLayer* layer = nullptr;
    FieldProjection projection;
    TutorialAnchorResolver::ObjectTypes objects;
    ObjectStateMap states;
    bool perspective = false;
};

TEST_F(FieldGuideLayerTest, ASpotStepRingsItsPlaceOverTheCanvas)
{
    TutorialStepDefinition step;
    step.gestureType = tutorial::GestureType::tap;
    step.autoAdvance = AutoAdvanceCondition::objectCreated;
    step.anchor = TutorialSpotAnchor { 0.45, 0.2 };
    start(step);
    ASSERT_TRUE(guideShown());
    EXPECT_EQ(layer->fieldGuide()->geometry(), canvas->geometry());
    EXPECT_TRUE(layer->fieldGuide()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_FALSE(layer->veil()->isVisible()) << "the field is pointed at, not cut out";
    const auto cue = layer->resolveFieldCue();
    ASSERT_TRUE(cue);
    EXPECT_EQ(cue->start, projection.toCanvas(Position(0.45, 0.2)));
    EXPECT_FALSE(cue->end);
    EXPECT_FALSE(cue->gestureType) << "the ring shows a spot, not the gesture";

    perspective = true;
    container.notifier(tutorialGuidanceProvider)->dismissHighlight();
    container.notifier(tutorialGuidanceProvider)->restoreHighlight();
    settle();
    EXPECT_FALSE(guideShown()) << "hidden while the 3D view is on";
}

TEST_F(FieldGuideLayerTest, AnObjectStepFollowsTheObjectTheUserCreated)
{
    TutorialStepDefinition step;
    step.gestureType = tutorial::GestureType::drag;
    step.autoAdvance = AutoAdvanceCondition::objectMoved;
    step.anchor = TutorialObjectAnchor { Role::lastCreated };
    step.destination = TutorialSpotAnchor { 0.62, 0.2 };
    start(step);
    EXPECT_TRUE(guideShown());
    EXPECT_FALSE(layer->resolveFieldCue()) << "nothing created yet: no cue";

    objects = { { QStringLiteral("p1"), StrategyObjectType::player } };
    states.set(QStringLiteral("p1"), stateAt(0.5, 0.3));
    container.notifier(tutorialGuidanceProvider)
        ->checkAutoAdvance(AutoAdvanceCondition::objectCreated, {}, QStringLiteral("p1"));
    settle();
    auto cue = layer->resolveFieldCue();
    ASSERT_TRUE(cue);
    EXPECT_EQ(cue->start, projection.toCanvas(Position(0.5, 0.3)));
    EXPECT_EQ(cue->end, projection.toCanvas(Position(0.62, 0.2)));

    // The cue is asked at paint time: a move of the object moves it.
    states.set(QStringLiteral("p1"), stateAt(0.55, 0.25));
    cue = layer->resolveFieldCue();
    ASSERT_TRUE(cue);
    EXPECT_EQ(cue->start, projection.toCanvas(Position(0.55, 0.25)));
}

TEST_F(FieldGuideLayerTest, AViewGestureGoesToTheStageCentreAndOtherStepsWithoutAnchorShowNothing)
{
    TutorialStepDefinition zoom;
    zoom.gestureType = tutorial::GestureType::pinchZoom;
    zoom.autoAdvance = AutoAdvanceCondition::viewportZoomed;
    start(zoom);
    ASSERT_TRUE(guideShown());
    const auto cue = layer->resolveFieldCue();
    ASSERT_TRUE(cue);
    EXPECT_EQ(cue->gestureType, tutorial::GestureType::pinchZoom);
    const TutorialGuidancePanel* panel = layer->guidancePanel();
    ASSERT_TRUE(panel->isVisible());
    const double panelTop = canvas->mapFromGlobal(panel->mapToGlobal(QPoint(0, 0))).y();
    EXPECT_EQ(cue->start, QPointF((170 + 800) / 2.0, panelTop / 2.0));

    TutorialStepDefinition move;
    move.gestureType = tutorial::GestureType::drag;
    move.autoAdvance = AutoAdvanceCondition::objectMoved;
    start(move);
    EXPECT_FALSE(guideShown());
}

} // namespace

} // namespace velmora
