#pragma once

#include "activities/core/field_constants.h"

namespace velmora {

// A 15 x 10 m stage with gold markings.
class TheaterFieldConstants : public FieldConstantsBase {
public:
    FieldType getFieldType() const override { return FieldType::theater; }
    double fieldLength() const override { return 15.0; }
    double fieldWidth() const override { return 10.0; }
    int64_t defaultFieldColor() const override { return 0xFF2B2B2B; }
    int64_t defaultMarkingColor() const override { return 0xFFFFD700; }
    FieldConfiguration toFieldConfiguration() const override;
    // A new map on every call.
    JsonMap sportSpecificDimensions() const override;
};

} // namespace velmora
