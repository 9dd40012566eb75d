/*
 * Drives the tutorial guidance through a provider container and checks what comes out: the step
 * index, the completion flags, the analytics events, and the texts and gaps of the card. The rule
 * tests call the guidance notifier directly, while the card tests mount a layer over a small
 * screen, send mouse events to its buttons and move the clock by hand. Both meet in the container,
 * which holds the state the card shows. Later tests put a store behind the flags, first one that
 * answers on demand, then a library on disk; there a lesson counts as completed after its write
 * succeeds. The store is set before the completion map is first read, because that read starts the
 * load.
 */
#include "core/analytics/analytics_service.h"
#include "data/providers/provider_test_support.h"
#include "data/providers/user_role_provider.h"
#include "data/repositories/box/box_metadata_repository.h"
#include "data/repositories/storage/user_role.h"
#include "domain/neighbours/video_transport.h"
#include "domain/video/youtube_playback.h"
#include "i18n/languages.h"
#include "i18n/locale_settings.h"
#include "presentation/services/tutorial_completion.h"
#include "presentation/widgets/tutorial/gesture_indicator.h"
#include "presentation/widgets/tutorial/tutorial_guidance.h"
#include "presentation/widgets/tutorial/tutorial_guidance_panel.h"
#include "presentation/widgets/tutorial/tutorial_layer.h"
#include "presentation/widgets/tutorial/tutorial_sequences.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>

#include <nlohmann/json.hpp>

#include <QLayout>

#include <gtest/gtest.h>

#include <cmath>

#include "tutorial_test_support.h"

