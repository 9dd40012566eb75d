#pragma once

#include "core/state/future_provider.h"
#include "core/state/ref.h"

namespace velmora {

// The settled value of an async holder read from inside another holder's method. A plain read
// would let an unwatched auto-disposed holder go in the middle of its build; this one keeps it
// (listened to) until the reading holder rebuilds or is disposed.
template<state::AsyncProviderLike P>
Task<typename P::ValueType> heldRead(const state::Ref& ref, const P& provider)
{
    ref.listen(provider, [](const auto&, const auto&) {});
    return ref.readFuture(provider);
}

} // namespace velmora
