#pragma once

#include "core/json.h"
#include "core/ordered_map.h"
#include "core/ordered_set.h"

#include <QString>

#include <cstdint>

namespace velmora {

// The jersey numbers given to players, per team colour (32-bit ARGB): the next number to try and
// the numbers given. Numbers run from 1 to 99 and wrap; deleting a player frees nothing. The
// counters ride in the play's metadata so numbering goes on where it stopped. Value type.
class JerseyNumbering {
public:
    static constexpr int64_t highestNumber = 99;

    // The number for a new player of `color`; the counter moves on, the used set does not.
    // When 1 to 99 are all used, the smallest free number above 99.
    QString nextNumber(int64_t color);
    // A player of `color` was added with `number`.
    void markUsed(int64_t color, const QString& number);

    // A copy of `metadata` (an object, or anything else read as none) with
    // "nextJerseyNumberByColor" and "usedJerseyNumbersByColor" written from non-empty counters.
    Json savedInto(const Json& metadata) const;
    // From the play map's metadata keys; without either key, rebuilt from its players. Any
    // failure clears both counter maps.
    void restoreFrom(const Json& play);

    const OrderedMap<int64_t, int64_t>& nextByColor() const { return m_next; }
    const OrderedMap<int64_t, OrderedSet<QString>>& usedByColor() const { return m_used; }
    void clear();

private:
    void rebuildFromObjects(const Json& play);

    OrderedMap<int64_t, int64_t> m_next;
    OrderedMap<int64_t, OrderedSet<QString>> m_used;
};

} // namespace velmora
