/*
 * Describes one extra, editable property of an object and reads its current value leniently. The
 * named factories are the way in: each fixes the editor kind and the JSON type of the default,
 * then passes through the private constructor. The readers look the key up in an object's property
 * map and accept a value only if its type fits, so malformed data gives a fallback, not an
 * exception. They never write to the map, and a property does not change after construction.
 */
#include "activities/core/object_property.h"

#include "data/models/json_map.h"

#include "core/json.h"
#include "core/numbers.h"

namespace velmora {

QString toString(ObjectPropertyType type)
{
    return enumText(type);
}

ObjectProperty::ObjectProperty(QString key, QString label, ObjectPropertyType type,
    Json defaultValue, std::optional<QStringList> options, OptionLabel optionLabel)
    : m_key(std::move(key))
    , m_label(std::move(label))
    , m_type(type)
    , m_defaultValue(std::make_unique<const Json>(std::move(defaultValue)))
    , m_options(std::move(options))
    , m_optionLabel(std::move(optionLabel))
{
}

// Defined here because destroying the unique_ptr needs the complete Json type, which the header
// only forward-declares.
ObjectProperty::~ObjectProperty() = default;

ObjectPropertyPtr ObjectProperty::dropdown(
    QString key, QString label, QStringList options, QString defaultValue, OptionLabel optionLabel)
{
    // Plain new, since std::make_shared cannot reach the private constructor.
    return ObjectPropertyPtr(
        new ObjectProperty(std::move(key), std::move(label), ObjectPropertyType::dropdown,
            toJson(defaultValue), std::move(options), std::move(optionLabel)));
}

ObjectPropertyPtr ObjectProperty::toggle(QString key, QString label)
{
    return ObjectPropertyPtr(new ObjectProperty(std::move(key), std::move(label),
        ObjectPropertyType::toggle, Json(false), std::nullopt, {}));
}

ObjectPropertyPtr ObjectProperty::text(QString key, QString label, QString defaultValue)
{
    return ObjectPropertyPtr(new ObjectProperty(std::move(key), std::move(label),
        ObjectPropertyType::text, toJson(defaultValue), std::nullopt, {}));
}

ObjectPropertyPtr ObjectProperty::number(QString key, QString label, double defaultValue)
{
    return ObjectPropertyPtr(new ObjectProperty(std::move(key), std::move(label),
        ObjectPropertyType::number, Json(defaultValue), std::nullopt, {}));
}

QString ObjectProperty::labelFor(const QString& value) const
{
    // Calling an empty std::function would throw, hence the test.
    return m_optionLabel ? m_optionLabel(value) : value;
}

bool ObjectProperty::toggleValue(const JsonMap& properties) const
{
    const Json& map = properties.json();
    const std::string key = m_key.toStdString();
    if (map.is_object()) {
        auto it = map.find(key);
        if (it != map.end() && it->is_boolean())
            return it->get<bool>();
    }
    // The type test also covers properties of other kinds: a text property has a string default
    // and gives false here.
    return m_defaultValue->is_boolean() && m_defaultValue->get<bool>();
}

QString ObjectProperty::dropdownValue(const JsonMap& properties) const
{
    const Json& map = properties.json();
    const std::string key = m_key.toStdString();
    if (map.is_object()) {
        auto it = map.find(key);
        // The stored text is not compared with the options, so a choice that is no longer offered
        // comes back unchanged.
        if (it != map.end() && it->is_string())
            return toQString(it->get<std::string>());
    }
    return m_defaultValue->is_string() ? toQString(m_defaultValue->get<std::string>()) : QString();
}

QString ObjectProperty::numberText(const JsonMap& properties) const
{
    const Json& map = properties.json();
    if (map.is_object()) {
        const auto it = map.find(m_key.toStdString());
        // Integers must be tested first because is_number() accepts them too; a stored 7 is
        // printed as "7" without a detour through double.
        if (it != map.end() && it->is_number_integer())
            return QString::number(it->get<int64_t>());
        if (it != map.end() && it->is_number())
            return formatDouble(it->get<double>());
    }
    return QStringLiteral("0");
}

} // namespace velmora
