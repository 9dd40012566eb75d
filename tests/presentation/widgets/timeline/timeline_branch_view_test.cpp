/*
 * Runs the timeline's branch view on a store, controller and provider container and checks that
 * taps, dialogs, presets and widths lead to the expected branch, frame, button state and drawn
 * pixels. SetUp() and branch() fill the store, usually before makeView() builds the view. Input
 * then goes to the rows widget or a button, settle() lets the result spread, and the assertions
 * read the store, the view's layout or a grabbed image. Tap positions are worked out from that
 * same layout. Tests that wait for an animation or for a dialog's work advance the virtual
 * scheduler themselves.
 */
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/json.h"
#include "core/message_bar.h"
#include "core/state/provider_container.h"
#include "data/models/visibility_preset.h"
#include "domain/document/live_document.h"
#include "domain/editor/global_visibility_manager.h"
#include "domain/timeline/branch_aware_frame_store.h"
#include "domain/timeline/frame_store_provider.h"
#include "domain/timeline/timeline_controller.h"
#include "presentation/dialogs/editor/editor_dialog.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/common/text_input_fix.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/timeline/internal/branch_actions.h"
#include "presentation/widgets/timeline/internal/timeline_common.h"
#include "presentation/widgets/timeline/timeline_branch_view.h"
#include "presentation/widgets/tutorial/tutorial_guidance.h"
#include "support/high_contrast_look.h"
#include "support/pending_work.h"
#include "timeline_test_support.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>

#include <gtest/gtest.h>

