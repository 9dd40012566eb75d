#pragma once

#include "activities/core/field_constants.h"

namespace velmora {

// The doubles court itself, 23.77 x 10.97 m.
class TennisFieldConstants : public FieldConstantsBase {
public:
    FieldType getFieldType() const override { return FieldType::tennis; }
    double fieldLength() const override { return 23.77; }
    double fieldWidth() const override { return 10.97; }
    int64_t defaultFieldColor() const override { return 0xFF4A7C59; }
    // A new map on every call.
    JsonMap sportSpecificDimensions() const override;
};

} // namespace velmora
