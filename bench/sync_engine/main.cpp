// The first upload of a library against bare inserts, both against one stand-in: an account
// with unlocked keys and 1,000 local plays (30 objects, 20 keyframes each) and no cloud rows;
// the unified sync runs until every play is uploaded and stamped. Then the same 1,000 rows are
// read back, deleted and sent again, one insert request each over a kept-alive connection through
// a bare QNetworkAccessManager. The two take turns five times, each upload from a fresh library
// and no cloud rows; ends with the medians and the median of the pairs' ratios,
// "ratio sync_first_upload_vs_bare_inserts <x>" (at most 1.0).
#include "../support/median_time.h"
#include "../support/standin_session.h"
#include "box_store/box_store.h"
#include "box_store/crypto/box_aes_cipher.h"
#include "core/async/microtask_queue.h"
#include "core/json.h"
#include "data/models/id_utils.h"
#include "data/models/strategy.h"
#include "data/network/transport/resilient_http_client.h"
#include "data/providers/sync/sync_engine_factory.h"
#include "data/repositories/remote/remote_group_repositories.h"
#include "data/repositories/remote/remote_strategy_repository.h"
#include "data/repositories/remote/remote_template_repository.h"
#include "data/repositories/storage/box_opener.h"
#include "data/services/backend/auth_client.h"
#include "data/services/backend/backend_client.h"
#include "data/services/crypto/crypto_service.h"
#include "data/services/crypto/key_manager.h"
#include "data/services/sync/sync_engine_service.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <unistd.h>

using namespace velmora;
using velmora::bench::awaitTask;

namespace {

constexpr int kPlays = 1000;
constexpr int kObjects = 30;
constexpr int kFrames = 20;
constexpr int kRounds = 5;

double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

Strategy playOf(int index)
{
    const DateTime created = DateTime::parse(QStringLiteral("2024-03-01T10:00:00.000"));
    StrategyObjectMap objects;
    for (int i = 0; i < kObjects; ++i) {
        const QString id = QStringLiteral("player_") + QString::number(1709290000000LL + i);
        objects.set(id,
            StrategyObject({ .id = id,
                .name = id,
                .type = StrategyObjectType::player,
                .color = i < 15 ? 0xFF1565C0 : 0xFFC62828,
                .properties = JsonMap(Json { { "jerseyNumber", std::to_string(i % 15 + 1) },
                    { "initialPosition", { { "x", 0.1 + 0.025 * i }, { "y", 0.3 } } } }),
                .createdAt = created }));
    }
    std::vector<TimelineFrame> frames;
    for (int f = 0; f < kFrames; ++f) {
        ObjectStateMap states;
        int n = 0;
        for (const auto& [id, object] : objects) {
            states.set(id,
                ObjectState({ .position = Position(0.1 + 0.025 * n + 0.01 * f, 0.3 + 0.005 * f) }));
            ++n;
        }
        frames.emplace_back(TimelineFrame::Fields {
            .frameNumber = f, .objectStates = std::move(states), .createdAt = created });
    }
    return Strategy({ .id = IdUtils::migrateStrategyId(QString::number(index)),
        .name = QStringLiteral("Play %1").arg(index),
        .fieldConfiguration
        = FieldConfiguration({ .fieldType = FieldType::rugby, .length = 100, .width = 70 }),
        .objects = std::move(objects),
        .frames = std::move(frames),
        .createdAt = created });
}

// One request by hand over the manager's kept-alive connection; the reply's body.
QByteArray send(QNetworkAccessManager& manager, const QByteArray& method, const QUrl& url,
    const QByteArray& key, const QByteArray& token, const QByteArray& body = {})
{
    QNetworkRequest request(url);
    request.setRawHeader("apikey", key);
    request.setRawHeader("Authorization", "Bearer " + token);
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("Prefer", "return=minimal");
    const bench::BareAnswer answer
        = bench::awaitReply(manager.sendCustomRequest(request, method, body));
    if (answer.error != QNetworkReply::NoError) {
        std::fprintf(stderr, "%s %s failed: %s\n", method.constData(), qPrintable(url.toString()),
            qPrintable(answer.errorText));
        std::exit(1);
    }
    return answer.body;
}

} // namespace

