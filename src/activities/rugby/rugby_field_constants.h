#pragma once

#include "activities/core/field_constants.h"

namespace velmora {

// The rugby union pitch: 100 m try line to try line, 70 m wide, with the in-goal areas and the
// line distances as sport settings.
class RugbyFieldConstants : public FieldConstantsBase {
public:
    FieldType getFieldType() const override { return FieldType::rugby; }
    double fieldLength() const override { return 100.0; }
    double fieldWidth() const override { return 70.0; }
    int64_t defaultFieldColor() const override { return 0xFF2E7D32; }
    JsonMap sportSpecificDimensions() const override;
};

} // namespace velmora
