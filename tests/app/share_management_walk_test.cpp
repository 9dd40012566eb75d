// A coach who made two live links of a play finds them on the settings page's "Manage Shares",
// revokes one from its details and shows the other again to copy its QR code.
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
};

TEST_F(ShareManagementWalk, ACoachRevokesOneLinkAndShowsAnotherAgain)
{
    const QString suffix = QString::number(QCoreApplication::applicationPid());
    const QString email = QStringLiteral("mona.manage") + suffix + QStringLiteral("@club.org");
    const QString password = QStringLiteral("lantern harbor quietly 42");
    ASSERT_TRUE(startAsNewCoach());
    ASSERT_TRUE(signUpAndConfirm(app(), QStringLiteral("Mona Manage") + suffix, email, password));
    ASSERT_TRUE(signInOnTab(app(), email, password, true));

    ASSERT_TRUE(saveRugbyDrillToPlaybook(app()));
    ASSERT_TRUE(createLink(QStringLiteral("Tuesday squad"), false));
    ASSERT_TRUE(createLink(QStringLiteral("Thursday group"), true));

    // Out of the editor to the pages the bottom bar shows.
    for (int step = 0; step < 3 && !waitFor(QStringLiteral("Profile"), 3); ++step)
        ASSERT_TRUE(click(QStringLiteral("Back")));
    ASSERT_TRUE(click(QStringLiteral("Profile")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/settings")));
    ASSERT_TRUE(waitFor(QStringLiteral("2 active shares"), 30));
    ASSERT_TRUE(click(QStringLiteral("Manage Shares")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/shares")));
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

} // namespace
} // namespace velmora::testing
