#pragma once

#include "domain/planning/plan_outline.h"

#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace velmora {

// Opens a block in the editors' flat list.
struct HeaderRow {
    PlanBlock block {};
    friend bool operator==(const HeaderRow&, const HeaderRow&) = default;
};
template<typename T> struct StepRow {
    OutlineStep<T> step;
    friend bool operator==(const StepRow&, const StepRow&) = default;
};
// Closes the block of that id.
struct EndRow {
    QString blockId {};
    friend bool operator==(const EndRow&, const EndRow&) = default;
};

// One row of the plan editors' reorderable list, keyed "h:", "s:" or "e:" and an id.
template<typename T> class PlanRow {
public:
    PlanRow(HeaderRow row)
        : m(std::move(row))
    {
    }
    PlanRow(StepRow<T> row)
        : m(std::move(row))
    {
    }
    PlanRow(EndRow row)
        : m(std::move(row))
    {
    }
    static PlanRow header(PlanBlock block) { return PlanRow(HeaderRow { std::move(block) }); }
    static PlanRow step(OutlineStep<T> step) { return PlanRow(StepRow<T> { std::move(step) }); }
    static PlanRow end(QString blockId) { return PlanRow(EndRow { std::move(blockId) }); }

    const HeaderRow* asHeader() const { return std::get_if<HeaderRow>(&m); }
    const StepRow<T>* asStep() const { return std::get_if<StepRow<T>>(&m); }
    const EndRow* asEnd() const { return std::get_if<EndRow>(&m); }
    bool isHeader() const { return asHeader() != nullptr; }
    bool isStep() const { return asStep() != nullptr; }
    bool isEnd() const { return asEnd() != nullptr; }

    QString key() const
    {
        if (auto h = asHeader())
            return QStringLiteral("h:") + h->block.id();
        if (auto s = asStep())
            return QStringLiteral("s:") + s->step.id();
        return QStringLiteral("e:") + asEnd()->blockId;
    }

    friend bool operator==(const PlanRow&, const PlanRow&) = default;

private:
    std::variant<HeaderRow, StepRow<T>, EndRow> m;
};

template<typename T> using PlanRows = std::vector<PlanRow<T>>;

// A plain block gives its step rows only; any other its header, steps and end row.
template<typename T> PlanRows<T> rowsOf(const PlanOutline<T>& outline)
{
    PlanRows<T> rows {};
    for (const auto& b : outline.blocks) {
        const bool plain = b.isPlain();
        if (!plain)
            rows.push_back(PlanRow<T>::header(b.block));
        for (const auto& s : b.steps)
            rows.push_back(PlanRow<T>::step(s));
        if (!plain)
            rows.push_back(PlanRow<T>::end(b.block.id()));
    }
    return rows;
}

// Loose rows before the first header form the block "lead"; loose rows after an end row form a
// plain block "<id>~after"; a header without an end row is closed by the next header or the end
// of the list; a stray end row is ignored. Always at least one block.
template<typename T> PlanOutline<T> outlineOf(const PlanRows<T>& rows)
{
    PlanOutline<T> out {};
    PlanBlock current({ .id = kLeadBlockId });
    std::vector<OutlineStep<T>> steps {};
    bool open = false;
    auto close = [&] {
        out.blocks.push_back(OutlineBlock<T> { current, std::move(steps) });
        steps.clear();
    };
    for (const auto& row : rows) {
        if (auto h = row.asHeader()) {
            if (open || !steps.empty())
                close();
            current = h->block;
            open = true;
        } else if (auto e = row.asEnd()) {
            if (!open)
                continue;
            close();
            current = PlanBlock({ .id = e->blockId + QStringLiteral("~after") });
            open = false;
        } else {
            steps.push_back(row.asStep()->step);
        }
    }
    if (open || !steps.empty())
        close();
    if (out.blocks.empty())
        out.blocks.push_back(OutlineBlock<T> { PlanBlock({ .id = kLeadBlockId }), {} });
    return out;
}

// Row-list operations of the editors. Indices count rows from 0; for `moved` and
// `dropBesideFolded`, `to` is the index the dragged row takes once it has been taken out.
struct PlanRowsX {
    template<typename T> static int headerIndexOf(const PlanRows<T>& rows, const QString& blockId)
    {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (auto h = rows[i].asHeader(); h && h->block.id() == blockId)
                return int(i);
        }
        return -1;
    }

    // The last row of the section of the header at `h`: its end row, the row before the next
    // header, or the last row.
    template<typename T> static int endIndexOf(const PlanRows<T>& rows, int h)
    {
        for (int i = h + 1; i < int(rows.size()); ++i) {
            if (rows[std::size_t(i)].isEnd())
                return i;
            if (rows[std::size_t(i)].isHeader())
                return i - 1;
        }
        return int(rows.size()) - 1;
    }

    template<typename T> static int sectionTailLength(const PlanRows<T>& rows, int h)
    {
        return endIndexOf(rows, h) - h;
    }

    // Where a new step row lands at the end of that block, or at the end of the list (before a
    // closing end row).
    template<typename T>
    static int endOfBlock(const PlanRows<T>& rows, const std::optional<QString>& blockId)
    {
        if (blockId) {
            const int h = headerIndexOf(rows, *blockId);
            if (h >= 0) {
                const int e = endIndexOf(rows, h);
                return rows[std::size_t(e)].isEnd() ? e : e + 1;
            }
        }
        if (!rows.empty() && rows.back().isEnd())
            return int(rows.size()) - 1;
        return int(rows.size());
    }

    // The list after dragging the row at `from` to `to`. End rows do not move on their own; a
    // header moves its whole section and never lands inside another section.
    template<typename T> static PlanRows<T> moved(const PlanRows<T>& rows, int from, int to)
    {
        PlanRows<T> copy = rows;
        const int n = int(rows.size());
        if (from < 0 || from >= n)
            return copy;
        const auto& row = rows[std::size_t(from)];
        if (row.isEnd())
            return copy;
        if (row.isStep()) {
            auto taken = copy[std::size_t(from)];
            copy.erase(copy.begin() + from);
            to = std::clamp(to, 0, int(copy.size()));
            copy.insert(copy.begin() + to, std::move(taken));
            return copy;
        }
        const int t = sectionTailLength(rows, from);
        if (from <= to && to <= from + t)
            return copy;
        PlanRows<T> section(copy.begin() + from, copy.begin() + from + t + 1);
        copy.erase(copy.begin() + from, copy.begin() + from + t + 1);
        const bool up = to < from;
        int target = std::clamp(up ? to : to - t, 0, int(copy.size()));
        for (int i = target - 1; i >= 0; --i) {
            const auto& r = copy[std::size_t(i)];
            if (r.isEnd())
                break;
            if (r.isHeader()) {
                target = up ? i : endIndexOf(copy, i) + 1;
                break;
            }
        }
        copy.insert(copy.begin() + target, section.begin(), section.end());
        return copy;
    }

    // The index to pass to `moved` while a folded block (only its header shown) is dragged to
    // `to`: a drop inside another section goes after that section.
    template<typename T> static int dropBesideFolded(const PlanRows<T>& rows, int from, int to)
    {
        const int t = sectionTailLength(rows, from);
        if (from <= to && to <= from + t)
            return to;
        PlanRows<T> copy = rows;
        copy.erase(copy.begin() + from);
        for (int i = std::min(to, int(copy.size())) - 1; i >= 0; --i) {
            const auto& r = copy[std::size_t(i)];
            if (r.isEnd())
                return to;
            if (r.isHeader())
                return endIndexOf(copy, i) + 1;
        }
        return to;
    }
};

} // namespace velmora