int main(int argc, char** argv)
{
    bench::StandinSession session(argc, argv, "sync-bench");
    if (!session.ok())
        return 1;
    BackendClient& client = *session.client;

    QNetworkAccessManager manager;
    const QByteArray key = session.standin.anonKey().toUtf8();
    const QByteArray token = client.auth().currentAccessToken().toUtf8();
    const QString table = session.standin.baseUrl() + QStringLiteral("/rest/v1/strategies");
    const QString mine = QStringLiteral("?user_id=eq.") + session.userId;
    QTemporaryDir dir;

    // One first upload, each time from the same start: a fresh library and safe, no cloud rows.
    const auto firstUpload = [&](int round) -> std::optional<double> {
        send(manager, "DELETE", QUrl(table + mine), key, token);
        const QString folder = dir.path() + QStringLiteral("/round%1").arg(round);
        box_store::BoxStore boxes;
        boxes.init(folder);
        const auto opener
            = std::make_shared<const BoxOpener>(boxes, folder + QStringLiteral("/safe"),
                std::make_shared<box_store::BoxAesCipher>(QByteArray(32, '\x07')));
        auto keys = std::make_shared<KeyManager>(std::make_shared<CryptoService>());
        keys->setActiveDek(QByteArray(32, 'k'));

        std::vector<Strategy> library;
        library.reserve(kPlays);
        for (int i = 0; i < kPlays; ++i)
            library.push_back(playOf(i));
        SyncEngineContext::Storage storage;
        storage.getLocalStrategies = [&]() -> Task<std::vector<Strategy>> { co_return library; };
        storage.getLocalStrategy = [&](QString id) -> Task<std::optional<Strategy>> {
            for (const Strategy& p : library)
                if (p.id() == id)
                    co_return p;
            co_return std::nullopt;
        };
        storage.saveLocalStrategy = [&](Strategy play) -> Task<void> {
            for (Strategy& p : library)
                if (p.id() == play.id()) {
                    p = play;
                    co_return;
                }
            library.push_back(play);
        };
        storage.deleteLocalStrategy = [](QString) -> Task<void> { co_return; };
        storage.getLocalStrategyGroup
            = [](QString) -> Task<std::optional<StrategyGroup>> { co_return std::nullopt; };
        storage.getLocalStrategyGroups
            = []() -> Task<std::vector<StrategyGroup>> { co_return std::vector<StrategyGroup> {}; };
        storage.getLocalTemplateGroups
            = []() -> Task<std::vector<TemplateGroup>> { co_return std::vector<TemplateGroup> {}; };

        const RemoteBackend backend { &client, [] { return true; }, &session.http };
        SyncEngineFactory::Services services;
        services.backend = backend;
        services.keyManager = keys;
        services.strategies = std::make_shared<RemoteStrategyRepository>(backend, nullptr);
        services.templates = std::make_shared<RemoteTemplateRepository>(backend, nullptr);
        services.templateGroups = std::make_shared<RemoteTemplateGroupRepository>(backend, nullptr);
        services.strategyGroups = std::make_shared<RemoteStrategyGroupRepository>(backend, nullptr);
        services.opener = opener;
        services.deviceId = []() -> Task<QString> { co_return QStringLiteral("bench-device"); };
        services.isNetworkOffline = [] { return false; };
        const std::shared_ptr<SyncEngineService> engine
            = SyncEngineFactory(services).create(std::move(storage));
        awaitTask(engine->initializeSyncMetadata());

        const auto start = std::chrono::steady_clock::now();
        const SyncPhaseResults results = awaitTask(engine->performUnifiedStartupSync());
        const double syncSeconds = seconds(std::chrono::steady_clock::now() - start);
        int stamped = 0;
        for (const Strategy& p : library)
            stamped += p.checksum() && p.ownerUserId() == session.userId ? 1 : 0;
        const auto plays = results.find(QStringLiteral("strategies"));
        awaitTask(engine->dispose());
        if (stamped != kPlays || plays == results.end() || plays->second.uploaded != kPlays) {
            std::fprintf(stderr, "the sync stamped %d of %d plays\n", stamped, kPlays);
            return std::nullopt;
        }
        return syncSeconds;
    };

    // The same rows by hand, read back after the first upload: deleted, sent again one request
    // each.
    std::vector<QByteArray> bodies;
    const auto bareInserts = [&] {
        send(manager, "DELETE", QUrl(table + mine), key, token);
        const auto start = std::chrono::steady_clock::now();
        for (const QByteArray& body : bodies)
            send(manager, "POST", QUrl(table), key, token, body);
        return seconds(std::chrono::steady_clock::now() - start);
    };

    // The two take turns, so that both halves of a pair see the same load of a busy machine.
    std::vector<double> syncTimes;
    std::vector<double> bareTimes;
    std::vector<double> ratios;
    for (int round = 0; round < kRounds; ++round) {
        const std::optional<double> sync = firstUpload(round);
        if (!sync)
            return 1;
        if (bodies.empty()) {
            const Json rows = parseJson(
                send(manager, "GET", QUrl(table + mine + QStringLiteral("&select=*")), key, token)
                    .toStdString());
            if (!rows.is_array() || rows.size() != static_cast<size_t>(kPlays)) {
                std::fprintf(stderr, "read back %zu rows\n", rows.is_array() ? rows.size() : 0);
                return 1;
            }
            for (const Json& row : rows)
                bodies.push_back(QByteArray::fromStdString(dumpJson(row)));
        }
        syncTimes.push_back(*sync);
        bareTimes.push_back(bareInserts());
        ratios.push_back(syncTimes.back() / bareTimes.back());
    }
    const double syncSeconds = bench::median(syncTimes);
    const double bareSeconds = bench::median(bareTimes);

    std::printf("sync_first_upload_total_s %.3f (%.2f ms a play)\n", syncSeconds,
        syncSeconds * 1e3 / kPlays);
    std::printf(
        "bare_inserts_total_s %.3f (%.2f ms a row)\n", bareSeconds, bareSeconds * 1e3 / kPlays);
    std::printf("ratio sync_first_upload_vs_bare_inserts %.2f\n", bench::median(ratios));
    session.standin.stop();
    return 0;
}
