/*
 * Loads, saves and deletes personal plans against the device's cache, with the backend as a second
 * copy. A load takes over plans made without an account, sends what is pending, fetches the rows,
 * and merges them into the cache without overwriting newer local work. Saves and deletes number
 * each change in `m_changeOf`, and every step that resumes after a wait compares those numbers to
 * see whether its result is still the latest. Both end by invalidating the holder, which runs
 * `build` again.
 */
#include "data/providers/planner/personal_plans_provider.h"

#include "data/providers/auth_provider.h"
#include "data/providers/local_plan_cache_providers.h"
#include "data/providers/planner/personal_plan_providers.h"
#include "data/repositories/planner/local_personal_plan_repository.h"
#include "data/repositories/planner/remote_personal_plan_repository.h"
#include "data/services/crypto/key_manager.h"
#include "data/services/planner/personal_plan_service.h"

#include "core/date_time.h"
#include "core/json.h"
#include "core/state/ref.h"

namespace velmora {

using state::Lifetime;

const state::AsyncNotifierProvider<PersonalPlans> personalPlansProvider { Lifetime::kept };

namespace {

const QString kUpsert = QStringLiteral("upsert");
const QString kDelete = QStringLiteral("delete");

// A snapshot of the ids with a pending mark. The marks change while a load is suspended, so it is
// taken again wherever the current state matters.
QSet<QString> pendingIds(const LocalPersonalPlanRepository& local)
{
    QSet<QString> ids;
    for (const auto& [id, operation] : local.pendingOps())
        ids.insert(id);
    return ids;
}

// The plans whose save or delete began since `before` was taken.
QSet<QString> changedSince(const QHash<QString, qint64>& before, const QHash<QString, qint64>& now)
{
    QSet<QString> ids;
    for (auto it = now.begin(); it != now.end(); ++it) {
        // `value` gives 0 for an id not in `before`, so a plan's first change counts too: nothing
        // before and 1 now is a change, 2 before and 2 now is not.
        if (before.value(it.key()) != it.value())
            ids.insert(it.key());
    }
    return ids;
}

// No key manager at all counts as locked.
bool unlocked(const std::shared_ptr<KeyManager>& keys)
{
    return keys && keys->hasActiveDek();
}

} // namespace

// Gathers everything a load needs by value. The load steps are static and hold these shared
// pointers, so they can finish after the holder has been rebuilt or disposed.
PersonalPlans::Parts PersonalPlans::parts() const
{
    const state::Ref& r = ref();
    return { r.read(localPersonalPlanRepositoryProvider), r.read(personalPlanServiceProvider),
        r.read(remotePersonalPlanRepositoryProvider), r.read(backendKeyManagerProvider),
        m_changeOf };
}

Task<std::vector<PersonalPlan>> PersonalPlans::build()
{
    // The user and the keys' state are both watched: unlocking the keys builds again, and that
    // load can then send and fetch what the locked one had to leave.
    const std::optional<QString> userId = ref().watch(currentUserIdProvider);
    (void)ref().watch(hasEncryptionKeysProvider);
    // A new store (storage opened, or replaced) loads again.
    const auto local = ref().watch(localPersonalPlanRepositoryProvider);
    // Signed out, only the cache is used: no backend or key is needed.
    if (userId)
        co_return co_await loadPlans(parts(), *userId);
    co_await local->initialize();
    co_return co_await local->getPlans(localOwner);
}

// Only `initialize` and the cache read taken while locked can raise from here; later errors end in
// the cached plans or an empty list.
Task<std::vector<PersonalPlan>> PersonalPlans::loadPlans(Parts p, QString userId)
{
    co_await p.local->initialize();
    co_await migrateLocalPlans(p, userId);
    // Without an open key rows can be neither built nor read, so pending marks stay and the cache
    // is the answer.
    if (!unlocked(p.keys))
        co_return co_await p.local->getPlans(userId);
    // C++ allows no `co_await` inside a catch handler, so the handler only sets this flag and the
    // cache is read after it.
    bool fellBack = false;
    try {
        // Both snapshots are taken before the first send, so that a change made at any later point
        // of this load shows up against them.
        const QSet<QString> pendingBefore = pendingIds(*p.local);
        const QHash<QString, qint64> changesBefore = *p.changes;
        // Sent before the fetch, so that the rows fetched already hold the edits that got through.
        co_await flushPending(p);
        Task<Json> fetching = p.remote->fetchPlanRows();
        const Json rows = co_await fetching;
        // Every fetched row counts as remote, opened or not: a row this device cannot open
        // must not cost it the local copy.
        QSet<QString> remoteIds;
        std::vector<PersonalPlan> plans;
        for (const Json& row : rows) {
            if (const Json* id = row.is_object() && row.contains("id") ? &row["id"] : nullptr;
                id && id->is_string())
                remoteIds.insert(toQString(id->get<std::string>()));
            // Caught row by row: one that cannot be parsed or decrypted is left out and the rest
            // still load.
            try {
                const EncryptedPersonalPlan parsed = EncryptedPersonalPlan::fromSupabase(row);
                Task<PersonalPlan> opening = p.service->decryptPlan(parsed);
                plans.push_back(co_await opening);
            } catch (...) {
            }
        }
        // A plan still waiting to be sent, or saved or deleted while this load ran, is newer
        // than the copy fetched: keep the cached one.
        const QSet<QString> changed = changedSince(changesBefore, *p.changes);
        const QSet<QString> pendingNow = pendingIds(*p.local);
        std::erase_if(plans, [&](const PersonalPlan& plan) {
            return pendingNow.contains(plan.id()) || changed.contains(plan.id());
        });
        // The plans left in `plans` are written first; only then are cached plans without a remote
        // row removed.
        co_await p.local->cachePlans(std::move(plans));
        // A plan that was pending when the load began stays even if the fetched rows lack it. The
        // changes are counted anew because writing the cache gave time for more of them.
        QSet<QString> keepAlso = pendingBefore;
        keepAlso.unite(changedSince(changesBefore, *p.changes));
        co_await removeStaleCache(p, userId, remoteIds, keepAlso);
        // Read back from the cache and not taken from `plans`, which lacks the pending, the just
        // changed and the unopened ones.
        co_return co_await p.local->getPlans(userId);
    } catch (...) {
        fellBack = true;
    }
    if (fellBack) {
        try {
            co_return co_await p.local->getPlans(userId);
        } catch (...) {
        }
    }
    // Reached only when the backend round and the cache read after it have both failed.
    co_return std::vector<PersonalPlan> {};
}

// Puts the plans of the "local" owner under the signed-in user and marks each for upload. Ids stay
// the same. An error ends the takeover without failing the load.
Task<void> PersonalPlans::migrateLocalPlans(Parts p, QString userId)
{
    try {
        const std::vector<PersonalPlan> local = co_await p.local->getPlans(localOwner);
        for (const PersonalPlan& plan : local) {
            PersonalPlan takenOver = plan.copyWith({ .ownerId = userId });
            co_await p.local->cachePlan(std::move(takenOver));
            co_await p.local->markPending(plan.id(), kUpsert);
        }
    } catch (...) {
    }
}

Task<void> PersonalPlans::flushPending(Parts p)
{
    // A copy, because marks are cleared and set while the loop is suspended.
    const OrderedMap<QString, QString> pending = p.local->pendingOps();
    for (const auto& [id, operation] : pending) {
        // Noted just before the send. If it is 3 here and 4 afterwards, the plan changed on the
        // way and its mark must not be cleared.
        const qint64 change = p.changes->value(id);
        try {
            // An "upsert" whose plan is no longer cached sends nothing, and its mark is then
            // cleared. A send that fails keeps its mark for the next load, and the loop goes on
            // with the next plan.
            if (operation == kDelete) {
                co_await p.remote->deletePlan(id);
            } else if (const std::optional<PersonalPlan> plan = co_await p.local->getPlan(id)) {
                Task<Json> building = p.service->buildPlanRow(*plan);
                Json row = co_await building;
                co_await p.remote->upsertPlan(std::move(row));
            }
            if (p.changes->value(id) == change) {
                co_await p.local->clearPending(id);
            } else {
                // The plan was saved or deleted while this older state was on its way, which
                // may have reached the backend after the newer one: the plan as it stands now
                // goes up again.
                const std::optional<PersonalPlan> now = co_await p.local->getPlan(id);
                co_await p.local->markPending(id, now ? kUpsert : kDelete);
            }
        } catch (...) {
        }
    }
}

// Drops the user's cached plans that the backend no longer lists, such as those deleted on another
// device. Whatever is in `remoteIds`, pending now or in `keepAlso` stays.
Task<void> PersonalPlans::removeStaleCache(
    Parts p, QString userId, QSet<QString> remoteIds, QSet<QString> keepAlso)
{
    try {
        const std::vector<PersonalPlan> cached = co_await p.local->getPlans(userId);
        QSet<QString> keep = remoteIds;
        keep.unite(pendingIds(*p.local));
        keep.unite(keepAlso);
        for (const PersonalPlan& plan : cached) {
            if (!keep.contains(plan.id()))
                co_await p.local->removePlan(plan.id());
        }
    } catch (...) {
    }
}

Task<void> PersonalPlans::savePlan(PersonalPlan plan)
{
    // Held until the coroutine ends, as members are used again after each wait.
    const auto alive = keepAlive();
    const std::optional<QString> userId = ref().read(currentUserIdProvider);
    Parts p = parts();
    co_await p.local->initialize();
    // A missing entry starts at 0, so the first change of a plan gets number 1.
    const qint64 change = ++(*m_changeOf)[plan.id()];
    const PersonalPlan stamped = plan.copyWith({ .updatedAt = DateTime::nowUtc() });
    co_await p.local->cachePlan(stamped);
    if (userId) {
        // Marked before it is sent: a load that finishes while the upload is on its way must
        // keep this edit rather than put the older remote copy over it.
        co_await p.local->markPending(stamped.id(), kUpsert);
        // With locked keys nothing is sent and the mark stays for a later load.
        if (unlocked(p.keys)) {
            bool sent = false;
            try {
                Task<Json> building = p.service->buildPlanRow(stamped);
                Json row = co_await building;
                co_await p.remote->upsertPlan(std::move(row));
                sent = true;
            } catch (...) {
            }
            // A later change of the same plan keeps its own mark.
            if (sent && m_changeOf->value(stamped.id()) == change)
                co_await p.local->clearPending(stamped.id());
        }
    }
    if (mounted())
        ref().invalidateSelf();
}

Task<void> PersonalPlans::deletePlan(QString planId)
{
    const auto alive = keepAlive();
    const std::optional<QString> userId = ref().read(currentUserIdProvider);
    Parts p = parts();
    // Numbered before the first wait, so that a load or send already running sees the deletion
    // when it resumes.
    const qint64 change = ++(*m_changeOf)[planId];
    co_await p.local->initialize();
    // Fetched before the removal, since the owner decides below whether the backend is involved.
    const std::optional<PersonalPlan> removed = co_await p.local->getPlan(planId);
    co_await p.local->removePlan(planId);
    // Signed out, or for a plan still under the "local" owner, no remote row is deleted and any
    // mark is dropped.
    if (!userId || (removed && removed->ownerId() == localOwner)) {
        co_await p.local->clearPending(planId);
    } else {
        bool sent = false;
        try {
            // Needs only the id, so unlike a save it is tried with locked keys too.
            co_await p.remote->deletePlan(planId);
            sent = true;
        } catch (...) {
        }
        if (sent && m_changeOf->value(planId) == change)
            co_await p.local->clearPending(planId);
        else if (!sent)
            co_await p.local->markPending(planId, kDelete);
    }
    // The holder may have been disposed during the waits, and `ref()` is used only while it is
    // mounted.
    if (mounted())
        ref().invalidateSelf();
}

} // namespace velmora
