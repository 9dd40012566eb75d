/*
 * Opens the strategy editor as a tutorial sandbox and checks how the lesson's layer, card and
 * spotlights fit in with the editor's own widgets, sheets and dialogs. A test registers its
 * content, and where needed a catalogue of lessons, before it shows the screen. Once the canvas
 * reports ready, the screen starts the lesson named in its parameters. Other tests start their own
 * steps through the guidance notifier instead. The settling helpers alternate the test clock with
 * Qt's events, and the last tests run on the real default content.
 */
#include "../../screens/editor/editor_test_support.h"

#include "domain/timeline/timeline_controller.h"
#include "presentation/dialogs/editor/editor_dialog.h"
#include "presentation/routing/navigator.h"
#include "presentation/screens/editor/strategy_editor_screen.h"
#include "presentation/screens/editor/strategy_editor_state.h"
#include "presentation/widgets/editor/app_bar/editor_app_bar.h"
#include "presentation/widgets/timeline/frame_duration_sheet.h"
#include "presentation/widgets/timeline/timeline_header_widget.h"
#include "presentation/widgets/timeline/timeline_widget.h"
#include "presentation/widgets/tutorial/share_reading_overlays.h"
#include "presentation/widgets/tutorial/tutorial_guidance.h"
#include "presentation/widgets/tutorial/tutorial_guidance_panel.h"
#include "presentation/widgets/tutorial/tutorial_layer.h"
#include "presentation/widgets/tutorial/tutorial_sequences.h"
#include "presentation/widgets/tutorial/tutorial_targets.h"
#include "presentation/widgets/widget_lookup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPushButton>

#include <gtest/gtest.h>

namespace velmora::testing {
namespace {

// Two lessons of two steps each.
class TwoLessons final : public TutorialCatalogue {
public:
    // An id other than these two gives an empty list, which is how the tests stand for a lesson
    // the catalogue does not know.
    std::vector<TutorialStepDefinition> stepsOf(const QString& tutorialId) const override
    {
        if (tutorialId != QStringLiteral("basics")
            && tutorialId != QStringLiteral("advanced_views"))
            return {};
        TutorialStepDefinition first;
        first.id = QStringLiteral("first");
        first.targetWidgetKey = QStringLiteral("play_button");
        // A copy of the first step, so the two differ in their id and target only.
        TutorialStepDefinition second = first;
        second.id = QStringLiteral("second");
        second.targetWidgetKey = QStringLiteral("add_frame");
        return { first, second };
    }
};

class EditorTutorialTest : public EditorTest {
protected:
    // Opens the editor in a window of fixed size and settles it once. That need not be enough for
    // the canvas to be ready, so tests that depend on it call settleUntilReady() afterwards.
    // Content overrides and the catalogue have to be in place before this call.
    StrategyEditorScreen& show(StrategyEditorParameters parameters)
    {
        openLibrary();
        window = std::make_unique<QMainWindow>();
        window->resize(1280, 800);
        // Created without a parent, since setCentralWidget() below hands it to the window, which
        // then deletes it.
        screen = new StrategyEditorScreen(container(), std::move(parameters), nullptr);
        // Requests to leave the editor go nowhere, so the test keeps its screen.
        screen->setNavigation([](const QString&, const QString&) {});
        window->setCentralWidget(screen);
        window->show();
        settleUi();
        return *screen;
    }
    // Settles until the canvas reported ready (a bounded number of rounds).
    void settleUntilReady()
    {
        // One round moves the clock by 80 ms, so 50 rounds allow for about 4 seconds of test time.
        // The helper gives up silently after that, which is why the tests assert
        // fieldEditorReady() themselves.
        for (int i = 0; i < 50 && screen && !screen->editorState().fieldEditorReady(); ++i)
            settleUi();
    }
    void settleUi()
    {
        // Finished tasks can post Qt events, and handling those can start new tasks, so the two
        // are run in turns: eight times 10 ms of clock, each followed by Qt's queue.
        for (int i = 0; i < 8; ++i) {
            settle();
            scheduler().advance(std::chrono::milliseconds(10));
            QApplication::processEvents();
        }
        // Picks up the tasks that the last round of Qt events started.
        settle();
    }
    void TearDown() override
    {
        // The window goes first and the work it leaves behind is run off while the container still
        // exists. Only then does the base class take down the rest.
        window.reset();
        settleUi();
        EditorTest::TearDown();
    }
    StrategyEditorParameters lesson()
    {
        // Replaces the content service with one that holds a single tutorial play. This is a side
        // effect of asking for the parameters, so lesson() must be called before the screen is
        // made.
        overrideWith(state::Override(defaultContentServiceProvider.overrideWithValue(
            std::shared_ptr<DefaultContentService>(std::make_shared<OneEntryContent>(
                playWith(QStringLiteral("default_demo"), QStringLiteral("Demo"), 2, 2),
                OneEntryContent::Kind::tutorial)))));
        StrategyEditorParameters parameters;
        parameters.sandbox = true;
        // Has to match the id given to the play above, as the sandbox opens its play by this id.
        parameters.defaultId = QStringLiteral("default_demo");
        parameters.tutorialId = QStringLiteral("basics");
        return parameters;
    }

