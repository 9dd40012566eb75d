#pragma once

#include "data/models/personal_plan_models.h"

#include "core/async/task.h"
#include "core/state/future_provider.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <vector>

namespace velmora {

class LocalPersonalPlanRepository;
class PersonalPlanService;
class RemotePersonalPlanRepository;
class KeyManager;

// The user's personal plans as the device's cache holds them (the signed-in user's, or those
// made without an account under the owner "local"). Every change lands in the cache first and
// is sent at once where it can be; what cannot be sent waits as a pending "upsert" or "delete"
// that each load sends again before it refreshes the cache from the backend. Remote failures
// never reach the caller; a load falls back to the cache. UI thread.
class PersonalPlans : public state::AsyncNotifier<std::vector<PersonalPlan>> {
public:
    static inline const QString localOwner = QStringLiteral("local");

    Task<std::vector<PersonalPlan>> build() override;
    // Caches the plan with `updatedAt` now (UTC), then sends it or marks it pending; reloads.
    // Only failures of the cache itself raise.
    // Virtual so that screens can be shown with a save that runs as long as they need.
    virtual Task<void> savePlan(PersonalPlan plan);
    // Takes the plan out of the cache, then deletes the row or marks it pending; reloads.
    Task<void> deletePlan(QString planId);

private:
    struct Parts {
        std::shared_ptr<LocalPersonalPlanRepository> local;
        std::shared_ptr<PersonalPlanService> service;
        std::shared_ptr<RemotePersonalPlanRepository> remote;
        std::shared_ptr<KeyManager> keys;
        // The number of the latest save or delete of each plan (shared with the loads, which
        // may outlive a rebuild).
        std::shared_ptr<QHash<QString, qint64>> changes;
    };
    Parts parts() const;
    static Task<std::vector<PersonalPlan>> loadPlans(Parts parts, QString userId);
    static Task<void> migrateLocalPlans(Parts parts, QString userId);
    static Task<void> flushPending(Parts parts);
    static Task<void> removeStaleCache(
        Parts parts, QString userId, QSet<QString> remoteIds, QSet<QString> keepAlso);

    // The number of the latest save or delete of each plan: a send that succeeds clears the
    // pending mark only if no later change of the plan began meanwhile, and a load puts no
    // fetched copy over a plan changed while it ran.
    std::shared_ptr<QHash<QString, qint64>> m_changeOf = std::make_shared<QHash<QString, qint64>>();
};

// Not disposed automatically. Rebuilt when the signed-in user or the keys' state changes.
extern const state::AsyncNotifierProvider<PersonalPlans> personalPlansProvider;

} // namespace velmora
