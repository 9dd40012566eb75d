#pragma once

#include "core/async/task.h"
#include "core/state/provider.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

namespace velmora {

namespace state {
class ProviderContainer;
}

// Where the completion flags of the tutorials live between runs.
class TutorialCompletionStore {
public:
    virtual ~TutorialCompletionStore() = default;
    // The stored flag of `tutorialId`; absent counts as not completed.
    virtual Task<bool> isCompleted(QString tutorialId) = 0;
    virtual Task<void> markCompleted(QString tutorialId) = 0;
    virtual Task<void> forget(QString tutorialId) = 0;
};

// None until start-up installs the library's metadata store; without one completions last for
// the session only. Kept.
inline const state::StateProvider<std::shared_ptr<TutorialCompletionStore>>
    tutorialCompletionStoreProvider { state::Lifetime::kept,
        std::shared_ptr<TutorialCompletionStore>() };

// The flags "tutorial_<id>_completed" in the metadata of the open library (read afresh at every
// call, so a library opened later is used).
std::shared_ptr<TutorialCompletionStore> metadataTutorialCompletionStore(
    state::ProviderContainer& container);

// Whether the completion map holds the current role's stored flags: false from the start and
// after a change of role or a reset until every flag has been read. A screen that judges what to
// offer from the map waits for it. Kept.
inline const state::StateProvider<bool> tutorialCompletionLoadedProvider { state::Lifetime::kept,
    false };

// Which tutorials the current role has completed (tutorial id to done). The map starts empty and
// takes the role's stored flags all at once, when the store has read them; a flag written
// meanwhile is kept. Rebuilt when the role changes. Kept. UI thread.
class TutorialCompletion final : public state::Notifier<QMap<QString, bool>> {
public:
    QMap<QString, bool> build() override;
    bool isCompleted(const QString& id) const { return state().value(id, false); }
    // Stores the flag, then marks `id` done (also an id the role does not list). A storage
    // failure propagates and leaves the map unchanged.
    Task<void> completeTutorial(QString id);
    // Removes the flags of the role's tutorials, then reads the store again.
    Task<void> resetAll();

private:
    Task<void> load(QStringList ids);
    void setLoaded(bool loaded);
    // Counts the loads, so that only the latest one publishes.
    int m_loads = 0;
};

inline const state::NotifierProvider<TutorialCompletion> tutorialCompletionProvider {
    state::Lifetime::kept
};

} // namespace velmora
