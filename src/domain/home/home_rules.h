#pragma once

#include "data/models/scheduled_session.h"
#include "data/models/strategy_metadata.h"

#include <QString>

#include <optional>
#include <vector>

namespace velmora {

// The lesson the coach home offers: the tutorial and whether the hero card guides it.
struct LessonOffer {
    QString tutorialId;
    bool guided = false;
    friend bool operator==(const LessonOffer&, const LessonOffer&) = default;
};

// None once the coach skipped the tutorials (known markers) or without a suggestion; guided
// on a first run when the suggestion is "create_first".
std::optional<LessonOffer> coachLessonOffer(bool firstRun,
    const std::optional<bool>& tutorialsSkipped, const std::optional<QString>& suggestionId);

// The plays outside the trash but `leaveOut`, last changed first (the modification time, else
// the creation time), at most `limit` of them.
std::vector<StrategyMetadata> recentActivePlays(const std::vector<StrategyMetadata>& plays,
    std::size_t limit, const std::optional<QString>& leaveOut = std::nullopt);

// "/training-plans/<id>" for a team session, "/planner/<id>" for a personal one.
QString sessionPath(const ScheduledSession& session);
// "/training-plans/edit?id=<id>" or "/planner/edit?id=<id>".
QString sessionEditPath(const ScheduledSession& session);
// The plan editor of the target, on `day` at 18:00 local when given:
// "/planner/edit?date=2026-03-05T18%3A00%3A00.000".
QString planOnPath(bool team, const std::optional<DateTime>& day);
// The start times of the drafts that lie after `now`, in list order.
std::vector<DateTime> futureDraftDays(
    const std::vector<ScheduledSession>& sessions, const DateTime& now);

} // namespace velmora
