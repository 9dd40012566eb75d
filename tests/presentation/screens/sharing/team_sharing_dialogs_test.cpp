#include "../settings/settings_fixture.h"

#include "presentation/dialogs/sharing/encryption_unlock_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>

namespace velmora::testing {
namespace {

TEST(TeamSharingDialogs, TheUnlockLocationCarriesTheAddressOnlyWhenThereIsOne)
{
    EXPECT_EQ(unlockLocation(std::nullopt, QStringLiteral("/team/strategies")),
        QStringLiteral("/auth?tab=sign-in&return=%2Fteam%2Fstrategies"));
    EXPECT_EQ(unlockLocation(QString(), QStringLiteral("/team/strategies")),
        QStringLiteral("/auth?tab=sign-in&return=%2Fteam%2Fstrategies"));
    EXPECT_EQ(unlockLocation(QStringLiteral("ann+1@club.org"), QStringLiteral("/team/a b:c")),
        QStringLiteral("/auth?tab=sign-in&email=ann%2B1%40club.org&return=%2Fteam%2Fa%20b%3Ac"));
}

class TeamSharingDialogTest : public SettingsScreenTest { };

TEST_F(TeamSharingDialogTest, UnlockPushesTheSignInOverThePageAndLaterChangesNothing)
{
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    Task<void> later = EncryptionUnlockDialog::show(*router, QStringLiteral("ann@club.org"));
    settle();
    ASSERT_TRUE(shownTexts(host.get()).contains(QStringLiteral("Encryption Locked")));
    EXPECT_TRUE(shownTexts(host.get())
                    .contains(QStringLiteral("Your encryption keys need to be unlocked before "
                                             "using team features.\n\nSign in with "
                                             "your password to unlock.")));
    click(QStringLiteral("Later"));
    EXPECT_TRUE(later.isReady());
    EXPECT_EQ(location(), QStringLiteral("/settings"));

    const int depth = router->navigator()->depth();
    Task<void> unlock = EncryptionUnlockDialog::show(*router, QStringLiteral("ann@club.org"));
    settle();
    click(QStringLiteral("Unlock"));
    EXPECT_TRUE(unlock.isReady());
    EXPECT_EQ(
        location(), QStringLiteral("/auth?tab=sign-in&email=ann%40club.org&return=%2Fsettings"));
    EXPECT_EQ(router->navigator()->depth(), depth + 1) << "pushed, not gone to";
}

} // namespace
} // namespace velmora::testing
