#pragma once

#include "activities/core/activity.h"

namespace velmora {

struct CustomBallSpec;

// What badminton and table tennis share: the racket icon, the court object kinds, an indoor 3D
// scene around the field outline, a ball carried at 1 m, and a ball built from its own property
// description.
class RacketCourtActivity : public Activity {
public:
    IconGlyph icon() const final;
    std::vector<StrategyObjectType> supportedObjectTypes() const final;
    Perspective3DScene createPerspective3DScene(
        const FieldConfiguration& configuration) const final;
    double ballCarryElevation() const final;

protected:
    // The net, table and other structures standing on the court.
    virtual void addCourtStructures(
        Perspective3DScene& scene, const FieldConfiguration& configuration) const = 0;
    // A ball in `color` (or `fallback`), with an id from "<id>_ball" and the label at
    // "activities.<id>.ball", described by `description`.
    StrategyObject makeBall(
        std::optional<int64_t> color, int64_t fallback, const CustomBallSpec& description) const;
};

} // namespace velmora
