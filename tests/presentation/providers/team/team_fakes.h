/*
 * Stands in for the team providers in tests: each fake answers build() with a task that is already
 * complete, so no backend or delay is involved. The member helper and the fake team share the id
 * "team-1", which ties a made member to that team.
 */
#pragma once

#include "data/models/team/team_models.h"
#include "data/providers/team/current_team.h"
#include "data/providers/team/team_strategies.h"

#include <vector>

namespace velmora::testing {

// The team's shared plays as listed, without a backend.
class ListedPlays final : public TeamStrategies {
public:
    explicit ListedPlays(std::vector<TeamStrategy> plays)
        : m_plays(std::move(plays))
    {
    }
    Task<std::vector<TeamStrategy>> build() override
    {
        // Hands over m_plays without moving it out, so a rebuild lists the same plays again.
        return Task<std::vector<TeamStrategy>>::ready(m_plays);
    }

private:
    std::vector<TeamStrategy> m_plays;
};

// Settles with an empty optional: a finished load that found no team, not a load still running.
class NoTeam final : public CurrentTeam {
public:
    Task<std::optional<Team>> build() override { return Task<std::optional<Team>>::ready({}); }
};

// An active member of "team-1" (or one of the given status).
inline TeamMember teamMember(
    const char* user, TeamRole role, TeamMemberStatus status = TeamMemberStatus::active)
{
    TeamMember::Fields fields;
    fields.teamId = QStringLiteral("team-1");
    fields.userId = QString::fromLatin1(user);
    fields.role = role;
    fields.status = status;
    return TeamMember(fields);
}

// The team "team-1".
class StudyTeam final : public CurrentTeam {
public:
    Task<std::optional<Team>> build() override
    {
        Team::Fields fields;
        fields.id = QStringLiteral("team-1");
        return Task<std::optional<Team>>::ready(Team(fields));
    }
};

} // namespace velmora::testing
