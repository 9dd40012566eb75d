#pragma once

#include "core/state/provider.h"

#include <cstdint>
#include <memory>

namespace velmora {

class AppMessagesApi;
class AppMessageVoterId;

// The backend calls of the in-app messages. Kept.
extern const state::Provider<std::shared_ptr<AppMessagesApi>> appMessagesApiProvider;
// The one voter id of this installation. Kept.
extern const state::Provider<std::shared_ptr<AppMessageVoterId>> appMessageVoterIdProvider;

// The device clock the messages read, in epoch milliseconds; tests replace it.
class EpochClock {
public:
    virtual ~EpochClock() = default;
    virtual int64_t nowMs() const = 0;
};
// None is the system clock. Kept.
extern const state::StateProvider<std::shared_ptr<const EpochClock>> appMessagesClockProvider;

} // namespace velmora