    std::unique_ptr<QMainWindow> window;
    // Belongs to the window. After window.reset() it points to a deleted widget until a new screen
    // is made, so a test must not use it in between.
    StrategyEditorScreen* screen = nullptr;
};

TEST_F(EditorTutorialTest, OnlyATutorialSandboxGetsTheLayerAboveTheChromeBelowTheOverlays)
{
    show(StrategyEditorParameters {});
    // A plain editor, opened without a sandbox or a lesson, has no layer at all.
    EXPECT_FALSE(screen->tutorialLayer());
    window.reset();
    settleUi();

    show(lesson());
    TutorialLayer* layer = screen->tutorialLayer();
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->geometry(), screen->rect());
    // The layer covers the whole screen, so without this attribute it would catch the clicks meant
    // for the editor beneath it.
    EXPECT_TRUE(layer->testAttribute(Qt::WA_TransparentForMouseEvents));
    // Qt stacks sibling widgets in the order of the child list, the later ones on top. The
    // positions therefore prove that the layer lies over the app bar and under both overlays.
    const QObjectList order = screen->children();
    EXPECT_GT(order.indexOf(layer), order.indexOf(screen->appBar()));
    EXPECT_LT(order.indexOf(layer), order.indexOf(screen->loadingOverlay()));
    EXPECT_LT(order.indexOf(layer), order.indexOf(screen->cleaningOverlay()));
}

// The docked card rests 32 above the timeline as drawn, its header with the tempo, copy, delete and
// branch controls included, so an open card never covers them; the lesson's "whole timeline"
// target is the header and the strip together.
TEST_F(EditorTutorialTest, TheDockedCardRestsAboveTheTimelineHeaderAndItsControls)
{
    show(lesson());
    TutorialLayer* layer = screen->tutorialLayer();
    ASSERT_TRUE(layer);
    TutorialStepDefinition step;
    step.id = QStringLiteral("intro");
    step.title = QStringLiteral("Welcome");
    step.descriptionKey = QStringLiteral("A lesson step that points at nothing.");
    // The step has no target key, so the card is placed by the dock alone and not beside a
    // spotlight.
    container()
        .notifier(tutorialGuidanceProvider)
        ->startGuidance(QStringLiteral("basics"), { step, step });
    settleUi();
    scheduler().advance(std::chrono::milliseconds(400));
    settleUi();
    auto* header = findWidget<TimelineHeaderWidget>(screen);
    auto* strip = findWidget<TimelineWidget>(screen);
    ASSERT_TRUE(header && strip);
    // The header, the strip and the card have different parents, so all three are mapped to the
    // screen before they are compared.
    const QRect headerRect(header->mapTo(screen, QPoint(0, 0)), header->size());
    const QRect stripRect(strip->mapTo(screen, QPoint(0, 0)), strip->size());
    ASSERT_LT(headerRect.top(), stripRect.top());
    QWidget* panel = layer->guidancePanel();
    ASSERT_TRUE(panel && panel->isVisible());
    const QRect card(panel->mapTo(screen, QPoint(0, 0)), panel->size());
    EXPECT_FALSE(card.intersects(headerRect));
    // QRect::bottom() is the last row inside the card, so + 1 gives its lower edge. With a header
    // at 600, for example, the card would have to end at 568.
    EXPECT_EQ(card.bottom() + 1, headerRect.top() - 32);
    // Resolved by the same key a lesson step would name, and it must start at the header's top and
    // also take in the whole strip.
    const std::optional<QRect> whole
        = tutorial_targets::resolveTargetRect(screen, QStringLiteral("timeline_full"));
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->top(), headerRect.top());
    EXPECT_TRUE(whole->contains(stripRect));
}

