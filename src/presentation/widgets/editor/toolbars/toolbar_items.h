#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace velmora {

// What the editor's toolbars show, as item names: "delete", "divider", "undo", "redo", "color",
// "stroke_width", "paths", "grid", "curves", "areas", "save_status", "exit_presentation",
// "zoom_presets".
struct ToolbarInputs {
    bool hasSelection = false;
    QString tool = QStringLiteral("select");
    // The play's activity; rugby when absent or unknown.
    std::optional<QString> activityId;
    double windowWidth = 1280;
    bool presentationMode = false;
};

// The tool is one the activity offers (rugby's tools for an absent or unknown activity).
bool isDrawingTool(const QString& toolId, const std::optional<QString>& activityId);
// "draw", "arrow", or a tool of the activity.
bool showsColorControl(const QString& toolId, const std::optional<QString>& activityId);
bool showsStrokeWidthControl(const QString& toolId);

std::vector<QString> editToolbarItems(const ToolbarInputs& inputs);
std::vector<QString> viewControlsToolbarItems(const ToolbarInputs& inputs);

// The stroke width as its button shows it: the whole-number part and "px".
QString strokeWidthLabel(double width);

// Whether a toolbar shows its start and end fade at `offset` of `maxOffset`.
struct ToolbarFades {
    bool left = false;
    bool right = false;
    friend bool operator==(const ToolbarFades&, const ToolbarFades&) = default;
};
ToolbarFades toolbarFadesFor(double offset, double maxOffset);

// The nine palette colours, in order (0xAARRGGBB).
const std::vector<int64_t>& drawingPalette();
// "#RRGGBB" of a colour, upper-case, alpha dropped.
QString paletteHexName(int64_t argb);

} // namespace velmora
