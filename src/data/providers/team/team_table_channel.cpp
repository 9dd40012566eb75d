/*
 * Ties a realtime channel on one team table to the life of the provider that asked for it.
 * listenToTeamTable() takes the connection from teamRealtimeClientProvider, subscribes and
 * registers the removal, and TeamTableChanges turns the events into a count that others can watch.
 */
#include "data/providers/team/team_table_channel.h"

#include "data/providers/network_providers.h"
#include "data/services/backend/realtime_client.h"
#include "data/services/backend/supabase_client.h"
#include "data/services/team/team_realtime_service.h"

#include "core/state/ref.h"

namespace velmora {

const state::Provider<RealtimeClient*> teamRealtimeClientProvider { state::Lifetime::autoDispose,
    [](state::Ref& ref) -> RealtimeClient* {
        try {
            SupabaseClientService* service = ref.read(supabaseServiceProvider);
            return service ? service->realtime() : nullptr;
        } catch (...) {
            return nullptr;
        }
    } };

void listenToTeamTable(state::Ref& ref, const QString& prefix, const QString& table,
    const QString& teamId, std::function<void(const state::Ref&)> onChange)
{
    try {
        RealtimeClient* realtime = ref.read(teamRealtimeClientProvider);
        // The callback outlives this call and may outlive the caller's variable, a local in
        // TeamTableChanges::build(), so it holds its own copy.
        const state::Ref held = ref;
        std::shared_ptr<RealtimeChannel> channel = openTeamChannel(
            realtime, prefix + teamId, teamId, { { table } }, [held, onChange](const Json&) {
                if (held.mounted())
                    onChange(held);
            });
        if (channel)
            ref.onDispose([realtime, channel] { realtime->removeChannel(channel); });
    } catch (...) {
        // The holder is given without live updates.
    }
}

TeamTableChanges::TeamTableChanges(std::pair<QString, QString> tableAndTeam)
    : m_table(std::move(tableAndTeam.first))
    , m_teamId(std::move(tableAndTeam.second))
{
}

int64_t TeamTableChanges::build()
{
    state::Ref held = ref();
    listenToTeamTable(held, m_table + u':', m_table, m_teamId,
        [this](const state::Ref&) { setState(state() + 1); });
    return 0;
}

const state::NotifierProviderFamily<TeamTableChanges, std::pair<QString, QString>>
    teamTableChangesProvider { state::Lifetime::autoDispose };

} // namespace velmora
