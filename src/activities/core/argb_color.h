#pragma once

#include <QColor>

#include <cstdint>

namespace velmora {

// A paint-time colour from a stored 0xAARRGGBB integer.
inline QColor argbColor(int64_t argb)
{
    return QColor::fromRgba(static_cast<QRgb>(static_cast<uint32_t>(argb)));
}

} // namespace velmora
