#pragma once

#include "data/models/plan_layout_models.h"

#include "core/text.h"

#include <QHash>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace velmora {

// The block that holds a plan's items when no layout block does.
inline const QString kLeadBlockId = QStringLiteral("lead");

// A play of the plan placed in a block, under the key it was placed by (its uid).
template<typename T> struct StrategyStep {
    T item {};
    QString id {};

    friend bool operator==(const StrategyStep&, const StrategyStep&) = default;
};

// A step of a block that is no play.
struct FreeStep {
    PlanFreeStep step {};

    friend bool operator==(const FreeStep&, const FreeStep&) = default;
};

// One step of an outline block: a play or a free step.
template<typename T> class OutlineStep {
public:
    OutlineStep(StrategyStep<T> step)
        : m(std::move(step))
    {
    }
    OutlineStep(FreeStep step)
        : m(std::move(step))
    {
    }
    static OutlineStep strategy(T item, QString id)
    {
        return OutlineStep(StrategyStep<T> { std::move(item), std::move(id) });
    }
    static OutlineStep free(PlanFreeStep step) { return OutlineStep(FreeStep { std::move(step) }); }

    const QString& id() const
    {
        if (auto s = std::get_if<StrategyStep<T>>(&m))
            return s->id;
        return std::get<FreeStep>(m).step.id();
    }
    bool isStrategy() const { return std::holds_alternative<StrategyStep<T>>(m); }
    bool isFree() const { return !isStrategy(); }
    // None for the other kind.
    const StrategyStep<T>* strategyStep() const { return std::get_if<StrategyStep<T>>(&m); }
    const T* item() const
    {
        auto s = strategyStep();
        return s ? &s->item : nullptr;
    }
    const PlanFreeStep* freeStep() const
    {
        auto f = std::get_if<FreeStep>(&m);
        return f ? &f->step : nullptr;
    }

    friend bool operator==(const OutlineStep&, const OutlineStep&) = default;

private:
    std::variant<StrategyStep<T>, FreeStep> m;
};

// A block of a resolved plan: the stored block (id, title, note, flag, sides) with its steps.
// The block's stored entries and free steps are not read: the steps take their place.
template<typename T> struct OutlineBlock {
    PlanBlock block {};
    std::vector<OutlineStep<T>> steps {};

    // Blank title and note, not simultaneous, no sides.
    bool isPlain() const
    {
        return trimText(block.title()).isEmpty() && trimText(block.note()).isEmpty()
            && !block.simultaneous() && block.sides().empty();
    }
    // A simultaneous block lasts as long as its longest step (never below 0); any other block
    // the sum of its steps.
    template<typename Minutes> int64_t minutes(Minutes minutesOf) const
    {
        int64_t total = 0;
        for (const auto& step : steps) {
            const int64_t m
                = step.item() ? int64_t(minutesOf(*step.item())) : step.freeStep()->minutes();
            total = block.simultaneous() ? std::max(total, m) : total + m;
        }
        return total;
    }
    OutlineBlock copyWith(std::vector<OutlineStep<T>> newSteps) const
    {
        return OutlineBlock { block, std::move(newSteps) };
    }

    friend bool operator==(const OutlineBlock&, const OutlineBlock&) = default;
};

// The items of a plan written back from an outline: renumbered from 0 in outline order, and the
// layout (none for a flat outline).
template<typename T> struct WrittenPlan {
    std::vector<T> items {};
    std::optional<PlanLayout> layout {};
};

