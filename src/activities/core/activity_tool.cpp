/*
 * Builds the entries of the tool menu. The shared tools go through common(), which adds the key
 * prefix "activities.tools.", while ballTool and tacklingBagTool take a complete key path from the
 * caller. Labels are resolved as a tool is built and then stored, so a tool kept across a language
 * change still shows its old text until the list is built again.
 */
#include "activities/core/activity_tool.h"

#include "activities/core/activity_texts.h"

#include <QHashFunctions>

namespace velmora {

ActivityTool ActivityTool::standard(
    QString id, IconGlyph icon, QString label, std::optional<QString> category)
{
    ActivityTool tool;
    tool.m_id = std::move(id);
    tool.m_icon = std::move(icon);
    tool.m_label = std::move(label);
    tool.m_category = std::move(category);
    return tool;
}

ActivityTool ActivityTool::custom(QString id, IconGlyph icon, QString label, IconViewPtr customIcon,
    std::optional<QString> category)
{
    // Starts from a standard tool, so icon() is filled as well and remains available beside the
    // custom view.
    ActivityTool tool
        = standard(std::move(id), std::move(icon), std::move(label), std::move(category));
    tool.m_customIcon = std::move(customIcon);
    return tool;
}

std::size_t ActivityTool::hash() const
{
    // Hashes the id alone because equality compares the id alone; mixing in the label or category
    // would give equal tools different hashes.
    return qHash(m_id);
}

QString ActivityTool::toString() const
{
    // The three texts go in with one arg() call, so a label that itself contains something like
    // "%3" is not taken for a placeholder.
    return QStringLiteral("ActivityTool(id: %1, label: %2, enabled: %3)")
        .arg(m_id, m_label, m_enabled ? QStringLiteral("true") : QStringLiteral("false"));
}

namespace {

// A null category becomes an absent one. For example, "player" with no category reads its label
// from "activities.tools.player" and belongs to no group.
ActivityTool common(
    const char* id, IconGlyph icon, const char* labelKey, const char* category = nullptr)
{
    return ActivityTool::standard(QString::fromLatin1(id), std::move(icon),
        activityText(QStringLiteral("activities.tools.") + QString::fromLatin1(labelKey)),
        category ? std::optional<QString>(QString::fromLatin1(category)) : std::nullopt);
}

} // namespace

namespace CommonTools {
ActivityTool player()
{
    return common("player", MaterialIcons::person(), "player");
}
ActivityTool cone()
{
    return common("cone", MaterialIcons::traffic(), "cone", "marker");
}
ActivityTool triangleCone()
{
    return common("triangleCone", MaterialIcons::changeHistory(), "triangleCone", "marker");
}
ActivityTool crossMark()
{
    return common("crossMark", MaterialIcons::add(), "crossMark", "marker");
}
ActivityTool annotation()
{
    // The label key differs from the id here: the tool "annotation" reads "activities.tools.text".
    return common("annotation", MaterialIcons::textFields(), "text", "annotation");
}
ActivityTool areaHighlight()
{
    return common("area", MaterialIcons::cropSquare(), "areaHighlight", "annotation");
}
ActivityTool polygon()
{
    return common("polygon", MaterialIcons::pentagonOutlined(), "polygon", "annotation");
}
ActivityTool lining()
{
    return common("lining", MaterialIcons::horizontalRule(), "lining", "annotation");
}
ActivityTool measure()
{
    return common("measure", MaterialIcons::straighten(), "measure", "measure");
}
ActivityTool measureRadius()
{
    return common("measureRadius", MaterialIcons::radar(), "measureRadius", "measure");
}
} // namespace CommonTools

ActivityTool ballTool(IconGlyph icon, QStringView labelKeyPath)
{
    return ActivityTool::standard(
        QStringLiteral("ball"), std::move(icon), activityText(labelKeyPath));
}

ActivityTool tacklingBagTool(QStringView labelKeyPath)
{
    // One shared view: the icon is stateless and never repaints.
    static const IconViewPtr cylinder = std::make_shared<const CylinderIcon>(18.0);
    // Only the view is shared between calls; the label is read again each time.
    return ActivityTool::custom(QStringLiteral("tacklingBag"), MaterialIcons::sports(),
        activityText(labelKeyPath), cylinder, QStringLiteral("marker"));
}

} // namespace velmora
