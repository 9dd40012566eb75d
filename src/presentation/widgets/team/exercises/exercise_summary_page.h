#pragma once

#include "domain/services/exercises/exercise_model.h"

#include "core/date_time.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace velmora {

// The end of a quiz: the count of each outcome, when the next review falls due, "Back to home"
// and, only when given, "Again". UI thread.
class ExerciseSummaryPage : public QWidget {
public:
    ExerciseSummaryPage(const std::vector<exercises::ExerciseResult>& results,
        std::optional<DateTime> nextDue, std::function<void()> onDone,
        std::function<void()> onAgain, QWidget* parent = nullptr);

    // "Nothing more before the session", else "Next: <MMMEd of the local due time>".
    static QString nextDueLine(const std::optional<DateTime>& nextDue);
};

} // namespace velmora
