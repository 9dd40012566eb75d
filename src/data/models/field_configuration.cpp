/*
 * Derives canvas size and mode from a field's settings and carries those settings to and from
 * JSON. The methods read one private Fields value and leave it unchanged; copyWith and fromJson
 * fill a separate Fields and move it into a new object. The JSON pair shares ten keys, and
 * copying, equality, hash and text form cover the same ten members, so a new member has to be
 * added in each of these places.
 */
#include "data/models/field_configuration.h"

#include "data/models/internal/change.h"
#include "data/models/internal/hashing.h"
#include "data/models/internal/json_support.h"
#include "data/models/internal/text_form.h"

#include "core/platform_errors.h"

namespace velmora {

using namespace models_internal;

bool FieldConfiguration::isHalfFieldMode() const
{
    // The kind is tested before the value is read, so a missing flag, the text "true" or the
    // number 1 all count as full field instead of raising an error.
    const Json* flag = member(m.sportSpecificProperties.json(), "halfFieldMode");
    return flag && flag->is_boolean() && flag->get<bool>();
}

double FieldConfiguration::baseCanvasWidth() const
{
    // Length 100 at 20 pixels per metre gives 2000, or 1000 in half-field mode. Only this derived
    // width is halved; length() still reports the full 100.
    const double full = m.length * m.pixelsPerMeter;
    return isHalfFieldMode() ? full / 2 : full;
}

bool FieldConfiguration::hasPositiveDimensions() const
{
    // pixelsPerMeter takes no part in this test, and fromJson does not run it, so a configuration
    // read from JSON may still answer false here.
    return m.length > 0 && m.width > 0 && m.gridSpacing > 0;
}

FieldConfiguration FieldConfiguration::copyWith(const Changes& c) const
{
    // Starting from a full copy means that a member without a requested change keeps its present
    // value.
    Fields f = m;
    change(f.fieldType, c.fieldType);
    change(f.length, c.length);
    change(f.width, c.width);
    change(f.pixelsPerMeter, c.pixelsPerMeter);
    change(f.fieldColor, c.fieldColor);
    change(f.markingColor, c.markingColor);
    change(f.canvasBackgroundColor, c.canvasBackgroundColor);
    change(f.showGridLines, c.showGridLines);
    change(f.gridSpacing, c.gridSpacing);
    change(f.sportSpecificProperties, c.sportSpecificProperties);
    return FieldConfiguration(std::move(f));
}

Json FieldConfiguration::toJson() const
{
    // The kind is stored by name, not by index, so the order of EnumInfo's names must match the
    // enumerators: custom is 3 and names[3] is "custom".
    return ObjectWriter(10)
        .add("fieldType", jsonText(enumName(m.fieldType)))
        .add("length", m.length)
        .add("width", m.width)
        .add("pixelsPerMeter", m.pixelsPerMeter)
        .add("fieldColor", jsonArgb(m.fieldColor))
        .add("markingColor", jsonArgb(m.markingColor))
        .add("canvasBackgroundColor", jsonArgb(m.canvasBackgroundColor))
        .add("showGridLines", m.showGridLines)
        .add("gridSpacing", m.gridSpacing)
        .add("sportSpecificProperties", m.sportSpecificProperties.json())
        .take();
}

FieldConfiguration FieldConfiguration::fromJson(const Json& json)
{
    expectRecordObject(json, "FieldConfiguration");
    Fields f;
    const QString typeName = requiredString(json, "fieldType");
    // The match is exact, so "Rugby" is refused where "rugby" is accepted.
    const std::optional<FieldType> type = enumFromName<FieldType>(typeName);
    if (!type)
        throw FormatError(QStringLiteral("Unknown field type \"%1\"").arg(typeName));
    f.fieldType = *type;
    f.length = requiredDouble(json, "length");
    f.width = requiredDouble(json, "width");
    // The fallbacks here and below repeat the initialisers of Fields; change both together, or a
    // default-built field and one read from sparse JSON will differ.
    f.pixelsPerMeter = doubleOr(json, "pixelsPerMeter", 20.0);
    f.fieldColor = optionalArgb(json, "fieldColor").value_or(defaultFieldColor);
    f.markingColor = optionalArgb(json, "markingColor").value_or(defaultMarkingColor);
    f.canvasBackgroundColor
        = optionalArgb(json, "canvasBackgroundColor").value_or(defaultCanvasBackgroundColor);
    f.showGridLines = boolOr(json, "showGridLines", true);
    f.gridSpacing = doubleOr(json, "gridSpacing", 5.0);
    f.sportSpecificProperties = mapOr(json, "sportSpecificProperties");
    return FieldConfiguration(std::move(f));
}

bool operator==(const FieldConfiguration& a, const FieldConfiguration& b)
{
    return a.m.fieldType == b.m.fieldType && sameDouble(a.m.length, b.m.length)
        && sameDouble(a.m.width, b.m.width) && sameDouble(a.m.pixelsPerMeter, b.m.pixelsPerMeter)
        && a.m.fieldColor == b.m.fieldColor && a.m.markingColor == b.m.markingColor
        && a.m.canvasBackgroundColor == b.m.canvasBackgroundColor
        && a.m.showGridLines == b.m.showGridLines && sameDouble(a.m.gridSpacing, b.m.gridSpacing)
        && a.m.sportSpecificProperties == b.m.sportSpecificProperties;
}

std::size_t FieldConfiguration::hash() const
{
    // Takes the same ten members that operator== compares; adding anything equality ignores could
    // give equal configurations different hashes.
    return hashRecord("FieldConfiguration", m.fieldType, m.length, m.width, m.pixelsPerMeter,
        m.fieldColor, m.markingColor, m.canvasBackgroundColor, m.showGridLines, m.gridSpacing,
        m.sportSpecificProperties);
}

QString FieldConfiguration::toString() const
{
    return TextForm("FieldConfiguration")
        .field("fieldType", m.fieldType)
        .field("length", m.length)
        .field("width", m.width)
        .field("pixelsPerMeter", m.pixelsPerMeter)
        .field("fieldColor", argbText(m.fieldColor))
        .field("markingColor", argbText(m.markingColor))
        .field("canvasBackgroundColor", argbText(m.canvasBackgroundColor))
        .field("showGridLines", m.showGridLines)
        .field("gridSpacing", m.gridSpacing)
        .field("sportSpecificProperties", m.sportSpecificProperties)
        .text();
}

} // namespace velmora
