// A team's group key replaced on the stand-in: 12 members, 200 shared plays, 50 plans, 12
// position rows, 1,000 thread messages and 100 folders. `GskRotationService.rotate` from call to
// outcome against the same requests in the same order sent by hand through one kept-alive
// connection (claim, member reads, a staging call per row re-sending its current texts, messages
// in batches of 200, the folder read, completion at the next version), answers parsed and no
// client crypto. Each rotation starts where the one before it ended.

#include "rotation.h"

#include "../support/median_time.h"
#include "../support/standin_session.h"
#include "../support/team_play.h"
#include "data/memory_secure_storage.h"

#include "data/models/team/member_position_models.h"
#include "data/models/team/team_folder_models.h"
#include "data/models/team/team_models.h"
#include "data/models/training_plan_models.h"
#include "data/repositories/remote/remote_row_parsing.h"
#include "data/repositories/team/remote_team_repository.h"
#include "data/services/crypto/crypto_service.h"
#include "data/services/crypto/key_manager.h"
#include "data/services/crypto/team_crypto_service.h"
#include "data/services/sharing/strategy_encoder_service.h"
#include "data/services/team/gsk_rotation_service.h"
#include "data/services/team/member_position_service.h"
#include "data/services/team/team_comment_service.h"
#include "data/services/team/team_invite_service.h"
#include "data/services/team/team_sharing_service.h"
#include "data/services/team/training_plan_service.h"

#include "core/json.h"

#include <QNetworkAccessManager>

#include <chrono>
#include <cstdio>
#include <stdexcept>

using namespace velmora;

namespace {

constexpr int kMembers = 12;
constexpr int kPlays = 200;
constexpr int kPlans = 50;
constexpr int kThreads = 10;
constexpr int kMessagesPerThread = 100;
constexpr int kFolders = 100;
constexpr int kBatch = GskRotationService::kThreadMessageBatch;
constexpr int kPairs = 5;

struct Member {
    std::unique_ptr<ResilientHttpClient> http = std::make_unique<ResilientHttpClient>();
    std::unique_ptr<BackendClient> client;
    std::shared_ptr<testing::EntryStorage> storage = std::make_shared<testing::EntryStorage>();
    std::shared_ptr<KeyManager> keys;
    std::shared_ptr<TeamCryptoService> teamCrypto;
    std::unique_ptr<TeamInviteService> invites;
    std::shared_ptr<RemoteTeamRepository> teams;
    QString userId;
    QString token;
};

template<typename T> T awaited(Task<T> task)
{
    return bench::awaitTask(std::move(task));
}

// Calls on the stand-in's control port (rows written as the database owner, the journal).
class Control {
public:
    explicit Control(const test::StandinProcess& standin)
        : m_url(standin.controlUrl())
        , m_token(standin.controlToken().toUtf8())
    {
    }
    Json call(const QByteArray& method, const QString& path, const Json& body = nullptr)
    {
        QNetworkRequest request(QUrl(m_url + path));
        request.setRawHeader("Authorization", "Bearer " + m_token);
        request.setRawHeader("Content-Type", "application/json");
        const QByteArray text
            = body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump());
        const bench::BareAnswer answer
            = bench::awaitReply(m_manager.sendCustomRequest(request, method, text));
        return Json::parse(answer.body.toStdString(), nullptr, false);
    }
    void sql(const QString& statement)
    {
        call("POST", QStringLiteral("/sql"), Json { { "sql", statement.toStdString() } });
    }
    // "METHOD target" of each request since the journal was last emptied.
    QStringList journal()
    {
        const Json all = call("GET", QStringLiteral("/journal"));
        const Json& entries = all.is_object() && all.contains("entries") ? all["entries"] : all;
        QStringList out;
        for (const Json& e : entries) {
            out << QString::fromStdString(
                e.value("method", std::string()) + ' ' + e.value("target", std::string()));
        }
        return out;
    }

private:
    QNetworkAccessManager m_manager;
    QString m_url;
    QByteArray m_token;
};

