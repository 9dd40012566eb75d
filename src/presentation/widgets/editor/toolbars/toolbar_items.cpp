/*
 * Decides which items the editor's two toolbars hold, and in what order, from a plain snapshot of
 * the editor's state. Both lists ask the same two predicates whether the colour and stroke width
 * controls belong to the current tool, and the colour predicate in turn looks the tool up in the
 * activity's tool ids. The remaining functions turn stroke widths, scroll offsets and colours into
 * what the toolbars show.
 */
#include "presentation/widgets/editor/toolbars/toolbar_items.h"

#include "activities/core/activity.h"
#include "activities/core/activity_registry.h"
#include "activities/core/activity_tool.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace velmora {

namespace {

std::shared_ptr<const Activity> currentActivity(const std::optional<QString>& activityId)
{
    const ActivityRegistry& registry = ActivityRegistry::instance();
    // `value_or` covers an absent id, the second lookup an unknown one. The result can still be
    // null, which callers must check.
    if (auto activity = registry.tryGet(activityId.value_or(QStringLiteral("rugby"))))
        return activity;
    return registry.tryGet(u"rugby");
}

// The ids of an activity's tools. Its list is fixed, but each call builds every tool with its
// label: the toolbar asks at every fill, so the ids are kept per activity (held here, so that
// no other activity can take its address).
const std::vector<QString>& toolIdsOf(const std::shared_ptr<const Activity>& activity)
{
    // One list per thread, so no lock is needed. Activities are matched by pointer, not by id.
    // Adding an entry can move the others, so a returned reference holds only until the next call
    // that adds one.
    thread_local std::vector<std::pair<std::shared_ptr<const Activity>, std::vector<QString>>>
        known;
    for (const auto& [held, ids] : known) {
        if (held == activity)
            return ids;
    }
    std::vector<QString> ids;
    for (const ActivityTool& tool : activity->getAvailableTools())
        ids.push_back(tool.id());
    return known.emplace_back(activity, std::move(ids)).second;
}

} // namespace

bool isDrawingTool(const QString& toolId, const std::optional<QString>& activityId)
{
    const auto activity = currentActivity(activityId);
    if (!activity)
        return false;
    const std::vector<QString>& ids = toolIdsOf(activity);
    return std::find(ids.begin(), ids.end(), toolId) != ids.end();
}

bool showsStrokeWidthControl(const QString& toolId)
{
    return toolId == QStringLiteral("draw") || toolId == QStringLiteral("arrow");
}

bool showsColorControl(const QString& toolId, const std::optional<QString>& activityId)
{
    return showsStrokeWidthControl(toolId) || isDrawingTool(toolId, activityId);
}

std::vector<QString> editToolbarItems(const ToolbarInputs& in)
{
    std::vector<QString> out;
    const auto add = [&out](const char* name) { out.push_back(QString::fromLatin1(name)); };
    if (in.hasSelection) {
        add("delete");
        add("divider");
    }
    add("undo");
    add("redo");
    if (showsColorControl(in.tool, in.activityId)) {
        add("divider");
        add("color");
    }
    // Tools with a stroke width also pass `showsColorControl`, so this item follows "color" in the
    // same group.
    if (showsStrokeWidthControl(in.tool))
        add("stroke_width");
    add("divider");
    add("paths");
    add("grid");
    add("curves");
    add("areas");
    if (in.windowWidth >= 600) {
        add("divider");
        add("save_status");
    }
    return out;
}

std::vector<QString> viewControlsToolbarItems(const ToolbarInputs& in)
{
    std::vector<QString> out;
    const auto add = [&out](const char* name) { out.push_back(QString::fromLatin1(name)); };
    if (in.presentationMode) {
        add("exit_presentation");
        add("divider");
    }
    if (showsColorControl(in.tool, in.activityId)) {
        add("color");
        if (showsStrokeWidthControl(in.tool))
            add("stroke_width");
        add("divider");
    }
    add("paths");
    add("grid");
    add("curves");
    add("zoom_presets");
    return out;
}

QString strokeWidthLabel(double width)
{
    return QString::number(static_cast<int64_t>(std::trunc(width))) + QStringLiteral("px");
}

ToolbarFades toolbarFadesFor(double offset, double maxOffset)
{
    // Both comparisons are strict. With a maximum of 100 the left fade shows above 5 and the right
    // one below 95; at offset 0 of 0 neither shows.
    return { offset > 5.0, offset < maxOffset - 5.0 };
}

const std::vector<int64_t>& drawingPalette()
{
    // The toolkit's standard purple is 0xFF9C27B0.
    static const std::vector<int64_t> palette = { 0xFFFF0000, 0xFF2196F3, 0xFF4CAF50, 0xFFFFEB3B,
        0xFFFF9800, 0xFF9C27B0, 0xFF795548, 0xFF000000, 0xFFFFFFFF };
    return palette;
}

QString paletteHexName(int64_t argb)
{
    // The mask drops the alpha, and the padding restores leading zeros: 0xFF000000 becomes "0",
    // then "#000000".
    return QStringLiteral("#")
        + QString::number(argb & 0xFFFFFF, 16).rightJustified(6, QLatin1Char('0')).toUpper();
}

} // namespace velmora
