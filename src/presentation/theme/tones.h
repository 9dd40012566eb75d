#pragma once

#include <QColor>
#include <QString>

#include <initializer_list>
#include <optional>
#include <vector>

namespace velmora {

// What a chip, pill, badge or small disc is drawn in: its fill, the ink of its text and icons,
// and, where no tint of its colour stands apart from the ground, a 1 px outline.
struct ContainerColours {
    QColor fill;
    QColor ink;
    std::optional<QColor> outline;
    friend bool operator==(const ContainerColours&, const ContainerColours&) = default;
};

// Legible colours derived from WCAG relative luminance and contrast, so that no screen picks
// black or white text by hand. Pure functions; alpha is ignored by the luminance.
namespace ColorExtensions {
double relativeLuminance(const QColor& color);
// Black above luminance 0.5, else white.
QColor contrastingTextColor(const QColor& color);
} // namespace ColorExtensions

namespace AppColors {
// Black at 87 % above luminance 0.5, else white.
QColor getContrastingTextColor(const QColor& color);
} // namespace AppColors

namespace Tones {
// From 1 to 21, in either order of the arguments.
double contrastRatio(const QColor& first, const QColor& second);
// Black or white, whichever contrasts more (black on a tie).
QColor onColor(const QColor& color);
// The colour at alpha 0.14 over `base`.
QColor container(const QColor& color, const QColor& base);
// The first shade of the colour (lightness stepped by 0.05 away from the container's side)
// that reaches `minRatio` against the container; black or white when none does.
QColor onContainer(const QColor& color, const QColor& container, double minRatio = 4.5);
// The faintest tint of the colour over `background` that keeps a ratio of 3 against it.
QColor faintestReadable(const QColor& color, const QColor& background);
// `top` at `alpha` (0..1) composited over an opaque `bottom`.
QColor blend(const QColor& top, double alpha, const QColor& bottom);
// The container of `color` on the opaque `ground` it is drawn on: the colour's tint over that
// ground, from 14 % up to at most a half, the first that stands apart from it at 1.3:1, with the
// colour's shade that reads on it at 4.5:1 (4.7, for small labels). Where no such tint does (a
// colour as dark or light as the ground), the 14 % tint with an outline in the colour's shade that
// reaches 3:1 on both.
ContainerColours containerOn(const QColor& color, const QColor& ground);
// The same for a shape drawn on any of several opaque grounds (a row that stands on a page or in
// a section): its fill stands apart from each of them, the tint laid over the first.
ContainerColours containerOn(const QColor& color, std::initializer_list<QColor> grounds);
ContainerColours containerOn(const QColor& color, const std::vector<QColor>& grounds);
// A style sheet's rules for a label drawn in `colours`: background, color and border.
QString containerRules(const ContainerColours& colours);
// The first shade of the colour (as onContainer steps it) that reads at `minRatio` on every
// ground given, for an ink drawn on more than one of them; the colour itself when it already
// does. Black or white when none does.
QColor readableOn(
    const QColor& color, std::initializer_list<QColor> grounds, double minRatio = 4.5);
QColor readableOn(const QColor& color, const std::vector<QColor>& grounds, double minRatio = 4.5);
} // namespace Tones

struct ColorScheme;

// A scheme's accent readable where it is drawn: built from its tertiary (its secondary when it
// has none), which may be too light for text on the surface as it is.
namespace SchemeAccentX {
// The base made readable (4.5) on the scheme's surface.
QColor accent(const ColorScheme& scheme);
// The base as a tint over the surface.
QColor accentContainer(const ColorScheme& scheme);
// The base made readable (4.5) on accentContainer.
QColor onAccentContainer(const ColorScheme& scheme);
// The base made readable (4.5) on another ground it stands on, such as a raised sheet.
QColor accentOn(const ColorScheme& scheme, const QColor& ground);
} // namespace SchemeAccentX

} // namespace velmora
