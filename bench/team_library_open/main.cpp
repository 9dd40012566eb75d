// The team's shared library opened on a player's device whose keys are unlocked, offscreen at
// 1280x800 in the grid, against a backend stand-in: 1,000 plays of 30 objects over 20 keyframes
// shared by the coach into 40 folders. Measured: with the display cache invalidated and the
// player's team copies removed (untimed), "/team/strategies" pushed, until the first frame whose
// visible cards all show their names and the plays they show are resolved (their thumbnails may
// still be drawing). Floor, alternating in the same run: the distinct requests that run sent
// (recorded at the client's transport), once each and in turn, over a bare keep-alive
// QNetworkAccessManager, each answer parsed, then for the plays that frame showed, one by one:
// the content key unwrapped, the payload opened, decoded and stored as the local copy. Median of
// five pairs after a warm-up. Prints `ratio team_library_open_vs_fetch_decrypt`.
#include "../support/median_time.h"
#include "../support/team_play.h"
#include "../support/team_window.h"

#include "core/ids.h"
#include "core/json.h"
#include "data/models/team/team_folder_models.h"
#include "data/models/team/team_models.h"
#include "data/models/team/team_strategy_models.h"
#include "data/providers/team/current_team.h"
#include "data/providers/team/team_data_providers.h"
#include "data/providers/team/team_folders.h"
#include "data/providers/team/team_strategies.h"
#include "data/providers/team/team_strategy_access.h"
#include "data/providers/team/team_strategy_display_cache.h"
#include "data/repositories/box/box_strategy_repository.h"
#include "data/repositories/team/remote_team_repository.h"
#include "data/services/sharing/strategy_encoder_service.h"
#include "data/services/team/team_sharing_service.h"
#include "presentation/screens/team/team_strategy_browser_screen.h"
#include "presentation/widgets/browser/browser_grid_view.h"
#include "presentation/widgets/browser/parts/browser_folder_card.h"
#include "presentation/widgets/browser/parts/browser_item_card.h"
#include "presentation/widgets/widget_lookup.h"

#include <QHash>
#include <QSet>

#include <cstdio>

using namespace velmora;

namespace {

constexpr int kPlays = 1000;
constexpr int kObjects = 30;
constexpr int kFrames = 20;
constexpr int kFolders = 40;
constexpr int kPairs = 5;

// The plays the library's visible cards show (an item card's own, a folder card's previews),
// when every such card shows its name and every such play is resolved; none before.
std::optional<QSet<QString>> shownAndNamed(const QWidget& window)
{
    const auto* screen = findWidget<TeamStrategyBrowserScreen>(&window);
    if (!screen || !screen->isVisible() || !screen->gridView())
        return std::nullopt;
    const BrowserGridView* grid = screen->gridView();
    const auto shown
        = [](const QWidget* card) { return card->isVisible() && !card->visibleRegion().isEmpty(); };
    QSet<QString> plays;
    int cards = 0;
    for (const BrowserItemView* card : findWidgets<BrowserItemView>(grid)) {
        if (!shown(card))
            continue;
        ++cards;
        const BrowserItem& item = card->state().item;
        if (item.resolution() != BrowserItemResolution::resolved || !item.name()
            || item.name()->isEmpty())
            return std::nullopt;
        plays.insert(item.id());
    }
    for (const BrowserFolderView* card : findWidgets<BrowserFolderView>(grid)) {
        if (!shown(card))
            continue;
        ++cards;
        const BrowserFolderView::State& state = card->state();
        if (state.folder.name.isEmpty())
            return std::nullopt;
        for (std::size_t i = 0; i < std::min<std::size_t>(4, state.items.size()); ++i) {
            if (state.items[i].resolution() != BrowserItemResolution::resolved)
                return std::nullopt;
            plays.insert(state.items[i].id());
        }
    }
    if (cards == 0)
        return std::nullopt;
    return plays;
}

} // namespace

