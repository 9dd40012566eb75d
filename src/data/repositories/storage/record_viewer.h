#pragma once

#include "data/models/record_owner.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velmora {

// Filters local records for the current viewer by their owner stamp. Without an id source every
// record is visible; otherwise the source is asked for each record: "*" shows every owner, a
// user id shows that user's records and records without owner, none shows only the latter.
class RecordViewer {
public:
    using IdSource = std::function<std::optional<QString>()>;

    RecordViewer() = default;
    explicit RecordViewer(IdSource idSource)
        : m_idSource(std::make_shared<IdSource>(std::move(idSource)))
    {
    }

    static bool isVisibleTo(
        const std::optional<QString>& owner, const std::optional<QString>& viewerId)
    {
        return RecordOwner::isVisibleTo(owner, viewerId);
    }

    bool sees(const std::optional<QString>& owner) const
    {
        if (!m_idSource)
            return true;
        const std::optional<QString> id = (*m_idSource)();
        if (id && *id == QLatin1String("*"))
            return true;
        return isVisibleTo(owner, id);
    }

    // The items the viewer may see, in the given order.
    template<typename T, typename OwnerOf>
    std::vector<T> only(std::vector<T> items, OwnerOf ownerOf) const
    {
        std::vector<T> kept;
        kept.reserve(items.size());
        for (auto& item : items) {
            if (sees(ownerOf(item)))
                kept.push_back(std::move(item));
        }
        return kept;
    }

private:
    std::shared_ptr<IdSource> m_idSource;
};

} // namespace velmora
