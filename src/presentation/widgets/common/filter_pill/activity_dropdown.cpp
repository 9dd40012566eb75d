/*
 * Supplies the two activity pills with their entries and leaves selection to the filter pill base
 * classes. Both take names from the activity registry when they are built, but their icons are
 * painters that look the activity up again on each paint. The static choices() functions run
 * before the base class is constructed, so they cannot depend on the pill itself.
 */
#include "presentation/widgets/common/filter_pill/activity_dropdown.h"

#include "activities/core/activity.h"
#include "activities/core/activity_registry.h"
#include "i18n/error_texts.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/foundation/icon_glyphs.h"

#include <QPainter>

namespace velmora {

FilterIcon activityFilterIcon(const QString& activityId)
{
    // Captures the id rather than the activity, and reads theme and registry while painting. A
    // changed brightness therefore shows at the next repaint, and an id the registry does not know
    // draws nothing.
    return [activityId](QPainter& painter, const QRectF& square) {
        const auto activity = ActivityRegistry::instance().tryGet(activityId);
        if (!activity)
            return;
        const IconViewPtr icon = ActivityIconWidget::buildIcon(
            *activity, currentTheme().scheme.brightness, square.height());
        if (!icon)
            return;
        painter.save();
        // The icon is given no position, so the painter's origin is moved to the square's corner
        // and restored for whatever is drawn next.
        painter.translate(square.topLeft());
        icon->paint(painter, IconContext { currentTheme().scheme.brightness });
        painter.restore();
    };
}

std::vector<FilterChoice<QString>> ActivityMultiSelectDropdown::choices()
{
    std::vector<FilterChoice<QString>> entries;
    for (const auto& activity : ActivityRegistry::instance().getAllActivities())
        entries.push_back(
            { activity->id(), activity->displayName(), activityFilterIcon(activity->id()), {} });
    return entries;
}

ActivityMultiSelectDropdown::ActivityMultiSelectDropdown(std::vector<QString> selected,
    std::function<void(const std::vector<QString>&)> onChanged, QWidget* parent)
    : MultiFilterPill<QString>(choices(), std::move(selected), std::move(onChanged),
        i18n::currentText(QStringLiteral("strategies.allActivities")),
        glyphFilterIcon(ShellIcons::sports), parent)
{
    setObjectName(QStringLiteral("ActivityMultiSelectDropdown"));
}

std::vector<FilterChoice<QString>> ActivitySingleSelectDropdown::choices(
    const std::vector<QString>& activityIds,
    const std::function<std::optional<QString>(const QString&)>& detailFor)
{
    std::vector<FilterChoice<QString>> entries;
    for (const QString& id : activityIds) {
        const auto activity = ActivityRegistry::instance().tryGet(id);
        // Unknown ids are left out, so the list can be shorter than `activityIds`, or empty.
        if (!activity)
            continue;
        entries.push_back({ id, activity->displayName(), activityFilterIcon(id),
            detailFor ? detailFor(id) : std::nullopt });
    }
    return entries;
}

ActivitySingleSelectDropdown::ActivitySingleSelectDropdown(QString value,
    const std::vector<QString>& activityIds, std::function<void(const QString&)> onChanged,
    std::function<std::optional<QString>(const QString&)> detailFor, QWidget* parent)
    : FilterPill<QString>(
        choices(activityIds, detailFor), std::move(value),
        [onChanged](const std::optional<QString>& picked) {
            // The base class may report no choice; that is dropped here, so `onChanged` only ever
            // receives an actual id.
            if (onChanged && picked)
                onChanged(*picked);
        },
        false, parent)
{
    setObjectName(QStringLiteral("ActivitySingleSelectDropdown"));
}

} // namespace velmora
