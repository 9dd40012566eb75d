/*
 * Checks the study flow from its pure calculations up to a live pager. Most tests build the same
 * nine-step route and feed it to functions that return a label, a list of steps or a list of
 * pages, so no widget needs to be shown. The later tests show real widgets and drive them with
 * hand-made mouse and touch events, and with a virtual scheduler that moves time one frame at a
 * time. Input modality and the activity registry are shared by the whole process, so tests that
 * touch them reset them or check them first.
 */
#include "presentation/screens/team/study/plan_study_screen.h"
#include "presentation/widgets/input_modality.h"
#include "presentation/widgets/team/study/flow/study_flow_pages.h"
#include "presentation/widgets/team/study/study_feed_card.h"
#include "presentation/widgets/team/study/study_feed_pager.h"
#include "presentation/widgets/team/study/study_overview.h"

#include "domain/planning/plan_outlines.h"

#include "activities/bootstrap.h"
#include "activities/core/activity_registry.h"
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "support/touch_screens.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QToolButton>
#include <QTouchEvent>

#include <gtest/gtest.h>

namespace velmora {
namespace {

using Item = TrainingPlanItem;

// The one letter serves as both the uid and the team strategy id, so a test can name a play by
// that letter in a route, in progress and in an exercise alike.
Item item(const char* uid, int64_t order, int64_t minutes = 10)
{
    return Item(Item::Fields { .teamStrategyId = QString::fromLatin1(uid),
        .order = order,
        .estimatedMinutes = minutes,
        .uid = QString::fromLatin1(uid) });
}

PlanFreeStep freeStep(const char* id, int64_t minutes = 10)
{
    return PlanFreeStep({ .id = QString::fromLatin1(id), .minutes = minutes });
}

// The item's uid is handed over as the step's key; the tests later read it back through playKey().
OutlineStep<Item> play(const Item& i)
{
    return OutlineStep<Item>::strategy(i, i.uid());
}

// Inside this namespace the name hides the C library's free, so unqualified calls below build an
// outline step.
OutlineStep<Item> free(const char* id)
{
    return OutlineStep<Item>::free(freeStep(id));
}

PlanStudyProgress progress(QStringList completed, QStringList seen = {})
{
    return PlanStudyProgress(
        { .completedStrategyIds = std::move(completed), .seenSteps = std::move(seen) });
}

// This block has an id but no title, which is what makes it the plain lead of the route; the other
// two carry titles.
const PlanBlock lead({ .id = "lead" });
const PlanBlock warmUp({ .id = "W", .title = "Warm-up" });
const PlanBlock attack({ .id = "A", .title = "Attack", .simultaneous = true });

// Nine steps: 1-3 in the plain lead, 4-6 in "Warm-up", 7-9 in "Attack".
StudyRoute nineSteps()
{
    // Counted from zero, the steps run a, b, x, c, y, d, e, f, z: plays sit at 0, 1, 3, 5, 6 and
    // 7, free steps at 2, 4 and 8. Many expected numbers below rest on this order, so moving a
    // step here changes them.
    const Item a = item("a", 0), b = item("b", 1), c = item("c", 2), d = item("d", 3),
               e = item("e", 4), f = item("f", 5);
    TrainingOutline outline { { { lead, { play(a), play(b), free("x") } },
        { warmUp, { play(c), free("y"), play(d) } },
        { attack, { play(e), play(f), free("z") } } } };
    return StudyRoute::of(outline, { a, b, c, d, e, f });
}

TEST(StudyFlowPieces, TheColumnIsAtMost520WideAndCentred)
{
    // Half of what 520 leaves over, but never under 20: 1000 gives (1000 - 520) / 2 = 240 and 600
    // gives 40. At 560 both rules give 20, and at 500 the half would be -10, so the minimum holds.
    const std::pair<int, int> cases[] = { { 1000, 240 }, { 500, 20 }, { 560, 20 }, { 600, 40 } };
    for (const auto& [width, side] : cases)
        EXPECT_EQ(StudyFlowPage::sideSpaceFor(width), side) << width;
}

TEST(StudyFlowPieces, ADragPastAnEndTurnsOncePer48Pixels)
{
    std::vector<int> turns;
    // The callback writes to turns by reference, so turns is declared first and outlives the
    // handoff.
    PagerHandoff handoff([&](int direction) { turns.push_back(direction); });
    handoff.scrollStarted();
    handoff.overScrolled(47, true);
    EXPECT_TRUE(turns.empty()) << "47 px is not enough";
    // Distances add up within a drag: 47 + 1 = 48 reaches the threshold exactly, and that is
    // enough to turn.
    handoff.overScrolled(1, true);
    EXPECT_EQ(turns, std::vector<int>({ 1 }));
    handoff.overScrolled(60, true);
    EXPECT_EQ(turns.size(), 1u) << "past 96 px the same drag turns only once";
    // A new drag must start from zero. If the 108 px of the last one carried over, the -48 px that
    // follow would leave 60 and no turn back.
    handoff.scrollStarted();
    handoff.overScrolled(-30, true);
    handoff.overScrolled(-18, true);
    EXPECT_EQ(turns, std::vector<int>({ 1, -1 })) << "a new drag before the start turns back";
    handoff.scrollStarted();
    // 200 px is far past the threshold, so only the false flag can hold the turn back.
    handoff.overScrolled(200, false);
    EXPECT_EQ(turns.size(), 2u) << "wheel and fling over-scroll do not count";
}

TEST(StudyFlowPieces, StepLabelsForOneStepAndARange)
{
    const StudyRoute route = nineSteps();
    ASSERT_EQ(route.steps().size(), 9u);
    const auto& steps = route.steps();
    // Indexes count from zero and labels from one, so steps[3] reads as step 4.
    EXPECT_EQ(studyStepsLabel({ steps[3] }, 9), QStringLiteral("Step 4 / 9"));
    EXPECT_EQ(
        studyStepsLabel({ steps[3], steps[4], steps[5] }, 9), QStringLiteral("Steps 4–6 / 9"));
}

TEST(StudyFlowPieces, ProgressBarGapsAreThreeWithinABlockAndNineBetween)
{
    const StudyRoute route = nineSteps();
    // Six gaps of 3 and two of 9 take 36 px, which leaves 464 px for nine equal segments of about
    // 51.6 px each.
    const auto segments = StudyProgressBar::segmentsFor(route, 500);
    ASSERT_EQ(segments.size(), 9u);
    std::vector<int> gaps;
    // Segment edges fall on fractions of a pixel, so each gap is rounded before it is compared.
    for (std::size_t i = 1; i < segments.size(); ++i)
        gaps.push_back(int(std::lround(segments[i].left() - segments[i - 1].right())));
    EXPECT_EQ(gaps, std::vector<int>({ 3, 3, 9, 3, 3, 9, 3, 3 }));
    // The right edge is a sum of fractional widths, hence the tolerance.
    EXPECT_NEAR(segments.back().right(), 500, 0.001);
    EXPECT_EQ(segments[0].width(), segments[8].width());
}

TEST(StudyFlowPieces, ProgressBarColoursByPixel)
{
    const StudyRoute route = nineSteps();
    const auto done = progress({ QStringLiteral("a") });
    // The first step is done and the second is current, so segments 0, 1 and 2 show the three
    // colours.
    StudyProgressBar bar(route, done, route.steps()[1].get());
    bar.resize(500, 4);
    QImage image(500, 4, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels. The black ground also makes a translucent white
    // measurable as a grey.
    image.fill(Qt::black);
    // DrawChildren alone leaves out the window background, which would otherwise paint over the
    // black.
    bar.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const auto segments = StudyProgressBar::segmentsFor(route, 500);
    // Samples the middle of a segment, halfway down the 4 px bar, away from gaps and edges.
    const auto at
        = [&](int i) { return image.pixelColor(int(segments[std::size_t(i)].center().x()), 2); };
    EXPECT_EQ(at(0), QColor::fromRgba(0xFFFFB300)) << "done: accent";
    EXPECT_EQ(at(1), QColor(Qt::white)) << "current: white";
    EXPECT_LT(at(2).red(), 80) << "other: faint white over black";
    EXPECT_GT(at(2).red(), 40);
    // The spoken count takes in finished steps only; the current one is not added.
    EXPECT_EQ(bar.accessibleName(), QStringLiteral("1 of 9 steps"));
}

TEST(StudyFlowPieces, MainButtonFollowsTheStage)
{
    const StudyRoute route = nineSteps();
    const auto twoDone = progress({ QStringLiteral("a"), QStringLiteral("b") });
    struct Case {
        StudyStage stage;
        std::optional<PlanStudyProgress> progress;
        const char* label;
    };
    // With a and b done, the first step still open is the free step x at index 2, hence "step 3".
    // The last three rows share the same progress, so there the stage alone decides the label.
    const Case cases[] = {
        { StudyStage::toStudy, std::nullopt, "Start" },
        { StudyStage::inProgress, twoDone, "Resume · step 3" },
        { StudyStage::toCheck, twoDone, "Take the check" },
        { StudyStage::finished, twoDone, "Go through it again" },
    };
    // An empty optional becomes a null pointer, which stands for no progress at all.
    for (const Case& c : cases)
        EXPECT_EQ(StudyOverview::actionLabel(c.stage, route, c.progress ? &*c.progress : nullptr),
            QString::fromUtf8(c.label));
}

TEST(StudyFlowPieces, TheGateListsUnwatchedPlaysOnlyAndFreeStepsNeverBlock)
{
    const StudyRoute route = nineSteps();
    // Nine steps less the three free ones leaves six plays.
    EXPECT_EQ(StudyGatePage::leftOf(route, nullptr).size(), 6u) << "without progress all plays";
    // Of the six plays only d and f are missing here; x, y and z are unfinished too, yet must not
    // appear in the list.
    const auto most = progress(
        { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("e") });
    const auto left = StudyGatePage::leftOf(route, &most);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0]->playKey(), QStringLiteral("d"));
    EXPECT_EQ(left[1]->playKey(), QStringLiteral("f"));
    const Item none;
    TrainingOutline onlyFree { { { lead, { free("x"), free("y") } } } };
    // The outline has no plays, so the list of items is empty as well.
    const StudyRoute freeOnly = StudyRoute::of(onlyFree, {});
    EXPECT_TRUE(StudyGatePage::leftOf(freeOnly, nullptr).empty()) << "the check is open at once";
}

ExerciseStep stepOn(const char* key)
{
    ExerciseStep step;
    step.exercise.seed.itemKey = QString::fromLatin1(key);
    return step;
}

exercises::ExerciseResult outcomeResult(exercises::ExerciseOutcome outcome)
{
    exercises::ExerciseResult result;
    result.outcome = outcome;
    return result;
}

TEST(StudyFlowPieces, ThePlaysToLookAtAgainAreListedOnceInAnswerOrder)
{
    using exercises::ExerciseOutcome;
    const StudyRoute route = nineSteps();
    ExerciseSessionState check;
    check.source = ExerciseSessionSource::studyCheck;
    // Steps and results pair up by index: c off, c close, a right, c right. Two weak answers list
    // c once, and the later right answer does not take it off again.
    check.steps = { stepOn("c"), stepOn("c"), stepOn("a"), stepOn("c") };
    check.results = { outcomeResult(ExerciseOutcome::off), outcomeResult(ExerciseOutcome::close),
        outcomeResult(ExerciseOutcome::right), outcomeResult(ExerciseOutcome::right) };
    const auto again = StudySummaryPage::toRevisit(route, check);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0]->playKey(), QStringLiteral("c"));
    check.results.clear();
    EXPECT_TRUE(StudySummaryPage::toRevisit(route, check).empty()) << "a check without results";
    // An "off" answer on c would put it on the list, so the empty result can only come from the
    // changed source.
    check.results = { outcomeResult(ExerciseOutcome::off) };
    check.source = ExerciseSessionSource::home;
    EXPECT_TRUE(StudySummaryPage::toRevisit(route, check).empty()) << "not the study check";
}

