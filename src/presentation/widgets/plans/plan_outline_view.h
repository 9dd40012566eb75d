#pragma once

#include "domain/planning/plan_outline.h"
#include "presentation/widgets/holder_widget.h"
#include "presentation/widgets/plans/plan_section_frame.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;

namespace velmora {

// "{n} min" in the current language.
QString planMinutesText(int64_t minutes);
// A label of plain text: names and notes a user typed never render as markup.
QLabel* plainLabel(const QString& text, QWidget* parent = nullptr);

// The sides of one block as boxes, the signed-in user's own side marked "You". Watches the
// signed-in user and each member's label.
class PlanSidesView : public HolderWidget {
public:
    PlanSidesView(state::ProviderContainer& container, std::vector<PlanSide> sides,
        QWidget* parent = nullptr);
    // The index of the viewer's side, or -1.
    int yoursIndex() const { return m_yours; }

protected:
    void rebuild() override;

private:
    std::vector<PlanSide> m_sides {};
    int m_yours = -1;
};

// The heading of a block: title (or "Untitled section"), minutes, the same-time mark, note,
// sides and, for a block with sides and an adjust action, "Adjust sides".
class PlanSectionHeading : public QWidget {
public:
    PlanSectionHeading(state::ProviderContainer& container, const PlanBlock& block, int64_t minutes,
        std::function<void()> onAdjustSides, QWidget* parent = nullptr);
    QPushButton* adjustButton() const { return m_adjust; }

private:
    QPushButton* m_adjust = nullptr;
};

// A free step of the read-only outline: its position, label, minutes and notes.
class PlanFreeStepCard : public QWidget {
public:
    PlanFreeStepCard(const PlanFreeStep& step, int position, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_position;
};

using PlanStepCardBuilder = std::function<QWidget*(int position)>;

namespace plan_view_internal {
struct ViewBlock {
    PlanBlock block {};
    bool plain;
    int64_t minutes {};
    // Per step: a card builder for a play (position given), or the free step.
    std::vector<std::pair<PlanStepCardBuilder, std::optional<PlanFreeStep>>> steps {};
};
std::vector<QWidget*> outlineViews(state::ProviderContainer& container,
    std::vector<ViewBlock> blocks, const std::function<void(const PlanBlock&)>& onAdjustSides);
} // namespace plan_view_internal

// The read-only views of an outline, in order: the steps of plain blocks unframed, every other
// block as one framed card of its heading and steps. Positions run 1, 2, 3 ... over the whole
// outline. `stepBuilder` makes a play's card from its item and position.
template<typename T, typename Minutes>
std::vector<QWidget*> planOutlineWidgets(state::ProviderContainer& container,
    const PlanOutline<T>& outline, Minutes minutesOf,
    const std::function<void(const PlanBlock&)>& onAdjustSides,
    const std::function<QWidget*(const T& item, int position)>& stepBuilder)
{
    std::vector<plan_view_internal::ViewBlock> blocks {};
    for (const auto& ob : outline.blocks) {
        plan_view_internal::ViewBlock vb { ob.block, ob.isPlain(), ob.minutes(minutesOf), {} };
        for (const auto& step : ob.steps) {
            if (const T* item = step.item()) {
                T copy = *item;
                vb.steps.emplace_back(
                    [stepBuilder, copy](int position) { return stepBuilder(copy, position); },
                    std::nullopt);
            } else {
                vb.steps.emplace_back(PlanStepCardBuilder {}, *step.freeStep());
            }
        }
        blocks.push_back(std::move(vb));
    }
    return plan_view_internal::outlineViews(container, std::move(blocks), onAdjustSides);
}

} // namespace velmora
