#pragma once

#include "core/state/provider.h"

#include <QString>

#include <set>

namespace velmora {

// The one-time hints a user has already been shown ("editor_inactivity_help", ...). This least
// form keeps them for the session; the shell's stored record replaces it. Kept. UI thread.
class NudgeTracker final : public state::Notifier<std::set<QString>> {
public:
    std::set<QString> build() override { return {}; }
    bool wasShown(const QString& id) const { return state().contains(id); }
    void markShown(const QString& id)
    {
        std::set<QString> next = state();
        next.insert(id);
        setState(next);
    }
};

inline const state::NotifierProvider<NudgeTracker> nudgeTrackerProvider { state::Lifetime::kept };

} // namespace velmora
