/*
 * Holds the default behaviour an activity inherits when it doesn't override a hook, mostly empty
 * results, neutral factors and drawing that does nothing. It also works out the height of a ball
 * from its state, and picks an icon and a colour that stays readable on light or dark backgrounds.
 */
#include "activities/core/activity.h"

#include "activities/core/field_renderer_base.h"

#include "core/json.h"

#include <algorithm>
#include <cmath>

namespace velmora {

Activity::~Activity() = default;

std::shared_ptr<const FieldConstantsInfo> Activity::fieldConstantsInfo() const
{
    return fieldConstants();
}

bool Activity::supportsObjectType(StrategyObjectType type) const
{
    // The list is built anew on each call and searched from the front, so an override of
    // supportedObjectTypes() is all a sport needs to change the answer.
    const std::vector<StrategyObjectType> types = supportedObjectTypes();
    return std::find(types.begin(), types.end(), type) != types.end();
}

PositionCatalog Activity::positionCatalog() const
{
    return {};
}

void Activity::renderBallOnField(QPainter& /*canvas*/, const StrategyObject& /*ball*/,
    QPointF /*center*/, double /*radius*/, double /*scale*/) const
{
}

void Activity::renderPlayerOnField(QPainter& /*canvas*/, const StrategyObject& /*player*/,
    double /*radius*/, double /*scale*/) const
{
}

bool Activity::usesCustomPlayerRendering() const
{
    return false;
}

bool Activity::renderBall3D(QPainter& /*canvas*/, const StrategyObject& /*ball*/,
    const Perspective3DBallContext& /*ballContext*/) const
{
    return false;
}

IconViewPtr Activity::buildIconWidget(int64_t /*color*/, double /*size*/) const
{
    return nullptr;
}

std::vector<double> Activity::measurePresetsMeters() const
{
    return {};
}

double Activity::defaultGlobalObjectScale() const
{
    return 1.0;
}

double Activity::objectSizeMultiplier(StrategyObjectType /*type*/) const
{
    return 1.0;
}

double Activity::ballCarryElevation() const
{
    return 0.99;
}

double Activity::ballInAirElevation() const
{
    return 1.5;
}

double Activity::ballGroundElevation() const
{
    return 0.0;
}

// Starts at carry height, blends towards the ground by g and adds the air height times a. With the
// defaults a carried ball is at 0.99, half way down at 0.495, on the ground at 0, and in the air
// at 0.99 + 1.5 = 2.49.
double Activity::ballElevationFor(const JsonMap& stateProperties) const
{
    const Json& map = stateProperties.json();
    auto progress = [&map](const char* progressKey, const char* flagKey) {
        if (!map.is_object())
            return 0.0;
        auto it = map.find(progressKey);
        // A number wins over the flag, even 0.0 beside a true flag, and is not clamped. Without a
        // number, true counts as 1; a missing or non-boolean flag counts as 0.
        if (it != map.end() && it->is_number())
            return it->get<double>();
        auto flag = map.find(flagKey);
        return flag != map.end() && flag->is_boolean() && flag->get<bool>() ? 1.0 : 0.0;
    };
    const double g = progress("onGroundProgress", "onGround");
    const double a = progress("inAirProgress", "inAir");
    const double carry = ballCarryElevation();
    return carry + (ballGroundElevation() - carry) * g + a * ballInAirElevation();
}

namespace ActivityIconColor {

// Alpha is ignored, as the mask keeps one channel per shift. Orange 0xFFFF7F00 gives 0.2126 +
// 0.7152 * 0.212, about 0.36, so iconColor keeps it in both brightness modes.
double relativeLuminance(int64_t argb)
{
    auto linear = [](int64_t channel) {
        const double c = static_cast<double>(channel & 0xFF) / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(argb >> 16) + 0.7152 * linear(argb >> 8) + 0.0722 * linear(argb);
}

int64_t iconColor(const Activity& activity, Brightness brightness)
{
    const int64_t color = activity.primaryColor();
    const double luminance = relativeLuminance(color);
    if (brightness == Brightness::light && luminance > 0.7)
        return 0xDD000000;
    if (brightness == Brightness::dark && luminance < 0.3)
        return 0xFFFFFFFF;
    return color;
}

} // namespace ActivityIconColor

namespace ActivityIconWidget {

IconViewPtr iconWidget(const Activity& activity, int64_t color, double size)
{
    // A null result, which is the inherited default, leads to the plain glyph in the given size
    // and colour.
    if (IconViewPtr custom = activity.buildIconWidget(color, size))
        return custom;
    return std::make_shared<const GlyphIconView>(activity.icon(), size, color);
}

IconViewPtr buildIcon(const Activity& activity, Brightness brightness, double size)
{
    return iconWidget(activity, ActivityIconColor::iconColor(activity, brightness), size);
}

} // namespace ActivityIconWidget

} // namespace velmora