TEST(StudyFeedPages, PagesAndNeighbours)
{
    const StudyRoute route = nineSteps();
    // Taken from the route rather than written as a number, so the page counts below hold however
    // steps are grouped into stops.
    const int stops = int(route.stops().size());
    ExerciseSessionState check;
    check.source = ExerciseSessionSource::studyCheck;
    check.started = true;
    check.steps = { stepOn("a"), stepOn("b"), stepOn("c") };
    // A finished study gets one summary page after the stops.
    const auto finished = studyFeedPages(true, true, route, check);
    ASSERT_EQ(int(finished.size()), stops + 1);
    EXPECT_EQ(finished.back(), (StudyFeedPage { StudyFeedPage::Kind::summary, 0 }));
    // An open check adds one page per question: three steps, so the first question sits at index
    // stops.
    const auto checking = studyFeedPages(false, false, route, check);
    ASSERT_EQ(int(checking.size()), stops + 3);
    EXPECT_EQ(checking[std::size_t(stops)], (StudyFeedPage { StudyFeedPage::Kind::check, 0 }));
    EXPECT_EQ(feedNeighbour(checking, stops, 1), std::nullopt) << "a question ignores the arrows";
    // The last stop may still lead into the first question, although the arrows do nothing once
    // there.
    EXPECT_EQ(feedNeighbour(checking, stops - 1, 1), stops);
    EXPECT_EQ(feedNeighbour(finished, 0, -1), std::nullopt) << "Up on page 0";
    EXPECT_EQ(feedNeighbour(finished, stops, 1), std::nullopt) << "Down on the last page";
    EXPECT_EQ(feedNeighbour(finished, -1, 1), std::nullopt);
    // The steps and the started flag stay as they were, so the source alone removes the question
    // pages.
    check.source = ExerciseSessionSource::home;
    EXPECT_EQ(int(studyFeedPages(false, false, route, check).size()), stops) << "not the check";
}

