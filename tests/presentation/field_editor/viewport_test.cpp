/*
 * Covers the way from field and play to what the editor shows: culling rectangles, coordinate
 * conversion, viewport commands, the area left clear by the chrome, and the choice of field
 * renderer. The viewport tests share a fixture that runs one frame first, because a new controller
 * resets the view in the frame after its creation. Most commands go to the notifier, while results
 * are read from the transform manager behind the controller. The renderer tests edit the live
 * document and compare pointers to tell a kept renderer from a rebuilt one.
 */
#include "domain/document/live_document.h"
#include "domain/editor/coordinate_system.h"
#include "domain/editor/editor_viewport.h"
#include "domain/editor/object_geometry_service.h"
#include "presentation/field_editor/culling_bounds.h"
#include "presentation/field_editor/field_renderer_value.h"
#include "presentation/field_editor/viewport_controller.h"

#include "support.h"

#include "core/json.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// The culling rectangle of each kind, field-normalised.
TEST(CullingBounds, EachKindHasTheRectangleOfItsKind)
{
    const auto object = [](const char* type, Json properties) {
        return StrategyObject::fromJson(Json { { "id", "o" }, { "name", "o" }, { "type", type },
            { "color", 1 }, { "properties", std::move(properties) },
            { "createdAt", "2024-01-01T00:00:00.000" } });
    };
    const ObjectState at = ObjectState::atPosition(Position(0.5, 0.25));
    // QRectF's four-number constructor takes width and height, so this helper builds from two
    // corners instead. The zone row uses the plain constructor: 0.1, 0.2, 0.3, 0.1 there ends at
    // right 0.4 and bottom 0.3.
    const auto ltrb = [](double l, double t, double r, double b) {
        return QRectF(QPointF(l, t), QPointF(r, b));
    };
    struct Case {
        const char* name;
        StrategyObject object;
        // Only annotations use this box. The cross mark is given the whole field and still gets
        // the same rectangle as the player. An annotation with a box grows from a half side of
        // 0.03 to 0.05 and stays centred on the anchor, although the box itself is not.
        std::optional<QRectF> core;
        // A drawing is the box of its points widened by 0.01 on each side, so x from 0.1 to 0.3
        // becomes 0.09 to 0.31; without points the anchor is widened the same way. The polygon's
        // third vertex has no y and is left out, since taking y as 0 would move the top to 0. The
        // measure ends at 0.5 - 0.2 = 0.3 and 0.25 + 0.1 = 0.35, and its sides are put in order so
        // that left stays below right.
        QRectF bounds;
    } cases[] = {
        { "player", object("player", Json::object()), std::nullopt, ltrb(0.46, 0.21, 0.54, 0.29) },
        { "cross mark", object("crossMark", Json::object()), QRectF(0, 0, 1, 1),
            ltrb(0.46, 0.21, 0.54, 0.29) },
        { "drawing",
            object("drawing",
                Json { { "points",
                    Json::array({ Json { { "x", 0.1 }, { "y", 0.2 } },
                        Json { { "x", 0.3 }, { "y", 0.1 } } }) } }),
            std::nullopt, ltrb(0.09, 0.09, 0.31, 0.21) },
        { "drawing without points", object("drawing", Json::object()), std::nullopt,
            ltrb(0.49, 0.49, 0.51, 0.51) },
        { "annotation", object("annotation", Json::object()), ltrb(-0.01, -0.02, 0.03, 0.04),
            ltrb(0.45, 0.2, 0.55, 0.3) },
        { "annotation without a core", object("annotation", Json::object()), std::nullopt,
            ltrb(0.47, 0.22, 0.53, 0.28) },
        { "zone",
            object("areaHighlight",
                Json { { "bounds",
                    Json {
                        { "left", 0.1 }, { "top", 0.2 }, { "width", 0.3 }, { "height", 0.1 } } } }),
            std::nullopt, QRectF(0.1, 0.2, 0.3, 0.1) },
        { "zone without bounds", object("areaHighlight", Json::object()), std::nullopt,
            ltrb(0.4, 0.15, 0.6, 0.35) },
        { "polygon",
            object("polygonAnnotation",
                Json { { "vertices",
                    Json::array({ Json { { "x", 0.1 }, { "y", 0.1 } },
                        Json { { "x", 0.3 }, { "y", 0.2 } }, Json { { "x", 0.2 } } }) } }),
            std::nullopt, ltrb(0.1, 0.1, 0.3, 0.2) },
        { "lining without orientation", object("lining", Json::object()), std::nullopt,
            ltrb(0.495, 0, 0.505, 1) },
        { "vertical lining", object("lining", Json { { "orientation", "vertical" } }), std::nullopt,
            ltrb(0, 0.245, 1, 0.255) },
        { "measure", object("measure", Json { { "endDx", -0.2 }, { "endDy", 0.1 } }), std::nullopt,
            ltrb(0.3, 0.25, 0.5, 0.35) },
    };
    for (const Case& c : cases) {
        // A lining without an orientation is 0.01 wide and runs the full height at the anchor's x.
        // With the value vertical it runs the full width at the anchor's y.
        const QRectF got = cullingBoundsOf(c.object, at, c.core);
        EXPECT_NEAR(got.left(), c.bounds.left(), 1e-9) << c.name;
        EXPECT_NEAR(got.top(), c.bounds.top(), 1e-9) << c.name;
        EXPECT_NEAR(got.right(), c.bounds.right(), 1e-9) << c.name;
        EXPECT_NEAR(got.bottom(), c.bounds.bottom(), 1e-9) << c.name;
    }
}

