// The team hub opened by a coach whose keys are unlocked, offscreen at 1280x800 against a
// backend stand-in: a team of 30 members, 40 plans (10 of them this week), 200 shared plays, 60
// question threads of 5 messages each and the leaderboard on. Measured: the current team and the
// holders the board's pull to refresh names invalidated, "/team" shown, until the first frame
// without a skeleton. Floor, alternating in the same run: the distinct requests that run sent
// (recorded at the client's transport), once each and in turn, over a bare keep-alive
// QNetworkAccessManager, each answer parsed, plus AES-256-GCM opening (and inflating) of the
// plans' payloads, the team's name and the latest message. Median of five pairs after a
// warm-up. Prints `ratio team_hub_open_vs_bare_requests`.
#include "../support/aes_gcm.h"
#include "../support/median_time.h"
#include "../support/team_play.h"
#include "../support/team_window.h"

#include "core/date_time.h"
#include "core/ids.h"
#include "core/json.h"
#include "data/models/team/team_models.h"
#include "data/models/training_plan_models.h"
#include "data/providers/team/current_team.h"
#include "data/providers/team/gsk_manager.h"
#include "data/providers/team/team_data_providers.h"
#include "data/providers/team/team_members.h"
#include "data/providers/team/team_threads.h"
#include "data/providers/team/training_plans_provider.h"
#include "data/repositories/team/remote_team_repository.h"
#include "data/services/team/team_sharing_service.h"
#include "data/services/team/training_plan_service.h"
#include "presentation/screens/team/team_hub_screen.h"
#include "presentation/widgets/foundation/skeleton.h"
#include "presentation/widgets/navigation/app_bottom_nav.h"
#include "presentation/widgets/team/team_hub_board.h"
#include "presentation/widgets/widget_lookup.h"

#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <zlib.h>

#include <cstdio>
#include <vector>

using namespace velmora;

namespace {

constexpr int kMembers = 30;
constexpr int kPlans = 40;
constexpr int kPlansThisWeek = 10;
constexpr int kPlays = 200;
constexpr int kThreads = 60;
constexpr int kMessagesPerThread = 5;
constexpr int kPairs = 5;

// The stored bytes of a byte column (hex text of the stored bytes, or the text itself).
QByteArray columnText(const nlohmann::json& value)
{
    if (!value.is_string())
        return {};
    const std::string& text = value.get_ref<const std::string&>();
    if (text.rfind("\\x", 0) == 0)
        return QByteArray::fromHex(QByteArray::fromStdString(text.substr(2)));
    return QByteArray::fromStdString(text);
}

// AES-256-GCM opening of a packed column pair (base64 of ciphertext and tag, base64 nonce).
QByteArray gcmOpen(const QByteArray& key, const QByteArray& packedBase64, const QByteArray& nonce64)
{
    const QByteArray packed = QByteArray::fromBase64(packedBase64);
    const QByteArray nonce = QByteArray::fromBase64(nonce64);
    if (packed.size() < 16 || nonce.size() != 12)
        throw std::runtime_error("bad sealed column");
    const auto* in = reinterpret_cast<const unsigned char*>(packed.constData());
    const int length = int(packed.size()) - 16;
    QByteArray plain(length, '\0');
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    int written = 0;
    EVP_DecryptInit_ex(context, bench::fetchedAesGcm(), nullptr, nullptr, nullptr);
    EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_IVLEN, 12, nullptr);
    EVP_DecryptInit_ex(context, nullptr, nullptr,
        reinterpret_cast<const unsigned char*>(key.constData()),
        reinterpret_cast<const unsigned char*>(nonce.constData()));
    EVP_DecryptUpdate(
        context, reinterpret_cast<unsigned char*>(plain.data()), &written, in, length);
    EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_TAG, 16, const_cast<unsigned char*>(in + length));
    const int ok = EVP_DecryptFinal_ex(
        context, reinterpret_cast<unsigned char*>(plain.data()) + written, &written);
    EVP_CIPHER_CTX_free(context);
    if (ok != 1)
        throw std::runtime_error("authentication failed");
    return plain;
}

QByteArray inflated(const QByteArray& stream)
{
    z_stream z {};
    inflateInit(&z);
    QByteArray out;
    char chunk[16384];
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.constData()));
    z.avail_in = static_cast<uInt>(stream.size());
    int status = Z_OK;
    while (status == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(chunk);
        z.avail_out = sizeof chunk;
        status = inflate(&z, Z_NO_FLUSH);
        out.append(chunk, qsizetype(sizeof chunk - z.avail_out));
    }
    inflateEnd(&z);
    if (status != Z_STREAM_END)
        throw std::runtime_error("bad zlib stream");
    return out;
}

