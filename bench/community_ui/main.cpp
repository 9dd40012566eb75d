// The community screens' two heavy views, one run.
// (a) The active feed card of a maximal play (100 objects, 100 keyframes) at 1920 x 1080,
//     playing, its post read by the post's own holder from the local community cache (where a
//     fetched post is kept; the device offline, so no view is sent). One tick: a 16 ms step of the
//     virtual clock (the player's step) and the whole card (play, blurred side bands, overlays,
//     action column) rendered into a QImage. Floor, alternating tick by tick: the playback painter
//     alone painting the same sample of the same play into a 1920 x 1080 QImage.
// (b) The profile's post grid of 60 posts (their plays in the thumbnail cache) at 1280 x 800:
//     built, then scrolled row by row with the viewport rendered into a QImage at each step until
//     every cell has painted. Floor: for each play, the deep cast of its map, Strategy::tryFromJson
//     and the bare still (fill, community framing, markings, objects of frame 0) at cell size.
// Prints:
//   ratio feed_card_tick_vs_painter <x>
//   ms feed_card_tick_1080p <ms>
//   ratio thumbnail_grid_vs_parse_paint <x>

#include "../model_json/maximal_play.h"
#include "../support/median_time.h"
#include "../support/plain_boxes.h"
#include "../support/playback_floor.h"

#include "activities/bootstrap.h"
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/network/error_text.h"
#include "core/state/state.h"
#include "data/providers/auth_provider.h"
#include "data/providers/community/community_profile_providers.h"
#include "data/providers/community/post_detail_providers.h"
#include "data/repositories/community/local_community_cache.h"
#include "data/repositories/community/remote_community_repository.h"
#include "data/services/sharing/strategy_codec.h"
#include "domain/animation/animation_pipeline.h"
#include "presentation/painting/strategy_playback_painter.h"
#include "presentation/widgets/community/community_feed_card.h"
#include "presentation/widgets/community/community_thumbnail_widget.h"
#include "presentation/widgets/community/profile_widgets.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <cstdio>
#include <memory>
#include <vector>

using namespace velmora;

