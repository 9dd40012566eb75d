#pragma once

#include "activities/core/field_constants.h"

namespace velmora {

// A 20 x 16 m dance floor or stage.
class DancingFieldConstants : public FieldConstantsBase {
public:
    FieldType getFieldType() const override { return FieldType::dancing; }
    double fieldLength() const override { return 20.0; }
    double fieldWidth() const override { return 16.0; }
    int64_t defaultFieldColor() const override { return 0xFFD2B48C; }
    // A new map on every call.
    JsonMap sportSpecificDimensions() const override;
};

} // namespace velmora
