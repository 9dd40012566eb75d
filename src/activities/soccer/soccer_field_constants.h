#pragma once

#include "activities/core/field_constants.h"

namespace velmora {

// A full-size pitch of 105 x 68 m.
class SoccerFieldConstants : public FieldConstantsBase {
public:
    FieldType getFieldType() const override { return FieldType::soccer; }
    double fieldLength() const override { return 105.0; }
    double fieldWidth() const override { return 68.0; }
    int64_t defaultFieldColor() const override { return 0xFF4CAF50; }
    // A new map on every call.
    JsonMap sportSpecificDimensions() const override;
};

} // namespace velmora