void press(QWidget* target, QPointingDevice::PointerType type, QInputDevice::DeviceType device)
{
    // Created once and kept for the whole run, so every touch comes from the same device.
    static const QPointingDevice* const touch
        = test::newTouchScreen(QStringLiteral("flow test touch"), 11);
    const QPointingDevice* used = device == QInputDevice::DeviceType::TouchScreen
        ? touch
        : QPointingDevice::primaryPointingDevice();
    (void)type;
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)),
        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, used);
    // The event goes straight to the observer and is never delivered to the target, which only
    // supplies the global position.
    InputModality::observe(event);
}

TEST(StudyFeedAids, ArrowsForAMouseAndASwipeHintAfterATouch)
{
    // The last seen input kind outlives a test, so it is cleared here and again at the end.
    InputModality::resetForTesting();
    QWidget host;
    auto* nav = new StudyFeedNav(&host);
    auto* hint = new StudySwipeHint(&host);
    host.show();
    // The first action is up and the second down; an empty one disables its button.
    nav->setActions({}, [] {});
    EXPECT_TRUE(nav->isVisible());
    EXPECT_FALSE(nav->upButton()->isEnabled()) << "page 0: up disabled";
    EXPECT_TRUE(nav->downButton()->isEnabled());
    EXPECT_EQ(hint->text(), QStringLiteral("↓ or the down arrow key for the next strategy"));
    press(&host, QPointingDevice::PointerType::Finger, QInputDevice::DeviceType::TouchScreen);
    EXPECT_FALSE(nav->isVisible());
    EXPECT_EQ(hint->text(), QStringLiteral("Swipe up for the next strategy"));
    press(&host, QPointingDevice::PointerType::Generic, QInputDevice::DeviceType::Mouse);
    EXPECT_TRUE(nav->isVisible());
    // The mouse is still the current input here, so it is the two empty actions that hide the
    // arrows.
    nav->setActions({}, {});
    EXPECT_FALSE(nav->isVisible()) << "a question page: no arrows";
    InputModality::resetForTesting();
}

