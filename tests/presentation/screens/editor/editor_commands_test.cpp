/*
 * Drives the editor's state object directly, with no canvas on screen, and checks what its
 * commands and its ways out leave behind. A test stores or hands over a play, opens it, calls a
 * command on the state and then lets pending work and time run through settle or advance before it
 * looks. Results are read from the recording host, which keeps notices, navigations and questions,
 * from the live document, and from the providers in the container. Those lists grow over a test,
 * so a test that opens a second editor clears them in between. Answers to dialogs are set on the
 * host before the command that asks.
 */
#include "editor_test_support.h"

#include "presentation/field_editor/field_renderer_value.h"
#include "presentation/field_editor/tool_settings.h"
#include "presentation/field_editor/viewport_controller.h"
#include "presentation/screens/editor/view_restore.h"
#include "presentation/services/nudge_tracker.h"

#include "domain/editor/coordinate_system.h"
#include "domain/editor/editor_viewport.h"
#include "domain/editor/selection_manager.h"
#include "domain/editor/transform_manager.h"
#include "domain/timeline/frame_store_provider.h"
#include "domain/timeline/timeline_controller.h"

#include "activities/core/field_renderer_base.h"

#include "data/services/content/default_content_service.h"

#include "core/analytics/analytics_service.h"
#include "core/json.h"

#include <gtest/gtest.h>

