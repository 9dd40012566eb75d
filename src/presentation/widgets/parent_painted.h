#pragma once

#include <QWidget>

class QPainter;

namespace velmora {

// A small child whose drawing its parent paints. The editor's chrome is painted with the whole
// window on every playback step, and each widget painted on its own costs a paint event and a
// painter; rows and lists of small kept drawings paint such children in one paint of their own.
// The child keeps its events, names, tooltips and accessibility; its own paint events are off.
// The parent calls `paintParentPainted` from its paint event (`ChildPaintingWidget` does).
class ParentPainted : public QWidget {
public:
    explicit ParentPainted(QWidget* parent = nullptr);
    // Paints the child at the painter's origin, at device ratio `ratio`.
    virtual void paintContent(QPainter& painter, double ratio) = 0;

protected:
    // The drawing changed: the parent paints the child's place again.
    virtual void refresh();
};

// Paints every shown `ParentPainted` child of `parent` that `area` meets, at its place.
void paintParentPainted(const QWidget& parent, QPainter& painter, const QRect& area);

// A plain container that paints its `ParentPainted` children.
class ChildPaintingWidget : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace velmora
