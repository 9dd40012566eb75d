#include "app_walk.h"

#include "presentation/widgets/tutorial/tutorial_sequences.h"
#include "presentation/widgets/video/web_view_module.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <unistd.h>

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

// A new coach opens the pacing lesson from the discover screen's tutorials and does what each
// step asks, by mouse and keyboard: gives frame 1 its own time, links a video to the play, links
// two frames to moments of it, lets the video set the pace and adds a pause. Every step moves on
// by its own action: "Skip" is never pressed, and the lesson ends with its card gone.
TEST_F(VideoWalk, ANewCoachFinishesTheVideoLessonWithoutSkipping)
{
    const std::vector<TutorialStepDefinition> steps
        = TutorialSequences::forTutorial(QStringLiteral("pace_animation"));
    const auto title = [&](const char* id) {
        for (const TutorialStepDefinition& step : steps)
            if (step.id == QLatin1String(id))
                return step.title;
        ADD_FAILURE() << "no step " << id;
        return QString();
    };
    const auto ok = [this](const QString& line) { return expectOk(line); };

    ASSERT_TRUE(startAsNewCoach());
    ASSERT_TRUE(click(QStringLiteral("Discover")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/help")));
    ASSERT_TRUE(click(QStringLiteral("Tutorial")));
    ASSERT_TRUE(waitFor(QStringLiteral("Pace the Action")));
    ASSERT_TRUE(click(QStringLiteral("Pace the Action")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/strategy-editor?sandbox=true")));

    ASSERT_TRUE(waitFor(title("read_tempo")));
    shot(QStringLiteral("pace-lesson-start"));
    ASSERT_TRUE(click(QStringLiteral("Next")));
    // "Right-click frame 1", choose 2.0 s and close the panel.
    ASSERT_TRUE(waitFor(title("open_tempo")));
    ASSERT_TRUE(ok(QStringLiteral("secondary 1 @ 0.5 0.5")));
    ASSERT_TRUE(waitFor(title("set_tempo")));
    ASSERT_TRUE(click(QStringLiteral("2.0 s")));
    shot(QStringLiteral("pace-lesson-tempo"));
    ASSERT_TRUE(key(QStringLiteral("Escape")));
    // Back to frame 0, then play.
    ASSERT_TRUE(waitFor(title("play_tempo")));
    ASSERT_TRUE(ok(QStringLiteral("tap 0 @ 0.5 0.5")));
    ASSERT_TRUE(click(QStringLiteral("Play")));
    // The Video tab of the properties panel.
    ASSERT_TRUE(waitFor(title("open_properties")));
    ASSERT_TRUE(click(QStringLiteral("Show properties")));
    ASSERT_TRUE(waitFor(title("open_video")));
    ASSERT_TRUE(click(QStringLiteral("Video")));
    // The play has no video yet: the lesson asks for one, and the coach links it.
    ASSERT_TRUE(waitFor(title("read_links")));
    ASSERT_TRUE(click(QStringLiteral("Next")));
    ASSERT_TRUE(waitFor(QStringLiteral("https://www.youtube.com/watch?v=...")));
    ASSERT_TRUE(click(QStringLiteral("https://www.youtube.com/watch?v=...")));
    ASSERT_TRUE(type(QStringLiteral("https://youtu.be/abcdefghijk")));
    shot(QStringLiteral("pace-lesson-video-asked"));
    ASSERT_TRUE(click(QStringLiteral("Save")));
    // The last frame, linked to a moment after the last link.
    const auto link = [&](const QString& frame, const QString& time) {
        ASSERT_TRUE(ok(QStringLiteral("tap %1 @ 0.5 0.5").arg(frame)));
        ASSERT_TRUE(click(QStringLiteral("Link")));
        ASSERT_TRUE(waitFor(QStringLiteral("Link a frame")));
        ASSERT_TRUE(click(QStringLiteral("Video time (m:ss.t)")));
        ASSERT_TRUE(key(QStringLiteral("Ctrl+A")));
        ASSERT_TRUE(type(time));
        ASSERT_TRUE(key(QStringLiteral("Return")));
        EXPECT_TRUE(waitGone(QStringLiteral("Link a frame")));
    };
    ASSERT_TRUE(waitFor(title("link_frame")));
    link(QStringLiteral("4"), QStringLiteral("1:00.0"));
    ASSERT_TRUE(waitFor(title("video_pace")));
    // A second frame, earlier in the video: two links, and the pace switch unlocks.
    link(QStringLiteral("0"), QStringLiteral("0:05.0"));
    EXPECT_TRUE(waitGone(QStringLiteral("Link two frames first"), 5));
    shot(QStringLiteral("pace-lesson-two-links"));
    ASSERT_TRUE(click(QStringLiteral("Video sets the pace")));
    ASSERT_TRUE(waitFor(title("play_video")));
    ASSERT_TRUE(ok(QStringLiteral("tap 0 @ 0.5 0.5")));
    ASSERT_TRUE(click(QStringLiteral("Play")));
    // Frame 1's panel says the video sets its time; closing it goes on.
    ASSERT_TRUE(waitFor(title("video_tempo")));
    ASSERT_TRUE(ok(QStringLiteral("secondary 1 @ 0.5 0.5")));
    ASSERT_TRUE(waitFor(QStringLiteral("Use my own tempo")));
    shot(QStringLiteral("pace-lesson-video-tempo"));
    ASSERT_TRUE(key(QStringLiteral("Escape")));
    // A pause: a frame that changes nothing, with its own time.
    ASSERT_TRUE(waitFor(title("add_pause")));
    ASSERT_TRUE(click(QStringLiteral("Add Frame")));
    ASSERT_TRUE(waitFor(title("set_pause")));
    ASSERT_TRUE(ok(QStringLiteral("secondary 5 @ 0.5 0.5")));
    ASSERT_TRUE(click(QStringLiteral("1.5 s")));
    ASSERT_TRUE(key(QStringLiteral("Escape")));
    ASSERT_TRUE(waitFor(title("play_pause")));
    ASSERT_TRUE(ok(QStringLiteral("tap 0 @ 0.5 0.5")));
    ASSERT_TRUE(click(QStringLiteral("Play")));
    // The last step done: the lesson ends on its completion card, no step left on screen.
    EXPECT_TRUE(waitFor(QStringLiteral("Tutorial completed!")));
    EXPECT_TRUE(waitGone(title("play_pause"), 5));
    EXPECT_TRUE(waitGone(QStringLiteral("Skip"), 5));
    shot(QStringLiteral("pace-lesson-done"));
}

// The outside player as users get it: the video tab loads the web view module beside velmora at
// the first video, and a velmora without it shows the player's error face and says why, instead
// of crashing or loading forever.
class RealPlayerWalk : public AppWalk {
protected:
    // From a new coach's home to the Video tab of a built-in play with a video attached.
    static ::testing::AssertionResult attachVideo(WalkedApp& app)
    {
        if (auto walked = walkLines(app,
                { QStringLiteral("click Playbook"), QStringLiteral("wait Plays 20"),
                    QStringLiteral("click Plays"), QStringLiteral("wait Basic Attack 20"),
                    QStringLiteral("click Basic Attack") });
            !walked)
            return walked;
        if (auto opened = walkToLocation(app, QStringLiteral("/strategy-editor?")); !opened)
            return opened;
        // The side panel may start folded away: its handle opens it.
        if (!app.send(QStringLiteral("wait Video 5")).startsWith(u"ok"))
            app.send(QStringLiteral("click Show properties"));
        return walkLines(app,
            { QStringLiteral("wait Video 20"), QStringLiteral("click Video"),
                QStringLiteral("wait Attach Video 20"), QStringLiteral("click Attach Video"),
                QStringLiteral("click https://www.youtube.com/watch?v=..."),
                QStringLiteral("type https://youtu.be/abcdefghijk"),
                QStringLiteral("click Attach Video"), QStringLiteral("wait Linked frames 20") });
    }
};

TEST_F(RealPlayerWalk, TheVideoTabLoadsTheWebViewModuleOrSaysItCannotPlay)
{
    const QString cannotStart = QStringLiteral("The video player cannot start");
    ASSERT_TRUE(startAsNewCoach(QStringLiteral("Skip for now (default: Rugby)")));
    ASSERT_TRUE(attachVideo(app()));
    app().settle(3);
    shot(QStringLiteral("real-player-video-tab"));
    EXPECT_FALSE(app().errors().contains(cannotStart)) << app().errors().toStdString();
    ASSERT_TRUE(app().isRunning());

    // The same build without its module beside it: a hard link to the executable in a folder of
    // its own (the module is looked for beside the path the process was started from; a
    // symbolic link would lead back to the build's folder).
    QTemporaryDir bare;
    const QString executable = QDir(bare.path()).filePath(QStringLiteral("velmora"));
    const QString built = QStringLiteral(VELMORA_EXE);
    ASSERT_TRUE(
        ::link(QFile::encodeName(built).constData(), QFile::encodeName(executable).constData()) == 0
        || QFile::copy(built, executable));
    ASSERT_FALSE(
        QFileInfo::exists(QDir(bare.path()).filePath(QString::fromLatin1(kWebViewModuleFile))));
    WalkedApp::Options options = walkOptions();
    options.executable = executable;
    WalkedApp without(options);
    QString error;
    ASSERT_TRUE(without.start(firstScreenText(), &error)) << error.toStdString();
    ASSERT_TRUE(walkAsNewCoach(without, QStringLiteral("Skip for now (default: Rugby)")));
    ASSERT_TRUE(attachVideo(without));
    ASSERT_TRUE(walkLines(without, { QStringLiteral("wait Open in browser 20") }));
    without.shot(QStringLiteral("real-player-without-module"));
    EXPECT_TRUE(without.errors().contains(cannotStart)) << without.errors().toStdString();
    EXPECT_TRUE(without.errors().contains(QString::fromLatin1(kWebViewModuleFile)));
    EXPECT_TRUE(without.isRunning());
}

} // namespace
} // namespace velmora::testing
