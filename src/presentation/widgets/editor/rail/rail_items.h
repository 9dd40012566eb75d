#pragma once

#include "presentation/widgets/editor/rail/rail_model.h"

#include "core/async/scheduler.h"
#include "presentation/widgets/kept_drawing.h"
#include "presentation/widgets/parent_painted.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace velmora {

class PanelShadow;

class LateralMenuWidget;

// The pieces of the tool rail. Each carries the id it stands for in the property "toolId" (a
// category button: its displayed option's), so hosts and tests find them by id.

// One tool or category: a full-width row (expanded) or a round button (collapsed), painted by the
// list holding it (a `ChildPaintingWidget`).
class RailItem : public ParentPainted {
public:
    // `glyph` 0 with no custom icon paints the eraser.
    RailItem(LateralMenuWidget* rail, std::vector<ToolOption> options, bool isCategory,
        bool collapsed, const RailDimensions& dimensions, QWidget* parent);
    ~RailItem() override { m_longPress.cancel(); }

    const std::vector<ToolOption>& options() const { return m_options; }
    bool isCategory() const { return m_isCategory; }
    bool isCollapsed() const { return m_collapsed; }
    const ToolOption& displayed() const { return m_options[m_displayed]; }
    bool isSelected() const { return m_selected; }
    bool isHovered() const { return m_hovered; }
    void setMarks(int displayedIndex, bool selected, bool hovered);
    // The small arrow of a category button, in the item's coordinates.
    QRectF arrowRect() const;
    QSize sizeHint() const override;
    void paintContent(QPainter& painter, double ratio) override;

protected:
    bool event(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRectF markRect() const;
    void updateTooltip();
    void placeTipAbove();
    void paintItem(QPainter& painter);

    LateralMenuWidget* m_rail;
    std::vector<ToolOption> m_options;
    bool m_isCategory;
    bool m_collapsed;
    RailDimensions m_d;
    int m_displayed = 0;
    bool m_selected = false;
    bool m_hovered = false;
    bool m_longPressed = false;
    TimerHandle m_longPress;
    KeptDrawing m_drawing;
};

// Paints one option's icon (custom view or glyph) centred in `square`.
void paintToolIcon(
    QPainter& painter, const ToolOption& option, const QRectF& square, const QColor& color);

// The popup of a category: a transparent barrier over the whole window that closes it, and
// a card of option cells beside the button.
class RailToolPopup : public QWidget {
public:
    RailToolPopup(LateralMenuWidget* rail, const RailItem& button, QWidget* window);
    QWidget* card() const { return m_card; }
    // The elevation-8 shadow the card casts.
    const PanelShadow* shadow() const { return m_shadow; }
    // The cell widgets, row by row; the empty fillers are null.
    const std::vector<std::vector<QWidget*>>& cells() const { return m_cells; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    LateralMenuWidget* m_rail;
    QWidget* m_card;
    PanelShadow* m_shadow = nullptr;
    std::vector<std::vector<QWidget*>> m_cells;
};

} // namespace velmora
