#pragma once

#include "data/models/field_configuration.h"
#include "data/models/json_map.h"

#include <cstdint>

namespace velmora {

// The part of a sport's field constants that the document model and the strategy codec read.
class FieldConstantsInfo {
public:
    virtual ~FieldConstantsInfo() = default;
    virtual int64_t defaultFieldColor() const = 0; // 0xAARRGGBB
    virtual int64_t defaultMarkingColor() const = 0; // 0xAARRGGBB
    // The sport's measurements (metres) and display switches; a new field's sport settings.
    virtual JsonMap sportSpecificDimensions() const = 0;
};

// The base of every sport's field constants: turns the sport's measurements into the default
// field of a new play.
class FieldConstantsBase : public FieldConstantsInfo {
public:
    static constexpr int64_t white = 0xFFFFFFFF;
    static constexpr int64_t black = 0xFF000000;

    virtual FieldType getFieldType() const = 0;
    virtual double fieldLength() const = 0; // metres, x
    virtual double fieldWidth() const = 0; // metres, y
    int64_t defaultMarkingColor() const override { return white; }

    // The sport's field type and size, 20 px per metre, its field colour, white markings, a black
    // canvas background, grid shown every 5 m, and sportSpecificDimensions. Sports with other
    // marking colours give their own.
    virtual FieldConfiguration toFieldConfiguration() const;
};

} // namespace velmora
