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
        return Task<std::vector<TeamStrategy>>::ready(m_plays);
    }

private:
    std::vector<TeamStrategy> m_plays;
};

class NoTeam final : public CurrentTeam {
public:
    Task<std::optional<Team>> build() override { return Task<std::optional<Team>>::ready({}); }
};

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
