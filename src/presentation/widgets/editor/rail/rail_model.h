#pragma once

#include "activities/core/icon_glyph.h"
#include "activities/core/icon_view.h"

#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

namespace velmora {

class ActivityLookup;

// The widget-free part of the tool rail: its sizes, its entries and their texts, so the layout
// rules are tested without a window.

// The rail's sizes for a screen diagonal (below 900, 900 to under 1300, 1300 and up).
struct RailDimensions {
    double fontSize = 12;
    double iconSize = 16;
    double padding = 8;
    double sectionFontSize = 11;
    double spacing = 4;
    friend bool operator==(const RailDimensions&, const RailDimensions&) = default;
};
RailDimensions railDimensionsFor(QSizeF screen);

// One option of a category button, made from the activity's tool entry.
struct ToolOption {
    QString id;
    IconGlyph icon;
    QString label;
    std::optional<QString> category;
    IconViewPtr customIcon;
};

// One item of the Objects part of the rail: a plain tool, or a category button of two or more
// options. `key` names the tutorial target the item carries ("player_tool", "ball_tool",
// "grouped_tool", "zone_tool"), empty for none.
struct RailObjectItem {
    std::vector<ToolOption> options; // one for a plain tool
    bool isCategory = false;
    QString key;
};

// The object tools of `activityId` (none: "rugby"): plain entries first, then one item per
// category in the order of first appearance. Quick reaction keeps only the player, ball, arrow
// and line entries. An activity the lookup does not know gives the fixed fallback list, whose
// player and ball carry their keys only when `collapsed`.
std::vector<RailObjectItem> railObjectItems(const ActivityLookup& activities,
    const std::optional<QString>& activityId, bool isQuickReaction, bool collapsed);

// Name shown for a tool id where no label is given; an unknown id is shown as itself.
QString toolDisplayName(const QString& toolId);
// The keyboard letter of a tool, or nothing.
std::optional<QChar> toolShortcutLetter(const QString& toolId);
// The label (or the display name) followed by " (X)" when the tool has a letter.
QString toolTooltip(const QString& toolId, const std::optional<QString>& label = std::nullopt);

// Columns of a category popup of `optionCount` options: up to 3 in one row, 4 as 2 x 2, more
// in rows of 3.
int popupColumns(int optionCount);

// The option a category button shows: the current tool's, else the category's remembered one,
// else the first.
const ToolOption& displayedOption(const std::vector<ToolOption>& options,
    const QString& currentToolId, const std::optional<QString>& rememberedToolId);

} // namespace velmora
