#pragma once

#include "activities/core/field_constants.h"

namespace velmora {

// A 25 x 20 m pool.
class SynchronizedSwimmingFieldConstants : public FieldConstantsBase {
public:
    FieldType getFieldType() const override { return FieldType::synchronizedSwimming; }
    double fieldLength() const override { return 25.0; }
    double fieldWidth() const override { return 20.0; }
    int64_t defaultFieldColor() const override { return 0xFF7FDBFF; }
    // A new map on every call.
    JsonMap sportSpecificDimensions() const override;
};

} // namespace velmora
