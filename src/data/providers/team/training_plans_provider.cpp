/*
 * Loads a team's plans from the backend, decrypts them into a local cache, and sends plan and
 * reminder writes the other way. A load runs from the watched team through key, rows and
 * decryption to the cache write, and a failure on that path ends in the cached plans. The write
 * methods await the backend and then invalidate the matching list provider, so the new state is
 * read back instead of being patched in. Item names are computed from the loaded plans, the team's
 * plays and the display cache, which is asked for a play it has no value for.
 */
#include "data/providers/team/training_plans_provider.h"

#include "data/providers/auth_provider.h"
#include "data/providers/local_plan_cache_providers.h"
#include "data/providers/team/current_team.h"
#include "data/providers/team/gsk_manager.h"
#include "data/providers/team/team_data_providers.h"
#include "data/providers/team/team_strategies.h"
#include "data/providers/team/team_strategy_display_cache.h"
#include "data/repositories/team/remote_team_repository.h"
#include "data/repositories/training_plan/local_training_plan_repository.h"
#include "data/services/team/team_hub_rules.h"
#include "data/services/team/training_plan_service.h"

#include "core/errors/business_exceptions.h"
#include "core/state/ref.h"

#include <nlohmann/json.hpp>

#include <QSet>

#include <algorithm>