Member newMember(const test::StandinProcess& standin, Control& control,
    const std::shared_ptr<CryptoService>& crypto, int n)
{
    Member m;
    m.client = std::make_unique<BackendClient>(QUrl(standin.baseUrl()), standin.anonKey(), *m.http);
    const QString email = QStringLiteral("rotation-%1-%2@example.test").arg(::getpid()).arg(n);
    awaited(m.client->auth().signUp(email, QStringLiteral("bench-password-9")));
    m.userId = m.client->auth().currentSession()->userId();
    m.token = m.client->auth().currentAccessToken();
    // The account row the key backup is written into.
    control.sql(QStringLiteral("INSERT INTO public.user_encryption (user_id, encrypted_dek, "
                               "dek_nonce) VALUES ('%1', '\\x00', '\\x00')")
                    .arg(m.userId));
    m.keys = std::make_shared<KeyManager>(crypto, m.client.get(), m.storage);
    m.keys->setActiveDek(crypto->generateKey());
    m.teamCrypto = std::make_shared<TeamCryptoService>(crypto, m.keys, m.storage);
    const RemoteBackend backend { m.client.get(), [] { return true; }, m.http.get() };
    m.invites = std::make_unique<TeamInviteService>(crypto, nullptr, m.keys, backend, m.teamCrypto);
    m.teams = std::make_shared<RemoteTeamRepository>(backend, nullptr);
    return m;
}

Strategy smallPlay(int n)
{
    return bench::teamPlay(6, 4, QStringLiteral("strategy_rot%1").arg(n, 8, 10, QLatin1Char('0')),
        QStringLiteral("Corner %1").arg(n));
}

// The reads of a journal: GETs, and the one call that only reads (the members' names).
QStringList readsOf(const QStringList& journal)
{
    QStringList out;
    for (const QString& line : journal) {
        if (line.startsWith(QLatin1String("GET ")))
            out << line.mid(4);
        else if (line.startsWith(QLatin1String("POST /rest/v1/rpc/get_team_member_names")))
            out << line.mid(5);
    }
    return out;
}

// The journal without query strings, to compare the two passes' requests.
QStringList shapeOf(const QStringList& journal)
{
    QStringList out;
    for (const QString& line : journal)
        out << line.section(u'?', 0, 0);
    return out;
}

// The rotation's requests by hand: the GETs as the service sent them (their targets recorded),
// the calls with bodies made from the answers' current texts.
class BareRotation {
public:
    // `serviceJournal`: the service's requests of one rotation, which each pass follows.
    BareRotation(QString baseUrl, QByteArray key, QByteArray token, QString teamId,
        const QStringList& serviceJournal)
        : m_base(std::move(baseUrl))
        , m_key(std::move(key))
        , m_token(std::move(token))
        , m_teamId(std::move(teamId))
        , m_gets(readsOf(serviceJournal))
        , m_expected(shapeOf(serviceJournal))
    {
    }

