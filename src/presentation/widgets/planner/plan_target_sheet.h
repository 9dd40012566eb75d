#pragma once

#include "data/models/scheduled_session.h"

#include "core/async/task.h"

#include <QStringView>
#include <QWidget>

#include <optional>

namespace velmora {

// Where a coach's new session goes: "For the squad" or "Just for you", under the day when one
// is given. Only asks; tapping a tile closes the sheet with its target. UI thread.
class PlanTargetSheet : public QWidget {
public:
    explicit PlanTargetSheet(std::optional<DateTime> day, QWidget* parent = nullptr);

    // The day line: the skeleton "MMMMEEEEd" in `languageCode`, first letter upper-cased by the
    // language's rule (Turkish and Azerbaijani "i" becomes "İ").
    static QString dayLine(const DateTime& day, QStringView languageCode);
    // The tiles in order, by their titles.
    QStringList tileTitles() const;
};

// Opens the target sheet over `context`'s window; the chosen target, none when dismissed.
Task<std::optional<PlanSource>> showPlanTargetSheet(QWidget* context, std::optional<DateTime> day);

} // namespace velmora