// The square comes from the geometry's selection core, laid out about the annotation's anchor:
// the same text gives the same square, centred on the annotation, wherever it stands.
TEST(CullingBounds, AnAnnotationsSquareFollowsItsFrameWhereverItStands)
{
    const StrategyObject note
        = StrategyObject::fromJson(Json { { "id", "a" }, { "name", "a" }, { "type", "annotation" },
            { "color", 1 }, { "properties", Json { { "annotationText", "Press high" } } },
            { "createdAt", "2024-01-01T00:00:00.000" } });
    const FieldConfiguration field = test::field2000x1400();
    std::optional<double> side;
    for (const Position& at : { Position(0.1, 0.1), Position(0.5, 0.5), Position(0.9, 0.8) }) {
        const ObjectState state = ObjectState::atPosition(at);
        const ObjectGeometry geometry = ObjectGeometryService::calculateGeometry(
            QSizeF(2000, 1400), field, note, state, 1.0, 1.0);
        const auto core = geometry.selectionCoreBoundsNormalized();
        ASSERT_TRUE(core);
        const QRectF got = cullingBoundsOf(note, state, core);
        EXPECT_NEAR(got.center().x(), at.x(), 1e-9);
        EXPECT_NEAR(got.center().y(), at.y(), 1e-9);
        // Wide enough for the text's box, far from a field-sized square.
        EXPECT_GE(got.width(), core->width());
        EXPECT_LT(got.width(), 0.5);
        // The first round has nothing to compare with; after that each side is compared with the
        // one before.
        if (side) {
            EXPECT_NEAR(got.width(), *side, 1e-9) << at.x();
        }
        side = got.width();
    }
}

struct ViewportFixture : test::EditorFixture {
    ViewportFixture()
    {
        // The base has built the container and keep has created the controller by now, so this
        // frame uses up the pending reset. Left pending, it would undo a test's own zoom or
        // rotation at the next frame.
        scheduler.runFrame(); // the new controller's reset
    }
    std::shared_ptr<ViewportControllerNotifier> notifier()
    {
        return container.notifier(viewportControllerProvider);
    }
    ViewportControllerPtr controller() { return container.read(viewportControllerProvider); }
    // Returns a reference into the manager, which shows later changes, so a test that compares
    // before and after has to take a copy.
    const TransformState& transform() { return controller()->transformManager()->state(); }
    state::ProviderSubscription<ViewportControllerPtr> keep
        = container.listen(viewportControllerProvider, [](auto&&, auto&&) {});
};

