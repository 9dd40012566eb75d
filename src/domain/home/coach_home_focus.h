#pragma once

#include "data/models/scheduled_session.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace velmora {

namespace coach {

// How many players finished a team plan's study, of how many.
struct StudyTally {
    int64_t studied = 0;
    int64_t total = 0;
    friend bool operator==(const StudyTally&, const StudyTally&) = default;
};

// An input of the focus is not loaded yet.
struct FocusLoading {
    friend bool operator==(const FocusLoading&, const FocusLoading&) = default;
};
// A non-draft session with items starts within the near window; the tally and the ready count
// only for a team session whose study figures are known.
struct FocusSessionSoon {
    ScheduledSession session;
    std::optional<StudyTally> tally {};
    std::optional<int64_t> readyCount {};
    friend bool operator==(const FocusSessionSoon&, const FocusSessionSoon&) = default;
};
struct FocusDraftsToPublish {
    int64_t count = 1;
    std::optional<int64_t> memberCount {};
    // Who gets the sessions: the team's players, the coaches left out.
    std::optional<int64_t> playerCount {};
    friend bool operator==(const FocusDraftsToPublish&, const FocusDraftsToPublish&) = default;
};
struct FocusEmptySession {
    ScheduledSession session;
    friend bool operator==(const FocusEmptySession&, const FocusEmptySession&) = default;
};
struct FocusTeamNoMembers {
    friend bool operator==(const FocusTeamNoMembers&, const FocusTeamNoMembers&) = default;
};
// The library holds no play outside the trash: the coach's first run.
struct FocusFirstPlay {
    friend bool operator==(const FocusFirstPlay&, const FocusFirstPlay&) = default;
};
struct FocusPlanNextSession {
    int64_t playCount = 1;
    std::optional<int64_t> memberCount {};
    std::optional<int64_t> playerCount {};
    friend bool operator==(const FocusPlanNextSession&, const FocusPlanNextSession&) = default;
};

} // namespace coach

// The coach's single most useful next step; kinds never compare equal to each other.
using CoachHomeFocus = std::variant<coach::FocusLoading, coach::FocusSessionSoon,
    coach::FocusDraftsToPublish, coach::FocusEmptySession, coach::FocusTeamNoMembers,
    coach::FocusFirstPlay, coach::FocusPlanNextSession>;

// A session counts as still coming for this long after its start.
inline constexpr int64_t kSessionGraceHours = 6;

// Picks the focus from the calendar, the library and the team; never FocusLoading. `now` is
// local; the sessions may come in any order. `playerCount` only travels to the texts.
CoachHomeFocus resolveCoachHomeFocus(bool hasTeam, const DateTime& now,
    const std::vector<ScheduledSession>& sessions, int64_t activePlayCount,
    std::optional<int64_t> memberCount, std::optional<int64_t> playerCount = std::nullopt);

// `focus` with the study figures of its team session; unchanged without a tally or for a
// personal session.
coach::FocusSessionSoon withStudyTally(coach::FocusSessionSoon focus,
    std::optional<coach::StudyTally> tally, std::optional<int64_t> readyCount);

// The sessions starting in [start, end), by start time.
std::vector<ScheduledSession> sessionsInWeek(
    const std::vector<ScheduledSession>& sessions, const DateTime& start, const DateTime& end);

// `day` when it lies in the week, else none.
std::optional<DateTime> selectionWithinWeek(
    const std::optional<DateTime>& day, const PlannerWeek& week);

// (personal, team) counts.
std::pair<int64_t, int64_t> countWeekSources(const std::vector<ScheduledSession>& sessions);

} // namespace velmora
