#pragma once

#include "data/models/field_configuration.h"
#include "data/models/strategy.h"

#include <QString>

#include <optional>

namespace velmora {

// New, empty plays and the rugby fallback field. Both reach the sports only through the
// installed ActivityLookup.

// A new play named `name` for `activityId`: the given field, else the activity's default field,
// else (unknown id) rugbyField(); one empty keyframe, version 1, metadata "creator" and
// "platform" (and "halfFieldMode" true when the field is in half-field mode).
// Throws DataValidationException "INVALID_STRATEGY_NAME_LENGTH" for a name outside 1 to 100
// UTF-16 code units, and StateError when no lookup is installed.
Strategy createStrategy(const QString& name, const QString& activityId,
    const std::optional<FieldConfiguration>& fieldConfiguration = std::nullopt);

// The registered rugby activity's default field, else rugbyFieldConstant(). Throws StateError
// when no lookup is installed.
FieldConfiguration rugbyField();

// The rugby field as it stands without the rugby activity: 100 x 70 m, 0xFF2E7D32, white
// markings and the rugby settings.
FieldConfiguration rugbyFieldConstant();

} // namespace velmora