int main(int argc, char** argv)
{
    bench::AppWindowSession session(argc, argv, QStringLiteral("player"));
    if (!session.ok())
        return 1;
    state::ProviderContainer* const container = session.container.get();
    const auto await = [](auto task) { return bench::awaitFrames(std::move(task)); };

    // The player: signed up through the application with the data key open.
    const QString playerId
        = session.signUp(QStringLiteral("Player Bench"), QStringLiteral("bench-library"), "player");
    if (playerId.isEmpty())
        return 1;
    const auto crypto = container->read(cryptoServiceProvider);

    // The coach, on a device of its own: the team, its folders and plays.
    const std::unique_ptr<bench::MemberDevice> coach = bench::signUpDevice(session.standin,
        session.control, crypto, QStringLiteral("library-coach-%1@example.test").arg(::getpid()));
    const auto teams = std::make_shared<RemoteTeamRepository>(coach->backend(), nullptr);
    const QByteArray gsk = crypto->generateKey();
    const X25519KeyPair pair = crypto->generateX25519KeyPair();
    const EncryptedData sealedName
        = await(coach->teamCrypto->encryptTeamName(QStringLiteral("Harbour Falcons"), gsk));
    const Team team = await(teams->createTeam(sealedName.packBase64(), sealedName.nonceBase64(),
        QString::fromLatin1(pair.publicKey.toBase64())));
    await(coach->teamCrypto->storeTeamKeypair(team.id(), pair));
    await(coach->teamCrypto->cacheGskLocally(team.id(), gsk, 1));

    std::vector<TeamFolder> folders;
    for (int n = 0; n < kFolders; ++n) {
        folders.emplace_back(TeamFolder::Fields {
            .id = randomUuidV4(), .name = QStringLiteral("Phase %1").arg(n + 1), .order = n });
    }
    const TeamFolderManifest manifest(TeamFolderManifest::Fields { .folders = folders });
    const EncryptedData sealedFolders
        = await(coach->teamCrypto->encryptFolderManifest(manifest, gsk));
    (void)await(teams->updateTeamFolders(
        team.id(), sealedFolders.packBase64(), 0, sealedFolders.nonceBase64(), 1));

    const auto encoder = std::make_shared<StrategyEncoderService>();
    const auto sharing = std::make_shared<TeamSharingService>(crypto, encoder);
    for (int n = 0; n < kPlays; ++n) {
        const Strategy play = bench::teamPlay(kObjects, kFrames,
            QStringLiteral("strategy_library%1").arg(n, 8, 10, QLatin1Char('0')),
            QStringLiteral("Move %1").arg(n + 1));
        const Json row = await(sharing->shareStrategy(gsk, 1, coach->userId, play, team.id()));
        await(teams->upsertTeamStrategy(row));
        await(teams->setTeamStrategyFolder(QString::fromStdString(row["id"].get<std::string>()),
            folders[std::size_t(n % kFolders)].id()));
    }

    // The player joins by the coach's link.
    const auto link = await(coach->invites->createInvitation(
        team.id(), gsk, 1, TeamRole::player, 1, std::chrono::hours(24 * 7)));
    (void)await(container->read(teamInviteServiceProvider)
                    ->joinTeam(team.id(), link.inviteUrl.section(QLatin1Char('#'), 1)));
    container->invalidate(currentTeamProvider);
    if (!await(container->readFuture(currentTeamProvider))) {
        std::fprintf(stderr, "the player has no current team\n");
        return 1;
    }
    auto watchingPlays = container->listen(teamStrategiesProvider, [](const auto&, const auto&) {});
    const std::vector<TeamStrategy> records = await(container->readFuture(teamStrategiesProvider));
    if (records.size() != std::size_t(kPlays)) {
        std::fprintf(stderr, "the team lists %zu plays, not %d\n", records.size(), kPlays);
        return 1;
    }
    QHash<QString, TeamStrategy> byId;
    for (const TeamStrategy& record : records) {
        if (!record.folderId()) {
            std::fprintf(stderr, "a play is in no folder\n");
            return 1;
        }
        byId.insert(record.id(), record);
    }
    const std::shared_ptr<StorageRepository> library
        = await(container->readFuture(roleAwareStorageRepositoryProvider));

    bench::FrameWatch& frames = session.showWindow();
    QWidget& window = *session.window;
    routing::AppRouter& router = *session.router;
    bench::RequestRecorder recorder(session.transport());
    std::size_t sink = 0;

    const auto deleteCopies
        = [&] { sink += std::size_t(await(library->strategies().deleteTeamCopies())); };
    // Another page between openings (untimed): each builds the library afresh, from no copies.
    const auto leave = [&] {
        router.go(QStringLiteral("/settings"));
        bench::pumpFrames([&] { return !findWidget<TeamStrategyBrowserScreen>(&window); });
        bench::runFor(300);
        container->invalidate(teamStrategyDisplayCacheProvider);
        deleteCopies();
    };
    QSet<QString> shownPlays;
    std::vector<Task<std::any>> pushed;
    const auto openLibrary = [&] {
        pushed.push_back(router.push(QStringLiteral("/team/strategies")));
        frames.painted = false;
        if (!bench::pumpFrames([&] {
                if (!frames.painted)
                    return false;
                frames.painted = false;
                const std::optional<QSet<QString>> plays = shownAndNamed(window);
                if (plays)
                    shownPlays = *plays;
                return plays.has_value();
            }))
            throw std::runtime_error("the library's cards kept no names");
    };
    QNetworkAccessManager bare;
    const auto fetchAndDecrypt = [&] {
        for (const HttpRequest& request : recorder.requests()) {
            const auto [status, body] = bench::sendBare(bare, request);
            if (status >= 300)
                throw std::runtime_error(
                    "bare request failed: " + request.url.toString().toStdString());
            sink += bench::parsedBody(body).size();
        }
        for (const QString& id : shownPlays) {
            const TeamStrategy& record = byId[id];
            const EncryptedData wrapped
                = EncryptedData::unpackBase64(record.wrappedDek(), record.dekWrapNonce(), 1);
            const QByteArray dek = await(crypto->decrypt(wrapped, gsk));
            const EncryptedData data
                = EncryptedData::unpackBase64(record.encryptedData(), record.dataNonce(), 2);
            const QByteArray plain = await(crypto->decrypt(data, dek));
            const Strategy play = encoder->decodeStrategyFromCloudSync(plain);
            // Marked as the application marks a team copy, so that it goes with the others.
            Json metadata = play.metadata().json();
            metadata["isTeamCopy"] = true;
            metadata["teamStrategyId"] = record.id().toStdString();
            metadata["teamChecksum"] = record.contentChecksum().toStdString();
            sink += std::size_t(await(library->strategies().createStrategy(play.copyWith(
                                          { .id = TeamStrategyAccess::localCopyId(record),
                                              .metadata = JsonMap(std::move(metadata)) })))
                                    .size());
        }
    };

    std::vector<double> ratios;
    try {
        leave();
        recorder.recording = true;
        openLibrary();
        recorder.recording = false;
        for (int r = 0; r <= kPairs; ++r) {
            leave();
            const double measured = bench::milliseconds(openLibrary);
            leave();
            const double floor = bench::milliseconds(fetchAndDecrypt);
            if (r > 0) // the first pair warms up
                ratios.push_back(measured / floor);
            std::printf("pair %d library %.1f ms floor %.1f ms (%lld plays shown)\n", r, measured,
                floor, static_cast<long long>(shownPlays.size()));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "team library: %s\n", e.what());
        return 1;
    }
    const TeamStrategyDisplayCache& cache = *container->notifier(teamStrategyDisplayCacheProvider);
    std::printf("plays %d folders %d shown %lld resolved %lld\n", kPlays, kFolders,
        static_cast<long long>(shownPlays.size()), static_cast<long long>(cache.resolvedCount()));
    recorder.print("team_library_open");
    std::printf("checksum %zu\n", sink % 1000);
    std::printf(
        "ratio team_library_open_vs_fetch_decrypt %.3f\n", bench::median(std::move(ratios)));
    session.application.removeEventFilter(&frames);
    return 0;
}
