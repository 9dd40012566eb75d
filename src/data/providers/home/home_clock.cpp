#include "data/providers/home/home_clock.h"

#include "core/state/ref.h"

namespace velmora {

DateTime homeNow(const state::Ref& ref)
{
    return ref.read(homeFixedNowProvider).value_or(DateTime::now());
}

} // namespace velmora
