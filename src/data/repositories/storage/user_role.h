#pragma once

#include <QString>

namespace velmora {

// The user's role; its name is stamped into plays and ends the per-role box names.
enum class UserRole { coach, player };

inline QString userRoleName(UserRole role)
{
    return role == UserRole::player ? QStringLiteral("player") : QStringLiteral("coach");
}

// "UserRole." followed by the name.
inline QString toString(UserRole role)
{
    return QStringLiteral("UserRole.") + userRoleName(role);
}

// The per-role box of `baseName` ("strategies" gives "strategies_coach" or "strategies_player").
inline QString roleBoxName(const QString& baseName, UserRole role)
{
    return baseName + u'_' + userRoleName(role);
}

} // namespace velmora
