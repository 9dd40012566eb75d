/*
 * Resolves text key paths through a replaceable source held in a local static. An installed source
 * answers alone: when it finds nothing, the translation lookup is not tried and the key path
 * itself is returned.
 */
#include "activities/core/activity_texts.h"

#include "i18n/locale_settings.h"

namespace velmora {

namespace {

ActivityTextSource& textSource()
{
    static ActivityTextSource source;
    return source;
}

} // namespace

QString activityText(QStringView keyPath)
{
    const ActivityTextSource& source = textSource();
    std::optional<QString> text = source ? source(keyPath) : i18n::translationOrNull(keyPath);
    return text ? *text : keyPath.toString();
}

void setActivityTextSource(ActivityTextSource source)
{
    textSource() = std::move(source);
}

QString activityTextKey(QStringView activityId)
{
    if (activityId == u"synchronized_swimming")
        return QStringLiteral("syncSwimming");
    return activityId.toString();
}

} // namespace velmora
