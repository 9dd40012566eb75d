#pragma once

#include "domain/planning/plan_roster.h"
#include "domain/planning/plan_sides.h"

#include "core/async/task.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace velmora {

// The edits of a block's sides; each gives a new list.
struct PlanSidesEdits {
    // An orange and a yellow side, both empty.
    static std::vector<PlanSide> split();
    // A new empty side in the next free colour, last.
    static std::vector<PlanSide> addSide(const std::vector<PlanSide>& sides);
    // The active index afterwards: 0 when none is left, else the old one clamped.
    static int activeAfterRemoving(int active, std::size_t sidesLeft);
    // The member off every side, then onto the side at `active`.
    static std::vector<PlanSide> place(
        const std::vector<PlanSide>& sides, int active, const QString& userId);
    static std::vector<PlanSide> unplace(const std::vector<PlanSide>& sides, const QString& userId);
    // Side i takes group i as its members; names, bibs and guests stay.
    static std::vector<PlanSide> deal(
        const std::vector<PlanSide>& sides, const std::vector<QStringList>& groups);
};

// The editor of one block's sides: split, add and remove sides, name them, choose bibs, place
// roster players on the selected side, add guests, deal at random or by position. Keeps no copy:
// each change goes to `onChanged`, and the host shows the editor again with `setSides`. UI
// thread.
class PlanSidesEditor : public QWidget {
public:
    PlanSidesEditor(std::vector<PlanSide> sides, std::vector<PlanRosterPlayer> roster,
        std::function<void(std::vector<PlanSide>)> onChanged, QWidget* parent = nullptr);

    void setSides(std::vector<PlanSide> sides);
    void setOnChanged(std::function<void(std::vector<PlanSide>)> onChanged)
    {
        m_onChanged = std::move(onChanged);
    }
    const std::vector<PlanSide>& sides() const { return m_sides; }
    int activeIndex() const { return m_active; }
    void setActiveIndex(int index);

    void splitIntoSides();
    void addSide();
    void removeSide(int index);
    void dealRandom();
    void balanceByPosition();
    void placePlayer(const QString& userId);
    // Takes the player off every side (a stored plan may list an id on more than one).
    void unplacePlayer(const QString& userId);
    void updateSide(int index, const PlanSide& side);

private:
    void report(std::vector<PlanSide> sides);
    void rebuild();

    std::vector<PlanSide> m_sides;
    std::vector<PlanRosterPlayer> m_roster;
    std::function<void(std::vector<PlanSide>)> m_onChanged;
    std::optional<PlanRandom> m_random;
    int m_active = 0;
    bool m_anyUnplaced = false;
    QVBoxLayout* m_column;
};

// The sheet that adjusts one block's sides: the editor and "Done". Completes with the edited
// sides, none when dismissed.
Task<std::optional<std::vector<PlanSide>>> showPlanSidesSheet(
    QWidget* context, std::vector<PlanSide> sides, std::vector<PlanRosterPlayer> roster = {});

} // namespace velmora
