// The library is left by the mouse's back button wherever the pointer is, over a play's card
// too, and by Alt+Left wherever the focus is.
#include "app/app_walk.h"

namespace velmora::testing {
namespace {

TEST_F(AppWalk, EveryWayBackWorksOverACard)
{
    ASSERT_TRUE(startAsNewCoach(QStringLiteral("Skip for now (default: Rugby)")));
    ASSERT_TRUE(saveRugbyDrillToPlaybook(app()));
    const QString card = QStringLiteral("2 v 1 Passing Drill");
    ASSERT_TRUE(walkLines(app(),
        { QStringLiteral("push /strategy-browser"), QStringLiteral("wait Dismiss 20"),
            QStringLiteral("click Dismiss"), QStringLiteral("wait ") + card + QStringLiteral(" 20"),
            QStringLiteral("mouseback ") + card }));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/coach"), 10)) << "the back button over the card";
    shot(QStringLiteral("library-back-over-a-card"));

    // Alt+Left wherever the focus went in the library.
    ASSERT_TRUE(walkLines(app(),
        { QStringLiteral("push /strategy-browser"),
            QStringLiteral("wait ") + card + QStringLiteral(" 20"), QStringLiteral("key Tab"),
            QStringLiteral("key Alt+Left") }));
    EXPECT_TRUE(waitForLocation(QStringLiteral("/coach"), 10)) << "Alt+Left where the focus is";
}

} // namespace
} // namespace velmora::testing
