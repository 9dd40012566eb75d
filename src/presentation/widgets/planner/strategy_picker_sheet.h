#pragma once

#include "presentation/widgets/holder_widget.h"

#include "core/async/task.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace velmora {

class OneLineLabel;
class SportIcon;

// The sheet in which a coach ticks several plays at once to add to a plan: "Add Strategies" and
// a button "Add (n)" that takes the ticked plays in the order offered ("Add", disabled, while
// none is ticked). A team play shows its name once read ("Decrypting..." until then) and how
// many views it has; a play already in the plan shows "Already in this plan" and cannot be
// ticked. The caller decides which plays are offered, and in which order. UI thread.
class StrategyPickerSheet : public HolderWidget {
public:
    struct Offer {
        QString id {};
        // A library play's name; none for a team play, whose brief gives its name and views.
        std::optional<QString> name {};
        // A library play's sport; a team play's comes with its brief.
        QString activityId {};
        bool inPlan = false;
    };

    StrategyPickerSheet(
        state::ProviderContainer& container, std::vector<Offer> offers, QWidget* parent = nullptr);

    // The indexes of the ticked offers, in the order offered; none when dismissed.
    static Task<std::optional<std::vector<int>>> pick(
        QWidget* context, state::ProviderContainer& container, std::vector<Offer> offers);

    QPushButton* addButton() const { return m_add; }
    // The check box of the offer at `index`; none for a play already in the plan.
    QCheckBox* box(int index) const;
    std::vector<int> ticked() const;

    // As tall as its rows ask, and never below the sheet's least height: the sheet it opens in
    // is as tall as this says.
    bool hasHeightForWidth() const override { return false; }
    QSize sizeHint() const override;

protected:
    void rebuild() override;

private:
    struct Row {
        QCheckBox* box = nullptr;
        SportIcon* sport = nullptr;
        OneLineLabel* title = nullptr;
        QLabel* subtitle = nullptr;
    };
    void showAddButton();

    std::vector<Offer> m_offers;
    std::vector<Row> m_rows;
    QSet<int> m_ticked;
    QPushButton* m_add = nullptr;
};

} // namespace velmora
