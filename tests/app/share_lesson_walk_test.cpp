#include "app_walk.h"

namespace velmora::testing {
namespace {

// The share lesson, whose steps lie in the share dialog: a window of its own above the editor.
class ShareLessonWalk : public AppWalk { };

// A new coach follows the share lesson from the editor's menu into the share dialog: the dialog
// is veiled while its two modes are explained, the comparison is lit and read, then the
// live-access tab is lit above the dialog, and a tap on it moves the lesson on; back in the
// menu, the other ways to share are lit.
TEST_F(ShareLessonWalk, TheLiveAccessTabIsLitAboveTheShareDialog)
{
    const auto text = [](const char* id, bool title) {
        return lessonStepText(QStringLiteral("share_publish"), id, title);
    };

    ASSERT_TRUE(startAsNewCoach());
    ASSERT_TRUE(expectOk(QStringLiteral("tutorial share_publish")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/strategy-editor?")));
    ASSERT_TRUE(waitFor(text("open_menu", true), 20));
    ASSERT_TRUE(click(QStringLiteral("More options")));
    // The menu's share entry lit above the open menu.
    ASSERT_TRUE(waitFor(text("share_option", true)));
    ASSERT_TRUE(waitFor(QStringLiteral("Share Strategy")));
    app().settle(0.5);
    shot(QStringLiteral("share-lesson-menu-share-lit"));
    ASSERT_TRUE(click(QStringLiteral("Share Strategy")));

    // The veil over the whole dialog while its two modes are explained.
    ASSERT_TRUE(waitFor(text("explore_share_dialog", true), 10));
    app().settle(0.5);
    shot(QStringLiteral("share-lesson-veil"));
    ASSERT_TRUE(click(QStringLiteral("Next")));

    // The comparison lit, then read in its sheet.
    ASSERT_TRUE(waitFor(text("compare_share_modes", true)));
    app().settle(0.5);
    shot(QStringLiteral("share-lesson-modes-lit"));
    ASSERT_TRUE(click(QStringLiteral("What's the difference?")));
    app().settle(1.0);
    shot(QStringLiteral("share-lesson-comparison"));
    ASSERT_TRUE(key(QStringLiteral("Escape")));

    // The live-access tab lit above the dialog; tapping it goes on to the live link.
    ASSERT_TRUE(waitFor(text("discover_live_access", false), 10));
    app().settle(0.5);
    shot(QStringLiteral("share-lesson-live-access-lit"));
    ASSERT_TRUE(click(QStringLiteral("Live Access")));
    ASSERT_TRUE(waitFor(text("explore_live_access", true), 10));
    app().settle(0.5);
    shot(QStringLiteral("share-lesson-live-link"));

    // The dialog closed, the menu again: publishing and sending to the team are lit in it.
    ASSERT_TRUE(click(QStringLiteral("Next")));
    ASSERT_TRUE(waitFor(text("reopen_menu", true)));
    ASSERT_TRUE(key(QStringLiteral("Escape")));
    EXPECT_TRUE(waitGone(QStringLiteral("What's the difference?"), 5));
    ASSERT_TRUE(click(QStringLiteral("More options")));
    ASSERT_TRUE(waitFor(text("discover_other_options", true), 10));
    app().settle(0.5);
    shot(QStringLiteral("share-lesson-menu-other-options-lit"));
}

} // namespace
} // namespace velmora::testing
