#pragma once

#include "activities/core/field_constants.h"

namespace velmora {

// A 27 x 16 m court with a rebounder and a forbidden zone at each end.
class TchoukballFieldConstants : public FieldConstantsBase {
public:
    FieldType getFieldType() const override { return FieldType::tchoukball; }
    double fieldLength() const override { return 27.0; }
    double fieldWidth() const override { return 16.0; }
    int64_t defaultFieldColor() const override { return 0xFFD2691E; }
    // A new map on every call.
    JsonMap sportSpecificDimensions() const override;
};

} // namespace velmora