namespace velmora {

using namespace branch_tree;
using namespace std::chrono_literals;

namespace {

using test::mainId;

// Branches made with branch() nest, because each call forks whichever branch is current and then
// makes the new one current. A branch made at frame n shares 0 to n and starts with one frame of
// its own: forking main at 2 gives 0, 1 and 2 shared, then 3.
class BranchViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Main gets frames 0 to 4. They go straight into the store first, and the controller is
        // synced with it afterwards.
        store = container.read(frameStoreProvider);
        for (int i = 0; i < 5; ++i)
            store->addFrame(mainId);
        container.notifier(currentStrategyProvider)
            ->updateStrategy(parseJson(R"({"id": "s", "name": "n"})"), true);
        run(controller()->syncBranchesFromStore());
        host.resize(1000, 420);
        host.show();
    }
    void TearDown() override
    {
        // May be null, which delete accepts. The view goes first so that work it leaves queued can
        // still run while the container and the scheduler exist.
        delete view;
        settle();
        velmora::testing::endPendingWork(scheduler);
    }
    std::shared_ptr<TimelineController> controller()
    {
        return container.notifier(timelineControllerProvider);
    }
    void run(const Task<void>& task)
    {
        // Twenty steps of 50 ms give the task up to one second of virtual time. The assertions
        // below return from this helper alone, so a caller carries on after a failure.
        for (int i = 0; i < 20 && !task.isReady(); ++i) {
            scheduler.advance(50ms);
            drainMicrotasks();
        }
        ASSERT_TRUE(task.isReady());
        ASSERT_FALSE(task.hasError());
    }
    // Forks the current branch at `frame` and makes the new branch current.
    QString branch(const char* name, int frame)
    {
        run(controller()->createBranchAtFrame(QString::fromLatin1(name), frame));
        settle();
        return store->currentBranchId();
    }
    void makeView(TimelineBranchViewOptions options = {}, int width = 1000)
    {
        view = new TimelineBranchView(container, std::move(options), &host);
        view->setGeometry(0, 0, width, 420);
        view->show();
        settle();
    }
    void settle()
    {
        // One round may queue work for the next: a microtask can ask for a frame, and a frame can
        // post Qt events.
        for (int i = 0; i < 3; ++i) {
            drainMicrotasks();
            scheduler.runFrame();
            QApplication::processEvents();
        }
    }
    QWidget* rows() const { return view->findChild<QWidget*>(QStringLiteral("branch_tree_rows")); }
    const RowLayout& row(const QString& id) const
    {
        for (const RowLayout& r : view->layout().rows) {
            if (r.branchId == id)
                return r;
        }
        // A reference cannot stand for a missing row, so this throws, and gtest reports the
        // exception as a failed test.
        throw std::runtime_error("no row");
    }
    void tap(QPointF at)
    {
        // The press carries the left button as held down and the release carries none, as a real
        // click would.
        for (const QEvent::Type type : { QEvent::MouseButtonPress, QEvent::MouseButtonRelease }) {
            QMouseEvent event(type, at, rows()->mapToGlobal(at), Qt::LeftButton,
                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(rows(), &event);
        }
        settle();
    }
    void tapTile(const QString& id, int64_t number)
    {
        const RowLayout& r = row(id);
        for (const TileLayout& tile : r.tiles) {
            // A tile is 80 by 60, so 40 and 30 aim at its centre. Layout positions leave out the
            // margin around the tree, which is added to reach the widget's coordinates.
            if (tile.frame.number == number)
                return tap({ margin + tile.x + 40, margin + r.y + 30 });
        }
        FAIL() << "no tile " << number;
    }
    void tapChip(const QString& id)
    {
        const RowLayout& r = row(id);
        // Ten inside the chip's left edge, level with the middle of the tiles.
        tap({ margin + r.chipX + 10, margin + r.y + 30 });
    }
    // The create dialog opened from the bar with frame `frame` current.
    EditorDialog* openCreateDialogAt(int frame)
    {
        // The bar works on the selected frame, which follows the current one after a drawn frame,
        // so settle() has to come before the click. On a disabled button click() does nothing, and
        // the result is then null.
        controller()->setCurrentFrame(frame);
        settle();
        bar()->createButton()->click();
        settle();
        return dialog("create_branch_dialog");
    }
    // Null for a read-only view, which has no bar.
    BranchActionsBar* bar() const { return static_cast<BranchActionsBar*>(view->actionsBar()); }
    template<typename T = EditorDialog> T* dialog(const char* name) const
    {
        // Null when no dialog of that name is found under the host, which is how tests see that
        // one has closed.
        return host.findChild<T*>(QString::fromLatin1(name));
    }

    // Members are destroyed in reverse, so the host, with any view still in it, goes before the
    // container, and the container before the scheduler.
    VirtualScheduler scheduler;
    ScopedCurrentScheduler scoped { scheduler };
    state::ProviderContainer container;
    std::shared_ptr<BranchAwareFrameStore> store;
    QWidget host;
    TimelineBranchView* view = nullptr;
};

TEST_F(BranchViewTest, ATapOnAnotherBranchsFrameKeepsTheFrameAndSaysWhy)
{
    // Alt is now current and shares 0, 1 and 2 with main, so main's own frame 3 lies off the
    // active line.
    const QString b = branch("Alt", 2);
    makeView();
    const int before = store->currentFrameIndex();
    tapTile(mainId, 3);
    EXPECT_EQ(store->currentFrameIndex(), before);
    const SnackBar* message = AppSnack::current(host.window());
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(),
        QStringLiteral("Frame 3 belongs to another branch. Click the branch container to switch."));
    EXPECT_EQ(message->duration(), 1500ms);
    // Drawn on the theme's error colour, 100 above the bottom (clear of the timeline strip),
    // across the whole width.
    const QRect at = message->geometry();
    EXPECT_EQ(at.left(), 0);
    EXPECT_EQ(at.right(), host.width() - 1);
    // For a host 420 high that is 420 - 1 - 100 = 319.
    EXPECT_EQ(at.bottom(), host.height() - 1 - 100);
    const QImage drawn = host.grab().toImage();
    EXPECT_EQ(drawn.pixelColor(at.left() + at.width() / 2, at.top() + 5).rgb(),
        currentTheme().scheme.error.rgb());