namespace velmora {

using state::AsyncValue;
using state::Lifetime;
using state::Ref;

namespace {

// The failure that leads here may have come from the cache itself, so opening or reading it can
// fail again. That ends as an empty list, and the load still gives a result.
Task<std::vector<TrainingPlan>> cachedPlans(
    std::shared_ptr<LocalTrainingPlanRepository> cache, QString teamId)
{
    try {
        Task<void> opening = cache->initialize();
        co_await opening;
        Task<std::vector<TrainingPlan>> reading = cache->getTrainingPlans(teamId);
        co_return co_await reading;
    } catch (...) {
        co_return std::vector<TrainingPlan> {};
    }
}

// Everything needed from the ref is taken before the first wait, so nothing below goes back to it
// after a suspension.
Task<std::vector<TrainingPlan>> loadPlans(Ref& ref, QString teamId)
{
    const std::shared_ptr<RemoteTeamRepository> remote = ref.read(remoteTeamRepositoryProvider);
    const std::shared_ptr<TrainingPlanService> service = ref.read(trainingPlanServiceProvider);
    const std::shared_ptr<LocalTrainingPlanRepository> cache
        = ref.read(localTrainingPlanRepositoryProvider);
    const std::shared_ptr<GskManager> keys = ref.notifier(gskManagerProvider);
    std::vector<TrainingPlan> plans;
    // A catch handler cannot contain co_await, so this flag carries the outcome out of the try and
    // the fallback is awaited after it.
    bool loaded = false;
    try {
        Task<void> opening = cache->initialize();
        co_await opening;
        Task<std::optional<QByteArray>> ensuring = keys->ensureGsk(teamId);
        std::optional<QByteArray> previous = co_await ensuring;
        // Without any key the rows could not be opened, so the backend is not asked. A failure of
        // this cache read lands in the catch below and leads to a second attempt through
        // cachedPlans.
        if (!previous) {
            Task<std::vector<TrainingPlan>> reading = cache->getTrainingPlans(teamId);
            co_return co_await reading;
        }
        Task<Json> fetching = remote->fetchTrainingPlanRows(teamId);
        const Json rows = co_await fetching;
        std::vector<EncryptedTrainingPlan> sealed;
        if (rows.is_array()) {
            for (const Json& row : rows)
                sealed.push_back(EncryptedTrainingPlan::fromSupabase(row));
        }
        for (const EncryptedTrainingPlan& row : sealed) {
            // The key lookup stands outside the inner try: a throw from it sends the whole load to
            // the fallback, while a row that only fails to decrypt is skipped.
            Task<std::optional<QByteArray>> versioned = keys->ensureGsk(teamId, row.gskVersion);
            const std::optional<QByteArray> key = co_await versioned;
            // A row whose version has no key is tried with the last key used. With rows of
            // versions 3 and 4 and no key for 4, the second row is tried with the key of version
            // 3, which also stays the previous key for the row after it.
            const QByteArray tried = key ? *key : *previous;
            previous = tried;
            try {
                Task<TrainingPlan> decrypting = service->decryptPlan(row, tried);
                plans.push_back(co_await decrypting);
            } catch (...) {
                // A plan this device cannot open stays out, here and in the cache.
            }
        }
        // The cache write is part of the load's success: if it throws, loaded stays false and the
        // plans just decrypted are given up for the cached ones.
        Task<void> caching = cache->cacheTrainingPlans(plans);
        co_await caching;
        loaded = true;
    } catch (...) {
    }
    if (!loaded) {
        Task<std::vector<TrainingPlan>> fallback = cachedPlans(cache, teamId);
        co_return co_await fallback;
    }
    // Prunes cached plans that were not opened in this load. With A, B and C cached and only A and
    // C opened, B is removed. It has a try of its own because the result is already settled and a
    // failed removal must not change it.
    try {
        QSet<QString> kept;
        for (const TrainingPlan& plan : plans)
            kept.insert(plan.id());
        Task<std::vector<TrainingPlan>> reading = cache->getTrainingPlans(teamId);
        const std::vector<TrainingPlan> cached = co_await reading;
        for (const TrainingPlan& old : cached) {
            if (kept.contains(old.id()))
                continue;
            Task<void> removing = cache->removeTrainingPlan(old.id());
            co_await removing;
        }
    } catch (...) {
        // A stale entry goes at the next load.
    }
    co_return plans;
}

// Reads the team once without subscribing. A provider that has no value yet and one whose value
// holds no team both come out as nullopt, so callers have a single case to check.
std::optional<Team> currentTeamOf(const Ref& ref)
{
    const AsyncValue<std::optional<Team>> current = ref.read(currentTeamProvider);
    return current.value() ? *current.value() : std::optional<Team>();
}

} // namespace

const state::FutureProvider<std::vector<TrainingPlan>> trainingPlansProvider { Lifetime::kept,
    [](Ref& ref) -> Task<std::vector<TrainingPlan>> {
        // This watch is what reruns the load when the team changes; loadPlans itself only reads
        // its dependencies and subscribes to nothing.
        const std::optional<Team> current = ref.watch(currentTeamValueProvider);
        if (!current)
            co_return std::vector<TrainingPlan> {};
        const QString teamId = current->id();
        Task<std::vector<TrainingPlan>> loading = loadPlans(ref, teamId);
        co_return co_await loading;
    } };

Task<void> TrainingPlanActions::savePlan(TrainingPlan plan)
{
    const auto alive = keepAlive();
    const std::optional<Team> team = currentTeamOf(ref());
    if (!team) {
        throw TeamSharingException(QStringLiteral("No active team"),
            { .code = QStringLiteral("NO_TEAM"), .teamOperation = QStringLiteral("sharing") });
    }
    // Judged at the moment of saving and before any key or backend call, so a refused save has
    // sent nothing.
    if (!TeamSunset::canWrite(*team, DateTime::now())) {
        throw TeamReadOnlyException(QStringLiteral("Team is read-only: its owner left"),
            { .code = QStringLiteral("TEAM_READ_ONLY"),
                .teamId = team->id(),
                .teamOperation = QStringLiteral("plan") });
    }
    const std::shared_ptr<GskManager> keys = ref().notifier(gskManagerProvider);
    const std::shared_ptr<TrainingPlanService> service = ref().read(trainingPlanServiceProvider);
    const std::shared_ptr<RemoteTeamRepository> remote = ref().read(remoteTeamRepositoryProvider);
    // The plan is sealed inside the callback, with the key and version that writeSealed passes in
    // together, so the row cannot mix one version's key with another's number. The captures are
    // copies and do not depend on this coroutine's locals.
    Task<bool> writing = keys->writeSealed(
        team->id(), team->gskVersion(), [service, remote, plan](QByteArray gsk, int64_t version) {
            return sendSealedRow(service->savePlan(gsk, version, plan),
                [remote](Json row) { return remote->upsertTrainingPlan(std::move(row)); });
        });
    // False stands for a missing key only; a failure in sealing or in the backend call comes out
    // of the wait as its own exception.
    if (!co_await writing) {
        throw TeamSharingException(QStringLiteral("GSK not available"),
            { .code = QStringLiteral("NO_GSK"),
                .teamId = team->id(),
                .teamOperation = QStringLiteral("sharing") });
    }
    // The wait may outlast the holder, so the ref is used again only while mounted. A throw above
    // skips this, and the list is not reloaded after a failed save.
    if (mounted())
        ref().invalidate(trainingPlansProvider);
}

// The cached copy is not touched here. It goes in the pruning of the next load that reads the
// backend and no longer finds the plan.
Task<void> TrainingPlanActions::deletePlan(QString planId)
{
    const auto alive = keepAlive();
    Task<void> deleting = ref().read(remoteTeamRepositoryProvider)->deleteTrainingPlan(planId);
    co_await deleting;
    if (mounted())
        ref().invalidate(trainingPlansProvider);
}

Task<void> TrainingPlanActions::archivePlan(QString planId)
{
    const auto alive = keepAlive();
    Task<void> archiving = ref().read(remoteTeamRepositoryProvider)->archiveTrainingPlan(planId);
    co_await archiving;
    if (mounted())
        ref().invalidate(trainingPlansProvider);
}

const state::NotifierProvider<TrainingPlanActions> trainingPlanActionsProvider { Lifetime::kept };

const state::FutureProviderFamily<std::vector<PlanReminder>, QString> planRemindersProvider {
    Lifetime::autoDispose,
    [](Ref& ref, const QString& planId) -> Task<std::vector<PlanReminder>> {
        const std::shared_ptr<RemoteTeamRepository> remote = ref.read(remoteTeamRepositoryProvider);
        Task<Json> reading = remote->fetchPlanReminders(planId);
        const Json rows = co_await reading;
        std::vector<PlanReminder> reminders;
        if (!rows.is_array())
            co_return reminders;
        // The id and the reminder time are required: a row where either is missing or not a string
        // throws, and that fails the whole list instead of dropping one row.
        for (const Json& row : rows) {
            PlanReminder reminder;
            reminder.id = QString::fromStdString(row.at("id").get<std::string>());
            // A missing, null or fractional offset leaves the field empty, and the reminder then
            // counts as one with a fixed time.
            const auto offset = row.find("offset_minutes");
            if (offset != row.end() && offset->is_number_integer())
                reminder.offsetMinutes = offset->get<int64_t>();
            reminder.remindAt
                = DateTime::parse(QString::fromStdString(row.at("remind_at").get<std::string>()))
                      .toLocal();
            reminders.push_back(std::move(reminder));
        }
        co_return reminders;
    }
};

PlanReminderActions::PlanReminderActions(QString planId)
    : m_planId(std::move(planId))
{
}

Task<bool> PlanReminderActions::addReminder(std::optional<int64_t> offsetMinutes,
    std::optional<DateTime> remindAt, std::optional<DateTime> sessionTime, QString teamId)
{
    const auto alive = keepAlive();
    const std::optional<QString> userId = ref().read(currentUserIdProvider);
    if (!userId)
        co_return false;
    DateTime at;
    // The offset wins when both an offset and a fixed time are given.
    if (offsetMinutes) {
        if (!sessionTime)
            co_return false;
        // Minutes become microseconds: an offset of 30 adds -30 * 60'000'000 = -1'800'000'000,
        // which is half an hour before the session.
        at = sessionTime->addMicroseconds(-*offsetMinutes * 60'000'000);
    } else {
        if (!remindAt)
            co_return false;
        at = *remindAt;
    }
    Json row = Json::object();
    row["team_id"] = teamId.toStdString();
    row["plan_id"] = m_planId.toStdString();
    // Stored in UTC, while planRemindersProvider turns it back into local time on reading.
    row["remind_at"] = at.toUtc().toIso8601().toStdString();
    // A default Json is null, so a reminder with a fixed time is sent with an explicit null offset
    // and reads back with none.
    row["offset_minutes"] = offsetMinutes ? Json(*offsetMinutes) : Json();
    row["created_by"] = userId->toStdString();
    Task<void> inserting = ref().read(remoteTeamRepositoryProvider)->insertPlanReminder(row);
    co_await inserting;
    if (mounted())
        ref().invalidate(planRemindersProvider(m_planId));
    co_return true;
}

Task<void> PlanReminderActions::cancelReminder(QString reminderId)
{
    const auto alive = keepAlive();
    Task<void> cancelling
        = ref().read(remoteTeamRepositoryProvider)->cancelPlanReminder(reminderId);
    co_await cancelling;
    if (mounted())
        ref().invalidate(planRemindersProvider(m_planId));
}

const state::NotifierProviderFamily<PlanReminderActions, QString> planReminderActionsProvider {
    Lifetime::kept
};

} // namespace velmora

