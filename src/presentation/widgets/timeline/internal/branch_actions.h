#pragma once

#include "presentation/widgets/timeline/branch_tree_layout.h"

#include <QWidget>

#include <cstdint>
#include <optional>

class QPushButton;

namespace velmora {

class TimelineBranchView;

// What the actions bar offers in the current state: enabled flags and the texts of each form.
struct BranchActionsModel {
    bool createEnabled = false;
    bool deleteEnabled = false;
    QString createLong;
    QString createShort;
    QString createTooltip;
    QString deleteLong;
    QString deleteShort;
    QString deleteTooltip;
};

enum class BranchActionsForm { iconsOnly, shortTexts, longTexts };

// `input` holds the branch records and resolved lines, `selected` the frame number at which a
// branch would fork. The walk over ancestors for a shared frame visits each id once.
BranchActionsModel branchActionsModel(
    const branch_tree::TreeInput& input, std::optional<int64_t> selected, bool presetActive);
// The form for the width inside the bar's margin.
BranchActionsForm branchActionsFormFor(double width);
// The descendants of `branchId` in `branches`; each id counted once.
int branchDescendantCount(const TimelineBranchMap& branches, const QString& branchId);

// The bar under the branch rows: create a branch at the selected frame, delete the active
// branch. Rebuilt by its view.
class BranchActionsBar : public QWidget {
public:
    static constexpr int innerMargin = 16;
    explicit BranchActionsBar(TimelineBranchView* view);

    void refresh();
    BranchActionsForm form() const { return m_form; }
    QPushButton* createButton() const { return m_create; }
    QPushButton* deleteButton() const { return m_delete; }
    const BranchActionsModel& model() const { return m_model; }
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyForm();

    TimelineBranchView* m_view;
    QPushButton* m_create;
    QPushButton* m_delete;
    BranchActionsModel m_model;
    BranchActionsForm m_form = BranchActionsForm::longTexts;
};

} // namespace velmora
