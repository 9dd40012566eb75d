#pragma once

#include "presentation/painting/viewer_frame.h"

#include "data/models/json_map.h"
#include "data/models/strategy_object.h"
#include "data/models/timeline_frame.h"

#include <QMarginsF>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <vector>

namespace velmora {

struct PlaybackViewBox;

// The caller's options of study framing: the play's content bounds (canvas pixels), the
// output's insets covered by overlays, and a quarter turn for a portrait screen.
struct StudyFramingContext {
    std::optional<QRectF> contentBounds;
    QMarginsF safeInsets;
    bool turned = false;

    StudyFramingContext withInsets(QMarginsF insets) const;
    friend bool operator==(const StudyFramingContext& a, const StudyFramingContext& b);
};

// The camera of views in which a play is studied: the author's frame when there is one, else a
// frame derived from the saved viewport and the content, at a scale between the whole field's
// and three times that, inside the safe area.
namespace StudyFraming {
PlaybackViewBox resolve(
    QSizeF output, const StudyFramingContext& context, const JsonMap& metadata, QSizeF canvas);
ViewerFrame derivedFrame(
    const std::optional<QRectF>& contentBounds, const JsonMap& metadata, QSizeF canvas);
std::optional<QRectF> contentBounds(
    const std::vector<TimelineFrame>& frames, const StrategyObjectMap& objects, QSizeF canvas);
QRectF safeArea(QMarginsF insets, QSizeF output);
double turnFrom(double rotation);
QRectF rotateRect(const QRectF& rect, double angle);
} // namespace StudyFraming

} // namespace velmora
