#pragma once

#include "activities/core/field_constants.h"

namespace velmora {

// The doubles court itself, 13.4 x 6.1 m.
class BadmintonFieldConstants : public FieldConstantsBase {
public:
    FieldType getFieldType() const override { return FieldType::badminton; }
    double fieldLength() const override { return 13.4; }
    double fieldWidth() const override { return 6.1; }
    int64_t defaultFieldColor() const override { return 0xFF2F7D5B; }
    // A new map on every call.
    JsonMap sportSpecificDimensions() const override;
};

} // namespace velmora
