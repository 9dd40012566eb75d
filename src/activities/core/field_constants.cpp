/*
 * Builds the default field of a new play from the sport's virtual values; the marking colour is
 * the fixed white, so overriding defaultMarkingColor() leaves it unchanged here.
 */
#include "activities/core/field_constants.h"

namespace velmora {

FieldConfiguration FieldConstantsBase::toFieldConfiguration() const
{
    return FieldConfiguration({ .fieldType = getFieldType(),
        .length = fieldLength(),
        .width = fieldWidth(),
        .pixelsPerMeter = 20.0,
        .fieldColor = defaultFieldColor(),
        .markingColor = white,
        .canvasBackgroundColor = black,
        .showGridLines = true,
        .gridSpacing = 5.0,
        .sportSpecificProperties = sportSpecificDimensions() });
}

} // namespace velmora
