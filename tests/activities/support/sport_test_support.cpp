/*
 * Turns an activity's lists into plain JSON, builds the JSON that sports have in common, and
 * compares the two as tables of facts. A second group draws a field once, when RenderedField is
 * constructed, and then reads single pixels from it. Samples are given in drawing-frame
 * coordinates and shifted by the playable offset before the image is read. Mismatches are reported
 * as non-fatal failures, so one run shows the other rows and samples too.
 */
#include "activities/support/sport_test_support.h"

#include "activities/core/field_renderer_base.h"

#include <gtest/gtest.h>

#include <QColor>

#include <algorithm>
#include <cmath>

namespace velmora::testing {

// Each tool becomes an array whose positions must match the rows of expectedSportTools, since the
// two are compared element by element.
Json describeTools(const std::vector<ActivityTool>& tools)
{
    Json list = Json::array();
    for (const ActivityTool& tool : tools)
        list.push_back(Json { toJson(tool.id()), toJson(tool.icon().name), toJson(tool.label()),
            tool.category() ? toJson(*tool.category()) : Json(nullptr),
            tool.customIcon() != nullptr });
    return list;
}

Json describeProperties(const std::vector<ObjectPropertyPtr>& properties)
{
    Json list = Json::array();
    for (const ObjectPropertyPtr& property : properties) {
        // Stays null for a property without options, while a property with an empty option list
        // gives an empty array, so the two cases remain distinct in the comparison.
        Json options = nullptr;
        if (property->options()) {
            options = Json::array();
            for (const QString& option : *property->options())
                options.push_back(toJson(option));
        }
        list.push_back(Json { { "key", toJson(property->key()) },
            { "label", toJson(property->label()) },
            { "type", EnumInfo<ObjectPropertyType>::names[static_cast<size_t>(property->type())] },
            { "default", property->defaultValue() }, { "options", options } });
    }
    return list;
}

Json describeTypes(const std::vector<StrategyObjectType>& types)
{
    Json list = Json::array();
    // The enumerator's value is the index into the name table, so the table must follow the enum's
    // order, starting at zero.
    for (StrategyObjectType type : types)
        list.push_back(EnumInfo<StrategyObjectType>::names[static_cast<size_t>(type)]);
    return list;
}

Json expectedSportTools(Json ball)
{
    Json tools = Json::array();
    tools.push_back({ "player", "person", "activities.tools.player", nullptr, false });
    // A null ball adds no entry, not a null one: the menu then has 10 tools, and 11 with a ball,
    // which sits right after the player.
    if (!ball.is_null())
        tools.push_back(ball);
    for (Json tool : {
             Json { "cone", "traffic", "activities.tools.cone", "marker", false },
             Json { "triangleCone", "change_history", "activities.tools.triangleCone", "marker",
                 false },
             Json { "crossMark", "add", "activities.tools.crossMark", "marker", false },
             Json { "annotation", "text_fields", "activities.tools.text", "annotation", false },
             Json { "area", "crop_square", "activities.tools.areaHighlight", "annotation", false },
             Json {
                 "polygon", "pentagon_outlined", "activities.tools.polygon", "annotation", false },
             Json { "lining", "horizontal_rule", "activities.tools.lining", "annotation", false },
             Json { "measure", "straighten", "activities.tools.measure", "measure", false },
             Json { "measureRadius", "radar", "activities.tools.measureRadius", "measure", false },
         })
        tools.push_back(tool);
    return tools;
}

Json expectedFieldJson(const char* fieldType, double length, double width, int64_t fieldColor,
    int64_t markingColor, Json sportSpecificProperties)
{
    return { { "fieldType", fieldType }, { "length", length }, { "width", width },
        { "pixelsPerMeter", 20.0 }, { "fieldColor", fieldColor }, { "markingColor", markingColor },
        { "canvasBackgroundColor", 0xFF000000 }, { "showGridLines", true }, { "gridSpacing", 5.0 },
        { "sportSpecificProperties", std::move(sportSpecificProperties) } };
}

Json keysOf(const Json& object)
{
    Json keys = Json::array();
    for (const auto& [key, value] : object.items())
        keys.push_back(key);
    return keys;
}

void expectFacts(const std::vector<Fact>& facts)
{
    // Uses a non-fatal expectation, so a wrong fact does not hide the ones after it. The label and
    // both dumped values are printed for the row that failed.
    for (const Fact& fact : facts)
        EXPECT_TRUE(deepEquals(fact.actual, fact.expected))
            << fact.what << "\n  actual:   " << fact.actual.dump()
            << "\n  expected: " << fact.expected.dump();
}

RenderedField::RenderedField(const Activity& activity, const FieldConfiguration& configuration)
    : m_render(*activity.createFieldRenderer(configuration))
{
    // Only the default field is offered for writing. The activity id is the sole name passed on,
    // so a variant would go out under the same name as the default.
    if (configuration == activity.createDefaultFieldConfiguration())
        m_render.writeIfRequested(activity.id());
}

QRgb RenderedField::at(int x, int y) const
{
    // Negative coordinates are valid and reach the margin around the playable area: with an offset
    // of (60, 60), at(-30, 200) reads image pixel (30, 260).
    const QPointF offset = m_render.playableOffset();
    return atImage(x + static_cast<int>(offset.x()), y + static_cast<int>(offset.y()));
}

QRgb RenderedField::atImage(int x, int y) const
{
    // Checked before the read, so a mistyped sample is reported as a failure with its image
    // coordinates. The 0 returned afterwards is fully transparent black and lets the remaining
    // samples run.
    if (!image().valid(x, y)) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") lies outside the render canvas";
        return 0;
    }
    return m_render.atPixel(x, y).rgba();
}

