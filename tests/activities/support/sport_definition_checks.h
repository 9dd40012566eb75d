/*
 * Checks a sport's definition against hand-written rows and builds the expected values those
 * checks need. The row lists go in menu order and are matched by position, so moving an entry
 * fails just like changing one. Checks report through GoogleTest, with a trace naming the row at
 * fault. The remaining helpers build a field configuration from a sport's own values, compare JSON
 * as text and compute the colour a translucent layer leaves on an opaque one.
 */
#pragma once

#include "activities/core/activity_tool.h"
#include "activities/core/object_property.h"

#include "data/models/field_configuration.h"

#include "core/json.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <QRgb>

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace velmora::test {

// One expected entry of a tool menu, read with key texts (labels are their key paths).
struct ToolRow {
    // The text is borrowed, not copied, so rows need string literals or other text that outlives
    // them.
    const char* id;
    const char* icon;
    const char* label;
    // An empty optional means the tool must have no category at all, which differs from an empty
    // category name.
    std::optional<QString> category;
    bool customIcon = false;
};

inline void expectTools(const std::vector<ActivityTool>& tools, const std::vector<ToolRow>& rows)
{
    // A size mismatch ends this function here, because the loop indexes both lists with the same
    // i. The calling test carries on afterwards.
    ASSERT_EQ(tools.size(), rows.size());
    for (size_t i = 0; i < tools.size(); ++i) {
        SCOPED_TRACE(rows[i].id);
        EXPECT_EQ(tools[i].id(), QLatin1String(rows[i].id));
        EXPECT_EQ(tools[i].icon().name, QLatin1String(rows[i].icon));
        EXPECT_EQ(tools[i].label(), QLatin1String(rows[i].label));
        EXPECT_EQ(tools[i].category(), rows[i].category);
        EXPECT_EQ(tools[i].customIcon() != nullptr, rows[i].customIcon);
        EXPECT_TRUE(tools[i].enabled());
    }
}

// The tools after the ball that every court sport shares, from the cone to the radius.
inline std::vector<ToolRow> courtToolsAfter(
    std::vector<ToolRow> head, std::optional<ToolRow> extraMarker = std::nullopt)
{
    std::vector<ToolRow> rows = std::move(head);
    rows.push_back({ "cone", "traffic", "activities.tools.cone", "marker" });
    rows.push_back({ "triangleCone", "change_history", "activities.tools.triangleCone", "marker" });
    rows.push_back({ "crossMark", "add", "activities.tools.crossMark", "marker" });
    // An extra marker goes after the cross mark and before the annotations, so it stays in the
    // marker group. Without one the cross mark is followed directly by the text tool.
    if (extraMarker)
        rows.push_back(*extraMarker);
    rows.push_back({ "annotation", "text_fields", "activities.tools.text", "annotation" });
    rows.push_back({ "area", "crop_square", "activities.tools.areaHighlight", "annotation" });
    rows.push_back({ "polygon", "pentagon_outlined", "activities.tools.polygon", "annotation" });
    rows.push_back({ "lining", "horizontal_rule", "activities.tools.lining", "annotation" });
    rows.push_back({ "measure", "straighten", "activities.tools.measure", "measure" });
    rows.push_back({ "measureRadius", "radar", "activities.tools.measureRadius", "measure" });
    return rows;
}

// A dropdown without option labels.
struct DropdownRow {
    const char* key;
    const char* label;
    QStringList options;
    const char* defaultValue;
};

inline void expectDropdowns(
    const std::vector<ObjectPropertyPtr>& properties, const std::vector<DropdownRow>& rows)
{
    // Checked before the loop, which runs over rows and would otherwise index past a shorter
    // property list.
    ASSERT_EQ(properties.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].key);
        EXPECT_EQ(properties[i]->key(), QLatin1String(rows[i].key));
        EXPECT_EQ(properties[i]->label(), QLatin1String(rows[i].label));
        EXPECT_EQ(properties[i]->type(), ObjectPropertyType::dropdown);
        EXPECT_EQ(properties[i]->options(), rows[i].options);
        EXPECT_EQ(properties[i]->defaultValue(), Json(rows[i].defaultValue));
        // A dropdown that does supply option labels fails here, even if its keys, options and
        // default match.
        EXPECT_FALSE(properties[i]->optionLabel());
    }
}

// JSON compared as its text: key order and the integer / floating-point kind of every number
// count.
inline void expectSameJsonText(const Json& actual, const char* expected)
{
    // The expected text is parsed and dumped again, so its spacing and line breaks don't matter,
    // while 20 against 20.0 still does.
    EXPECT_EQ(dumpJson(actual), dumpJson(parseJson(expected)));
}

// A sport's default field: 20 px per metre and the grid shown every 5 m.
inline FieldConfiguration defaultFieldOf(FieldType type, double length, double width,
    int64_t fieldColor, int64_t markingColor, int64_t background, JsonMap settings)
{
    return FieldConfiguration({ .fieldType = type,
        .length = length,
        .width = width,
        .pixelsPerMeter = 20.0,
        .fieldColor = fieldColor,
        .markingColor = markingColor,
        .canvasBackgroundColor = background,
        .showGridLines = true,
        .gridSpacing = 5.0,
        .sportSpecificProperties = std::move(settings) });
}

// `over` at `opacity` on the opaque `under`.
inline QRgb blendOver(QRgb under, QRgb over, double opacity)
{
    const auto mix = [&](int a, int b) {
        // Rounds to the nearest integer, halves upwards for these non-negative channels: a = 0, b
        // = 255 at opacity 0.5 gives 127.5 and so 128. Opacity 0 returns a and 1 returns b.
        return static_cast<int>(std::lround(a * (1 - opacity) + b * opacity));
    };
    return qRgb(mix(qRed(under), qRed(over)), mix(qGreen(under), qGreen(over)),
        mix(qBlue(under), qBlue(over)));
}

} // namespace velmora::test
