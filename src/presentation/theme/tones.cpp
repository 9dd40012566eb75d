/*
 * Derives text, fill and outline colours that stay readable on given grounds, by measuring
 * contrast and shifting lightness. Relative luminance feeds the contrast ratio; the searches then
 * turn a colour into HSL, move its lightness in steps, convert back and measure again. Chip and
 * panel colours mix a tint first and choose the ink against that finished tint, so the fill has to
 * be known before the ink. The scheme accents at the end apply the same functions to one base
 * colour. Nothing is kept between calls: results depend on the arguments alone.
 */
#include "presentation/theme/tones.h"

#include "presentation/theme/app_theme.h"

#include "core/platform_errors.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// Undoes the sRGB transfer curve for one 0-255 channel, giving 0 to 1. Channel 10 (0.0392) still
// falls on the straight part near black, 11 (0.0431) on the power curve.
double linear(int channel)
{
    const double c = channel / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

struct Hsl {
    double hue = 0; // degrees
    double saturation = 0;
    double lightness = 0;
};

Hsl toHsl(const QColor& color)
{
    const double r = color.red() / 255.0;
    const double g = color.green() / 255.0;
    const double b = color.blue() / 255.0;
    const double high = std::max({ r, g, b });
    const double low = std::min({ r, g, b });
    const double delta = high - low;
    Hsl hsl;
    hsl.lightness = (high + low) / 2;
    // A grey has no hue, and both divisions below would be by zero; black and white leave here
    // too.
    if (delta == 0)
        return hsl;
    if (high == r)
        hsl.hue = 60 * std::fmod((g - b) / delta, 6.0);
    else if (high == g)
        hsl.hue = 60 * ((b - r) / delta + 2);
    else
        hsl.hue = 60 * ((r - g) / delta + 4);
    // Only the red branch can go negative: red 255, green 0, blue 128 gives about -30, which
    // becomes 330.
    if (hsl.hue < 0)
        hsl.hue += 360;
    hsl.saturation = delta / (1 - std::abs(2 * hsl.lightness - 1));
    return hsl;
}

int channel8(double value)
{
    return int(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
}

// Expects a hue from 0 up to 360, as toHsl gives. Hue 210 with saturation 1 and lightness 0.5 has
// chroma 1, h 3.5 and x 0.5, so the fourth sector yields (0, 128, 255).
QColor fromHsl(const Hsl& hsl, int alpha)
{
    const double chroma = (1 - std::abs(2 * hsl.lightness - 1)) * hsl.saturation;
    const double h = hsl.hue / 60.0;
    const double x = chroma * (1 - std::abs(std::fmod(h, 2.0) - 1));
    double r = 0, g = 0, b = 0;
    if (h < 1) {
        r = chroma, g = x;
    } else if (h < 2) {
        r = x, g = chroma;
    } else if (h < 3) {
        g = chroma, b = x;
    } else if (h < 4) {
        g = x, b = chroma;
    } else if (h < 5) {
        r = x, b = chroma;
    } else {
        r = chroma, b = x;
    }
    const double m = hsl.lightness - chroma / 2;
    return QColor(channel8(r + m), channel8(g + m), channel8(b + m), alpha);
}

} // namespace

namespace ColorExtensions {

double relativeLuminance(const QColor& color)
{
    return 0.2126 * linear(color.red()) + 0.7152 * linear(color.green())
        + 0.0722 * linear(color.blue());
}

QColor contrastingTextColor(const QColor& color)
{
    return relativeLuminance(color) > 0.5 ? QColor(0xFF000000u) : QColor(0xFFFFFFFFu);
}

} // namespace ColorExtensions

namespace AppColors {

// Dark text here is translucent black, so fromRgba is needed: QColor's plain QRgb constructor
// ignores the alpha.
QColor getContrastingTextColor(const QColor& color)
{
    return ColorExtensions::relativeLuminance(color) > 0.5 ? QColor::fromRgba(0xDD000000u)
                                                           : QColor::fromRgba(0xFFFFFFFFu);
}

} // namespace AppColors

namespace Tones {

// Runs from 1 (equal luminance) to 21 (black with white), whichever colour comes first. Alpha is
// ignored, so translucent colours must be blended before measuring.
double contrastRatio(const QColor& first, const QColor& second)
{
    const double a = ColorExtensions::relativeLuminance(first);
    const double b = ColorExtensions::relativeLuminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// Compares both ratios instead of splitting at luminance 0.5: mid grey 128 has luminance 0.22 and
// gets black, at about 5.3 against 3.9 for white. A tie goes to black.
QColor onColor(const QColor& color)
{
    const QColor black = QColor::fromRgba(0xFF000000u);
    const QColor white = QColor::fromRgba(0xFFFFFFFFu);
    return contrastRatio(black, color) >= contrastRatio(white, color) ? black : white;
}

QColor blend(const QColor& top, double alpha, const QColor& bottom)
{
    const auto mix = [alpha](int over, int under) {
        return int(std::lround(over * alpha + under * (1 - alpha)));
    };
    return QColor(mix(top.red(), bottom.red()), mix(top.green(), bottom.green()),
        mix(top.blue(), bottom.blue()), 255);
}

// The integer division truncates, so results can differ by one from blend at 0.14: channel 100
// over 200 gives 185 here and 186 there.
QColor container(const QColor& color, const QColor& base)
{
    // Integer source-over of an 8-bit alpha (0.14 of 255, rounded) over an opaque base.
    const int alpha = int(std::lround(0.14 * 255));
    const auto mix
        = [alpha](int over, int under) { return (alpha * over + (255 - alpha) * under) / 255; };
    return QColor(mix(color.red(), base.red()), mix(color.green(), base.green()),
        mix(color.blue(), base.blue()), 255);
}

// Step 0 tries the colour's own lightness. Twenty steps of 0.05 cover the whole range, so the
// search ends at black or white from any start. If even that misses minRatio, opaque black or
// white is returned, so callers can't take the ratio as guaranteed.
QColor onContainer(const QColor& color, const QColor& containerColor, double minRatio)
{
    const bool light = ColorExtensions::relativeLuminance(containerColor) > 0.5;
    const Hsl hsl = toHsl(color);
    for (int i = 0; i <= 20; ++i) {
        Hsl candidate = hsl;
        candidate.lightness = std::clamp(hsl.lightness + (light ? -0.05 : 0.05) * i, 0.0, 1.0);
        const QColor shade = fromHsl(candidate, color.alpha());
        if (contrastRatio(shade, containerColor) >= minRatio)
            return shade;
    }
    return light ? QColor::fromRgba(0xFF000000u) : QColor::fromRgba(0xFFFFFFFFu);
}

namespace {

// The first shade of the colour, stepped away from the grounds' side, that reads at `minRatio` on
// every ground; the colour itself when it already does; black or white when none does.
QColor readableOnEvery(const QColor& color, const std::vector<QColor>& grounds, double minRatio)
{
    // With no grounds this is true, so the colour comes back unchanged.
    const auto readsOnAll = [&](const QColor& ink) {
        for (const QColor& ground : grounds)
            if (contrastRatio(ink, ground) < minRatio)
                return false;
        return true;
    };
    if (readsOnAll(color))
        return color;
    // Step away from the lightest ground's side when the grounds are light, else the darkest's.
    double light = 0;
    // Each ground has one vote: two light and one dark sum to 1 and darken the colour, while a tie
    // sums to 0 and lightens it.
    for (const QColor& ground : grounds)
        light += ColorExtensions::relativeLuminance(ground) > 0.5 ? 1 : -1;
    const Hsl hsl = toHsl(color);
    for (int i = 1; i <= 20; ++i) {
        Hsl candidate = hsl;
        candidate.lightness = std::clamp(hsl.lightness + (light > 0 ? -0.05 : 0.05) * i, 0.0, 1.0);
        const QColor shade = fromHsl(candidate, color.alpha());
        if (readsOnAll(shade))
            return shade;
    }
    return light > 0 ? QColor::fromRgba(0xFF000000u) : QColor::fromRgba(0xFFFFFFFFu);
}

} // namespace

ContainerColours containerOn(const QColor& color, const QColor& ground)
{
    return containerOn(color, std::vector<QColor> { ground });
}

ContainerColours containerOn(const QColor& color, std::initializer_list<QColor> grounds)
{
    return containerOn(color, std::vector<QColor>(grounds));
}

// The order of the grounds matters: the tint is mixed over the first, then checked against all of
// them. An outline is set only when no tint up to 50 % stands apart from every ground.
ContainerColours containerOn(const QColor& color, const std::vector<QColor>& grounds)
{
    if (grounds.empty())
        throw ArgumentError(QStringLiteral("containerOn needs a ground"));
    // Two-point steps: a tint fainter than needed hides the shape, a stronger one turns a chip
    // into a filled button.
    constexpr double kStandApart = 1.3;
    // 4.5 with room to spare: the thin strokes of a chip's small label never reach their ink.
    constexpr double kInk = 4.7;
    const auto apartFromAll = [&grounds](const QColor& fill, double ratio) {
        return std::all_of(grounds.begin(), grounds.end(),
            [&](const QColor& ground) { return contrastRatio(fill, ground) >= ratio; });
    };
    for (int percent = 14; percent <= 50; percent += 2) {
        const QColor fill = blend(color, percent / 100.0, grounds.front());
        if (apartFromAll(fill, kStandApart))
            return { fill, onContainer(color, fill, kInk), std::nullopt };
    }
    // Falls back to the faintest tint and lets a border mark the shape. The border touches the
    // fill as well as the grounds, so the fill joins the list it must reach 3.0 against.
    const QColor fill = blend(color, 0.14, grounds.front());
    std::vector<QColor> around = grounds;
    around.push_back(fill);
    return { fill, onContainer(color, fill, kInk), readableOnEvery(color, around, 3.0) };
}

// name() writes #rrggbb, so any alpha in the colours is dropped from the rules.
QString containerRules(const ContainerColours& colours)
{
    return QStringLiteral("background: %1; color: %2; border: %3;")
        .arg(colours.fill.name(), colours.ink.name(),
            colours.outline ? QStringLiteral("1px solid ") + colours.outline->name()
                            : QStringLiteral("none"));
}

QColor readableOn(const QColor& color, std::initializer_list<QColor> grounds, double minRatio)
{
    return readableOnEvery(color, std::vector<QColor>(grounds), minRatio);
}

QColor readableOn(const QColor& color, const std::vector<QColor>& grounds, double minRatio)
{
    return readableOnEvery(color, grounds, minRatio);
}

// Halves the opacity range eight times, to within 1/256, taking contrast to grow with opacity. It
// returns the upper bound because that is the side that passed; if no midpoint passes, the bound
// stays 1.0 and the full colour is returned untested.
QColor faintestReadable(const QColor& color, const QColor& background)
{
    double low = 0.0;
    double high = 1.0;
    for (int step = 0; step < 8; ++step) {
        const double mid = (low + high) / 2;
        if (contrastRatio(blend(color, mid, background), background) >= 3.0)
            high = mid;
        else
            low = mid;
    }
    return blend(color, high, background);
}

} // namespace Tones

namespace SchemeAccentX {

namespace {

// A default-constructed QColor is invalid, so a scheme that leaves tertiary unset uses its
// secondary.
QColor baseOf(const ColorScheme& scheme)
{
    return scheme.tertiary.isValid() ? scheme.tertiary : scheme.secondary;
}

} // namespace

QColor accent(const ColorScheme& scheme)
{
    return Tones::onContainer(baseOf(scheme), scheme.surface);
}

QColor accentContainer(const ColorScheme& scheme)
{
    return Tones::container(baseOf(scheme), scheme.surface);
}

// Measures against the same fill accentContainer returns, so the two must be used as a pair; on
// another ground accentOn is the one to call.
QColor onAccentContainer(const ColorScheme& scheme)
{
    return Tones::onContainer(baseOf(scheme), accentContainer(scheme));
}

QColor accentOn(const ColorScheme& scheme, const QColor& ground)
{
    return Tones::onContainer(baseOf(scheme), ground);
}

} // namespace SchemeAccentX

} // namespace velmora
