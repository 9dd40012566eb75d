#include "presentation/services/onboarding_service.h"

#include "core/date_time.h"
#include "data/providers/storage_providers.h"
#include "data/repositories/box/box_metadata_repository.h"
#include "data/repositories/storage/storage_repository.h"
#include "presentation/widgets/tutorial/tutorial_guidance.h"

#include "core/state/ref.h"

#include <vector>

namespace velmora {

namespace {

const QString browserTour = QStringLiteral("browser");
const QString lastShownKey = QStringLiteral("onboarding_last_shown");
const QString versionKey = QStringLiteral("onboarding_version");

QString tourKey(UserRole role, const QString& name)
{
    return QStringLiteral("onboarding_") + userRoleName(role) + u'_' + name;
}

QString completionKey(const QString& tutorialId)
{
    return QStringLiteral("tutorial_") + tutorialId + QStringLiteral("_completed");
}

bool isSharedTour(const QString& tour)
{
    return tour == browserTour;
}

UserRole otherRole(UserRole role)
{
    return role == UserRole::coach ? UserRole::player : UserRole::coach;
}

} // namespace

const state::FutureProvider<std::shared_ptr<OnboardingService>> onboardingServiceProvider {
    state::Lifetime::kept,
    [](state::Ref& ref) -> Task<std::shared_ptr<OnboardingService>> {
        std::shared_ptr<StorageRepository> storage
            = co_await ref.watchFuture(storageRepositoryProvider);
        co_return std::make_shared<OnboardingService>(std::move(storage));
    }
};

const QStringList& OnboardingService::toursOf(UserRole)
{
    static const QStringList tours { browserTour };
    return tours;
}

OnboardingService::OnboardingService(std::shared_ptr<StorageRepository> storage)
    : m_storage(std::move(storage))
{
}

Task<bool> OnboardingService::hasCompletedTour(QString tour, UserRole role)
{
    const std::optional<bool> flag
        = co_await m_storage->metadata().getValue<bool>(tourKey(role, tour));
    co_return flag.value_or(false);
}

Task<bool> OnboardingService::needsOnboarding(UserRole role)
{
    const std::optional<bool> done
        = co_await m_storage->metadata().getValue<bool>(tourKey(role, QStringLiteral("completed")));
    co_return done != true;
}

Task<void> OnboardingService::completeTour(QString tour, UserRole role)
{
    BoxMetadataRepository& metadata = m_storage->metadata();
    co_await metadata.setValue(tourKey(role, tour), true);
    if (isSharedTour(tour))
        co_await metadata.setValue(tourKey(otherRole(role), tour), true);
    // Started together, awaited in turn: one read per tour of the role.
    std::vector<Task<bool>> reads;
    for (const QString& each : toursOf(role))
        reads.push_back(hasCompletedTour(each, role));
    bool all = true;
    for (Task<bool>& read : reads)
        all = (co_await read) && all;
    if (!all)
        co_return;
    co_await metadata.setValue(tourKey(role, QStringLiteral("completed")), true);
    co_await metadata.setValue(lastShownKey, DateTime::now().toIso8601());
    co_await metadata.setValue(versionKey, QStringLiteral("1.0.0"));
}

Task<QMap<QString, bool>> OnboardingService::getTutorialCompletions(UserRole role)
{
    QMap<QString, bool> done;
    for (const QString& id : tutorialIdsForRole(role == UserRole::player))
        done.insert(id, co_await hasTutorialCompleted(id));
    co_return done;
}

Task<bool> OnboardingService::hasTutorialCompleted(QString tutorialId)
{
    const std::optional<bool> flag
        = co_await m_storage->metadata().getValue<bool>(completionKey(tutorialId));
    co_return flag.value_or(false);
}

Task<void> OnboardingService::completeTutorial(QString tutorialId)
{
    co_await m_storage->metadata().setValue(completionKey(tutorialId), true);
}

Task<void> OnboardingService::forgetTutorial(QString tutorialId)
{
    co_await m_storage->metadata().removeValue(completionKey(tutorialId));
}

Task<void> OnboardingService::resetTutorials(UserRole role)
{
    for (const QString& id : tutorialIdsForRole(role == UserRole::player))
        co_await forgetTutorial(id);
}

Task<void> OnboardingService::resetOnboarding(std::optional<UserRole> role)
{
    if (!role) {
        co_await resetOnboarding(UserRole::coach);
        co_await resetOnboarding(UserRole::player);
        co_await m_storage->metadata().removeValue(versionKey);
        co_await m_storage->metadata().removeValue(lastShownKey);
        co_return;
    }
    // Stored data may still hold tour names that no screen runs any more.
    static const char* const names[] = { "completed", "welcome", "browser", "field_editor",
        "lateral_menu", "timeline", "share", "import" };
    for (const char* name : names)
        co_await m_storage->metadata().removeValue(tourKey(*role, QString::fromLatin1(name)));
}

} // namespace velmora