TEST_F(EditorTutorialTest, TheLessonSpotlightsTheEditorsOwnControlsAndStopsWithTheScreen)
{
    show(lesson());
    TutorialLayer* layer = screen->tutorialLayer();
    ASSERT_TRUE(layer);
    TutorialStepDefinition undo;
    undo.id = QStringLiteral("undo");
    undo.title = QStringLiteral("Undo");
    undo.targetWidgetKey = QStringLiteral("undo_button");
    TutorialStepDefinition menu = undo;
    menu.id = QStringLiteral("menu");
    menu.targetWidgetKey = QStringLiteral("overflow_menu");
    container()
        .notifier(tutorialGuidanceProvider)
        ->startGuidance(QStringLiteral("basics"), { undo, menu });
    settleUi();
    // The names follow the order of the two steps, because each round ends with nextStep(): the
    // first round sees the undo step, the second the menu step.
    for (const QString& name : { QStringLiteral("undo_button"), QStringLiteral("overflow_menu") }) {
        QWidget* control = screen->findChild<QWidget*>(name);
        ASSERT_TRUE(control) << name.toStdString();
        EXPECT_EQ(
            layer->spotlightTarget(), QRect(control->mapTo(screen, QPoint(0, 0)), control->size()))
            << name.toStdString();
        EXPECT_TRUE(layer->guidancePanel()->isVisible());
        container().notifier(tutorialGuidanceProvider)->nextStep();
        settleUi();
    }
    window.reset();
    settleUi();
    EXPECT_FALSE(container().read(tutorialGuidanceProvider));
}

} // namespace
} // namespace velmora::testing