// The ordered blocks of a plan with the ordered steps of each: the view every screen and
// document of a plan's structure works on. Item functions are passed by the plan kind: key
// (item to uid, empty for none), order, minutes and renumber (item and order to a copy).
template<typename T> class PlanOutline {
public:
    std::vector<OutlineBlock<T>> blocks {};

    // Resolves items and layout. Items sort by order (equal orders keep their given order);
    // each layout block takes the items and free steps its entries name, each item once at its
    // first naming; its free steps no entry names follow; items no entry places go to the end
    // of the last block. Always at least one block.
    template<typename Key, typename Order>
    static PlanOutline resolve(
        const std::vector<T>& items, const std::optional<PlanLayout>& layout, Key key, Order order)
    {
        // Each order read once, so that the sort compares plain numbers.
        std::vector<std::pair<int64_t, const T*>> byOrder;
        byOrder.reserve(items.size());
        for (const auto& item : items)
            byOrder.emplace_back(int64_t(order(item)), &item);
        std::stable_sort(byOrder.begin(), byOrder.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<const T*> sorted;
        sorted.reserve(items.size());
        for (const auto& entry : byOrder)
            sorted.push_back(entry.second);

        PlanOutline out {};
        if (!layout || layout->blocks().empty()) {
            OutlineBlock<T> lead { PlanBlock({ .id = kLeadBlockId }), {} };
            lead.steps.reserve(sorted.size());
            for (const T* item : sorted)
                lead.steps.push_back(OutlineStep<T>::strategy(*item, key(*item)));
            out.blocks.push_back(std::move(lead));
            return out;
        }

        std::vector<QString> keys {};
        keys.reserve(sorted.size());
        QHash<QString, int> index {};
        index.reserve(int(sorted.size()));
        for (std::size_t i = 0; i < sorted.size(); ++i)
            keys.push_back(key(*sorted[i]));
        // From the back, so that a key given twice is left pointing at its first item with one
        // hash operation a key.
        for (std::size_t i = sorted.size(); i-- > 0;) {
            if (!keys[i].isEmpty())
                index.insert(keys[i], int(i));
        }
        std::vector<char> placed(sorted.size(), 0);

        out.blocks.reserve(layout->blocks().size());
        for (const PlanBlock& block : layout->blocks()) {
            // Free steps by id in their order; a later duplicate takes the earlier one's place.
            std::vector<const PlanFreeStep*> free;
            QHash<QString, int> freeIndex {};
            for (const PlanFreeStep& step : block.freeSteps()) {
                auto it = freeIndex.constFind(step.id());
                if (it != freeIndex.constEnd()) {
                    free[std::size_t(*it)] = &step;
                } else {
                    freeIndex.insert(step.id(), int(free.size()));
                    free.push_back(&step);
                }
            }
            std::vector<char> freeUsed(free.size(), 0);

            OutlineBlock<T> ob { block, {} };
            ob.steps.reserve(std::size_t(block.entries().size()) + free.size());
            for (const QString& entry : block.entries()) {
                auto at = index.constFind(entry);
                if (at != index.constEnd()) {
                    const auto pos = std::size_t(*at);
                    if (!placed[pos]) {
                        placed[pos] = 1;
                        ob.steps.push_back(OutlineStep<T>::strategy(*sorted[pos], entry));
                    }
                    continue;
                }
                auto f = freeIndex.constFind(entry);
                if (f != freeIndex.constEnd() && !freeUsed[std::size_t(*f)]) {
                    freeUsed[std::size_t(*f)] = 1;
                    ob.steps.push_back(OutlineStep<T>::free(*free[std::size_t(*f)]));
                }
            }
            for (std::size_t i = 0; i < free.size(); ++i) {
                if (!freeUsed[i])
                    ob.steps.push_back(OutlineStep<T>::free(*free[i]));
            }
            out.blocks.push_back(std::move(ob));
        }

        auto& last = out.blocks.back().steps;
        for (std::size_t i = 0; i < sorted.size(); ++i) {
            if (!placed[i])
                last.push_back(OutlineStep<T>::strategy(*sorted[i], keys[i]));
        }
        return out;
    }

    // Items renumbered 0, 1, 2, ... in outline order; each block's entries and free steps
    // rebuilt from its steps, all else of the block kept. A flat outline writes no layout.
    template<typename Key, typename Renumber> WrittenPlan<T> write(Key key, Renumber renumber) const
    {
        WrittenPlan<T> out;
        std::size_t steps = 0;
        for (const auto& ob : blocks)
            steps += ob.steps.size();
        out.items.reserve(steps);
        std::vector<PlanBlock> written {};
        written.reserve(blocks.size());
        int64_t n = 0;
        for (const auto& ob : blocks) {
            QStringList entries {};
            entries.reserve(qsizetype(ob.steps.size()));
            std::vector<PlanFreeStep> free {};
            for (const auto& step : ob.steps) {
                if (const T* item = step.item()) {
                    out.items.push_back(renumber(*item, n++));
                    entries.push_back(key(out.items.back()));
                } else {
                    free.push_back(*step.freeStep());
                    entries.push_back(step.id());
                }
            }
            written.push_back(
                ob.block.copyWith({ .entries = std::move(entries), .freeSteps = std::move(free) }));
        }
        if (!isFlat())
            out.layout = PlanLayout({ .blocks = std::move(written) });
        return out;
    }

    // One block, plain, of plays only.
    bool isFlat() const
    {
        if (blocks.size() != 1 || !blocks.front().isPlain())
            return false;
        return std::all_of(blocks.front().steps.begin(), blocks.front().steps.end(),
            [](const OutlineStep<T>& s) { return s.isStrategy(); });
    }
    // No step anywhere and every block plain.
    bool isEmpty() const
    {
        return std::all_of(blocks.begin(), blocks.end(),
            [](const OutlineBlock<T>& b) { return b.steps.empty() && b.isPlain(); });
    }
    std::vector<OutlineStep<T>> steps() const
    {
        std::vector<OutlineStep<T>> out {};
        for (const auto& b : blocks)
            out.insert(out.end(), b.steps.begin(), b.steps.end());
        return out;
    }
    std::vector<T> items() const
    {
        std::vector<T> out {};
        for (const auto& b : blocks) {
            for (const auto& s : b.steps) {
                if (const T* item = s.item())
                    out.push_back(*item);
            }
        }
        return out;
    }
    template<typename Minutes> int64_t totalMinutes(Minutes minutesOf) const
    {
        int64_t total = 0;
        for (const auto& b : blocks)
            total += b.minutes(minutesOf);
        return total;
    }

    friend bool operator==(const PlanOutline&, const PlanOutline&) = default;
};

} // namespace velmora
