// The editor's controls take the presses on their own area, as the display server delivers
// them: no strip or panel lies over a button.
#include "app/app_walk.h"

namespace velmora::testing {
namespace {

TEST_F(AppWalk, EveryEditorControlTakesItsClick)
{
    ASSERT_TRUE(startAsNewCoach());
    ASSERT_TRUE(newPlayFromPlaybook(QStringLiteral("Press test")));
    ASSERT_TRUE(waitFor(QStringLiteral("More options"), 20));
    app().settle(1.0);
    shot(QStringLiteral("editor-controls-walk"));
    // Every shown control: nothing over its centre.
    const QString covered = send(QStringLiteral("covered"));
    EXPECT_TRUE(covered.startsWith(QStringLiteral("ok "))) << covered.toStdString();
    // The view buttons, each pressed where it is drawn.
    for (const char* control : { "Zoom In", "Zoom Out", "Fit to Screen", "Lock View" }) {
        const QString pressed = send(QStringLiteral("press ") + QLatin1String(control));
        EXPECT_TRUE(pressed.startsWith(QStringLiteral("ok")))
            << control << ": " << pressed.toStdString();
        app().settle(0.3);
    }
    // Locked, the button reads the other way.
    EXPECT_TRUE(waitFor(QStringLiteral("Unlock View"), 5));
}

} // namespace
} // namespace velmora::testing