namespace {

std::string hex(QRgb color)
{
    return QString::asprintf("0x%08X", color).toStdString();
}

// How far `pixel` lies from `background` towards `expected`, 0..1, over the colour channels.
double shareOf(QRgb pixel, QRgb expected, QRgb background)
{
    // Projects the step from background to pixel onto the step from background to expected. With a
    // black background, white expected and a pixel of 102 in each channel, shown is 3 * 102 * 255
    // and full is 3 * 255 * 255, giving 0.4. Alpha takes no part, and the result can fall below 0
    // or exceed 1 for colours outside that span.
    double shown = 0;
    double full = 0;
    using Channel = int (*)(QRgb);
    for (Channel channel : { Channel(qRed), Channel(qGreen), Channel(qBlue) }) {
        const double d = channel(expected) - channel(background);
        shown += (channel(pixel) - channel(background)) * d;
        full += d * d;
    }
    // Equal expected and background colours leave no distance to measure, so the share counts as
    // complete instead of dividing by zero.
    return full == 0 ? 1.0 : shown / full;
}

} // namespace

void expectPixels(const RenderedField& field, const std::vector<PixelSample>& samples)
{
    for (const PixelSample& sample : samples) {
        const QRgb pixel = field.at(sample.x, sample.y);
        // A share of 1 asks for the colour itself, with each channel including alpha within 2. A
        // smaller share sets only a lower limit, so a line that shows more strongly than asked
        // also passes.
        if (sample.share >= 1.0) {
            const int tolerance = 2;
            const bool close = std::abs(qAlpha(pixel) - qAlpha(sample.expected)) <= tolerance
                && std::abs(qRed(pixel) - qRed(sample.expected)) <= tolerance
                && std::abs(qGreen(pixel) - qGreen(sample.expected)) <= tolerance
                && std::abs(qBlue(pixel) - qBlue(sample.expected)) <= tolerance;
            EXPECT_TRUE(close) << sample.what << " at (" << sample.x << ", " << sample.y
                               << "): " << hex(pixel) << ", expected " << hex(sample.expected);
        } else {
            const double share = shareOf(pixel, sample.expected, sample.background);
            EXPECT_GE(share, sample.share)
                << sample.what << " at (" << sample.x << ", " << sample.y << "): " << hex(pixel)
                << " shows " << share << " of " << hex(sample.expected) << " over "
                << hex(sample.background);
        }
    }
}

QRgb over(QRgb bottom, QRgb top, int alpha)
{
    // Integer blend on the 0..255 alpha scale, where 127 is added so that the division rounds to
    // nearest. For b = 155, t = 255 and alpha = 15 it computes (3825 + 37200 + 127) / 255 = 161.
    auto mix = [alpha](int b, int t) { return (t * alpha + b * (255 - alpha) + 127) / 255; };
    return qRgb(mix(qRed(bottom), qRed(top)), mix(qGreen(bottom), qGreen(top)),
        mix(qBlue(bottom), qBlue(top)));
}

} // namespace velmora::testing
