#pragma once

#include <QRectF>

namespace velmora {

// The rectangle of field-normalised positions an object may take (the field plus the margin its
// renderer paints). Plain value; left <= right and top <= bottom are the caller's to keep.
class PositionBounds {
public:
    PositionBounds() = default;
    PositionBounds(double left, double top, double right, double bottom)
        : m_left(left)
        , m_top(top)
        , m_right(right)
        , m_bottom(bottom)
    {
    }
    // From a renderer's valid position bounds.
    static PositionBounds fromRect(const QRectF& rect)
    {
        return { rect.left(), rect.top(), rect.right(), rect.bottom() };
    }

    double left() const { return m_left; }
    double top() const { return m_top; }
    double right() const { return m_right; }
    double bottom() const { return m_bottom; }
    QRectF toRect() const { return QRectF(m_left, m_top, m_right - m_left, m_bottom - m_top); }

    double clampX(double x) const { return x < m_left ? m_left : (x > m_right ? m_right : x); }
    double clampY(double y) const { return y < m_top ? m_top : (y > m_bottom ? m_bottom : y); }
    // Edges included.
    bool contains(double x, double y) const
    {
        return x >= m_left && x <= m_right && y >= m_top && y <= m_bottom;
    }

    friend bool operator==(const PositionBounds&, const PositionBounds&) = default;

private:
    double m_left = 0.0;
    double m_top = 0.0;
    double m_right = 1.0;
    double m_bottom = 1.0;
};

} // namespace velmora
