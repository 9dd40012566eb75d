#pragma once

// Helpers the tests of soccer, the net courts, tchoukball and the staged activities share: a
// readable description of an activity's lists, a text source that answers with key paths, and a
// default field rendered at 20 px per metre with pixel sampling in the drawing frame.

#include "activities/core/activity.h"
#include "activities/core/activity_texts.h"

#include "core/json.h"

#include <QImage>
#include <QPointF>
#include <QRgb>

#include <string>
#include <vector>

namespace velmora::testing {

// While alive, every sport text reads as "<" + key path + ">", so a test sees which key a label
// came from.
class KeyPathTexts {
public:
    KeyPathTexts();
    ~KeyPathTexts();
    KeyPathTexts(const KeyPathTexts&) = delete;
    KeyPathTexts& operator=(const KeyPathTexts&) = delete;
};

// "<activities.soccer.ball>"
std::string keyed(const char* keyPath);

// [[id, icon name, label, category or null, has custom icon], ...]
Json describeTools(const std::vector<ActivityTool>& tools);
// [{key, label, type, default, options}, ...]
Json describeProperties(const std::vector<ObjectPropertyPtr>& properties);
// The described tool menu of the sports that share it: player, `ball` when not null, then the
// common markers, annotations and measures, labels as KeyPathTexts gives them.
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

// A field painted as the canvases paint it (the field component over a transparent image of the
// render canvas, origin moved to the playable offset), at 20 px per metre. When the environment
// variable VELMORA_FIELD_RENDER_DIR names a directory and the configuration is the sport's
// default, the image is also written there as <activity id>.png for review.
class RenderedField {
public:
    RenderedField(const Activity& activity, const FieldConfiguration& configuration);

    const QImage& image() const { return m_image; }
    QPointF offset() const { return m_offset; }
    // The pixel whose top-left corner is (x, y) px of the drawing frame.
    QRgb at(int x, int y) const;
    // The pixel at the image's own coordinates.
    QRgb atImage(int x, int y) const;

private:
    QImage m_image;
    QPointF m_offset;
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
// The lighter stripe of a mowed field: the HSL lightness x 1.2, capped at 1.
QRgb lighterStripe(QRgb base);

} // namespace velmora::testing
