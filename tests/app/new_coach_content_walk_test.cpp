#include "app_walk.h"

#include "presentation/widgets/tutorial/tutorial_sequences.h"

namespace velmora::testing {
namespace {

// A coach new to the program finds the built-in content: the get-started section of the
// library, a built-in play in the sandbox, the starter templates, the drill library with an
// entry's sheet and its copy, and every lesson's tutorial play on the user's sport.
TEST_F(AppWalk, NewCoachOpensBuiltInContent)
{
    ASSERT_TRUE(waitFor(QStringLiteral("Soccer"), 40));
    ASSERT_TRUE(click(QStringLiteral("Soccer")));
    ASSERT_TRUE(waitFor(QStringLiteral("Continue as Coach")));
    ASSERT_TRUE(click(QStringLiteral("Continue as Coach")));
    ASSERT_TRUE(waitFor(QStringLiteral("Decline All")));
    ASSERT_TRUE(click(QStringLiteral("Decline All")));
    ASSERT_TRUE(waitFor(QStringLiteral("Playbook")));
    ASSERT_TRUE(click(QStringLiteral("Playbook")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/strategy-browser")));

    // The get-started section of an empty library, with its folders and the door.
    ASSERT_TRUE(waitFor(QStringLiteral("Get Started")));
    EXPECT_TRUE(waitFor(QStringLiteral("Plays")));
    EXPECT_TRUE(waitFor(QStringLiteral("Drills")));
    ASSERT_TRUE(waitFor(QStringLiteral("16 situations")));
    shot(QStringLiteral("library-get-started"));

    // A built-in play opens in the sandbox editor.
    ASSERT_TRUE(click(QStringLiteral("Plays")));
    ASSERT_TRUE(waitFor(QStringLiteral("Wing Overlap")));
    shot(QStringLiteral("library-plays-folder"));
    ASSERT_TRUE(click(QStringLiteral("Wing Overlap")));
    ASSERT_TRUE(waitForLocation(
        QStringLiteral("/strategy-editor?sandbox=true&defaultId=wingOverlap&activityId=soccer")));
    shot(QStringLiteral("sandbox-play"));

    // The templates tab lists the starter templates.
    ASSERT_TRUE(send(QStringLiteral("push /strategy-browser?tab=templates")).startsWith("ok"));
    EXPECT_TRUE(waitFor(QStringLiteral("Corner Kick Setup")));
    shot(QStringLiteral("templates-starter"));

    // The door opens the drill library; an entry's sheet saves a copy into the library.
    ASSERT_TRUE(send(QStringLiteral("push /strategy-browser")).startsWith("ok"));
    ASSERT_TRUE(waitFor(QStringLiteral("16 situations")));
    ASSERT_TRUE(click(QStringLiteral("16 situations")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/help?tab=library&activity=soccer&from=playbook")));
    ASSERT_TRUE(waitFor(QStringLiteral("Rondo 4v2")));
    shot(QStringLiteral("drill-library"));
    ASSERT_TRUE(click(QStringLiteral("Rondo 4v2")));
    ASSERT_TRUE(waitFor(QStringLiteral("Save to my Playbook")));
    EXPECT_TRUE(waitFor(QStringLiteral("Open on the field")));
    shot(QStringLiteral("entry-sheet"));
    ASSERT_TRUE(click(QStringLiteral("Save to my Playbook")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/strategy-editor?id=strategy_")));
    ASSERT_TRUE(send(QStringLiteral("push /strategy-browser")).startsWith("ok"));
    EXPECT_TRUE(waitFor(QStringLiteral("Rondo 4v2")));
    shot(QStringLiteral("library-with-copy"));

    // Every lesson but the import one opens its tutorial play, moved onto soccer.
    for (const char* lesson : { "create_first", "editor_workspace", "customize_objects",
             "share_publish", "advanced_views", "pace_animation", "drawing_tools",
             "explore_strategy", "watch_animations", "annotate_field" }) {
        const QString id = QString::fromLatin1(lesson);
        ASSERT_TRUE(send(QStringLiteral("tutorial ") + id).startsWith("ok")) << lesson;
        EXPECT_TRUE(waitForLocation(QStringLiteral("/strategy-editor?sandbox=true&defaultId=")))
            << lesson;
        const QString at = location();
        EXPECT_TRUE(at.contains(QStringLiteral("&activityId=soccer"))) << qPrintable(at);
        EXPECT_TRUE(at.endsWith(QStringLiteral("&tutorialId=") + id)) << qPrintable(at);
        // The lesson starts at its first step.
        const auto steps = TutorialSequences::forTutorial(id);
        ASSERT_FALSE(steps.empty()) << lesson;
        EXPECT_TRUE(waitFor(steps.front().title)) << lesson;
        if (id == QStringLiteral("create_first"))
            shot(QStringLiteral("sandbox-lesson"));
        ASSERT_TRUE(send(QStringLiteral("push /strategy-browser")).startsWith("ok"));
        ASSERT_TRUE(waitForLocation(QStringLiteral("/strategy-browser")));
    }
}

} // namespace
} // namespace velmora::testing
