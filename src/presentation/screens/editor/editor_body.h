#pragma once

#include "presentation/screens/editor/editor_gestures.h"
#include "presentation/widgets/editor/zoom/editor_zoom_menu.h"
#include "presentation/widgets/foundation/tweened.h"
#include "presentation/widgets/holder_widget.h"

#include <QRectF>

#include <memory>
#include <optional>
#include <vector>

namespace velmora {

class BranchSheet;
class FieldEditorWidget;
class LateralMenuWidget;
class PanelMotion;
class PropertiesPanelWidget;
class StrategyEditorState;
class TimelineBranchView;
class TimelineHeaderWidget;
class TimelineWidget;
class VideoTopSheetWidget;

// Everything of the editor screen below the app bar: the canvas area (the field canvas or the
// 3D view, the viewer-frame outline or the frame composer overlay, the timeline strip and its
// header, the tool rail strip, the zoom menu and the position legend), the properties panel
// column at the right and the branch sheet. It owns no editor state: it reads the screen's
// StrategyEditorState, forwards gestures to it and lays its children out on each change. The
// state must outlive it. UI thread.
class PanelShadow;

class EditorBody : public HolderWidget {
public:
    EditorBody(
        state::ProviderContainer& container, StrategyEditorState& state, QWidget* parent = nullptr);
    ~EditorBody() override;

    // The top of the canvas area in the body (below a sandbox banner).
    void setAreaTop(int top);
    // Builds the canvas afresh when the load generation changed, then updates and lays out
    // every layer from the state.
    void applyState();

    // The pan that keeps the selection clear of the open panel, after the panel stopped moving.
    void revealSelectionWhenPanelSettles(int attempt = 0, std::optional<double> lastLeft = {});
    void keepSelectionClearOfPropertiesPanel();
    // The system-gesture exclusion rectangles (physical pixels): the rail, then the panel edge.
    // The desktop has no such service; they are computed for a port that has.
    std::vector<QRectF> gestureExclusionRects() const;

    // The canvas area's top edge below which floating controls sit.
    double chromeTop() const;
    double editorTopInset() const;
    double editorBottomInset() const;
    double timelineHeight() const;
    // The parts of the canvas that chrome covers, as published to the editor viewport: the
    // framing window's surround while framing, else the rail, the app bar and the timeline.
    EdgeInsets editorChrome() const;
    const EditorBodyRules::CanvasAreaLayout& canvasLayout() const { return m_layout; }

    QWidget* canvasArea() const { return m_area; }
    QWidget* canvas() const { return m_canvas; }
    QWidget* perspectiveView() const { return m_perspective; }
    FieldEditorWidget* fieldEditor() const;
    QWidget* railStrip() const;
    LateralMenuWidget* rail() const { return m_rail; }
    EditorZoomMenu* zoomMenu() const { return m_zoom; }
    TimelineHeaderWidget* timelineHeader() const { return m_header; }
    TimelineWidget* timelineStrip() const { return m_strip; }
    QWidget* legend() const { return m_legend; }
    QWidget* outline() const { return m_outline; }
    QWidget* panelColumn() const;
    PropertiesPanelWidget* propertiesPanel() const { return m_panel; }
    QWidget* panelFrame() const { return m_panelFrame; }
    QWidget* panelHandle() const { return m_handle; }
    QWidget* branchSheet() const;
    QWidget* branchScrim() const;
    TimelineBranchView* branchView() const { return m_branchView; }
    // The video sheet of narrow editors, once one was needed.
    VideoTopSheetWidget* videoSheet() const { return m_videoSheet; }

protected:
    void rebuild() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class RailStrip;
    class PanelColumn;
    class HandleArea;
    friend class HandleArea;

    QWidget* buildCanvas();
    // (Re)makes the timeline strip and header for the screen's read-only flag of the moment.
    void mountTimeline();
    QWidget* buildViewerFrameOutline();
    void updateLegend();
    void updatePanel();
    void layoutBody();
    // The rail strip and the panel column where their moves have taken them.
    void placeRail();
    void placePanelColumn();
    void placeBranchSheet();
    QSizeF windowSize() const;
    std::optional<QRectF> windowRectOf(const QWidget* widget) const;

    StrategyEditorState* m_state;
    int m_areaTop = 0;
    int m_canvasGeneration = -1;
    EditorBodyRules::CanvasAreaLayout m_layout;

    QWidget* m_area;
    QWidget* m_canvas = nullptr;
    QWidget* m_perspective = nullptr;
    QWidget* m_outline = nullptr;
    QString m_outlineFor;
    TimelineWidget* m_strip = nullptr;
    TimelineHeaderWidget* m_header = nullptr;
    PanelShadow* m_headerShadow = nullptr;
    bool m_timelineReadOnly = false;
    bool m_branchViewReadOnly = false;
    RailStrip* m_railStrip;
    LateralMenuWidget* m_rail;
    PanelShadow* m_railShadow;
    EditorZoomMenu* m_zoom;
    PanelShadow* m_zoomShadow;
    EditorZoomMenu::Inputs m_zoomInputs;
    QWidget* m_legend;
    PanelColumn* m_panelColumn;
    QWidget* m_panelFrame = nullptr;
    PanelMotion* m_motion = nullptr;
    PropertiesPanelWidget* m_panel = nullptr;
    QWidget* m_handle = nullptr;
    QWidget* m_hiddenHandle = nullptr;
    std::unique_ptr<BranchSheet> m_branchSheet;
    TimelineBranchView* m_branchView = nullptr;
    VideoTopSheetWidget* m_videoSheet = nullptr;
    bool m_revealing = false;
    // The rail strip's place and its box's width, the panel column's width and its shift: they
    // move to each new layout, and jump when the body itself took a new size.
    Tweened<QRect> m_railPlace { QRect(), Scheduler::Milliseconds { 300 } };
    Tweened<int> m_railBoxWidth { 0, Scheduler::Milliseconds { 250 } };
    Tweened<int> m_panelWidth { 0, Scheduler::Milliseconds { 250 } };
    Tweened<int> m_panelShift { 0, Scheduler::Milliseconds { 300 } };
    QSize m_laidOutSize;
    bool m_railPlaced = false;
    bool m_panelPlaced = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace velmora
