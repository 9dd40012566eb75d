#include "data/models/personal_plan_models.h"
#include "data/providers/auth_provider.h"
#include "data/providers/local_plan_cache_providers.h"
#include "data/providers/planner/merged_sessions_provider.h"
#include "data/providers/planner/personal_plan_providers.h"
#include "data/providers/planner/personal_plans_provider.h"
#include "data/providers/team/team_members.h"
#include "data/providers/team/training_plans_provider.h"
#include "data/repositories/planner/local_personal_plan_repository.h"
#include "data/repositories/planner/remote_personal_plan_repository.h"
#include "data/repositories/storage/box_opener.h"
#include "data/services/crypto/crypto_service.h"
#include "data/services/crypto/key_manager.h"
#include "data/services/planner/personal_plan_service.h"

#include "box_store/box_store.h"
#include "box_store/crypto/box_aes_cipher.h"
#include "core/async/microtask_queue.h"
#include "core/async/scheduler.h"
#include "core/errors/base_exception.h"
#include "core/ids.h"
#include "core/json.h"
#include "core/state/provider_container.h"
#include "core/state/ref.h"

#include "../../memory_secure_storage.h"
#include "../../repositories/remote/standin_backend.h"
#include "support/sealed_row_opening.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velmora::testing {
namespace {

using state::Lifetime;

const state::StateProvider<std::optional<QString>> signedInUser { Lifetime::kept,
    std::optional<QString>() };
const state::StateProvider<bool> keysOpen { Lifetime::kept, true };

PersonalPlan samplePlan(const QString& id, const QString& owner, std::optional<DateTime> at = {})
{
    PersonalPlanItem item({ .strategyId = QStringLiteral("strategy_a"),
        .notes = QStringLiteral("press high"),
        .estimatedMinutes = 12,
        .uid = QStringLiteral("0b1c2d3e-0000-4000-8000-000000000001") });
    return PersonalPlan({ .id = id,
        .ownerId = owner,
        .name = QStringLiteral("Secret Tuesday"),
        .description = QStringLiteral("back four shape"),
        .items = { item },
        .objectives = { QStringLiteral("win the second ball") },
        .type = TrainingPlanType::match,
        .scheduledAt = at,
        .createdAt = DateTime::parse(u"2025-03-01T09:00:00") });
}

class PersonalPlansTest : public StandinBackendTest {
protected:
    void SetUp() override
    {
        StandinBackendTest::SetUp();
        dek = crypto->generateKey();
        keys = std::make_shared<KeyManager>(crypto, device->client.get(), storage);
        keys->setActiveDek(dek);
        remote = std::make_shared<RemotePersonalPlanRepository>(device->backend(), nullptr);
        service = std::make_shared<PersonalPlanService>(keys);
        m_engine.init(m_dir.path());
        opener = std::make_shared<const BoxOpener>(m_engine, m_dir.path() + QStringLiteral("/safe"),
            std::make_shared<box_store::BoxAesCipher>(QByteArray(32, '\x07')));
        rebuildContainer();
    }
    void TearDown() override
    {
        watching.reset();
        container.reset();
        drainMicrotasks();
    }
    void rebuildContainer()
    {
        watching.reset();
        container.reset();
        drainMicrotasks();
        std::vector<state::Override> overrides;
        overrides.push_back(backendKeyManagerProvider.overrideWithValue(keys));
        overrides.push_back(remotePersonalPlanRepositoryProvider.overrideWithValue(remote));
        overrides.push_back(boxOpenerProvider.overrideWithValue(opener));
        overrides.push_back(currentUserIdProvider.overrideWith(
            [](state::Ref& ref) { return ref.watch(signedInUser); }));
        overrides.push_back(hasEncryptionKeysProvider.overrideWith(
            [](state::Ref& ref) { return ref.watch(keysOpen); }));
        overrides.push_back(trainingPlansProvider.overrideWithValue({}));
        overrides.push_back(isTeamCoachProvider.overrideWithValue(false));
        container = std::make_unique<state::ProviderContainer>(std::move(overrides));
        watching.emplace(container->listen(personalPlansProvider, [](const auto&, const auto&) {}));
    }
    void signIn(bool unlocked = true)
    {
        if (!unlocked)
            keys->clearKeys();
        container->notifier(keysOpen)->setState(unlocked);
        container->notifier(signedInUser)->setState(device->userId);
    }
    void unlock()
    {
        keys->setActiveDek(dek);
        container->notifier(keysOpen)->setState(true);
    }
    std::vector<PersonalPlan> plans()
    {
        return await(container->readFuture(personalPlansProvider));
    }
    std::vector<QString> shownIds()
    {
        std::vector<QString> ids;
        for (const PersonalPlan& plan : plans())
            ids.push_back(plan.id());
        return ids;
    }
    void save(PersonalPlan plan)
    {
        await(container->notifier(personalPlansProvider)->savePlan(plan));
    }
    void remove(const QString& id)
    {
        await(container->notifier(personalPlansProvider)->deletePlan(id));
    }
    std::shared_ptr<LocalPersonalPlanRepository> local()
    {
        return container->read(localPersonalPlanRepositoryProvider);
    }
    OrderedMap<QString, QString> pending() { return local()->pendingOps(); }
    std::vector<QString> remoteIds()
    {
        std::vector<QString> ids;
        for (const Json& row : await(remote->fetchPlanRows()))
            ids.push_back(toQString(row.at("id").get<std::string>()));
        return ids;
    }
    // The names of the account's stored plans, each opened with the account's key.
    QStringList remoteNames()
    {
        QStringList names;
        for (const Json& row : await(remote->fetchPlanRows()))
            names.append(
                await(service->decryptPlan(EncryptedPersonalPlan::fromSupabase(row))).name());
        return names;
    }
    void goOffline(bool offline) { control("PUT", "/offline", Json { { "offline", offline } }); }

