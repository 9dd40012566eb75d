#pragma once

#include "core/json.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace velmora {

class RealtimeChannel;
class RealtimeClient;

// One row-change listener of a team channel: the table, the events ("*", "INSERT", "UPDATE"
// or "DELETE") and the column the team id filters on.
struct TeamTableListener {
    QString table;
    QString event = QStringLiteral("*");
    QString teamColumn = QStringLiteral("team_id");
};

// Opens the channel `name` with one listener per entry, each filtered to `teamId` and handing
// every change (type, table, commit time, record, old record) to `onChange` unchanged, and
// subscribes it. Null when there is no realtime connection or opening fails: the caller goes on
// without live changes. The caller removes the channel through `realtime` when done.
std::shared_ptr<RealtimeChannel> openTeamChannel(RealtimeClient* realtime, const QString& name,
    const QString& teamId, const std::vector<TeamTableListener>& listeners,
    std::function<void(const Json&)> onChange);

// The five channels of one team: the team's own row (updates only), its plays, plans, member
// positions, and threads with their messages (two listeners on one channel). Each kind opens
// once; a second subscription does nothing, whatever team it names. A channel that fails to
// open stays closed. Used for one team by one owner. UI thread.
class TeamRealtimeService {
public:
    using ChangeCallback = std::function<void(const Json& change)>;

    explicit TeamRealtimeService(RealtimeClient* realtime);
    ~TeamRealtimeService();
    TeamRealtimeService(const TeamRealtimeService&) = delete;
    TeamRealtimeService& operator=(const TeamRealtimeService&) = delete;

    void subscribeToTeam(const QString& teamId, ChangeCallback onChange);
    void subscribeToStrategies(const QString& teamId, ChangeCallback onChange);
    void subscribeToPlans(const QString& teamId, ChangeCallback onChange);
    void subscribeToPositions(const QString& teamId, ChangeCallback onChange);
    void subscribeToThreads(const QString& teamId, ChangeCallback onChange);
    // Removes the open channels in the order team, plays, plans, positions, threads.
    void unsubscribeAll();

    // How many channels are open, and how many of them the backend has joined.
    int openChannels() const;
    int joinedChannels() const;

private:
    enum Slot { team, strategies, plans, positions, threads, slotCount };
    void subscribe(Slot slot, const QString& prefix, const QString& teamId,
        std::vector<TeamTableListener> listeners, ChangeCallback onChange);

    RealtimeClient* m_realtime;
    std::array<std::shared_ptr<RealtimeChannel>, slotCount> m_slots;
};

} // namespace velmora
