/*
 * Picks between two translation keys by testing for coach alone, so a role with any other value
 * gets the player wording. description() takes its keys from the settings texts, the other two
 * methods from the welcome texts.
 */
#include "presentation/screens/user_role_labels.h"

#include "i18n/error_texts.h"

namespace velmora {

QString UserRoleLabels::label(UserRole role)
{
    return i18n::currentText(role == UserRole::coach ? QStringLiteral("welcome.coach.role")
                                                     : QStringLiteral("welcome.player.role"));
}

QString UserRoleLabels::tagline(UserRole role)
{
    return i18n::currentText(role == UserRole::coach ? QStringLiteral("welcome.coach.tagline")
                                                     : QStringLiteral("welcome.player.tagline"));
}

QString UserRoleLabels::description(UserRole role)
{
    return i18n::currentText(role == UserRole::coach
            ? QStringLiteral("settings.generalSection.coachRoleDesc")
            : QStringLiteral("settings.generalSection.playerRoleDesc"));
}

} // namespace velmora
