#pragma once

#include "domain/editor/selection_turn.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace velmora {

namespace state {
class ProviderContainer;
}

// One turn of the selected players and balls on the live play: begin collects what turns (a
// ball linked to a selected player rides round it), apply shows any angle from the start values,
// commit records the whole turn as one undo step. Every move is recorded with the edited
// frame's number and branch, so undo restores the frame the turn changed. UI thread only; the
// container must outlive the session.
class SelectionTurnSession {
public:
    // None when nothing of the selection can turn.
    static std::shared_ptr<SelectionTurnSession> begin(
        state::ProviderContainer& container, const std::vector<QString>& selectedIds);
    // begin, apply, commit; false when nothing could turn.
    static bool turnSelection(
        state::ProviderContainer& container, const std::vector<QString>& selectedIds, double angle);

    // The absolute angle from the start (radians, clockwise on the screen).
    void apply(double angle);
    // False, recording nothing, when the angle comes to a whole number of turns.
    bool commit();

    double angle() const { return m_angle; }
    const SelectionTurn& turn() const { return m_turn; }

    SelectionTurnSession(state::ProviderContainer& container, SelectionTurn turn);

private:
    state::ProviderContainer& m_container;
    SelectionTurn m_turn;
    double m_angle = 0.0;
};

} // namespace velmora
