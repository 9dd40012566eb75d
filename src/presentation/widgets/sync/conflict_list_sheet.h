#pragma once

#include "data/models/sync_models.h"

#include "core/async/task.h"
#include "core/date_time.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace velmora {

// How old a conflict is, as its list row labels it.
struct ConflictSeverity {
    QString label;
    QColor color;
};
// By whole 24-hour periods since the local change: RECENT under 3, OLD under 7, else STALE.
ConflictSeverity conflictSeverity(const DateTime& localModifiedAt, const DateTime& now);

// "a moment ago", "a minute ago", "5 minutes ago", "an hour ago", "3 hours ago", "a day ago",
// "4 days ago", "a month ago", "2 months ago", "a year ago", "3 years ago"; a time ahead of
// `now` reads "a moment ago".
QString relativeTimePhrase(const DateTime& then, const DateTime& now);

// The open conflicts as a bottom sheet: a title, the count and one row per conflict in the order
// given; a tapped row goes to `onConflictTap`. It shows the list it was given and does not
// refresh. UI thread.
class ConflictListSheet : public QWidget {
public:
    using TapHandler = std::function<void(const SyncConflict&)>;

    ConflictListSheet(
        std::vector<SyncConflict> conflicts, TapHandler onConflictTap, QWidget* parent = nullptr);

    // Shows the sheet over the window of `context`, 70 % of its height and dragged between 50 %
    // and 95 %; completes when it closes. Fails with StateError when no navigator shows `context`.
    static Task<void> show(
        QWidget* context, std::vector<SyncConflict> conflicts, TapHandler onConflictTap);

    QString subtitle() const;
    // The rows, in the order of the list.
    std::vector<QWidget*> rows() const;

private:
    std::vector<SyncConflict> m_conflicts;
    TapHandler m_onTap;
    std::vector<QWidget*> m_rows;
};

} // namespace velmora
