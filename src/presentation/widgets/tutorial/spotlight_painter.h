#pragma once

#include <QColor>
#include <QRectF>
#include <QSizeF>

#include <optional>

class QPainter;

namespace velmora {

// A veil over the whole area with a rounded, fully transparent hole and an optional 2 px
// outline round it. QtGui only; any thread that owns the painter.
struct SpotlightPainter {
    QRectF rect;
    QColor veilColor;
    std::optional<QColor> outlineColor;

    static constexpr double cornerRadius = 12.0;

    void paint(QPainter& painter, QSizeF size) const;
    // A changed outline alone needs no repaint.
    bool shouldRepaint(const SpotlightPainter& old) const
    {
        return rect != old.rect || veilColor != old.veilColor;
    }
};

// The field guide's cut-out: the same veil with the hole 4 px larger than the target.
struct TutorialCutoutPainter {
    QRectF targetRect;
    QColor veilColor;
    std::optional<QColor> outlineColor;

    static constexpr double grow = 4.0;

    void paint(QPainter& painter, QSizeF size) const;
    bool shouldRepaint(const TutorialCutoutPainter& old) const
    {
        return targetRect != old.targetRect || veilColor != old.veilColor;
    }
};

} // namespace velmora
