/*
 * Feeds the renderer objects whose properties carry values of unfit kinds or sizes, and passes
 * when painting them together in one call throws nothing. Thirteen object types are crossed with
 * eight values into 104 objects, which get extreme states as well and are drawn into a small
 * image. The resulting pixels are not checked.
 */
#include "presentation/painters/sample_plays.h"
#include "presentation/painting/strategy_renderer.h"

#include "core/json.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <limits>

namespace velmora {
namespace {

// Plays from shares and the community: every property of every kind with a value of the wrong
// kind, or an absurd number, paints without throwing (and without hanging).
TEST(StrategyRenderer, PropertiesOfTheWrongKindReadAsDefaults)
{
    const double huge = 1e300;
    const Json wrongs[] = { Json("text"), Json(true), Json::array({ 1, "x", nullptr }),
        Json::object({ { "x", "y" } }), Json(huge), Json(-huge), Json(0), Json(nullptr) };
    const char* keys[] = { "jerseyNumber", "numberColor", "hasTacklingShield", "points",
        "strokeWidth", "drawingType", "pathKind", "annotationText", "markerType", "bounds",
        "fillPattern", "fillColor", "strokeColor", "labelText", "vertices", "orientation",
        "lineStyle", "lineWidth", "endDx", "endDy", "measureMode" };
    std::vector<StrategyObject> objects;
    int n = 0;
    for (const Json& wrong : wrongs) {
        // One value goes under all the keys at once, so an object meets it in whichever of them
        // its painter reads.
        Json props = Json::object();
        for (const char* key : keys)
            props[key] = wrong;
        for (int type = 0; type < 13; ++type)
            objects.push_back(test::sampleObject(QStringLiteral("o%1").arg(n++),
                static_cast<StrategyObjectType>(type), 0xFF336699, props));
    }
    ObjectStateMap states;
    // Positions run from x 0.3 to 0.403, and objects 0, 3, 6 and so on get the scale 1e6.
    for (std::size_t i = 0; i < objects.size(); ++i)
        states.set(objects[i].id(),
            ObjectState(ObjectState::Fields { .position = Position(0.3 + 0.001 * i, 0.6),
                .scale = i % 3 == 0 ? 1e6 : 1.0,
                .customProperties
                = JsonMap(Json { { "inAir", "yes" }, { "inAirProgress", huge } }) }));
    // The pointers are gathered once the vector has stopped growing, since a later push_back could
    // move the objects and leave them dangling.
    std::vector<const StrategyObject*> pointers;
    for (const StrategyObject& o : objects)
        pointers.push_back(&o);
    QImage image(64, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    p.scale(0.05, 0.05);
    const FieldConfiguration field(FieldConfiguration::Fields { .length = 100, .width = 70 });
    const QSet<QString> all { "o0", "o1", "o2" };
    StrategyRenderer::Options options;
    options.highlightObjectIds = &all;
    EXPECT_NO_THROW(StrategyRenderer::paintObjects(QStringLiteral("none"), p, QSizeF(2000, 1400),
        field, states, pointers, 1, 0.3, 0.05, options));
}

} // namespace
} // namespace velmora
