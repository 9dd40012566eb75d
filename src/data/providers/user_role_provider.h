#pragma once

#include "data/repositories/storage/user_role.h"

#include "core/async/task.h"
#include "core/state/future_provider.h"
#include "core/state/provider.h"

#include <chrono>
#include <memory>
#include <optional>

namespace velmora {

// The user's role, as stored in the metadata entries "user_role" (the role's name) and
// "last_role_update" (local time of the last change, ISO-8601 without a zone).
namespace user_role_keys {
inline constexpr const char* userRole = "user_role";
inline constexpr const char* lastRoleUpdate = "last_role_update";
} // namespace user_role_keys

// The stored role: none when no role is stored, when the storage repository is not open
// within 5 s, and when reading fails. Read again whenever the repository is replaced. Kept.
// UI thread.
class UserRoleData : public state::AsyncNotifier<std::optional<UserRole>> {
public:
    static constexpr std::chrono::milliseconds storageWait { 5000 };

    Task<std::optional<UserRole>> build() override;

    // Writes the role and the time of the change, then publishes the role. Fails with the
    // "NOT_INITIALIZED" storage error when the repository is not initialised (checked before each
    // write) and with "METADATA_SET_FAILED" when a write fails.
    Task<void> persistRole(UserRole role);
    // Removes both entries, then publishes none. Fails with "NOT_INITIALIZED" or
    // "METADATA_REMOVE_FAILED".
    Task<void> clearRole();
};

extern const state::AsyncNotifierProvider<UserRoleData> userRoleDataProvider;

// The role that screens and the router follow: the stored role, taken again whenever it
// changes. Kept. UI thread.
class UserRoleManager : public state::AsyncNotifier<std::optional<UserRole>> {
public:
    // Between two looks at a running sync, and the longest total wait for it.
    static constexpr std::chrono::milliseconds syncPollInterval { 50 };
    static constexpr std::chrono::milliseconds syncWaitLimit { 1000 };

    Task<std::optional<UserRole>> build() override;

    // Lets a running sync finish (at most 1 s), stores the role, then publishes it. A failed
    // write propagates and leaves the published role unchanged.
    Task<void> setRole(UserRole role);
    // setRole(player), whatever the role is now: the switch the received-share flow makes before
    // it imports. Not a toggle.
    Task<void> switchRole();
    // Forgets the stored role and publishes none; does not wait for a sync.
    Task<void> clearRole();
};

extern const state::AsyncNotifierProvider<UserRoleManager> userRoleManagerProvider;

// The manager's role, or coach while it is none, loading or failed. Disposed when unwatched.
extern const state::Provider<UserRole> requireUserRoleProvider;
// The same over UserRoleData, for the holders that must not follow the manager. Disposed when
// unwatched.
extern const state::Provider<UserRole> requireUserRoleDataProvider;

// "coach" gives coach, "player" player, any other text coach (exact match).
UserRole userRoleFromName(const QString& name);

} // namespace velmora
