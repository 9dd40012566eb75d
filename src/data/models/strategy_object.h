#pragma once

#include "data/models/enum_names.h"
#include "data/models/json_fwd.h"
#include "data/models/json_map.h"

#include "core/copy_arg.h"
#include "core/date_time.h"
#include "core/ordered_map.h"

#include <QHashFunctions> // std::hash<QString> for the maps keyed by id
#include <QPointF>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace velmora {

// The kinds of objects, in stored order.
enum class StrategyObjectType {
    player,
    ball,
    drawing,
    annotation,
    marker,
    cone,
    areaHighlight,
    tacklingBag,
    triangleCone,
    polygonAnnotation,
    crossMark,
    lining,
    measure,
};

template<> struct EnumInfo<StrategyObjectType> {
    static constexpr const char* typeName = "StrategyObjectType";
    static constexpr std::array<const char*, 13> names = { "player", "ball", "drawing",
        "annotation", "marker", "cone", "areaHighlight", "tacklingBag", "triangleCone",
        "polygonAnnotation", "crossMark", "lining", "measure" };
};

// One object of a play: identity, kind, colour and kind-specific settings, the same in every
// keyframe (what changes per keyframe is its ObjectState).
class StrategyObject {
public:
    struct Fields {
        QString id {};
        QString name {};
        StrategyObjectType type = StrategyObjectType::player;
        int64_t color = 0; // 0xAARRGGBB
        JsonMap properties {};
        DateTime createdAt {};
        std::optional<DateTime> modifiedAt {};
        bool isGloballyVisible = true;

        friend bool operator==(const Fields&, const Fields&) = default;
    };
    struct Changes {
        std::optional<QString> id {};
        std::optional<QString> name {};
        std::optional<StrategyObjectType> type {};
        std::optional<int64_t> color {};
        std::optional<JsonMap> properties {};
        std::optional<DateTime> createdAt {};
        CopyArg<DateTime> modifiedAt {};
        std::optional<bool> isGloballyVisible {};
    };

    StrategyObject() = default;
    explicit StrategyObject(Fields fields)
        : m(std::move(fields))
    {
    }

    // A ball created now with {"ballType": "rugby"}; sports replace the properties as needed.
    static StrategyObject ball(int64_t color, QString id, QString name);
    // A freehand drawing created now. Throws DataValidationException
    // ("TOO_MANY_DRAWING_POINTS") for more than 1000 points.
    static StrategyObject drawing(int64_t color, QString id, QString name,
        const std::vector<QPointF>& points, double strokeWidth);
    // A player created now. Throws DataValidationException ("INVALID_JERSEY_NUMBER") unless the
    // jersey number is 1 to 3 ASCII letters, digits, '+' or '-'.
    static StrategyObject player(
        QString id, QString jerseyNumber, int64_t numberColor, QString playerName, int64_t color);

    static constexpr std::size_t maxDrawingPoints = 1000;

    const QString& id() const { return m.id; }
    const QString& name() const { return m.name; }
    StrategyObjectType type() const { return m.type; }
    int64_t color() const { return m.color; }
    const JsonMap& properties() const { return m.properties; }
    const DateTime& createdAt() const { return m.createdAt; }
    const std::optional<DateTime>& modifiedAt() const { return m.modifiedAt; }
    bool isGloballyVisible() const { return m.isGloballyVisible; }

    StrategyObject copyWith(const Changes& changes) const;

    // Every key written ("modifiedAt" null when absent). A "type" that names no kind reads as
    // annotation; a missing one fails (FormatError).
    Json toJson() const;
    static StrategyObject fromJson(const Json& json);

    friend bool operator==(const StrategyObject&, const StrategyObject&) = default;
    std::size_t hash() const;
    QString toString() const;

private:
    Fields m;
};

// The objects of a play or a template by id, in insertion order.
using StrategyObjectMap = OrderedMap<QString, StrategyObject>;

struct StrategyObjectMapConverter {
    static Json toJson(const StrategyObjectMap& objects);
    // Every value must be a map.
    static StrategyObjectMap fromJson(const Json& json);
};

} // namespace velmora