TrainingPlan hubPlan(int n, const QString& teamId, const QString& owner,
    const std::vector<QString>& playIds, const DateTime& now)
{
    std::vector<TrainingPlanItem> items;
    for (int i = 0; i < 6; ++i) {
        items.emplace_back(TrainingPlanItem::Fields {
            .teamStrategyId = playIds[std::size_t((n * 6 + i) % int(playIds.size()))],
            .order = i,
            .notes = QStringLiteral("Hold the width, call the switch early (%1)").arg(i),
            .estimatedMinutes = 5 + i,
            .uid = randomUuidV4() });
    }
    // Ten in the coming six days; the others spread over the past month and the next two.
    constexpr int64_t hour = 3'600'000'000LL;
    const int64_t offset = n < kPlansThisWeek ? (3 + n * 14) * hour
        : n % 2                               ? -(24 + n * 20) * hour
                                              : (7 * 24 + n * 30) * hour;
    return TrainingPlan({ .id = randomUuidV4(),
        .teamId = teamId,
        .name = QStringLiteral("Session %1").arg(n + 1),
        .description = QStringLiteral("Attack shape against a rush defence"),
        .items = std::move(items),
        .objectives = { QStringLiteral("Quick rucks"), QStringLiteral("Width in attack") },
        .status = n % 8 == 7 ? TrainingPlanStatus::draft : TrainingPlanStatus::published,
        .scheduledAt = now.addMicroseconds(offset),
        .createdBy = owner,
        .gskVersion = 1,
        .createdAt = now.addMicroseconds(-40 * 24 * hour) });
}

