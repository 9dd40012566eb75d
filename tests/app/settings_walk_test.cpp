// A coach's settings page through the real window: the guest rows, a new account, the display
// name, role, activity, language and theme rows, a manual sync, the password change, the trusted
// devices, help and support, signing out and in, a password-sealed backup restored, and the
// account deleted.
#include "app_walk.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace velmora::testing {
namespace {

class SettingsWalk : public AppWalk {
protected:
    static void SetUpTestSuite() { SetUpMailingSuite(); }
    QString email
        = QStringLiteral("sam.settings%1@club.org").arg(QCoreApplication::applicationPid());
    const QString password = QStringLiteral("lantern harbor quietly 42");
};

TEST_F(SettingsWalk, ACoachRunsTheAccountFromTheSettingsPage)
{
    ASSERT_TRUE(startAsNewCoach());
    ASSERT_TRUE(click(QStringLiteral("Profile")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/settings")));
    ASSERT_TRUE(waitFor(QStringLiteral("Guest User")));
    EXPECT_TRUE(waitFor(QStringLiteral("Create an account to sync your data")));
    shot(QStringLiteral("settings-walk-guest"));
    ASSERT_TRUE(click(QStringLiteral("Sign In")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/auth")));
    ASSERT_TRUE(click(QStringLiteral("Back")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/settings")));

    ASSERT_TRUE(signUpAndConfirm(app(), QStringLiteral("Sam Settings"), email, password));
    ASSERT_TRUE(signInOnTab(app(), email, password, true));
    ASSERT_TRUE(waitFor(QStringLiteral("Sam Settings")));
    shot(QStringLiteral("settings-walk-account"));

    // The display name, kept in the account's metadata.
    ASSERT_TRUE(click(QStringLiteral("Edit Display Name")));
    ASSERT_TRUE(waitFor(QStringLiteral("Save")));
    ASSERT_TRUE(click(QStringLiteral("Display Name")));
    ASSERT_TRUE(key(QStringLiteral("Ctrl+A")));
    ASSERT_TRUE(type(QStringLiteral("Sam Walker")));
    ASSERT_TRUE(click(QStringLiteral("Save")));
    ASSERT_TRUE(waitFor(QStringLiteral("Sam Walker"), 30));
    const Json user = readAs(email, password, QStringLiteral("/auth/v1/user"));
    EXPECT_EQ(user.value("user_metadata", Json::object()).value("display_name", ""), "Sam Walker")
        << user.dump();

    // Role, activity, language and the look.
    ASSERT_TRUE(click(QStringLiteral("Role Mode")));
    ASSERT_TRUE(waitFor(QStringLiteral("Select Role")));
    ASSERT_TRUE(click(QStringLiteral("Player")));
    ASSERT_TRUE(waitGone(QStringLiteral("Select Role")));
    // The bottom navigation's home is now the player's.
    ASSERT_TRUE(click(QStringLiteral("Home")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/player")));
    ASSERT_TRUE(click(QStringLiteral("Profile")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/settings")));
    ASSERT_TRUE(click(QStringLiteral("Role Mode")));
    ASSERT_TRUE(waitFor(QStringLiteral("Select Role")));
    ASSERT_TRUE(click(QStringLiteral("Coach")));
    ASSERT_TRUE(waitGone(QStringLiteral("Select Role")));
    ASSERT_TRUE(click(QStringLiteral("Default Activity")));
    ASSERT_TRUE(waitFor(QStringLiteral("Select Default Activity")));
    ASSERT_TRUE(click(QStringLiteral("Basketball")));
    ASSERT_TRUE(waitGone(QStringLiteral("Select Default Activity")));
    ASSERT_TRUE(click(QStringLiteral("Language")));
    ASSERT_TRUE(waitFor(QStringLiteral("Select Language")));
    ASSERT_TRUE(click(QStringLiteral("Deutsch")));
    ASSERT_TRUE(waitFor(QStringLiteral("Sprache")));
    shot(QStringLiteral("settings-walk-deutsch"));
    ASSERT_TRUE(click(QStringLiteral("Sprache")));
    ASSERT_TRUE(click(QStringLiteral("English")));
    ASSERT_TRUE(waitFor(QStringLiteral("Language")));
    // The theme box opens its list; the pick comes a moment later, as a user's does.
    ASSERT_TRUE(click(QStringLiteral("Light")));
    app().settle(0.6);
    ASSERT_TRUE(click(QStringLiteral("Dark")));
    ASSERT_TRUE(click(QStringLiteral("Theme Style")));
    ASSERT_TRUE(waitFor(QStringLiteral("Select Theme Style")));
    ASSERT_TRUE(click(QStringLiteral("Classic Rugby")));
    (void)click(QStringLiteral("Apply"));
    ASSERT_TRUE(waitGone(QStringLiteral("Select Theme Style")));
    shot(QStringLiteral("settings-walk-dark"));

    // A manual sync.
    ASSERT_TRUE(click(QStringLiteral("Sync Now")));
    // The outcome's snack names the counts and the library check; the walk only lets it run.
    app().settle(5);
    shot(QStringLiteral("settings-walk-synced"));

    // The password, wrong first.
    const QString changed = QStringLiteral("copper meadow slowly 77");
    ASSERT_TRUE(click(QStringLiteral("Change Password")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/auth/change-password")));
    for (const QString& current : { QStringLiteral("not my password 1"), password }) {
        ASSERT_TRUE(click(QStringLiteral("Current password")));
        ASSERT_TRUE(key(QStringLiteral("Ctrl+A")));
        ASSERT_TRUE(type(current));
        ASSERT_TRUE(click(QStringLiteral("New Password")));
        ASSERT_TRUE(key(QStringLiteral("Ctrl+A")));
        ASSERT_TRUE(type(changed));
        ASSERT_TRUE(click(QStringLiteral("Confirm new password")));
        ASSERT_TRUE(key(QStringLiteral("Ctrl+A")));
        ASSERT_TRUE(type(changed));
        ASSERT_TRUE(key(QStringLiteral("Return")));
        if (current != password) {
            ASSERT_TRUE(waitFor(QStringLiteral("Incorrect password"), 40));
        }
    }
    ASSERT_TRUE(waitFor(QStringLiteral("Password Changed"), 60));
    ASSERT_TRUE(click(QStringLiteral("Done")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/settings")));

    // This device among the trusted ones.
    ASSERT_TRUE(click(QStringLiteral("Trusted Devices")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/devices")));
    ASSERT_TRUE(waitFor(QStringLiteral("This"), 30));
    shot(QStringLiteral("settings-walk-devices"));
    ASSERT_TRUE(click(QStringLiteral("Back")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/settings")));

    // Help and support.
    ASSERT_TRUE(click(QStringLiteral("Help Center")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/help-centre")));
    ASSERT_TRUE(click(QStringLiteral("Search questions...")));
    ASSERT_TRUE(type(QStringLiteral("branch")));
    ASSERT_TRUE(click(QStringLiteral("What are timeline branches?")));
    ASSERT_TRUE(waitFor(QStringLiteral("Branches let you build alternative scenarios from the same "
                                       "starting point. At any frame you can create a branch to "
                                       "explore another version of the play. Use the branch tree "
                                       "view to switch between branches. It is ideal for showing "
                                       "\"what if\" options in training sessions.")));
    shot(QStringLiteral("settings-walk-help"));
    ASSERT_TRUE(click(QStringLiteral("Back")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/settings")));
    // The desktop's mail handler takes the address (none answers on a bare test display).
    ASSERT_TRUE(click(QStringLiteral("Contact Support")));
    app().settle(2);
    shot(QStringLiteral("settings-walk-support"));

    // A member this account blocked (seeded on the stand-in) is unblocked from the privacy card.
    const Json account = readAs(email, changed, QStringLiteral("/auth/v1/user"));
    const QString blocker = QString::fromStdString(account.value("id", std::string()));
    ASSERT_FALSE(blocker.isEmpty()) << account.dump();
    const QString blocked
        = QStringLiteral("blocked.walker%1@club.org").arg(QCoreApplication::applicationPid());
    const Json seeded = control("POST", QStringLiteral("/sql"),
        Json { { "sql",
            QStringLiteral("WITH other AS (INSERT INTO auth.users (email, email_confirmed_at)"
                           " VALUES ('%1', now()) RETURNING id),"
                           " profile AS (INSERT INTO public.user_profiles (user_id, handle)"
                           " SELECT id, 'blocked_walker' FROM other)"
                           " INSERT INTO public.user_blocks (blocker_id, blocked_id)"
                           " SELECT '%2'::uuid, id FROM other")
                .arg(blocked, blocker)
                .toStdString() } });
    ASSERT_TRUE(seeded.is_object() && seeded.empty()) << seeded.dump();
    ASSERT_TRUE(click(QStringLiteral("Blocked accounts")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/settings/blocked-accounts")));
    ASSERT_TRUE(waitFor(QStringLiteral("@blocked_walker"), 30));
    shot(QStringLiteral("settings-walk-blocked"));
    ASSERT_TRUE(click(QStringLiteral("Unblock")));
    ASSERT_TRUE(waitFor(QStringLiteral("You haven't blocked anyone."), 30));
    const Json blocks
        = readAs(email, changed, QStringLiteral("/rest/v1/user_blocks?select=blocked_id"));
    EXPECT_TRUE(blocks.is_array() && blocks.empty()) << blocks.dump();
    ASSERT_TRUE(click(QStringLiteral("Back")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/settings")));

    // Out and in again with the new password, then the account goes.
    ASSERT_TRUE(click(QStringLiteral("Sign Out")));
    ASSERT_TRUE(waitFor(QStringLiteral("Are you sure you want to sign out? Any unsynced changes "
                                       "will remain on this device.")));
    shot(QStringLiteral("settings-walk-sign-out"));
    ASSERT_TRUE(send(QStringLiteral("click Sign Out")).startsWith("ok"));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/")));
    // Signed out, the role and the collection choice are asked again.
    ASSERT_TRUE(walkLines(app(),
        { QStringLiteral("wait Continue as Coach 20"), QStringLiteral("click Continue as Coach"),
            QStringLiteral("wait Decline all 20"), QStringLiteral("click Decline all"),
            QStringLiteral("wait Profile 30") }));
    ASSERT_TRUE(click(QStringLiteral("Profile")));
    ASSERT_TRUE(waitFor(QStringLiteral("Guest User")));
    ASSERT_TRUE(click(QStringLiteral("Sign In")));
    ASSERT_TRUE(signInOnTab(app(), email, changed, false));

    ASSERT_TRUE(click(QStringLiteral("Delete Account")));
    ASSERT_TRUE(waitFor(QStringLiteral("Type DELETE to confirm")));
    ASSERT_TRUE(click(QStringLiteral("DELETE")));
    ASSERT_TRUE(type(QStringLiteral("DELETE")));
    shot(QStringLiteral("settings-walk-delete"));
    ASSERT_TRUE(click(QStringLiteral("Delete My Account")));
    ASSERT_TRUE(waitFor(QStringLiteral("Continue as Coach"), 60));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/")));
    EXPECT_TRUE(readAs(email, changed, QStringLiteral("/auth/v1/user")).is_discarded())
        << "the stand-in keeps no such user";
    // The form says so too.
    ASSERT_TRUE(walkLines(app(),
        { QStringLiteral("click Continue as Coach"), QStringLiteral("wait Decline all 20"),
            QStringLiteral("click Decline all"), QStringLiteral("wait Profile 30"),
            QStringLiteral("click Profile"), QStringLiteral("wait Guest User 20"),
            QStringLiteral("click Sign In"), QStringLiteral("wait Welcome Back 40"),
            QStringLiteral("click Email"), QStringLiteral("type ") + email,
            QStringLiteral("click Password"), QStringLiteral("type ") + changed,
            QStringLiteral("key Return"),
            QStringLiteral("wait Invalid email or password. Please try again. 40") }));
    shot(QStringLiteral("settings-walk-deleted-sign-in"));
    ASSERT_TRUE(click(QStringLiteral("Back")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/settings")));

    // Reset App empties the device and decides afresh by way of "/init": the role is gone, the
    // activity is the default one again, so the role choice comes first.
    ASSERT_TRUE(click(QStringLiteral("Reset App")));
    ASSERT_TRUE(waitFor(QStringLiteral("Reset Everything")));
    ASSERT_TRUE(click(QStringLiteral("Reset Everything")));
    ASSERT_TRUE(waitFor(QStringLiteral("Choose your role to get started"), 60));
    EXPECT_EQ(location(), QStringLiteral("/"));
    shot(QStringLiteral("settings-walk-reset"));
}

// A backup sealed with a password from the settings page ("Backup Data"), restored from the
// settings page of a second, empty profile ("Restore Backup").
TEST_F(SettingsWalk, ABackupSealedWithAPasswordIsRestoredElsewhere)
{
    ASSERT_TRUE(startAsNewCoach(QStringLiteral("Skip for now (default: Rugby)")));
    ASSERT_TRUE(saveRugbyDrillToPlaybook(app()));
    ASSERT_TRUE(send(QStringLiteral("push /settings")).startsWith("ok"));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/settings")));
    ASSERT_TRUE(click(QStringLiteral("Backup Data")));
    ASSERT_TRUE(waitFor(QStringLiteral("Protect with a password")));
    ASSERT_TRUE(click(QStringLiteral("Protect with a password")));
    const QString secret = QStringLiteral("tidal spruce 9");
    ASSERT_TRUE(click(QStringLiteral("Enter backup password")));
    ASSERT_TRUE(type(secret));
    ASSERT_TRUE(click(QStringLiteral("Confirm the password")));
    ASSERT_TRUE(type(secret));
    shot(QStringLiteral("backup-walk-passwords"));
    ASSERT_TRUE(click(QStringLiteral("Create Backup")));
    ASSERT_TRUE(waitFor(QStringLiteral("Backup Complete"), 60));
    shot(QStringLiteral("backup-walk-done"));
    const QDir downloads(folder() + QStringLiteral("/home/Downloads"));
    const QStringList files = downloads.entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1) << files.join(", ").toStdString();
    const QString file = downloads.filePath(files.front());

    // An empty library elsewhere takes the play back from the sealed file.
    std::unique_ptr<WalkedApp> other = secondApp(firstScreenText());
    ASSERT_TRUE(walkAsNewCoach(*other, QStringLiteral("Skip for now (default: Rugby)")));
    ASSERT_TRUE(walkLines(*other,
        { QStringLiteral("click Profile"), QStringLiteral("wait Restore Backup 20"),
            QStringLiteral("click Restore Backup"),
            QStringLiteral("wait Select Backup File 20") }));
    other->shot(QStringLiteral("backup-walk-pick"));
    // The file dialog's name field has the keys.
    ASSERT_TRUE(walkLines(*other,
        { QStringLiteral("click Select Backup File"), QStringLiteral("wait Files of type: 20"),
            QStringLiteral("type ") + file, QStringLiteral("key Return"),
            QStringLiteral("wait This backup is protected. Enter the password chosen when it was "
                           "made. 30") }));
    ASSERT_TRUE(walkLines(*other,
        { QStringLiteral("click Password"), QStringLiteral("type ") + secret,
            QStringLiteral("click Restore Now"), QStringLiteral("wait Restore Complete 60") }));
    other->shot(QStringLiteral("backup-walk-restored"));
    ASSERT_TRUE(walkLines(*other,
        { QStringLiteral("click Done"), QStringLiteral("push /strategy-browser"),
            QStringLiteral("wait 2 v 1 Passing Drill 30") }));
}

} // namespace
} // namespace velmora::testing