namespace velmora::testing {
namespace {

TEST_F(EditorTutorialTest, TheReadyCanvasStartsTheScreensLessonOnce)
{
    const StrategyEditorParameters parameters = lesson();
    // Registered before the screen is shown, since the lesson is looked up when the canvas becomes
    // ready.
    container().notifier(tutorialCatalogueProvider)->setState(std::make_shared<TwoLessons>());
    show(parameters);
    settleUntilReady();
    ASSERT_TRUE(screen->editorState().fieldEditorReady());
    const auto& started = container().read(tutorialGuidanceProvider);
    ASSERT_TRUE(started);
    EXPECT_EQ(started->tutorialId, QStringLiteral("basics"));
    EXPECT_EQ(started->index, 0);
    // A second ready report of the same screen leaves the running lesson where it is.
    container().notifier(tutorialGuidanceProvider)->nextStep();
    // Repeats the report with the current load generation. The lesson was moved to index 1 just
    // before, so a restart would show as an index back at 0.
    screen->editorState().onFieldEditorReady(screen->editorState().loadGeneration());
    settleUi();
    EXPECT_EQ(container().read(tutorialGuidanceProvider)->index, 1);
}

TEST_F(EditorTutorialTest, ALessonTheCatalogueDoesNotKnowStartsNothing)
{
    // Two ways to find no lesson are tried: first with no catalogue registered, then with one that
    // returns no steps for the id. In both the editor still has to become ready.
    StrategyEditorParameters unknown = lesson();
    show(unknown);
    settleUntilReady();
    ASSERT_TRUE(screen->editorState().fieldEditorReady());
    EXPECT_FALSE(container().read(tutorialGuidanceProvider)) << "no catalogue registered";
    window.reset();
    settleUi();
    container().notifier(tutorialCatalogueProvider)->setState(std::make_shared<TwoLessons>());
    unknown.tutorialId = QStringLiteral("no_such_lesson");
    show(unknown);
    settleUntilReady();
    ASSERT_TRUE(screen->editorState().fieldEditorReady());
    EXPECT_FALSE(container().read(tutorialGuidanceProvider));
}

TEST_F(EditorTutorialTest, TheStripsTempoSheetMovesTheGuidanceOutOfTheDockAndBack)
{
    const StrategyEditorParameters parameters = lesson();
    container().notifier(tutorialCatalogueProvider)->setState(std::make_shared<TwoLessons>());
    openLibrary();
    // The sheet comes up over the editor's page.
    window = std::make_unique<QMainWindow>();
    window->resize(1280, 800);
    // The sheet is shown by a navigator as a page of its own, so the editor is put inside one
    // here. That is why this test builds its window by hand instead of calling show().
    auto* navigator = new routing::Navigator;
    window->setCentralWidget(navigator);
    screen = new StrategyEditorScreen(container(), parameters, nullptr);
    screen->setNavigation([](const QString&, const QString&) {});
    navigator->go(QStringLiteral("/e"), QStringLiteral("editor"), screen);
    window->show();
    settleUntilReady();
    ASSERT_TRUE(screen->editorState().fieldEditorReady())
        << screen->editorState().loadingText().toStdString();
    TutorialLayer* layer = screen->tutorialLayer();
    ASSERT_TRUE(layer);
    auto* strip = findWidget<TimelineWidget>(screen);
    ASSERT_TRUE(strip);
    QWidget* second = strip->thumbnail(1);
    ASSERT_TRUE(second);
    // A right press on the second thumbnail, index 1, asks for that frame's duration sheet. The
    // global position is mapped from the thumbnail because a sent event carries both positions.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(40, 30),
        second->mapToGlobal(QPoint(40, 30)), Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(second, &press);
    settleUi();
    scheduler().advance(std::chrono::milliseconds(400));
    settleUi();
    // Searched from the window, because the sheet lies over the editor's page and not within it.
    ASSERT_TRUE(findWidget<FrameDurationSheet>(window.get()));
    // The docked card would be covered by the sheet, so three things change together: the dock is
    // hidden, the highlight is switched off and a floating panel takes over.
    EXPECT_TRUE(layer->dockedGuidanceHidden());
    EXPECT_TRUE(container().read(tutorialGuidanceProvider)->hideHighlight);
    EXPECT_TRUE(layer->floatingGuidance());
    // Closes the sheet as going back would. After it has left, the dock and the highlight have to
    // be back without any change of step.
    navigator->pop();
    scheduler().advance(std::chrono::milliseconds(400));
    settleUi();
    EXPECT_FALSE(layer->dockedGuidanceHidden());
    EXPECT_FALSE(container().read(tutorialGuidanceProvider)->hideHighlight);
}

TEST_F(EditorTutorialTest, TheBranchViewAndTheShareDialogCarryTheirLessonOverlays)
{
    StrategyEditorParameters views = lesson();
    container().notifier(tutorialCatalogueProvider)->setState(std::make_shared<TwoLessons>());
    views.tutorialId = QStringLiteral("advanced_views");
    show(views);
    TutorialLayer* layer = screen->tutorialLayer();
    ASSERT_TRUE(layer);
    // Remembered before the view opens. The slot has to grow while the view is up and return to
    // exactly this value.
    const int restingBottom = layer->slot().restingBottom;
    auto* chip = screen->findChild<QAbstractButton*>(QStringLiteral("branch_button"));
    ASSERT_TRUE(chip);
    // The same button opens the branch view here and closes it further down.
    chip->click();
    settleUi();
    ASSERT_TRUE(container().read(timelineControllerProvider).showBranchView());
    EXPECT_GT(layer->slot().restingBottom, restingBottom) << "the panel stands above the view";
    // Longer than the 400 ms that pass between the opening of the view and the first placing of
    // its guidance.
    scheduler().advance(std::chrono::milliseconds(500));
    settleUi();
    EXPECT_TRUE(layer->floatingGuidance()) << "the lesson's guidance floats beside the view";
    chip->click();
    settleUi();
    EXPECT_EQ(layer->slot().restingBottom, restingBottom);

    // The share lesson's veil follows the share dialog.
    TutorialStepDefinition explore;
    // The veil belongs to this step, so the lesson is replaced by one that consists of nothing
    // else.
    explore.id = QStringLiteral("explore_share_dialog");
    explore.targetWidgetKey = QStringLiteral("live_access_tab");
    container()
        .notifier(tutorialGuidanceProvider)
        ->startGuidance(QStringLiteral("share_publish"), { explore });
    settleUi();
    {
        // Counts as an open share dialog for as long as the object lives. The braces end its life,
        // and the veil has to go with it although the step has not changed.
        ShareDialogOpenScope open(container());
        settleUi();
        EXPECT_TRUE(layer->spotlight(ShareReadingOverlays::dimSlot));
    }
    settleUi();
    EXPECT_FALSE(layer->spotlight(ShareReadingOverlays::dimSlot));
}

} // namespace
} // namespace velmora::testing