    // One rotation from `version` to the next. Throws, naming the first request that differs,
    // when the hand-sent requests stop following the service's.
    void run(int64_t version)
    {
        m_next = 0;
        m_sent = 0;
        call("claim_gsk_rotation", { { "p_from_version", version } });
        // The team row as the backend holds it: its name is sent back as it stands.
        Json team = get();
        if (team.is_array())
            team = team.empty() ? Json() : Json(team.front());
        if (!team.is_object())
            throw std::runtime_error("bare rotation: the team row was not read");
        const Json members = get();
        (void)get(); // the members' names
        for (const Json& row : members) {
            if (row.value("status", std::string()) != "active" || !row.contains("public_key")
                || row["public_key"].is_null())
                continue;
            call("stage_member_envelope",
                { { "p_user_id", row["user_id"] }, { "p_wrapped_gsk", bytes(row, "wrapped_gsk") },
                    { "p_gsk_wrap_nonce", bytes(row, "gsk_wrap_nonce") },
                    { "p_ephemeral_key", bytes(row, "gsk_wrap_ephemeral_key") } });
        }
        for (const Json& row : get()) {
            call("stage_strategy_dek",
                { { "p_strategy_id", row["id"] }, { "p_wrapped_dek", bytes(row, "wrapped_dek") },
                    { "p_dek_wrap_nonce", bytes(row, "dek_wrap_nonce") } });
        }
        for (const Json& row : get()) {
            call("stage_plan_payload",
                { { "p_plan_id", row["id"] }, { "p_encrypted_data", bytes(row, "encrypted_data") },
                    { "p_data_nonce", bytes(row, "data_nonce") } });
        }
        for (const Json& row : get()) {
            call("stage_position_payload",
                { { "p_user_id", row["user_id"] },
                    { "p_encrypted_position", bytes(row, "encrypted_position") },
                    { "p_position_nonce", bytes(row, "position_nonce") } });
        }
        Json batch = Json::array();
        for (const Json& row : get()) {
            batch.push_back({ { "id", row["id"] }, { "body", bytes(row, "encrypted_body") },
                { "nonce", bytes(row, "body_nonce") } });
            if (batch.size() == std::size_t(kBatch)) {
                call("stage_thread_messages", { { "p_items", batch } });
                batch = Json::array();
            }
        }
        if (!batch.empty())
            call("stage_thread_messages", { { "p_items", batch } });
        Json folders = get();
        if (folders.is_array())
            folders = folders.empty() ? Json() : Json(folders.front());
        const Team row = Team::fromSupabase(team);
        const std::string nameNonce = row.nameNonce().toStdString();
        Json completion { { "p_new_version", version + 1 },
            { "p_encrypted_name", row.encryptedName().toStdString() },
            { "p_name_nonce", nameNonce }, { "p_name_read_nonce", nameNonce } };
        if (folders.is_object() && !folders.value("encrypted_folders", Json()).is_null()) {
            completion["p_encrypted_folders"] = bytes(folders, "encrypted_folders");
            completion["p_folders_nonce"] = bytes(folders, "folders_nonce");
        }
        call("complete_gsk_rotation", std::move(completion));
        if (m_sent != m_expected.size()) {
            throw std::runtime_error(
                QStringLiteral("bare rotation: %1 requests where the service sent %2")
                    .arg(m_sent)
                    .arg(m_expected.size())
                    .toStdString());
        }
    }

private:
    static std::string bytes(const Json& row, const char* column)
    {
        return pgByteaToBase64(row.at(column)).toStdString();
    }
    QNetworkRequest request(const QString& target) const
    {
        QNetworkRequest r(QUrl(m_base + target));
        r.setRawHeader("apikey", m_key);
        r.setRawHeader("Authorization", "Bearer " + m_token);
        r.setRawHeader("Content-Type", "application/json");
        return r;
    }
    Json parsed(const bench::BareAnswer& answer) const
    {
        if (answer.status / 100 != 2)
            throw std::runtime_error("bare request failed: " + answer.body.toStdString());
        return answer.body.isEmpty()
            ? Json()
            : Json::parse(answer.body.constData(), answer.body.constData() + answer.body.size());
    }
    Json get()
    {
        if (m_next >= m_gets.size())
            throw std::runtime_error("bare rotation: more reads than the service made");
        const QString& target = m_gets[m_next++];
        if (target.startsWith(QLatin1String("/rest/v1/rpc/"))) {
            follow(QStringLiteral("POST ") + target);
            return parsed(bench::awaitReply(m_manager.post(request(target),
                QByteArray::fromStdString(
                    Json { { "p_team_id", m_teamId.toStdString() } }.dump()))));
        }
        follow(QStringLiteral("GET ") + target);
        return parsed(bench::awaitReply(m_manager.get(request(target))));
    }
    Json call(const char* function, Json params)
    {
        params["p_team_id"] = m_teamId.toStdString();
        follow(QStringLiteral("POST /rest/v1/rpc/") + QLatin1String(function));
        return parsed(bench::awaitReply(
            m_manager.post(request(QStringLiteral("/rest/v1/rpc/") + QLatin1String(function)),
                QByteArray::fromStdString(params.dump()))));
    }

