#include "presentation/widgets/timeline/branch_label.h"

#include "core/text.h"
#include "i18n/locale_settings.h"
#include "i18n/translations.h"

namespace velmora {

QString branchLabel(const QString& branchId, const std::optional<QString>& name, bool compact)
{
    static const QString mainId = QStringLiteral("main");
    static const QString defaultMainName = QStringLiteral("Main Timeline");
    const bool named = name && !trimText(*name).isEmpty();
    if (branchId != mainId)
        return named ? *name : branchId;
    if (named && *name != defaultMainName)
        return *name;
    if (compact)
        return mainId;
    return i18n::LocaleSettings::instance()
        .translations()[QStringLiteral("timeline.mainTimeline")]
        .toText();
}

} // namespace velmora
