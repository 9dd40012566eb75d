#include "presentation/theme/theme_extensions.h"

#include "presentation/theme/tones.h"

#include <cmath>

namespace velmora {

QColor lerpColor(const QColor& a, const QColor& b, double t)
{
    const auto mix = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()),
        mix(a.alpha(), b.alpha()));
}

AppSemanticColors AppSemanticColors::fromPalette(
    const BaseThemeColors& palette, Brightness brightness, const QColor& base)
{
    const bool light = brightness == Brightness::light;
    AppSemanticColors colors;
    const auto kind
        = [&base](QRgb value, QColor& color, QColor& on, QColor& container, QColor& onContainer) {
              color = QColor::fromRgba(value);
              on = Tones::onColor(color);
              container = Tones::container(color, base);
              onContainer = Tones::onContainer(color, container);
          };
    kind(light ? palette.successLight : palette.successDark, colors.success, colors.onSuccess,
        colors.successContainer, colors.onSuccessContainer);
    kind(light ? palette.warningLight : palette.warningDark, colors.warning, colors.onWarning,
        colors.warningContainer, colors.onWarningContainer);
    kind(light ? palette.infoLight : palette.infoDark, colors.info, colors.onInfo,
        colors.infoContainer, colors.onInfoContainer);
    return colors;
}

AppSemanticColors AppSemanticColors::lerp(
    const AppSemanticColors& a, const AppSemanticColors& b, double t)
{
    AppSemanticColors out;
    QColor AppSemanticColors::*fields[]
        = { &AppSemanticColors::success, &AppSemanticColors::onSuccess,
              &AppSemanticColors::successContainer, &AppSemanticColors::onSuccessContainer,
              &AppSemanticColors::warning, &AppSemanticColors::onWarning,
              &AppSemanticColors::warningContainer, &AppSemanticColors::onWarningContainer,
              &AppSemanticColors::info, &AppSemanticColors::onInfo,
              &AppSemanticColors::infoContainer, &AppSemanticColors::onInfoContainer };
    for (auto field : fields)
        out.*field = lerpColor(a.*field, b.*field, t);
    return out;
}

TutorialVeil TutorialVeil::forAccent(const QColor& accent, Brightness brightness, bool highContrast)
{
    if (brightness == Brightness::light)
        return { QColor::fromRgba(0x80000000u), std::nullopt };
    if (highContrast)
        return { QColor::fromRgba(0xE0000000u), QColor::fromRgba(0xFFFFFFFFu) };
    const double hue = std::max(0.0, double(accent.hslHueF()));
    return { QColor::fromHslF(hue, 0.45, 0.18, 0.84).toRgb(),
        QColor::fromHslF(hue, 0.62, 0.72, 1.0).toRgb() };
}

TutorialVeil TutorialVeil::lerp(const TutorialVeil& a, const TutorialVeil& b, double t)
{
    TutorialVeil out;
    out.scrim = lerpColor(a.scrim, b.scrim, t);
    if (a.ring && b.ring)
        out.ring = lerpColor(*a.ring, *b.ring, t);
    else
        out.ring = t < 0.5 ? a.ring : b.ring;
    return out;
}

} // namespace velmora
