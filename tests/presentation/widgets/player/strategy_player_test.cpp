/*
 * Drives the strategy player, its controls, its tick and icon painting and the branch menu through
 * real Qt widgets, and checks what they report and what they paint. The player tests share a
 * fixture whose virtual clock replaces real time, so a run moves on only when a test runs a frame
 * or advances the scheduler. Such a test builds a player, lets one frame pass so that its
 * animation can exist, then acts on it and reads its state or the list of reported keyframes. The
 * painting tests draw into images and look for ink at computed pixels.
 */
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/player/strategy_branch_menu.h"
#include "presentation/widgets/player/strategy_player.h"
#include "presentation/widgets/player/strategy_player_controls.h"

#include "presentation/services/export/export_test_support.h"

#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "support/mouse_input.h"

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <QWidgetAction>
#include <gtest/gtest.h>

#include <functional>

namespace velmora {
namespace {

using Milliseconds = Scheduler::Milliseconds;

// Keyframe changes of every player made in one test land in the same list, so a test with two
// players cannot tell from it which one reported.
class StrategyPlayerTest : public ::testing::Test {
protected:
    // The callback is attached after construction and holds the fixture's pointer, so a player
    // must not outlive its test. It records the index counted from 0 over the total: the first of
    // three keyframes reads "0/3".
    std::unique_ptr<StrategyPlayer> make(int keyframes, StrategyPlayerConfig config = {})
    {
        auto player = std::make_unique<StrategyPlayer>(
            testing::exportPlay(keyframes, 1000), QStringLiteral("rugby"), config);
        player->resize(640, 400);
        player->setOnKeyframeChanged([this](int k, int n) {
            reports.push_back(QString::number(k) + u'/' + QString::number(n));
        });
        return player;
    }
    // The animation is made after the first drawn frame.
    void settle() { scheduler.runFrame(); }

