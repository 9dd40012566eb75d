#pragma once

#include "activities/core/perspective_3d.h"
#include "presentation/painters/perspective/perspective_camera.h"

#include <QImage>
#include <QSizeF>

namespace velmora::perspective {

// The striped grass of a frame of logical `size` as pixels: device rows `firstRow` onwards to
// the bottom at `scale` device pixels per logical pixel, each pixel the box-filtered mix of the
// mowing bands, margins and surrounding grass its footprint covers (so that far bands blend
// instead of flickering). Rows whose ground lies behind the near plane show the surrounding
// grass. Opaque grounds give a Format_RGB32 image.
QImage stripedGroundImage(const PerspectiveCamera& camera, const PerspectiveGroundStyle& style,
    QSizeF size, double scale, int firstRow);

} // namespace velmora::perspective
