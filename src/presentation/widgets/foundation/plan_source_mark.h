#pragma once

#include "data/models/scheduled_session.h"

#include <QColor>
#include <QRectF>
#include <QWidget>

#include <optional>

namespace velmora {

// The mark that tells a team session (a pill) from a personal one (a dot) on the plan calendar;
// both take a box 2 x `size` wide and `size` high.
class PlanSourceMark : public QWidget {
public:
    PlanSourceMark(PlanSource source, double size, std::optional<QColor> color = {},
        double opacity = 1.0, QWidget* parent = nullptr);
    void setOpacity(double opacity);

    // The shape within the mark's box at the origin.
    static QRectF shapeRect(PlanSource source, double size);
    // The colour the mark is drawn in under the current theme.
    static QColor colorFor(PlanSource source, std::optional<QColor> color, double opacity);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PlanSource m_source;
    double m_size;
    std::optional<QColor> m_color;
    double m_opacity;
};

} // namespace velmora