TEST(ViewportController, FitsTheTurnedCanvasAndHalfTheField)
{
    struct Case {
        const char* name;
        double degrees;
        bool half;
        // For the whole field this is 0.8 of the tight fit: min(1000 / 2000, 800 / 1400) = 0.5
        // gives 0.4, and with the canvas turned min(1000 / 1400, 800 / 2000) = 0.4 gives 0.32. The
        // pan passed to reset is kept as given. For half a field the pan changes axis with each
        // quarter turn.
        double zoom;
        QPointF pan;
    } cases[] = {
        { "whole field", 0, false, 0.4, QPointF(7, 9) },
        { "whole field turned", 90, false, 0.32, QPointF(7, 9) },
        { "half field", 0, true, 0.64, QPointF(96, 0) },
        { "half field turned", 90, true, 0.64, QPointF(0, 96) },
        { "half field upside down", 180, true, 0.64, QPointF(96, 0) },
        { "half field three quarters", 270, true, 0.64, QPointF(0, 96) },
    };
    for (const Case& c : cases) {
        ViewportFixture f;
        // The turn comes first because the fit is computed for the rotation in force at that
        // moment.
        f.notifier()->setRotation(c.degrees);
        if (c.half)
            f.notifier()->fitHalfFieldToScreen();
        else
            f.notifier()->reset(QSizeF(1000, 800), QPointF(7, 9), std::nullopt);
        EXPECT_NEAR(f.transform().scale, c.zoom, 1e-4) << c.name;
        EXPECT_NEAR(f.transform().panOffset.x(), c.pan.x(), 1e-3) << c.name;
        EXPECT_NEAR(f.transform().panOffset.y(), c.pan.y(), 1e-3) << c.name;
    }
}

TEST(ViewportController, ALockedViewIgnoresEveryCommand)
{
    ViewportFixture f;
    f.controller()->setViewLock(true);
    const TransformState before = f.transform();
    f.notifier()->reset(QSizeF(1000, 800), QPointF(5, 5), std::nullopt);
    f.notifier()->fitHalfFieldToScreen();
    f.notifier()->setRotation(90);
    f.notifier()->zoom(QPointF(), 2.0);
    EXPECT_EQ(f.transform(), before);
    EXPECT_EQ(f.transform().rotationAngle, 0.0);

    int notified = 0;
    auto sub = f.controller()->addListener([&] { ++notified; });
    f.controller()->setViewLock(true);
    EXPECT_EQ(notified, 0);
    f.controller()->setViewLock(false);
    EXPECT_EQ(notified, 1);
    // The same zoom that had no effect under the lock works now, so it was the lock that held it
    // back.
    f.notifier()->zoom(QPointF(), 2.0);
    EXPECT_EQ(f.transform().scale, 2.0);
}

TEST(ViewportController, ANewControllerResetsTheViewAfterTheNextFrame)
{
    ViewportFixture f;
    // The manager survives the invalidation of the controller, so the new controller's reset can
    // be observed on this same object.
    const auto manager = f.controller()->transformManager();
    manager->setZoomLevel(3.0);
    manager->setRotation(90);
    f.container.invalidate(viewportControllerProvider);
    // Makes sure the replacement controller exists before the frame, since its creation is what
    // asks for the reset.
    f.container.read(viewportControllerProvider);
    EXPECT_EQ(manager->state().scale, 3.0); // not before the frame
    f.scheduler.runFrame();
    EXPECT_EQ(manager->state().scale, 1.0);
    EXPECT_EQ(manager->state().rotationAngle, 0.0);
}

// The diagnostic texts of the view components.
TEST(ViewportController, TheViewComponentsWriteTheirTextForms)
{
    ViewportFixture f;
    const auto manager = f.controller()->transformManager();
    manager->setZoomLevel(1.256);
    manager->setPanOffset(QPointF(10.04, -4.46));
    manager->setRotation(90, false);
    // Scale is rounded to two decimals and pan to one, so 1.256 reads 1.26 and -4.46 reads -4.5.
    // The angle is stored as 1.5708 radians and written in degrees.
    EXPECT_EQ(manager->toString(),
        QStringLiteral(
            "TransformManagerComponent(scale: 1.26, pan: 10.0,-4.5, rotation: 90.0\u00B0)"));
    EXPECT_EQ(f.controller()->toString(),
        "ViewportControllerComponent(fitMode: ViewFitMode.fitField, quality: "
        "RenderingQuality.high, zoom: 1.26, visibleObjects: 0)");
    EXPECT_EQ(CoordinateSystemComponent(test::field2000x1400()).toString(),
        "CoordinateSystemComponent(fieldConfig: FieldType.rugby, screenSize: Size(800.0, 600.0), "
        "devicePixelRatio: 1.0)");
}

