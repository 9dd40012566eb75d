#pragma once

#include "core/async/task.h"
#include "core/state/future_provider.h"
#include "data/repositories/storage/user_role.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace velmora {

class StorageRepository;

// What the user has learnt: the tutorial completion flags ("tutorial_<id>_completed") and the
// guided-tour flags ("onboarding_<role>_<tour>", "onboarding_<role>_completed") in the metadata
// of the open library. Every operation reads or writes the store afresh; a storage failure
// propagates as the repository's StorageException. UI thread.
class OnboardingService {
public:
    // The tours each role runs; "browser" is shared by both roles.
    static const QStringList& toursOf(UserRole role);

    explicit OnboardingService(std::shared_ptr<StorageRepository> storage);

    // The stored tour flag; absent counts as not done.
    Task<bool> hasCompletedTour(QString tour, UserRole role);
    // False only when the role's onboarding is stored as completed.
    Task<bool> needsOnboarding(UserRole role);
    // Marks the tour done (for both roles when it is shared); once every tour of the role is
    // done, also the role's onboarding, with the local time shown last and the version "1.0.0".
    Task<void> completeTour(QString tour, UserRole role);
    // Each tutorial of the role's list to whether it is done.
    Task<QMap<QString, bool>> getTutorialCompletions(UserRole role);
    // The stored flag; absent counts as not done.
    Task<bool> hasTutorialCompleted(QString tutorialId);
    Task<void> completeTutorial(QString tutorialId);
    // Removes one tutorial's flag.
    Task<void> forgetTutorial(QString tutorialId);
    // Removes the flags of the role's tutorials, one after the other; other roles keep theirs.
    Task<void> resetTutorials(UserRole role);
    // Removes the role's onboarding entries, stale tour names included; without a role both
    // roles' and the two shared entries.
    Task<void> resetOnboarding(std::optional<UserRole> role = std::nullopt);

private:
    std::shared_ptr<StorageRepository> m_storage;
};

// Made once the library's storage is open. Kept.
extern const state::FutureProvider<std::shared_ptr<OnboardingService>> onboardingServiceProvider;

} // namespace velmora