    // Fresh per test: every test's account shares the one stand-in table.
    const QString kA = randomUuidV4();
    const QString kB = randomUuidV4();
    std::shared_ptr<CryptoService> crypto = std::make_shared<CryptoService>();
    std::shared_ptr<EntryStorage> storage = std::make_shared<EntryStorage>();
    QByteArray dek;
    std::shared_ptr<KeyManager> keys;
    std::shared_ptr<RemotePersonalPlanRepository> remote;
    std::shared_ptr<PersonalPlanService> service;
    std::shared_ptr<const BoxOpener> opener;
    std::unique_ptr<state::ProviderContainer> container;
    std::optional<state::ProviderSubscription<state::AsyncValue<std::vector<PersonalPlan>>>>
        watching;

private:
    QTemporaryDir m_dir;
    box_store::BoxStore m_engine;
};

TEST_F(PersonalPlansTest, StoredRowsAreSealedUnderTheDataKeyAndOpenOnlyWithIt)
{
    const PersonalPlan plan
        = samplePlan(kA, device->userId, DateTime::parse(u"2025-03-11T18:30:00").toLocal());
    const Json row = await(service->buildPlanRow(plan));
    const Json again = await(service->buildPlanRow(plan));
    std::vector<std::string> keysInOrder;
    for (const auto& [key, value] : row.items())
        keysInOrder.push_back(key);
    EXPECT_EQ(keysInOrder,
        (std::vector<std::string> { "id", "user_id", "encrypted_data", "data_nonce",
            "data_size_bytes", "plan_type", "scheduled_at", "created_at", "updated_at" }));
    EXPECT_NE(row["data_nonce"], again["data_nonce"]) << "a fresh nonce per row";
    EXPECT_NE(row["encrypted_data"], again["encrypted_data"]);
    EXPECT_EQ(row["plan_type"], "match");
    EXPECT_EQ(
        toQString(row["scheduled_at"].get<std::string>()), plan.scheduledAt()->toUtc().toIso8601());
    await(remote->upsertPlan(row));

    // What the backend holds, read back raw: no text of the plan in clear, and OpenSSL alone
    // opens it to the payload.
    const Json stored = await(remote->fetchPlanRows());
    ASSERT_EQ(stored.size(), 1u);
    const std::string dump = dumpJson(stored[0]);
    for (const char* secret : { "Secret Tuesday", "back four", "second ball", "strategy_a" })
        EXPECT_EQ(dump.find(secret), std::string::npos) << secret;
    const QByteArray payload = testing::openSealedRow(stored[0], dek);
    ASSERT_FALSE(payload.isEmpty());
    EXPECT_EQ(stored[0]["data_size_bytes"].get<int64_t>(), payload.size());
    EXPECT_TRUE(deepEquals(parseJson(payload.toStdString()), PersonalPlanService::payloadOf(plan)));
    EXPECT_FALSE(parseJson(payload.toStdString()).contains("layout"));

    const PersonalPlan back
        = await(service->decryptPlan(EncryptedPersonalPlan::fromSupabase(stored[0])));
    EXPECT_EQ(back.name(), plan.name());
    EXPECT_EQ(back.items(), plan.items());
    EXPECT_EQ(back.objectives(), plan.objectives());
    EXPECT_EQ(back.type(), TrainingPlanType::match);
    EXPECT_EQ(
        back.scheduledAt()->microsecondsSinceEpoch, plan.scheduledAt()->microsecondsSinceEpoch);
    EXPECT_FALSE(back.scheduledAt()->isUtc) << "read back into local time";

    // Another account reads nothing of it.
    auto other = otherAccount();
    RemotePersonalPlanRepository theirs(other->backend(), nullptr);
    EXPECT_TRUE(await(theirs.fetchPlanRows()).empty());
}

TEST_F(PersonalPlansTest, SealingFailuresNameTheirCause)
{
    const PersonalPlan plan = samplePlan(kA, device->userId);
    const Json row = await(service->buildPlanRow(plan));
    const auto messageOf = [this](auto task) {
        try {
            std::rethrow_exception(failureOf(std::move(task)));
        } catch (const AppException& e) {
            return e.message();
        } catch (...) {
            return QStringLiteral("(not an AppException)");
        }
    };
    Json damaged = row;
    damaged["encrypted_data"] = "%%% not base64 %%%";
    EXPECT_TRUE(messageOf(service->decryptPlan(EncryptedPersonalPlan::fromSupabase(damaged)))
                    .startsWith(QStringLiteral("Failed to decrypt personal plan ") + kA + u':'));

    auto strangerKeys = std::make_shared<KeyManager>(crypto, nullptr, storage);
    strangerKeys->setActiveDek(crypto->generateKey());
    PersonalPlanService stranger(strangerKeys);
    EXPECT_EQ(messageOf(stranger.decryptPlan(EncryptedPersonalPlan::fromSupabase(row))),
        QStringLiteral("Decryption failed: authentication error (wrong key or corrupted data)"));

    keys->clearKeys();
    EXPECT_EQ(messageOf(service->buildPlanRow(plan)),
        QStringLiteral("Cannot encrypt: DEK not available"));
    EXPECT_EQ(messageOf(service->decryptPlan(EncryptedPersonalPlan::fromSupabase(row))),
        QStringLiteral("Cannot decrypt: DEK not available"));
}

TEST_F(PersonalPlansTest, PayloadWithoutOptionalKeysStillOpens)
{
    const QByteArray bare = QByteArrayLiteral("{}");
    const EncryptedData sealed = await(keys->encryptWithDek(bare, true));
    Json row = Json::object();
    row["id"] = "p-bare";
    row["user_id"] = device->userId.toStdString();
    row["encrypted_data"] = sealed.packBase64().toStdString();
    row["data_nonce"] = sealed.nonceBase64().toStdString();
    row["plan_type"] = "scrimmage";
    row["created_at"] = "2025-01-01T00:00:00Z";
    const PersonalPlan plan = await(service->decryptPlan(EncryptedPersonalPlan::fromSupabase(row)));
    EXPECT_TRUE(plan.name().isEmpty());
    EXPECT_TRUE(plan.items().empty());
    EXPECT_TRUE(plan.objectives().isEmpty());
    EXPECT_FALSE(plan.layout());
    EXPECT_EQ(plan.type(), TrainingPlanType::training);
    EXPECT_FALSE(plan.updatedAt());
}

TEST_F(PersonalPlansTest, RowsSealedFromTheJsonTreeAndNewRowsOpenAlike)
{
    // A plan with every part of the payload, in texts that leave the plain copy path.
    const PersonalPlan plan
        = samplePlan(kA, device->userId)
              .copyWith({ .name = QStringLiteral("Mardi \"rapide\" \U0001F3C9"),
                  .layout = PlanLayout(
                      { .blocks = { PlanBlock({ .id = QStringLiteral("b1"),
                            .title = QStringLiteral("Échauffement"),
                            .entries = { QStringLiteral("0b1c2d3e-0000-4000-8000-000000000001"),
                                QStringLiteral("f1") },
                            .freeSteps = { PlanFreeStep({ .id = QStringLiteral("f1"),
                                .title = QStringLiteral("Water\\break") }) },
                            .sides = { PlanSide({ .id = QStringLiteral("s1"),
                                .bib = QStringLiteral("orange"),
                                .guests = { QStringLiteral("Zoë") } }) } }) } }) });

    // The form rows had before the payload was streamed: the JSON tree, dumped.
    const std::string tree = dumpJson(PersonalPlanService::payloadOf(plan));
    const EncryptedData sealed
        = await(keys->encryptWithDek(QByteArray(tree.data(), qsizetype(tree.size())), true));
    Json older = Json::object();
    older["id"] = kA.toStdString();
    older["user_id"] = device->userId.toStdString();
    older["encrypted_data"] = sealed.packBase64().toStdString();
    older["data_nonce"] = sealed.nonceBase64().toStdString();
    older["plan_type"] = "match";
    older["created_at"] = "2025-03-01T08:00:00Z";

    const Json newer = await(service->buildPlanRow(plan));
    EXPECT_EQ(testing::openSealedRow(newer, dek).toStdString(), tree) << "the very same bytes";
    for (const Json& row : { older, newer }) {
        const PersonalPlan back
            = await(service->decryptPlan(EncryptedPersonalPlan::fromSupabase(row)));
        EXPECT_EQ(back.name(), plan.name());
        EXPECT_EQ(back.description(), plan.description());
        EXPECT_EQ(back.items(), plan.items());
        EXPECT_EQ(back.objectives(), plan.objectives());
        EXPECT_EQ(back.layout(), plan.layout());
    }
}

TEST_F(PersonalPlansTest, PlansMadeSignedOutAreTakenOverAtTheFirstSignedInLoad)
{
    save(samplePlan(kA, PersonalPlans::localOwner));
    EXPECT_EQ(shownIds(), std::vector<QString> { kA });
    EXPECT_TRUE(pending().isEmpty()) << "nothing is queued without an account";

    signIn();
    const std::vector<PersonalPlan> shown = plans();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].ownerId(), device->userId);
    EXPECT_TRUE(pending().isEmpty()) << "sent in the same load";
    EXPECT_EQ(remoteIds(), std::vector<QString> { kA });
}

