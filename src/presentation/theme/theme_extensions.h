#pragma once

#include "activities/core/icon_view.h"
#include "core/async/scheduler.h"
#include "presentation/theme/palettes.h"

#include <QColor>

#include <optional>

namespace velmora {

// Status colours of one theme: for success, warning and info the colour, content on it, a
// container tint and content on the container.
struct AppSemanticColors {
    QColor success, onSuccess, successContainer, onSuccessContainer;
    QColor warning, onWarning, warningContainer, onWarningContainer;
    QColor info, onInfo, infoContainer, onInfoContainer;

    static AppSemanticColors fromPalette(
        const BaseThemeColors& palette, Brightness brightness, const QColor& base);
    static AppSemanticColors lerp(const AppSemanticColors& a, const AppSemanticColors& b, double t);
    friend bool operator==(const AppSemanticColors&, const AppSemanticColors&) = default;
};

// Animation durations that all turn zero when motion is reduced.
struct MotionScale {
    using Milliseconds = Scheduler::Milliseconds;
    bool reduced = false;

    Milliseconds quick() const { return apply(Milliseconds { 200 }); }
    Milliseconds standard() const { return apply(Milliseconds { 300 }); }
    Milliseconds slow() const { return apply(Milliseconds { 600 }); }
    Milliseconds apply(Milliseconds duration) const
    {
        return reduced ? Milliseconds { 0 } : duration;
    }
    static MotionScale lerp(const MotionScale& a, const MotionScale& b, double t)
    {
        return t < 0.5 ? a : b;
    }
    friend bool operator==(const MotionScale&, const MotionScale&) = default;
};

// The dimming around a tutorial spotlight and its optional 2-pixel outline.
struct TutorialVeil {
    QColor scrim;
    std::optional<QColor> ring;

    static TutorialVeil forAccent(const QColor& accent, Brightness brightness, bool highContrast);
    static TutorialVeil lerp(const TutorialVeil& a, const TutorialVeil& b, double t);
    friend bool operator==(const TutorialVeil&, const TutorialVeil&) = default;
};

// Linear interpolation of every channel, alpha included.
QColor lerpColor(const QColor& a, const QColor& b, double t);

} // namespace velmora
