/*
 * Turns position codes and text key paths into entries whose names are looked up when asked for,
 * and offers a whole catalogue of them as one dropdown property.
 */
#include "activities/core/player_position.h"

#include "activities/core/activity_texts.h"

namespace velmora {

PlayerPosition PlayerPosition::fromKeys(QString code, QString labelKeyPath, QString groupKeyPath)
{
    return PlayerPosition { std::move(code),
        [key = std::move(labelKeyPath)] { return activityText(key); },
        [key = std::move(groupKeyPath)] { return activityText(key); } };
}

QString positionGroupKey(QStringView group)
{
    return QStringLiteral("activities.positionGroups.") + group.toString();
}

ObjectPropertyPtr positionDropdown(const PositionCatalog& catalog, QString separator)
{
    QStringList options { QString() };
    for (const PlayerPosition& position : catalog)
        options << position.code;
    // The label function holds its own copies of the catalogue and the separator, so it does not
    // depend on the caller's catalogue staying alive. If two entries share a code, the first one
    // supplies the name.
    auto label = [catalog, separator = std::move(separator)](const QString& value) -> QString {
        if (value.isEmpty())
            return activityText(u"activities.positionNone");
        for (const PlayerPosition& position : catalog)
            if (position.code == value)
                return value + separator + position.label();
        return value;
    };
    return ObjectProperty::dropdown(QStringLiteral("positionCode"),
        activityText(u"activities.properties.position"), std::move(options), QString(),
        std::move(label));
}

} // namespace velmora
