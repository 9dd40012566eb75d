/*
 * Opens live row-change channels for a team and hands each change to a callback. The subscribe
 * methods differ only in slot, name prefix and listened tables; they all pass through one guarded
 * step that calls openTeamChannel and keeps the result in m_slots. A null slot stands for a
 * channel that is not open, which the guard, the removal and both counts rely on.
 */
#include "data/services/team/team_realtime_service.h"

#include "data/services/backend/realtime_client.h"

namespace velmora {

std::shared_ptr<RealtimeChannel> openTeamChannel(RealtimeClient* realtime, const QString& name,
    const QString& teamId, const std::vector<TeamTableListener>& listeners,
    std::function<void(const Json&)> onChange)
{
    if (!realtime)
        return nullptr;
    try {
        std::shared_ptr<RealtimeChannel> channel = realtime->channel(name);
        for (const TeamTableListener& listener : listeners) {
            // The filter text is column, operator and id, such as "team_id=eq.t1" for team t1.
            // Each listener captures its own copy of the callback, so it stays valid after this
            // function returns; an empty callback is tolerated.
            channel->onPostgresChanges(listener.event, listener.table,
                listener.teamColumn + QStringLiteral("=eq.") + teamId,
                [onChange](const Json& change) {
                    if (onChange)
                        onChange(change);
                });
        }
        channel->subscribe();
        return channel;
    } catch (...) {
        return nullptr;
    }
}

TeamRealtimeService::TeamRealtimeService(RealtimeClient* realtime)
    : m_realtime(realtime)
{
}

// Does not remove channels from the client; unsubscribeAll does that, and it has to run while the
// client still exists, since m_realtime is a plain pointer.
TeamRealtimeService::~TeamRealtimeService() = default;

void TeamRealtimeService::subscribe(Slot slot, const QString& prefix, const QString& teamId,
    std::vector<TeamTableListener> listeners, ChangeCallback onChange)
{
    // Only a filled slot blocks. After a failed opening the slot is still null, so a later call
    // tries again.
    if (m_slots[slot])
        return;
    m_slots[slot]
        = openTeamChannel(m_realtime, prefix + teamId, teamId, listeners, std::move(onChange));
}

void TeamRealtimeService::subscribeToTeam(const QString& teamId, ChangeCallback onChange)
{
    // A team's own row carries the team id in "id", hence the column differs from the default
    // "team_id" used by the other kinds.
    subscribe(team, QStringLiteral("teams:"), teamId,
        { { QStringLiteral("teams"), QStringLiteral("UPDATE"), QStringLiteral("id") } },
        std::move(onChange));
}

void TeamRealtimeService::subscribeToStrategies(const QString& teamId, ChangeCallback onChange)
{
    subscribe(strategies, QStringLiteral("team_strategies:"), teamId,
        { { QStringLiteral("team_strategies") } }, std::move(onChange));
}

void TeamRealtimeService::subscribeToPlans(const QString& teamId, ChangeCallback onChange)
{
    subscribe(plans, QStringLiteral("team_training_plans:"), teamId,
        { { QStringLiteral("team_training_plans") } }, std::move(onChange));
}

void TeamRealtimeService::subscribeToPositions(const QString& teamId, ChangeCallback onChange)
{
    subscribe(positions, QStringLiteral("team_member_positions:"), teamId,
        { { QStringLiteral("team_member_positions") } }, std::move(onChange));
}

void TeamRealtimeService::subscribeToThreads(const QString& teamId, ChangeCallback onChange)
{
    subscribe(threads, QStringLiteral("team_threads:"), teamId,
        { { QStringLiteral("team_threads") }, { QStringLiteral("team_thread_messages") } },
        std::move(onChange));
}

void TeamRealtimeService::unsubscribeAll()
{
    for (std::shared_ptr<RealtimeChannel>& channel : m_slots) {
        if (!channel)
            continue;
        // A removal that throws must not keep the remaining channels from being removed. The slot
        // is cleared either way, so the kind can be subscribed again.
        try {
            if (m_realtime)
                m_realtime->removeChannel(channel);
        } catch (...) {
        }
        channel.reset();
    }
}

int TeamRealtimeService::openChannels() const
{
    int open = 0;
    for (const std::shared_ptr<RealtimeChannel>& channel : m_slots)
        open += channel ? 1 : 0;
    return open;
}

int TeamRealtimeService::joinedChannels() const
{
    int joined = 0;
    // The null test comes first, so isJoined is asked of open channels only; the condition as a
    // whole selects 1 or 0.
    for (const std::shared_ptr<RealtimeChannel>& channel : m_slots)
        joined += channel && channel->isJoined() ? 1 : 0;
    return joined;
}

} // namespace velmora
