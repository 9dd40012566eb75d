#pragma once

#include "domain/services/gamification/gamification_ports.h"

#include "data/models/gamification/gamification_models.h"

#include "core/async/task.h"

#include <QString>

#include <memory>
#include <optional>

namespace velmora {

class BoxOpener;

// The local profile of each user in the box "player_profile": the profile's map form, keyed by
// user id, replaced whole at every write. UI thread.
class PlayerProfileService : public PlayerProfileRepository {
public:
    // Opens the box through `opener` (the device safe's), which hands out an already open box.
    explicit PlayerProfileService(std::shared_ptr<const BoxOpener> opener);

    // None for no entry and for an entry that cannot be read (which stays as it is); a failure
    // to open the box passes on.
    Task<std::optional<PlayerProfile>> getProfile(QString userId);
    // A failure to open or write passes on; the previous entry then stays.
    Task<void> saveProfile(PlayerProfile profile) override;

private:
    std::shared_ptr<const BoxOpener> m_opener;
};

} // namespace velmora
