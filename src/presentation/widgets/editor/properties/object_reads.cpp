#include "presentation/widgets/editor/properties/object_reads.h"

#include <array>
#include <cstddef>

namespace velmora {

namespace {

struct Read {
    Json entry;
    std::shared_ptr<const StrategyObject> object;
};

// A few objects: the selected one before and after an edit, and room for a group's first.
constexpr std::size_t keptReads = 4;

} // namespace

std::shared_ptr<const StrategyObject> readStrategyObject(const Json& entry)
{
    static std::array<Read, keptReads> kept;
    static std::size_t next = 0;
    for (const Read& read : kept) {
        if (read.object && read.entry == entry)
            return read.object;
    }
    auto object = std::make_shared<const StrategyObject>(StrategyObject::fromJson(entry));
    kept[next] = { entry, object };
    next = (next + 1) % keptReads;
    return object;
}

} // namespace velmora