TEST(StudyFeedAids, PositionLegendNamesEachCode)
{
    // The registry may already have been filled by another test in the same process, so it is
    // filled only when empty.
    if (!ActivityRegistry::instance().isNotEmpty())
        registerAllActivities();
    EXPECT_EQ(PositionLegend::label(QStringLiteral("rugby"), {}), std::nullopt);
    const auto label = PositionLegend::label(QStringLiteral("rugby"), { QStringLiteral("9") });
    ASSERT_TRUE(label);
    EXPECT_TRUE(label->startsWith(QStringLiteral("You: 9 · "))) << label->toStdString();
    EXPECT_EQ(PositionLegend::label(
                  QStringLiteral("rugby"), { QStringLiteral("9"), QStringLiteral("9"), QString() }),
        label)
        << "repeats and empty codes add nothing";
    EXPECT_EQ(PositionLegend::label(QStringLiteral("rugby"), { QString() }), std::nullopt);
    EXPECT_EQ(PositionLegend::label(QStringLiteral("rugby"), { QStringLiteral("Q7") }),
        QStringLiteral("You: Q7"))
        << "a code the sport does not list stays bare";
}

TEST(StudyFeedPagerTest, BuildsOnlyTheCurrentPageAndItsNeighbours)
{
    StudyFeedPager pager;
    pager.resize(400, 300);
    std::vector<int> built;
    pager.setPages(
        6, [](int i) { return QString::number(i); },
        [&](int i, QWidget* parent) {
            built.push_back(i);
            return new QWidget(parent);
        });
    // Page 0 has no page above it, so just two are built.
    EXPECT_EQ(built, std::vector<int>({ 0, 1 }));
    pager.jumpTo(3);
    EXPECT_EQ(pager.currentPage(), 3);
    // The jump also drops pages that are no longer neighbours, not only adds new ones.
    EXPECT_EQ(pager.pageAt(0), nullptr);
    EXPECT_NE(pager.pageAt(2), nullptr);
    EXPECT_NE(pager.pageAt(4), nullptr);
    EXPECT_EQ(pager.pageAt(5), nullptr) << "two pages away builds nothing";
    EXPECT_EQ(pager.pageAt(3)->geometry(), QRect(0, 0, 400, 300));
}