    // The next request checked against the service's at the same place.
    void follow(const QString& line)
    {
        const QString shape = line.section(u'?', 0, 0);
        const QString expected
            = m_sent < m_expected.size() ? m_expected[m_sent] : QStringLiteral("(no request)");
        if (shape != expected) {
            throw std::runtime_error(QStringLiteral("bare rotation: request %1 is \"%2\" where "
                                                    "the service sent \"%3\"")
                                         .arg(m_sent + 1)
                                         .arg(shape, expected)
                                         .toStdString());
        }
        ++m_sent;
    }

    QNetworkAccessManager m_manager;
    QString m_base;
    QByteArray m_key;
    QByteArray m_token;
    QString m_teamId;
    QStringList m_gets;
    QStringList m_expected;
    qsizetype m_next = 0;
    qsizetype m_sent = 0;
};

} // namespace

std::optional<double> rotationRatio(int argc, char** argv)
{
    bench::StandinSession session(argc, argv, "rotation-owner");
    if (!session.ok())
        return std::nullopt;
    Control control(session.standin);
    const auto crypto = std::make_shared<CryptoService>();
    const auto sharing
        = std::make_shared<TeamSharingService>(crypto, std::make_shared<StrategyEncoderService>());
    const auto plans = std::make_shared<TrainingPlanService>(crypto);
    const auto positions = std::make_shared<MemberPositionService>(crypto);
    const auto comments = std::make_shared<TeamCommentService>(crypto);

    std::vector<Member> members;
    members.reserve(kMembers); // the owner is held by reference below
    members.push_back(newMember(session.standin, control, crypto, 0));
    Member& owner = members.front();
    QByteArray gsk = crypto->generateKey();
    const X25519KeyPair pair = crypto->generateX25519KeyPair();
    const EncryptedData name
        = awaited(owner.teamCrypto->encryptTeamName(QStringLiteral("Falcons"), gsk));
    const Team created = awaited(owner.teams->createTeam(
        name.packBase64(), name.nonceBase64(), QString::fromLatin1(pair.publicKey.toBase64())));
    const QString teamId = created.id();
    awaited(owner.teamCrypto->storeTeamKeypair(teamId, pair));
    awaited(owner.teamCrypto->cacheGskLocally(teamId, gsk, 1));
    using namespace std::chrono_literals;
    const TeamInviteResult link = awaited(
        owner.invites->createInvitation(teamId, gsk, 1, TeamRole::player, kMembers, 24h * 7));
    const QString token = link.inviteUrl.section(u'#', 1);
    for (int n = 1; n < kMembers; ++n) {
        members.push_back(newMember(session.standin, control, crypto, n));
        awaited(members.back().invites->joinTeam(teamId, token));
    }

    for (int n = 0; n < kPlays; ++n) {
        awaited(owner.teams->upsertTeamStrategy(
            awaited(sharing->shareStrategy(gsk, 1, owner.userId, smallPlay(n), teamId))));
    }
    for (int n = 0; n < kPlans; ++n) {
        const TrainingPlan plan = plans->createNewPlan(owner.userId, 1, teamId)
                                      .copyWith({ .name = QStringLiteral("Session %1").arg(n) });
        awaited(owner.teams->upsertTrainingPlan(awaited(plans->savePlan(gsk, 1, plan))));
    }
    for (const Member& m : members) {
        awaited(owner.teams->upsertMemberPosition(awaited(positions->buildRow(owner.userId,
            MemberPositionAssignment({ .teamId = teamId,
                .userId = m.userId,
                .sport = QStringLiteral("soccer"),
                .positionCodes = { QStringLiteral("GK") } }),
            gsk, 1))));
    }
    for (int t = 0; t < kThreads; ++t) {
        const Json thread
            = awaited(owner.teams->insertThread(Json { { "team_id", teamId.toStdString() },
                { "anchor_type", "strategy" }, { "strategy_id", "rot00000000" },
                { "frame_number", t }, { "created_by", owner.userId.toStdString() } }));
        const QString threadId = QString::fromStdString(thread["id"].get<std::string>());
        for (int i = 0; i < kMessagesPerThread; ++i) {
            awaited(owner.teams->insertThreadMessage(awaited(comments->buildMessageRow(owner.userId,
                QStringLiteral("Why do we switch at %1?").arg(i), gsk, 1, teamId, threadId))));
        }
    }
    std::vector<TeamFolder> folders;
    for (int f = 0; f < kFolders; ++f) {
        TeamFolder::Fields folder;
        folder.id = QStringLiteral("folder-%1").arg(f);
        folder.name = QStringLiteral("Set pieces %1").arg(f);
        folders.emplace_back(folder);
    }
    const EncryptedData manifest = awaited(owner.teamCrypto->encryptFolderManifest(
        TeamFolderManifest({ .folders = std::move(folders) }), gsk));
    awaited(owner.teams->updateTeamFolders(
        teamId, manifest.packBase64(), 0, manifest.nonceBase64(), 1));

    GskRotationService rotation(
        { owner.teams, owner.teamCrypto, sharing, plans, positions, comments });
    const auto teamRow = [&] { return *awaited(owner.teams->getTeamChecked(teamId)); };
    Team team = teamRow();
    const auto rotate = [&] {
        const GskRotationOutcome outcome = awaited(rotation.rotate(gsk, team.gskVersion(), team));
        gsk = outcome.newGsk;
    };

    // One rotation recorded: the bare pass repeats its reads.
    control.call("DELETE", QStringLiteral("/journal"));
    rotate();
    const QStringList serviceJournal = control.journal();
    team = teamRow();
    BareRotation bare(session.standin.baseUrl(), session.standin.anonKey().toUtf8(),
        owner.token.toUtf8(), teamId, serviceJournal);
    control.call("DELETE", QStringLiteral("/journal"));
    try {
        bare.run(team.gskVersion());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return std::nullopt;
    }
    const QStringList bareJournal = control.journal();
    team = teamRow();
    std::printf("requests team_rotation %lld\n", static_cast<long long>(serviceJournal.size()));
    const QStringList serviceShape = shapeOf(serviceJournal);
    const QStringList bareShape = shapeOf(bareJournal);
    if (serviceShape != bareShape) {
        qsizetype i = 0;
        while (i < serviceShape.size() && i < bareShape.size() && serviceShape[i] == bareShape[i])
            ++i;
        const auto at = [i](const QStringList& list) {
            return i < list.size() ? list[i].toStdString() : std::string("(no request)");
        };
        std::fprintf(stderr,
            "the bare rotation's requests differ (%lld against %lld): request %lld is \"%s\" "
            "where the service sent \"%s\"\n",
            static_cast<long long>(bareShape.size()), static_cast<long long>(serviceShape.size()),
            static_cast<long long>(i + 1), at(bareShape).c_str(), at(serviceShape).c_str());
        return std::nullopt;
    }

    std::vector<double> ratios;
    std::vector<double> times;
    for (int r = 0; r < kPairs; ++r) {
        const double measured = bench::milliseconds(rotate);
        times.push_back(measured);
        team = teamRow();
        const double floor = bench::milliseconds([&] { bare.run(team.gskVersion()); });
        team = teamRow();
        ratios.push_back(measured / floor);
    }
    std::printf("ms team_rotation_rotate %.1f\n", bench::median(std::move(times)));
    return bench::median(std::move(ratios));
}
