// The community feed and post opening against bare fetches doing the same work, one stand-in of
// its own: 2,000 posts of one account (three tags, four reaction kinds) and 30 maximal plays
// (100 objects, 100 keyframes) published through CommunityPublishService::publishStrategy.
// (a) CommunityFeed::loadMore for pages 2 to 50, each from the call to its completion; floor,
//     alternating page by page: the same request (URL, query, headers) through a bare
//     QNetworkAccessManager on keep-alive, nlohmann::json::parse and one putAll of the same 20
//     records and the marker into a second box.
// (b) communityPostDetailProvider of a post not cached, until its first data (the view count and
//     the disposal untimed); floor: a bare GET of the same row, Base64, inflate,
//     decodeStrategyFromCloudSync, toJson and one put.
// Ends with "ratio feed_page_vs_bare_fetch_store <x>" and
// "ratio post_open_vs_bare_fetch_decode <x>".
#include "../model_json/maximal_play.h"
#include "../support/median_time.h"
#include "../support/plain_boxes.h"
#include "../support/standin_session.h"

#include "box_store/box/box.h"
#include "box_store/box_store.h"
#include "core/compression.h"
#include "core/state/state.h"
#include "data/providers/auth_provider.h"
#include "data/providers/community/community_feed_provider.h"
#include "data/providers/community/post_detail_providers.h"
#include "data/providers/init/app_initialization_provider.h"
#include "data/providers/storage_providers.h"
#include "data/repositories/community/local_community_cache.h"
#include "data/repositories/community/remote_community_repository.h"
#include "data/repositories/storage/box_opener.h"
#include "data/services/community/community_publish_service.h"
#include "data/services/sharing/strategy_encoder_service.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <chrono>
#include <cstdio>
#include <vector>

using namespace velmora;
using box_store::BoxKey;
using box_store::BoxValue;

namespace {

constexpr int kPosts = 2000;

// Fewer plays and pages with VELMORA_BENCH_QUICK set (a check that the program runs, as in a
// sanitizer build, not a figure).
int rounds(int full, int quick)
{
    return qEnvironmentVariableIsSet("VELMORA_BENCH_QUICK") ? quick : full;
}

// Waits as the bare roads do (bench::awaitReply): asleep until the next event. A polling wait
// would take the one core from the stand-in that the client waits for.
template<typename Done> void pump(Done done)
{
    drainMicrotasks();
    bench::pumpUntil(done);
}

template<typename T> T wait(Task<T> task)
{
    pump([&] { return task.isReady(); });
    if constexpr (!std::is_void_v<T>)
        return task.result();
    else
        task.result();
}

// The stand-in's control port.
Json control(bench::StandinSession& session, QNetworkAccessManager& net, const QByteArray& method,
    const QString& path, const Json& body = nullptr)
{
    QNetworkRequest request(QUrl(session.standin.controlUrl() + path));
    request.setRawHeader("Authorization", "Bearer " + session.standin.controlToken().toUtf8());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    const QByteArray payload
        = body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump());
    QNetworkReply* reply = net.sendCustomRequest(request, method, payload);
    const bench::BareAnswer answer = bench::awaitReply(reply);
    return Json::parse(answer.body.toStdString(), nullptr, false);
}

// The target (path and query) of the newest journal entry under `prefix`.
QByteArray lastTarget(
    bench::StandinSession& session, QNetworkAccessManager& net, const char* prefix)
{
    const Json all = control(session, net, "GET", QStringLiteral("/journal"));
    const Json& entries = all.is_object() && all.contains("entries") ? all["entries"] : all;
    QByteArray found;
    for (const Json& entry : entries) {
        const std::string target = entry.value("target", "");
        if (target.rfind(prefix, 0) == 0)
            found = QByteArray::fromStdString(target);
    }
    return found;
}

// The thumbnail step fails at once: the publication stands without one.
class NoThumbnails final : public CommunityThumbnailGenerator {
public:
    Task<QString> generateCommunityThumbnail(QString, Strategy) override
    {
        return Task<QString>::failed(std::make_exception_ptr(std::runtime_error("no thumbnail")));
    }
    void deleteThumbnail(QString) override { }
};

} // namespace

