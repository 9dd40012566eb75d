/*
 * Restores how a play looks when the editor opens it: object scale, zoom, pan and rotation, read
 * from the play's metadata. applyStoredView() settles the zoom before the pan, because a pan
 * stored in field coordinates becomes pixels only at a known scale. The zoom comes from the stored
 * visible extent if that can be computed, else from the plain stored zoom. View values that are
 * missing, non-numeric or not finite count as not stored. Beside this stand a test on a play's
 * JSON for starting content and the measurements used to fit the field.
 */
#include "presentation/screens/editor/view_restore.h"

#include "presentation/field_editor/field_renderer_value.h"

#include "domain/editor/coordinate_system.h"
#include "domain/editor/transform_manager.h"

#include "activities/core/activity.h"
#include "activities/core/activity_registry.h"
#include "activities/core/field_renderer_base.h"

#include "core/numbers.h"
#include "core/platform_errors.h"

#include <cmath>
#include <numbers>

namespace velmora {

namespace {

std::optional<double> number(const Json& metadata, const char* key)
{
    const auto it = metadata.find(key);
    if (it == metadata.end() || !it->is_number())
        return std::nullopt;
    const double value = it->get<double>();
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

double activityDefaultScale(const QString& activityId)
{
    const auto activity = ActivityRegistry::instance().tryGet(activityId);
    return activity ? activity->defaultGlobalObjectScale() : 1.0;
}

} // namespace

double restoredObjectScale(const Strategy& play, bool createNew)
{
    if (createNew)
        return activityDefaultScale(play.activityId());
    const Json& metadata = play.metadata().json();
    const auto it = metadata.find("global_object_scale");
    if (it == metadata.end() || it->is_null())
        return activityDefaultScale(play.activityId());
    // An integer is refused too: a stored 1 throws, while 1.0 passes. Null does not get here,
    // since it was treated as absent above.
    if (!it->is_number_float())
        throw FormatError(QStringLiteral("global_object_scale is not a floating-point number"));
    const double value = it->get<double>();
    // A value outside the range is replaced, not clamped: 1.5 gives the activity's default, not
    // 1.0.
    if (value >= 0.1 && value <= 1.0)
        return value;
    return activityDefaultScale(play.activityId());
}

std::optional<double> zoomForVisibleExtent(const FieldConfiguration& field,
    std::optional<double> widthFraction, std::optional<double> heightFraction, bool hasViewOffset,
    const ViewRestoreContext& context)
{
    // Written as !(x > 0) so that a NaN fraction is turned away together with zero and negative
    // ones.
    if (!widthFraction || !heightFraction || !(*widthFraction > 0) || !(*heightFraction > 0))
        return std::nullopt;
    // With a stored offset the extent is measured against the area clear of the chrome, otherwise
    // against the whole canvas.
    QSizeF available;
    if (hasViewOffset)
        available = context.viewport ? context.viewport->clear().size()
                                     : context.chromeVisibleSize.value_or(context.screenSize);
    else
        available = context.viewport ? context.viewport->size : context.screenSize;
    if (available.isEmpty())
        return std::nullopt;
    // A width fraction of 0.5 on a 1000 px base canvas with 800 px available gives 800 / 500 =
    // 1.6. If the height gives 1.2, the smaller 1.2 wins, so that the stored extent fits on both
    // axes.
    const double byWidth = available.width() / (*widthFraction * field.baseCanvasWidth());
    const double byHeight
        = available.height() / (*heightFraction * field.width() * field.pixelsPerMeter());
    const double zoom = std::min(byWidth, byHeight);
    if (!std::isfinite(zoom))
        return std::nullopt;
    return zoom;
}

double restoredRotationDegrees(double radians)
{
    // The Euclidean remainder keeps negative angles in range: -pi/2 is -90 degrees and becomes
    // 270. A slight turn back of -10 degrees becomes 350 and therefore opens as 0.
    const double degrees = euclideanMod(radians * 180.0 / std::numbers::pi, 360.0);
    return degrees >= 315.0 ? 0.0 : degrees;
}

void applyStoredView(
    const Strategy& play, TransformManagerComponent& manager, const ViewRestoreContext& context)
{
    const Json& metadata = play.metadata().json();
    const auto widthFraction = number(metadata, "viewport_view_width");
    const auto heightFraction = number(metadata, "viewport_view_height");
    // Presence alone counts here; the offset's value is not read.
    const bool hasOffset = metadata.contains("viewport_view_offset_x");
    const auto storedZoom = number(metadata, "viewport_zoom");
    const auto rotation = number(metadata, "viewport_rotation");

    std::optional<double> zoom = zoomForVisibleExtent(
        play.fieldConfiguration(), widthFraction, heightFraction, hasOffset, context);
    if (!zoom)
        zoom = storedZoom;
    std::optional<double> applied;
    if (zoom && *zoom > 0) {
        manager.setZoomLevel(*zoom);
        // Read back from the manager so that the pan below is converted at the scale it holds,
        // which need not be the one requested.
        applied = manager.state().scale;
    }

    const auto normalizedX = number(metadata, "viewport_pan_normalized_x");
    const auto normalizedY = number(metadata, "viewport_pan_normalized_y");
    const auto pixelX = number(metadata, "viewport_pan_x");
    const auto pixelY = number(metadata, "viewport_pan_y");
    // The normalized pair wins over the pixel pair, and a pair with one half missing counts as not
    // stored.
    if (normalizedX && normalizedY) {
        const CoordinateSystemComponent system(play.fieldConfiguration(), context.screenSize);
        const double at = applied.value_or(zoom.value_or(1.0));
        manager.setPanOffset(system.fieldNormalizedToPanOffset({ *normalizedX, *normalizedY }, at));
    } else if (pixelX && pixelY) {
        // Both axes are checked against the screen width: at 1000 px, an offset of 3000 or more on
        // either axis drops the whole pan to zero.
        const double limit = 3.0 * context.screenSize.width();
        const bool inside = std::abs(*pixelX) < limit && std::abs(*pixelY) < limit;
        manager.setPanOffset(inside ? QPointF(*pixelX, *pixelY) : QPointF());
    } else if (!zoom && !rotation) {
        if (context.fitField)
            context.fitField();
        else
            manager.fitFieldToScreen();
    }
    if (rotation)
        manager.setRotation(restoredRotationDegrees(*rotation), false);
    // Comes last, so an exception in any step above leaves the view unmarked.
    manager.markViewportRestored();
}

bool isUntouchedNewPlay(const Json& map)
{
    if (!map.is_object())
        return false;
    // Objects may be a JSON object or an array; either one with content means the play was worked
    // on. A missing key passes, as it does for frames below.
    const auto objects = map.find("objects");
    if (objects != map.end() && objects->is_object() && !objects->empty())
        return false;
    if (objects != map.end() && objects->is_array() && !objects->empty())
        return false;
    const auto frames = map.find("frames");
    if (frames != map.end() && frames->is_array() && frames->size() > 1)
        return false;
    const auto name = map.find("name");
    return name != map.end() && name->is_string() && name->get<std::string>() == "New Strategy";
}

FieldFitParams fieldFitParams(state::ProviderContainer& container)
{
    FieldFitParams fit;
    const auto viewport = container.read(currentEditorViewportProvider);
    const QSizeF size = viewport ? viewport->size : QSizeF(800, 600);
    const EdgeInsets chrome = viewport ? viewport->chrome : EdgeInsets {};
    fit.areaSize = QSizeF(std::max(0.0, size.width() - chrome.horizontal()),
        std::max(0.0, size.height() - chrome.vertical()));
    // Half the difference of opposite insets: 200 on the left and 0 on the right move the centre
    // 100 to the right.
    fit.centreOffset
        = QPointF((chrome.left - chrome.right) / 2.0, (chrome.top - chrome.bottom) / 2.0);
    // The field is fitted as it is drawn: with its surround, run-off or in-goal areas, which lie
    // outside the playing area the coordinate system measures.
    try {
        // If reading the renderer throws, canvasSize stays empty and the size and offset computed
        // above are still returned.
        if (const auto drawing = container.read(editorFieldRendererProvider);
            drawing && drawing->renderer())
            fit.canvasSize = drawing->renderer()->getRenderCanvasSize();
    } catch (...) {
    }
    return fit;
}

} // namespace velmora
