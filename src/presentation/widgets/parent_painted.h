#pragma once

#include <QPainter>
#include <QWidget>

#include <type_traits>
#include <utility>

class QAbstractButton;

namespace velmora {

// What a painting parent asks of a child it paints.
class ParentPaintedContent {
public:
    virtual ~ParentPaintedContent() = default;
    // Paints the child at the painter's origin, at device ratio `ratio`.
    virtual void paintContent(QPainter& painter, double ratio) = 0;
};

// A small child whose drawing its parent paints. The editor's chrome is painted with the whole
// window on every playback step, and each widget painted on its own costs a paint event and a
// painter; rows and lists of small kept drawings paint such children in one paint of their own.
// The child keeps its events, names, tooltips and accessibility; its own paint events are off.
// The parent calls `paintParentPainted` from its paint event (`ChildPaintingWidget` does).
class ParentPainted : public QWidget, public ParentPaintedContent {
public:
    explicit ParentPainted(QWidget* parent = nullptr);

protected:
    // The drawing changed: the parent paints the child's place again.
    virtual void refresh();
};

namespace parent_painted_internal {
// Whether `event` can change how the child looks or where it lies.
bool changesLook(const QEvent& event);
// Has the parent paint the child's place, and the place it left, after `event`.
void refreshAfter(QWidget& child, const QEvent& event);
void refresh(QWidget& child);
// The button's pressed, released and toggled signals have the parent paint it again.
void followButton(QAbstractButton& button);
} // namespace parent_painted_internal

// A stock Qt widget (a button, a label) painted by its parent, as `ParentPainted` is. Every
// change of its look reaches the parent: the events that carry one (hover, press and a press
// dragged off, keys, focus, enabling, palette, font, style, direction, showing, hiding, moving,
// resizing, a new parent) and a button's state signals. Qt's setters of text, icon and the down
// state send no event: call them through this type. Painted alone (a grab), it paints itself.
template<typename Base> class PaintedByParent : public Base, public ParentPaintedContent {
    static_assert(std::is_base_of_v<QWidget, Base>);

public:
    template<typename... Args>
    explicit PaintedByParent(Args&&... args)
        : Base(std::forward<Args>(args)...)
    {
        // Kept off through a change of parent: the parent paints the drawing.
        this->setUpdatesEnabled(false);
        if constexpr (std::is_base_of_v<QAbstractButton, Base>)
            parent_painted_internal::followButton(*this);
    }

    void setText(const QString& text) requires requires(Base& base) { base.setText(text); }
    {
        Base::setText(text);
        refresh();
    }
    template<typename Icon> void setIcon(const Icon& icon) requires requires(Base& base)
    {
        base.setIcon(icon);
    }
    {
        Base::setIcon(icon);
        refresh();
    }
    void setDown(bool down) requires requires(Base& base) { base.setDown(down); }
    {
        Base::setDown(down);
        refresh();
    }

protected:
    // The drawing changed: the parent paints the child's place again.
    void refresh() { parent_painted_internal::refresh(*this); }

    bool event(QEvent* event) override
    {
        const bool handled = Base::event(event);
        if (parent_painted_internal::changesLook(*event))
            parent_painted_internal::refreshAfter(*this, *event);
        return handled;
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintContent(painter, this->devicePixelRatioF());
    }
    // Paints the stock drawing into `painter` (a stock widget paints only on itself, and the
    // style resolves its fonts against the device it paints on): the widget is rendered into the
    // painter, its paint event then drawing as the base class does.
    void paintStock(QPainter& painter)
    {
        this->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    }
};

// Paints every shown `ParentPaintedContent` child of `parent` that `area` meets, at its place.
void paintParentPainted(const QWidget& parent, QPainter& painter, const QRect& area);

// A plain container that paints its `ParentPaintedContent` children.
class ChildPaintingWidget : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace velmora
