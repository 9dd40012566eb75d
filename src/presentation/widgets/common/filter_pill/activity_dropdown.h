#pragma once

#include "presentation/widgets/common/filter_pill/filter_pill.h"

#include <functional>

namespace velmora {

// The icon of an activity in the colour that suits the current theme's brightness.
FilterIcon activityFilterIcon(const QString& activityId);

// The activity filter of the library and the community feed: every registered activity in
// registration order; the empty set is "All Activities".
class ActivityMultiSelectDropdown : public MultiFilterPill<QString> {
public:
    ActivityMultiSelectDropdown(std::vector<QString> selected,
        std::function<void(const std::vector<QString>&)> onChanged, QWidget* parent = nullptr);
    static std::vector<FilterChoice<QString>> choices();
};

// The sport pill of the drill library: one entry per id of `activityIds` the registry knows, in
// the given order, each with the detail `detailFor` gives; never highlighted.
class ActivitySingleSelectDropdown : public FilterPill<QString> {
public:
    ActivitySingleSelectDropdown(QString value, const std::vector<QString>& activityIds,
        std::function<void(const QString&)> onChanged,
        std::function<std::optional<QString>(const QString&)> detailFor, QWidget* parent = nullptr);
    static std::vector<FilterChoice<QString>> choices(const std::vector<QString>& activityIds,
        const std::function<std::optional<QString>(const QString&)>& detailFor);
};

} // namespace velmora
