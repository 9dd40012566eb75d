#include "activities/rugby/rugby_field_constants.h"

#include "activities/core/new_plays.h"

namespace velmora {

JsonMap RugbyFieldConstants::sportSpecificDimensions() const
{
    // One definition of the rugby settings: the fallback field of new plays holds the same map.
    return rugbyFieldConstant().sportSpecificProperties();
}

} // namespace velmora
