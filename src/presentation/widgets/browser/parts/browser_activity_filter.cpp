#include "presentation/widgets/browser/parts/browser_activity_filter.h"

#include "presentation/widgets/browser/browser_choices.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/common/filter_pill/activity_dropdown.h"

#include <QHBoxLayout>

namespace velmora {

BrowserActivityFilterChip::BrowserActivityFilterChip(state::ProviderContainer& container,
    std::function<void(BrowserIdSet)> onChanged, QWidget* parent)
    : HolderWidget(container, parent)
{
    setObjectName(QStringLiteral("activityFilter"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_pill = new ActivityMultiSelectDropdown(
        {},
        [onChanged = std::move(onChanged)](const std::vector<QString>& chosen) {
            BrowserIdSet ids;
            for (const QString& id : chosen)
                ids.insert(id);
            if (onChanged)
                onChanged(std::move(ids));
        },
        this);
    m_pill->setToolTip(browserText("strategies.activityFilterTitle"));
    row->addWidget(m_pill, 0, Qt::AlignLeft | Qt::AlignVCenter);
    rebuild();
}

void BrowserActivityFilterChip::rebuild()
{
    clearWatches();
    m_pill->setSelected(watch(strategyBrowserActivityFilterProvider).elements());
}

} // namespace velmora
