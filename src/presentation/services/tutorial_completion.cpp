/*
 * Keeps the map of completed tutorials in step with the flags in the store. build() returns an
 * empty map and queues load(), which reads the role's flags and publishes them in one step.
 * completeTutorial() and resetAll() change the store first and the map afterwards. Each coroutine
 * of the notifier holds a keep-alive and checks mounted() after a wait before it touches the state
 * again.
 */
#include "presentation/services/tutorial_completion.h"

#include "core/async/microtask_queue.h"
#include "core/state/provider_container.h"
#include "data/providers/user_role_provider.h"
#include "data/repositories/storage/user_role.h"
#include "presentation/services/onboarding_service.h"
#include "presentation/widgets/tutorial/tutorial_guidance.h"

#include <vector>

namespace velmora {

namespace {

class MetadataCompletionStore final : public TutorialCompletionStore {
public:
    explicit MetadataCompletionStore(state::ProviderContainer& container)
        : m_container(container)
    {
    }

    Task<bool> isCompleted(QString tutorialId) override
    {
        const auto service = co_await m_container.readFuture(onboardingServiceProvider);
        co_return co_await service->hasTutorialCompleted(std::move(tutorialId));
    }
    Task<void> markCompleted(QString tutorialId) override
    {
        const auto service = co_await m_container.readFuture(onboardingServiceProvider);
        co_await service->completeTutorial(std::move(tutorialId));
    }
    Task<void> forget(QString tutorialId) override
    {
        const auto service = co_await m_container.readFuture(onboardingServiceProvider);
        co_await service->forgetTutorial(std::move(tutorialId));
    }

private:
    state::ProviderContainer& m_container;
};

// build() passes true for `watch`, so that a change of role rebuilds the map; resetAll() only
// needs the role at that moment. A role that cannot be read counts as not a player.
bool roleIsPlayer(const state::Ref& ref, bool watch)
{
    try {
        const UserRole role
            = watch ? ref.watch(requireUserRoleProvider) : ref.read(requireUserRoleProvider);
        return role == UserRole::player;
    } catch (...) {
        return false;
    }
}

} // namespace

std::shared_ptr<TutorialCompletionStore> metadataTutorialCompletionStore(
    state::ProviderContainer& container)
{
    return std::make_shared<MetadataCompletionStore>(container);
}

QMap<QString, bool> TutorialCompletion::build()
{
    const QStringList ids = tutorialIdsForRole(roleIsPlayer(ref(), true));
    // The store may answer at once; the map is published after this build.
    scheduleMicrotask([this, alive = keepAlive(), ids] {
        // Nobody awaits this load, so the callback takes its error and drops it.
        if (mounted())
            load(ids).then([](const Task<void>& done) { (void)done.error(); });
    });
    return {};
}

void TutorialCompletion::setLoaded(bool loaded)
{
    ref().notifier(tutorialCompletionLoadedProvider)->setState(loaded);
}

Task<void> TutorialCompletion::load(QStringList ids)
{
    const auto alive = keepAlive();
    // A newer load raises m_loads, which makes an older one stop at its next check. If load 1
    // still waits for a flag when resetAll() starts load 2, load 1 returns without publishing and
    // load 2 alone sets the map.
    const int load = ++m_loads;
    setLoaded(false);
    QStringList done;
    // Without a store `done` stays empty, yet the loaded flag still turns true at the end, so
    // waiting screens go on.
    if (const auto store = ref().read(tutorialCompletionStoreProvider)) {
        // Every flag is asked for at once; the map takes them together.
        std::vector<Task<bool>> reads;
        for (const QString& id : ids)
            reads.push_back(store->isCompleted(id));
        for (qsizetype i = 0; i < ids.size(); ++i) {
            bool completed = false;
            try {
                completed = co_await reads[size_t(i)];
            } catch (...) {
                // An unreadable flag counts as not completed.
            }
            if (!mounted() || load != m_loads)
                co_return;
            if (completed)
                done.append(ids[i]);
        }
    }
    // Merges into the current map instead of replacing it, since completeTutorial() may have added
    // an id during the reads.
    QMap<QString, bool> next = state();
    for (const QString& id : done)
        next.insert(id, true);
    setState(next);
    setLoaded(true);
}

Task<void> TutorialCompletion::completeTutorial(QString id)
{
    const auto alive = keepAlive();
    if (const auto store = ref().read(tutorialCompletionStoreProvider)) {
        Task<void> storing = store->markCompleted(id);
        co_await storing;
        if (!mounted())
            co_return;
    }
    QMap<QString, bool> next = state();
    next.insert(id, true);
    setState(next);
}

Task<void> TutorialCompletion::resetAll()
{
    const auto alive = keepAlive();
    const QStringList ids = tutorialIdsForRole(roleIsPlayer(ref(), false));
    if (const auto store = ref().read(tutorialCompletionStoreProvider)) {
        for (const QString& id : ids) {
            Task<void> forgetting = store->forget(id);
            co_await forgetting;
            if (!mounted())
                co_return;
        }
    }
    // The map has to be emptied before load(), which only adds entries and would leave the old
    // ones standing.
    setState({});
    load(ids).then([](const Task<void>& done) { (void)done.error(); });
}

} // namespace velmora
