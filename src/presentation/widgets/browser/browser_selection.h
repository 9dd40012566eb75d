#pragma once

#include "presentation/widgets/browser/browser_item.h"

#include <memory>
#include <optional>

namespace velmora {

// The multi-selection every browser shares: an insertion-ordered set of item ids. Immutable;
// every change makes a new value, and all empty selections share one body.
class BrowserSelection {
public:
    // The empty selection.
    BrowserSelection();
    explicit BrowserSelection(BrowserIdSet ids);

    // The id removed when selected, else added at the end.
    BrowserSelection toggle(const QString& id) const;
    bool contains(const QString& id) const { return m_ids->contains(id); }
    int length() const { return static_cast<int>(m_ids->size()); }
    bool isActive() const { return !m_ids->isEmpty(); }
    const BrowserIdSet& ids() const { return *m_ids; }

    // The ids a gesture on `id` carries: the whole selection (in selection order) when `id` is
    // selected, else `id` alone.
    BrowserIdSet batchFor(const QString& id) const;
    // Whether a drag of `draggedId` carries `id` along: both selected and not the same item.
    bool isCarriedBy(const QString& id, const std::optional<QString>& draggedId) const;

    friend bool operator==(const BrowserSelection& a, const BrowserSelection& b)
    {
        return a.m_ids == b.m_ids || *a.m_ids == *b.m_ids;
    }

private:
    std::shared_ptr<const BrowserIdSet> m_ids;
};

} // namespace velmora
