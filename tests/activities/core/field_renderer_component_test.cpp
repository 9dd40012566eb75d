/*
 * Checks that a component may keep its painted field as a layer and reuse it without any visible
 * difference. The main method is comparison: the same component is painted through the cached and
 * the uncached path on equal images, and the results are compared pixel by pixel. A counting
 * renderer shows when the layer is really reused, and a renderer with hand-placed pixels tests the
 * copying of translucent parts. The last group feeds inputs to a provider and checks which
 * component comes out, and that equal input keeps the same instance, on which the layer depends.
 */
#include "activities/core/field_renderer_component.h"

#include "activities/core/activity.h"
#include "activities/core/activity_registry.h"
#include "activities/core/field_renderer_base.h"
#include "activities/core/field_renderer_provider.h"
#include "activities/rugby/rugby_field_renderer.h"
#include "activities/support/fake_activity.h"
#include "activities/support/field_render.h"

#include "core/json.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTransform>

#include <memory>

namespace velmora {
namespace {

// A fake renderer that counts how often it paints the field.
class CountingRenderer : public test::FakeFieldRenderer {
public:
    using FakeFieldRenderer::FakeFieldRenderer;
    // Counts first and then draws as the fake does, so a cached paint that copies its layer leaves
    // the count unchanged.
    void drawFieldMarkings(QPainter& canvas, QSizeF size) const override
    {
        ++paints;
        FakeFieldRenderer::drawFieldMarkings(canvas, size);
    }
    // Mutable because the drawing method is const.
    mutable int paints = 0;
};

// The target of one paint: the frame on the device, the device's size in pixels and the colour
// already there. An opaque background shows blending errors that a transparent one may hide.
struct View {
    QTransform transform;
    QSize device;
    QRgb background;
};

// One canvas repaint of `component` on `image` under `transform`.
void repaint(QImage& image, const FieldRendererComponent& component, const QTransform& transform,
    bool cached)
{
    // Each call uses a new painter, as separate frames would, so anything reused between calls
    // must be held by the component.
    QPainter painter(&image);
    painter.setTransform(transform);
    const FieldConfiguration& field = component.fieldConfiguration();
    // This is the playable area in pixels, without the run-off around it; the transform places its
    // corner on the device.
    const QSizeF size(field.baseCanvasWidth(), field.width() * field.pixelsPerMeter());
    if (cached)
        component.paint(painter, size);
    else
        component.paintUncached(painter, size);
}

// The image is new on every call, so equal results can't come from pixels left by an earlier
// paint.
QImage render(const FieldRendererComponent& component, const View& view, bool cached)
{
    QImage image(view.device, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor::fromRgba(view.background));
    repaint(image, component, view.transform, cached);
    return image;
}

FieldRendererComponent sportComponent(const QString& id, const Json& changes = Json::object())
{
    // The id must be a registered one, because the activity is used without a check.
    const auto activity = test::registeredActivities().tryGet(id);
    const FieldConfiguration field
        = test::withSettings(activity->createDefaultFieldConfiguration(), changes);
    // The shared pointer takes ownership of the new renderer, which lets several components use
    // one renderer.
    return FieldRendererComponent(
        std::shared_ptr<const FieldRendererBase>(activity->createFieldRenderer(field)), nullptr,
        field);
}

// Views a canvas takes: the render canvas scaled to cover the device, zoomed in past the
// device's edges, moved by a fraction of a pixel, turned, and small inside a larger device.
std::vector<View> views()
{
    // QTransform applies the last call in a chain first. In the first view the origin moves to
    // (300, 100), is scaled to (210, 70) and then shifted to (170, 40). Swapping the calls would
    // give a different view.
    return { { QTransform::fromTranslate(-40, -30).scale(0.7, 0.7).translate(300, 100),
                 { 1000, 700 }, 0x00000000 },
        { QTransform::fromTranslate(-700.25, -420.5).scale(1.9, 1.9), { 640, 480 }, 0xFF303030 },
        { QTransform::fromTranslate(37.3, 21.6).scale(0.25, 0.25).translate(300, 100), { 900, 500 },
            0x00000000 },
        { QTransform::fromTranslate(300, -200).rotate(30).scale(0.3, 0.3), { 800, 600 },
            0x00000000 } };
}

TEST(FieldLayerTest, CachedPaintsAreThePixelsOfAPaintFromScratch)
{
    for (const QString& id :
        { QStringLiteral("rugby"), QStringLiteral("americanFootball"), QStringLiteral("baseball"),
            QStringLiteral("rocketLeague"), QStringLiteral("theater") }) {
        // One component serves all the views of a sport, so each new view also checks that the
        // layer of the previous one is not reused.
        const FieldRendererComponent component = sportComponent(id);
        int index = 0;
        for (const View& view : views()) {
            SCOPED_TRACE(id.toStdString() + " view " + std::to_string(index++));
            const QImage direct = render(component, view, false);
            const QImage first = render(component, view, true); // paints the layer
            const QImage second = render(component, view, true); // copies it
            EXPECT_TRUE(first == direct);
            EXPECT_TRUE(second == direct);
        }
    }
}

// The steps build on each other: the count is cumulative, and the painted frame is compared with
// the one just before it. Moving or removing a step changes the numbers of all later ones.
TEST(FieldLayerTest, PaintsAgainOnlyWhenSizeTransformOrDeviceChange)
{
    const FieldConfiguration field = FieldConfiguration({ .length = 40, .width = 20 });
    const auto renderer = std::make_shared<CountingRenderer>(field);
    const FieldRendererComponent component(renderer, nullptr, field);
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QTransform frame = QTransform::fromTranslate(40, 40);
    const QSizeF size(800, 400);

    const auto paint = [&](QImage& target, const QTransform& transform, QSizeF playable) {
        QPainter painter(&target);
        painter.setTransform(transform);
        component.paint(painter, playable);
    };
    paint(image, frame, size);
    paint(image, frame, size);
    EXPECT_EQ(renderer->paints, 1);
    // The product applies the frame first and then the shift, so this is a move by exactly one
    // device pixel. Even a whole-pixel move counts as a new transform.
    paint(image, frame * QTransform::fromTranslate(1, 0), size); // panned
    EXPECT_EQ(renderer->paints, 2);
    // scale() changes the object it is called on, so it works on a copy and the frame stays as it
    // was for the next steps.
    paint(image, QTransform(frame).scale(1.5, 1.5), size); // zoomed
    EXPECT_EQ(renderer->paints, 3);
    paint(image, QTransform(frame).scale(1.5, 1.5), QSizeF(800, 300)); // another playable size
    EXPECT_EQ(renderer->paints, 4);
    QImage larger(500, 300, QImage::Format_ARGB32_Premultiplied);
    paint(larger, QTransform(frame).scale(1.5, 1.5), QSizeF(800, 300)); // the window grew
    EXPECT_EQ(renderer->paints, 5);
    QImage sharp(800, 600, QImage::Format_ARGB32_Premultiplied);
    // At ratio 2 the 800 by 600 pixels stand for 400 by 300 logical units.
    sharp.setDevicePixelRatio(2);
    paint(sharp, QTransform(frame).scale(1.5, 1.5), QSizeF(800, 300)); // a denser screen
    EXPECT_EQ(renderer->paints, 6);
    paint(sharp, QTransform(frame).scale(1.5, 1.5), QSizeF(800, 300));
    EXPECT_EQ(renderer->paints, 6);

    // Translucent painting draws the field itself.
    {
        QPainter painter(&sharp);
        // The frame and size equal those of the layer just used, so only the opacity can cause the
        // seventh paint.
        painter.setOpacity(0.5);
        painter.setTransform(QTransform(frame).scale(1.5, 1.5));
        component.paint(painter, QSizeF(800, 300));
    }
    EXPECT_EQ(renderer->paints, 7);
}

TEST(FieldLayerTest, AHighDensityDeviceGetsTheFieldOfAPaintFromScratch)
{
    const FieldRendererComponent component = sportComponent(QStringLiteral("rugby"));
    const auto sharpImage = [] {
        QImage image(1200, 800, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Qt::transparent);
        return image;
    };
    QImage direct = sharpImage();
    QImage cached = sharpImage();
    // The field's origin lands at logical (60, 20), which is device pixel (120, 40) at ratio 2.
    const QTransform transform = QTransform::fromScale(0.2, 0.2).translate(300, 100);
    repaint(direct, component, transform, false);
    // The first call builds the layer and the second copies it, both onto the same image, so
    // partly covered corner pixels are blended twice. That too has to fit in the small allowance
    // below.
    repaint(cached, component, transform, true);
    repaint(cached, component, transform, true);
    // The same pixels but for the anti-aliased rounded corners, whose coverage the engine
    // works out a little differently at a scaled device.
    int differing = 0;
    for (int y = 0; y < direct.height(); ++y)
        for (int x = 0; x < direct.width(); ++x)
            differing += cached.pixel(x, y) != direct.pixel(x, y);
    EXPECT_LT(differing, 60);
    // pixel() counts device pixels, so (600, 400) is the middle of the image, far from the corners
    // that may differ.
    EXPECT_EQ(cached.pixel(600, 400), direct.pixel(600, 400));
}

TEST(FieldLayerTest, EveryComponentPaintsItsOwnField)
{
    const FieldRendererComponent grass = sportComponent(QStringLiteral("rugby"));
    // Shares the renderer with the first component and differs only in colour, so a layer looked
    // up by renderer alone would show the wrong field.
    const FieldRendererComponent other = FieldRendererComponent(grass.renderer(), nullptr,
        grass.fieldConfiguration().copyWith({ .fieldColor = int64_t { 0xFF1565C0 } }));
    const FieldRendererComponent noPosts
        = sportComponent(QStringLiteral("rugby"), { { "showGoalPosts", false } });
    const View view = views()[0];
    QImage image(view.device, QImage::Format_ARGB32_Premultiplied);
    // The first component comes back at the end, after the others have painted, to show that its
    // layer was not overwritten by theirs.
    for (const FieldRendererComponent* component : { &grass, &other, &noPosts, &grass }) {
        image.fill(Qt::transparent);
        repaint(image, *component, view.transform, true);
        EXPECT_TRUE(image == render(*component, view, false));
    }
    // A copy starts without the original's layer but paints the same field.
    const FieldRendererComponent copy = noPosts;
    EXPECT_TRUE(render(copy, view, true) == render(noPosts, view, true));
    // Makes sure that the setting has a visible effect in this view; otherwise the comparisons
    // above could not tell the two fields apart.
    EXPECT_FALSE(render(grass, view, true) == render(noPosts, view, true));
}

TEST(FieldLayerTest, AFailingRendererStillShowsTheErrorPanel)
{
    const FieldConfiguration field = FieldConfiguration({ .length = 40, .width = 20 });
    const FieldRendererComponent component(
        std::make_shared<test::FakeFieldRenderer>(field, true), nullptr, field);
    const View view { QTransform::fromTranslate(40, 40), { 900, 500 }, 0xFF000000 };
    const QImage direct = render(component, view, false);
    // Painted twice on purpose: the renderer throws on the first cached paint, and the next one
    // must show the panel again and not an empty or half-painted layer.
    EXPECT_TRUE(render(component, view, true) == direct);
    EXPECT_TRUE(render(component, view, true) == direct);
    // Material red at alpha 50 over the field colour.
    const QColor ground = FieldRendererBase::toColor(field.fieldColor());
    const QColor panel = direct.pixelColor(400, 60);
    // The limits are relative to the field's own colour, so the test doesn't depend on the exact
    // default.
    EXPECT_GT(panel.red(), ground.red() + 20);
    EXPECT_LT(panel.green(), ground.green());
}

// Paints fixed device pixels (under an identity frame): per row, an opaque run and a translucent
// run beside it.
class PixelRowsRenderer : public test::FakeFieldRenderer {
public:
    // The "to" columns are exclusive: opaque 100 to 105 covers columns 100 to 104. Equal ends
    // would make an empty run.
    struct Row {
        int y;
        int opaqueFrom;
        int opaqueTo;
        int translucentFrom;
        int translucentTo;
    };
    PixelRowsRenderer(FieldConfiguration field, std::vector<Row> rows)
        : FakeFieldRenderer(std::move(field))
        , m_rows(std::move(rows))
    {
    }
    // The size is ignored, because the rows are given directly in device pixels. That holds only
    // under an identity transform, where each rectangle is one pixel high.
    void drawFieldMarkings(QPainter& canvas, QSizeF) const override
    {
        for (const Row& row : m_rows) {
            canvas.fillRect(QRect(row.opaqueFrom, row.y, row.opaqueTo - row.opaqueFrom, 1),
                QColor(255, 255, 255));
            canvas.fillRect(
                QRect(row.translucentFrom, row.y, row.translucentTo - row.translucentFrom, 1),
                QColor(255, 0, 0, 128));
        }
    }

private:
    std::vector<Row> m_rows;
};

TEST(FieldLayerTest, TranslucentPixelsAreBlendedOnceWhereNeighbouringRowsAreOpaqueApart)
{
    // Rows whose opaque runs lie side by side, each within a band's slack of the other's, with
    // translucent pixels where the other row is opaque.
    const std::vector<std::vector<PixelRowsRenderer::Row>> cases {
        { { 40, 100, 105, 105, 116 }, { 41, 116, 121, 100, 116 } },
        { { 40, 116, 121, 100, 116 }, { 41, 100, 105, 105, 116 } },
        { { 40, 100, 105, 105, 130 }, { 41, 110, 118, 100, 110 }, { 42, 116, 121, 100, 116 } },
    };
    // A fully transparent field colour keeps the ground out of the layer, so the rows alone decide
    // which pixels are opaque.
    const FieldConfiguration field
        = FieldConfiguration({ .length = 40, .width = 20, .fieldColor = 0x00000000 });
    int index = 0;
    for (const auto& rows : cases) {
        SCOPED_TRACE("case " + std::to_string(index++));
        const FieldRendererComponent component(
            std::make_shared<PixelRowsRenderer>(field, rows), nullptr, field);
        const View view { QTransform(), { 300, 100 }, 0xFF000000 };
        const QImage direct = render(component, view, false);
        EXPECT_TRUE(render(component, view, true) == direct);
        EXPECT_TRUE(render(component, view, true) == direct);
    }
}

class FieldRendererProviderTest : public ::testing::Test {
protected:
    // Called for its effect: the activities have to be registered before a provider looks one up.
    FieldRendererProviderTest() { test::registeredActivities(); }

