#pragma once

#include "presentation/field_editor/tool_settings.h"
#include "presentation/widgets/editor/rail/rail_model.h"
#include "presentation/widgets/holder_widget.h"
#include "presentation/widgets/kept_drawing.h"

#include "core/async/scheduler.h"
#include "core/async/task.h"

#include <QColor>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QScrollArea;
class QVBoxLayout;

namespace velmora {

class RailItem;
class RailToolPopup;

// The names a lesson points at, given by the host; an element that gets a non-empty name carries
// it as its object name.
struct RailTutorialKeys {
    QString selectTool, playerTool, ballTool, groupedTool, zoneTool, drawTool, arrowTool,
        clearDrawingsTool, collapseChevron, expandChevron;
    friend bool operator==(const RailTutorialKeys&, const RailTutorialKeys&) = default;
};

// The tool rail at the left edge of the editor canvas: the selection tools, the object tools of
// the play's activity (a category of several tools shares one button with a popup) and the
// drawing tools, the last of which clears every drawing. It reads and sets the current tool
// (`currentToolProvider`), remembers a category's last pick and clears the selection on a tool
// switch; it owns neither its state nor its width.
//
//     LateralMenuWidget::Inputs in;
//     in.menuState = LateralMenuState::expanded;
//     in.activityId = QStringLiteral("soccer");
//     in.onToggle = [&] { ... };
//     auto* rail = new LateralMenuWidget(container, in, parent);
//
// The host changes any input with setInputs. An open category popup lives over the window
// (outside the rail) and survives that. UI thread.
class LateralMenuWidget : public HolderWidget {
public:
    struct Inputs {
        LateralMenuState menuState = LateralMenuState::expanded;
        // Read-only editor or presentation mode: no object tools.
        bool isReadOnly = false;
        // Empty: none, the rail shows the "rugby" tools but remembers no category pick.
        QString activityId {};
        std::function<void()> onToggle {};
        // Only the player and ball tools among the objects.
        bool isQuickReaction = false;
        RailTutorialKeys keys {};
        std::function<void()> onToolPopupOpened {};
        std::function<void()> onToolPopupClosed {};
        std::function<void(const QString&)> onToolSelected {};
    };

    LateralMenuWidget(
        state::ProviderContainer& container, const Inputs& inputs, QWidget* parent = nullptr);
    ~LateralMenuWidget() override;

    void setInputs(const Inputs& inputs);
    const Inputs& inputs() const { return m_inputs; }

    // The sizes in use, chosen from the window's size now.
    RailDimensions dimensions() const;
    // The open popup, or null.
    QWidget* toolPopup() const;
    bool canScrollUp() const { return m_canScrollUp; }
    bool canScrollDown() const { return m_canScrollDown; }
    const QString& hoveredToolId() const { return m_hoveredToolId; }
    QScrollArea* toolList() const { return m_scroll; }

    // What the rail's items do; they call back here.
    void selectTool(const QString& toolId);
    void showToolPopup(RailItem* button);
    void closeToolPopup();
    void setHoveredTool(const QString& id);
    void clearHoveredTool(const QString& id);

    QSize sizeHint() const override;
    // The rounded panel the rail draws (running on past its left edge, under the window's),
    // which casts the rail's shadow; empty while the rail is hidden.
    QRectF panelShape() const;

protected:
    void rebuild() override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // What the rail's layout is made from: inputs that leave it the same keep the layout.
    struct LayoutSource {
        LateralMenuState menuState;
        bool isReadOnly;
        QString activityId;
        bool isQuickReaction;
        RailTutorialKeys keys;
        RailDimensions dimensions;
        const void* texts;
        QRgb accent;
        friend bool operator==(const LayoutSource&, const LayoutSource&) = default;
    };
    LayoutSource layoutSource() const;
    void buildLayout();
    void refreshMarks();
    void updateScrollFades();
    void placeFades();
    void paintPanel(QPainter& painter, int content);
    void removePopup();
    Task<void> clearAllDrawings();
    void addSection(QVBoxLayout* layout, const char* titleKey, const RailDimensions& d);
    void addFixedTool(QVBoxLayout* layout, const QString& id, char32_t glyph, const QString& label,
        const QString& key, bool collapsed);
    void addObjectTools(QVBoxLayout* layout, bool collapsed);

    Inputs m_inputs;
    QWidget* m_header = nullptr;
    QWidget* m_handle = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_topFade = nullptr;
    QWidget* m_bottomFade = nullptr;
    std::vector<RailItem*> m_items;
    QPointer<RailToolPopup> m_popup;
    QString m_hoveredToolId;
    bool m_canScrollUp = false;
    bool m_canScrollDown = false;
    QSize m_builtFor;
    std::optional<LayoutSource> m_builtFrom;
    std::optional<Task<void>> m_clearing;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    KeptDrawing m_drawing;
};

} // namespace velmora
