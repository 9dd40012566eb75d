#pragma once

// Helpers the tests of soccer, the net courts, tchoukball and the staged activities share: a
// readable description of an activity's lists, one table of facts per sport, and pixel samples of
// a field in its drawing frame.

#include "activities/core/activity.h"
#include "activities/core/activity_texts.h"
#include "activities/support/fake_activity.h"
#include "activities/support/field_render.h"

#include "core/json.h"

#include <QImage>
#include <QRgb>

#include <string>
#include <vector>

namespace velmora::testing {

// [[id, icon name, label, category or null, has custom icon], ...]
Json describeTools(const std::vector<ActivityTool>& tools);
// [{key, label, type, default, options}, ...]
Json describeProperties(const std::vector<ObjectPropertyPtr>& properties);
// The described tool menu of the sports that share it: player, `ball` when not null, then the
// common markers, annotations and measures, labels as their key paths (test::ScopedKeyTexts).
Json expectedSportTools(Json ball);
// A default field's JSON map: 20 px per metre, black canvas, grid shown every 5 m.
Json expectedFieldJson(const char* fieldType, double length, double width, int64_t fieldColor,
    int64_t markingColor, Json sportSpecificProperties);
// The keys of a JSON object in their order.
Json keysOf(const Json& object);
// The object kinds by name.
Json describeTypes(const std::vector<StrategyObjectType>& types);

// One checked fact of a sport's definition.
struct Fact {
    std::string what;
    Json actual;
    Json expected;
};
void expectFacts(const std::vector<Fact>& facts);

// A sport's field drawn by its renderer on an image of the render canvas at 20 px per metre
// (the shared field render of the activity tests), sampled in drawing-frame pixels. The default
// field is written for review where VELMORA_WRITE_RENDERS asks for it.
class RenderedField {
public:
    RenderedField(const Activity& activity, const FieldConfiguration& configuration);

    const QImage& image() const { return m_render.image(); }
    // The pixel whose top-left corner is (x, y) px of the drawing frame.
    QRgb at(int x, int y) const;
    // The pixel at the image's own coordinates.
    QRgb atImage(int x, int y) const;

private:
    test::FieldRender m_render;
};

// What a sampled pixel must show.
struct PixelSample {
    const char* what;
    int x; // drawing-frame pixels
    int y;
    QRgb expected;
    // For lines narrower than a pixel: how much of the expected colour must show over
    // `background` (1 asks for the colour itself, within rounding).
    double share = 1.0;
    QRgb background = 0;
};
void expectPixels(const RenderedField& field, const std::vector<PixelSample>& samples);

// `top` at `alpha` (0..255) over an opaque `bottom`.
QRgb over(QRgb bottom, QRgb top, int alpha);

using test::lighterStripe;

} // namespace velmora::testing