    // Replaces the whole input; the component is then worked out from it when the provider is
    // read.
    void feed(FieldRendererInput input)
    {
        m_container.notifier(fieldRendererInputProvider)->setState(std::move(input));
    }

    state::ProviderContainer m_container;
};

TEST_F(FieldRendererProviderTest, AnUnknownOrMissingActivityGivesRugby)
{
    const auto rugby = test::registeredActivities().tryGet(u"rugby");
    // A null id and an id that isn't registered take the same fallback.
    for (const QString& id : { QString(), QStringLiteral("curling") }) {
        feed({ id, std::nullopt, nullptr });
        const auto component = m_container.read(fieldRendererProvider);
        ASSERT_NE(component, nullptr);
        EXPECT_EQ(component->fieldConfiguration(), rugby->createDefaultFieldConfiguration());
        // The cast gives null for any other renderer type, so the fallback has to supply the rugby
        // renderer as well as the rugby configuration.
        EXPECT_NE(dynamic_cast<const RugbyFieldRenderer*>(component->renderer().get()), nullptr);
    }
    // A known activity without a field of its own takes its default.
    const auto handball = test::registeredActivities().tryGet(u"handball");
    feed({ QStringLiteral("handball"), std::nullopt, nullptr });
    EXPECT_EQ(m_container.read(fieldRendererProvider)->fieldConfiguration(),
        handball->createDefaultFieldConfiguration());
}

TEST_F(FieldRendererProviderTest, AChangedConfigurationGivesANewComponentThatRepaints)
{
    // Declared before the subscription, so it is destroyed after it; the callback writes to it by
    // reference.
    std::vector<std::shared_ptr<const FieldRendererComponent>> seen;
    auto subscription = m_container.listen(fieldRendererProvider,
        [&seen](const auto&, const std::shared_ptr<const FieldRendererComponent>& next) {
            seen.push_back(next);
        });
    const FieldConfiguration field
        = test::registeredActivities().tryGet(u"rugby")->createDefaultFieldConfiguration();
    feed({ QStringLiteral("rugby"), field, nullptr });
    const auto before = m_container.read(fieldRendererProvider);
    feed({ QStringLiteral("rugby"), test::withSettings(field, { { "show22Lines", false } }),
        nullptr });
    const auto after = m_container.read(fieldRendererProvider);
    // Compares the pointers, so a new component is required and not the old one changed in place.
    // The old one stays alive through its shared pointer for the repaint check.
    ASSERT_NE(before, after);
    EXPECT_TRUE(after->shouldRepaint(*before));
    EXPECT_EQ(seen.back(), after);

    // The same input again changes nothing.
    const std::size_t changes = seen.size();
    // The configuration is built again, so the input is equal by value only. The provider must
    // return the same instance and not notify the listener.
    feed({ QStringLiteral("rugby"), test::withSettings(field, { { "show22Lines", false } }),
        nullptr });
    EXPECT_EQ(m_container.read(fieldRendererProvider), after);
    EXPECT_EQ(seen.size(), changes);
}

} // namespace
} // namespace velmora
