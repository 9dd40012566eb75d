#pragma once

#include "data/models/enum_names.h"
#include "data/models/json_fwd.h"
#include "data/models/json_map.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace velmora {

// The kinds of field, in stored order. The renderer follows from the play's activity, not from
// this value.
enum class FieldType {
    rugby,
    soccer,
    americanFootball,
    custom,
    handball,
    basketball,
    volleyball,
    baseball,
    dancing,
    theater,
    synchronizedSwimming,
    tennis,
    tchoukball,
    rocketLeague,
    tableTennis,
    badminton,
};

template<> struct EnumInfo<FieldType> {
    static constexpr const char* typeName = "FieldType";
    static constexpr std::array<const char*, 16> names
        = { "rugby", "soccer", "americanFootball", "custom", "handball", "basketball", "volleyball",
              "baseball", "dancing", "theater", "synchronizedSwimming", "tennis", "tchoukball",
              "rocketLeague", "tableTennis", "badminton" };
};

// The field a play or template is drawn on: kind, size in metres, pixel scale, colours, grid
// settings and the sport's own settings.
class FieldConfiguration {
public:
    static constexpr int64_t defaultFieldColor = 0xFF228B22;
    static constexpr int64_t defaultMarkingColor = 0xFFFFFFFF;
    static constexpr int64_t defaultCanvasBackgroundColor = 0xFF000000;

    struct Fields {
        FieldType fieldType = FieldType::rugby;
        double length = 0.0; // metres, along x
        double width = 0.0; // metres, along y
        double pixelsPerMeter = 20.0;
        int64_t fieldColor = defaultFieldColor;
        int64_t markingColor = defaultMarkingColor;
        int64_t canvasBackgroundColor = defaultCanvasBackgroundColor;
        bool showGridLines = true;
        double gridSpacing = 5.0;
        JsonMap sportSpecificProperties {};
    };
    struct Changes {
        std::optional<FieldType> fieldType {};
        std::optional<double> length {};
        std::optional<double> width {};
        std::optional<double> pixelsPerMeter {};
        std::optional<int64_t> fieldColor {};
        std::optional<int64_t> markingColor {};
        std::optional<int64_t> canvasBackgroundColor {};
        std::optional<bool> showGridLines {};
        std::optional<double> gridSpacing {};
        std::optional<JsonMap> sportSpecificProperties {};
    };

    FieldConfiguration() = default;
    explicit FieldConfiguration(Fields fields)
        : m(std::move(fields))
    {
    }

    FieldType fieldType() const { return m.fieldType; }
    double length() const { return m.length; }
    double width() const { return m.width; }
    double pixelsPerMeter() const { return m.pixelsPerMeter; }
    int64_t fieldColor() const { return m.fieldColor; }
    int64_t markingColor() const { return m.markingColor; }
    int64_t canvasBackgroundColor() const { return m.canvasBackgroundColor; }
    bool showGridLines() const { return m.showGridLines; }
    double gridSpacing() const { return m.gridSpacing; }
    const JsonMap& sportSpecificProperties() const { return m.sportSpecificProperties; }

    // True only when "halfFieldMode" of the sport settings is the boolean true.
    bool isHalfFieldMode() const;
    // The field's width on the canvas at zoom 1: length x pixelsPerMeter, halved in half-field
    // mode. The base height is width x pixelsPerMeter.
    double baseCanvasWidth() const;
    // length, width and gridSpacing all greater than 0 (NaN fails).
    bool hasPositiveDimensions() const;

    FieldConfiguration copyWith(const Changes& changes) const;

    // All ten keys written. "fieldType" must name a value (no fallback); "length" and "width"
    // are required numbers; the rest default.
    Json toJson() const;
    static FieldConfiguration fromJson(const Json& json);

    friend bool operator==(const FieldConfiguration& a, const FieldConfiguration& b);
    std::size_t hash() const;
    QString toString() const;

private:
    Fields m;
};

} // namespace velmora
