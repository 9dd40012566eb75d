#pragma once

#include <QString>

#include <cstdint>

namespace velmora {

enum class ColorSpace { sRGB, extendedSRGB, displayP3 };

// A colour as four channels in [0, 1] and a colour space. Records and JSON hold colours as
// 0xAARRGGBB integers; this value is for code that needs the channels.
struct Color {
    double a = 1.0;
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
    ColorSpace colorSpace = ColorSpace::sRGB;

    static Color fromArgb(int64_t argb);
    static Color fromArgbChannels(int alpha, int red, int green, int blue);
    // Each channel scaled to 0..255 with halves away from zero and packed as 0xAARRGGBB.
    int64_t toArgb() const;
    int alpha8() const;
    int red8() const;
    int green8() const;
    int blue8() const;
    Color withAlpha(double alpha) const;
    Color withOpacity(double opacity) const { return withAlpha(opacity); }

    friend bool operator==(const Color&, const Color&) = default;
    QString toString() const;
};

} // namespace velmora