// A turn moves pictures of the pages, not the pages; the new neighbour of the page it goes to is
// built under the pictures while they move, so the frame where the turn settles builds nothing.
TEST(StudyFeedPagerTest, ATurnMovesPicturesAndBuildsTheNewNeighbourUnderThem)
{
    // Declared before the pager, so the scheduler is destroyed after it.
    VirtualScheduler scheduler;
    const ScopedCurrentScheduler scope(scheduler);
    StudyFeedPager pager;
    pager.resize(400, 300);
    std::vector<int> built;
    pager.setPages(
        6, [](int i) { return QString::number(i); },
        [&](int i, QWidget* parent) {
            built.push_back(i);
            return new QWidget(parent);
        });
    pager.show();
    // One frame: time moves on first, then the frame callbacks run, then the microtasks they
    // queued.
    const auto frame = [&] {
        scheduler.advance(std::chrono::milliseconds(16));
        scheduler.runFrame();
        drainMicrotasks();
    };
    ASSERT_EQ(built, std::vector<int>({ 0, 1 }));
    pager.animateTo(1);
    EXPECT_TRUE(pager.showsPictures());
    EXPECT_EQ(pager.targetPage(), 1);
    const QRect before = pager.pageAt(1)->geometry();
    frame();
    EXPECT_GT(pager.offset(), 0.0);
    EXPECT_EQ(pager.pageAt(1)->geometry(), before) << "the page waits under its picture";
    EXPECT_EQ(built, std::vector<int>({ 0, 1 })) << "the turn's first frame builds nothing";
    frame();
    EXPECT_EQ(built, std::vector<int>({ 0, 1, 2 })) << "the neighbour is built during the turn";
    auto* pictures = pager.findChild<QWidget*>(QStringLiteral("study-feed-pictures"));
    ASSERT_NE(pictures, nullptr);
    // Qt stacks siblings in child order, the last on top. A page built during the turn is added at
    // the end, so the pictures must be put above it again.
    EXPECT_EQ(pager.children().back(), pictures) << "the new page stays under the pictures";
    std::vector<int> builtOnSettling;
    // Copies the list at the moment the page changes, which shows that page 2 was ready before the
    // turn settled.
    pager.setOnPageChanged([&](int) { builtOnSettling = built; });
    while (pager.isMoving())
        frame();
    EXPECT_FALSE(pager.showsPictures());
    EXPECT_EQ(pager.currentPage(), 1);
    EXPECT_EQ(pager.pageAt(1)->geometry(), QRect(0, 0, 400, 300));
    // The next page rests one pager height below the current one.
    EXPECT_EQ(pager.pageAt(2)->geometry(), QRect(0, 300, 400, 300));
    EXPECT_EQ(builtOnSettling, std::vector<int>({ 0, 1, 2 }));
    frame();
    EXPECT_EQ(built, std::vector<int>({ 0, 1, 2 })) << "nothing is left to build";
}