namespace velmora {

const state::ProviderFamily<OrderedMap<QString, std::optional<QString>>, QString>
    planItemNamesProvider { Lifetime::autoDispose,
        [](Ref& ref, const QString& planId) -> OrderedMap<QString, std::optional<QString>> {
            const AsyncValue<std::vector<TrainingPlan>> plans = ref.watch(trainingPlansProvider);
            const AsyncValue<std::vector<TeamStrategy>> plays = ref.watch(teamStrategiesProvider);
            const TeamStrategyDisplayMap displays = ref.watch(teamStrategyDisplayCacheProvider);
            OrderedMap<QString, std::optional<QString>> names;
            // Until both lists have a value the map stays empty, so a play is not reported as
            // nameless merely because the plays are still loading.
            if (!plans.value() || !plays.value())
                return names;
            const auto plan = std::find_if(plans.value()->begin(), plans.value()->end(),
                [&](const TrainingPlan& p) { return p.id() == planId; });
            if (plan == plans.value()->end())
                return names;
            for (const TrainingPlanItem& item : plan->items()) {
                const QString& playId = item.teamStrategyId();
                const auto play = std::find_if(plays.value()->begin(), plays.value()->end(),
                    [&](const TeamStrategy& s) { return s.id() == playId; });
                // The play is not in the team's list, so there is nothing to request and the entry
                // keeps no name.
                if (play == plays.value()->end()) {
                    names.set(playId, std::nullopt);
                    continue;
                }
                const auto* display = displays.find(playId);
                if (display && display->value()) {
                    names.set(playId, display->value()->name);
                } else {
                    names.set(playId, std::nullopt);
                    // The name is missing in this pass only: when the display cache changes, the
                    // watch above runs this function again and the name is filled in.
                    ref.notifier(teamStrategyDisplayCacheProvider)->request(*play);
                }
            }
            return names;
        } };

} // namespace velmora
