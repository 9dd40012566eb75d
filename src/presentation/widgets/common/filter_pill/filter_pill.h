#pragma once

#include "core/async/scheduler.h"
#include "presentation/widgets/common/filter_pill/filter_pill_menu.h"
#include "presentation/widgets/common/filter_pill/filter_pill_trigger.h"

#include <QPointer>
#include <QVariant>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace velmora {

// One entry of a filter pill and its menu. A none value stands, by convention, for all values
// in a single-choice pill.
template<typename T> struct FilterChoice {
    std::optional<T> value;
    QString label;
    FilterIcon icon;
    std::optional<QString> detail;
};

// The selection a menu works on while it is open: a copy of the pill's selection taken when it
// opens, in insertion order. Single choice reports a pick and closes; multi choice toggles and
// reports every change, and choosing every entry is the same as choosing all (the empty set).
template<typename T> class FilterMenuSelection {
public:
    using Value = std::optional<T>;
    FilterMenuSelection(
        std::vector<FilterChoice<T>> choices, std::vector<Value> selected, bool multiChoice)
        : m_choices(std::move(choices))
        , m_current(std::move(selected))
        , m_multi(multiChoice)
    {
        for (std::size_t i = 0; i < m_choices.size(); ++i) {
            if (contains(m_choices[i].value)) {
                m_anchor = int(i);
                break;
            }
        }
    }

    const std::vector<FilterChoice<T>>& choices() const { return m_choices; }
    const std::vector<Value>& current() const { return m_current; }
    bool contains(const Value& value) const
    {
        return std::find(m_current.begin(), m_current.end(), value) != m_current.end();
    }
    // The first entry, in list order, selected when the menu opened.
    std::optional<int> anchor() const { return m_anchor; }

    struct Outcome {
        // The set to report, when there is one.
        std::optional<std::vector<Value>> changed;
        bool close = false;
    };
    Outcome tap(const Value& value)
    {
        if (!m_multi) {
            if (contains(value))
                return { std::nullopt, true };
            return { std::vector<Value> { value }, true };
        }
        if (const auto found = std::find(m_current.begin(), m_current.end(), value);
            found != m_current.end())
            m_current.erase(found);
        else
            m_current.push_back(value);
        if (m_current.size() == m_choices.size())
            m_current.clear();
        return { m_current, false };
    }
    Outcome selectAll()
    {
        m_current.clear();
        return { m_current, false };
    }

private:
    std::vector<FilterChoice<T>> m_choices;
    std::vector<Value> m_current;
    bool m_multi;
    std::optional<int> m_anchor;
};

// Opens the menu of a selection under the pill whose global rectangle is `anchor`; rows show
// the selection, changes go to `report`; `all` gives the multi-choice mode's all row. Returns
// the panel, owned by its route.
template<typename T>
FilterMenuPanel* openFilterSelection(QWidget* pill, QRect anchor,
    std::shared_ptr<FilterMenuSelection<T>> selection, std::optional<FilterMenuRow> all,
    std::function<void(const std::vector<std::optional<T>>&)> report)
{
    std::vector<FilterMenuRow> rows;
    for (const FilterChoice<T>& choice : selection->choices())
        rows.push_back({ choice.icon, choice.label, choice.detail });
    auto* panel = new FilterMenuPanel(
        std::move(rows), std::move(all),
        [selection](int row) {
            if (row < 0)
                return selection->current().empty();
            return selection->contains(selection->choices()[std::size_t(row)].value);
        },
        nullptr);
    const QPointer<FilterMenuPanel> guard(panel);
    panel->setOnTap([selection, report, guard](int row) {
        const auto outcome = row < 0 ? selection->selectAll()
                                     : selection->tap(selection->choices()[std::size_t(row)].value);
        if (outcome.changed && report)
            report(*outcome.changed);
        if (outcome.close && guard)
            closeFilterMenu(guard.data());
    });
    openFilterMenu(pill, anchor, panel).then([](const Task<void>& done) { (void)done.error(); });
    // Once the menu has its first frame, a selected row below the visible part comes into view.
    if (const std::optional<int> row = selection->anchor()) {
        Scheduler::current().addPostFrameCallback([guard, row] {
            if (guard)
                guard->revealRow(*row);
        });
    }
    return guard.data();
}

