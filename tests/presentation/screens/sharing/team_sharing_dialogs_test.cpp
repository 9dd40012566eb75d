#include "../settings/settings_fixture.h"

#include "presentation/dialogs/sharing/encryption_unlock_dialog.h"
#include "presentation/dialogs/sharing/join_team_dialog.h"

#include "core/links/app_link_urls.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>

namespace velmora::testing {
namespace {

TEST(TeamSharingDialogs, InviteLinksOfBothFormsPassAndEverythingElseIsRefused)
{
    const QString web = QStringLiteral("https://") + AppLinkUrls::webDomain();
    const struct {
        QString text;
        std::optional<std::pair<QString, QString>> invite;
    } cases[] = {
        { QStringLiteral("  velmora://join?t=team1#s3cret \n"),
            std::pair { QStringLiteral("team1"), QStringLiteral("s3cret") } },
        { QStringLiteral("\t") + web + QStringLiteral("/join?t=team1#s3cret  "),
            std::pair { QStringLiteral("team1"), QStringLiteral("s3cret") } },
        { QStringLiteral("velmora://join?t=team1"), std::nullopt },
        { QStringLiteral("velmora://join?t=#s3cret"), std::nullopt },
        { QStringLiteral("velmora://s/share9#key"), std::nullopt },
        { QStringLiteral("velmora://u/user3"), std::nullopt },
        { QStringLiteral("   "), std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseInviteLink(c.text), c.invite) << c.text.toStdString();
    EXPECT_EQ(joinLocation(QStringLiteral("team1"), QStringLiteral("s3cret")),
        QStringLiteral("/join?t=team1#s3cret"));
}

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

TEST_F(TeamSharingDialogTest, JoinHandsAGoodLinkOverAndExplainsABadOne)
{
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    std::vector<QString> went;
    JoinTeamDialog::show(topPage(), [&went](const QString& at) { went.push_back(at); });
    settle();
    auto* dialog = host->findChild<JoinTeamDialog*>(QStringLiteral("join_team_dialog"));
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(shown(dialog, QStringLiteral("Join"))->isEnabled());
    // Spaces only: Join is offered and then explains.
    dialog->setLinkText(QStringLiteral("   "));
    settle();
    ASSERT_TRUE(shown(dialog, QStringLiteral("Join"))->isEnabled());
    click(shown(dialog, QStringLiteral("Join")));
    EXPECT_TRUE(shownTexts(dialog).contains(
        QStringLiteral("Invalid invite link. Please check the link and try again.")));
    EXPECT_TRUE(went.empty());

    QApplication::clipboard()->setText(QStringLiteral(" velmora://join?t=team7#tok9 "));
    click(shown(dialog, QStringLiteral("Paste")));
    EXPECT_EQ(dialog->findChild<QPlainTextEdit*>()->toPlainText(),
        QStringLiteral(" velmora://join?t=team7#tok9 "));
    click(shown(dialog, QStringLiteral("Join")));
    settle();
    EXPECT_EQ(went, (std::vector<QString> { QStringLiteral("/join?t=team7#tok9") }));
    EXPECT_FALSE(host->findChild<JoinTeamDialog*>(QStringLiteral("join_team_dialog")));
}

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
