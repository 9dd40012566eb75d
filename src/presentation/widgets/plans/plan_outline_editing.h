#pragma once

#include "domain/planning/plan_labels.h"
#include "domain/planning/plan_rows.h"
#include "domain/planning/plan_step.h"

#include "core/async/task.h"
#include "core/text.h"

#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace velmora {

// The fields of a step the staging strip can point at.
enum class PlanStepField { view, notes, duration, difficulty };
// The actions of a block's header row.
enum class PlanHeaderAction { addStrategies, addFreeStep, edit, remove };

// The outline editing both plan editors share, over their item type: the outline as rows, and
// every edit as an operation on them. The sheets come from the editor: `openBlockSheet` (the
// block to edit, or none for a new one; none back when dismissed), `openStepSheet` (heading,
// values, focus; none when dismissed), `pickPlays` (the editor's play picker into a block), and
// `stillOpen` (whether the editor is still shown once a sheet has closed). `changed` is called
// after every change of the rows. UI thread.
template<typename T> class PlanOutlineEditing {
public:
    struct Hooks {
        std::function<Task<std::optional<PlanBlock>>(std::optional<PlanBlock>)> openBlockSheet;
        std::function<Task<std::optional<PlanStep>>(
            QString heading, PlanStep step, std::optional<PlanStepField> focus)>
            openStepSheet;
        std::function<void(std::optional<QString> intoBlock)> pickPlays;
        std::function<bool()> stillOpen;
        std::function<void()> changed;
    };

    explicit PlanOutlineEditing(Hooks hooks)
        : m_hooks(std::move(hooks))
    {
    }

    const PlanRows<T>& rows() const { return m_rows; }
    void setRows(PlanRows<T> rows)
    {
        m_rows = std::move(rows);
        notify();
    }

    PlanOutline<T> outline() const { return outlineOf(m_rows); }
    int stepCount() const
    {
        return int(std::count_if(
            m_rows.begin(), m_rows.end(), [](const PlanRow<T>& r) { return r.isStep(); }));
    }
    std::vector<T> strategyItems() const { return outline().items(); }
    static PlanRow<T> stepRowOf(const T& item)
    {
        return PlanRow<T>::step(OutlineStep<T>::strategy(item, item.uid()));
    }
    int stepIndexOf(const QString& key) const
    {
        const QString rowKey = QStringLiteral("s:") + key;
        for (std::size_t i = 0; i < m_rows.size(); ++i) {
            if (m_rows[i].isStep() && m_rows[i].key() == rowKey)
                return int(i);
        }
        return -1;
    }
    std::optional<T> itemOf(const QString& key) const
    {
        const int i = stepIndexOf(key);
        if (i < 0)
            return std::nullopt;
        const T* item = m_rows[std::size_t(i)].asStep()->step.item();
        return item ? std::optional<T>(*item) : std::nullopt;
    }

    int replaceItem(const QString& key, const T& item)
    {
        const int i = stepIndexOf(key);
        if (i < 0)
            return -1;
        m_rows[std::size_t(i)] = stepRowOf(item);
        notify();
        return i;
    }
    // Directly after the row at `index` (a duplicated item after its original).
    void insertRowAt(int index, PlanRow<T> row)
    {
        m_rows.insert(m_rows.begin() + std::clamp(index, 0, int(m_rows.size())), std::move(row));
        notify();
    }
    void insertItems(const std::vector<T>& items, const std::optional<QString>& intoBlock)
    {
        int at = PlanRowsX::endOfBlock(m_rows, intoBlock);
        for (const T& item : items)
            m_rows.insert(m_rows.begin() + at++, stepRowOf(item));
        notify();
    }
    void removeRow(int index)
    {
        if (index < 0 || index >= int(m_rows.size()))
            return;
        m_rows.erase(m_rows.begin() + index);
        notify();
    }
    void reorderRows(int from, int to)
    {
        m_rows = PlanRowsX::moved(m_rows, from, to);
        notify();
    }

    // The step sheet of a free step (a new one when none is given); none when dismissed.
    Task<std::optional<PlanFreeStep>> editFreeStep(
        std::optional<PlanFreeStep> step = std::nullopt, std::optional<PlanStepField> focus = {})
    {
        const PlanFreeStep editing = step ? *step : PlanFreeStep::create();
        auto edited = co_await m_hooks.openStepSheet(
            planText(u"training.outline.freeStep"), PlanFreeStepX::step(editing), focus);
        if (!edited)
            co_return std::nullopt;
        co_return PlanFreeStepX::withStep(editing, *edited);
    }
    Task<void> addFreeStep(std::optional<QString> intoBlock = std::nullopt)
    {
        // The editor may be gone when the sheet closes: ask before touching it.
        const auto stillOpen = m_hooks.stillOpen;
        auto made = co_await editFreeStep();
        if (!made || (stillOpen && !stillOpen()))
            co_return;
        const int at = PlanRowsX::endOfBlock(m_rows, intoBlock);
        m_rows.insert(m_rows.begin() + at, PlanRow<T>::step(OutlineStep<T>::free(*made)));
        notify();
    }
    Task<void> editFreeStepRow(PlanFreeStep step, std::optional<PlanStepField> focus = {})
    {
        // The editor may be gone when the sheet closes: ask before touching it.
        const auto stillOpen = m_hooks.stillOpen;
        auto edited = co_await editFreeStep(step, focus);
        if (!edited || (stillOpen && !stillOpen()))
            co_return;
        const int i = stepIndexOf(edited->id());
        if (i < 0)
            co_return;
        m_rows[std::size_t(i)] = PlanRow<T>::step(OutlineStep<T>::free(*edited));
        notify();
    }
    Task<void> addSection()
    {
        // The editor may be gone when the sheet closes: ask before touching it.
        const auto stillOpen = m_hooks.stillOpen;
        auto block = co_await m_hooks.openBlockSheet(std::nullopt);
        if (!block || (stillOpen && !stillOpen()))
            co_return;
        const PlanBlock titledBlock = titled(*block);
        m_rows.push_back(PlanRow<T>::header(titledBlock));
        m_rows.push_back(PlanRow<T>::end(titledBlock.id()));
        notify();
    }
    Task<void> editBlock(PlanBlock block)
    {
        // The editor may be gone when the sheet closes: ask before touching it.
        const auto stillOpen = m_hooks.stillOpen;
        auto edited = co_await m_hooks.openBlockSheet(block);
        if (!edited || (stillOpen && !stillOpen()))
            co_return;
        const int h = PlanRowsX::headerIndexOf(m_rows, edited->id());
        if (h < 0)
            co_return;
        m_rows[std::size_t(h)] = PlanRow<T>::header(titled(*edited));
        notify();
    }
    // Starts the action; the sheet-opening ones complete later.
    void onBlockAction(const PlanBlock& block, PlanHeaderAction action)
    {
        switch (action) {
        case PlanHeaderAction::addStrategies:
            if (m_hooks.pickPlays)
                m_hooks.pickPlays(block.id());
            return;
        case PlanHeaderAction::addFreeStep: {
            [[maybe_unused]] auto pending = addFreeStep(block.id());
            return;
        }
        case PlanHeaderAction::edit: {
            [[maybe_unused]] auto pending = editBlock(block);
            return;
        }
        case PlanHeaderAction::remove:
            removeSectionKeepingSteps(block.id());
            return;
        }
    }
    // The block's header and end rows go; its steps stay where they were.
    void removeSectionKeepingSteps(const QString& blockId)
    {
        const int h = PlanRowsX::headerIndexOf(m_rows, blockId);
        if (h < 0)
            return;
        const int e = PlanRowsX::endIndexOf(m_rows, h);
        if (m_rows[std::size_t(e)].isEnd())
            m_rows.erase(m_rows.begin() + e);
        m_rows.erase(m_rows.begin() + h);
        notify();
    }

    // A block that would be written as plain rows gets the stored title "Untitled section".
    static PlanBlock titled(const PlanBlock& block)
    {
        if (!OutlineBlock<T> { block, {} }.isPlain())
            return block;
        return block.copyWith({ .title = planText(u"training.outline.untitledSection") });
    }

private:
    void notify()
    {
        if (m_hooks.changed)
            m_hooks.changed();
    }

    Hooks m_hooks;
    PlanRows<T> m_rows;
};

} // namespace velmora