    // A shared frame of the active line is selected and made current.
    tapTile(mainId, 1);
    EXPECT_EQ(store->currentFrameIndex(), 1);
    EXPECT_EQ(view->selectedFrame(), 1);
    EXPECT_EQ(store->currentBranchId(), b);
}

TEST_F(BranchViewTest, TheFrameOperationsBarsAreDrawnSolidWithAWhiteActionAboveTheStrip)
{
    makeView();
    struct Row {
        int64_t color;
        const char* action;
    };
    // The frame operations' failure red and refusal orange.
    const Row rows[] = { { 0xFFE53935, "Dismiss" }, { 0xFFF57C00, "OK" } };
    for (const Row& row : rows) {
        // Goes through the same message bars the view's own operations would use, so no operation
        // has to fail first.
        timeline_internal::messageBarsOf(view)->showMessageBar({ .text = QStringLiteral("Refused"),
            .color = row.color,
            .actionLabel = QString::fromLatin1(row.action) });
        settle();
        const SnackBar* bar = AppSnack::current(host.window());
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->duration(), 3000ms);
        const QRect at = bar->geometry();
        EXPECT_EQ(at.left(), 20);
        EXPECT_EQ(at.width(), host.width() - 40);
        EXPECT_EQ(at.bottom(), host.height() - 1 - 100);
        const QImage drawn = host.grab().toImage();
        // A translucent bar would blend with what lies under it and miss the exact colour.
        EXPECT_EQ(
            drawn.pixelColor(at.left() + at.width() / 2, at.top() + 5).rgba(), QRgb(row.color))
            << row.action;
        // The action's label is white on the solid colour.
        const QRect action = bar->paintedPartRect(0).translated(at.topLeft());
        // Text edges are blended, so nearly white pixels count too. The fills cannot be mistaken
        // for text: the red has a lightness of 141 and the orange 122, both well under 230.
        int white = 0;
        for (int y = action.top(); y <= action.bottom(); ++y)
            for (int x = action.left(); x <= action.right(); ++x)
                white += drawn.pixelColor(x, y).lightness() > 230 ? 1 : 0;
        EXPECT_GT(white, 10) << row.action;
    }
}

TEST_F(BranchViewTest, ASelectedTilesDecorationChangesOver200Milliseconds)
{
    makeView();
    // Grabs the rows afresh on each call and reads one pixel 10 in and 48 down in the tile. A
    // missing tile gives 0.
    const auto fillOf = [&](int64_t number) {
        const RowLayout& r = row(mainId);
        for (const TileLayout& tile : r.tiles) {
            if (tile.frame.number == number)
                return rows()
                    ->grab()
                    .toImage()
                    .pixelColor(int(margin + tile.x + 10), int(margin + r.y + 48))
                    .rgb();
        }
        return QRgb(0);
    };
    const QRgb before = fillOf(3);
    tapTile(mainId, 3);
    ASSERT_EQ(view->selectedFrame(), 3);
    // 96 ms lie inside the 200, and with the next 120 at least 216 have passed, so the fill is
    // caught once on its way and once at its end.
    scheduler.advance(96ms);
    settle();
    const QRgb midway = fillOf(3);
    scheduler.advance(120ms);
    settle();
    const QRgb after = fillOf(3);
    EXPECT_NE(after, before) << "the selected tile is tinted";
    EXPECT_NE(midway, before) << "on its way";
    EXPECT_NE(midway, after) << "not there yet";
}