namespace velmora::testing {
namespace {

class EditorCommandsTest : public EditorTest {
protected:
    // Stores the play, opens it by its id and then reports the canvas as ready, since no canvas
    // exists here to do that. The report must carry the current load generation: one from an older
    // load is ignored and the editor would stay in its loading state.
    StrategyEditorState& openStored(const Strategy& play)
    {
        store(play);
        StrategyEditorParameters p;
        p.strategyId = play.id();
        open(p);
        state->onFieldEditorReady(state->loadGeneration());
        return *state;
    }
    // Counts in the live document, not in storage. Without a document it returns -1, so that a
    // check for 0 objects cannot pass just because nothing is open.
    int objectCount()
    {
        const auto map = document();
        return map ? int((*map)["objects"].size()) : -1;
    }
};

TEST_F(EditorCommandsTest, UndoWithNothingToUndoShowsAnOrangeNotice)
{
    openStored(playWith(QStringLiteral("strategy_u"), QStringLiteral("U"), 1));
    // The command hands back a task, so its notice is looked for only after settle has run the
    // pending work.
    const Task<void> undo = state->undo();
    settle();
    ASSERT_EQ(host.snacks.size(), 1u);
    EXPECT_EQ(host.snacks[0].text, QStringLiteral("Nothing to undo"));
    EXPECT_EQ(host.snacks[0].tone, EditorSnack::Tone::orange);
    EXPECT_EQ(host.snacks[0].duration, std::chrono::milliseconds(1000));
    const Task<void> redo = state->redo();
    settle();
    // Reads the last notice, because the one from the undo is still at the front of the list.
    EXPECT_EQ(host.snacks.back().text, QStringLiteral("Nothing to redo"));
}

TEST_F(EditorCommandsTest, DeletingThreeObjectsIsOneStepThatOneUndoRestores)
{
    openStored(playWith(QStringLiteral("strategy_d"), QStringLiteral("D"), 3));
    ASSERT_EQ(objectCount(), 3);
    container()
        .notifier(selectionManagerProvider)
        ->selectMultiple(
            { QStringLiteral("player_0"), QStringLiteral("player_1"), QStringLiteral("player_2") });
    state->deleteSelectedObjects();
    settle();
    // The whole list is compared: one notice per deleted object would fail here, as would an extra
    // one.
    EXPECT_EQ(host.snackTexts(), QStringList({ QStringLiteral("3 objects deleted") }));
    EXPECT_EQ(objectCount(), 0);
    EXPECT_FALSE(container().read(hasObjectsSelectedProvider));
    // The history component is kept in a local and asked again after the undo, so both checks look
    // at the same history.
    const auto history = container().read(historyManagerProvider).component;
    ASSERT_TRUE(history->peekUndoAction());
    EXPECT_TRUE(history->peekUndoAction()->description().contains(
        QStringLiteral("Deleted 3 selected objects")));

    const Task<void> undo = state->undo();
    advance(100);
    EXPECT_EQ(objectCount(), 3) << "one undo brings all three back";
    // An empty history after one undo shows that the deletion was a single entry and that opening
    // the play had recorded none of its own.
    EXPECT_FALSE(history->canUndo());
}

// The toolbar's Delete takes the objects out of every keyframe, and one undo puts them back in
// every keyframe; no state of a deleted object stays behind to be saved.
TEST_F(EditorCommandsTest, DeletingSeveralObjectsIsUndoneInEveryKeyframe)
{
    // Three players in two keyframes.
    openStored(playWith(QStringLiteral("strategy_k"), QStringLiteral("K"), 3, 2));
    // Writes one number for each resolved keyframe of the current branch and a last one for the
    // live object states, so a leftover in either place shows. Two keyframes and the live states
    // with three players each give "3 3 3".
    const auto perKeyframe = [&] {
        QStringList counts;
        const auto store = container().read(frameStoreProvider);
        for (const FrameData& frame : store->getResolvedFrames(store->currentBranchId()))
            counts << QString::number(frame.objectStates().size());
        counts << QString::number(
            container().read(objectStateManagerProvider)->currentFrameStates().size());
        return counts.join(u' ');
    };
    ASSERT_EQ(perKeyframe(), QStringLiteral("3 3 3"));
    container()
        .notifier(selectionManagerProvider)
        ->selectMultiple(
            { QStringLiteral("player_0"), QStringLiteral("player_1"), QStringLiteral("player_2") });
    state->deleteSelectedObjects();
    advance(100);
    // The zero for the keyframe that is not on display is the important one: a delete that touched
    // only the current keyframe would leave a 3 there.
    EXPECT_EQ(perKeyframe(), QStringLiteral("0 0 0"));
    EXPECT_EQ(objectCount(), 0);

    const Task<void> undo = state->undo();
    advance(300);
    EXPECT_EQ(perKeyframe(), QStringLiteral("3 3 3"));
    EXPECT_EQ(objectCount(), 3);
}

// Stopping playback returns to the first keyframe and records that switch; the first Undo then
// shows the keyframe it came from, as the toolbar's and the canvas's Undo both do.
TEST_F(EditorCommandsTest, TheUndoOfTheSwitchThatStoppingRecordsShowsTheKeyframeLeft)
{
    // Two players in three keyframes, so the last keyframe has index 2.
    openStored(playWith(QStringLiteral("strategy_p"), QStringLiteral("P"), 2, 3));
    const auto timeline = container().notifier(timelineControllerProvider);
    const auto store = container().read(frameStoreProvider);
    timeline->play();
    // Waits until playback has reached the last keyframe, which fixes where the recorded switch
    // starts. The limit of 300 steps of 20 ms, six seconds, keeps a stalled playback from hanging
    // the test.
    for (int i = 0; i < 300 && store->currentFrameIndex() != 2; ++i)
        advance(20);
    timeline->stop();
    advance(200);
    ASSERT_EQ(store->currentFrameIndex(), 0);
    const auto history = container().read(historyManagerProvider).component;
    ASSERT_TRUE(history->peekUndoAction());
    // The description counts keyframes from one while the store counts from zero, so a switch from
    // index 2 to index 0 reads "from frame 3 to 1".
    EXPECT_EQ(history->peekUndoAction()->description(), QStringLiteral("Switch from frame 3 to 1"));
    const Task<void> undo = state->undo();
    advance(300);
    EXPECT_EQ(store->currentFrameIndex(), 2);
    // The frame store and the object state manager each hold a current frame. The undo has to move
    // both, or the timeline and the objects would stand at different keyframes.
    EXPECT_EQ(container().read(objectStateManagerProvider)->currentFrame(), 2);
    const Task<void> redo = state->redo();
    advance(300);
    EXPECT_EQ(store->currentFrameIndex(), 0);
}

TEST_F(EditorCommandsTest, DeletingOneObjectAndNothing)
{
    openStored(playWith(QStringLiteral("strategy_o"), QStringLiteral("O"), 2));
    // A notice from this empty delete would also break the exact list compared further down.
    state->deleteSelectedObjects();
    EXPECT_TRUE(host.snacks.empty()) << "nothing selected does nothing visible";
    container().notifier(selectionManagerProvider)->selectObject(QStringLiteral("player_1"));
    state->deleteSelectedObjects();
    settle();
    // One object has its own wording without a number; the counted form appears when several are
    // deleted.
    EXPECT_EQ(host.snackTexts(), QStringList({ QStringLiteral("Object deleted") }));
    EXPECT_EQ(objectCount(), 1);
}

TEST_F(EditorCommandsTest, TheBackGestureLeavesTheThreeDViewBeforeTheEditor)
{
    openStored(playWith(QStringLiteral("strategy_3d"), QStringLiteral("3D"), 1));
    settle();
    // The 3D view opens only while a player is selected, so the selection has to come before the
    // toggle.
    container().notifier(selectionManagerProvider)->selectObject(QStringLiteral("player_0"));
    state->togglePerspectiveView();
    ASSERT_TRUE(state->perspectiveOn());
    // The first back is used up by leaving the 3D view; no navigation may be recorded for it.
    state->handleBackGesture();
    settle();
    EXPECT_FALSE(state->perspectiveOn()) << "back to the 2D view";
    EXPECT_TRUE(host.navigations.isEmpty()) << "still in the editor";
}

TEST_F(EditorCommandsTest, PresentationModeLocksEditingAndClearsTheSelection)
{
    openStored(playWith(QStringLiteral("strategy_p"), QStringLiteral("P"), 1));
    container().notifier(selectionManagerProvider)->selectObject(QStringLiteral("player_0"));
    // Starts from another tool than select, as otherwise the check for the return to select would
    // pass without any reset.
    container().notifier(currentToolProvider)->setTool(QStringLiteral("draw"));
    state->togglePresentationMode();
    EXPECT_TRUE(state->readOnly());
    EXPECT_FALSE(container().read(hasObjectsSelectedProvider));
    EXPECT_EQ(container().read(currentToolProvider), QStringLiteral("select"));
    state->togglePresentationMode();
    EXPECT_FALSE(state->readOnly());
    EXPECT_EQ(container().read(currentToolProvider), QStringLiteral("select"))
        << "leaving does not bring back the previous tool";
    EXPECT_EQ(host.snackTexts(),
        QStringList({ QStringLiteral("Presentation mode on — editing is locked"),
            QStringLiteral("Presentation mode off — editing unlocked") }));
}

TEST_F(EditorCommandsTest, EachSwitchOfThe3DViewIsRecorded)
{
    openStored(playWith(QStringLiteral("strategy_3d"), QStringLiteral("3D"), 1));
    std::vector<std::string> tracked;
    // The call returns the sink that was in place. The lambda writes into the local list by
    // reference, so the old sink has to be put back before the test returns.
    const AnalyticsSink previous = setAnalyticsSink([&](const AnalyticsEvent& e) {
        if (e.name == QStringLiteral("editor_feature_used"))
            tracked.push_back(dumpJson(*e.properties));
    });
    // Without a selected player the toggle has no effect and must not be recorded either.
    state->togglePerspectiveView();
    EXPECT_TRUE(tracked.empty()) << "no player selected: no 3D view";
    container().notifier(selectionManagerProvider)->selectObject(QStringLiteral("player_0"));
    state->togglePerspectiveView();
    state->togglePerspectiveView();
    setAnalyticsSink(previous);
    // The properties are compared as JSON text, so the order of the keys and the absence of
    // further ones are checked as well.
    EXPECT_EQ(tracked,
        (std::vector<std::string> { R"({"feature":"perspective","detail":"on"})",
            R"({"feature":"perspective","detail":"off"})" }));
}

// The field is fitted as drawn, its in-goal areas included; a locked view stays put, and the
// message shows either way.
TEST_F(EditorCommandsTest, FitToScreenFitsTheDrawnFieldAndSaysSoEvenWhenLocked)
{
    openStored(playWith(QStringLiteral("strategy_fit"), QStringLiteral("Fit"), 1));
    // The insets are left, top, right and bottom. They leave 1280 - 200 = 1080 by 724 - 56 - 142 =
    // 526 for the field.
    const EdgeInsets chrome { 200, 56, 0, 142 };
    container().notifier(currentEditorViewportProvider)->setSize(QSizeF(1280, 724));
    container().notifier(currentEditorViewportProvider)->setChrome(chrome);
    // This is the size the renderer paints, in-goal areas included. The check below makes sure it
    // is wider than the playing area, because otherwise fitting the wrong one of the two would go
    // unnoticed.
    const QSizeF drawn
        = container().read(editorFieldRendererProvider)->renderer()->getRenderCanvasSize();
    const auto manager = container().read(transformManagerProvider);
    ASSERT_GT(drawn.width(), manager->coordinateSystem()->canvasWidth())
        << "the fixture needs a field drawn wider than its playing area";
    // The expected scale sets width against width and height against height, which holds only for
    // an unrotated view.
    manager->setRotation(0, false);
    manager->setZoomLevel(3.0);

    for (const bool locked : { false, true }) {
        SCOPED_TRACE(locked ? "locked" : "unlocked");
        container().read(viewportControllerProvider)->setViewLock(locked);
        // The unlocked pass ends at the fitted scale, so the zoom is set again before the locked
        // one. The lock does not hold back this direct call on the manager; it has to stop the fit
        // command.
        manager->setZoomLevel(3.0);
        host.snacks.clear();
        state->zoomFitToScreen();
        settle();
        // The tighter direction decides: the smaller of 1080 / width and 526 / height, of which
        // 0.8 is used so that a margin stays around the field.
        const double fitted
            = 0.8 * std::min((1280.0 - 200.0) / drawn.width(), (724.0 - 198.0) / drawn.height());
        EXPECT_NEAR(manager->state().scale, locked ? 3.0 : fitted, 1e-9);
        if (!locked) {
            // The field is centred in the free area, not in the window: (200 - 0) / 2 = 100 to the
            // right and (56 - 142) / 2 = -43, which is upwards.
            EXPECT_EQ(manager->state().panOffset, QPointF(100, -43));
        }
        ASSERT_EQ(host.snacks.size(), 1u);
        EXPECT_EQ(host.snacks[0].text, QStringLiteral("Fit to screen"));
        EXPECT_EQ(host.snacks[0].duration, std::chrono::milliseconds(1000));
    }
}

TEST_F(EditorCommandsTest, ViewChangesSaveOnceFiveSecondsAfterTheLast)
{
    openStored(playWith(QStringLiteral("strategy_v"), QStringLiteral("V"), 1));
    advance(10);
    // Taken after a short wait, so that a save caused by opening the play is not counted with
    // those under test.
    const int before = saves;
    // Each report starts the wait anew. The three come at 0, 2000 and 4000 ms, so the save is due
    // at 9000 ms and not at 5000.
    state->onViewportChanged();
    advance(2000);
    state->onViewportChanged();
    advance(2000);
    state->onViewportChanged();
    // Stops one millisecond short of the five seconds; the single step after it has to bring the
    // save.
    advance(4999);
    EXPECT_EQ(saves, before);
    advance(1);
    EXPECT_EQ(saves, before + 1);
    // Another ten seconds without a change must not save again: the timer runs once per burst of
    // changes.
    advance(10000);
    EXPECT_EQ(saves, before + 1);
}

TEST_F(EditorCommandsTest, InactivityHelpShowsOnceAfterThirtySeconds)
{
    openStored(playWith(QStringLiteral("strategy_i"), QStringLiteral("I"), 1));
    // The timer starts with the first frame, before the load settled.
    advance(29000);
    EXPECT_FALSE(state->showHelpTooltip());
    // Makes 30.1 seconds since the play was opened. Time spent on the load only adds to that, and
    // the 29 seconds before it leave up to a second for the load.
    advance(1100);
    EXPECT_TRUE(state->showHelpTooltip());
    state->dismissHelpTooltip();
    EXPECT_FALSE(state->showHelpTooltip());
    EXPECT_TRUE(container()
                    .notifier(nudgeTrackerProvider)
                    ->wasShown(QStringLiteral("editor_inactivity_help")));
    // A restarted timer runs its full time again, so what keeps the hint away now is the mark in
    // the nudge tracker.
    state->startInactivityTimer();
    advance(31000);
    EXPECT_FALSE(state->showHelpTooltip()) << "once the hint was seen it never comes back";
}

TEST_F(EditorCommandsTest, FullscreenRestoresTheChromeAsItWas)
{
    openStored(playWith(QStringLiteral("strategy_f"), QStringLiteral("F"), 1));
    // The bar is hidden and the panel opened before entering. Leaving fullscreen by simply showing
    // everything would fail, as the bar has to come back hidden.
    state->setAppBarState(AppBarState::hidden);
    state->togglePropertiesPanel();
    state->toggleFullscreenAnimation();
    EXPECT_TRUE(state->isFullscreen());
    EXPECT_EQ(state->propertiesPanelState(), PropertiesPanelState::hidden);
    state->toggleFullscreenAnimation();
    EXPECT_EQ(state->appBarState(), AppBarState::hidden);
    EXPECT_EQ(state->propertiesPanelState(), PropertiesPanelState::expanded);
    EXPECT_EQ(container().read(currentToolProvider), QStringLiteral("select"));
}

// ---- leaving

class EditorLeavingTest : public EditorTest {
protected:
    // Presses back and gives the whole way out time to finish, keeping the task until then. The
    // host's answers must be set before the call, because the questions are put while it runs.
    void back()
    {
        const Task<void> done = state->onBackPressed();
        advance(200);
        advance(2000);
    }
    // Needs an open play: the document is used without a check.
    QString openedId() { return QString::fromStdString((*document())["id"].get<std::string>()); }
};

TEST_F(EditorLeavingTest, AnUntouchedNewPlayGoesToTheTrashAChangedOneStays)
{
    // Empty parameters create a new play, which is stored at once, before any edit.
    open({});
    const QString untouched = openedId();
    ASSERT_TRUE(stored(untouched));
    back();
    // The trash keeps the stored play and only sets its deletion time, so it must still be found
    // here.
    ASSERT_TRUE(stored(untouched));
    EXPECT_TRUE(stored(untouched)->deletedAt()) << "moved to the trash";
    EXPECT_EQ(host.navigations, QStringList({ QStringLiteral("leave /strategy-browser") }));
    // The first editor is destroyed and its pending work run out before the lists are cleared, so
    // nothing of it can reach the second half.
    state.reset();
    settle();

    host.navigations.clear();
    open({});
    const QString renamed = openedId();
    (*document())["name"] = "Line-out";
    // Writing into the document's map goes round the editor's commands, so the edit has to be
    // reported by hand.
    live().markEdited();
    back();
    ASSERT_TRUE(stored(renamed));
    EXPECT_FALSE(stored(renamed)->deletedAt());
}

TEST_F(EditorLeavingTest, AStoredPlayOfTheSameShapeIsKept)
{
    // Has no objects, like an untouched new play, but is opened by its id instead of being created
    // by the screen.
    store(playWith(QStringLiteral("strategy_kept"), QStringLiteral("New Strategy"), 0));
    StrategyEditorParameters p;
    p.strategyId = QStringLiteral("strategy_kept");
    open(p);
    back();
    ASSERT_TRUE(stored(QStringLiteral("strategy_kept")));
    EXPECT_FALSE(stored(QStringLiteral("strategy_kept"))->deletedAt())
        << "only a play this screen created is a leftover";
}

TEST_F(EditorLeavingTest, FallbacksAndASingleRun)
{
    // No return route is given, so the way out uses a fallback, which for this play is the
    // template gallery and not the strategy browser.
    store(playWith(QStringLiteral("template_t"), QStringLiteral("T"), 1));
    StrategyEditorParameters p;
    p.strategyId = QStringLiteral("template_t");
    open(p);
    const Task<void> first = state->onBackPressed();
    // Comes while the first run is still waiting. The exiting flag must hold it off, or a second
    // navigation would be recorded.
    const Task<void> second = state->onBackPressed();
    EXPECT_TRUE(state->isExiting());
    advance(200);
    advance(2000);
    EXPECT_EQ(host.navigations, QStringList({ QStringLiteral("leave /template-gallery") }))
        << "two backs run the flow once";
    state.reset();
    settle();

    host.navigations.clear();
    StrategyEditorParameters withReturn;
    // A given return route takes the place of the fallbacks.
    withReturn.returnRoute = QStringLiteral("/home");
    withReturn.name = QStringLiteral("Kept");
    open(withReturn);
    back();
    EXPECT_EQ(host.navigations, QStringList({ QStringLiteral("leave /home") }));
}

TEST_F(EditorLeavingTest, APreviewIsOnlyPopped)
{
    StrategyEditorParameters p;
    p.previewStrategy = playWith(QStringLiteral("strategy_pv"), QStringLiteral("PV"), 1);
    open(p);
    back();
    // The play was handed in as a preview, so there is nothing to store or to throw away: the
    // screen is popped and the exit flow never marks itself as started.
    EXPECT_EQ(host.navigations, QStringList({ QStringLiteral("pop") }));
    EXPECT_FALSE(state->isExiting());
}

class EditorSandboxTest : public EditorLeavingTest {
protected:
    // Replaces the content service before a test opens anything. The fixture and the container
    // share the one object, so the copies the editor registers can be read from the fixture
    // afterwards.
    void SetUp() override
    {
        EditorLeavingTest::SetUp();
        content = std::make_shared<OneEntryContent>(
            playWith(QStringLiteral("default_kick"), QStringLiteral("Kick off"), 2),
            OneEntryContent::Kind::templateEntry);
        overrideWith(defaultContentServiceProvider.overrideWithValue(
            std::shared_ptr<DefaultContentService>(content)));
    }
    // Both fields are needed: the flag without an id would open a new play.
    StrategyEditorParameters sandbox()
    {
        StrategyEditorParameters p;
        p.sandbox = true;
        p.defaultId = QStringLiteral("default_kick");
        return p;
    }
    std::shared_ptr<OneEntryContent> content;
};

TEST_F(EditorSandboxTest, LeavingAskedFirstThenSavesACopyUnderTheGivenName)
{
    open(sandbox());
    // No value stands for a dismissed question, true for keeping a copy and false for leaving
    // without one.
    host.leaveAnswer = std::nullopt;
    back();
    // The same editor is used for the next back, so a dismissed question also has to end the exit
    // run.
    EXPECT_EQ(host.leaveQuestions, 1);
    EXPECT_TRUE(host.navigations.isEmpty()) << "dismissed: stays in the editor";

    host.leaveAnswer = true;
    host.nameAnswer = QStringLiteral("My kick");
    back();
    // The name dialog starts with the name of the built-in entry.
    EXPECT_EQ(host.askedNames, QStringList({ QStringLiteral("Kick off") }));
    EXPECT_EQ(host.snackTexts().back(), QStringLiteral("Save Copy: My kick"));
    ASSERT_EQ(content->copies().size(), 1u);
    // The second part of a registered copy is the id under which the new play is stored.
    const auto copy = stored(content->copies().front().second);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->name(), QStringLiteral("My kick"));
    EXPECT_EQ(copy->metadata().json()["sourceDefaultId"], "default_kick");
    EXPECT_EQ(host.navigations, QStringList({ QStringLiteral("leave /strategy-browser") }));

