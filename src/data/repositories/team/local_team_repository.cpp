/*
 * Holds teams and members in two boxes, each keyed by the record's own id, so work on one team's
 * members scans the whole member box and compares the stored team id. Records come back as typed
 * objects, and an entry that does not read as the expected type is passed over as if absent.
 * initialize fills both box pointers before the flag is set, and the other operations rely on
 * that. close undoes it, after which initialize can open the boxes again.
 */
#include "data/repositories/team/local_team_repository.h"

#include "data/models/box/team_type_adapters.h"
#include "data/repositories/storage/box_opener.h"

#include "box_store/box/box.h"
#include "box_store/box_store.h"
#include "core/platform_errors.h"

namespace velmora {

using box_store::BoxKey;
using box_store::BoxValue;

LocalTeamRepository::LocalTeamRepository(std::shared_ptr<const BoxOpener> opener)
    : m_opener(std::move(opener))
{
}

LocalTeamRepository::~LocalTeamRepository() = default;

void LocalTeamRepository::ensureInitialized() const
{
    if (!m_initialized)
        throw StateError(QStringLiteral("LocalTeamRepository not initialized"));
}

Task<void> LocalTeamRepository::initialize()
{
    if (m_initialized)
        co_return;
    if (!m_opener)
        throw StateError(QStringLiteral("The box opener is not set: storage has not been opened."));
    // The records read even before start-up registers them; registering again changes nothing.
    TeamTypeAdapters::registerAdapters(m_opener->engine());
    // Both boxes are opened into locals first. If the second open throws, the fields and the flag
    // are untouched and initialize can be called again.
    auto teams = m_opener->openBox(QStringLiteral("teams"), QStringLiteral("Team"));
    auto members = m_opener->openBox(QStringLiteral("team_members"), QStringLiteral("TeamMember"));
    m_teams = std::move(teams);
    m_members = std::move(members);
    m_initialized = true;
}

Task<void> LocalTeamRepository::cacheTeam(Team team)
{
    ensureInitialized();
    m_teams->put(BoxKey(team.id()), BoxValue::object(team));
    co_return;
}

Task<std::optional<Team>> LocalTeamRepository::getTeam(QString teamId)
{
    ensureInitialized();
    const BoxValue value = m_teams->get(BoxKey(teamId));
    const Team* team = value.objectAs<Team>();
    // The team is copied into the result, so the caller holds nothing that points into the local
    // value.
    co_return team ? std::optional<Team>(*team) : std::nullopt;
}

Task<std::vector<Team>> LocalTeamRepository::getUserTeams()
{
    ensureInitialized();
    std::vector<Team> teams;
    for (const BoxValue& value : m_teams->values())
        if (const Team* team = value.objectAs<Team>())
            teams.push_back(*team);
    co_return teams;
}

Task<void> LocalTeamRepository::updateTeam(QString teamId, bool leaderboardEnabled)
{
    ensureInitialized();
    const BoxValue value = m_teams->get(BoxKey(teamId));
    if (const Team* team = value.objectAs<Team>()) {
        // The whole record is written back under the same key; there is no partial write of one
        // field.
        m_teams->put(BoxKey(teamId),
            BoxValue::object(team->copyWith({ .leaderboardEnabled = leaderboardEnabled })));
    }
    co_return;
}

Task<void> LocalTeamRepository::cacheMembers(std::vector<TeamMember> members)
{
    ensureInitialized();
    std::vector<box_store::Box::Entry> entries;
    entries.reserve(members.size());
    for (const TeamMember& member : members)
        entries.emplace_back(BoxKey(member.id()), BoxValue::object(member));
    m_members->putAll(std::move(entries));
    co_return;
}

Task<std::vector<TeamMember>> LocalTeamRepository::getTeamMembers(QString teamId)
{
    ensureInitialized();
    std::vector<TeamMember> members;
    for (const BoxValue& value : m_members->values()) {
        const TeamMember* member = value.objectAs<TeamMember>();
        // Removed members may still be stored, so they are filtered out at reading time.
        if (member && member->teamId() == teamId && member->status() != TeamMemberStatus::removed)
            members.push_back(*member);
    }
    co_return members;
}

Task<void> LocalTeamRepository::clearTeamCache(QString teamId)
{
    ensureInitialized();
    m_teams->deleteKey(BoxKey(teamId));
    // The keys are gathered first so that nothing is deleted while the loop walks the box. Status
    // is not tested here, so removed members of the team go too.
    std::vector<BoxKey> keys;
    for (const BoxKey& key : m_members->keys()) {
        const BoxValue value = m_members->get(key);
        const TeamMember* member = value.objectAs<TeamMember>();
        if (member && member->teamId() == teamId)
            keys.push_back(key);
    }
    for (const BoxKey& key : keys)
        m_members->deleteKey(key);
    co_return;
}

Task<void> LocalTeamRepository::clearAll()
{
    // The box pointers are null until this has completed, so the two clears below depend on it.
    co_await initialize();
    m_teams->clear();
    m_members->clear();
}

Task<void> LocalTeamRepository::close()
{
    for (std::shared_ptr<box_store::Box>* box : { &m_teams, &m_members }) {
        // A null pointer means never opened or already closed, which makes a second close
        // harmless.
        if (*box && (*box)->isOpen())
            (*box)->close();
        box->reset();
    }
    m_initialized = false;
    co_return;
}

} // namespace velmora