bool boardWithoutSkeleton(const QWidget& window)
{
    const auto* board = findWidget<TeamHubBoard>(&window);
    if (!board || !board->isVisible())
        return false;
    for (const Skeleton* skeleton : findWidgets<Skeleton>(board)) {
        if (skeleton->isVisible())
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    bench::AppWindowSession session(argc, argv, QStringLiteral("coach"));
    if (!session.ok())
        return 1;
    state::ProviderContainer* const container = session.container.get();
    const auto await = [](auto task) { return bench::awaitFrames(std::move(task)); };

    // The coach: signed up with the data key open, the team made as the application makes it.
    const QString coachId
        = session.signUp(QStringLiteral("Coach Bench"), QStringLiteral("bench-hub"), "coach");
    if (coachId.isEmpty())
        return 1;
    await(container->notifier(currentTeamProvider)->createTeam(QStringLiteral("Harbour Falcons")));
    const std::optional<Team> made = await(container->readFuture(currentTeamProvider));
    if (!made) {
        std::fprintf(stderr, "no team was made\n");
        return 1;
    }
    const QString teamId = made->id();
    const std::optional<QByteArray> held
        = await(container->notifier(gskManagerProvider)->ensureGsk(teamId));
    if (!held) {
        std::fprintf(stderr, "the coach holds no team key\n");
        return 1;
    }
    const QByteArray gsk = *held;

    // 29 more members joined by one link, each on its own device.
    const auto crypto = container->read(cryptoServiceProvider);
    const auto link = await(
        container->read(teamInviteServiceProvider)
            ->createInvitation(teamId, gsk, 1, TeamRole::player, 30, std::chrono::hours(24 * 7)));
    const QString token = link.inviteUrl.section(QLatin1Char('#'), 1);
    std::vector<std::unique_ptr<bench::MemberDevice>> members;
    for (int n = 0; n < kMembers - 1; ++n) {
        members.push_back(bench::signUpDevice(session.standin, session.control, crypto,
            QStringLiteral("hub-%1-%2@example.test").arg(::getpid()).arg(n)));
        await(members.back()->invites->joinTeam(teamId, token));
    }

    // The shared plays, the plans and the leaderboard switch.
    const auto teams = container->read(remoteTeamRepositoryProvider);
    const auto sharing = container->read(teamSharingServiceProvider);
    std::vector<QString> playIds;
    for (int n = 0; n < kPlays; ++n) {
        const Strategy play = bench::teamPlay(10, 6,
            QStringLiteral("strategy_hub%1").arg(n, 8, 10, QLatin1Char('0')),
            QStringLiteral("Lineout %1").arg(n + 1));
        const Json row = await(sharing->shareStrategy(gsk, 1, coachId, play, teamId));
        playIds.push_back(QString::fromStdString(row["id"].get<std::string>()));
        await(teams->upsertTeamStrategy(row));
    }
    const auto plans = container->read(trainingPlanServiceProvider);
    const DateTime now = DateTime::nowUtc();
    for (int n = 0; n < kPlans; ++n) {
        await(teams->upsertTrainingPlan(
            await(plans->savePlan(gsk, 1, hubPlan(n, teamId, coachId, playIds, now)))));
    }
    await(teams->updateTeam(teamId, true));

    // The question threads, asked and answered through the team's own holder.
    {
        auto watching = container->listen(teamThreadsProvider, [](const auto&, const auto&) {});
        (void)await(container->readFuture(teamThreadsProvider));
        const auto threads = container->notifier(teamThreadsProvider);
        for (int t = 0; t < kThreads; ++t) {
            const CommentThread thread
                = await(threads->openThread(playIds[std::size_t(t)], QStringLiteral("strategy"),
                    QStringLiteral("Who covers the blind side on call %1?").arg(t + 1), 1));
            for (int m = 1; m < kMessagesPerThread; ++m) {
                await(threads->postMessage(
                    thread.id(), QStringLiteral("Answer %1 to question %2").arg(m).arg(t + 1)));
            }
        }
    }

    // The window: "/team" shown once, so that the holders the board watches exist.
    bench::FrameWatch& frames = session.showWindow();
    QWidget& window = *session.window;
    routing::AppRouter& router = *session.router;
    bench::RequestRecorder recorder(session.transport());

    const auto openHub = [&] {
        container->invalidate(currentTeamProvider);
        container->invalidate(teamMembersProvider(teamId));
        container->invalidate(trainingPlansProvider);
        container->invalidate(teamThreadsProvider);
        router.go(QStringLiteral("/team"));
        frames.painted = false;
        if (!bench::pumpFrames([&] {
                if (!frames.painted)
                    return false;
                frames.painted = false;
                return boardWithoutSkeleton(window);
            }))
            throw std::runtime_error("the board kept a skeleton");
    };
    // Another page between openings (untimed), so that each builds the hub afresh, and the
    // holders' loads that outlive a frame finished.
    const auto leave = [&] {
        router.go(QStringLiteral("/settings"));
        bench::pumpFrames([&] { return !findWidget<TeamHubBoard>(&window); });
        bench::runFor(300);
    };
    QNetworkAccessManager bare;
    std::size_t sink = 0;
    std::vector<double> ratios;
    try {
        leave();
        recorder.recording = true;
        openHub();
        recorder.recording = false;
        leave();

        // The floor's decryption inputs come from its own answers.
        const auto bareRequests = [&] {
            QByteArray planRows;
            QByteArray teamRow;
            QByteArray messageRows;
            for (const HttpRequest& request : recorder.requests()) {
                const auto [status, body] = bench::sendBare(bare, request);
                if (status >= 300)
                    throw std::runtime_error(
                        "bare request failed: " + request.url.toString().toStdString());
                const nlohmann::json answer = bench::parsedBody(body);
                sink += answer.size();
                const QString path = request.url.path();
                if (path.endsWith(QLatin1String("/team_training_plans")))
                    planRows = body;
                else if (path.endsWith(QLatin1String("/team_members"))
                    && request.url.query().contains(QLatin1String("teams")))
                    teamRow = body;
                else if (path.endsWith(QLatin1String("/team_thread_messages")))
                    messageRows = body;
            }
            for (const nlohmann::json& row : bench::parsedBody(planRows)) {
                sink += std::size_t(
                    inflated(gcmOpen(gsk, columnText(row.value("encrypted_data", nlohmann::json())),
                                 columnText(row.value("data_nonce", nlohmann::json()))))
                        .size());
            }
            // The team's row comes inside the user's membership.
            for (const nlohmann::json& membership : bench::parsedBody(teamRow)) {
                const nlohmann::json row = membership.value("teams", nlohmann::json());
                if (!row.is_object())
                    continue;
                sink += std::size_t(
                    gcmOpen(gsk, columnText(row.value("encrypted_name", nlohmann::json())),
                        columnText(row.value("name_nonce", nlohmann::json())))
                        .size());
            }
            const nlohmann::json messages = bench::parsedBody(messageRows);
            const nlohmann::json* latest = nullptr;
            for (const nlohmann::json& row : messages) {
                if (!latest
                    || row.value("created_at", std::string())
                        > latest->value("created_at", std::string()))
                    latest = &row;
            }
            if (latest) {
                sink += std::size_t(
                    gcmOpen(gsk, columnText(latest->value("encrypted_body", nlohmann::json())),
                        columnText(latest->value("body_nonce", nlohmann::json())))
                        .size());
            }
        };
        bareRequests();

        for (int r = 0; r <= kPairs; ++r) {
            const double measured = bench::milliseconds(openHub);
            leave();
            const double floor = bench::milliseconds(bareRequests);
            if (r > 0) // the first pair warms up
                ratios.push_back(measured / floor);
            std::printf("pair %d hub %.1f ms floor %.1f ms\n", r, measured, floor);
        }

    } catch (const std::exception& e) {
        std::fprintf(stderr, "team hub: %s\n", e.what());
        return 1;
    }
    std::printf("members %d plans %d plays %d threads %d\n", kMembers, kPlans, kPlays, kThreads);
    recorder.print("team_hub_open");
    std::printf("checksum %zu\n", sink % 1000);
    std::printf("ratio team_hub_open_vs_bare_requests %.3f\n", bench::median(std::move(ratios)));
    session.application.removeEventFilter(&frames);
    return 0;
}
