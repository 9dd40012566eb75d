/*
 * Takes one play through a real editor window, from its creation to reopening it from storage, and
 * compares what comes back. The players are placed and moved by pointer events on the canvas,
 * while the ball, its link, the keyframe and the branch are made through the providers. Pressing
 * back stores the play, the window is destroyed, and a second window loads it by id. Each step
 * builds on the state the one before left, so settleUi runs between them and the order cannot be
 * changed.
 */
#include "editor_window_fixture.h"

#include "presentation/field_editor/field_editor_widget_state.h"
#include "presentation/field_editor/tool_settings.h"
#include "presentation/screens/editor/editor_body.h"
#include "presentation/widgets/editor/app_bar/editor_app_bar.h"
#include "presentation/widgets/editor/toolbars/editor_icon_button.h"
#include "presentation/widgets/field_editor/field_editor_widget.h"

#include "domain/editor/object_factory.h"
#include "domain/editor/object_state_manager_provider.h"
#include "domain/magnetism/magnetism_editor_provider.h"
#include "domain/timeline/frame_store_provider.h"
#include "domain/timeline/timeline_controller.h"

#include "data/providers/timeline/timeline_providers.h"

#include <QAbstractButton>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

using EditorEndToEndTest = EditorWindowTest;

TEST_F(EditorEndToEndTest, ANewSoccerPlayIsTheSamePlayAfterClosingAndReopening)
{
    StrategyEditorParameters p;
    p.activityId = QStringLiteral("soccer");
    p.name = QStringLiteral("Overlap");
    show(p, QSize(1280, 800));
    FieldEditorWidget* canvas = screen->body()->fieldEditor();
    ASSERT_TRUE(canvas);
    const QString id = QString::fromStdString((*document())["id"].get<std::string>());

    // Two players tapped onto the field with the player tool, a ball linked to the first.
    container().notifier(currentToolProvider)->setTool(QStringLiteral("player"));
    const QPointF centre(canvas->width() / 2.0, canvas->height() / 2.0);
    // The same point for start and end makes this a tap.
    tapOrDrag(canvas, centre + QPointF(-120, 0), centre + QPointF(-120, 0));
    // Chosen again, so that the test does not depend on the tool staying active after a player was
    // placed.
    container().notifier(currentToolProvider)->setTool(QStringLiteral("player"));
    tapOrDrag(canvas, centre + QPointF(120, 40), centre + QPointF(120, 40));
    const auto states = container().notifier(objectStateManagerProvider);
    ObjectStateMap placed = states->getAllCurrentStates();
    ASSERT_EQ(placed.size(), 2u) << "two taps, two players";
    // First in the order of the map, which need not be the first tap. The map is also kept as the
    // record of where the players stood before the drag.
    const QString first = placed.begin()->first;
    const StrategyObject ball
        = ObjectFactoryComponent::createBall(QStringLiteral("soccer"), 0xFFFFFFFF);
    states->addObject(ball);
    // Adding the object gives it no place chosen by the test; this puts the ball where the first
    // player stands.
    states->updateObjectState(
        ball.id(), ObjectState::atPosition(placed.begin()->second.position()), false);
    container()
        .read(magnetismEditorProvider)
        ->createLink(ball.id(), first, MagnetismLinkType::possession, true, LinkOffset { 0.01, 0 });
    settleUi();

    // A second keyframe, where the first player is dragged to the right.
    container().notifier(frameOrchestratorProvider)->addFrame().then([](const Task<void>&) {});
    settleUi();
    ASSERT_EQ(container().read(frameStoreProvider)->currentBranchFrameCount(), 2);
    container().notifier(currentToolProvider)->setTool(QStringLiteral("select"));
    // Object positions are field coordinates, so they are projected to the canvas point where the
    // pointer has to go down.
    const QPointF grab = canvas->canvasState().fieldProjection().toCanvas(
        states->getAllCurrentStates().find(first)->position());
    // With the select tool the tap picks the player, and the second gesture drags it 80 pixels to
    // the right from the same point.
    tapOrDrag(canvas, grab, grab);
    tapOrDrag(canvas, grab, grab + QPointF(80, 0));
    const Position dragged = states->getAllCurrentStates().find(first)->position();
    EXPECT_GT(dragged.x(), placed.begin()->second.position().x());

    // Play it, then branch at frame 1.
    const auto timeline = container().notifier(timelineControllerProvider);
    timeline->play();
    advance(600);
    timeline->pause();
    settleUi();
    timeline->createBranchAtFrame(QStringLiteral("Switch"), 1).then([](const Task<void>&) {});
    settleUi();
    ASSERT_EQ(container().read(timelineControllerProvider).branches().size(), 2u);
    // Makes the main branch current before leaving; the keyframe count after reopening is read
    // from the current branch.
    timeline->switchToBranch(QStringLiteral("main")).then([](const Task<void>&) {});
    settleUi();

    // Leave: the play is stored; opened again it is the same play.
    screen->appBar()->backButton()->click();
    // Runs two seconds in small steps, so that the exit with its save comes to an end.
    for (int i = 0; i < 20; ++i)
        advance(100);
    settleUi();
    const std::optional<Strategy> kept = stored(id);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->objects().size(), 3u);
    EXPECT_EQ(kept->frames().size(), 3u) << "two main keyframes and the branch's own";
    EXPECT_EQ(kept->branches().size(), 2u);

    window.reset();
    settleUi();
    StrategyEditorParameters again;
    again.strategyId = id;
    show(again);
    ASSERT_FALSE(screen->loadingOverlay()->isVisible());
    // The reopened document is parsed back into a play, so both sides are compared as the same
    // type.
    const Strategy reopened = Strategy::fromJson(*document());
    EXPECT_EQ(reopened.objects(), kept->objects());
    EXPECT_EQ(reopened.branches().size(), 2u);
    EXPECT_EQ(reopened.frames(), kept->frames());
    EXPECT_EQ(container().read(frameStoreProvider)->currentBranchFrameCount(), 2);
    // The drag is kept in the second keyframe.
    const auto reopenedStates = container().notifier(objectStateManagerProvider);
    // Index 1 is the second keyframe, the one in which the player was dragged.
    container().notifier(timelineControllerProvider)->setCurrentFrame(1);
    settleUi();
    const ObjectStateMap frameOne = reopenedStates->getAllCurrentStates();
    const ObjectState* moved = frameOne.find(first);
    ASSERT_TRUE(moved);
    EXPECT_NEAR(moved->position().x(), dragged.x(), 1e-9);
}

} // namespace
} // namespace velmora::testing
