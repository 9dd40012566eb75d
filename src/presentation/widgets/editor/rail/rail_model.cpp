/*
 * Works out what the tool rail shows, without any widgets: its sizes, its object entries, their
 * names and shortcut letters, and the shape of a category popup. railObjectItems turns an
 * activity's tools into plain and category items, and displayedOption then chooses the option a
 * category button shows. The functions keep no state apart from constant tables, so the current
 * and remembered tools are passed in by the caller.
 */
#include "presentation/widgets/editor/rail/rail_model.h"

#include "activities/core/activity.h"
#include "activities/core/activity_lookup.h"
#include "activities/core/activity_texts.h"

#include "i18n/error_texts.h"

#include <QtMath>

#include <algorithm>

namespace velmora {

RailDimensions railDimensionsFor(QSizeF screen)
{
    const double diagonal
        = std::sqrt(screen.width() * screen.width() + screen.height() * screen.height());
    // A 1280 x 720 screen has a diagonal of about 1469 and gets the large set; 1024 x 768 gives
    // exactly 1280 and gets the middle one. The braces fill RailDimensions by position, so
    // reordering its members would silently mix up the sizes.
    if (diagonal >= 1300)
        return { 14, 18, 12, 13, 8 };
    if (diagonal >= 900)
        return { 12, 16, 8, 11, 5 };
    return { 12, 16, 8, 11, 4 };
}

namespace {

ToolOption optionOf(const ActivityTool& tool)
{
    return { tool.id(), tool.icon(), tool.label(), tool.category(), tool.customIcon() };
}

RailObjectItem plainItem(ToolOption option, QString key = {})
{
    return { { std::move(option) }, false, std::move(key) };
}

QString keyOfPlain(const QString& id)
{
    if (id == u"player")
        return QStringLiteral("player_tool");
    if (id == u"ball")
        return QStringLiteral("ball_tool");
    return {};
}

std::vector<RailObjectItem> fallbackItems(bool collapsed)
{
    const auto option = [](const char* id, IconGlyph icon, const char* labelKey) {
        return ToolOption { QString::fromLatin1(id), std::move(icon),
            activityText(QStringLiteral("activities.tools.") + QString::fromLatin1(labelKey)),
            std::nullopt, nullptr };
    };
    // The label key isn't always the id: "annotation" is labelled by "text" and "area" by
    // "areaHighlight".
    std::vector<RailObjectItem> items {
        plainItem(option("player", MaterialIcons::person(), "player")),
        plainItem(option("ball", MaterialIcons::sportsRugby(), "ball")),
        plainItem(option("cone", MaterialIcons::traffic(), "cone")),
        plainItem(option("annotation", MaterialIcons::textFields(), "text")),
        plainItem(option("area", MaterialIcons::cropSquare(), "areaHighlight")),
        plainItem(option("polygon", MaterialIcons::pentagonOutlined(), "polygon")),
    };
    if (collapsed) {
        // Relies on player and ball being the first two entries above.
        items[0].key = keyOfPlain(items[0].options.front().id);
        items[1].key = keyOfPlain(items[1].options.front().id);
    }
    return items;
}

} // namespace

std::vector<RailObjectItem> railObjectItems(const ActivityLookup& activities,
    const std::optional<QString>& activityId, bool isQuickReaction, bool collapsed)
{
    const auto activity = activities.tryGet(activityId.value_or(QStringLiteral("rugby")));
    if (!activity)
        return fallbackItems(collapsed);

    std::vector<RailObjectItem> plain;
    // A list of pairs, not a map, so that categories keep the order in which the tools first name
    // them.
    std::vector<std::pair<QString, std::vector<ToolOption>>> categories;
    for (const ActivityTool& tool : activity->getAvailableTools()) {
        // Filtering comes before grouping, so a category can shrink to a single option here and
        // end up as a plain item below.
        if (isQuickReaction) {
            const QString& id = tool.id();
            if (id != u"player" && id != u"ball" && id != u"arrow" && id != u"line")
                continue;
        }
        if (!tool.category()) {
            plain.push_back(plainItem(optionOf(tool), keyOfPlain(tool.id())));
            continue;
        }
        auto group = std::find_if(categories.begin(), categories.end(),
            [&](const auto& entry) { return entry.first == *tool.category(); });
        // The insert may move the list's storage, so `group` is set to the iterator it returns.
        if (group == categories.end())
            group = categories.insert(categories.end(), { *tool.category(), {} });
        group->second.push_back(optionOf(tool));
    }

    std::vector<RailObjectItem> items = std::move(plain);
    bool firstCategory = true;
    for (auto& [category, options] : categories) {
        // A category with one option becomes a plain item without a key, and doesn't count as the
        // first category. With groups of 1, 3 and 2 options, the last being "annotation", the keys
        // are none, "grouped_tool" and "zone_tool". If "annotation" is the first group with
        // several options, it gets "grouped_tool" instead.
        if (options.size() == 1) {
            items.push_back(plainItem(std::move(options.front())));
            continue;
        }
        QString key;
        if (firstCategory)
            key = QStringLiteral("grouped_tool");
        else if (category == u"annotation")
            key = QStringLiteral("zone_tool");
        firstCategory = false;
        items.push_back({ std::move(options), true, std::move(key) });
    }
    return items;
}

QString toolDisplayName(const QString& toolId)
{
    // The table holds text keys, not texts, so the name is looked up again on each call.
    static const std::pair<const char*, const char*> names[] = {
        { "select", "fieldEditor.lateralMenu.selectTool" },
        { "multi_select", "fieldEditor.lateralMenu.multiSelect" },
        { "draw", "fieldEditor.lateralMenu.draw" },
        { "clear_drawings", "fieldEditor.lateralMenu.clearTool" },
        { "player", "activities.tools.player" },
        { "ball", "activities.tools.ball" },
        { "cone", "activities.tools.cone" },
        { "annotation", "activities.tools.text" },
        { "area", "activities.tools.areaHighlight" },
        { "polygon", "activities.tools.polygon" },
        { "lining", "activities.tools.lining" },
        { "measure", "activities.tools.measure" },
        { "measureRadius", "activities.tools.measureRadius" },
        { "arrow", "activities.tools.arrow" },
        { "triangleCone", "activities.tools.triangleCone" },
        { "crossMark", "activities.tools.crossMark" },
        { "marker", "activities.tools.marker" },
    };
    for (const auto& [id, key] : names) {
        if (toolId == QLatin1String(id))
            return i18n::currentText(QString::fromLatin1(key));
    }
    return toolId;
}

std::optional<QChar> toolShortcutLetter(const QString& toolId)
{
    // No letter appears twice, so a new entry needs a free one; "polygon" has G, as P belongs to
    // "player".
    static const std::pair<const char*, char> letters[]
        = { { "select", 'S' }, { "multi_select", 'M' }, { "player", 'P' }, { "ball", 'B' },
              { "cone", 'C' }, { "annotation", 'T' }, { "area", 'A' }, { "polygon", 'G' },
              { "lining", 'L' }, { "measure", 'E' }, { "draw", 'D' }, { "arrow", 'R' } };
    for (const auto& [id, letter] : letters) {
        if (toolId == QLatin1String(id))
            return QChar::fromLatin1(letter);
    }
    return std::nullopt;
}

QString toolTooltip(const QString& toolId, const std::optional<QString>& label)
{
    // A label that is given but empty still counts as a label. "player" labelled "Player" gives
    // "Player (P)", while "marker" has no letter and gets no suffix.
    QString text = label ? *label : toolDisplayName(toolId);
    if (const auto letter = toolShortcutLetter(toolId))
        text += QStringLiteral(" (") + *letter + QLatin1Char(')');
    return text;
}

int popupColumns(int optionCount)
{
    if (optionCount <= 3)
        return std::max(optionCount, 1);
    return optionCount == 4 ? 2 : 3;
}

const ToolOption& displayedOption(const std::vector<ToolOption>& options,
    const QString& currentToolId, const std::optional<QString>& rememberedToolId)
{
    // The result refers into `options`, which must not be empty and must outlive the reference.
    for (const ToolOption& option : options) {
        if (option.id == currentToolId)
            return option;
    }
    // The remembered tool counts only if the first option has a category, and an id that is no
    // longer among the options falls through to the first one.
    if (options.front().category && rememberedToolId) {
        for (const ToolOption& option : options) {
            if (option.id == *rememberedToolId)
                return option;
        }
    }
    return options.front();
}

} // namespace velmora
