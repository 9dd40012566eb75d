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

// Escape in the 3D view steps back to the 2D view; only from there do the leave keys leave the
// editor.
TEST_F(AppWalk, EscapeLeavesTheThreeDViewFirst)
{
    ASSERT_TRUE(startAsNewCoach());
    ASSERT_TRUE(newPlayFromPlaybook(QStringLiteral("Three D")));
    ASSERT_TRUE(waitFor(QStringLiteral("More options"), 20));
    app().settle(1.0);
    // A player placed in the middle of the field (its tool's key, P), then selected (S).
    ASSERT_TRUE(expectOk(QStringLiteral("tap Playing field @ 0.3 0.3")));
    ASSERT_TRUE(key(QStringLiteral("P")));
    ASSERT_TRUE(expectOk(QStringLiteral("tap Playing field @ 0.5 0.5")));
    app().settle(0.3);
    ASSERT_TRUE(key(QStringLiteral("S")));
    ASSERT_TRUE(expectOk(QStringLiteral("tap Playing field @ 0.5 0.5")));
    app().settle(0.5);
    ASSERT_TRUE(click(QStringLiteral("3D Perspective")));
    ASSERT_TRUE(waitFor(QStringLiteral("Exit 3D View"), 10));
    shot(QStringLiteral("editor-walk-3d"));
    const QString editor = location();

    ASSERT_TRUE(key(QStringLiteral("Escape")));
    EXPECT_TRUE(waitFor(QStringLiteral("3D Perspective"), 10)) << "back in the 2D view";
    app().settle(0.5);
    EXPECT_EQ(location(), editor) << "Escape left the editor from the 3D view";

    // From the 2D view the leave keys leave the editor (Escape there is the canvas's first).
    ASSERT_TRUE(key(QStringLiteral("Alt+Left")));
    EXPECT_TRUE(waitForLocation(QStringLiteral("/strategy-browser"), 20));
}

} // namespace
} // namespace velmora::testing
