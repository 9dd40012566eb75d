#pragma once

#include "activities/core/field_constants.h"

namespace velmora {

// The gridiron: 100 yards goal line to goal line, 53 1/3 yards wide, in metres.
class AmericanFootballFieldConstants : public FieldConstantsBase {
public:
    FieldType getFieldType() const override { return FieldType::americanFootball; }
    double fieldLength() const override { return 91.44; }
    double fieldWidth() const override { return 48.768; }
    int64_t defaultFieldColor() const override { return 0xFF357A38; }
    JsonMap sportSpecificDimensions() const override;
};

} // namespace velmora
