// The personal plans against the stand-in, with a real data key: one load of the planner's list
// (fetch, open each row, cache) against the same select sent and opened by hand, and the sealing
// of 300 plans against the bare dump, deflate, seal and base64.

#include "data/models/personal_plan_models.h"
#include "data/providers/auth_provider.h"
#include "data/providers/local_plan_cache_providers.h"
#include "data/providers/planner/personal_plan_providers.h"
#include "data/providers/planner/personal_plans_provider.h"
#include "data/repositories/planner/plan_cache_support.h"
#include "data/repositories/planner/remote_personal_plan_repository.h"
#include "data/repositories/remote/remote_row_parsing.h"
#include "data/repositories/storage/box_opener.h"
#include "data/services/crypto/crypto_service.h"
#include "data/services/crypto/key_manager.h"
#include "data/services/planner/personal_plan_service.h"

#include "box_store/box_store.h"
#include "box_store/crypto/box_aes_cipher.h"
#include "core/ids.h"
#include "core/json.h"
#include "core/state/provider_container.h"
#include "core/state/ref.h"

#include "../support/aes_gcm.h"
#include "../support/median_time.h"
#include "../support/standin_session.h"
#include "support/sealed_row_opening.h"

#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <zlib.h>

#include <cstdio>

using namespace velmora;