TEST_F(BranchViewTest, ChipsSwitchBranchesKeepingTheFrameIndex)
{
    const QString b = branch("Alt", 2);
    makeView();
    controller()->setCurrentFrame(1);
    settle();
    // The tutorial points at the first row below main.
    const RowLayout& alt = row(b);
    // Targets are in the view's coordinates, so the expected points are mapped from the rows
    // widget, which takes in any scrolling as well. The chip starts 16 below the top of its row,
    // while the first tile starts at the top and measures 80 by 60.
    EXPECT_EQ(view->tutorialTargetRect(TimelineBranchView::altBranchChipKey)->topLeft(),
        rows()->mapTo(view, QPoint(int(margin + alt.chipX), int(margin + alt.y + 16))));
    EXPECT_EQ(view->tutorialTargetRect(TimelineBranchView::altBranchFirstFrameKey),
        QRect(rows()->mapTo(view, QPoint(int(margin + alt.tiles[0].x), int(margin + alt.y))),
            QSize(80, 60)));
    tapChip(b);
    EXPECT_EQ(store->currentBranchId(), b) << "the active chip does nothing";
    // Frame 1 is shared by both lines, so the index still fits after the switch.
    tapChip(mainId);
    settle();
    EXPECT_EQ(store->currentBranchId(), mainId);
    EXPECT_EQ(store->currentFrameIndex(), 1);
    EXPECT_EQ(view->input().activeBranchId, mainId);
}

TEST_F(BranchViewTest, TheSelectionFollowsTheCurrentFrameAfterTheNextDrawnFrame)
{
    makeView();
    EXPECT_EQ(view->selectedFrame(), store->currentFrameIndex());
    controller()->setCurrentFrame(3);
    // Microtasks and Qt events run here but no frame does, so the old selection has to be in place
    // still.
    drainMicrotasks();
    QApplication::processEvents();
    EXPECT_NE(view->selectedFrame(), 3) << "not before the frame is drawn";
    settle();
    EXPECT_EQ(view->selectedFrame(), 3);
}

TEST_F(BranchViewTest, ReopeningTheViewKeepsTheHorizontalScroll)
{
    // Twenty tiles at a pitch of 100 need about 2000 pixels, which leaves a view 500 wide far more
    // than 300 to scroll.
    for (int i = 0; i < 15; ++i)
        store->addFrame(mainId);
    settle();
    makeView({}, 500);
    QScrollBar* bar = view->scroller()->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 300);
    bar->setValue(300);
    delete view;
    view = nullptr;
    // This is a new object on the same container, so the offset has to have been kept outside the
    // first view.
    makeView({}, 500);
    EXPECT_EQ(view->scroller()->horizontalScrollBar()->value(), 300);
}

// The divider line on top of the actions bar is two thick with high contrast, one otherwise.
TEST_F(BranchViewTest, TheBarsDividerIsTwoThickInHighContrastOnly)
{
    for (const bool contrast : { false, true }) {
        SCOPED_TRACE(contrast ? "high contrast" : "normal");
        // Set before the view is made and held to the end of the pass, so that currentTheme()
        // below gives the colours the bar was drawn with.
        const ScopedContrast scoped(contrast);
        makeView();
        ASSERT_NE(bar(), nullptr);
        const QImage drawn = bar()->grab().toImage();
        const QRgb line = currentTheme().scheme.outlineVariant.rgb();
        int rows = 0;
        // Counts down column 4 from the top until the colour changes.
        while (rows < drawn.height() && drawn.pixel(4, rows) == line)
            ++rows;
        EXPECT_EQ(rows, contrast ? 2 : 1);
        delete view;
        // Cleared because TearDown() deletes the pointer again.
        view = nullptr;
    }
}

TEST_F(BranchViewTest, ReadOnlyHasNoActionsBarButTapsWork)
{
    const QString b = branch("Alt", 2);
    makeView({ .isReadOnly = true, .onClose = {} });
    EXPECT_EQ(view->actionsBar(), nullptr);
    tapChip(mainId);
    EXPECT_EQ(store->currentBranchId(), mainId);
    // Main is current by now, so its frame 4 is on the active line. While Alt was current this tap
    // would have been refused, since Alt ends with a frame 3 of its own.
    tapTile(mainId, 4);
    EXPECT_EQ(store->currentFrameIndex(), 4);
    (void)b;
}