// One finger on the pager at (200, y): pressed at the first height, moved, lifted at the last.
void swipe(StudyFeedPager& pager, std::initializer_list<double> ys)
{
    static const QPointingDevice* const finger
        = test::newTouchScreen(QStringLiteral("pager test touch"), 12, 1);
    const std::vector<double> at(ys);
    // Needs at least two heights: with a single one the finger would be pressed and never lifted.
    for (std::size_t i = 0; i < at.size(); ++i) {
        const QPointF local(200, at[i]);
        // The point id stays 1 throughout, so the events read as one finger moving.
        QEventPoint point(1,
            i == 0                   ? QEventPoint::State::Pressed
                : i + 1 == at.size() ? QEventPoint::State::Released
                                     : QEventPoint::State::Updated,
            local, pager.mapToGlobal(local));
        const QEvent::Type type = i == 0 ? QEvent::TouchBegin
            : i + 1 == at.size()         ? QEvent::TouchEnd
                                         : QEvent::TouchUpdate;
        QTouchEvent event(type, finger, Qt::NoModifier, { point });
        // sendEvent delivers at once, so the swipe callback has already run when this function
        // returns.
        QApplication::sendEvent(&pager, &event);
    }
}

TEST(StudyFeedPagerTest, ASwipeTurnsPastAFifthAndHoldsWhereTheHostKeepsClosed)
{
    VirtualScheduler scheduler;
    const ScopedCurrentScheduler scope(scheduler);
    StudyFeedPager pager;
    pager.resize(400, 300);
    pager.setPages(
        6, [](int i) { return QString::number(i); },
        [](int, QWidget* parent) { return new QWidget(parent); });
    std::vector<int> swiped;
    // The pager only reports the page swiped to; this callback, in the host's role, makes the
    // move.
    pager.setOnSwipe([&](int page) {
        swiped.push_back(page);
        pager.jumpTo(page);
    });
    // Forty frames of 16 ms give 640 ms for a snap back to finish.
    const auto run = [&] {
        for (int i = 0; i < 40; ++i) {
            scheduler.advance(std::chrono::milliseconds(16));
            scheduler.runFrame();
            drainMicrotasks();
        }
    };
    swipe(pager, { 250, 220, 200 }); // 50 px: under a fifth of 300
    run();
    EXPECT_TRUE(swiped.empty());
    EXPECT_EQ(pager.currentPage(), 0);
    EXPECT_EQ(pager.offset(), 0.0) << "snaps back";
    swipe(pager, { 250, 150, 180 }); // 70 px up: a turn down
    EXPECT_EQ(swiped, std::vector<int> { 1 });
    swipe(pager, { 100, 170 }); // 70 px down: back up
    EXPECT_EQ(swiped, (std::vector<int> { 1, 0 }));
    // A 100 px drag is well past the 60 px needed, so it is the missing page above 0 that stops
    // the turn.
    swipe(pager, { 100, 200 }); // up past page 0: nothing to go to
    EXPECT_EQ(swiped.size(), 2u);

    // A page the host keeps closed (a question of the check): the feed does not follow.
    pager.setSwipeNeighbour([](int, int) { return std::optional<int>(); });
    swiped.clear();
    // 200 px would turn the page if the neighbour function had not returned an empty optional.
    swipe(pager, { 250, 100, 50 });
    EXPECT_TRUE(swiped.empty());
    run();
    EXPECT_EQ(pager.currentPage(), 0);
}

} // namespace
} // namespace velmora