TEST_F(PersonalPlansTest, LockedKeysQueueTheSaveUntilTheyOpen)
{
    signIn(false);
    (void)plans();
    control("DELETE", "/journal");
    save(samplePlan(kA, device->userId));
    EXPECT_EQ(shownIds(), std::vector<QString> { kA }) << "shown at once from the cache";
    EXPECT_EQ(pending().find(kA) ? *pending().find(kA) : QString(), QStringLiteral("upsert"));
    EXPECT_TRUE(journal("/rest/v1/personal_plans").empty()) << "nothing fetched or sent";

    unlock();
    EXPECT_EQ(shownIds(), std::vector<QString> { kA });
    EXPECT_TRUE(pending().isEmpty());
    EXPECT_EQ(remoteIds(), std::vector<QString> { kA });
}

// Each fault makes the save and the delete fail remotely; they wait as pending operations, the
// load falls back to the cache, and the next clean load sends both.
TEST_F(PersonalPlansTest, RemoteFailuresBecomePendingOperationsSentByTheNextLoad)
{
    struct Case {
        const char* name;
        bool offline;
        Json fault;
    };
    const std::vector<Case> cases {
        { "offline", true, nullptr },
        { "500", false,
            Json { { "kind", "status" }, { "status", 500 },
                { "path_prefix", "/rest/v1/personal_plans" } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        control("DELETE", "/faults");
        goOffline(false);
        signIn();
        save(samplePlan(kB, device->userId));
        ASSERT_EQ(remoteIds(), std::vector<QString> { kB });

        if (c.offline)
            goOffline(true);
        else
            fault(c.fault);
        save(samplePlan(kA, device->userId));
        save(samplePlan(kA, device->userId).copyWith({ .name = QStringLiteral("Second") }));
        remove(kB);
        EXPECT_EQ(pending().size(), 2);
        EXPECT_EQ(*pending().find(kA), QStringLiteral("upsert")) << "one slot per plan";
        EXPECT_EQ(*pending().find(kB), QStringLiteral("delete"));
        EXPECT_EQ(shownIds(), std::vector<QString> { kA }) << "the cached list is shown";

        control("DELETE", "/faults");
        goOffline(false);
        container->invalidate(personalPlansProvider);
        EXPECT_EQ(shownIds(), std::vector<QString> { kA });
        EXPECT_TRUE(pending().isEmpty());
        EXPECT_EQ(remoteIds(), std::vector<QString> { kA });
        EXPECT_EQ(plans()[0].name(), QStringLiteral("Second"));

        remove(kA);
        EXPECT_TRUE(remoteIds().empty());
    }
}

TEST_F(PersonalPlansTest, LostAnswerOfAnUpsertIsSentAgainHarmlessly)
{
    signIn();
    (void)plans();
    fault(Json { { "kind", "lose_answer" }, { "count", 1 }, { "method", "POST" },
        { "path_prefix", "/rest/v1/personal_plans" } });
    save(samplePlan(kA, device->userId));
    container->invalidate(personalPlansProvider);
    EXPECT_EQ(shownIds(), std::vector<QString> { kA });
    EXPECT_TRUE(pending().isEmpty());
    EXPECT_EQ(remoteIds(), std::vector<QString> { kA });
}

TEST_F(PersonalPlansTest, LoadKeepsWhatIsPendingOrUnreadableAndDropsWhatWasDeletedElsewhere)
{
    signIn();
    save(samplePlan(kA, device->userId));
    save(samplePlan(kB, device->userId));
    ASSERT_EQ(remoteIds().size(), 2u);

    // Deleted on another device: gone here at the next load.
    await(remote->deletePlan(kB));
    container->invalidate(personalPlansProvider);
    EXPECT_EQ(shownIds(), std::vector<QString> { kA });

    // A remote row this device cannot open keeps its cached copy.
    ownerSql(QStringLiteral("UPDATE public.personal_plans SET encrypted_data = 'AAAA' || "
                            "encrypted_data WHERE id = '%1'")
                 .arg(kA));
    container->invalidate(personalPlansProvider);
    EXPECT_EQ(shownIds(), std::vector<QString> { kA });

    // A pending upsert whose plan is no longer cached sends nothing and is cleared.
    await(local()->markPending(QStringLiteral("gone"), QStringLiteral("upsert")));
    container->invalidate(personalPlansProvider);
    (void)plans();
    EXPECT_TRUE(pending().isEmpty());

    // Plans cached for another account are neither shown nor removed.
    await(local()->cachePlan(samplePlan(kB, QStringLiteral("someone-else"))));
    container->invalidate(personalPlansProvider);
    EXPECT_EQ(shownIds(), std::vector<QString> { kA });
    EXPECT_TRUE(await(local()->getPlan(kB)));
}

TEST_F(PersonalPlansTest, AnEditWaitingToBeSentIsNotReplacedByTheOlderRemoteCopy)
{
    signIn();
    save(samplePlan(kA, device->userId));
    // The edit's upload fails in the flush and waits; the fetch then brings the old copy.
    fault(Json { { "kind", "status" }, { "status", 500 }, { "method", "POST" },
        { "path_prefix", "/rest/v1/personal_plans" } });
    save(samplePlan(kA, device->userId).copyWith({ .name = QStringLiteral("Edited") }));
    container->invalidate(personalPlansProvider);
    ASSERT_EQ(plans().size(), 1u);
    EXPECT_EQ(plans()[0].name(), QStringLiteral("Edited"));
    ASSERT_TRUE(pending().find(kA));
    control("DELETE", "/faults");
    container->invalidate(personalPlansProvider);
    EXPECT_EQ(plans()[0].name(), QStringLiteral("Edited"));
    EXPECT_TRUE(pending().isEmpty());
    EXPECT_EQ(remoteNames(), QStringList { QStringLiteral("Edited") });
}

// A reload that finishes while an edit's upload is still on its way keeps the edit, not the
// older copy the fetch brought.
TEST_F(PersonalPlansTest, AReloadDuringAnEditsUploadKeepsTheEdit)
{
    signIn();
    save(samplePlan(kA, device->userId));
    ASSERT_EQ(plans().size(), 1u);
    fault(Json { { "kind", "latency" }, { "latency_ms", 1500 }, { "method", "POST" },
        { "path_prefix", "/rest/v1/personal_plans" } });
    Task<void> saving
        = container->notifier(personalPlansProvider)
              ->savePlan(
                  samplePlan(kA, device->userId).copyWith({ .name = QStringLiteral("Edited") }));
    container->invalidate(personalPlansProvider);
    ASSERT_EQ(plans().size(), 1u);
    EXPECT_EQ(plans()[0].name(), QStringLiteral("Edited"));
    await(saving);
    control("DELETE", "/faults");
    container->invalidate(personalPlansProvider);
    EXPECT_EQ(plans()[0].name(), QStringLiteral("Edited"));
    EXPECT_TRUE(pending().isEmpty());
}

// A load that sends an older copy again while the plan is edited keeps the edit and sends it
// again: the older copy, held back, reaches the backend after the edit.
TEST_F(PersonalPlansTest, AnEditMadeWhileALoadSendsTheOlderCopyIsKeptAndSentAgain)
{
    signIn();
    save(samplePlan(kA, device->userId));
    ASSERT_EQ(plans().size(), 1u);
    await(local()->markPending(kA, QStringLiteral("upsert")));
    control("DELETE", "/journal");
    fault(Json { { "kind", "latency" }, { "latency_ms", 1500 }, { "count", 1 },
        { "method", "POST" }, { "path_prefix", "/rest/v1/personal_plans" } });
    container->invalidate(personalPlansProvider);
    // Only started: the save below reloads, so this load's own result is never waited for.
    (void)container->readFuture(personalPlansProvider);
    for (int i = 0; i < 200 && journal("/rest/v1/personal_plans", "POST").empty(); ++i) { }
    ASSERT_FALSE(journal("/rest/v1/personal_plans", "POST").empty()) << "the load sent nothing";
    save(samplePlan(kA, device->userId).copyWith({ .name = QStringLiteral("Edited") }));
    // The held-back older copy lands after the edit.
    await(Scheduler::current().delay(std::chrono::milliseconds(2500)));
    container->invalidate(personalPlansProvider);
    ASSERT_EQ(plans().size(), 1u);
    EXPECT_EQ(plans()[0].name(), QStringLiteral("Edited"));
    container->invalidate(personalPlansProvider);
    EXPECT_EQ(plans()[0].name(), QStringLiteral("Edited"));
    EXPECT_TRUE(pending().isEmpty());
    EXPECT_EQ(remoteNames(), QStringList { QStringLiteral("Edited") });
}

TEST_F(PersonalPlansTest, DeletesOfLocalAndUncachedPlans)
{
    save(samplePlan(kA, PersonalPlans::localOwner));
    await(local()->markPending(kA, QStringLiteral("upsert")));
    signIn(false);
    (void)plans();
    // A "local" plan removed while signed in: nothing sent, the slot cleared.
    await(local()->cachePlan(samplePlan(kB, PersonalPlans::localOwner)));
    control("DELETE", "/journal");
    remove(kB);
    EXPECT_TRUE(journal("/rest/v1/personal_plans", "DELETE").empty());
    EXPECT_FALSE(pending().find(kB));

    // An id this device never cached still goes remotely, keys open or not.
    unlock();
    (void)plans();
    await(remote->upsertPlan(await(service->buildPlanRow(samplePlan(kB, device->userId)))));
    keys->clearKeys();
    remove(kB);
    EXPECT_FALSE(pending().find(kB));
    unlock();
    EXPECT_EQ(remoteIds(), std::vector<QString> { kA });
}

TEST_F(PersonalPlansTest, MergedSessionsTakeDatedPlansInTimeOrderWithTheirMinutes)
{
    signIn();
    const DateTime later = DateTime::parse(u"2025-03-12T18:00:00");
    const DateTime earlier = DateTime::parse(u"2025-03-10T18:00:00");
    save(samplePlan(kA, device->userId, later));
    PersonalPlan empty = samplePlan(kB, device->userId, earlier)
                             .copyWith({ .items = std::vector<PersonalPlanItem> {} });
    save(empty);
    save(samplePlan(QStringLiteral("undated"), device->userId));
    const auto keep = container->listen(mergedSessionsProvider, [](const auto&, const auto&) {});
    const std::vector<ScheduledSession> sessions
        = await(container->readFuture(mergedSessionsProvider));
    ASSERT_EQ(sessions.size(), 2u) << "an undated plan is no session";
    EXPECT_EQ(sessions[0].id, kB);
    EXPECT_FALSE(sessions[0].minutes) << "no steps: no minutes, not 0";
    EXPECT_EQ(sessions[1].id, kA);
    EXPECT_EQ(sessions[1].minutes, std::optional<int64_t>(12));
    EXPECT_EQ(sessions[1].source, PlanSource::personal);
    EXPECT_FALSE(sessions[1].isDraft);
}

} // namespace
} // namespace velmora::testing