TEST_F(BranchViewTest, ThePresetOfTheDocumentHidesBranchesAndLendsTheirFrames)
{
    const QString p = branch("Parent", 1); // p: 0 1 shared, own 2
    store->addFrame(p); // 3
    const QString c = branch("Child", 3); // c: own 4
    // The parent branch is left out, which hides it once this preset is active.
    VisibilityMap shown;
    shown.set(mainId, true);
    shown.set(c, true);
    const VisibilityPreset attack({ .id = QStringLiteral("attack"),
        .name = QStringLiteral("Attack"),
        .branchVisibilityMap = shown });
    (*container.notifier(currentStrategyProvider)->document())["visibilityPresets"]
        = Json { { "attack", attack.toJson() } };
    // The view comes before the preset is set, because the holder keeps its state while something
    // watches it.
    makeView();
    const auto presets = container.notifier(visibilityPresetManagerProvider);
    struct Case {
        const char* presetId;
        std::vector<QString> rows;
    };
    // An id the document has no preset for hides nothing.
    const Case cases[] = { { "attack", { mainId, c } }, { "unknown", { mainId, p, c } } };
    for (const Case& item : cases) {
        presets->setState(QString::fromLatin1(item.presetId));
        settle();
        SCOPED_TRACE(item.presetId);
        std::vector<QString> ids;
        for (const RowLayout& r : view->layout().rows)
            ids.push_back(r.branchId);
        EXPECT_EQ(ids, item.rows);
    }
    // The loop ended on the unknown id, with the parent shown, so the hiding preset is set once
    // more.
    presets->setState(QStringLiteral("attack"));
    settle();
    const RowLayout& child = row(c);
    // The row holds the hidden parent's 2 and 3 ahead of the child's own 4.
    ASSERT_EQ(child.tiles.size(), 3u);
    EXPECT_TRUE(child.tiles[0].inherited);
    EXPECT_EQ(child.tiles[0].frame.number, 2);
    // The link badge at the tile's bottom left names the branch the frame comes from.
    const QPoint badge(int(margin + child.tiles[0].x + 12), int(margin + child.y + 48));
    // The event is sent by hand, so no pointer has to rest on the badge and no tool tip delay
    // applies.
    QHelpEvent help(QEvent::ToolTip, badge, rows()->mapToGlobal(badge));
    QApplication::sendEvent(rows(), &help);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Inherited from Parent"));
    // The picture is made from the container and a size, without the view made above being passed
    // in.
    EXPECT_FALSE(renderBranchView(container, { 800, 300 }).isNull());
}

TEST_F(BranchViewTest, TheBarTakesItsFormFromItsWidth)
{
    makeView();
    controller()->setCurrentFrame(1);
    settle();
    struct Case {
        int inner;
        BranchActionsForm form;
        const char* createText;
    };
    // The widths sit on both sides of each switch: 199 and 200 for icons against short texts, 339
    // and 340 for short against long.
    const Case cases[] = {
        { 180, BranchActionsForm::iconsOnly, "" },
        { 199, BranchActionsForm::iconsOnly, "" },
        { 200, BranchActionsForm::shortTexts, "Frame 1" },
        { 250, BranchActionsForm::shortTexts, "Frame 1" },
        { 339, BranchActionsForm::shortTexts, "Frame 1" },
        { 340, BranchActionsForm::longTexts, "Create Branch at Frame 1" },
        { 400, BranchActionsForm::longTexts, "Create Branch at Frame 1" },
    };
    for (const Case& c : cases) {
        // The form depends on the width between the bar's margins, so both margins are added to
        // get the width for the whole view.
        view->resize(c.inner + 2 * BranchActionsBar::innerMargin, 420);
        settle();
        SCOPED_TRACE(c.inner);
        EXPECT_EQ(bar()->width() - 2 * BranchActionsBar::innerMargin, c.inner);
        EXPECT_EQ(bar()->form(), c.form);
        if (c.form == BranchActionsForm::iconsOnly)
            EXPECT_TRUE(bar()->createButton()->text().isEmpty());
        else
            EXPECT_EQ(bar()->createButton()->property("fullText").toString(),
                QString::fromLatin1(c.createText));
        // The tool tip keeps the long wording in each form, so the button still says what it does
        // when it shows an icon alone.
        EXPECT_EQ(bar()->createButton()->toolTip(), QStringLiteral("Create Branch at Frame 1"));
        EXPECT_EQ(bar()->deleteButton()->property("fullText").toString().isEmpty(),
            c.form == BranchActionsForm::iconsOnly);
        EXPECT_FALSE(bar()->deleteButton()->isEnabled()) << "main cannot be deleted";
    }
    EXPECT_EQ(bar()->model().deleteLong, QStringLiteral("Delete Branch (main)"));
    EXPECT_EQ(bar()->model().deleteShort, QStringLiteral("Delete (main)"));
}

