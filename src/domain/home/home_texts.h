#pragma once

#include "core/date_time.h"
#include "domain/home/coach_home_focus.h"
#include "i18n/text_arg.h"

#include <QString>

#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace velmora {

// The text of `key` in the current language, its parameters filled; empty for an unknown key.
QString homeText(
    const char* key, std::initializer_list<std::pair<const char*, i18n::TextArg>> args);
QString homeText(const char* key);

// "Morning" before 12, "Afternoon" before 18, "Evening" after; "Welcome" on a first run.
QString coachGreetingWord(const CoachHomeFocus& focus, const DateTime& now);
// "Morning, Sam." or "Morning.".
QString coachGreetingHeadline(
    const std::optional<QString>& firstName, const CoachHomeFocus& focus, const DateTime& now);
// The one-sentence summary under the headline; none while loading.
std::optional<QString> coachGreetingLine(const CoachHomeFocus& focus);
// The first word of an account's display name; none for an empty or missing one.
std::optional<QString> firstNameOf(const std::optional<QString>& displayName);

// "TONIGHT · 21:30", "TOMORROW · 09:00" or the short weekday upper-cased with the time.
QString sessionEyebrow(const ScheduledSession& session, const DateTime& now);
// "Your squad · 3 strategies · 45 min"; the minutes only when known.
QString sessionMetaText(const ScheduledSession& session);
// The study line of a team session soon.
QString tallyText(const coach::StudyTally& tally, const std::optional<int64_t>& readyCount);
// "Thursday is ready", "Tuesday and Friday are ready", or "n sessions are ready".
QString draftsTitle(int64_t count, const std::vector<DateTime>& draftDays);
// A session name this short shares its row with the button.
bool sessionTitleInline(const QString& name);
inline constexpr int kInlineTitleLength = 28;

// The age of a play against `now`: "59m ago", "1h ago", "6d ago", else "Mar 5" (the month and day
// of the time as stored).
QString playAgeText(const DateTime& changedAt, const DateTime& now);

} // namespace velmora
