#pragma once

#include "presentation/screens/settings/settings_subpage.h"

#include "data/models/community/community_moderation_models.h"

#include <QString>

namespace velmora {

namespace routing {
class AppRouter;
}

// The page at "/settings/blocked-accounts": the members the user blocked, each with "Unblock";
// progress while the list loads, a message with "Retry" when it failed, another when nobody is
// blocked. UI thread.
class BlockedAccountsScreen : public SettingsSubpage {
public:
    enum class Body { loading, failed, empty, list };

    BlockedAccountsScreen(
        state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent = nullptr);

    Body body() const { return m_body; }
    // "@handle", else the display name, else "Former member".
    static QString shownName(const BlockedUser& user);
    // The shown name's first character after its first "@", upper-cased; "?" when none is left.
    static QString avatarLetter(const QString& shownName);
    // "Blocked " and the local day of the block in the locale's "yMMMd" form.
    static QString blockedSince(const BlockedUser& user);

    Task<void> unblock(BlockedUser user);

    static void registerRoute();

protected:
    void rebuild() override;

private:
    Body m_body = Body::loading;
};

} // namespace velmora
