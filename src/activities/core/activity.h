#pragma once

#include "activities/core/activity_tool.h"
#include "activities/core/field_constants.h"
#include "activities/core/icon_glyph.h"
#include "activities/core/icon_view.h"
#include "activities/core/object_property.h"
#include "activities/core/perspective_3d.h"
#include "activities/core/player_position.h"

#include "data/models/field_configuration.h"
#include "data/models/strategy_object.h"

#include <QPointF>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace velmora {

class FieldRendererBase;

// What the document model and the strategy codec use of an activity.
class ActivityInfo {
public:
    virtual ~ActivityInfo() = default;
    virtual std::shared_ptr<const FieldConstantsInfo> fieldConstantsInfo() const = 0;
    virtual FieldConfiguration createDefaultFieldConfiguration() const = 0;
};

// Makes a sport's ball object.
class BallCreator {
public:
    virtual ~BallCreator() = default;
    // A new ball; without a colour, the sport's own default.
    virtual StrategyObject createBall(std::optional<int64_t> color = std::nullopt) const = 0;
};

// The definition of one sport or staged group activity. One instance per sport lives for the
// life of the process (held by the registry); activities hold no mutable state and are used on
// the UI thread. Members marked "every sport" are pure; the rest have the default noted.
class Activity : public ActivityInfo, public BallCreator {
public:
    ~Activity() override;

    // Identity (every sport). Texts are read from the text tree at each call.
    virtual QString id() const = 0;
    virtual QString displayName() const = 0; // activities.KEY.name
    virtual QString description() const = 0; // activities.KEY.description
    virtual IconGlyph icon() const = 0;
    virtual int64_t primaryColor() const = 0; // 0xAARRGGBB

    // Field (every sport, except fieldConstantsInfo: fieldConstants()).
    virtual std::shared_ptr<const FieldConstantsBase> fieldConstants() const = 0;
    std::shared_ptr<const FieldConstantsInfo> fieldConstantsInfo() const override;
    // A new renderer of the sport's field holding `configuration`.
    virtual std::unique_ptr<FieldRendererBase> createFieldRenderer(
        const FieldConfiguration& configuration) const = 0;
    FieldConfiguration createDefaultFieldConfiguration() const override = 0;
    virtual Perspective3DScene createPerspective3DScene(
        const FieldConfiguration& configuration) const = 0;

    // What can be placed (every sport, except supportsObjectType and positionCatalog).
    virtual std::vector<StrategyObjectType> supportedObjectTypes() const = 0;
    // True when `type` is in supportedObjectTypes().
    virtual bool supportsObjectType(StrategyObjectType type) const;
    // The sport's extra editable properties of objects of that kind; empty for the others.
    virtual std::vector<ObjectPropertyPtr> getObjectProperties(StrategyObjectType type) const = 0;
    // The creation tools of the editor's tool menu, in menu order.
    virtual std::vector<ActivityTool> getAvailableTools() const = 0;
    // Named playing positions; empty by default.
    virtual PositionCatalog positionCatalog() const;

    // Drawing. The caller has moved the origin to the object and turned it by the object's
    // rotation, so `center` is the origin; `radius` is the drawn radius in pixels and line widths
    // are multiples of `scale`.
    // Default: draws nothing.
    virtual void renderBallOnField(QPainter& canvas, const StrategyObject& ball, QPointF center,
        double radius, double scale) const;
    // Default: draws nothing.
    virtual void renderPlayerOnField(
        QPainter& canvas, const StrategyObject& player, double radius, double scale) const;
    // Default false: players get the standard disc.
    virtual bool usesCustomPlayerRendering() const;
    // True when the sport drew its ball in the perspective view; default false, nothing drawn.
    virtual bool renderBall3D(QPainter& canvas, const StrategyObject& ball,
        const Perspective3DBallContext& ballContext) const;
    // A custom icon replacing icon(); none by default.
    virtual IconViewPtr buildIconWidget(int64_t color, double size) const;

    // Sizes and heights.
    virtual std::vector<double> measurePresetsMeters() const; // default empty
    virtual double defaultGlobalObjectScale() const; // default 1.0
    virtual double objectSizeMultiplier(StrategyObjectType type) const; // default 1.0
    virtual double ballCarryElevation() const; // metres, default 0.99
    virtual double ballInAirElevation() const; // metres, default 1.5
    virtual double ballGroundElevation() const; // metres, default 0.0

    // The height of a ball in the perspective view from its per-frame state properties:
    // carry + (ground - carry) x g + a x inAir, with g from "onGroundProgress" (else 1 when
    // "onGround" is true) and a from "inAirProgress" (else 1 when "inAir" is true).
    double ballElevationFor(const JsonMap& stateProperties) const;
};

using ActivityPtr = std::shared_ptr<const Activity>;

// The icon rules every list, chip and chooser that shows a sport uses.
namespace ActivityIconColor {
// With L the relative luminance of primaryColor: on light, 0xDD000000 when L > 0.7; on dark,
// white when L < 0.3; otherwise primaryColor.
int64_t iconColor(const Activity& activity, Brightness brightness);
// The standard sRGB relative luminance of an ARGB colour (alpha ignored).
double relativeLuminance(int64_t argb);
} // namespace ActivityIconColor

namespace ActivityIconWidget {
// buildIconWidget when the sport gives one, else the glyph of icon() in that size and colour.
IconViewPtr iconWidget(const Activity& activity, int64_t color, double size);
// iconWidget in the colour iconColor gives for `brightness`.
IconViewPtr buildIcon(const Activity& activity, Brightness brightness, double size);
} // namespace ActivityIconWidget

} // namespace velmora
