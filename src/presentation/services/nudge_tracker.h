#pragma once

#include "core/async/task.h"
#include "core/state/provider.h"

#include <QString>
#include <QStringList>

#include <set>

namespace velmora {

// The one-time hints this device has already shown, kept as "nudge_" + id + "_shown" = true in
// the metadata box. The state holds the shown ids: empty while the stored flags load (readers
// treat that as nothing shown) and rebuilt whenever the storage repository is. Kept. UI thread.
class NudgeTracker final : public state::Notifier<std::set<QString>> {
public:
    // The known nudges, in order; only the editor's help is ever marked.
    static inline const QStringList kIds
        = { QStringLiteral("first_save_tutorial"), QStringLiteral("editor_inactivity_help") };
    static QString keyOf(const QString& id)
    {
        return QStringLiteral("nudge_") + id + QStringLiteral("_shown");
    }

    std::set<QString> build() override;
    bool wasShown(const QString& id) const { return hasState() && state().contains(id); }
    // Stores the flag, then adds the id; a storage failure (not initialised, a failed write)
    // fails the task and leaves the state as it was.
    Task<void> markShown(const QString& id);

private:
    Task<void> load();
    void addShown(const QString& id);
    Task<void> finishMark(Task<void> stored, QString id);
    Task<void> markShownLater(QString id);
    int m_generation = 0;
};

inline const state::NotifierProvider<NudgeTracker> nudgeTrackerProvider { state::Lifetime::kept };

} // namespace velmora