namespace {

// Rounds, fewer with VELMORA_BENCH_QUICK set (a check that the program runs, as in a sanitizer
// build, not a figure).
int rounds(int full, int quick)
{
    return qEnvironmentVariableIsSet("VELMORA_BENCH_QUICK") ? quick : full;
}

// The posts of the grid.
int gridPosts()
{
    return rounds(60, 6);
}

void settle(VirtualScheduler& scheduler, int rounds = 8)
{
    for (int i = 0; i < rounds; ++i) {
        drainMicrotasks();
        scheduler.runFrame();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    drainMicrotasks();
}

CommunityPostMetadata gridPost(int n)
{
    CommunityPostMetadataFields fields;
    fields.id = QStringLiteral("post-%1").arg(n);
    fields.authorDisplayName = QStringLiteral("Ann Coach");
    fields.authorHandle = QStringLiteral("coach_ann");
    fields.title = QStringLiteral("Maximal play %1").arg(n);
    fields.activityId = QStringLiteral("rugby");
    fields.viewCount = 1000 + n;
    fields.createdAt = DateTime::parse(u"2026-12-20T10:00:00");
    return CommunityPostMetadata(std::move(fields));
}

// Whether the task ended without an error within a few seconds of frames; why not, printed as
// `what` failed.
bool finished(VirtualScheduler& scheduler, Task<void> task, const char* what)
{
    for (int i = 0; i < 2000 && !task.isReady(); ++i) {
        scheduler.advance(std::chrono::milliseconds(16));
        settle(scheduler, 1);
    }
    if (!task.isReady()) {
        std::fprintf(stderr, "%s did not end\n", what);
        return false;
    }
    if (const std::exception_ptr error = task.error()) {
        std::fprintf(stderr, "%s failed: %s\n", what, qPrintable(errorText(error)));
        return false;
    }
    return true;
}

// Why the card shows no running play: the first step of its road that did not happen.
QString whyNotPlaying(state::ProviderContainer& container, const CommunityFeedCard& card)
{
    const QString postId = QStringLiteral("card");
    const auto detail = communityPostDetailProvider(postId);
    if (!container.exists(detail))
        return QStringLiteral("the card never asked for its post's holder");
    const PostDetailState state = container.read(detail);
    if (state.hasError())
        return QStringLiteral("the post's holder failed: ") + errorText(state.error());
    if (!state.hasValue())
        return QStringLiteral("the post's holder is still loading");
    if (!*state.value())
        return QStringLiteral("the post's holder found no post \"card\" in the community cache");
    using Shows = AnimationPlayerWidget::Shows;
    const Shows shows = card.player()->shows();
    if (shows == Shows::failed)
        return QStringLiteral("the card could not read the post's play");
    if (shows != Shows::play)
        return QStringLiteral("the card shows no play (neither active nor adjacent)");
    const StrategyPlayer* player = card.player()->strategyPlayer();
    if (!player)
        return QStringLiteral("the card made no player for the play");
    if (!player->isRunning())
        return QStringLiteral("the card's player holds still (hidden by the start-up veil?)");
    return {};
}

// The profile's list without a backend: the grid's posts, nothing more to load.
class BenchPosts final : public UserPublishedPosts {
public:
    using UserPublishedPosts::UserPublishedPosts;
    PublishedPostsState build() override
    {
        std::vector<CommunityPostMetadata> posts;
        for (int n = 0; n < gridPosts(); ++n)
            posts.push_back(gridPost(n));
        return PublishedPostsState::data(std::move(posts));
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerAllActivities();
    VirtualScheduler scheduler;
    const ScopedCurrentScheduler scope(scheduler);
    // The card's post as the application keeps a fetched one: in the community cache's boxes.
    const bench::PlainBoxes boxes;
    const auto cache = std::make_shared<LocalCommunityCache>(boxes.opener);
    // An offline device: the holder reads the cache and sends no view.
    const auto offline = std::make_shared<RemoteCommunityRepository>(
        RemoteBackend { .client = nullptr, .isOnline = [] { return false; } }, nullptr);
    state::ProviderContainer container({
        userPublishedPostsProvider.overrideWith(
            [](const QString& key) { return std::make_shared<BenchPosts>(key); }),
        localCommunityCacheProvider.overrideWith(
            [cache](
                state::Ref&) -> Task<std::shared_ptr<LocalCommunityCache>> { co_return cache; }),
        remoteCommunityRepositoryProvider.overrideWithValue(offline),
        currentUserIdProvider.overrideWithValue(std::optional<QString>()),
    });

    const Strategy play = bench::maximalPlay().copyWith({ .activityId = QStringLiteral("rugby") });
    const JsonMap playMap(play.toJson());
    // The grid's cells take their plays from the thumbnail cache, where the profile's batch
    // fetch puts them.
    ThumbnailPlays plays;
    for (int n = 0; n < gridPosts(); ++n)
        plays.set(QStringLiteral("post-%1").arg(n), playMap);
    container.notifier(thumbnailStrategyCacheProvider)->addAll(plays);

    // (a) The active card.
    CommunityPostMetadataFields cardFields;
    cardFields.id = QStringLiteral("card");
    cardFields.authorDisplayName = QStringLiteral("Ann Coach");
    cardFields.authorHandle = QStringLiteral("coach_ann");
    cardFields.title = QStringLiteral("Maximal play");
    cardFields.tacticalContext = QStringLiteral("Every kind of object, one hundred keyframes");
    cardFields.activityId = QStringLiteral("rugby");
    cardFields.tags = { QStringLiteral("press"), QStringLiteral("cup") };
    CommunityPostFields postFields;
    postFields.id = cardFields.id;
    postFields.authorDisplayName = cardFields.authorDisplayName;
    postFields.authorHandle = cardFields.authorHandle;
    postFields.title = cardFields.title;
    postFields.tacticalContext = cardFields.tacticalContext;
    postFields.activityId = cardFields.activityId;
    postFields.tags = cardFields.tags;
    postFields.strategyData = playMap;
    postFields.createdAt = DateTime::parse(u"2026-12-20T10:00:00");
    if (!finished(scheduler, cache->initialize(), "opening the community cache")
        || !finished(scheduler, cache->cachePost(CommunityPost(std::move(postFields))),
            "caching the card's post"))
        return 1;
    if (!cache->getCachedPost(QStringLiteral("card"))) {
        std::fprintf(stderr, "the cached post \"card\" does not read back\n");
        return 1;
    }
    CommunityFeedCard card(container, nullptr, CommunityPostMetadata(cardFields), true, false);
    card.resize(1920, 1080);
    card.show();
    for (int i = 0; i < 200; ++i) {
        StrategyPlayer* player = card.player()->strategyPlayer();
        if (player && player->isRunning())
            break;
        scheduler.advance(std::chrono::milliseconds(16));
        settle(scheduler, 2);
    }
    if (const QString why = whyNotPlaying(container, card); !why.isEmpty()) {
        std::fprintf(stderr, "the card's play did not start: %s\n", qPrintable(why));
        return 1;
    }
    std::fprintf(stderr, "card: playing\n");
    StrategyPlayer* player = card.player()->strategyPlayer();

    bench::PlaybackFloor painterFloor(play, PlayerFraming::community);

    QImage cardImage(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    QImage floorImage(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    const auto cardTick = [&] {
        scheduler.advance(std::chrono::milliseconds(16));
        drainMicrotasks();
        card.render(&cardImage);
    };
    const auto painterTick = [&] { painterFloor.paintNext(floorImage); };
    const int warmUpTicks = rounds(30, 2);
    const int measuredTicks = rounds(121, 3);
    for (int i = 0; i < warmUpTicks; ++i) {
        cardTick();
        painterTick();
    }
    std::vector<double> tickMs;
    std::vector<double> ratios;
    for (int i = 0; i < measuredTicks; ++i) {
        const double a = bench::milliseconds(cardTick);
        const double b = bench::milliseconds(painterTick);
        tickMs.push_back(a);
        ratios.push_back(a / b);
    }
    const bool stillRunning = player == card.player()->strategyPlayer() && player->isRunning();
    std::printf("ratio feed_card_tick_vs_painter %.3f\n", bench::median(ratios));
    std::printf("ms feed_card_tick_1080p %.3f\n", bench::median(tickMs));
    if (!stillRunning) {
        std::fprintf(stderr, "the card's play stopped during the ticks: %s\n",
            qPrintable(whyNotPlaying(container, card)));
        return 1;
    }

    // (b) The grid, then the floor, round by round.
    std::vector<CommunityPostMetadata> posts;
    for (int n = 0; n < gridPosts(); ++n)
        posts.push_back(gridPost(n));
    QImage viewportImage(1280, 800, QImage::Format_ARGB32_Premultiplied);
    int cellSide = 0;
    int steps = 0;
    const auto gridRun = [&] {
        QScrollArea area;
        area.resize(1280, 800);
        area.setWidgetResizable(true);
        auto* grid = new ProfilePostGrid(
            container, nullptr, posts, true, QStringLiteral("user-1"), nullptr);
        area.setWidget(grid);
        area.show();
        settle(scheduler, 2);
        cellSide = grid->cell(0) ? grid->cell(0)->width() : 0;
        const int row = std::max(1, cellSide + 2);
        QScrollBar* bar = area.verticalScrollBar();
        steps = 0;
        for (int y = 0;; y += row) {
            bar->setValue(std::min(y, bar->maximum()));
            area.viewport()->render(&viewportImage);
            ++steps;
            if (bar->value() >= bar->maximum())
                break;
        }
    };
    QImage cellImage;
    const auto floorRun = [&] {
        if (cellImage.width() != cellSide)
            cellImage = QImage(
                std::max(1, cellSide), std::max(1, cellSide), QImage::Format_ARGB32_Premultiplied);
        for (int n = 0; n < gridPosts(); ++n) {
            // The deep cast and Strategy::tryFromJson, as every reader of a cached play does.
            const std::optional<Strategy> read = CommunityThumbnailWidget::playOf(playMap.json());
            cellImage.fill(QColor::fromRgba(0xFF1A1A2E));
            QPainter painter(&cellImage);
            if (read)
                paintCommunityStill(painter, QSizeF(cellImage.size()), *read);
        }
    };
    const double gridRatio = bench::pairedRatio(rounds(5, 1), gridRun, floorRun);
    std::printf("ratio thumbnail_grid_vs_parse_paint %.3f\n", gridRatio);
    std::fprintf(stderr, "grid: %d scroll steps, cells of %d\n", steps, cellSide);
    return 0;
}