namespace {

// This one count sets the plans saved, the length the loaded list must have before timing starts,
// and the rows sealed per timed run, so changing it scales both sides of each ratio.
constexpr int kPlans = 300;
constexpr int kRounds = 7;

// Starts empty and is set to the session's user in main; the override of currentUserIdProvider
// watches it, so the whole container follows this one value.
const state::StateProvider<std::optional<QString>> signedInUser { state::Lifetime::kept,
    std::optional<QString>() };

// A full session: 12 plays, 4 objectives, 3 sections with two sides each and 2 free steps.
PersonalPlan benchPlan(int n, const QString& owner)
{
    // Items come before sections because the section entries refer to them by uid.
    std::vector<PersonalPlanItem> items;
    for (int i = 0; i < 12; ++i) {
        // The play number is written as 32 zero-padded hex digits, so i = 11 ends in 31 zeros and
        // a "b". Difficulty cycles through 1 to 5.
        items.emplace_back(PersonalPlanItem::Fields {
            .strategyId = QStringLiteral("strategy_%1").arg(i, 32, 16, QLatin1Char('0')),
            .order = i,
            .notes = QStringLiteral("Keep the width, call the switch early (%1)").arg(i),
            .difficulty = 1 + i % 5,
            .estimatedMinutes = 5 + i,
            .uid = randomUuidV4() });
    }
    std::vector<PlanBlock> blocks;
    // Section b takes items b * 4 to b * 4 + 3, so the last index read is 2 * 4 + 3 = 11. Three
    // sections of four use up the 12 items exactly; raising either count needs more items, or the
    // index runs past the vector.
    for (int b = 0; b < 3; ++b) {
        QStringList entries;
        for (int i = 0; i < 4; ++i)
            entries << items[std::size_t(b * 4 + i)].uid();
        std::vector<PlanFreeStep> free;
        // A free step's id goes both into the step and into the entries, which is what gives the
        // step its place in the section. The first two sections end up with five entries, the
        // third with four.
        if (b < 2) {
            const QString id = randomUuidV4();
            free.emplace_back(PlanFreeStep::Fields {
                .id = id, .title = QStringLiteral("Water break"), .minutes = 5 });
            entries << id;
        }
        std::vector<PlanSide> sides;
        sides.emplace_back(PlanSide::Fields { .id = randomUuidV4(),
            .bib = QStringLiteral("orange"),
            .memberIds = { randomUuidV4(), randomUuidV4(), randomUuidV4() },
            .guests = { QStringLiteral("Sam Guest") } });
        sides.emplace_back(PlanSide::Fields { .id = randomUuidV4(),
            .bib = QStringLiteral("yellow"),
            .memberIds = { randomUuidV4(), randomUuidV4(), randomUuidV4() } });
        blocks.emplace_back(PlanBlock::Fields { .id = randomUuidV4(),
            .title = QStringLiteral("Section %1").arg(b + 1),
            .note = QStringLiteral("Two sides, rotate every five minutes"),
            .entries = entries,
            .freeSteps = std::move(free),
            .sides = std::move(sides) });
    }
    // The items are moved out here, so this has to stay after the loop that reads their uids. Each
    // plan is scheduled n days after the base date: 86,400,000,000 microseconds are one day, and
    // the LL suffix keeps the product in 64 bits. Distinct dates also give the select's ordering
    // by scheduled_at no ties.
    return PersonalPlan(PersonalPlan::Fields { .id = randomUuidV4(),
        .ownerId = owner,
        .name = QStringLiteral("Session %1").arg(n),
        .description = QStringLiteral("Attack shape against a rush defence"),
        .items = std::move(items),
        .objectives = { QStringLiteral("Win our own ball"), QStringLiteral("Width in attack"),
            QStringLiteral("Quick rucks"), QStringLiteral("Talk in defence") },
        .type = TrainingPlanType::training,
        .scheduledAt
        = DateTime::parse(u"2030-03-04T18:00:00").addMicroseconds(n * 86'400'000'000LL),
        .createdAt = DateTime::parse(u"2026-01-01T09:00:00"),
        .layout = PlanLayout(PlanLayout::Fields { .blocks = std::move(blocks) }) });
}

// Dump, deflate at level 9, seal with a fresh nonce, base64: the bare form of one row's payload.
QByteArray sealBare(const Json& payload, const QByteArray& dek)
{
    const std::string text = payload.dump();
    // compressBound gives the worst-case length. compress2 reads size as the buffer's capacity and
    // overwrites it with the length written, which the resize below then cuts the buffer to.
    uLongf size = compressBound(uLong(text.size()));
    QByteArray deflated(qsizetype(size), '\0');
    compress2(reinterpret_cast<Bytef*>(deflated.data()), &size,
        reinterpret_cast<const Bytef*>(text.data()), uLong(text.size()), 9);
    deflated.resize(qsizetype(size));
    // GCM must not see the same nonce twice under one key, so it is drawn inside the function,
    // once per row. Twelve bytes is GCM's default length, so the context needs no extra length
    // setting.
    unsigned char nonce[12];
    RAND_bytes(nonce, sizeof nonce);
    // GCM adds no padding: the ciphertext is as long as the deflated text, and the 16 extra bytes
    // hold the tag.
    QByteArray sealed(deflated.size() + 16, '\0');
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0;
    EVP_EncryptInit_ex(ctx, bench::fetchedAesGcm(), nullptr,
        reinterpret_cast<const unsigned char*>(dek.constData()), nonce);
    EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(sealed.data()), &len,
        reinterpret_cast<const unsigned char*>(deflated.constData()), int(deflated.size()));
    int total = len;
    // Final adds no bytes in GCM mode but completes the tag, so the tag can be read only after it.
    // At that point total equals the deflated length, which puts the tag right behind the
    // ciphertext.
    EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(sealed.data()) + total, &len);
    total += len;
    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, 16, sealed.data() + total);
    EVP_CIPHER_CTX_free(ctx);
    // The two parts are encoded separately and then joined; the 12 nonce bytes always make 16
    // characters without padding.
    return sealed.toBase64() + QByteArray(reinterpret_cast<const char*>(nonce), 12).toBase64();
}

} // namespace

