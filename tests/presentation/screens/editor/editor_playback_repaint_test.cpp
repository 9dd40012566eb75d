// While a play runs, the window repaints the part of the field its objects move over: the
// chrome above the canvas (app bar, rail, timeline) is left alone.

#include "editor_window_fixture.h"

#include "presentation/field_editor/field_editor_widget_state.h"
#include "presentation/field_editor/tool_settings.h"
#include "presentation/screens/editor/editor_body.h"
#include "presentation/widgets/field_editor/field_editor_widget.h"

#include "domain/editor/object_state_manager_provider.h"
#include "domain/timeline/frame_store_provider.h"
#include "domain/timeline/timeline_controller.h"

#include "data/providers/timeline/timeline_providers.h"

#include <QMouseEvent>
#include <QPaintEvent>

#include <gtest/gtest.h>

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

// Every paint event the application delivers while it lives.
class PaintRecorder : public QObject {
public:
    // The filter sits on the application object, so it sees the events of each widget in the main
    // thread without being installed on any one of them. The recorder's scope therefore sets
    // exactly which paints are counted.
    PaintRecorder() { qApp->installEventFilter(this); }
    ~PaintRecorder() override { qApp->removeEventFilter(this); }
    std::vector<std::pair<QWidget*, QRegion>> paints;

protected:
    // The widget check comes before the casts because a paint event can also go to an object that
    // is no widget, such as a native window, and the static cast would then be undefined
    // behaviour.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType())
            paints.emplace_back(
                static_cast<QWidget*>(watched), static_cast<QPaintEvent*>(event)->region());
        // Returning false passes the event on, so the widgets still paint as usual while they are
        // recorded.
        return false;
    }
};

using EditorPlaybackRepaintTest = EditorWindowTest;

TEST_F(EditorPlaybackRepaintTest, PlayingRepaintsWhereThePlayersRunAndNoChrome)
{
    StrategyEditorParameters p;
    p.activityId = QStringLiteral("soccer");
    p.name = QStringLiteral("Run");
    show(p, QSize(1280, 800));
    FieldEditorWidget* canvas = screen->body()->fieldEditor();
    ASSERT_TRUE(canvas);
    const QPointF centre(canvas->width() / 2.0, canvas->height() / 2.0);
    for (const QPointF at : { centre + QPointF(-100, 0), centre + QPointF(60, 40) }) {
        container().notifier(currentToolProvider)->setTool(QStringLiteral("player"));
        tapOrDrag(canvas, at, at);
    }
    const auto states = container().notifier(objectStateManagerProvider);
    const ObjectStateMap placed = states->getAllCurrentStates();
    // Both taps must have placed a player: the code below dereferences begin(), and the size check
    // at the end needs a second player that stands still.
    ASSERT_EQ(placed.size(), 2u);
    container().notifier(frameOrchestratorProvider)->addFrame().then([](const Task<void>&) {});
    settleUi();
    const QString runner = placed.begin()->first;
    const Position from = placed.begin()->second.position();
    // Only this player is moved, after the second frame was added and before going back to frame
    // 0, so that the play has one object to animate.
    states->updateObjectState(
        runner, ObjectState::atPosition(Position(from.x() + 0.08, from.y() - 0.05)), true);
    settleUi();
    container().notifier(timelineControllerProvider)->setCurrentFrame(0);
    settleUi();

    const auto timeline = container().notifier(timelineControllerProvider);
    timeline->play();
    // One tick runs before recording starts, so that repaints caused by pressing play itself are
    // not counted.
    advance(16);
    QApplication::processEvents();
    std::vector<std::pair<QWidget*, QRegion>> paints;
    {
        // Ten ticks of 16 ms are recorded. The list is copied out before the block ends, and the
        // recorder is gone before pause(), whose own repaints may touch the chrome.
        PaintRecorder recorder;
        for (int i = 0; i < 10; ++i) {
            advance(16);
            QApplication::processEvents();
        }
        paints = recorder.paints;
    }
    timeline->pause();
    settleUi();

    ASSERT_FALSE(paints.empty()) << "the running player is repainted";
    // The rectangle spans the start and end of the run. The end has a smaller y than the start, so
    // the two corners may come in the wrong order; normalized() makes width and height positive.
    const QRect runnerArea = QRectF(canvas->canvasState().fieldProjection().toCanvas(from),
        canvas->canvasState().fieldProjection().toCanvas(
            Position(from.x() + 0.08, from.y() - 0.05)))
                                 .normalized()
                                 .toAlignedRect();
    for (const auto& [widget, region] : paints) {
        EXPECT_EQ(widget, canvas) << "painted while playing: " << widget->metaObject()->className()
                                  << " " << widget->objectName().toStdString();
        if (widget != canvas)
            continue;
        // Around the runner only: the other player stands still.
        const QRect painted = region.boundingRect();
        // The bounding box also covers the gap between separate pieces of a region, so a paint of
        // two distant spots counts as one wide area and can fail the limit of a third.
        EXPECT_TRUE(painted.intersects(runnerArea));
        EXPECT_LT(painted.width(), canvas->width() / 3);
        EXPECT_LT(painted.height(), canvas->height() / 3);
    }
}

} // namespace
} // namespace velmora::testing