    host.navigations.clear();
    back();
    // The two questions are those of the dismissed back and of the one that saved; this third back
    // adds none.
    EXPECT_EQ(host.leaveQuestions, 2) << "after a saved copy nothing is asked";
    EXPECT_EQ(host.navigations, QStringList({ QStringLiteral("leave /strategy-browser") }));
}

TEST_F(EditorSandboxTest, ACopyThatCannotBeStoredSaysWhyAndKeepsTheUserInTheEditor)
{
    open(sandbox());
    host.leaveAnswer = true;
    host.nameAnswer = QStringLiteral("My kick");
    // The library's box goes away under the editor: the copy cannot be written.
    for (const char* box : { "strategies_coach", "strategies_player" })
        engine().closeBox(QLatin1String(box));
    // Both answers say to go on, so the run gets as far as the write and fails there.
    back();
    ASSERT_FALSE(host.snacks.empty());
    const EditorSnack& failed = host.snacks.back();
    EXPECT_TRUE(failed.text.startsWith(QStringLiteral("Failed to save: ")))
        << failed.text.toStdString();
    EXPECT_GT(failed.text.size(), QStringLiteral("Failed to save: ").size()) << "with the reason";
    EXPECT_EQ(failed.tone, EditorSnack::Tone::red);
    // The flag has to stay false: once it is set, the next back leaves without a question and the
    // work would be lost.
    EXPECT_FALSE(state->sandboxCopySaved());
    EXPECT_TRUE(content->copies().empty());
    EXPECT_TRUE(host.navigations.isEmpty()) << "nothing was kept, so the user stays";
}

TEST_F(EditorSandboxTest, ACancelledNameKeepsTheUserInTheEditor)
{
    open(sandbox());
    host.leaveAnswer = true;
    // The user wants a copy but closes the name dialog, which cancels the whole exit and not just
    // the copy.
    host.nameAnswer = std::nullopt;
    back();
    EXPECT_TRUE(host.navigations.isEmpty());
    EXPECT_FALSE(state->sandboxCopySaved());
    host.leaveAnswer = false;
    back();
    EXPECT_EQ(host.navigations, QStringList({ QStringLiteral("leave /strategy-browser") }));
    EXPECT_TRUE(content->copies().empty());
}

} // namespace
} // namespace velmora::testing