int main(int argc, char** argv)
{
    bench::StandinSession session(argc, argv, "personal-plans");
    if (!session.ok())
        return 1;
    auto crypto = std::make_shared<CryptoService>();
    auto keys = std::make_shared<KeyManager>(crypto);
    // One data key serves both sides: the key manager uses it for the measured work, while the
    // floors pass it straight to openSealedRow and sealBare.
    const QByteArray dek = crypto->generateKey();
    keys->setActiveDek(dek);
    // The backend receives raw pointers into the session, which is declared first and therefore
    // destroyed after everything built on it.
    auto remote = std::make_shared<RemotePersonalPlanRepository>(
        RemoteBackend { session.client.get(), [] { return true; }, &session.http }, nullptr);
    // Declared before the store engine, so the directory is removed only after the engine is gone.
    QTemporaryDir dir;
    box_store::BoxStore engine;
    engine.init(dir.path());
    auto opener = std::make_shared<const BoxOpener>(engine, dir.path() + QStringLiteral("/safe"),
        std::make_shared<box_store::BoxAesCipher>(QByteArray(32, '\x07')));
    std::vector<state::Override> overrides;
    overrides.push_back(backendKeyManagerProvider.overrideWithValue(keys));
    overrides.push_back(remotePersonalPlanRepositoryProvider.overrideWithValue(remote));
    overrides.push_back(boxOpenerProvider.overrideWithValue(opener));
    overrides.push_back(currentUserIdProvider.overrideWith(
        [](state::Ref& ref) { return ref.watch(signedInUser); }));
    overrides.push_back(hasEncryptionKeysProvider.overrideWithValue(true));
    state::ProviderContainer container(std::move(overrides));
    // The subscription is held until main ends, so the list provider has a listener throughout all
    // the loads.
    auto watching = container.listen(personalPlansProvider, [](const auto&, const auto&) {});
    container.notifier(signedInUser)->setState(session.userId);
    const auto load = [&] { return bench::awaitTask(container.readFuture(personalPlansProvider)); };
    (void)load();

    std::vector<PersonalPlan> plans;
    for (int n = 0; n < kPlans; ++n)
        plans.push_back(benchPlan(n, session.userId));
    for (const PersonalPlan& plan : plans)
        bench::awaitTask(container.notifier(personalPlansProvider)->savePlan(plan));
    // Stops before any timing if the saved plans do not all come back, since a shorter list would
    // make the planner's side look cheaper than it is.
    if (load().size() != std::size_t(kPlans)) {
        std::fprintf(stderr, "the planner lists %zu plans, not %d\n", load().size(), kPlans);
        return 1;
    }

    // The same select, headers and token as the repository's fetch.
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(session.standin.baseUrl()
        + QStringLiteral("/rest/v1/personal_plans?select=*&order=scheduled_at.asc.nullslast")));
    request.setRawHeader("apikey", session.standin.anonKey().toUtf8());
    request.setRawHeader(
        "Authorization", "Bearer " + session.client->auth().currentAccessToken().toUtf8());
    // The floor writes to a box under its own name, opened here so that opening it is not counted
    // in its time.
    const std::shared_ptr<box_store::Box> floorBox
        = opener->openBox(QStringLiteral("bench_personal_plans"), QStringLiteral("PersonalPlan"));
    // Adds up sizes from both sides and is printed at the end, so the results of the timed work
    // are used.
    std::size_t seen = 0;
    const auto bareLoad = [&] {
        const bench::BareAnswer answer = bench::awaitReply(network.get(request));
        const Json rows = Json::parse(answer.body.toStdString());
        for (const Json& row : rows) {
            const Json payload = Json::parse(testing::openSealedRow(row, dek).toStdString());
            seen += payload.size();
        }
        // Stores the plans built earlier, not ones rebuilt from the payloads just opened: turning
        // JSON into plan objects is not part of the floor.
        floorBox->putAll(plan_cache::entriesById(plans));
        seen += floorBox->values().size();
    };
    const auto plannerLoad = [&] {
        // Without this the next read could hand back the list already held, and the round would
        // time no fetch at all.
        container.invalidate(personalPlansProvider);
        seen += load().size();
    };
    const double loadRatio = bench::pairedRatio(kRounds, plannerLoad, bareLoad);

    const PersonalPlanService service(keys);
    // Payloads are made ahead of the timing, so the floor starts from finished JSON while the
    // service is handed the plan itself.
    std::vector<Json> payloads;
    for (const PersonalPlan& plan : plans)
        payloads.push_back(PersonalPlanService::payloadOf(plan));
    const auto seal = [&] {
        for (const PersonalPlan& plan : plans)
            seen += bench::awaitTask(service.buildPlanRow(plan)).size();
    };
    const auto bareSeal = [&] {
        for (const Json& payload : payloads)
            seen += std::size_t(sealBare(payload, dek).size());
    };
    const double sealRatio = bench::pairedRatio(kRounds, seal, bareSeal);

    std::printf("plans %d\n", kPlans);
    std::printf("checksum %zu\n", seen);
    std::printf("ratio planner_load_vs_bare %.2f\n", loadRatio);
    std::printf("ratio plan_seal_vs_bare %.2f\n", sealRatio);
    return 0;
}
