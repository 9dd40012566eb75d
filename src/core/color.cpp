/*
 * Converts between packed 8-bit colours and channels held as doubles. Packing and the 8-bit
 * getters share one rounding and clamping step, while the stored channels are kept as given.
 */
#include "core/color.h"

#include "core/numbers.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

int toChannel8(double value)
{
    // NaN would pass through the clamp, and converting it to int is undefined. Otherwise 0.5 gives
    // 127.5 and so 128, and 1.2 gives 306, clamped to 255.
    if (std::isnan(value))
        return 0;
    return static_cast<int>(std::clamp(std::round(value * 255.0), 0.0, 255.0));
}

QString colorSpaceName(ColorSpace space)
{
    switch (space) {
    case ColorSpace::sRGB:
        return QStringLiteral("sRGB");
    case ColorSpace::extendedSRGB:
        return QStringLiteral("extendedSRGB");
    case ColorSpace::displayP3:
        return QStringLiteral("displayP3");
    }
    return QStringLiteral("sRGB");
}

} // namespace

Color Color::fromArgb(int64_t argb)
{
    const auto v = static_cast<uint32_t>(argb);
    return fromArgbChannels(int(v >> 24), int(v >> 16), int(v >> 8), int(v));
}

Color Color::fromArgbChannels(int alpha, int red, int green, int blue)
{
    // Only the low byte of each argument counts, which lets fromArgb pass its shifted values
    // unmasked; 256 becomes 0.
    return { (alpha & 0xFF) / 255.0, (red & 0xFF) / 255.0, (green & 0xFF) / 255.0,
        (blue & 0xFF) / 255.0, ColorSpace::sRGB };
}

int64_t Color::toArgb() const
{
    // Widened before shifting, since an alpha of 255 shifted by 24 overflows an int; the result is
    // never negative.
    return (int64_t(alpha8()) << 24) | (int64_t(red8()) << 16) | (int64_t(green8()) << 8)
        | int64_t(blue8());
}

int Color::alpha8() const
{
    return toChannel8(a);
}

int Color::red8() const
{
    return toChannel8(r);
}

int Color::green8() const
{
    return toChannel8(g);
}

int Color::blue8() const
{
    return toChannel8(b);
}

Color Color::withAlpha(double alpha) const
{
    Color c = *this;
    c.a = alpha;
    return c;
}

QString Color::toString() const
{
    return QStringLiteral(
        "Color(alpha: %1, red: %2, green: %3, blue: %4, colorSpace: ColorSpace.%5)")
        .arg(toStringAsFixed(a, 4), toStringAsFixed(r, 4), toStringAsFixed(g, 4),
            toStringAsFixed(b, 4), colorSpaceName(colorSpace));
}

} // namespace velmora
