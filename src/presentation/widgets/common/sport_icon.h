#pragma once

#include "activities/core/icon_view.h"

#include <QColor>
#include <QString>
#include <QWidget>

namespace velmora {

// The picture of a play's sport: the activity's own icon in `color` at `size`, or the generic
// sports icon for an id no activity is registered under (none known yet included).
IconViewPtr sportIconView(const QString& activityId, int64_t color, double size);

// A play's sport icon in a square of its own, centred; with a ground colour set, on a round badge
// filling the square. Every list, card and preview that marks a play with its sport shows this.
class SportIcon : public QWidget {
public:
    SportIcon(QString activityId, const QColor& color, int iconSize, QWidget* parent = nullptr);

    void setActivityId(const QString& activityId);
    const QString& activityId() const { return m_activityId; }
    const QColor& color() const { return m_color; }
    int iconSize() const { return m_iconSize; }
    // A round badge of this colour behind the icon (none: no badge).
    void setGround(const QColor& ground);
    QSize sizeHint() const override { return { m_iconSize, m_iconSize }; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_activityId;
    QColor m_color;
    int m_iconSize;
    QColor m_ground;
};

} // namespace velmora