TEST_F(BranchViewTest, CreateIsRefusedOnTheLastAndOnSharedFrames)
{
    const QString b = branch("Alt", 2); // b: 0 1 2 shared with main, then its own 3
    store->addFrame(b); // 4
    settle();
    makeView();
    struct Case {
        int frame;
        bool enabled;
        const char* longText;
        const char* tooltip;
    };
    // Alt's line runs from 0 to 4. Frame 4 is its own but the last, 2 and 0 come from main, and 3
    // is its own with another frame behind it, so that is where a fork is allowed. A null tooltip
    // skips that comparison.
    const Case cases[] = {
        { 4, false, "Cannot Branch at Last Frame",
            "Cannot branch at last frame - no frames to diverge from" },
        { 2, false, "Cannot Branch on Shared Frame",
            "Cannot create branch on shared frame from child branch. Switch to \"Main "
            "Timeline\" to create branch." },
        { 0, false, "Cannot Branch on Shared Frame", nullptr },
        { 3, true, "Create Branch at Frame 3", "Create Branch at Frame 3" },
    };
    for (const Case& c : cases) {
        controller()->setCurrentFrame(c.frame);
        settle();
        SCOPED_TRACE(c.frame);
        EXPECT_EQ(view->selectedFrame(), c.frame);
        EXPECT_EQ(bar()->createButton()->isEnabled(), c.enabled);
        EXPECT_EQ(bar()->model().createLong, QString::fromLatin1(c.longText));
        if (c.tooltip) {
            EXPECT_EQ(bar()->createButton()->toolTip(), QString::fromUtf8(c.tooltip));
        }
    }
    EXPECT_TRUE(bar()->deleteButton()->isEnabled());
    EXPECT_EQ(bar()->model().deleteLong, QStringLiteral("Delete Branch (Alt)"));
}

TEST_F(BranchViewTest, AnActivePresetDisablesBothButtons)
{
    const QString b = branch("Alt", 2);
    makeView();
    // The preset holder lives while watched.
    container.notifier(visibilityPresetManagerProvider)->setState(QStringLiteral("preset-1"));
    settle();
    // The document holds no preset of that id, yet having one set is enough to count as active.
    EXPECT_TRUE(view->presetActive());
    // Alt ends at frame 3, so with 3 selected the last-frame refusal would fit too, and with
    // nothing selected there is no frame to fork at. In both cases the preset has to be the reason
    // given.
    for (const bool selected : { true, false }) {
        const BranchActionsModel model = branchActionsModel(
            view->input(), selected ? std::optional<int64_t>(3) : std::nullopt, true);
        EXPECT_FALSE(model.createEnabled);
        EXPECT_EQ(
            model.createTooltip, QStringLiteral("Cannot create branch while preset is active"));
    }
    EXPECT_FALSE(bar()->createButton()->isEnabled());
    EXPECT_FALSE(bar()->deleteButton()->isEnabled());
    EXPECT_EQ(bar()->deleteButton()->toolTip(),
        QStringLiteral("Cannot delete branch while preset is active"));
    (void)b;
}

