#include "presentation/widgets/browser/browser_selection.h"

namespace velmora {

namespace {

const std::shared_ptr<const BrowserIdSet>& emptyIds()
{
    static const auto empty = std::make_shared<const BrowserIdSet>();
    return empty;
}

} // namespace

BrowserSelection::BrowserSelection()
    : m_ids(emptyIds())
{
}

BrowserSelection::BrowserSelection(BrowserIdSet ids)
    : m_ids(ids.isEmpty() ? emptyIds() : std::make_shared<const BrowserIdSet>(std::move(ids)))
{
}

BrowserSelection BrowserSelection::toggle(const QString& id) const
{
    BrowserIdSet next = *m_ids;
    if (!next.erase(id))
        next.insert(id);
    return BrowserSelection(std::move(next));
}

BrowserIdSet BrowserSelection::batchFor(const QString& id) const
{
    if (m_ids->contains(id))
        return *m_ids;
    return BrowserIdSet { id };
}

bool BrowserSelection::isCarriedBy(const QString& id, const std::optional<QString>& draggedId) const
{
    return draggedId && *draggedId != id && m_ids->contains(*draggedId) && m_ids->contains(id);
}

} // namespace velmora