TEST(CoordinateSystem, ConvertsPansAndScreenPoints)
{
    const CoordinateSystemComponent system(test::field2000x1400());
    // The pan is divided by zoom times canvas size: 200 / (2 x 2000) and 140 / (2 x 1400) are both
    // 0.05.
    const QPointF normalized = system.panOffsetToFieldNormalized(QPointF(200, 140), 2.0);
    EXPECT_DOUBLE_EQ(normalized.x(), 0.05);
    EXPECT_DOUBLE_EQ(normalized.y(), 0.05);
    EXPECT_EQ(system.fieldNormalizedToPanOffset(normalized, 2.0), QPointF(200, 140));
    // The smaller of 800 / 2000 and 600 / 1400 decides, so that the whole canvas fits.
    EXPECT_DOUBLE_EQ(system.calculateOptimalFieldFit(), 0.4);

    // At the matrix's scale 0.4 the bounds are (0, 20)-(800, 580); the inverse matrix takes
    // (160, 120) to (400, 300), their centre.
    const auto fitted = system.copyWith(
        system.fieldConfiguration(), std::nullopt, TransformState::matrixFor(QPointF(), 0.4, 0));
    // At 0.4 the canvas measures 800 x 560, and centring it on a screen 600 high leaves (600 -
    // 560) / 2 = 20 above it.
    EXPECT_EQ(fitted.screenBounds(), QRectF(0, 20, 800, 560));
    const Position centre = fitted.screenToFieldCoordinates(QPointF(160, 120));
    EXPECT_NEAR(centre.x(), 0.5, 1e-9);
    EXPECT_NEAR(centre.y(), 0.5, 1e-9);
    // Identity: the screen point is normalised as it is; the reference screen fits 0.4.
    const Position corner = system.screenToFieldCoordinates(QPointF(-600, -400));
    // At scale 1 the canvas is larger than the screen and centred on it, so its corner lies at
    // ((800 - 2000) / 2, (600 - 1400) / 2) = (-600, -400).
    EXPECT_NEAR(corner.x(), 0.0, 1e-9);
    EXPECT_NEAR(corner.y(), 0.0, 1e-9);
}

TEST(EditorViewport, EqualityAndTheChromeOfTheHolder)
{
    const EditorViewport a { QSizeF(800, 600), { 10, 0, 0, 0 } };
    EXPECT_EQ(a, (EditorViewport { QSizeF(800, 600), { 10, 0, 0, 0 } }));
    EXPECT_NE(a, a.copyWith({ 0, 0, 0, 0 }));
    EXPECT_EQ(a.clear(), QRectF(10, 0, 790, 600));
    // A left edge of 750 would leave a strip just 50 wide; the whole screen is returned instead.
    EXPECT_EQ(
        (EditorViewport { QSizeF(800, 600), { 750, 0, 0, 0 } }).clear(), QRectF(0, 0, 800, 600));

    state::ProviderContainer container;
    auto holder = container.notifier(currentEditorViewportProvider);
    EXPECT_FALSE(container.read(currentEditorViewportProvider));
    holder->setChrome({ 0, 20, 0, 0 }); // remembered though there is no viewport yet
    EXPECT_FALSE(container.read(currentEditorViewportProvider));
    // The size brings the viewport into being, and it takes up the chrome given before.
    holder->setSize(QSizeF(640, 480));
    EXPECT_EQ(container.read(currentEditorViewportProvider)->chrome.top, 20);
    holder->setChrome({ 0, 30, 0, 0 });
    EXPECT_EQ(container.read(currentEditorViewportProvider)->size, QSizeF(640, 480));
    EXPECT_EQ(container.read(currentEditorViewportProvider)->chrome.top, 30);
}