TEST_F(BranchViewTest, TheCreateDialogTrimsTheNameAndIgnoresABlankOne)
{
    makeView();
    EditorDialog* create = openCreateDialogAt(1);
    ASSERT_NE(create, nullptr);
    EXPECT_TRUE(create->isVisible());
    auto* field = create->findChild<QLineEdit*>(QStringLiteral("branch_name"));
    ASSERT_NE(field, nullptr);
    const QObjectList helpers = field->children();
    EXPECT_TRUE(std::any_of(helpers.begin(), helpers.end(), [](QObject* o) {
        return dynamic_cast<TextInputFix*>(o) != nullptr;
    })) << "the name field wears the text input fix";
    // Blank is judged after trimming, so three spaces are treated like an empty field.
    field->setText(QStringLiteral("   "));
    create->action(QStringLiteral("Create Branch"))->click();
    settle();
    EXPECT_TRUE(create->isVisible()) << "a blank name keeps the dialog open";
    EXPECT_EQ(store->branches().size(), 1);
    field->setText(QStringLiteral("  Counter  "));
    create->action(QStringLiteral("Create Branch"))->click();
    // The branch is created by an asynchronous task, so 200 ms in four steps give it time to
    // finish and the dialog time to close.
    for (int i = 0; i < 4; ++i) {
        scheduler.advance(50ms);
        settle();
    }
    // Looked up by name again rather than through `create`, which may point to a deleted dialog by
    // now.
    EXPECT_EQ(dialog("create_branch_dialog"), nullptr);
    ASSERT_EQ(store->branches().size(), 2);
    EXPECT_EQ(store->getBranch(store->currentBranchId())->name(), QStringLiteral("Counter"));
}

