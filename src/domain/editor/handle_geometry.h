#pragma once

#include "data/models/enum_names.h"

#include <QPointF>
#include <QString>

#include <array>
#include <cstddef>

namespace velmora {

enum class HandleType {
    cornerTopLeft,
    cornerTopRight,
    cornerBottomLeft,
    cornerBottomRight,
    edgeTop,
    edgeBottom,
    edgeLeft,
    edgeRight,
    rotation,
    dragPuck,
};

template<> struct EnumInfo<HandleType> {
    static constexpr const char* typeName = "HandleType";
    static constexpr std::array<const char*, 10> names
        = { "cornerTopLeft", "cornerTopRight", "cornerBottomLeft", "cornerBottomRight", "edgeTop",
              "edgeBottom", "edgeLeft", "edgeRight", "rotation", "dragPuck" };
};

// One handle of a selected object: where it sits (canvas pixels) and how large it is drawn and
// touched (screen pixels; the touch target is never below 22).
struct HandleGeometry {
    static constexpr double minimumTouchTarget = 22.0;

    HandleType type = HandleType::rotation;
    QPointF position;
    double zoom = 1.0;
    double visual = 0.0;
    double touchTarget = minimumTouchTarget;
    bool expanded = true;

    // visual = base size (canvas pixels) x zoom.
    static HandleGeometry create(QPointF position, HandleType type, double zoom, double baseSize);

    friend bool operator==(const HandleGeometry& a, const HandleGeometry& b);
    std::size_t hash() const;
    // "HandleGeometry(HandleType.rotation, (10.0, 20.0), visual: 6.0px, touch: 22.0px)"
    QString toString() const;
};

} // namespace velmora
