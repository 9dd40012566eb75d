#pragma once

#include "core/async/task.h"

#include <memory>

namespace velmora {

class SecureStorage;

// The team keys kept in secure storage: "team_kp_<id>" pairs listed in "team_kp_index" and
// "gsk_<id>" group keys. Here only what sign-out needs. UI thread.
class TeamCryptoService {
public:
    explicit TeamCryptoService(std::shared_ptr<SecureStorage> storage);

    // Deletes every listed team's pair and group key, then the index. Never raises.
    Task<void> clearAllTeamKeys();

private:
    std::shared_ptr<SecureStorage> m_storage;
};

} // namespace velmora