// The single-choice pill: shows the entry of its value (the first entry when none matches) and
// picks one value from its menu. Builds nothing when it has no entries.
template<typename T> class FilterPill : public PillTrigger {
public:
    FilterPill(std::vector<FilterChoice<T>> choices, std::optional<T> value,
        std::function<void(const std::optional<T>&)> onChanged, bool active,
        QWidget* parent = nullptr)
        : PillTrigger(parent)
        , m_choices(std::move(choices))
        , m_value(std::move(value))
        , m_onChanged(std::move(onChanged))
        , m_active(active)
    {
        refreshEntry();
        setOnOpen([this](QRect anchor) { m_menu = openMenu(anchor); });
    }
    void setValue(std::optional<T> value, bool active)
    {
        m_value = std::move(value);
        m_active = active;
        refreshEntry();
    }
    FilterMenuPanel* menu() const { return m_menu; }
    QSize sizeHint() const override
    {
        return m_choices.empty() ? QSize(0, 0) : PillTrigger::sizeHint();
    }

private:
    void refreshEntry()
    {
        if (m_choices.empty()) {
            // Nothing to pick: a box of no size that nothing can open.
            setEntry({}, QString(), false);
            setFixedSize(0, 0);
            return;
        }
        const auto shown = std::find_if(m_choices.begin(), m_choices.end(),
            [this](const FilterChoice<T>& choice) { return choice.value == m_value; });
        const FilterChoice<T>& entry = shown == m_choices.end() ? m_choices.front() : *shown;
        setEntry(entry.icon, entry.label, m_active);
    }
    FilterMenuPanel* openMenu(QRect anchor)
    {
        if (m_choices.empty())
            return nullptr;
        auto selection = std::make_shared<FilterMenuSelection<T>>(
            m_choices, std::vector<std::optional<T>> { m_value }, false);
        const auto onChanged = m_onChanged;
        return openFilterSelection<T>(this, anchor, selection, std::nullopt,
            [onChanged](const std::vector<std::optional<T>>& picked) {
                if (onChanged && !picked.empty())
                    onChanged(picked.front());
            });
    }

    std::vector<FilterChoice<T>> m_choices;
    std::optional<T> m_value;
    std::function<void(const std::optional<T>&)> m_onChanged;
    bool m_active;
    QPointer<FilterMenuPanel> m_menu;
};

// The text form of a selected value that no entry carries.
inline QString filterValueText(const QString& value)
{
    return value;
}
template<typename T> QString filterValueText(const T& value)
{
    return QVariant::fromValue(value).toString();
}

// The multi-choice pill: the empty selection means all values; it shows the all label, the one
// selected entry's label, or "+n" for n selected values, highlighted while anything is chosen.
template<typename T> class MultiFilterPill : public PillTrigger {
public:
    MultiFilterPill(std::vector<FilterChoice<T>> choices, std::vector<T> selected,
        std::function<void(const std::vector<T>&)> onChanged, QString allLabel, FilterIcon allIcon,
        QWidget* parent = nullptr)
        : PillTrigger(parent)
        , m_choices(std::move(choices))
        , m_selected(std::move(selected))
        , m_onChanged(std::move(onChanged))
        , m_allLabel(std::move(allLabel))
        , m_allIcon(std::move(allIcon))
    {
        refreshEntry();
        setOnOpen([this](QRect anchor) { m_menu = openMenu(anchor); });
    }
    void setSelected(std::vector<T> selected)
    {
        m_selected = std::move(selected);
        refreshEntry();
    }
    const std::vector<T>& selected() const { return m_selected; }
    FilterMenuPanel* menu() const { return m_menu; }

private:
    void refreshEntry()
    {
        if (m_selected.empty()) {
            setEntry(m_allIcon, m_allLabel, false);
            return;
        }
        // The last entry that carries the first selected value.
        const FilterChoice<T>* entry = nullptr;
        for (const FilterChoice<T>& choice : m_choices) {
            if (choice.value == m_selected.front())
                entry = &choice;
        }
        QString label;
        if (m_selected.size() > 1)
            label = QLatin1Char('+') + QString::number(m_selected.size());
        else
            label = entry ? entry->label : filterValueText(m_selected.front());
        setEntry(entry ? entry->icon : m_allIcon, label, true);
    }
    FilterMenuPanel* openMenu(QRect anchor)
    {
        std::vector<std::optional<T>> current(m_selected.begin(), m_selected.end());
        auto selection
            = std::make_shared<FilterMenuSelection<T>>(m_choices, std::move(current), true);
        const QPointer<MultiFilterPill> self(this);
        return openFilterSelection<T>(this, anchor, selection,
            FilterMenuRow { m_allIcon, m_allLabel, std::nullopt },
            [self](const std::vector<std::optional<T>>& changed) {
                if (!self)
                    return;
                std::vector<T> values;
                for (const auto& value : changed) {
                    if (value)
                        values.push_back(*value);
                }
                if (self->m_onChanged)
                    self->m_onChanged(values);
            });
    }

    std::vector<FilterChoice<T>> m_choices;
    std::vector<T> m_selected;
    std::function<void(const std::vector<T>&)> m_onChanged;
    QString m_allLabel;
    FilterIcon m_allIcon;
    QPointer<FilterMenuPanel> m_menu;
};

} // namespace velmora
