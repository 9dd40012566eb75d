// A member's team state on the stand-in, the team's key held. (a) 200 shared plays of 30 objects
// over 20 keyframes resolved by `TeamStrategyDisplayCache.resolveAll` from empty until no
// progress shows, against the floor per play: unpack, open the content key and the payload,
// decode, and store the copy in the same role box. (b) 100 plans of 10 steps in 4 sections loaded
// by `trainingPlansProvider` after an invalidation, against the same select sent by hand, parsed,
// each row opened by `decryptPlan`, and one `cacheTrainingPlans`. Medians of five alternating
// pairs in one run.

#include "../support/median_time.h"
#include "../support/standin_session.h"
#include "../support/team_play.h"
#include "data/memory_secure_storage.h"

#include "data/models/team/team_models.h"
#include "data/models/team/team_strategy_models.h"
#include "data/models/training_plan_models.h"
#include "data/providers/auth_provider.h"
#include "data/providers/init/app_initialization_provider.h"
#include "data/providers/local_plan_cache_providers.h"
#include "data/providers/storage_providers.h"
#include "data/providers/team/current_team.h"
#include "data/providers/team/team_data_providers.h"
#include "data/providers/team/team_strategies.h"
#include "data/providers/team/team_strategy_access.h"
#include "data/providers/team/team_strategy_display_cache.h"
#include "data/providers/team/training_plans_provider.h"
#include "data/repositories/box/box_strategy_repository.h"
#include "data/repositories/remote/remote_row_parsing.h"
#include "data/repositories/storage/box_opener.h"
#include "data/repositories/storage/storage_repository.h"
#include "data/repositories/team/remote_team_repository.h"
#include "data/repositories/training_plan/local_training_plan_repository.h"
#include "data/services/crypto/crypto_service.h"
#include "data/services/crypto/key_manager.h"
#include "data/services/crypto/team_crypto_service.h"
#include "data/services/sharing/strategy_encoder_service.h"
#include "data/services/team/team_invite_service.h"
#include "data/services/team/team_sharing_service.h"
#include "data/services/team/training_plan_service.h"

#include "box_store/box_store.h"
#include "box_store/crypto/box_aes_cipher.h"
#include "core/ids.h"
#include "core/json.h"
#include "core/state/provider_container.h"
#include "core/state/ref.h"

#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <cstdio>

using namespace velmora;

