#pragma once

#include "data/models/enum_names.h"
#include "data/models/json_fwd.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace velmora {

class JsonMap;

// The editor kind of an extra object property.
enum class ObjectPropertyType { dropdown, toggle, text, number };

template<> struct EnumInfo<ObjectPropertyType> {
    static constexpr const char* typeName = "ObjectPropertyType";
    static constexpr std::array<const char*, 4> names = { "dropdown", "toggle", "text", "number" };
};

// "ObjectPropertyType.dropdown"
QString toString(ObjectPropertyType type);

class ObjectProperty;
// Properties compare by identity: hold them through this pointer.
using ObjectPropertyPtr = std::shared_ptr<const ObjectProperty>;

// An extra property that the properties panel lets the user edit on an object; its value lives in
// the object's `properties` map under `key`.
class ObjectProperty {
public:
    using OptionLabel = std::function<QString(const QString& value)>;

    static ObjectPropertyPtr dropdown(QString key, QString label, QStringList options,
        QString defaultValue, OptionLabel optionLabel = {});
    // Default false, no options.
    static ObjectPropertyPtr toggle(QString key, QString label);
    // A line of free text; no options.
    static ObjectPropertyPtr text(QString key, QString label, QString defaultValue = {});
    // A decimal number, typed; no options.
    static ObjectPropertyPtr number(QString key, QString label, double defaultValue = 0.0);

    const QString& key() const { return m_key; }
    const QString& label() const { return m_label; }
    ObjectPropertyType type() const { return m_type; }
    // A text for dropdowns, a boolean for toggles.
    const Json& defaultValue() const { return *m_defaultValue; }
    const std::optional<QStringList>& options() const { return m_options; }
    // Empty when a choice shows as itself.
    const OptionLabel& optionLabel() const { return m_optionLabel; }

    // The display text of a dropdown choice: optionLabel's answer, else the value itself.
    QString labelFor(const QString& value) const;
    // A toggle's value in an object's properties: the stored boolean, else the default when it
    // is a boolean, else false.
    bool toggleValue(const JsonMap& properties) const;
    // A dropdown's or a text's value: the stored text, else the default when it is a text, else
    // empty.
    QString dropdownValue(const JsonMap& properties) const;
    // A number's value as its field shows it: the stored number's text form, else "0".
    QString numberText(const JsonMap& properties) const;

    ObjectProperty(const ObjectProperty&) = delete;
    ObjectProperty& operator=(const ObjectProperty&) = delete;
    ~ObjectProperty();

private:
    ObjectProperty(QString key, QString label, ObjectPropertyType type, Json defaultValue,
        std::optional<QStringList> options, OptionLabel optionLabel);

    QString m_key;
    QString m_label;
    ObjectPropertyType m_type;
    std::unique_ptr<const Json> m_defaultValue; // keeps the JSON library out of this header
    std::optional<QStringList> m_options;
    OptionLabel m_optionLabel;
};

} // namespace velmora