TEST_F(BranchViewTest, TheDialogsMarkTheirTitleAndCoverTheLessonsHighlight)
{
    makeView();
    TutorialStepDefinition step;
    step.id = QStringLiteral("step");
    step.targetWidgetKey = QStringLiteral("branch_create");
    // A lesson has to be running for there to be a highlight that the dialog can hide.
    container.notifier(tutorialGuidanceProvider)->startGuidance(QStringLiteral("lesson"), { step });
    settle();
    EditorDialog* create = openCreateDialogAt(1);
    ASSERT_NE(create, nullptr);
    EXPECT_TRUE(container.read(tutorialGuidanceProvider)->hideHighlight);
    EXPECT_EQ(create->findChild<IconLabel*>(QStringLiteral("dialog_title_icon")), nullptr);
    create->action(QStringLiteral("Cancel"))->click();
    settle();

    const QString b = branch("Alt", 1);
    view->showDeleteBranchDialog(b, QStringLiteral("Alt"));
    settle();
    EditorDialog* ask = dialog("delete_branch_dialog");
    ASSERT_NE(ask, nullptr);
    auto* icon = ask->findChild<IconLabel*>(QStringLiteral("dialog_title_icon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->codePoint(), timeline_internal::Icons::warning);
    const QImage drawn = icon->grab().toImage();
    const QColor error = currentTheme().scheme.error;
    // Counts pixels of exactly the error colour. Blended edges fall out, so the count has to come
    // from the body of the icon.
    int reddish = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            if (drawn.pixelColor(x, y) == error)
                ++reddish;
    EXPECT_GT(reddish, 20) << "drawn in the error colour";
    ask->action(QStringLiteral("Cancel"))->click();
    settle();
    // Ends the lesson so that it is not still running when TearDown() begins.
    container.notifier(tutorialGuidanceProvider)->stop();
}

TEST_F(BranchViewTest, TheDeleteDialogCountsDescendants)
{
    const QString b = branch("Alt", 1); // b: 0 1 shared, own 2
    store->addFrame(b);
    const QString c = branch("Deeper", 2);
    store->addFrame(c);
    const QString d = branch("Deepest", 3);
    struct Case {
        QString id;
        const char* warning; // none: no warning box
    };
    // The branches form a chain under main: b, then c, then d. So d has nothing below it, c has
    // one descendant and b has two, which also covers the singular and the plural wording.
    const Case cases[] = {
        { d, nullptr },
        { c, "This will also delete 1 child branch and all its frames." },
        { b, "This will also delete 2 child branches and all their frames." },
    };
    makeView();
    for (const Case& item : cases) {
        SCOPED_TRACE(item.id.toStdString());
        view->showDeleteBranchDialog(item.id, QStringLiteral("Name"));
        settle();
        EditorDialog* ask = dialog("delete_branch_dialog");
        ASSERT_NE(ask, nullptr);
        auto* count = ask->findChild<QLabel*>(QStringLiteral("descendant_count"));
        if (item.warning) {
            ASSERT_NE(count, nullptr);
            EXPECT_EQ(count->text(), QString::fromLatin1(item.warning));
        } else {
            EXPECT_EQ(count, nullptr);
        }
        // Closed before the next one opens, because dialog() searches by name and could otherwise
        // return the old dialog.
        ask->action(QStringLiteral("Cancel"))->click();
        settle();
        EXPECT_EQ(store->branches().size(), 4) << "cancel changes nothing";
    }
    view->showDeleteBranchDialog(b, QStringLiteral("Alt"));
    settle();
    dialog("delete_branch_dialog")->action(QStringLiteral("Delete"))->click();
    for (int i = 0; i < 4; ++i) {
        scheduler.advance(50ms);
        settle();
    }
    // Deleting b takes c and d along, so of four branches main is left. The current branch was d,
    // and main has to take its place.
    EXPECT_EQ(store->branches().size(), 1);
    EXPECT_EQ(store->currentBranchId(), mainId);
}

// The bar's two actions and the dialogs' confirming actions are filled, the deleting ones in the
// error colour; the dialogs' Cancel is a text button.
TEST_F(BranchViewTest, TheBarAndItsDialogsCarryTheirButtonKinds)
{
    // The fill is compared with currentTheme() further down, so the host is given that same theme
    // first.
    ThemeHost::instance().setTheme(currentTheme(), false);
    makeView();
    QString b; // made once the create dialog's cases are done: frame 1 is then a shared frame
    EXPECT_EQ(bar()->createButton()->property("buttonKind").toString(), QStringLiteral("filled"));
    EXPECT_EQ(
        bar()->deleteButton()->property("buttonKind").toString(), QStringLiteral("destructive"));
    struct Case {
        const char* dialog;
        const char* label;
        const char* kind;
    };
    // The create cases have to come first. Once Alt forks at 1 and is current, frame 1 is shared,
    // the create button is disabled and its dialog would not open.
    const Case cases[] = {
        { "create_branch_dialog", "Cancel", "text" },
        { "create_branch_dialog", "Create Branch", "filled" },
        { "delete_branch_dialog", "Cancel", "text" },
        { "delete_branch_dialog", "Delete", "destructive" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EditorDialog* shown = nullptr;
        if (QLatin1String(c.dialog) == QLatin1String("create_branch_dialog")) {
            shown = openCreateDialogAt(1);
        } else {
            // Made once and used for both delete cases; a second call would fork Alt itself.
            if (b.isEmpty())
                b = branch("Alt", 1);
            view->showDeleteBranchDialog(b, QStringLiteral("Alt"));
            settle();
            shown = dialog(c.dialog);
        }
        ASSERT_NE(shown, nullptr);
        QPushButton* button = shown->action(QString::fromUtf8(c.label));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->property("buttonKind").toString(), QString::fromLatin1(c.kind));
        if (QLatin1String(c.kind) == QLatin1String("destructive")) {
            // The property says nothing about the look, so the fill is also read from the drawn
            // button.
            const QImage drawn = button->grab().toImage();
            EXPECT_EQ(
                drawn.pixelColor(8, drawn.height() / 2).rgb(), currentTheme().scheme.error.rgb())
                << "a red fill";
        }
        // Closes the dialog without running its confirming action, so Alt is still there for the
        // next case.
        shown->reject();
        settle();
    }
}

} // namespace

} // namespace velmora
