/*
 * Limits the published object scale to its range: 2.5 becomes 1.0 and 0.02 becomes 0.1.
 */
#include "domain/editor/global_object_scale.h"

#include <algorithm>

namespace velmora {

void GlobalObjectScale::set(double value)
{
    setState(std::clamp(value, minimum, maximum));
}

} // namespace velmora
