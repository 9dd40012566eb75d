#pragma once

#include "activities/core/field_constants.h"

namespace velmora {

// The 18 x 9 m indoor court; the free zone is the renderer's run-off.
class VolleyballFieldConstants : public FieldConstantsBase {
public:
    FieldType getFieldType() const override { return FieldType::volleyball; }
    double fieldLength() const override { return 18.0; }
    double fieldWidth() const override { return 9.0; }
    int64_t defaultFieldColor() const override { return 0xFF0099CC; }
    // The attack lines, 3 m either side of the centre line.
    static constexpr double leftAttackLineX = 6.0;
    static constexpr double rightAttackLineX = 12.0;
    // A new map on every call.
    JsonMap sportSpecificDimensions() const override;
};

} // namespace velmora
