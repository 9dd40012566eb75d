// A new coach in a short window: the empty library scrolls, its get-started strip and its
// phantom card keep their size, and no name in them is cut.
#include "app/app_walk.h"

namespace velmora::testing {
namespace {

class LibraryWalk : public AppWalk { };

TEST_F(LibraryWalk, AnEmptyLibraryInAShortWindowScrollsAndCutsNoName)
{
    ASSERT_TRUE(startAsNewCoach());
    ASSERT_TRUE(expectOk(QStringLiteral("resize 900 500")));
    ASSERT_TRUE(click(QStringLiteral("Playbook")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/strategy-browser")));
    if (waitFor(QStringLiteral("Dismiss"), 10)) {
        ASSERT_TRUE(click(QStringLiteral("Dismiss")));
    }
    ASSERT_TRUE(waitFor(QStringLiteral("Get Started")));
    ASSERT_TRUE(waitFor(QStringLiteral("16 situations")));
    shot(QStringLiteral("library-empty-short-window"));
    for (const char* name : { "Plays", "Drills", "16 situations" })
        EXPECT_TRUE(expectOk(QStringLiteral("whole ") + QString::fromLatin1(name))) << name;

    // The phantom card stands below the strip: the library scrolls down to it.
    const QString hint = QStringLiteral("Create your first strategy with the central + button");
    ASSERT_TRUE(waitFor(hint));
    for (int notch = 0; notch < 6; ++notch)
        ASSERT_TRUE(expectOk(QStringLiteral("wheel Get Started")));
    EXPECT_TRUE(expectOk(QStringLiteral("whole ") + hint));
    shot(QStringLiteral("library-empty-short-window-scrolled"));
}

} // namespace
} // namespace velmora::testing
