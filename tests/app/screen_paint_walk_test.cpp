// What the display server shows of the window, against what the window paints, through the
// shell's transitions.
#include "app/app_walk.h"

namespace velmora::testing {
namespace {

// After each transition of the shell the display server shows what the window paints: a fade
// that ends leaves no half-faded strip behind on a display without a compositor.
TEST_F(AppWalk, TheScreenShowsWhatTheWindowPaintsAfterEachTransition)
{
    const QString prefix = WalkedApp::shotFolder() + QStringLiteral("/screencheck-");
    const auto check = [&](const char* step) {
        app().settle(1.2);
        const QString answer = send(QStringLiteral("screencheck ") + prefix + QLatin1String(step));
        EXPECT_TRUE(answer.startsWith(QStringLiteral("ok")))
            << step << ": " << answer.toStdString();
    };
    check("activity");
    ASSERT_TRUE(click(QStringLiteral("Soccer")));
    ASSERT_TRUE(waitFor(QStringLiteral("Continue as Coach"), 10));
    check("role");
    ASSERT_TRUE(click(QStringLiteral("Continue as Coach")));
    // The consent question is a window of its own over the window: not compared.
    ASSERT_TRUE(waitFor(QStringLiteral("Decline All"), 10));
    ASSERT_TRUE(click(QStringLiteral("Decline All")));
    ASSERT_TRUE(waitFor(QStringLiteral("Profile"), 30));
    check("home");
    for (const char* tab : { "Playbook", "Discover", "Profile", "Home" }) {
        ASSERT_TRUE(click(QString::fromLatin1(tab)));
        check(tab);
    }
    ASSERT_TRUE(send(QStringLiteral("push /achievements")).startsWith(QStringLiteral("ok")));
    check("achievements");
}

} // namespace
} // namespace velmora::testing