int main(int argc, char** argv)
{
    bench::StandinSession session(argc, argv, "community-feed");
    if (!session.ok())
        return 1;
    QNetworkAccessManager controlNet;
    const RemoteBackend backend { session.client.get(), [] { return true; }, &session.http };
    auto repository = std::make_shared<RemoteCommunityRepository>(backend, nullptr);

    // 2,000 posts one second apart: three tags, four reaction kinds.
    const QString seed = QStringLiteral(
        "INSERT INTO public.community_posts (author_id, author_display_name, content_type, "
        "activity_id, title, strategy_data, tags, reaction_counts, created_at) SELECT '%1', "
        "'Coach', 'strategy', 'rugby', 'Post ' || g, '{}', ARRAY['press', 'cup', 'u16'], "
        "jsonb_build_object('fire', g % 7, 'love', g % 5, 'brilliant', g % 3, 'creative', g % 2), "
        "timestamptz '2024-01-01T00:00:00Z' + g * interval '1 second' FROM generate_series(1, %2) "
        "AS g")
                             .arg(session.userId)
                             .arg(kPosts);
    const Json seeded = control(session, controlNet, "POST", QStringLiteral("/sql"),
        Json { { "sql", seed.toStdString() } });
    if (!seeded.is_object() || !seeded.empty()) {
        std::fprintf(stderr, "seeding failed: %s\n", seeded.dump().c_str());
        return 1;
    }
    CommunityPublishService publisher(
        repository, backend, nullptr, std::make_shared<NoThumbnails>());
    const Strategy maximal = bench::maximalPlay();
    QStringList published;
    const int plays = rounds(30, 3);
    const int lastPage = rounds(50, 4);
    for (int i = 0; i < plays; ++i) {
        PublishOptions options;
        options.title = QStringLiteral("Maximal play %1").arg(i + 1);
        options.tags = { QStringLiteral("press") };
        const CommunityPost post = wait(publisher.publishStrategy(maximal, options));
        published << post.id();
    }

    const bench::PlainBoxes boxes;
    const std::shared_ptr<const BoxOpener>& opener = boxes.opener;
    state::ProviderContainer container({
        remoteCommunityRepositoryProvider.overrideWithValue(repository),
        currentUserIdProvider.overrideWithValue(std::optional<QString>(session.userId)),
        localCommunityCacheProvider.overrideWith(
            [opener](state::Ref&) -> Task<std::shared_ptr<LocalCommunityCache>> {
                auto cache = std::make_shared<LocalCommunityCache>(opener);
                co_await cache->initialize();
                co_return cache;
            }),
    });
    container.read(appStartupSignalProvider)->complete(*opener);
    (void)wait(container.readFuture(storageRepositoryProvider));

    // (a) Pages 2 to 50 against the bare road of the same request.
    const auto keepFeed = container.listen(communityFeedProvider, [](const auto&, const auto&) {});
    (void)wait(container.readFuture(communityFeedProvider));
    const auto feed = container.notifier(communityFeedProvider);
    QNetworkAccessManager bare;
    const QString base = session.standin.baseUrl();
    const QByteArray anonKey = session.standin.anonKey().toUtf8();
    // The client's request by hand: the same target and headers, the rows parsed.
    const auto bareRows = [&](const QByteArray& target, const QByteArray& token) {
        QNetworkRequest request(QUrl(base + QString::fromLatin1(target)));
        request.setRawHeader("apikey", anonKey);
        request.setRawHeader("Authorization", "Bearer " + token);
        request.setRawHeader("Accept", "application/json");
        const bench::BareAnswer answer = bench::awaitReply(bare.get(request));
        return Json::parse(answer.body.toStdString());
    };
    const auto floorBox = opener->openBox(
        QStringLiteral("bench_feed_floor"), QStringLiteral("CommunityPostMetadata"));
    std::vector<double> pageRatios;
    for (int page = 2; page <= lastPage; ++page) {
        control(session, controlNet, "DELETE", QStringLiteral("/journal"));
        const double loaded = bench::milliseconds([&] { wait(feed->loadMore()); });
        const QByteArray target = lastTarget(session, controlNet, "/rest/v1/community_posts");
        if (target.isEmpty()) {
            std::fprintf(stderr, "page %d made no request\n", page);
            return 1;
        }
        const QByteArray token = session.client->auth().currentAccessToken().toUtf8();
        const double floor = bench::milliseconds([&] {
            const Json rows = bareRows(target, token);
            std::vector<box_store::Box::Entry> entries;
            for (const Json& row : rows) {
                const CommunityPostMetadata post = CommunityPostMetadata::fromDatabase(row);
                entries.emplace_back(BoxKey(post.id()), BoxValue::object(post));
            }
            entries.emplace_back(BoxKey(QStringLiteral("_query_bench")),
                BoxValue::object(CommunityPostMetadata({ .id = QStringLiteral("bench"),
                    .title = LocalCommunityCache::kMarkerTitle,
                    .createdAt = DateTime::now() })));
            floorBox->putAll(entries);
        });
        pageRatios.push_back(loaded / floor);
    }
    const std::size_t listed = container.read(communityFeedProvider).value()->size();
    std::fprintf(stderr, "feed: %zu posts listed after page %d\n", listed, lastPage);

    // (b) Each published play opened once, uncached, against the bare road.
    const auto postsBox
        = opener->openBox(QStringLiteral("bench_post_floor"), QStringLiteral("String"));
    const StrategyEncoderService encoder;
    std::vector<double> openRatios;
    for (const QString& id : published) {
        control(session, controlNet, "DELETE", QStringLiteral("/journal"));
        std::optional<state::ProviderSubscription<PostDetailState>> held;
        const double opened = bench::milliseconds([&] {
            held = container.listen(
                communityPostDetailProvider(id), [](const auto&, const auto&) {});
            pump([&] {
                const PostDetailState s = container.read(communityPostDetailProvider(id));
                return s.hasError() || (s.value() && *s.value());
            });
        });
        const PostDetailState s = container.read(communityPostDetailProvider(id));
        if (!s.value() || !*s.value() || (*s.value())->strategyData().json().empty()) {
            std::fprintf(stderr, "post %s did not open with its play\n", qPrintable(id));
            return 1;
        }
        const QByteArray target = lastTarget(session, controlNet, "/rest/v1/community_posts");
        held.reset();
        pump([] { return true; });
        const QByteArray token = session.client->auth().currentAccessToken().toUtf8();
        const double floor = bench::milliseconds([&] {
            const Json rows = bareRows(target, token);
            const std::string text = rows.at(0).at("strategy_data").get<std::string>();
            const QByteArray packed = QByteArray::fromBase64(QByteArray::fromStdString(text));
            const QByteArray inflated = inflateZlibCapped(packed);
            const Json play = encoder.decodeStrategyFromCloudSync(inflated).toJson();
            postsBox->put(BoxKey(id), BoxValue(QString::fromStdString(play.dump())));
        });
        openRatios.push_back(opened / floor);
    }
    std::printf("ratio feed_page_vs_bare_fetch_store %.3f\n", bench::median(pageRatios));
    std::printf("ratio post_open_vs_bare_fetch_decode %.3f\n", bench::median(openRatios));
    return 0;
}
