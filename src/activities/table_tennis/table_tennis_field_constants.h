#pragma once

#include "activities/core/field_constants.h"

namespace velmora {

// The 14 x 7 m playing space with the table at its centre.
class TableTennisFieldConstants : public FieldConstantsBase {
public:
    FieldType getFieldType() const override { return FieldType::tableTennis; }
    double fieldLength() const override { return 14.0; }
    double fieldWidth() const override { return 7.0; }
    int64_t defaultFieldColor() const override { return 0xFF9B3B32; }
    // A new map on every call.
    JsonMap sportSpecificDimensions() const override;
};

} // namespace velmora
