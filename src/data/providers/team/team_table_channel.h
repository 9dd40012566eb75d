#pragma once

#include "core/state/notifier.h"
#include "core/state/provider.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <utility>

namespace velmora::state {
class Ref;
}

namespace velmora {

class RealtimeClient;

// The realtime connection the team's channels open on: the backend service's; null before the
// service is set up or without backend configuration.
extern const state::Provider<RealtimeClient*> teamRealtimeClientProvider;

// Keeps the channel `prefix` + team id on `table`'s rows of the team open for the life of the
// holder of `ref`; every change calls `onChange` with a copy of the ref while the holder is
// still mounted. Without a realtime connection the holder goes on without live changes.
void listenToTeamTable(state::Ref& ref, const QString& prefix, const QString& table,
    const QString& teamId, std::function<void(const state::Ref&)> onChange);

// How many changes to a team's rows of one table, keyed (table, team id), the channel table +
// ":" + team id has brought while this count is watched. A holder that reloads on every change
// watches the count instead of opening the channel in its own build: a build's channel closes at
// each reload, and a change made before the next build's channel had joined went unheard.
class TeamTableChanges : public state::Notifier<int64_t> {
public:
    explicit TeamTableChanges(std::pair<QString, QString> tableAndTeam);
    int64_t build() override;

private:
    QString m_table;
    QString m_teamId;
};

extern const state::NotifierProviderFamily<TeamTableChanges, std::pair<QString, QString>>
    teamTableChangesProvider;

} // namespace velmora