namespace velmora::testing {
namespace {

// The shipped tutorial plays, opened as the start controls open them: the sandbox on the entry,
// moved onto the user's sport.
class ShippedLessons : public EditorTutorialTest { };

TEST_F(ShippedLessons, EveryLessonOpensItsPlayOnTheChosenSportsField)
{
    // The real service is used here, so the test covers the plays as they are delivered and not
    // the small ones built for the other tests.
    const auto content = std::make_shared<DefaultContentService>();
    overrideWith(state::Override(defaultContentServiceProvider.overrideWithValue(
        std::shared_ptr<DefaultContentService>(content))));
    const DefaultManifest manifest = await(content->loadManifest());
    int opened = 0;
    for (const QString& lesson : TutorialSequences::tutorialIds()) {
        const std::optional<DefaultEntry> entry = await(content->getTutorialEntry(lesson));
        // This lesson has no play to open, so it is passed over and not counted below.
        if (lesson == QStringLiteral("import_strategy")) {
            EXPECT_FALSE(entry.has_value());
            continue;
        }
        ASSERT_TRUE(entry.has_value()) << qPrintable(lesson);
        StrategyEditorParameters parameters;
        parameters.sandbox = true;
        parameters.defaultId = entry->id;
        parameters.activityId = QStringLiteral("handball");
        parameters.tutorialId = lesson;
        // The previous lesson's editor is taken down and settled before the next is opened, so
        // that none of its late work reaches the new screen.
        window.reset();
        settleUi();
        show(std::move(parameters));
        settleUntilReady();
        ASSERT_TRUE(screen->editorState().fieldEditorReady()) << qPrintable(lesson);
        const std::shared_ptr<Json> document = screen->editorState().document();
        ASSERT_TRUE(document) << qPrintable(lesson);
        // The document has to carry the chosen sport, and still name the entry it was opened from
        // as its source.
        EXPECT_EQ((*document)["activityId"], "handball") << qPrintable(lesson);
        EXPECT_EQ((*document)["metadata"]["sourceDefaultId"], entry->id.toStdString());
        // Two lessons depend on an exact number of frames: five for pacing and a single one for
        // creating the first play. The others need at least two.
        const std::size_t frames = (*document)["frames"].size();
        if (lesson == QStringLiteral("pace_animation"))
            EXPECT_EQ(frames, 5u);
        else if (lesson == QStringLiteral("create_first"))
            EXPECT_EQ(frames, 1u);
        else
            EXPECT_GE(frames, 2u) << qPrintable(lesson);
        ++opened;
    }
    // Together the two counts tie the lessons to the manifest: ten lessons opened a play and ten
    // plays are listed, so a play added without a lesson would be noticed.
    EXPECT_EQ(opened, 10);
    EXPECT_EQ(manifest.tutorials.size(), 10u);
}

// The built-in clip table holds no clip, so the pacing play comes without a video: at the video's
// links the lesson asks for the user's own link, with an empty field, and only once.
TEST_F(ShippedLessons, ThePacingLessonAsksForTheUsersOwnLinkAtTheVideosLinks)
{
    overrideWith(state::Override(defaultContentServiceProvider.overrideWithValue(
        std::shared_ptr<DefaultContentService>(std::make_shared<DefaultContentService>()))));
    StrategyEditorParameters parameters;
    parameters.sandbox = true;
    parameters.defaultId = QStringLiteral("paceAnimation");
    parameters.activityId = QStringLiteral("soccer");
    parameters.tutorialId = QStringLiteral("pace_animation");
    show(std::move(parameters));
    settleUntilReady();
    ASSERT_TRUE(screen->editorState().fieldEditorReady());
    // The starting condition of the whole test: with a video already in the play there would be no
    // reason to ask for a link.
    ASSERT_TRUE((*screen->editorState().document())["videoReference"].is_null());
    TutorialStepDefinition tab;
    tab.id = QStringLiteral("open_video");
    tab.targetWidgetKey = QStringLiteral("video_tab");
    TutorialStepDefinition links = tab;
    links.id = QStringLiteral("read_links");
    links.targetWidgetKey = QStringLiteral("video_links");
    auto guidance = container().notifier(tutorialGuidanceProvider);
    // The links step is placed second, so the test can show that the first step does not open the
    // dialog, and can later leave the step and come back to it.
    guidance->startGuidance(QStringLiteral("pace_animation"), { tab, links, tab });
    settleUi();
    EXPECT_FALSE(findWidget<EditorDialog>(screen)) << "not before the links";
    guidance->nextStep();
    settleUi();
    auto* dialog = findWidget<EditorDialog>(screen);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->objectName(), QStringLiteral("link_video_dialog"));
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("video_url"));
    ASSERT_TRUE(field);
    // The field starts empty and no sample note is shown, as the play has no video of its own to
    // suggest.
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_FALSE(dialog->findChild<QWidget*>(QStringLiteral("sample_note")));
    field->setText(QStringLiteral("https://youtu.be/dQw4w9WgXcQ"));
    // Saving goes through the dialog's own button, so the link is parsed as a user's would be. The
    // document then holds just the video's id, the last part of the link's path.
    dialog->action(QStringLiteral("Save"))->click();
    settleUi();
    EXPECT_EQ((*screen->editorState().document())["videoReference"]["videoId"], "dQw4w9WgXcQ");
    // Goes back to the first step and on to the links again. Arriving there a second time must not
    // reopen the dialog.
    guidance->previousStep();
    guidance->nextStep();
    settleUi();
    EXPECT_FALSE(findWidget<EditorDialog>(screen)) << "asked once";
}

} // namespace
} // namespace velmora::testing
