#pragma once

#include "data/repositories/storage/user_role.h"

#include <QString>

namespace velmora {

// The user-visible texts of a role, looked up in the current language on every call.
struct UserRoleLabels {
    static QString label(UserRole role);
    static QString tagline(UserRole role);
    static QString description(UserRole role);
};

} // namespace velmora