    // Must stand before the scoped member, which takes a reference to it: members are built in
    // this order and destroyed in reverse.
    VirtualScheduler scheduler;
    ScopedCurrentScheduler scoped { scheduler };
    QStringList reports;
};

TEST_F(StrategyPlayerTest, ASingleKeyframeGivesAStillBoard)
{
    auto player = make(1, { .autoplay = true });
    settle();
    EXPECT_EQ(player->sampleCount(), 0);
    EXPECT_EQ(reports, QStringList { "0/1" });
    // A second frame gives the player a chance to report again; the list must stay at one entry.
    settle();
    EXPECT_EQ(reports, QStringList { "0/1" }) << "never twice the same keyframe";
    StrategyPlayerControls* controls = player->controls();
    ASSERT_TRUE(controls);
    // The counter shown to the user counts from 1, while the callback counts from 0, so the same
    // keyframe is "1/1" here and "0/1" in the reports.
    EXPECT_EQ(controls->partName(StrategyPlayerControls::counterPart), "1/1");
    EXPECT_FALSE(controls->paintedPartEnabled(StrategyPlayerControls::playPart));
    // With no samples there is no span to divide by, and the seek value rests at 0.
    EXPECT_EQ(controls->seekValue(), 0.0);
    EXPECT_TRUE(controls->paintedPartEnabled(StrategyPlayerControls::pathsPart));
    test::click(controls, controls->partRect(StrategyPlayerControls::pathsPart).center());
    EXPECT_TRUE(player->showsPaths()) << "only the paths toggle works";
}

TEST_F(StrategyPlayerTest, TheFourConditionsOfAnAnimatedPlayer)
{
    // Looping is off so that the run can reach its end; a looping one would never show the ended
    // state.
    auto player = make(3, { .autoplay = true, .loop = false });
    EXPECT_EQ(player->sampleCount(), 0) << "the still board comes first";
    settle();
    ASSERT_GT(player->sampleCount(), 1);
    EXPECT_EQ(player->ticks().size(), 1u) << "one tick for three keyframes";
    // The first and last keyframes map to the two ends of progress. An index with no keyframe,
    // such as 7 of 3, falls back to 0.0 and not to the end.
    EXPECT_EQ(player->progressForKeyframe(0), 0.0);
    EXPECT_EQ(player->progressForKeyframe(2), 1.0);
    EXPECT_EQ(player->progressForKeyframe(7), 0.0) << "past the last";
    EXPECT_TRUE(player->isRunning()) << "running";

    // Long enough to pass keyframe 1 but not to reach keyframe 2, so the pause below falls in the
    // middle of a run.
    scheduler.advance(Milliseconds(1200));
    EXPECT_EQ(player->currentKeyframe(), 1);
    player->togglePlay();
    EXPECT_TRUE(player->isPaused()) << "paused";
    EXPECT_FALSE(player->isRunning());
    EXPECT_FALSE(player->showsPlayAffordance()) << "a self-playing player shows the pause sign";
    // Exact equality is right here: a paused clock must leave the stored position untouched, not
    // merely close.
    const double held = player->progress();
    scheduler.advance(Milliseconds(500));
    EXPECT_EQ(player->progress(), held);

    player->togglePlay();
    scheduler.advance(Milliseconds(3000));
    EXPECT_TRUE(player->isEnded()) << "ended";
    EXPECT_EQ(player->progress(), 1.0);
    EXPECT_TRUE(player->showsPlayAffordance());
    // Each keyframe is reported once, although the run was paused and resumed between 1 and 2.
    EXPECT_EQ(reports, (QStringList { "0/3", "1/3", "2/3" }));

    player->togglePlay();
    EXPECT_FALSE(player->isEnded()) << "a replay from the start";
    EXPECT_EQ(player->progress(), 0.0);
    EXPECT_EQ(reports.back(), "0/3");

    // Being inactive is a state apart from the user's pause: neither running nor paused. That is
    // why activation alone can resume the run, with no further toggle.
    player->setActive(false);
    EXPECT_FALSE(player->isRunning()) << "halted";
    EXPECT_FALSE(player->isPaused());
    player->setActive(true);
    EXPECT_TRUE(player->isRunning()) << "becoming active resumes";
}

TEST_F(StrategyPlayerTest, ATapEndedOnTheBoardTogglesAndAPressAloneDoesNot)
{
    auto player = make(3, { .autoplay = true, .loop = false });
    settle();
    ASSERT_TRUE(player->isRunning());
    // Sends straight to the player and returns after the event is handled, so the state can be
    // checked at once. A release carries no held buttons, as Qt reports the buttons left down
    // after the event.
    const auto send = [&](QEvent::Type type, QPointF at) {
        QMouseEvent event(type, at, player->mapToGlobal(at), Qt::LeftButton,
            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(player.get(), &event);
    };
    send(QEvent::MouseButtonPress, QPointF(300, 200));
    EXPECT_TRUE(player->isRunning()) << "a press alone changes nothing";
    // The player is 640 wide, so x = 900 lies outside it and the release does not count as a tap.
    send(QEvent::MouseButtonRelease, QPointF(900, 200));
    EXPECT_TRUE(player->isRunning()) << "a press that slid off the board";
    send(QEvent::MouseButtonPress, QPointF(300, 200));
    // A small drift between press and release, here 10 by 5 pixels, still counts as a tap.
    send(QEvent::MouseButtonRelease, QPointF(310, 205));
    EXPECT_TRUE(player->isPaused()) << "a tap pauses";
}

TEST_F(StrategyPlayerTest, SeekingSpeedAndOneFrameSteps)
{
    auto player = make(4, { .autoplay = false, .loop = true });
    settle();
    EXPECT_TRUE(player->isPaused());
    EXPECT_TRUE(player->showsPlayAffordance()) << "waits for its first tap";

    // A drag on the timeline in its three steps: start, move, end. The player was paused before
    // it, so it must stay paused after, now at 0.5.
    player->seekStart();
    player->seek(0.5);
    player->seekEnd();
    EXPECT_FALSE(player->isRunning()) << "a seek begun while paused does not resume";

    // Each row starts where the one before ended, so the loop walks the full cycle: 1.0, 1.5, 2.0,
    // then round to 0.5 and back to 1.0.
    const struct {
        double before;
        double after;
    } speeds[] = { { 1.0, 1.5 }, { 1.5, 2.0 }, { 2.0, 0.5 }, { 0.5, 1.0 } };
    for (const auto& s : speeds) {
        EXPECT_EQ(player->speed(), s.before);
        player->cycleSpeed();
        EXPECT_EQ(player->speed(), s.after);
        EXPECT_EQ(player->progress(), 0.5) << "the position stays";
        EXPECT_TRUE(player->isPaused());
    }

    player->poseAt(3);
    EXPECT_EQ(player->progress(), 1.0);
    // At the end there is no next keyframe, so this call only returns to the start, still paused.
    // The next call is the one that plays, from keyframe 0 to 1.
    player->playOneFrame();
    EXPECT_EQ(player->progress(), 0.0) << "from the last keyframe back to the start";
    EXPECT_TRUE(player->isPaused());
    player->playOneFrame();
    scheduler.advance(Milliseconds(1100));
    EXPECT_EQ(player->currentKeyframe(), 1);
    // The step must land exactly on the keyframe's position; a clock that ran on for the rest of
    // the 1100 ms would leave progress beyond it.
    EXPECT_EQ(player->progress(), player->progressForKeyframe(1));
    EXPECT_FALSE(player->isRunning());

    player->togglePlay();
    scheduler.advance(Milliseconds(5000));
    EXPECT_FALSE(player->isEnded()) << "a looping run never ends";
    EXPECT_TRUE(player->isRunning());
}

TEST_F(StrategyPlayerTest, TransitionsBeforeWithoutAndPastTheAnimation)
{
    auto controller = std::make_shared<StrategyPlayerController>();
    // With no player to move, the task is finished on return, so a caller that awaits it is not
    // held forever.
    EXPECT_TRUE(controller->playTransition(0, 2).isReady()) << "no player attached";

    auto player = make(4, { .autoplay = false, .loop = false, .showControls = false });
    player->setController(controller);
    // Asked for before the first frame, when there is no animation yet, so the request has to be
    // kept until one exists. The 5 reaches beyond index 3, the last of four keyframes.
    Task<void> early = controller->playTransition(1, 5);
    EXPECT_FALSE(early.isReady()) << "waits for the animation";
    settle();
    EXPECT_FALSE(early.isReady());
    scheduler.advance(Milliseconds(2100));
    EXPECT_TRUE(early.isReady());
    EXPECT_EQ(player->currentKeyframe(), 3) << "past the last stops at the last";
    EXPECT_TRUE(player->isPaused());

    Task<void> back = controller->playTransition(2, -1);
    // The player jumps at once from 2 to 2 - 1 = 1, without a frame or any clock time.
    EXPECT_TRUE(back.isReady()) << "nothing to animate backwards";
    EXPECT_EQ(player->currentKeyframe(), 1);

    Task<void> stopped = controller->playTransition(0, 2);
    player->togglePlay(); // stops the transition's clock; the wait ends quietly
    // Runs what the stop has queued, so that the task can finish without the clock being advanced.
    drainMicrotasks();
    EXPECT_TRUE(stopped.isReady());

    // The test still owns the controller, which must notice that its player is gone.
    player.reset();
    EXPECT_FALSE(controller->attached());
}

TEST_F(StrategyPlayerTest, ATransitionThatNoAnimationCanPlayCompletesAtOnce)
{
    auto controller = std::make_shared<StrategyPlayerController>();
    auto player = make(1, { .autoplay = false });
    player->setController(controller);
    Task<void> transition = controller->playTransition(0, 1);
    EXPECT_TRUE(transition.isReady());

    auto other = make(3, { .autoplay = false });
    Task<void> waiting = other->playTransition(0, 1);
    // The wait began while the three-keyframe play was set and no frame had run. The
    // single-keyframe play that replaces it never gets an animation, so the frame below must
    // release the wait.
    other->setStrategy(testing::exportPlay(1));
    settle();
    EXPECT_TRUE(waiting.isReady()) << "the play lost its animation: the host goes on";
}

TEST_F(StrategyPlayerTest, AnInactivePlayerShowsOnlyItsBackground)
{
    auto player = make(3, { .autoplay = true });
    // Deactivated before the first frame, so not even keyframe 0 is reported.
    player->setActive(false);
    settle();
    EXPECT_TRUE(reports.isEmpty());
    QImage image(player->size(), QImage::Format_ARGB32);
    // Rendering includes child widgets, so controls would show up in the image; the second pixel
    // is read near the bottom left corner for that reason.
    player->render(&image);
    EXPECT_EQ(image.pixel(320, 200), 0xFF1A1A2E);
    EXPECT_EQ(image.pixel(5, 395), 0xFF1A1A2E) << "no controls either";
}

// A warm player (prepared, not playing) samples its play in the frames after the one that
// built it, so that building it next to the shown one holds no frame; playing takes what is
// sampled and samples the rest at once.
TEST_F(StrategyPlayerTest, AWarmPlayerSamplesInLaterFramesAndPlaysAtOnce)
{
    auto warm = make(3, { .autoplay = true });
    warm->setActive(false);
    settle();
    EXPECT_EQ(warm->sampleCount(), 0) << "nothing in the frame that built it";
    scheduler.advance(Scheduler::tickInterval);
    EXPECT_GT(warm->sampleCount(), 1) << "a short play in the next frame";
    // Checked before activation, because a player that becomes active starts to report.
    EXPECT_TRUE(reports.isEmpty());
    EXPECT_FALSE(warm->isRunning());
    warm->setActive(true);
    EXPECT_TRUE(warm->isRunning());

    auto soon = make(3, { .autoplay = true });
    soon->setActive(false);
    settle();
    soon->setActive(true);
    // No time has passed since activation, so the samples must have been made inside that call.
    EXPECT_GT(soon->sampleCount(), 1) << "becoming current before the warm-up ends";
    EXPECT_TRUE(soon->isRunning());
    const int samples = soon->sampleCount();
    scheduler.advance(Scheduler::tickInterval * 3);
    EXPECT_EQ(soon->sampleCount(), samples) << "the warm-up does not start over";
}

TEST(StrategyPlayerControls, SeekValueTicksAndLabels)
{
    StrategyPlayerControls controls({});
    controls.resize(400, 48);
    // The last frame's index is the sample count less one, so frame 1 of 2 gives 1 / (2 - 1) =
    // 1.0.
    controls.setValues({ .frame = 1, .sampleCount = 2 });
    EXPECT_EQ(controls.seekValue(), 1.0);
    EXPECT_EQ(speedLabel(1.0), QString::fromUtf8("1×"));
    EXPECT_EQ(speedLabel(0.5), QString::fromUtf8("0.5×"));
    EXPECT_EQ(speedLabel(1.5), QString::fromUtf8("1.5×"));

    // Returns the x positions, in rising order, where the image's middle row is bright against
    // black. The last entry is therefore the rightmost ink.
    const auto inkColumns = [](int width, std::vector<double> ticks) {
        QImage image(width, 48, QImage::Format_ARGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        paintTimelineTicks(painter, image.size(), ticks, 12);
        painter.end();
        std::vector<int> columns;
        for (int x = 0; x < width; ++x)
            if (qRed(image.pixel(x, 24)) > 100)
                columns.push_back(x);
        return columns;
    };
    // An inset of 12 on both sides uses up the whole width: 24 - 2 * 12 = 0.
    EXPECT_TRUE(inkColumns(24, { 0.5 }).empty()) << "no span left";
    const std::vector<int> right = inkColumns(112, { 1.3 });
    ASSERT_FALSE(right.empty());
    // The span runs from 12 to 112 - 12 = 100. A tick at 1.3 is held to 1.0, which is x = 100.
    EXPECT_EQ(right.back(), 100) << "clamped to the span's right end";
}

TEST(PlayOneFrameIcon, StepsWithTheSymbolsFontsMarkOverTheArrow)
{
    // Every dark pixel of the step glyph alone, drawn 1.2 times as large at (-0.1, -0.18) of
    // the size, is dark in the icon too.
    const int size = 40;
    // The canvas is twice the icon's size with the origin moved in by half a size, so strokes that
    // reach outside the icon's square, even at negative coordinates, are kept.
    const auto drawn = [&](const std::function<void(QPainter&)>& paint) {
        QImage image(size * 2, size * 2, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.translate(size / 2.0, size / 2.0);
        paint(painter);
        painter.end();
        return image;
    };
    const QImage icon
        = drawn([&](QPainter& p) { paintPlayOneFrameIcon(p, QPointF(0, 0), size, Qt::black); });
    const QImage mark = drawn([&](QPainter& p) {
        // Multiplying before dividing keeps the integer result at 40 * 6 / 5 = 48; 6 / 5 on its
        // own would be 1.
        paintIcon(p, QRectF(-size * 0.1, -size * 0.18, size * 1.2, size * 1.2),
            ShellIcons::forwardMedia, Qt::black, size * 6 / 5);
    });
    int markInk = 0;
    int missing = 0;
    for (int y = 0; y < mark.height(); ++y)
        for (int x = 0; x < mark.width(); ++x)
            if (qGray(mark.pixel(x, y)) < 64) {
                // A pixel is missing only if it is dark (below 64) in the mark and light (128 or
                // more) in the icon. The gap between the limits tolerates small differences in
                // edge smoothing.
                ++markInk;
                missing += qGray(icon.pixel(x, y)) >= 128;
            }
    // Guards the check below, which would pass with nothing compared if the glyph drew no ink.
    EXPECT_GT(markInk, 50);
    EXPECT_EQ(missing, 0);
}

TEST(StrategyBranchMenu, ListsVisibleBranchesMainFirst)
{
    const auto node = [](const char* id, const char* name, int64_t created, bool visible = true) {
        return BranchNode(BranchNode::Fields { .id = id,
            .name = name,
            .createdAt = DateTime { created, true },
            .isVisible = visible });
    };
    OrderedMap<QString, BranchNode> branches;
    branches.set("late", node("late", "Late", 300));
    branches.set("hidden", node("hidden", "Hidden", 100, false));
    branches.set("main", node("main", "Main Timeline", 500));
    branches.set("early", node("early", " ", 200));
    std::vector<QString> order;
    for (const BranchNode& b : visibleBranchesOf(branches))
        order.push_back(b.id());
    // The main branch leads although it is the newest (500). The others follow by creation time,
    // 200 before 300, whatever their insertion order, and the hidden one is left out although it
    // is the oldest.
    EXPECT_EQ(order, (std::vector<QString> { "main", "early", "late" }));

    QString chosen;
    StrategyBranchMenu menu(branches, "hidden", [&](const QString& id) { chosen = id; });
    EXPECT_EQ(menu.shownBranchId(), "main") << "a hidden branch is never chosen";
    EXPECT_EQ(menu.shownLabel(), "Main Timeline");
    menu.openMenu();
    ASSERT_TRUE(menu.menu());
    const QList<QAction*> actions = menu.menu()->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[1]->text(), "early") << "a blank name reads as the id";
    EXPECT_TRUE(actions[0]->isChecked());
    // 48 px rows: a dot, the label, and a check mark after the shown branch's label only.
    for (int i = 0; i < actions.size(); ++i) {
        auto* row = qobject_cast<QWidgetAction*>(actions[i])->defaultWidget();
        ASSERT_TRUE(row);
        // At least 200 wide, so that there is background to the right of a short label.
        row->resize(std::max(row->sizeHint().width(), 200), row->sizeHint().height());
        EXPECT_EQ(row->height(), 48);
        const QImage face = row->grab().toImage();
        // The label starts at x = 32, so its end is that plus the text's width. The scan below
        // starts 2 pixels later, to skip glyph edges that spill over.
        const int labelEnd = 32 + row->fontMetrics().horizontalAdvance(actions[i]->text());
        int inkAfterLabel = 0;
        for (int x = labelEnd + 2; x < face.width(); ++x)
            for (int y = 0; y < face.height(); ++y)
                inkAfterLabel += face.pixelColor(x, y) != face.pixelColor(face.width() - 1, 0);
        if (i == 0) {
            EXPECT_GT(inkAfterLabel, 10) << "the check mark follows the label";
        } else {
            EXPECT_EQ(inkAfterLabel, 0) << actions[i]->text().toStdString();
        }
        const QColor dot = face.pixelColor(16, 24);
        EXPECT_NE(dot, face.pixelColor(face.width() - 1, 0)) << "the branch's dot";
    }
    // A press on a row picks its branch and closes the menu.
    auto* lateRow = qobject_cast<QWidgetAction*>(actions[2])->defaultWidget();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(60, 24),
        lateRow->mapToGlobal(QPointF(60, 24)), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(lateRow, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(60, 24),
        lateRow->mapToGlobal(QPointF(60, 24)), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(lateRow, &release);
    EXPECT_EQ(chosen, "late");

    OrderedMap<QString, BranchNode> single;
    single.set("main", node("main", "Main Timeline", 500));
    // Two branches are stored but one is visible; the hidden one does not count towards having a
    // choice.
    single.set("hidden", node("hidden", "Hidden", 100, false));
    StrategyBranchMenu none(single, "main", {});
    EXPECT_TRUE(none.isHidden()) << "one visible branch: no menu";
}

} // namespace
} // namespace velmora
