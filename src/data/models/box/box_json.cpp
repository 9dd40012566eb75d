#include "data/models/box/box_json.h"

#include "data/models/field_configuration.h"
#include "data/models/history_action.h"
#include "data/models/object_state.h"
#include "data/models/position.h"
#include "data/models/strategy.h"
#include "data/models/strategy_group.h"
#include "data/models/strategy_object.h"
#include "data/models/strategy_template.h"
#include "data/models/timeline_branch.h"
#include "data/models/timeline_frame.h"
#include "data/models/video_reference.h"
#include "data/models/visibility_preset.h"

#include "box_store/binary/box_value.h"
#include "core/color.h"
#include "core/json.h"
#include "core/numbers.h"
#include "core/platform_errors.h"

#include <nlohmann/json.hpp>

namespace velmora {

using box_store::BoxMap;
using box_store::BoxValue;

BoxValue jsonToBoxValue(const Json& json)
{
    switch (json.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
        return BoxValue();
    case Json::value_t::boolean:
        return BoxValue(json.get<bool>());
    case Json::value_t::number_integer:
        return BoxValue(json.get<int64_t>());
    case Json::value_t::number_unsigned:
        return BoxValue(static_cast<int64_t>(json.get<uint64_t>()));
    case Json::value_t::number_float:
        return BoxValue(json.get<double>());
    case Json::value_t::string:
        return BoxValue(toQString(json.get_ref<const std::string&>()));
    case Json::value_t::array: {
        std::vector<BoxValue> list;
        list.reserve(json.size());
        for (const auto& element : json)
            list.push_back(jsonToBoxValue(element));
        return BoxValue::list(std::move(list));
    }
    case Json::value_t::object: {
        BoxMap map;
        for (const auto& [key, element] : json.items())
            map.set(BoxValue(toQString(key)), jsonToBoxValue(element));
        return BoxValue::map(std::move(map));
    }
    case Json::value_t::binary:
        break;
    }
    throw FormatError(QStringLiteral("JSON value has no box form"));
}

namespace {

std::string keyText(const BoxValue& key)
{
    switch (key.kind()) {
    case BoxValue::Kind::String:
        return key.toString().toStdString();
    case BoxValue::Kind::Int:
        return std::to_string(key.toInt());
    case BoxValue::Kind::Double:
        return formatDoubleUtf8(key.toDouble());
    case BoxValue::Kind::Bool:
        return key.toBool() ? "true" : "false";
    case BoxValue::Kind::Null:
        return "null";
    default:
        return dumpJson(boxValueToJson(key));
    }
}

template<typename T> Json listJson(const std::vector<T>& items)
{
    Json array = Json::array();
    for (const auto& item : items)
        array.push_back(item);
    return array;
}

// A stored record's own JSON form, or null when the object is of no record type known here.
std::optional<Json> objectJson(const BoxValue& value)
{
    if (const auto* v = value.objectAs<DateTime>())
        return toJson(v->toIso8601());
    if (const auto* v = value.objectAs<Color>())
        return Json(v->toArgb());
    if (const auto* v = value.objectAs<Strategy>())
        return v->toJson();
    if (const auto* v = value.objectAs<Template>())
        return v->toJson();
    if (const auto* v = value.objectAs<TemplateMetadata>())
        return v->toJson();
    if (const auto* v = value.objectAs<StrategyGroup>())
        return v->toJson();
    if (const auto* v = value.objectAs<TemplateGroup>())
        return v->toJson();
    if (const auto* v = value.objectAs<StrategyObject>())
        return v->toJson();
    if (const auto* v = value.objectAs<ObjectState>())
        return v->toJson();
    if (const auto* v = value.objectAs<Position>())
        return v->toJson();
    if (const auto* v = value.objectAs<FieldConfiguration>())
        return v->toJson();
    if (const auto* v = value.objectAs<TimelineFrame>())
        return v->toJson();
    if (const auto* v = value.objectAs<TimelineBranch>())
        return v->toJson();
    if (const auto* v = value.objectAs<VisibilityPreset>())
        return v->toJson();
    if (const auto* v = value.objectAs<HistoryAction>())
        return v->toJson();
    if (const auto* v = value.objectAs<VideoReference>())
        return v->toJson();
    if (const auto* v = value.objectAs<VideoTimestamp>())
        return v->toJson();
    if (const auto* v = value.objectAs<StrategyObjectType>())
        return toJson(enumName(*v));
    if (const auto* v = value.objectAs<FieldType>())
        return toJson(enumName(*v));
    if (const auto* v = value.objectAs<HistoryActionType>())
        return toJson(enumName(*v));
    return std::nullopt;
}

} // namespace

Json boxValueToJson(const BoxValue& value)
{
    using Kind = BoxValue::Kind;
    switch (value.kind()) {
    case Kind::Null:
        return Json();
    case Kind::Int:
        return Json(value.toInt());
    case Kind::Double:
        return Json(value.toDouble());
    case Kind::Bool:
        return Json(value.toBool());
    case Kind::String:
        return toJson(value.toString());
    case Kind::Bytes: {
        Json array = Json::array();
        for (char byte : value.toBytes())
            array.push_back(static_cast<int>(static_cast<unsigned char>(byte)));
        return array;
    }
    case Kind::IntList:
        return listJson(value.toIntList());
    case Kind::DoubleList:
        return listJson(value.toDoubleList());
    case Kind::BoolList: {
        Json array = Json::array();
        for (bool b : value.toBoolList())
            array.push_back(b);
        return array;
    }
    case Kind::StringList: {
        Json array = Json::array();
        for (const QString& s : value.toStringList())
            array.push_back(toJson(s));
        return array;
    }
    case Kind::List: {
        Json array = Json::array();
        for (const BoxValue& element : value.toList())
            array.push_back(boxValueToJson(element));
        return array;
    }
    case Kind::Map: {
        Json object = Json::object();
        for (const auto& [key, element] : value.toMap().entries())
            object[keyText(key)] = boxValueToJson(element);
        return object;
    }
    case Kind::IntSet:
        return listJson(value.toIntSet().items);
    case Kind::DoubleSet:
        return listJson(value.toDoubleSet().items);
    case Kind::StringSet: {
        Json array = Json::array();
        for (const QString& s : value.toStringSet().items)
            array.push_back(toJson(s));
        return array;
    }
    case Kind::Set: {
        Json array = Json::array();
        for (const BoxValue& element : value.toSet().items)
            array.push_back(boxValueToJson(element));
        return array;
    }
    case Kind::Object:
        if (auto json = objectJson(value))
            return std::move(*json);
        throw FormatError(
            QStringLiteral("No JSON form for a stored ") + value.toObject().typeName());
    case Kind::BoxList:
        break;
    }
    throw FormatError(
        QStringLiteral("No JSON form for a stored ") + BoxValue::kindName(value.kind()));
}

} // namespace velmora