namespace velmora {

using namespace std::chrono_literals;

namespace {

// Without `advance` the step has no event of its own, so it passes by nextStep() alone. The target
// key is the object name of the button that TutorialCardTest puts on its screen, which gives the
// spotlight something to find. No text keys are set, so the card shows these literal texts.
TutorialStepDefinition cardStep(
    const QString& id, std::optional<AutoAdvanceCondition> advance = std::nullopt)
{
    TutorialStepDefinition s;
    s.id = id;
    s.title = id;
    s.text = QStringLiteral("Do the thing");
    s.targetWidgetKey = QStringLiteral("undo_button");
    s.autoAdvance = advance;
    return s;
}

// The "tutorial_ended" events recorded while it lives.
struct EndedEvents {
    // The constructor swaps the sink and keeps the old one for the destructor, so two recorders
    // alive together must end in the reverse order of their start.
    EndedEvents()
    {
        // The sink captures `this`: the object has to stay where it was built for as long as the
        // sink is installed, so it must not be copied or moved.
        previous = setAnalyticsSink([this](const AnalyticsEvent& event) {
            // dump() without an indent gives compact JSON, and the tests compare that text whole,
            // so the order of the properties counts as well as their values.
            if (event.name == QStringLiteral("tutorial_ended"))
                seen.append(QString::fromStdString(event.properties->dump()));
        });
    }
    ~EndedEvents() { setAnalyticsSink(previous); }
    AnalyticsSink previous;
    QStringList seen;
};

// The hold is set by a step back that really moved, and it blocks reports of a state already
// reached. An event reported as new lifts the hold, even one that fits another step, and after
// that the same report advances again.
TEST(TutorialGuidanceSteps, SteppingBackHoldsTheStepUntilTheUserDoesSomethingNew)
{
    state::ProviderContainer container;
    auto guidance = container.notifier(tutorialGuidanceProvider);
    const auto index = [&] { return container.read(tutorialGuidanceProvider)->index; };
    guidance->startGuidance(QStringLiteral("t"),
        { cardStep(QStringLiteral("frames"), AutoAdvanceCondition::frameAdded),
            cardStep(QStringLiteral("play"), AutoAdvanceCondition::playbackStarted),
            cardStep(QStringLiteral("end")) });
    // At index 0 a step back changes nothing and sets no hold either, which the report two lines
    // down proves by advancing to 1.
    guidance->previousStep();
    EXPECT_EQ(index(), 0) << "nothing before the first step";
    guidance->checkAutoAdvance(AutoAdvanceCondition::frameAdded, QStringLiteral("2"), {}, true);
    EXPECT_EQ(index(), 1) << "the first step was not stepped back to";

    guidance->previousStep();
    EXPECT_EQ(index(), 0);
    guidance->checkAutoAdvance(AutoAdvanceCondition::frameAdded, QStringLiteral("2"), {}, true);
    EXPECT_EQ(index(), 0) << "a watcher's report of what was already done";
    // Sent without the fourth argument, so it counts as a fresh act of the user. It does not match
    // the frame step and the index stays 0, but it ends the hold: the report that was ignored just
    // before now moves the index to 1.
    guidance->checkAutoAdvance(AutoAdvanceCondition::objectMoved);
    EXPECT_EQ(index(), 0) << "something new, for another step";
    guidance->checkAutoAdvance(AutoAdvanceCondition::frameAdded, QStringLiteral("2"), {}, true);
    EXPECT_EQ(index(), 1);
    EXPECT_TRUE(container.read(tutorialGuidanceProvider)->expanded);
}

// How a value is compared depends on the step: a frame count passes at the expected number or
// above, "different_player" passes when the value differs from the remembered holder, and a tool
// name must be equal. A step with no expected value takes any value of its condition.
TEST(TutorialGuidanceSteps, EventValuesMatchTheirStepsRule)
{
    using C = AutoAdvanceCondition;
    const auto withValue = [](const char* id, C condition, const char* value) {
        TutorialStepDefinition s = cardStep(QString::fromLatin1(id), condition);
        s.expectedValue = QString::fromLatin1(value);
        return s;
    };
    struct Event {
        C condition;
        const char* value;
        // The index once this event has been handled, with all earlier events of the case already
        // applied.
        int indexAfter;
    };
    struct Case {
        const char* name;
        std::vector<TutorialStepDefinition> steps;
        std::vector<Event> events;
    };
    // In the third case the first step has no expected value, so p1 passes it (index 1) and
    // becomes the holder; p1 again is no different player (still 1), and p2 is (index 2). In the
    // first case "5" is below six and "x" is no number, so neither moves the index.
    const Case cases[] = {
        { "frames: at least six",
            { withValue("frames", C::frameAdded, "6"), cardStep(QStringLiteral("end")) },
            { { C::frameAdded, "5", 0 }, { C::frameAdded, "x", 0 }, { C::frameAdded, "6", 1 } } },
        { "frames: seven is past six",
            { withValue("frames", C::frameAdded, "6"), cardStep(QStringLiteral("end")) },
            { { C::frameAdded, "7", 1 } } },
        { "a pass to a different player",
            { cardStep(QStringLiteral("to_player"), C::magnetLinkCreated),
                withValue("pass", C::magnetLinkCreated, "different_player"),
                cardStep(QStringLiteral("end")) },
            { { C::magnetLinkCreated, "p1", 1 }, { C::magnetLinkCreated, "p1", 1 },
                { C::magnetLinkCreated, "p2", 2 } } },
        { "a pass with no holder yet: the first link is only remembered",
            { withValue("pass", C::magnetLinkCreated, "different_player"),
                cardStep(QStringLiteral("end")) },
            { { C::magnetLinkCreated, "p1", 0 }, { C::magnetLinkCreated, "p1", 0 },
                { C::magnetLinkCreated, "p3", 1 } } },
        { "an exact value",
            { withValue("tool", C::toolSelected, "player"), cardStep(QStringLiteral("end")) },
            { { C::toolSelected, "select", 0 }, { C::frameAdded, "9", 0 },
                { C::toolSelected, "player", 1 } } },
    };
    // Each case gets a container of its own, because the guidance remembers the ball holder
    // between runs. Were p2 still held from the third case, the p1 that opens the fourth would
    // count as a different player and give 1 instead of 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state::ProviderContainer container;
        auto guidance = container.notifier(tutorialGuidanceProvider);
        guidance->startGuidance(QStringLiteral("t"), c.steps);
        for (const Event& e : c.events) {
            guidance->checkAutoAdvance(e.condition, QString::fromLatin1(e.value));
            EXPECT_EQ(container.read(tutorialGuidanceProvider)->index, e.indexAfter) << e.value;
        }
    }
}

TEST(TutorialGuidanceSteps, ASelectionIsRememberedOnAnyStepAndTheBallHolderAcrossRuns)
{
    using C = AutoAdvanceCondition;
    state::ProviderContainer container;
    auto guidance = container.notifier(tutorialGuidanceProvider);
    guidance->startGuidance(QStringLiteral("t"),
        { cardStep(QStringLiteral("create"), C::objectCreated), cardStep(QStringLiteral("end")) });
    // The third argument carries the id of the selected object. The current step waits for
    // objectCreated, so the index stays 0, yet the id is kept in the state.
    guidance->checkAutoAdvance(C::objectSelected, std::nullopt, QStringLiteral("p7"));
    EXPECT_EQ(container.read(tutorialGuidanceProvider)->index, 0);
    EXPECT_EQ(container.read(tutorialGuidanceProvider)->lastSelectedObjectId, QStringLiteral("p7"));

    // The holder of the first pass outlives a new start of the same guidance.
    guidance->startGuidance(QStringLiteral("t"),
        { cardStep(QStringLiteral("to_player"), C::magnetLinkCreated),
            cardStep(QStringLiteral("end")) });
    guidance->checkAutoAdvance(C::magnetLinkCreated, QStringLiteral("p1"));
    TutorialStepDefinition pass = cardStep(QStringLiteral("pass"), C::magnetLinkCreated);
    pass.expectedValue = QStringLiteral("different_player");
    guidance->startGuidance(QStringLiteral("u"), { pass, cardStep(QStringLiteral("end")) });
    guidance->checkAutoAdvance(C::magnetLinkCreated, QStringLiteral("p1"));
    EXPECT_EQ(container.read(tutorialGuidanceProvider)->index, 0) << "the same holder again";
    guidance->checkAutoAdvance(C::magnetLinkCreated, QStringLiteral("p2"));
    EXPECT_EQ(container.read(tutorialGuidanceProvider)->index, 1);
}

// Completion is a state of its own and not an index past the end: the guidance stays active on
// index 1 until it is dismissed. The event is recorded on completion, so a later dismissal must
// add none.
TEST(TutorialGuidanceSteps, TheLastStepRecordsTheCompletionOnceAndStaysShown)
{
    EndedEvents events;
    // No completion store is given to this container, and the flag can be read straight after the
    // call. With a store, completion waits for the write, as the TutorialCompletionStored tests
    // show.
    state::ProviderContainer container;
    auto guidance = container.notifier(tutorialGuidanceProvider);
    guidance->startGuidance(QStringLiteral("drawing_tools"),
        { cardStep(QStringLiteral("one")),
            cardStep(QStringLiteral("two"), AutoAdvanceCondition::gridToggled) });
    guidance->nextStep();
    EXPECT_FALSE(container.read(tutorialGuidanceProvider)->isCompleted());
    // The last step's own event completes the lesson just as nextStep() would; there is no further
    // index to move to.
    guidance->checkAutoAdvance(AutoAdvanceCondition::gridToggled, QStringLiteral("on"));
    const auto done = container.read(tutorialGuidanceProvider);
    ASSERT_TRUE(done);
    EXPECT_TRUE(done->isCompleted());
    EXPECT_TRUE(done->isActive()) << "shown until dismissed";
    EXPECT_EQ(done->index, 1) << "stays on its last step";
    EXPECT_TRUE(done->hideHighlight);
    EXPECT_TRUE(container.read(tutorialCompletionProvider).value(QStringLiteral("drawing_tools")));
    // Neither call may add an event once the lesson is completed: the first has nothing left to
    // pass, the second just hides the card.
    guidance->nextStep();
    guidance->dismiss();
    // "step" is the zero-based index, so 1 means the second of the two steps.
    EXPECT_EQ(events.seen,
        QStringList {
            QStringLiteral(R"({"tutorial":"drawing_tools","outcome":"completed","step":1})") })
        << "one event; a dismissal after completion records none";
    EXPECT_FALSE(container.read(tutorialGuidanceProvider)->isActive());

    // A new start on the same notifier clears the completed and dismissed state. The recorder
    // keeps its first entry, so the dismissal brings the count to 2.
    guidance->startGuidance(
        QStringLiteral("t"), { cardStep(QStringLiteral("a")), cardStep(QStringLiteral("b")) });
    guidance->nextStep();
    guidance->dismiss();
    guidance->dismiss();
    ASSERT_EQ(events.seen.size(), 2) << "two dismissals record one event";
    EXPECT_EQ(
        events.seen.back(), QStringLiteral(R"({"tutorial":"t","outcome":"dismissed","step":1})"));
}

// The suggestion is found by walking the role's lesson list in order and taking the first without
// a completion flag.
TEST(TutorialGuidanceSteps, TheNextTutorialIsTheFirstOfTheRoleNotDone)
{
    struct Case {
        const char* name;
        UserRole role;
        QStringList done;
        std::optional<QString> next;
    };
    // The argument asks for the player's list when true and the coach's when false.
    const QStringList allCoach = tutorialIdsForRole(false);
    // The player's case leaves a gap: explore_strategy and annotate_field are done and
    // watch_animations is not, so the gap is suggested and not a lesson after the last one
    // finished.
    const Case cases[] = {
        { "coach, nothing done", UserRole::coach, {}, QStringLiteral("create_first") },
        { "coach, first done", UserRole::coach, { QStringLiteral("create_first") },
            QStringLiteral("editor_workspace") },
        { "coach, all done", UserRole::coach, allCoach, std::nullopt },
        { "player", UserRole::player,
            { QStringLiteral("explore_strategy"), QStringLiteral("annotate_field") },
            QStringLiteral("watch_animations") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The role is fixed by an override, so the suggestion depends on the case's role and flags
        // alone.
        state::ProviderContainer container({ requireUserRoleProvider.overrideWithValue(c.role) });
        auto guidance = container.notifier(tutorialGuidanceProvider);
        EXPECT_EQ(guidance->nextTutorialId(), std::nullopt) << "no guidance, no suggestion";
        for (const QString& id : c.done)
            container.notifier(tutorialCompletionProvider)->completeTutorial(id);
        // The started id "t" is in neither role's list. It just makes the guidance active, without
        // which no suggestion is given.
        guidance->startGuidance(QStringLiteral("t"), { cardStep(QStringLiteral("a")) });
        EXPECT_EQ(guidance->nextTutorialId(), c.next);
    }
}

// Sub-steps are taken in their listed order: the first whose precondition is not met is pending
// and decides where the pointer goes. When none is pending, the pointer falls back to the step's
// own target. The step comes from the real sequence, so a change to that lesson's texts or order
// shows up here.
TEST(TutorialGuidanceSteps, TheChecklistLeadsThroughThePendingSubStepFirst)
{
    const auto pace = TutorialSequences::forTutorial(QStringLiteral("pace_animation"));
    const auto link = std::find_if(pace.begin(), pace.end(),
        [](const TutorialStepDefinition& s) { return s.id == QStringLiteral("link_frame"); });
    ASSERT_NE(link, pace.end());
    ASSERT_EQ(link->subSteps.size(), 2u);
    EXPECT_EQ(link->subSteps[0].label, QStringLiteral("Go to the last frame"));
    EXPECT_EQ(link->actionText, QStringLiteral("Tap Link and confirm"));
    using P = TutorialPrecondition;
    // In the second case the video is already past the link, but last_frame comes first and is
    // still open, so it stays pending. With both preconditions met nothing is pending and the
    // target is the step's own video_link_button.
    struct Case {
        TutorialPreconditions met;
        std::optional<QString> pending;
        QString target;
    } cases[] = {
        { {}, QStringLiteral("last_frame"), QStringLiteral("last_frame") },
        { { P::videoPastLastLink }, QStringLiteral("last_frame"), QStringLiteral("last_frame") },
        { { P::lastFrameSelected }, QStringLiteral("video_past_link"),
            QStringLiteral("video_player") },
        { { P::lastFrameSelected, P::videoPastLastLink }, std::nullopt,
            QStringLiteral("video_link_button") },
    };
    for (const Case& c : cases) {
        // Null when no sub-step is open, so it must be checked before its id is read.
        const TutorialSubStep* pending = link->pendingSubStep(c.met);
        EXPECT_EQ(pending ? std::optional(pending->id) : std::nullopt, c.pending);
        EXPECT_EQ(link->pointerFor(c.met).targetWidgetKey, c.target);
    }
    // For a step without sub-steps the preconditions make no difference to the pointer, whether
    // they are passed as an empty set or left out.
    const auto plain = std::find_if(pace.begin(), pace.end(),
        [](const TutorialStepDefinition& s) { return s.subSteps.empty(); });
    ASSERT_NE(plain, pace.end());
    EXPECT_EQ(plain->pointerFor({}), plain->pointerFor());
    EXPECT_TRUE(plain->actionText.isEmpty());
}

// The video counts as played past the last link only once its player reports ready; without
// a link the limit is the video's start.
TEST(TutorialGuidanceSteps, TheVideoIsPastTheLinkOnlyOnceItsPlayerIsReady)
{
    const auto pace = TutorialSequences::forTutorial(QStringLiteral("pace_animation"));
    const auto link = std::find_if(pace.begin(), pace.end(),
        [](const TutorialStepDefinition& s) { return s.id == QStringLiteral("link_frame"); });
    ASSERT_NE(link, pace.end());
    // The comparison with the limit is strict. With no link the limit is 0, so position 0 is not
    // past it and 1 ms is. The first case reports 600,000 ms and still does not count, because the
    // player never said it was ready.
    const struct {
        const char* name;
        bool ready;
        int64_t positionMs;
        bool past;
    } cases[] = {
        { "not ready, however far it played", false, 600'000, false },
        { "ready at the start", true, 0, false },
        { "ready and playing", true, 1, true },
    };
    for (const auto& c : cases) {
        // The override holds an empty optional: there is no video reference, hence no last link,
        // and the limit is the start of the video.
        state::ProviderContainer container(
            { videoReferenceProvider.overrideWithValue(std::optional<VideoReference>()) });
        // The link step is the one running while the preconditions are read, since it is the sole
        // step of this guidance.
        container.notifier(tutorialGuidanceProvider)
            ->startGuidance(QStringLiteral("pace_animation"), { *link });
        // onReady() marks the player ready and gives a position at once. onTime() gives a position
        // alone, which is how a case gets far into the video without being ready.
        const auto playback = container.notifier(youtubePlaybackProvider);
        if (c.ready)
            playback->onReady(c.positionMs, 60'000);
        else
            playback->onTime(c.positionMs, 60'000);
        EXPECT_EQ(container.read(tutorialPreconditionsMetProvider)
                      .count(TutorialPrecondition::videoPastLastLink),
            c.past ? 1u : 0u)
            << c.name;
    }
}

// The card over a screen, as the editor mounts it: clicks go through the screen's own hit test.
class TutorialCardTest : public velmora::testing::TutorialClockTest {
protected:
    // The screen is shown before the layer is built over it, and the target button exists before
    // any guidance starts, so a step can find it by its object name.
    TutorialCardTest()
    {
        screen.resize(800, 600);
        auto* undo = new QToolButton(&screen);
        undo->setObjectName(QStringLiteral("undo_button"));
        undo->setGeometry(300, 10, 40, 40);
        screen.show();
        TutorialLayerHost host;
        // Fixed sizes for the parts of the editor the layer asks its host about; this screen has
        // neither a rail nor a timeline.
        host.railWidth = [] { return 170; };
        host.timelineHeight = [] { return 100; };
        // Locations are noted and nothing is opened, so a test can compare the list with what a
        // click should have asked for.
        host.openLocation = [this](const QString& location) { opened.append(location); };
        layer = new TutorialLayer(container, &screen, std::move(host));
        layer->show();
        settle();
    }
    // The layer is deleted by hand while the screen, `opened` and the container are still alive.
    // Left to the members' own destruction, `opened` would go before the screen, although the
    // layer's host callback refers to it.
    ~TutorialCardTest() override { delete layer; }

    TutorialGuidancePanel* card() { return layer->guidancePanel(); }
    std::shared_ptr<TutorialGuidance> guidance()
    {
        return container.notifier(tutorialGuidanceProvider);
    }
    // A click where the user sees `target`: the widget the screen finds there takes it.
    void click(QWidget* target)
    {
        // A failed ASSERT leaves this helper and not the test that called it, so the test runs on
        // and the later expectations may fail as well.
        ASSERT_TRUE(target && target->isVisible());
        // The hit test starts from the screen and not from the button: childAt() gives the topmost
        // child at the point, so anything lying over the button makes the click fail here and not
        // pass unnoticed.
        const QPoint inScreen = target->mapTo(&screen, target->rect().center());
        QWidget* hit = screen.childAt(inScreen);
        ASSERT_EQ(hit, target) << "the pointer reaches the card's button";
        const QPointF at = QPointF(target->rect().center());
        // The last but one pair of arguments is the button that caused the event and the buttons
        // held afterwards: left and left for the press, left and none for the release. A Qt button
        // fires its click on the release, so both events are needed.
        QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton,
            Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::LeftButton,
            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &release);
        settle();
    }
    int index() { return container.read(tutorialGuidanceProvider)->index; }

    QWidget screen;
    // Built in the constructor and deleted in the destructor body, not left to the parent widget.
    TutorialLayer* layer = nullptr;
    // The locations the layer asked its host to open, oldest first.
    QStringList opened;
};

// Walks forward to the last step by clicks, back once, and forward again to completion, so the
// labels are checked on the way and the buttons are proved to work through the screen's hit test.
TEST_F(TutorialCardTest, TheForwardButtonReadsNextSkipOrDoneAndTakesTheClick)
{
    guidance()->startGuidance(QStringLiteral("editor_workspace"),
        { cardStep(QStringLiteral("read")),
            cardStep(QStringLiteral("act"), AutoAdvanceCondition::undoPerformed),
            cardStep(QStringLiteral("last"), AutoAdvanceCondition::redoPerformed) });
    settle();
    ASSERT_EQ(card()->face(), TutorialGuidancePanel::Face::card);
    EXPECT_TRUE(layer->spotlightTarget()) << "the spotlight stays with the card";
    // The label follows from the step's place and its event: "Next" for a step without an event,
    // "Skip" for one that waits for an event, and "Done" on the last step even though it has an
    // event too. A skip is not the main action, so that button alone is not primary.
    struct Expect {
        const char* label;
        bool primary;
        bool previous;
    } steps[] = { { "Next", true, false }, { "Skip", false, true }, { "Done", true, true } };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(card()->forwardButton()->text(), QLatin1String(steps[i].label));
        EXPECT_EQ(card()->forwardButton()->property("primary").toBool(), steps[i].primary);
        EXPECT_EQ(card()->forwardButton()->property("buttonKind").toString(),
            steps[i].primary ? QStringLiteral("filled") : QStringLiteral("outlined"));
        EXPECT_EQ(card()->previousButton()->property("buttonKind").toString(),
            QStringLiteral("outlined"));
        EXPECT_EQ(card()->previousButton()->isVisible(), steps[i].previous);
        EXPECT_EQ(card()->findChild<QLabel*>(QStringLiteral("tutorial_step_chip"))->text(),
            QStringLiteral("Step %1 of 3").arg(i + 1));
        // The last step is not clicked here, since "Done" would complete the lesson before the
        // previous button could be tried from index 2.
        if (i < 2) {
            click(card()->forwardButton());
            EXPECT_EQ(index(), i + 1) << "a step without an event passes by Next; Skip passes";
        }
    }
    click(card()->previousButton());
    EXPECT_EQ(index(), 1);
    // Two clicks: the first goes from index 1 back to 2, the second is "Done" and completes the
    // lesson.
    click(card()->forwardButton());
    click(card()->forwardButton());
    EXPECT_EQ(card()->face(), TutorialGuidancePanel::Face::completion);
    EXPECT_FALSE(layer->spotlightTarget()) << "no spotlight over the completion card";
    EXPECT_TRUE(
        container.read(tutorialCompletionProvider).value(QStringLiteral("editor_workspace")));

    // The next lesson is offered; choosing it closes the card and opens the tutorials tab.
    ASSERT_TRUE(card()->nextTutorialButton()->isVisible());
    click(card()->nextTutorialButton());
    EXPECT_EQ(opened, QStringList { QStringLiteral("/help?tab=tutorial") });
    EXPECT_FALSE(container.read(tutorialGuidanceProvider)->isActive());
    EXPECT_FALSE(card()->isVisible());
}

// Collapsing changes the face and keeps the step, while closing ends the guidance and records the
// dismissal.
TEST_F(TutorialCardTest, CollapseShowsThePillCloseDismisses)
{
    guidance()->startGuidance(
        QStringLiteral("t"), { cardStep(QStringLiteral("a")), cardStep(QStringLiteral("b")) });
    settle();
    // Goes to the second step first, so the pill's text and the index after reopening show that
    // the place was kept and not reset to the start.
    click(card()->forwardButton());
    click(card()->collapseButton());
    EXPECT_EQ(card()->face(), TutorialGuidancePanel::Face::pill);
    EXPECT_EQ(card()->pillButton()->text(), QStringLiteral("Step 2 of 2"));
    EXPECT_LT(card()->width(), 300) << "the pill is as wide as its text";
    click(card()->pillButton());
    EXPECT_EQ(card()->face(), TutorialGuidancePanel::Face::card);
    EXPECT_EQ(index(), 1);
    // Installed just before the close, so the count covers what the close click records.
    EndedEvents events;
    click(card()->closeButton());
    EXPECT_TRUE(container.read(tutorialGuidanceProvider)->dismissed);
    EXPECT_FALSE(card()->isVisible());
    EXPECT_EQ(events.seen.size(), 1);
}

// Times run from the click that completes the lesson: the card grows in for 500 ms and closes
// itself at 20 s. The clock moves by advance(), so no real time has to pass.
TEST_F(TutorialCardTest, TheCompletionCardSaysAllDoneAndGoesAfter20Seconds)
{
    // With all the coach's lessons flagged there is no next one, so the card shows the "all
    // completed" line and hides the next button.
    for (const QString& id : tutorialIdsForRole(false))
        container.notifier(tutorialCompletionProvider)->completeTutorial(id);
    guidance()->startGuidance(QStringLiteral("create_first"), { cardStep(QStringLiteral("a")) });
    settle();
    click(card()->forwardButton());
    ASSERT_EQ(card()->face(), TutorialGuidancePanel::Face::completion);
    // It grows in from nothing over 500 ms, springing past its size before it settles.
    EXPECT_LT(card()->completionScale(), 0.05);
    // A fifth of the way through the 500 ms the scale is already above 1; an easing without
    // overshoot would never pass 1 and would fail here.
    advance(100ms);
    EXPECT_GT(card()->completionScale(), 1.0) << "the elastic overshoot";
    advance(450ms);
    EXPECT_DOUBLE_EQ(card()->completionScale(), 1.0);
    // The graphics effect is removed when the growth ends and not merely left at full size.
    EXPECT_EQ(card()->graphicsEffect(), nullptr) << "drawn plainly once in place";
    EXPECT_FALSE(card()->nextTutorialButton()->isVisible());
    EXPECT_TRUE(card()->findChild<QLabel*>(QStringLiteral("all_completed"))->isVisible());
    EXPECT_EQ(card()->findChild<QLabel*>(QStringLiteral("completed_title"))->text(),
        QStringLiteral("Tutorial completed!"));
    // 100 + 450 + 19,350 gives 19,900 ms, just short of the 20 s, so the guidance is still active.
    // The next 200 ms bring it to 20,100 and the card has closed.
    advance(19350ms);
    EXPECT_TRUE(container.read(tutorialGuidanceProvider)->isActive());
    advance(200ms);
    EXPECT_FALSE(container.read(tutorialGuidanceProvider)->isActive());
    EXPECT_FALSE(card()->isVisible());

    // A card closed by hand is not closed again by its timer (a later lesson stays).
    guidance()->startGuidance(QStringLiteral("t"), { cardStep(QStringLiteral("a")) });
    settle();
    click(card()->forwardButton());
    guidance()->dismissCompletion();
    guidance()->startGuidance(QStringLiteral("u"), { cardStep(QStringLiteral("b")) });
    // 21 s is longer than the first card's 20 s. Were its timer still running, it would dismiss
    // "u", which is not completed and so has no closing timer of its own.
    advance(21s);
    EXPECT_TRUE(container.read(tutorialGuidanceProvider)->isActive());
}

// The "all completed" line is a label and not a button, but it takes a click like one.
TEST_F(TutorialCardTest, ATapOnAllTutorialsCompletedClosesTheCard)
{
    for (const QString& id : tutorialIdsForRole(false))
        container.notifier(tutorialCompletionProvider)->completeTutorial(id);
    guidance()->startGuidance(QStringLiteral("create_first"), { cardStep(QStringLiteral("a")) });
    settle();
    click(card()->forwardButton());
    // Lets the 500 ms growth finish, so the label has its full size and place when click() looks
    // for it on the screen.
    advance(600ms);
    auto* allDone = card()->findChild<QLabel*>(QStringLiteral("all_completed"));
    ASSERT_TRUE(allDone->isVisible());
    click(allDone);
    EXPECT_FALSE(container.read(tutorialGuidanceProvider)->isActive()) << "well before 20 s";
}

// Two rules on one step: the available height decides between the compact and the full card, and
// the met preconditions decide which checklist line is ticked and which is current.
TEST_F(TutorialCardTest, ALowRoomMakesTheCardCompactAndTheChecklistTicksWhatHolds)
{
    auto s = cardStep(QStringLiteral("toggle"), AutoAdvanceCondition::perspectiveToggled);
    // The last field is the label's text key. It is empty here, so the label "Select a player" is
    // shown as it stands.
    s.subSteps = { { QStringLiteral("select_player"), QStringLiteral("Select a player"),
        TutorialPrecondition::singlePlayerSelected, QStringLiteral("field_canvas"), {}, {}, {} } };
    s.actionText = QStringLiteral("Tap 3D");
    s.gestureType = tutorial::GestureType::doubleTap;
    s.flipGesture = true;
    guidance()->startGuidance(QStringLiteral("t"), { s });
    settle();
    // A panel outside the layer, so the test itself chooses the height and the preconditions it
    // gets.
    TutorialGuidancePanel panel(container);
    const auto state = container.read(tutorialGuidanceProvider);
    // The two heights stand on either side of the limit: 259 is still compact and 260 is the first
    // full card.
    for (const auto& [height, compact] : { std::pair { 259, true }, std::pair { 260, false } }) {
        // The height goes in before the guidance, and compactness and the hint are read after both
        // calls.
        panel.setAvailableHeight(height);
        panel.setGuidance(state, {});
        EXPECT_EQ(panel.isCompact(), compact) << height;
        // The gesture hint sits beside the description, only on the full card.
        GestureIndicator* hint = panel.gestureHint();
        // On the compact card there is no hint at all, not a hidden one, so users of gestureHint()
        // must expect null.
        EXPECT_EQ(hint != nullptr, !compact) << height;
        if (hint) {
            EXPECT_EQ(hint->gesture(), tutorial::GestureType::doubleTap);
            EXPECT_TRUE(hint->isFlipped());
            EXPECT_EQ(hint->indicatorSize(), 40);
        }
    }
    // Exactly one line is current. While no player is selected it is the sub-step; once the
    // precondition holds, that line is ticked and the mark moves on to the action line.
    struct Case {
        TutorialPreconditions met;
        bool firstDone;
        bool firstCurrent;
        bool actionCurrent;
    } cases[] = { { {}, false, true, false },
        { { TutorialPrecondition::singlePlayerSelected }, true, false, true } };
    for (const Case& c : cases) {
        panel.setGuidance(state, c.met);
        // Two lines: the single sub-step and, after it, the action text.
        const QList<QLabel*> lines = panel.checklistLines();
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(lines[0]->text(), QStringLiteral("Select a player"));
        EXPECT_EQ(lines[1]->text(), QStringLiteral("Tap 3D"));
        EXPECT_EQ(lines[0]->property("done").toBool(), c.firstDone);
        EXPECT_EQ(lines[0]->property("current").toBool(), c.firstCurrent);
        EXPECT_FALSE(lines[1]->property("done").toBool()) << "the action line is never ticked";
        EXPECT_EQ(lines[1]->property("current").toBool(), c.actionCurrent);
    }
}

// The card's gaps follow its size (8 under the header and 6 over the checklist when compact,
// else 12 and 10, the dots' 12 and the description's 6 only on the full card), and its small
// texts stand 1.4 (description) and 1.35 (checklist) times their size apart.
TEST_F(TutorialCardTest, TheCardsGapsAndLineHeightsFollowItsSize)
{
    // The text is repeated three times so that it is long enough to wrap and to press on the
    // gesture cue beside it.
    auto s = cardStep(QStringLiteral("toggle"), AutoAdvanceCondition::perspectiveToggled);
    s.text
        = QStringLiteral("Double-tap the field to switch to the player's own view. ").repeated(3);
    s.subSteps = { { QStringLiteral("select_player"), QStringLiteral("Select a player"),
        TutorialPrecondition::singlePlayerSelected, QStringLiteral("field_canvas"), {}, {}, {} } };
    s.actionText = QStringLiteral("Tap 3D");
    s.gestureType = tutorial::GestureType::doubleTap;
    guidance()->startGuidance(QStringLiteral("t"), { s });
    settle();
    TutorialGuidancePanel panel(container);
    // The panel needs a real size and has to be shown, since the test reads laid-out positions and
    // asks whether the description is visible.
    panel.resize(320, 600);
    panel.show();
    const auto state = container.read(tutorialGuidanceProvider);
    for (const bool compact : { true, false }) {
        // 200 is below the compact limit of 260 and 600 is above it.
        panel.setAvailableHeight(compact ? 200 : 600);
        panel.setGuidance(state, {});
        settle();
        ASSERT_EQ(panel.isCompact(), compact);
        const QWidget* chip = panel.findChild<QWidget*>(QStringLiteral("tutorial_step_chip"));
        const QWidget* title = panel.findChild<QWidget*>(QStringLiteral("title"));
        const QWidget* list = panel.findChild<QWidget*>(QStringLiteral("tutorial_checklist"));
        ASSERT_TRUE(chip && title && list);
        // QRect::bottom() is the last row inside the rectangle, so 1 is added to get the first row
        // below it. A chip at y 10 and 20 high has its bottom at 29, and the gap is measured from
        // 30. The taller of chip and close button counts.
        const int headerBottom
            = std::max(chip->geometry().bottom(),
                  panel.findChild<QWidget*>(QStringLiteral("tutorial_close"))->geometry().bottom())
            + 1;
        if (compact) {
            EXPECT_EQ(title->y() - headerBottom, 8) << "under the header";
            // The 6 px over the checklist are the list's own top margin, so the list itself begins
            // right under the title with a distance of 0.
            EXPECT_EQ(list->y() - (title->geometry().bottom() + 1), 0);
            EXPECT_EQ(list->layout()->contentsMargins().top(), 6) << "over the checklist";
        } else {
            EXPECT_EQ(list->layout()->contentsMargins().top(), 10);
            const auto* text = panel.findChild<QLabel*>(QStringLiteral("text"));
            ASSERT_TRUE(text && text->isVisible());
            EXPECT_EQ(text->y() - (title->geometry().bottom() + 1), 6) << "over the description";
            // pixelSize() is -1 for a font set in points, which would make the line height below
            // meaningless, hence the check.
            const int size = text->font().pixelSize();
            ASSERT_GT(size, 0);
            // At 60 px the text needs several lines and at 10,000 px it fits on one, so the second
            // height is that of a single line and can be compared with the font size.
            EXPECT_GT(text->heightForWidth(60), text->heightForWidth(10000)) << "it wraps";
            // Beside a long description the gesture cue keeps its 40 px.
            ASSERT_TRUE(panel.gestureHint());
            EXPECT_EQ(panel.gestureHint()->size(), QSize(40, 40));
            // The height is rounded up: at a font size of 13, for instance, 13 × 1.4 is 18.2 and
            // the line is 19 high.
            EXPECT_EQ(text->heightForWidth(10000), int(std::ceil(size * 1.4)))
                << "one line, 1.4 times its size";
        }
        const QList<QLabel*> lines = panel.checklistLines();
        ASSERT_FALSE(lines.isEmpty());
        const int size = lines[0]->font().pixelSize();
        ASSERT_GT(size, 0);
        // The same rule with the checklist's factor: at a size of 12, for instance, 12 × 1.35 is
        // 16.2, so the line is 17 high.
        EXPECT_EQ(lines[0]->heightForWidth(10000), int(std::ceil(size * 1.35)));
    }
}

// The state carries keys and the panel looks the texts up when it is given the guidance, so the
// same state shows another language after a switch.
TEST_F(TutorialCardTest, TheCardReadsItsTextsByKeyInTheCurrentLanguage)
{
    // The languages have to be registered before setLocale() is asked for one of them.
    i18n::registerBuiltInLanguages();
    const auto switchTo = [this](i18n::AppLocale locale) {
        // The switch is asynchronous. It gets up to ten rounds of settling, so one that never
        // finishes fails the test and does not hang it.
        Task<i18n::AppLocale> done = i18n::LocaleSettings::instance().setLocale(locale);
        for (int i = 0; i < 10 && !done.isReady(); ++i)
            settle();
        ASSERT_TRUE(done.isReady());
    };
    const QString base = QStringLiteral("tutorial.steps.workspace.expandMenu.");
    auto s = cardStep(QStringLiteral("expand"));
    // cardStep() also gave the step a literal title, "expand". With a key present the key's text
    // wins, as the expected titles show.
    s.titleKey = base + QStringLiteral("title");
    s.descriptionKey = base + QStringLiteral("desc");
    s.desktopDescriptionKey = base + QStringLiteral("descDesktop");
    // In the layout mode the width of the card picks the description: the desktop text from 600
    // px, the other one below.
    s.desktopDescriptionMode = DesktopDescriptionMode::layout;
    // This step has a label and also a key that no language has a text for. The key wins even then
    // and appears on the card in place of "Carried label".
    s.subSteps = { { QStringLiteral("missing"), QStringLiteral("Carried label"),
        TutorialPrecondition::singlePlayerSelected, QStringLiteral("field_canvas"), {}, {},
        QStringLiteral("tutorial.steps.noSuchStep.label") } };
    s.actionText = QStringLiteral("Carried action");
    guidance()->startGuidance(QStringLiteral("editor_workspace"), { s });
    settle();
    // Read once, before any switch of language, and used for all the cases.
    const auto state = container.read(tutorialGuidanceProvider);
    TutorialGuidancePanel panel(container);
    const auto shown = [&](int width) {
        // The width is set before the guidance, because the description is chosen by it.
        panel.resize(width, 500);
        panel.setGuidance(state, {});
        const QList<QLabel*> lines = panel.checklistLines();
        // value() gives a null pointer for a line that does not exist, so a short checklist yields
        // an empty text and a failed comparison, not a crash.
        return QStringList { panel.findChild<QLabel*>(QStringLiteral("title"))->text(),
            panel.findChild<QLabel*>(QStringLiteral("text"))->text(),
            lines.value(0) ? lines[0]->text() : QString(),
            lines.value(1) ? lines[1]->text() : QString() };
    };
    // 600 and 599 are the two sides of the width limit in the same language; the French case
    // changes the language at the desktop width.
    struct Case {
        i18n::AppLocale locale;
        int width;
        const char* title;
        const char* text;
    } cases[] = {
        { i18n::AppLocale::en, 600, "Expand the tools menu",
            "Click » at the top of the tools to see every tool with its name." },
        { i18n::AppLocale::en, 599, "Expand the tools menu",
            "Swipe right or tap » at the top of the tools to see every tool with its name." },
        { i18n::AppLocale::fr, 600, "Développez le menu d'outils",
            "Cliquez sur » en haut des outils pour voir le nom de chaque outil." },
    };
    for (const Case& c : cases) {
        switchTo(c.locale);
        const QStringList texts = shown(c.width);
        // The expected texts hold characters outside ASCII, such as » and é, so they have to be
        // read as UTF-8.
        EXPECT_EQ(texts.value(0), QString::fromUtf8(c.title)) << c.width;
        EXPECT_EQ(texts.value(1), QString::fromUtf8(c.text)) << c.width;
        // A key the language has no text for shows the key; a step without a key its own text.
        EXPECT_EQ(texts.value(2), QStringLiteral("tutorial.steps.noSuchStep.label"));
        EXPECT_EQ(texts.value(3), QStringLiteral("Carried action"));
    }
    // The locale belongs to one shared instance and not to this test's container, so it is set
    // back to English for the tests that expect English labels.
    switchTo(i18n::AppLocale::en);
}

} // namespace

namespace {

// Having plays changes which lesson is offered next, never the counts: lessons passed over still
// belong to the total and are not counted as done.
TEST(TutorialProgressRule, PlaysPassOverTheFirstPlayAndTheImportLessons)
{
    const QStringList coach = tutorialIdsForRole(false);
    const QStringList player = tutorialIdsForRole(true);
    const auto doneOf = [](const QStringList& ids) {
        QMap<QString, bool> done;
        for (const QString& id : ids)
            done.insert(id, true);
        return done;
    };
    // The key is present but holds false, which tells a rule that reads the value from one that
    // just looks for the key.
    QMap<QString, bool> heldFalse;
    heldFalse.insert(QStringLiteral("create_first"), false);
    const QMap<QString, bool> threeOfPlayer = doneOf({ QStringLiteral("explore_strategy"),
        QStringLiteral("watch_animations"), QStringLiteral("annotate_field") });
    struct Case {
        const char* name;
        QMap<QString, bool> done;
        bool hasPlays;
        QStringList ids;
        TutorialProgress expected;
    };
    // The expected triple is lessons done, next lesson and total. A player with plays and three of
    // four done gets no next lesson, because import_strategy is all that is left and it is passed
    // over; without plays the same flags offer it. A coach with plays starts at editor_workspace,
    // still with 0 of 7.
    const Case cases[] = {
        { "coach, nothing done, no plays", {}, false, coach,
            { 0, QStringLiteral("create_first"), 7 } },
        { "coach with plays", {}, true, coach, { 0, QStringLiteral("editor_workspace"), 7 } },
        { "a flag holding false counts as not done", heldFalse, false, coach,
            { 0, QStringLiteral("create_first"), 7 } },
        { "player with plays, three done", threeOfPlayer, true, player, { 3, std::nullopt, 4 } },
        { "player without plays, three done", threeOfPlayer, false, player,
            { 3, QStringLiteral("import_strategy"), 4 } },
        { "coach, all done", doneOf(coach), false, coach, { 7, std::nullopt, 7 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(resolveTutorialProgress(c.done, c.hasPlays, c.ids), c.expected);
    }
}

// Flags kept as a library's metadata would keep them; answers when `answer` runs.
class HeldCompletionStore final : public TutorialCompletionStore {
public:
    // The flag is looked up when the reply runs, not when it is asked for, so a change to `flags`
    // in between shows in the answer.
    Task<bool> isCompleted(QString id) override
    {
        Completer<bool> reply;
        pending.push_back([this, reply, id] { reply.complete(flags.value(id, false)); });
        return reply.task();
    }
    // The write takes effect when answered, and `failWrites` is read at that moment too. A test
    // that wants a failure must leave it set until answer() has run. A failed write leaves `flags`
    // untouched.
    Task<void> markCompleted(QString id) override
    {
        Completer<void> reply;
        pending.push_back([this, reply, id] {
            if (failWrites) {
                reply.completeError(std::runtime_error("METADATA_SET_FAILED"));
                return;
            }
            flags.insert(id, true);
            reply.complete();
        });
        return reply.task();
    }
    // Not held back like the other two: the flag is gone at once and the task is ready, so a reset
    // leaves just its reads waiting for answer().
    Task<void> forget(QString id) override
    {
        flags.remove(id);
        return Task<void>::ready();
    }
    void answer()
    {
        // The queue is taken out before the replies run, because a reply can lead to new requests,
        // and adding to a vector while walking it would break the loop. Such requests wait for the
        // next answer().
        auto now = std::move(pending);
        // A moved-from vector is valid but its content is unspecified, so it is emptied
        // explicitly.
        pending.clear();
        for (auto& reply : now)
            reply();
        // Lets the code that awaited these replies run, so a test can look at the result as soon
        // as answer() returns.
        drainMicrotasks();
    }

    // Reads still unanswered when a test ends: their awaiters hold the store, which holds their
    // replies, so they would never let go of each other.
    void dropPending()
    {
        pending.clear();
        drainMicrotasks();
    }

    // Open to the tests, which fill it before a load and look into it after a write.
    QMap<QString, bool> flags;
    bool failWrites = false;
    std::vector<std::function<void()>> pending;
};

// A screen that judges the lesson offer by the map waits until every flag is read: an empty map
// while loading is no "nothing done yet".
TEST(TutorialCompletionStored, TheMapSaysWhenItHoldsTheStoredFlags)
{
    const auto store = std::make_shared<HeldCompletionStore>();
    store->flags.insert(QStringLiteral("create_first"), true);
    store->flags.insert(QStringLiteral("share_publish"), true);
    state::ProviderContainer container;
    // Set before the completion map is first read, since that read starts the load from whatever
    // store is there.
    container.notifier(tutorialCompletionStoreProvider)->setState(store);
    EXPECT_FALSE(container.read(tutorialCompletionLoadedProvider));
    EXPECT_TRUE(container.read(tutorialCompletionProvider).isEmpty());
    // Gives the load its chance to run. It has asked the store by now, but the replies wait for
    // answer(), so the map must still not count as loaded.
    drainMicrotasks();
    EXPECT_FALSE(container.read(tutorialCompletionLoadedProvider)) << "asked, not answered";
    // One call is enough for all the flags, so the reads are queued together. Were each asked
    // after the last was answered, a single round would not finish the load.
    store->answer();
    EXPECT_TRUE(container.read(tutorialCompletionLoadedProvider));
    EXPECT_EQ(container.read(tutorialCompletionProvider).size(), 2) << "all flags at once";

    // The flags are forgotten and the store is read afresh, and the loaded mark drops as soon as
    // the reset begins.
    Task<void> reset = container.notifier(tutorialCompletionProvider)->resetAll();
    EXPECT_FALSE(container.read(tutorialCompletionLoadedProvider)) << "reading again";
    store->answer();
    // Serves requests that came up during the first round; with an empty queue the call does no
    // more than drain the microtasks.
    store->answer();
    EXPECT_TRUE(reset.isReady());
    EXPECT_TRUE(container.read(tutorialCompletionLoadedProvider));
    store->dropPending();
}

TEST(TutorialCompletionStored, FlagsOutliveTheSessionAndAFailedWriteChangesNothing)
{
    const auto store = std::make_shared<HeldCompletionStore>();
    store->flags.insert(QStringLiteral("create_first"), true);
    // A lesson of the player's list, there to show that the coach's load leaves it out and the
    // coach's reset leaves it alone.
    store->flags.insert(QStringLiteral("explore_strategy"), true);
    EndedEvents events;
    state::ProviderContainer container;
    container.notifier(tutorialCompletionStoreProvider)->setState(store);

    // Read from the store: the coach's own flags only.
    EXPECT_TRUE(container.read(tutorialCompletionProvider).isEmpty());
    drainMicrotasks();
    store->answer();
    // Whole maps are compared, so an extra entry for explore_strategy would fail the test just as
    // a missing create_first would.
    QMap<QString, bool> read;
    read.insert(QStringLiteral("create_first"), true);
    EXPECT_EQ(container.read(tutorialCompletionProvider), read);

    // The guidance completes only once the flag is written.
    auto guidance = container.notifier(tutorialGuidanceProvider);
    // A lesson with a single step, so the first nextStep() is already an attempt to complete it.
    guidance->startGuidance(QStringLiteral("drawing_tools"), { cardStep(QStringLiteral("only")) });
    store->failWrites = true;
    guidance->nextStep();
    store->answer();
    // After a failed write there is no flag, no event and no completed state, and the guidance is
    // still on its step, so the same nextStep() can be tried again.
    EXPECT_FALSE(container.read(tutorialGuidanceProvider)->isCompleted())
        << "a failed write keeps the last step";
    EXPECT_FALSE(container.read(tutorialCompletionProvider).value(QStringLiteral("drawing_tools")));
    EXPECT_TRUE(events.seen.isEmpty());

    store->failWrites = false;
    guidance->nextStep();
    EXPECT_FALSE(container.read(tutorialGuidanceProvider)->isCompleted()) << "not stored yet";
    store->answer();
    EXPECT_TRUE(container.read(tutorialGuidanceProvider)->isCompleted());
    EXPECT_TRUE(store->flags.value(QStringLiteral("drawing_tools")));
    EXPECT_TRUE(container.read(tutorialCompletionProvider).value(QStringLiteral("drawing_tools")));
    EXPECT_EQ(events.seen.size(), 1);

    // A reset forgets the role's flags and reads the store again.
    Task<void> reset = container.notifier(tutorialCompletionProvider)->resetAll();
    // forget() was done at once, so this round answers the reads that follow, and they find
    // neither create_first nor drawing_tools.
    store->answer();
    EXPECT_TRUE(reset.isReady());
    EXPECT_TRUE(container.read(tutorialCompletionProvider).isEmpty());
    EXPECT_TRUE(store->flags.value(QStringLiteral("explore_strategy")))
        << "the player's flags stay";
    store->dropPending();
}

// The flags in the metadata of a real library on disk, closed and opened again between runs.
class TutorialCompletionOnDisk : public velmora::testing::ProviderTest {
protected:
    // The store is put in place before anything reads the completion map, and the read after
    // startUp() then loads the flags from it.
    void open()
    {
        container()
            .notifier(tutorialCompletionStoreProvider)
            ->setState(metadataTutorialCompletionStore(container()));
        startUp();
        // The value is not needed; the read is what starts the load.
        container().read(tutorialCompletionProvider);
        // Loading takes several asynchronous hops, and a single drain may not reach the end. The
        // count is a fixed bound, so a load that never ends shows up as a failed expectation.
        for (int i = 0; i < 20; ++i)
            drainMicrotasks();
    }
    QMap<QString, bool> completions() { return container().read(tutorialCompletionProvider); }
    // Closes every box and starts again on the same files.
    void reopen()
    {
        // The old container has to go before the restart, and the new one gets its store from
        // open(). What is found afterwards therefore came from the files and not from memory.
        dropContainer();
        restart();
        open();
    }
    // Reads the metadata key directly, past the completion map. An empty result means the key does
    // not exist, which is different from a stored false.
    std::optional<bool> storedFlag(const char* key)
    {
        auto repository = storage();
        return velmora::testing::await(
            repository->metadata().getValue<bool>(QString::fromLatin1(key)));
    }
};

// Two round trips through the files: a completed lesson must be there after reopening, and after a
// reset it must be gone from both the metadata and the map.
TEST_F(TutorialCompletionOnDisk, AFinishedLessonIsFoundAfterTheLibraryIsReopenedAndAResetToo)
{
    open();
    EXPECT_TRUE(completions().isEmpty());
    auto guidance = container().notifier(tutorialGuidanceProvider);
    guidance->startGuidance(QStringLiteral("drawing_tools"), { cardStep(QStringLiteral("only")) });
    guidance->nextStep();
    // Completion waits for the write to the library, so the microtasks are drained before the
    // state is checked.
    for (int i = 0; i < 20; ++i)
        drainMicrotasks();
    ASSERT_TRUE(container().read(tutorialGuidanceProvider)->isCompleted());

    reopen();
    QMap<QString, bool> done;
    done.insert(QStringLiteral("drawing_tools"), true);
    EXPECT_EQ(completions(), done);

    velmora::testing::await(container().notifier(tutorialCompletionProvider)->resetAll());
    // Restarted without open(), so the key is looked up before the completion map is loaded again
    // and shows what the reset itself left on disk.
    dropContainer();
    restart();
    // The key is the lesson's id between "tutorial_" and "_completed". A reset removes it and does
    // not store false.
    EXPECT_EQ(storedFlag("tutorial_drawing_tools_completed"), std::nullopt);
    open();
    EXPECT_TRUE(completions().isEmpty()) << "a reset lasts too";
}

} // namespace

} // namespace velmora
