#pragma once

#include <QColor>
#include <QPainterPath>
#include <QWidget>

namespace velmora {

// A dashed rounded outline (stroke 1, dashes 5, gaps 4) drawn behind a child that fills it; it
// stands for a card of something not there yet.
class DashedBorder : public QWidget {
public:
    DashedBorder(QWidget* child, QColor color, double radius, QWidget* parent = nullptr);
    void setColor(const QColor& color);
    void setRadius(double radius);
    QWidget* child() const { return m_child; }

    // The dashes of the outline of an area `size` large; empty when the area is 1 or less in
    // either direction.
    static QPainterPath dashes(const QSizeF& size, double radius);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_child;
    QColor m_color;
    double m_radius;
};

} // namespace velmora
