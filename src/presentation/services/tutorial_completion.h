#pragma once

#include "core/state/provider.h"

#include <QMap>
#include <QString>

namespace velmora {

// Which tutorials the current role has completed (tutorial id to done). This least form keeps
// them for the session; the tutorials subsystem's stored record replaces it. Kept. UI thread.
class TutorialCompletion final : public state::Notifier<QMap<QString, bool>> {
public:
    QMap<QString, bool> build() override { return {}; }
    bool isCompleted(const QString& id) const { return state().value(id, false); }
    void completeTutorial(const QString& id)
    {
        QMap<QString, bool> next = state();
        next.insert(id, true);
        setState(next);
    }
    void resetAll() { setState({}); }
};

inline const state::NotifierProvider<TutorialCompletion> tutorialCompletionProvider {
    state::Lifetime::kept
};

} // namespace velmora