TEST(EditorFieldRenderer, FallsBackToRugbyAndTheActivityDefaultField)
{
    struct Case {
        const char* name;
        const char* document;
        FieldType fieldType;
        // -1 means the length is not compared, as the row then rests on a default field.
        double length;
    } cases[] = {
        { "no play", nullptr, FieldType::rugby, -1 },
        { "no activity", R"({"objects":{}})", FieldType::rugby, -1 },
        { "unknown activity", R"({"activityId":"quidditch"})", FieldType::rugby, -1 },
        { "soccer default", R"({"activityId":"soccer"})", FieldType::soccer, -1 },
        { "own field", R"({"activityId":"soccer","fieldConfiguration":{"fieldType":"soccer",
             "length":50.0,"width":30.0}})",
            FieldType::soccer, 50 },
        { "unreadable field", R"({"activityId":"soccer","fieldConfiguration":{"length":"x"}})",
            FieldType::soccer, -1 },
    };
    for (const Case& c : cases) {
        test::EditorFixture f;
        if (c.document)
            f.container.notifier(currentStrategyProvider)
                ->updateStrategy(parseJson(c.document), true);
        // Set before the renderer is first read, since its coordinate system takes the matrix at
        // that time. With no rotation, m11 is the scale.
        f.container.read(transformManagerProvider)->setZoomLevel(2.0);
        const auto renderer = f.container.read(editorFieldRendererProvider);
        ASSERT_TRUE(renderer) << c.name;
        // An unreadable field falls back to the default of its activity, not to rugby; rugby is
        // left for a play without a known activity.
        EXPECT_EQ(renderer->fieldConfiguration().fieldType(), c.fieldType) << c.name;
        if (c.length > 0) {
            EXPECT_EQ(renderer->fieldConfiguration().length(), c.length) << c.name;
        }
        // The coordinate system carries the play's field and the matrix of that moment.
        EXPECT_EQ(
            renderer->coordinateSystem()->fieldConfiguration(), renderer->fieldConfiguration())
            << c.name;
        EXPECT_EQ(renderer->coordinateSystem()->transformMatrix().m11(), 2.0) << c.name;
    }
}

TEST(EditorFieldRenderer, IsKeptUntilTheActivityOrTheFieldChanges)
{
    test::EditorFixture f;
    const auto live = f.container.notifier(currentStrategyProvider);
    live->updateStrategy(parseJson(R"({"activityId":"soccer","objects":{"o1":{"id":"o1"}}})"));
    const auto keep
        = f.container.listen(editorFieldRendererProvider, [](const auto&, const auto&) {});
    // The edits add up, each going into the document the previous one left. Once the activity is
    // rugby, the soccer field still decides the type, so a play's own field wins over its
    // activity. The same field given again keeps the renderer although its JSON is parsed anew, so
    // fields count by content.
    struct Step {
        const char* what;
        const char* key;
        const char* value;
        bool kept;
        FieldType fieldType;
        double length;
    } steps[] = {
        { "an object", "objects", R"({"o1":{"id":"o1","name":"x"}})", true, FieldType::soccer, -1 },
        { "the name", "name", R"("Press")", true, FieldType::soccer, -1 },
        { "the activity", "activityId", R"("rugby")", false, FieldType::rugby, -1 },
        { "the field", "fieldConfiguration", R"({"fieldType":"soccer","length":50.0,"width":30.0})",
            false, FieldType::soccer, 50 },
        { "the same field again", "fieldConfiguration",
            R"({"fieldType":"soccer","length":50.0,"width":30.0})", true, FieldType::soccer, 50 },
        { "another length", "fieldConfiguration",
            R"({"fieldType":"soccer","length":60.0,"width":30.0})", false, FieldType::soccer, 60 },
    };
    for (const Step& step : steps) {
        const auto before = f.container.read(editorFieldRendererProvider);
        // Works on a copy, so the live document keeps its old content until updateStrategy
        // replaces it.
        Json next = *live->documentMap();
        next[step.key] = parseJson(step.value);
        live->updateStrategy(std::move(next));
        const auto after = f.container.read(editorFieldRendererProvider);
        ASSERT_TRUE(after) << step.what;
        EXPECT_EQ(after == before, step.kept) << step.what;
        EXPECT_EQ(after->fieldConfiguration().fieldType(), step.fieldType) << step.what;
        if (step.length > 0) {
            EXPECT_EQ(after->fieldConfiguration().length(), step.length) << step.what;
        }
    }
    // An edit in place is followed too.
    (*live->documentMap())["activityId"] = "soccer";
    // The map was changed in place, and markEdited announces that. The play's own field is still
    // there, so the length stays 60 under the soccer activity.
    live->markEdited();
    EXPECT_EQ(f.container.read(editorFieldRendererProvider)->fieldConfiguration().length(), 60);
    (*live->documentMap()).erase("fieldConfiguration");
    live->markEdited();
    // With its own field gone, the play falls back to soccer's default field, whose length is not
    // 60.
    EXPECT_NE(f.container.read(editorFieldRendererProvider)->fieldConfiguration().length(), 60);
}

} // namespace
} // namespace velmora
