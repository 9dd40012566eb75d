#pragma once

#include "core/async/task.h"
#include "core/state/future_provider.h"

#include <QString>
#include <QStringList>

#include <map>
#include <set>

namespace velmora {

// The one-time hints this device has already shown, kept as "nudge_" + id + "_shown" = true in
// the metadata box. The state maps every known id to whether it was shown; it loads (and is
// rebuilt whenever the storage repository is), and a failed read leaves it in error, which
// readers treat as nothing shown. Kept. UI thread.
class NudgeTracker final : public state::AsyncNotifier<std::map<QString, bool>> {
public:
    using Shown = std::map<QString, bool>;
    // The known nudges, in order; only the editor's help is ever marked.
    static inline const QStringList kIds
        = { QStringLiteral("first_save_tutorial"), QStringLiteral("editor_inactivity_help") };
    static QString keyOf(const QString& id)
    {
        return QStringLiteral("nudge_") + id + QStringLiteral("_shown");
    }

    Task<Shown> build() override;
    // From the current map without waiting: false while loading or after a failure with no map.
    bool wasShown(const QString& id) const;
    // Stores the flag, then sets the id in the map (loading or failed before included); a storage
    // failure (not initialised, a failed write) fails the task and leaves the state as it was.
    Task<void> markShown(const QString& id);

private:
    void addShown(const QString& id);
    Task<void> finishMark(Task<void> stored, QString id);
    Task<void> markShownLater(QString id);
    // Marked by this run: a build that read the box before the mark landed still reports them.
    std::set<QString> m_marked;
};

inline const state::AsyncNotifierProvider<NudgeTracker> nudgeTrackerProvider {
    state::Lifetime::kept
};

} // namespace velmora
