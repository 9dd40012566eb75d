#include "app_walk.h"

namespace velmora::testing {
namespace {

// The window with the virtual video player in place of the outside one.
class VideoWalk : public AppWalk {
protected:
    void SetUp() override
    {
        qputenv("VELMORA_WALK_VIDEO", "simulated");
        AppWalk::SetUp();
    }
    void TearDown() override
    {
        AppWalk::TearDown();
        qunsetenv("VELMORA_WALK_VIDEO");
    }
};

// A coach opens a built-in play, attaches a reference video in the Video tab, links the
// current frame to the video's time, reads what pacing still needs, and removes the video.
TEST_F(VideoWalk, CoachAttachesAVideoThatSetsThePace)
{
    ASSERT_TRUE(startAsNewCoach(QStringLiteral("Skip for now (default: Rugby)")));
    ASSERT_TRUE(click(QStringLiteral("Playbook")));
    ASSERT_TRUE(waitFor(QStringLiteral("Plays")));
    ASSERT_TRUE(click(QStringLiteral("Plays")));
    ASSERT_TRUE(waitFor(QStringLiteral("Basic Attack")));
    ASSERT_TRUE(click(QStringLiteral("Basic Attack")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/strategy-editor?")));

    // The side panel may start folded away: its handle opens it.
    if (!waitFor(QStringLiteral("Video"), 5)) {
        ASSERT_TRUE(click(QStringLiteral("Show properties")));
    }
    ASSERT_TRUE(waitFor(QStringLiteral("Video")));
    ASSERT_TRUE(click(QStringLiteral("Video")));
    ASSERT_TRUE(waitFor(QStringLiteral("Attach Video")));
    ASSERT_TRUE(click(QStringLiteral("Attach Video")));
    EXPECT_TRUE(waitFor(QStringLiteral("Please enter a URL")));
    ASSERT_TRUE(click(QStringLiteral("https://www.youtube.com/watch?v=...")));
    ASSERT_TRUE(type(QStringLiteral("https://youtu.be/abcdefghijk")));
    shot(QStringLiteral("video-walk-form"));
    ASSERT_TRUE(click(QStringLiteral("Attach Video")));

    ASSERT_TRUE(waitFor(QStringLiteral("Linked frames")));
    ASSERT_TRUE(waitFor(QStringLiteral("Video follows the timeline")))
        << "the player is attached to the timeline";
    ASSERT_TRUE(click(QStringLiteral("Link")));
    ASSERT_TRUE(waitFor(QStringLiteral("Link a frame")));
    EXPECT_TRUE(waitFor(QStringLiteral("Linking frame 0")));
    shot(QStringLiteral("video-walk-link-dialog"));
    // The time field has the video's position; Return confirms with it.
    ASSERT_TRUE(key(QStringLiteral("Return")));
    EXPECT_TRUE(waitGone(QStringLiteral("Link a frame")));
    EXPECT_TRUE(waitFor(QStringLiteral("0:00.0")) && waitFor(QStringLiteral("F0")));
    EXPECT_TRUE(waitFor(QStringLiteral("Link two frames first")));
    shot(QStringLiteral("video-walk-linked"));

    // A narrow window has no Video tab: the video waits in a sheet under the app bar, collapsed
    // until its handle is tapped.
    ASSERT_EQ(send(QStringLiteral("resize 500 800")), QStringLiteral("ok"));
    ASSERT_TRUE(waitFor(QStringLiteral("Video Reference")));
    EXPECT_TRUE(waitGone(QStringLiteral("Remove Video")));
    shot(QStringLiteral("video-walk-sheet-collapsed"));
    ASSERT_TRUE(click(QStringLiteral("Video Reference")));
    EXPECT_TRUE(waitFor(QStringLiteral("Remove Video")));
    EXPECT_TRUE(waitFor(QStringLiteral("0:00.0")) && waitFor(QStringLiteral("F0")));
    shot(QStringLiteral("video-walk-sheet-expanded"));
    ASSERT_EQ(send(QStringLiteral("resize 1280 800")), QStringLiteral("ok"));
    ASSERT_TRUE(waitFor(QStringLiteral("Video")));
    ASSERT_TRUE(click(QStringLiteral("Video")));

    ASSERT_TRUE(click(QStringLiteral("Remove Video")));
    EXPECT_TRUE(waitFor(QStringLiteral("Attach Video")));

    // The layers panel creates a visibility preset through its dialog.
    ASSERT_TRUE(click(QStringLiteral("Layers")));
    ASSERT_TRUE(click(QStringLiteral("Create new preset")));
    ASSERT_TRUE(waitFor(QStringLiteral("Create Visibility Preset")));
    ASSERT_TRUE(click(QStringLiteral("Preset Name")));
    ASSERT_TRUE(type(QStringLiteral("Wide")));
    ASSERT_TRUE(key(QStringLiteral("Return")));
    EXPECT_TRUE(waitGone(QStringLiteral("Create Visibility Preset")));
    EXPECT_TRUE(waitFor(QStringLiteral("Wide")));
    shot(QStringLiteral("video-walk-preset"));
}

} // namespace
} // namespace velmora::testing
