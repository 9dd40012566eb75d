#pragma once

#include "data/models/training_plan_models.h"
#include "domain/planning/plan_step.h"
#include "presentation/widgets/holder_widget.h"
#include "presentation/widgets/plans/plan_outline_editing.h"

#include "core/async/task.h"

#include <QFont>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace velmora {

class OneLineLabel;

class PlanOutlineList;

// The parts of a play's row shared by both plan editors, put on `row`: its number, a column for
// its texts (given back, to fill), the remove button (remove-circle icon, "Remove") and the drag
// handle. A tap on the row outside its buttons runs `onTap`.
QVBoxLayout* addPlanStepRowParts(QWidget* row, int position, PlanOutlineList* list,
    std::function<void()> onRemove, std::function<void()> onTap);

// One play of a team plan in the editor's outline: its number, the play's name (or "Encrypted
// Strategy" while the play cannot be read), the step's staging strip, remove and the drag
// handle. A tap opens the item's sheet (no field), a pill of the strip opens it on its field.
// Watches the play's brief and shows it once resolved. UI thread.
class PlanItemRow : public HolderWidget {
public:
    struct Actions {
        std::function<void(std::optional<PlanStepField>)> edit;
        std::function<void()> remove;
    };

    PlanItemRow(state::ProviderContainer& container, TrainingPlanItem item, int position,
        PlanOutlineList* list, Actions actions, QWidget* parent = nullptr);

    QString title() const;

protected:
    void rebuild() override;

private:
    void showBrief();

    TrainingPlanItem m_item;
    Actions m_actions;
    QString m_fullTitle;
    OneLineLabel* m_title = nullptr;
    QVBoxLayout* m_texts = nullptr;
    QWidget* m_staging = nullptr;
};

// The sheet of one team plan item: the shared step sheet titled by the play's name, with the
// play's views, duplicating allowed, no title field. UI thread.
struct PlanItemSheet {
    struct Result {
        bool duplicate = false;
        TrainingPlanItem item;
    };

    // The edited item (given a uid when it had none) and whether to duplicate it; none when the
    // sheet was dismissed. The sheet follows the play's brief while it is open.
    static Task<std::optional<Result>> show(QWidget* context, state::ProviderContainer& container,
        TrainingPlanItem item, std::optional<PlanStepField> focus = std::nullopt);
};

} // namespace velmora
