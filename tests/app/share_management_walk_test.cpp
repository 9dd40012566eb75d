// A coach who made two live links of a play finds them on the settings page's "Manage Shares",
// revokes one from its details and shows the other again to copy its QR code; a link revoked on
// another device shows as such once F5 reloads the list.
#include "app_walk.h"

#include <QCoreApplication>

namespace velmora::testing {
namespace {

// Its users confirm their address through the mailed link.
class ShareManagementWalk : public AppWalk {
protected:
    static void SetUpTestSuite() { SetUpMailingSuite(); }

    ::testing::AssertionResult createLink(const QString& name, bool another)
    {
        if (auto done = click(QStringLiteral("More options")); !done)
            return done;
        if (auto done = waitFor(QStringLiteral("Share Strategy"), 10); !done)
            return done;
        if (auto done = click(QStringLiteral("Share Strategy")); !done)
            return done;
        if (another) {
            // The play's links come first; a new one is made from there.
            if (auto done = waitFor(QStringLiteral("Create New"), 30); !done)
                return done;
            if (auto done = click(QStringLiteral("Create New")); !done)
                return done;
        }
        if (auto done = waitFor(QStringLiteral("Share name (optional)"), 30); !done)
            return done;
        if (auto done = click(QStringLiteral("Share name (optional)")); !done)
            return done;
        if (auto done = type(name); !done)
            return done;
        if (auto done = click(QStringLiteral("Create Link")); !done)
            return done;
        // Only the first share shows what recipients will see before it goes.
        if (!another) {
            if (auto done = waitFor(QStringLiteral("What they'll see"), 20); !done)
                return done;
            if (auto done = click(QStringLiteral("Create Link")); !done)
                return done;
        }
        if (auto done = waitFor(QStringLiteral("Share Link"), 60); !done)
            return done;
        return click(QStringLiteral("Done"));
    }

    // A new coach `name` signed up and in, with the rugby drill saved and open in the editor;
    // answers the account's e-mail address.
    QString signedUpWithAPlay(const QString& name)
    {
        const QString suffix = QString::number(QCoreApplication::applicationPid());
        const QString email = name.toLower().replace(u' ', u'.') + suffix + "@club.org";
        const QString password = QStringLiteral("lantern harbor quietly 42");
        EXPECT_TRUE(startAsNewCoach());
        EXPECT_TRUE(signUpAndConfirm(app(), name + suffix, email, password));
        EXPECT_TRUE(signInOnTab(app(), email, password, true));
        EXPECT_TRUE(saveRugbyDrillToPlaybook(app()));
        return email;
    }

    // Out of the editor to the pages the bottom bar shows, then the settings page's "Manage
    // Shares" once `sharesSaid` shows there.
    ::testing::AssertionResult openManageShares(const QString& sharesSaid)
    {
        for (int step = 0; step < 3 && !waitFor(QStringLiteral("Profile"), 3); ++step)
            if (auto done = click(QStringLiteral("Back")); !done)
                return done;
        if (auto done = click(QStringLiteral("Profile")); !done)
            return done;
        if (auto done = waitForLocation(QStringLiteral("/settings")); !done)
            return done;
        if (auto done = waitFor(sharesSaid, 30); !done)
            return done;
        if (auto done = click(QStringLiteral("Manage Shares")); !done)
            return done;
        return waitForLocation(QStringLiteral("/shares"));
    }
};

TEST_F(ShareManagementWalk, ACoachRevokesOneLinkAndShowsAnotherAgain)
{
    (void)signedUpWithAPlay(QStringLiteral("Mona Manage"));
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(createLink(QStringLiteral("Tuesday squad"), false));
    ASSERT_TRUE(createLink(QStringLiteral("Thursday group"), true));
    ASSERT_TRUE(openManageShares(QStringLiteral("2 active shares")));
    ASSERT_TRUE(waitFor(QStringLiteral("My Shares"), 10));
    ASSERT_TRUE(waitFor(QStringLiteral("Thursday group"), 30));
    ASSERT_TRUE(waitFor(QStringLiteral("Total Views"), 5));
    EXPECT_FALSE(waitFor(QStringLiteral("share-management"), 1)) << "the plain route page is gone";
    shot(QStringLiteral("manage-walk-list"));

    // Its details, and a revoke confirmed there.
    ASSERT_TRUE(click(QStringLiteral("Tuesday squad")));
    ASSERT_TRUE(waitFor(QStringLiteral("Recent Access"), 10));
    ASSERT_TRUE(waitFor(QStringLiteral("Permissions"), 5));
    shot(QStringLiteral("manage-walk-details"));
    ASSERT_TRUE(click(QStringLiteral("Revoke Share")));
    ASSERT_TRUE(waitFor(QStringLiteral("Revoke Share?"), 10));
    shot(QStringLiteral("manage-walk-confirm"));
    ASSERT_TRUE(click(QStringLiteral("Revoke")));
    ASSERT_TRUE(waitFor(QStringLiteral("Share revoked successfully"), 30));
    ASSERT_TRUE(waitGone(QStringLiteral("Recent Access"), 10));
    ASSERT_TRUE(waitFor(QStringLiteral("Revoked"), 20));
    shot(QStringLiteral("manage-walk-revoked"));

    // The other link again, from the key kept on this device.
    ASSERT_TRUE(click(QStringLiteral("Show link")));
    ASSERT_TRUE(waitFor(QStringLiteral("Copy QR"), 20));
    ASSERT_TRUE(waitFor(QStringLiteral("Share Link"), 5));
    shot(QStringLiteral("manage-walk-live-link"));
    ASSERT_TRUE(click(QStringLiteral("Copy QR")));
    ASSERT_TRUE(waitFor(QStringLiteral("QR code copied! Paste it with Ctrl+V"), 10));
    ASSERT_TRUE(click(QStringLiteral("Done")));
    ASSERT_TRUE(waitGone(QStringLiteral("Copy QR"), 10));
    ASSERT_TRUE(location().startsWith(QStringLiteral("/shares"))) << location().toStdString();
}

TEST_F(ShareManagementWalk, F5ReloadsTheShares)
{
    const QString email = signedUpWithAPlay(QStringLiteral("Fred Five"));
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(createLink(QStringLiteral("Friday squad"), false));
    ASSERT_TRUE(openManageShares(QStringLiteral("1 active share")));
    ASSERT_TRUE(waitFor(QStringLiteral("Friday squad"), 30));
    ASSERT_FALSE(waitFor(QStringLiteral("Revoked"), 2));

    // Revoked elsewhere: this screen knows nothing of it until the list is loaded again.
    const Json revoked = control("POST", QStringLiteral("/sql"),
        Json { { "sql",
            QStringLiteral("UPDATE public.strategy_shares SET revoked_at = now() WHERE owner_id = "
                           "(SELECT id FROM auth.users WHERE email = '%1')")
                .arg(email)
                .toStdString() } });
    ASSERT_FALSE(revoked.is_null());
    ASSERT_FALSE(waitFor(QStringLiteral("Revoked"), 2));
    ASSERT_TRUE(key(QStringLiteral("F5")));
    ASSERT_TRUE(waitFor(QStringLiteral("Revoked"), 30));
    shot(QStringLiteral("manage-walk-f5-reloaded"));
}

} // namespace
} // namespace velmora::testing
