// A coach's settings page through the real window: the guest rows, a new account, the display
// name, role, activity, language and theme rows, a manual sync, the password change, the trusted
// devices, help and support, signing out and in, a password-sealed backup restored, and the
// account deleted.
#include "answered_library.h"
#include "app_walk.h"
#include "team_walk_steps.h"

#include "box_store/box/box.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QUrl>

#include <map>

namespace velmora::testing {
namespace {

class SettingsWalk : public AppWalk {
protected:
    static void SetUpTestSuite() { SetUpMailingSuite(); }
    QString email
        = QStringLiteral("sam.settings%1@club.org").arg(QCoreApplication::applicationPid());
    const QString password = QStringLiteral("lantern harbor quietly 42");
    // The profile's secure storage file as it stands, or null without one.
    Json storedSecrets() const
    {
        QDirIterator found(folder(), { QStringLiteral("secure_storage.json") }, QDir::Files,
            QDirIterator::Subdirectories);
        if (!found.hasNext())
            return Json();
        QFile file(found.next());
        if (!file.open(QIODevice::ReadOnly))
            return Json();
        return Json::parse(file.readAll().toStdString(), nullptr, false);
    }
    // The keys held in each of the profile's library boxes, read as the application opens them.
    // Only with the window closed: an open box belongs to its process.
    std::map<QString, QStringList> libraryBoxKeys() const
    {
        const QString root = folder();
        std::map<QString, QStringList> held;
        DeviceSafe::unsealForTesting();
        {
            box_store::BoxStore engine;
            const auto service
                = std::make_shared<DataInitializationService>(DataInitializationService::Config {
                    &engine, root + QStringLiteral("/home/Documents"),
                    std::make_shared<FileSecureStorage>(
                        root + QStringLiteral("/data/Velmora/Velmora/secure_storage")) });
            waitForTask(service->openStorage());
            StorageRepository repository(service->boxOpener());
            waitForTask(repository.initialize());
            for (const QString& name : StorageRepository::boxNames()) {
                QStringList keys;
                for (const box_store::BoxKey& key :
                    service->boxOpener()
                        .openBox(name, StorageRepository::valueTypeOf(name))
                        ->keys())
                    keys << key.displayText();
                held[name] = keys;
            }
            waitForTask(repository.close());
            for (const QString& name : StorageRepository::boxNames()) {
                if (engine.isBoxOpen(name))
                    engine.closeBox(name);
            }
        }
        DeviceSafe::unsealForTesting();
        return held;
    }
};

// The settings page has no back control of its own: each back key pops it when it was pushed,
// and goes to the coach's home when the bottom navigation opened it.
TEST_F(SettingsWalk, TheBackKeysLeaveTheSettings)
{
    ASSERT_TRUE(startAsNewCoach());
    const QStringList ways { QStringLiteral("key Escape"), QStringLiteral("key Alt+Left"),
        QStringLiteral("key Back"), QStringLiteral("mouseback") };
    for (const QString& way : ways) {
        ASSERT_TRUE(send(QStringLiteral("push /leaderboard")).startsWith(QStringLiteral("ok")));
        ASSERT_TRUE(waitForLocation(QStringLiteral("/leaderboard"), 10));
        ASSERT_TRUE(send(QStringLiteral("push /settings")).startsWith(QStringLiteral("ok")));
        ASSERT_TRUE(waitForLocation(QStringLiteral("/settings"), 10));
        app().settle(1);
        ASSERT_TRUE(send(way).startsWith(QStringLiteral("ok"))) << way.toStdString();
        EXPECT_TRUE(waitForLocation(QStringLiteral("/leaderboard"), 5))
            << way.toStdString() << " over a page: " << location().toStdString();
        send(QStringLiteral("push /coach"));
        ASSERT_TRUE(waitForLocation(QStringLiteral("/coach"), 10));
        ASSERT_TRUE(click(QStringLiteral("Profile")));
        ASSERT_TRUE(waitForLocation(QStringLiteral("/settings"), 10));
        app().settle(1);
        ASSERT_TRUE(send(way).startsWith(QStringLiteral("ok"))) << way.toStdString();
        EXPECT_TRUE(waitForLocation(QStringLiteral("/coach"), 5))
            << way.toStdString() << " opened from the navigation: " << location().toStdString();
        send(QStringLiteral("push /coach"));
        ASSERT_TRUE(waitForLocation(QStringLiteral("/coach"), 10));
    }
}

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
    // Profiles are public: the account's own row is asked for by its id, since other walks'
    // accounts share the stand-in.
    const Json profile = readAs(email, password,
        QStringLiteral("/rest/v1/user_profiles?select=display_name&user_id=eq.")
            + QString::fromStdString(user.value("id", std::string())));
    ASSERT_TRUE(profile.is_array() && profile.size() == 1) << profile.dump();
    EXPECT_EQ(profile[0].value("display_name", ""), "Sam Walker") << "the profile row too";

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
    // The desktop has no mail program: the address and the details are there to copy.
    ASSERT_TRUE(click(QStringLiteral("Contact Support")));
    ASSERT_TRUE(
        waitFor(QStringLiteral("No mail app could be opened. Write to us at this address:"), 30));
    shot(QStringLiteral("settings-walk-support"));
    ASSERT_TRUE(click(QStringLiteral("Close")));
    ASSERT_TRUE(
        waitGone(QStringLiteral("No mail app could be opened. Write to us at this address:")));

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
    // The list drops the row at once; the backend's answer follows, confirmed by the snack.
    ASSERT_TRUE(waitFor(QStringLiteral("@blocked_walker unblocked"), 30));
    const Json blocks
        = readAs(email, changed, QStringLiteral("/rest/v1/user_blocks?select=blocked_id"));
    EXPECT_TRUE(blocks.is_array() && blocks.empty()) << blocks.dump();
    ASSERT_TRUE(click(QStringLiteral("Back")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/settings")));

    // Out and in again with the new password, then the account goes.
    ASSERT_TRUE(click(QStringLiteral("Sign Out")));
    ASSERT_TRUE(waitFor(QStringLiteral("Are you sure you want to sign out?")));
    shot(QStringLiteral("settings-walk-sign-out"));
    ASSERT_TRUE(send(QStringLiteral("click Sign Out")).startsWith("ok"));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/")));
    // Signed out, the role and the collection choice are asked again.
    ASSERT_TRUE(walkLines(app(),
        { QStringLiteral("wait Continue as Coach 20"), QStringLiteral("click Continue as Coach"),
            QStringLiteral("wait Decline All 20"), QStringLiteral("click Decline All"),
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
    const Json before = storedSecrets();
    ASSERT_TRUE(before.is_object() && before.size() > 1) << before.dump();
    ASSERT_TRUE(click(QStringLiteral("Delete My Account")));
    ASSERT_TRUE(waitFor(QStringLiteral("Continue as Coach"), 60));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/")));
    EXPECT_TRUE(readAs(email, changed, QStringLiteral("/auth/v1/user")).is_discarded())
        << "the stand-in keeps no such user";
    // The device keeps nothing of the account: its secure storage holds the device's own key
    // and at most an analytics id made afresh since.
    {
        const Json after = storedSecrets();
        ASSERT_TRUE(after.is_object()) << "no secure storage file below " << folder().toStdString();
        for (const auto& [key, value] : after.items()) {
            if (key == "velmora_analytics_device_id")
                EXPECT_NE(value, before.value(key, Json())) << "the analytics id is a new one";
            else
                EXPECT_EQ(key, "device_safe_key");
        }
    }
    // Nor do its library boxes.
    app().stop();
    for (const auto& [box, keys] : libraryBoxKeys())
        EXPECT_TRUE(keys.isEmpty()) << box.toStdString() << ": " << keys.join(", ").toStdString();
    // Started again, it is a new device's: the activity comes first.
    {
        QString error;
        ASSERT_TRUE(app().start(firstScreenText(), &error, 60)) << error.toStdString();
    }
    ASSERT_TRUE(walkLines(
        app(), { QStringLiteral("click Soccer"), QStringLiteral("wait Continue as Coach 20") }));
    // The form says so too.
    ASSERT_TRUE(walkLines(app(),
        { QStringLiteral("click Continue as Coach"), QStringLiteral("wait Decline All 20"),
            QStringLiteral("click Decline All"), QStringLiteral("wait Profile 30"),
            QStringLiteral("click Profile"), QStringLiteral("wait Guest User 20"),
            QStringLiteral("click Sign In"), QStringLiteral("wait Welcome Back 40"),
            QStringLiteral("click Email"), QStringLiteral("type ") + email,
            QStringLiteral("click Password"), QStringLiteral("type ") + changed,
            QStringLiteral("key Return"),
            backendWait(QStringLiteral("Invalid email or password. Please try again.")) }));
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

// Offline, sign-out cannot send what waits: the confirmation names the changes it would lose,
// and Cancel keeps them until the network returns and they go.
TEST_F(SettingsWalk, SigningOutOfflineNamesTheChangesThatWouldBeLost)
{
    const auto reconnect = qScopeGuard([] {
        control("PUT", QStringLiteral("/offline"), Json { { "offline", false } });
    });
    ASSERT_TRUE(startAsNewCoach(QStringLiteral("Skip for now (default: Rugby)")));
    ASSERT_TRUE(signUpAndConfirm(app(), QStringLiteral("Lena Leaving"), email, password));
    ASSERT_TRUE(signInOnTab(app(), email, password, true));
    ASSERT_TRUE(walkLines(app(),
        { QStringLiteral("push /settings"), QStringLiteral("wait Sync Now 30"),
            QStringLiteral("click Sync"), backendWait(QStringLiteral("All synced")) }));

    control("PUT", QStringLiteral("/offline"), Json { { "offline", true } });
    // A pass that the drop catches in flight goes on retrying inside its call's 60 s budget,
    // showing "Syncing..." until it gives up: only then does the row say offline.
    ASSERT_TRUE(waitFor(QStringLiteral("Offline - sync when connected"), 90));
    ASSERT_TRUE(
        createLibraryFolders(app(), { QStringLiteral("Kept One"), QStringLiteral("Kept Two") }));
    ASSERT_TRUE(walkLines(app(), { QStringLiteral("push /settings") }));
    ASSERT_TRUE(waitFor(QStringLiteral("2 changes waiting"), 20));

    ASSERT_TRUE(click(QStringLiteral("Sign Out")));
    ASSERT_TRUE(waitFor(QStringLiteral("Are you sure you want to sign out?")));
    // The confirmation first tries to send what waits, and names what is left once that fails.
    ASSERT_TRUE(waitFor(QStringLiteral("2 changes have not reached the cloud and will be lost.")));
    shot(QStringLiteral("settings-walk-sign-out-offline"));
    ASSERT_TRUE(click(QStringLiteral("Cancel")));
    ASSERT_TRUE(waitGone(QStringLiteral("2 changes have not reached the cloud and will be lost.")));
    EXPECT_EQ(location(), QStringLiteral("/settings"));
    ASSERT_TRUE(waitFor(QStringLiteral("2 changes waiting"), 20)) << "Cancel keeps both";

    control("PUT", QStringLiteral("/offline"), Json { { "offline", false } });
    ASSERT_TRUE(waitFor(QStringLiteral("Manually trigger sync"), 90));
    ASSERT_TRUE(click(QStringLiteral("Sync")));
    EXPECT_TRUE(waitFor(QStringLiteral("All changes synced")));
    const Json rows
        = readAsUntil(email, password, QStringLiteral("/rest/v1/strategy_groups?select=id"),
            [](const Json& rows) { return rows.is_array() && rows.size() == 2; });
    EXPECT_TRUE(rows.is_array() && rows.size() == 2) << rows.dump();
}

// A coach with a team turns one kind of team notification off from the settings page: the
// stand-in keeps one row for the team and user with that flag off and the others on, and the
// page shows it so when opened again.
TEST_F(SettingsWalk, ATeamCoachTurnsOneKindOfNotificationOff)
{
    const Outbox outbox = [](const QString& address) {
        return control("GET",
            QStringLiteral("/outbox?email=")
                + QString::fromLatin1(QUrl::toPercentEncoding(address)));
    };
    const QString suffix = QString::number(QCoreApplication::applicationPid());
    const QString address = QStringLiteral("nia.notes") + suffix + QStringLiteral("@club.org");
    ASSERT_TRUE(startAsNewCoach());
    ASSERT_TRUE(openTeamTab(app()));
    ASSERT_TRUE(signUpFromTeamTab(app(), outbox, QStringLiteral("Nia Notes") + suffix, address));
    ASSERT_TRUE(createTeam(app(), QStringLiteral("harbour rovers")));
    ASSERT_TRUE(waitFor(QStringLiteral("Harbour Rovers"), 60));

    ASSERT_TRUE(steps(app(),
        { QStringLiteral("push /settings"), QStringLiteral("wait Notifications 30"),
            QStringLiteral("click Notifications"),
            backendWait(QStringLiteral("Team strategies")) }));
    EXPECT_TRUE(waitForLocation(QStringLiteral("/settings/notifications")));
    EXPECT_TRUE(waitFor(QStringLiteral("Questions & replies"), 5));
    shot(QStringLiteral("settings-walk-notifications"));
    ASSERT_TRUE(click(QStringLiteral("Team strategies")));
    const Json rows = readAsUntil(address, password,
        QStringLiteral("/rest/v1/team_notification_prefs?select=plan_events,strategy_events,"
                       "thread_events,reminders"),
        [](const Json& rows) { return rows.is_array() && !rows.empty(); });
    ASSERT_TRUE(rows.is_array() && rows.size() == 1) << rows.dump();
    EXPECT_EQ(rows[0].value("strategy_events", true), false) << rows.dump();
    EXPECT_EQ(rows[0].value("plan_events", false), true) << rows.dump();
    EXPECT_EQ(rows[0].value("thread_events", false), true) << rows.dump();
    EXPECT_EQ(rows[0].value("reminders", false), true) << rows.dump();

    // Opened again, the page reads the row back.
    ASSERT_TRUE(steps(app(),
        { QStringLiteral("click Back"), QStringLiteral("wait Notifications 30"),
            QStringLiteral("click Notifications"),
            backendWait(QStringLiteral("Team strategies")) }));
    shot(QStringLiteral("settings-walk-notifications-off"));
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
