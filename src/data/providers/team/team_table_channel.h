#pragma once

#include <QString>

#include <functional>

namespace velmora::state {
class Ref;
}

namespace velmora {

// Keeps the channel `prefix` + team id on `table`'s rows of the team open for the life of the
// holder of `ref`; every change calls `onChange` with a copy of the ref while the holder is
// still mounted. Without a realtime connection the holder goes on without live changes.
void listenToTeamTable(state::Ref& ref, const QString& prefix, const QString& table,
    const QString& teamId, std::function<void(const state::Ref&)> onChange);

} // namespace velmora
