#pragma once

#include "presentation/widgets/editor/chrome/editor_chrome.h"

#include <QPainterPath>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <vector>

namespace velmora {

// The shadow a raised panel casts on what lies under it. The panel's own box would cut a shadow
// off at its edges, so a widget of its own draws it, just under the panel in `layer` (a parent
// the panel lies in, directly or deeper). The owner calls `follow` whenever it placed the panel;
// it follows the panel's visibility there too. Ignores the pointer. UI thread.
class PanelShadow : public QWidget {
public:
    PanelShadow(QWidget* panel, QWidget* layer, std::vector<EditorShadow> shadows, double radius);

    void setShadows(std::vector<EditorShadow> shadows);
    void setRadius(double radius);
    // The part of the panel that casts the shadow, in the panel's coordinates; none: all of it.
    void setShape(std::function<QRectF()> shape);
    // An outline of the panel's own (in its coordinates) in place of the rounded rectangle.
    void setOutline(std::function<QPainterPath()> outline);
    const std::vector<EditorShadow>& shadows() const { return m_shadows; }
    // The casting rectangle in the layer's coordinates.
    QRectF castRect() const;
    void follow();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_panel;
    std::vector<EditorShadow> m_shadows;
    double m_radius;
    std::function<QRectF()> m_shape;
    std::function<QPainterPath()> m_outline;
};

} // namespace velmora