namespace {

constexpr int kPlays = 200;
constexpr int kObjects = 30;
constexpr int kFrames = 20;
constexpr int kPlans = 100;
constexpr int kPairs = 5;

// The signed-in state the benchmark sets.
class SetAuth final : public Auth {
public:
    explicit SetAuth(AuthState initial)
        : m_initial(std::move(initial))
    {
    }
    Task<AuthState> build() override { return Task<AuthState>::ready(m_initial); }

private:
    AuthState m_initial;
};

Strategy benchPlay(int n)
{
    return bench::teamPlay(kObjects, kFrames,
        QStringLiteral("strategy_state%1").arg(n, 8, 10, QLatin1Char('0')),
        QStringLiteral("Press %1").arg(n));
}

TrainingPlan benchPlan(
    int n, const QString& teamId, const QString& owner, const std::vector<QString>& playIds)
{
    std::vector<TrainingPlanItem> items;
    for (int i = 0; i < 10; ++i) {
        items.emplace_back(TrainingPlanItem::Fields {
            .teamStrategyId = playIds[std::size_t((n * 10 + i) % int(playIds.size()))],
            .order = i,
            .notes = QStringLiteral("Keep the width, call the switch early (%1)").arg(i),
            .estimatedMinutes = 5 + i,
            .uid = randomUuidV4() });
    }
    std::vector<PlanBlock> blocks;
    for (int b = 0; b < 4; ++b) {
        QStringList entries;
        for (int i = b * 10 / 4; i < (b + 1) * 10 / 4; ++i)
            entries << items[std::size_t(i)].uid();
        blocks.emplace_back(PlanBlock::Fields { .id = randomUuidV4(),
            .title = QStringLiteral("Section %1").arg(b + 1),
            .note = QStringLiteral("Rotate every five minutes"),
            .entries = entries });
    }
    return TrainingPlan({ .id = randomUuidV4(),
        .teamId = teamId,
        .name = QStringLiteral("Session %1").arg(n),
        .description = QStringLiteral("Attack shape against a rush defence"),
        .items = std::move(items),
        .objectives = { QStringLiteral("Quick rucks"), QStringLiteral("Width in attack") },
        .status = TrainingPlanStatus::published,
        .scheduledAt
        = DateTime::parse(u"2030-03-04T18:00:00Z").addMicroseconds(n * 86'400'000'000LL),
        .createdBy = owner,
        .gskVersion = 1,
        .createdAt = DateTime::parse(u"2026-01-01T09:00:00Z"),
        .layout = PlanLayout(PlanLayout::Fields { .blocks = std::move(blocks) }) });
}

} // namespace

int main(int argc, char** argv)
{
    bench::StandinSession session(argc, argv, "team-state");
    if (!session.ok())
        return 1;
    const auto crypto = std::make_shared<CryptoService>();
    const auto storage = std::make_shared<testing::EntryStorage>();
    const auto keys = std::make_shared<KeyManager>(crypto, session.client.get(), storage);
    keys->setActiveDek(crypto->generateKey());
    const auto teamCrypto = std::make_shared<TeamCryptoService>(crypto, keys, storage);
    const RemoteBackend backend { session.client.get(), [] { return true; }, &session.http };
    const auto teams = std::make_shared<RemoteTeamRepository>(backend, nullptr);
    const auto encoder = std::make_shared<StrategyEncoderService>();
    const auto sharing = std::make_shared<TeamSharingService>(crypto, encoder);
    const auto planService = std::make_shared<TrainingPlanService>(crypto);

    // The team, made as the application makes it, with its key held on the device.
    {
        QNetworkAccessManager control;
        QNetworkRequest request(QUrl(session.standin.controlUrl() + QStringLiteral("/sql")));
        request.setRawHeader("Authorization", "Bearer " + session.standin.controlToken().toUtf8());
        request.setRawHeader("Content-Type", "application/json");
        (void)bench::awaitReply(control.post(request,
            QByteArray::fromStdString(Json {
                { "sql",
                    QStringLiteral("INSERT INTO public.user_encryption (user_id, encrypted_dek, "
                                   "dek_nonce) VALUES ('%1', '\\x00', '\\x00')")
                        .arg(session.userId)
                        .toStdString() } }.dump())));
    }
    const QByteArray gsk = crypto->generateKey();
    const X25519KeyPair pair = crypto->generateX25519KeyPair();
    const EncryptedData name
        = bench::awaitTask(teamCrypto->encryptTeamName(QStringLiteral("Falcons"), gsk));
    const Team team = bench::awaitTask(teams->createTeam(
        name.packBase64(), name.nonceBase64(), QString::fromLatin1(pair.publicKey.toBase64())));
    bench::awaitTask(teamCrypto->storeTeamKeypair(team.id(), pair));
    bench::awaitTask(teamCrypto->cacheGskLocally(team.id(), gsk, 1));

    std::vector<QString> playIds;
    for (int n = 0; n < kPlays; ++n) {
        const Json row = bench::awaitTask(
            sharing->shareStrategy(gsk, 1, session.userId, benchPlay(n), team.id()));
        playIds.push_back(QString::fromStdString(row["id"].get<std::string>()));
        bench::awaitTask(teams->upsertTeamStrategy(row));
    }
    for (int n = 0; n < kPlans; ++n) {
        bench::awaitTask(teams->upsertTrainingPlan(bench::awaitTask(
            planService->savePlan(gsk, 1, benchPlan(n, team.id(), session.userId, playIds)))));
    }

    // The member's container: its box folder, its account and keys.
    QTemporaryDir dir;
    box_store::BoxStore engine;
    engine.init(dir.path());
    const auto opener
        = std::make_shared<const BoxOpener>(engine, dir.path() + QStringLiteral("/safe"),
            std::make_shared<box_store::BoxAesCipher>(QByteArray(32, '\x05')));
    AuthState signedIn;
    signedIn.status = AuthStatus::authenticated;
    signedIn.user.emplace().id = session.userId;
    signedIn.hasEncryptionKeys = true;
    std::vector<state::Override> overrides;
    overrides.push_back(cryptoServiceProvider.overrideWithValue(crypto));
    overrides.push_back(backendKeyManagerProvider.overrideWithValue(keys));
    overrides.push_back(teamCryptoServiceProvider.overrideWithValue(teamCrypto));
    overrides.push_back(remoteTeamRepositoryProvider.overrideWithValue(teams));
    overrides.push_back(teamInviteServiceProvider.overrideWithValue(
        std::make_shared<TeamInviteService>(crypto, nullptr, keys, backend, teamCrypto)));
    overrides.push_back(currentUserIdProvider.overrideWith(
        [user = session.userId](state::Ref&) { return std::optional<QString>(user); }));
    overrides.push_back(
        authProvider.overrideWith([signedIn] { return std::make_shared<SetAuth>(signedIn); }));
    overrides.push_back(boxOpenerProvider.overrideWithValue(opener));
    state::ProviderContainer container(std::move(overrides));
    container.read(appStartupSignalProvider)->complete(*opener);
    if (!bench::awaitTask(container.readFuture(currentTeamProvider))) {
        std::fprintf(stderr, "the member has no current team\n");
        return 1;
    }
    auto watchingPlays = container.listen(teamStrategiesProvider, [](const auto&, const auto&) {});
    const std::vector<TeamStrategy> records
        = bench::awaitTask(container.readFuture(teamStrategiesProvider));
    if (records.size() != std::size_t(kPlays)) {
        std::fprintf(stderr, "the team lists %zu plays, not %d\n", records.size(), kPlays);
        return 1;
    }
    const std::shared_ptr<StorageRepository> library
        = bench::awaitTask(container.readFuture(roleAwareStorageRepositoryProvider));
    std::size_t sink = 0;

    // (a) Resolution from empty, the copies deleted between passes (untimed).
    auto watchingCache
        = container.listen(teamStrategyDisplayCacheProvider, [](const auto&, const auto&) {});
    auto watchingProgress
        = container.listen(teamStrategyResolutionProgressProvider, [](const auto&, const auto&) {});
    const auto deleteCopies
        = [&] { sink += std::size_t(bench::awaitTask(library->strategies().deleteTeamCopies())); };
    const auto resolved = [&] {
        if (container.read(teamStrategyResolutionProgressProvider))
            return false;
        const TeamStrategyDisplayMap& map = container.read(teamStrategyDisplayCacheProvider);
        if (map.size() != records.size())
            return false;
        for (const auto& [id, entry] : map) {
            if (!entry.value() && !entry.hasError())
                return false;
        }
        return true;
    };
    const auto resolveAll = [&] {
        container.notifier(teamStrategyDisplayCacheProvider)->resolveAll(records);
        bench::pumpUntil(resolved);
        sink += container.read(teamStrategyDisplayCacheProvider).size();
    };
    const auto floorPerPlay = [&] {
        for (const TeamStrategy& record : records) {
            const EncryptedData wrapped
                = EncryptedData::unpackBase64(record.wrappedDek(), record.dekWrapNonce(), 1);
            const QByteArray dek = bench::awaitTask(crypto->decrypt(wrapped, gsk));
            const EncryptedData data
                = EncryptedData::unpackBase64(record.encryptedData(), record.dataNonce(), 2);
            const QByteArray plain = bench::awaitTask(crypto->decrypt(data, dek));
            const Strategy play = encoder->decodeStrategyFromCloudSync(plain);
            // Marked as the application marks a team copy, so that it goes with the others.
            Json metadata = play.metadata().json();
            metadata["isTeamCopy"] = true;
            metadata["teamStrategyId"] = record.id().toStdString();
            metadata["teamChecksum"] = record.contentChecksum().toStdString();
            sink += bench::awaitTask(library->strategies().createStrategy(play.copyWith(
                                         { .id = TeamStrategyAccess::localCopyId(record),
                                             .metadata = JsonMap(std::move(metadata)) })))
                        .size();
        }
    };
    std::vector<double> playRatios;
    for (int r = 0; r <= kPairs; ++r) {
        container.invalidate(teamStrategyDisplayCacheProvider);
        deleteCopies();
        const double measured = bench::milliseconds(resolveAll);
        deleteCopies();
        const double floor = bench::milliseconds(floorPerPlay);
        if (r > 0) // the first pair warms up
            playRatios.push_back(measured / floor);
    }
    int failed = 0;
    for (const auto& [id, entry] : container.read(teamStrategyDisplayCacheProvider)) {
        if (!entry.value())
            ++failed;
    }
    if (failed > 0) {
        std::fprintf(stderr, "%d plays did not resolve\n", failed);
        return 1;
    }

    // (b) The plans, loaded again after an invalidation.
    auto watchingPlans = container.listen(trainingPlansProvider, [](const auto&, const auto&) {});
    const auto loadPlans = [&] {
        container.invalidate(trainingPlansProvider);
        sink += bench::awaitTask(container.readFuture(trainingPlansProvider)).size();
    };
    loadPlans();
    if (bench::awaitTask(container.readFuture(trainingPlansProvider)).size()
        != std::size_t(kPlans)) {
        std::fprintf(stderr, "the team lists fewer plans than %d\n", kPlans);
        return 1;
    }
    const std::shared_ptr<LocalTrainingPlanRepository> planCache
        = container.read(localTrainingPlanRepositoryProvider);
    QNetworkAccessManager network;
    QNetworkRequest select(QUrl(session.standin.baseUrl()
        + QStringLiteral("/rest/v1/team_training_plans?select=*&team_id=eq.") + team.id()
        + QStringLiteral("&status=neq.deleted&order=scheduled_at.asc.nullslast")));
    select.setRawHeader("apikey", session.standin.anonKey().toUtf8());
    select.setRawHeader(
        "Authorization", "Bearer " + session.client->auth().currentAccessToken().toUtf8());
    const auto bareLoad = [&] {
        const bench::BareAnswer answer = bench::awaitReply(network.get(select));
        const Json rows = parseJson(std::string_view(
            answer.body.constData(), static_cast<std::size_t>(answer.body.size())));
        std::vector<TrainingPlan> plans;
        for (const Json& row : rows) {
            plans.push_back(bench::awaitTask(
                planService->decryptPlan(EncryptedTrainingPlan::fromSupabase(row), gsk)));
        }
        bench::awaitTask(planCache->cacheTrainingPlans(plans));
        sink += plans.size();
    };
    const double planRatio = bench::pairedRatio(kPairs, loadPlans, bareLoad);

    std::printf("plays %d plans %d\n", kPlays, kPlans);
    std::printf("checksum %zu\n", sink % 1000);
    std::printf("ratio team_play_resolution_vs_bare_open_store %.3f\n",
        bench::median(std::move(playRatios)));
    std::printf("ratio team_plans_load_vs_bare %.3f\n", planRatio);
    return 0;
}
