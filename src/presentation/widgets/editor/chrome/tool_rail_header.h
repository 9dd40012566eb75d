#pragma once

#include <QMargins>
#include <QString>
#include <QWidget>

#include "presentation/widgets/kept_drawing.h"
#include "presentation/widgets/parent_painted.h"

#include <functional>

namespace velmora {

// The header of the tool rail ("editor:toolRail:header"): a 39 px face with the title (when
// expanded) and the collapse or expand glyph, over a 1 px accent line; 40 px in all. A tap runs
// `onTap`; pointer entry and exit run `onHoverChanged`. Its owner rebuilds it with new fields
// through `setFields`. Its parent paints it (the rail). UI thread.
class ToolRailHeader : public PaintedByParent<QWidget> {
public:
    struct Fields {
        bool isExpanded = true;
        QString title;
        QString tooltip;
        QString shortcutLabel;
        std::function<void()> onTap;
        bool isHovered = false;
        std::function<void(bool)> onHoverChanged;
        QMargins insets;
        double titleFontSize = 14;
    };

    static constexpr char32_t expandedGlyph = 0xEAC3; // keyboard_double_arrow_left
    static constexpr char32_t collapsedGlyph = 0xEAC9; // keyboard_double_arrow_right

    explicit ToolRailHeader(Fields fields, QWidget* parent = nullptr);
    void setFields(Fields fields);
    const Fields& fields() const { return m_fields; }
    // "<tooltip> (<shortcut>)".
    QString tooltipText() const;
    QSize sizeHint() const override { return { 200, 40 }; }
    void paintContent(QPainter& painter, double ratio) override;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void applyFields();
    void paintHeader(QPainter& painter);

    Fields m_fields;
    KeptDrawing m_drawing;
};

} // namespace velmora
