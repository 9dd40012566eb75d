/*
 * Implements the tween helpers that need the theme headers; reduced motion is read afresh at each
 * call.
 */
#include "presentation/widgets/foundation/tweened.h"

#include "presentation/theme/theme_extensions.h"
#include "presentation/theme/theme_host.h"

namespace velmora::tween {

QColor lerp(const QColor& a, const QColor& b, double t)
{
    return lerpColor(a, b, t);
}

bool motionReduced()
{
    return ThemeContext::motion(currentTheme()).reduced;
}

} // namespace velmora::tween
