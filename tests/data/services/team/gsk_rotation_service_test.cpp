/*
 * Rotates a team's group key with GskRotationService and checks what the backend then holds, as
 * seen by an owner, a coach and a player with their own clients and keys. Tests seed rows sealed
 * under gsk at version 1, remove or add a member or plant data that will not open, rotate, then
 * read everything back. The outcome of one rotation (new key, new version, list of unopened items)
 * is the input of the next. Requests are counted in a journal cleared shortly before the rotation,
 * and injected faults hold or refuse chosen requests so that races happen at a known point.
 */
#include "data/models/team/member_position_models.h"
#include "data/models/team/team_comment_models.h"
#include "data/models/team/team_folder_models.h"
#include "data/models/team/team_strategy_models.h"
#include "data/models/training_plan_models.h"
#include "data/services/sharing/strategy_encoder_service.h"
#include "data/services/team/gsk_rotation_service.h"
#include "data/services/team/member_position_service.h"
#include "data/services/team/team_comment_service.h"
#include "data/services/team/team_sharing_service.h"
#include "data/services/team/training_plan_service.h"

#include "core/errors/business_exceptions.h"

#include "../../repositories/storage_test_support.h"
#include "../sharing/sharing_activities.h"
#include "team_standin_fixture.h"

#include <QElapsedTimer>

namespace velmora::testing {
namespace {

// Adds a coach and a player to the base fixture's team, so a rotation starts with three members to
// wrap the key for. The counts in the tests (three envelopes, "2/3") rest on that number.
class GskRotationTest : public TeamStandinTest {
protected:
    void SetUp() override
    {
        // The base set-up must run first: the joins below need the team it provides.
        TeamStandinTest::SetUp();
        coach = joined(TeamRole::coach);
        player = joined(TeamRole::player);
    }

    // Builds a rotation that acts as the given member, with that member's client and team keys,
    // while the content services are the fixture's shared ones. Services built for different
    // members therefore stand for different devices.
    GskRotationService rotationOf(const Member& m)
    {
        return GskRotationService({ m.teams, m.teamCrypto, sharing, plans, positions, comments });
    }
    // Reads the team's row anew through the owner, because a rotation or a rename makes an earlier
    // Team value stale. The result is dereferenced unchecked, so the owner must still be a member.
    Team freshTeam() { return *await(owner.teams->getTeamChecked(team.id())); }

    // Seals a play under the given key and stores it with the given version number. The two are
    // independent: a random key with version 1 yields a row that claims the current version but
    // that gsk cannot open. The row is returned as it was sent, so a test can compare it with what
    // is stored later.
    Json sharePlay(const QString& id, const QByteArray& key, int64_t version)
    {
        const Strategy play = testing::play(id, QStringLiteral("Corner ") + id, at("2025-01-01"));
        const Json row
            = await(sharing->shareStrategy(key, version, owner.userId(), play, team.id()));
        await(owner.teams->upsertTeamStrategy(row));
        return row;
    }
    // Stores one play, one plan, one position, one thread with two messages and one folder tree,
    // all sealed under gsk at version 1. It also sets threadId, which the tests use afterwards to
    // read the messages back.
    void seedContent()
    {
        sharePlay(QStringLiteral("strategy_a"), gsk, 1);
        const TrainingPlan plan = plans->createNewPlan(owner.userId(), 1, team.id())
                                      .copyWith({ .name = QStringLiteral("Tuesday") });
        await(owner.teams->upsertTrainingPlan(await(plans->savePlan(gsk, 1, plan))));
        await(owner.teams->upsertMemberPosition(await(positions->buildRow(owner.userId(),
            MemberPositionAssignment({ .teamId = team.id(),
                .userId = coach.userId(),
                .sport = QStringLiteral("soccer"),
                .positionCodes = { QStringLiteral("GK") } }),
            gsk, 1))));
        threadId = newThread();
        for (const char* body : { "why?", "because" }) {
            await(owner.teams->insertThreadMessage(await(comments->buildMessageRow(
                owner.userId(), QString::fromLatin1(body), gsk, 1, team.id(), threadId))));
        }
        TeamFolder::Fields folder;
        folder.id = QStringLiteral("f");
        folder.name = QStringLiteral("Set pieces");
        const EncryptedData manifest = await(owner.teamCrypto->encryptFolderManifest(
            TeamFolderManifest({ .folders = std::vector<TeamFolder> { TeamFolder(folder) } }),
            gsk));
        // The 0 stands where other tests pass the tree version they just fetched, so this write is
        // meant for a team whose folders have not been written yet. The last argument, 1, is the
        // key version.
        await(owner.teams->updateTeamFolders(
            team.id(), manifest.packBase64(), 0, manifest.nonceBase64(), 1));
    }
    // Returns the id the backend gave the thread but does not store it; the caller assigns
    // threadId itself.
    QString newThread()
    {
        const Json thread
            = await(owner.teams->insertThread(Json { { "team_id", team.id().toStdString() },
                { "anchor_type", "strategy" }, { "strategy_id", "a" }, { "frame_number", 2 },
                { "created_by", owner.userId().toStdString() } }));
        return QString::fromStdString(thread["id"].get<std::string>());
    }
    // The group key a member unwraps from its own envelope.
    QByteArray unwrapOwnEnvelope(Member& m)
    {
        // The row is read through the member's own client, and its envelope fields are
        // dereferenced unchecked below, so the member must still be in the team and hold an
        // envelope.
        const TeamMember row = *await(m.teams->getMemberChecked(team.id(), m.userId()));
        // Only the key pair stored for this member can open the envelope, so a correct result
        // shows that the key was wrapped to this member's public key and not merely that some
        // envelope exists.
        const X25519KeyPair pair = *await(m.teamCrypto->getStoredTeamKeypair(team.id()));
        return await(m.teamCrypto->unwrapGskWithKeypair(
            EncryptedData::unpackBase64(*row.wrappedGsk(), *row.gskWrapNonce()), pair,
            QByteArray::fromBase64(row.gskWrapEphemeralKey()->toLatin1()), team.id()));
    }
    // Checks the error code and team id of a rotation failure and returns its message for the
    // caller to compare. The pointer must not be null, since std::rethrow_exception is undefined
    // for null.
    QString rotationMessage(std::exception_ptr error)
    {
        try {
            std::rethrow_exception(error);
        } catch (const GskRotationException& e) {
            EXPECT_EQ(e.code(), QStringLiteral("GSK_ROTATION_FAILED"));
            EXPECT_EQ(e.teamId(), team.id());
            return e.message();
        } catch (const std::exception& e) {
            // Another exception type becomes text that matches no expected message, so the
            // caller's comparison fails and prints the real cause.
            return QStringLiteral("not a rotation failure: ") + QString::fromUtf8(e.what());
        }
    }

    // Members are built in the order they are declared and destroyed in reverse, so this one
    // exists before the services below and outlives them.
    const WithActivities activities;
    // These initialisers read crypto while the fixture object is being constructed, before SetUp
    // runs, so the base class must have set it by then.
    std::shared_ptr<TeamSharingService> sharing
        = std::make_shared<TeamSharingService>(crypto, std::make_shared<StrategyEncoderService>());
    std::shared_ptr<TrainingPlanService> plans = std::make_shared<TrainingPlanService>(crypto);
    std::shared_ptr<MemberPositionService> positions
        = std::make_shared<MemberPositionService>(crypto);
    std::shared_ptr<TeamCommentService> comments = std::make_shared<TeamCommentService>(crypto);
    Member coach;
    Member player;
    // Stays empty until seedContent runs or a test assigns the result of newThread.
    QString threadId;
};

TEST_F(GskRotationTest, RotationAfterARemovalLocksTheRemovedMemberOut)
{
    seedContent();
    // The link has to be made while version 1 is current; the end of the test needs a link that
    // the rotation has outdated.
    const QString linkBefore = tokenOf(invite().inviteUrl);
    // Removal comes before the rotation, so the new key is wrapped for the owner and the coach
    // only. The old key is still known to the player, which is why each stored item is tried with
    // it below.
    await(owner.teams->removeMember(team.id(), player.userId()));
    GskRotationService rotation = rotationOf(owner);
    const GskRotationOutcome outcome = await(rotation.rotate(gsk, 1, freshTeam()));
    EXPECT_EQ(outcome.newVersion, 2);
    EXPECT_NE(outcome.newGsk, gsk);
    EXPECT_EQ(freshTeam().gskVersion(), 2);
    EXPECT_FALSE(freshTeam().pendingRekey());

    // The remaining members each open the same new key from their own envelope.
    EXPECT_EQ(unwrapOwnEnvelope(owner), outcome.newGsk);
    EXPECT_EQ(unwrapOwnEnvelope(coach), outcome.newGsk);

    // Every row opens under the new key and none under the old one.
    const Team rotated = freshTeam();
    // The name is taken from the row read after the rotation; the Team passed to rotate still
    // carries the old ciphertext.
    const EncryptedData name
        = EncryptedData::unpackBase64(rotated.encryptedName(), rotated.nameNonce());
    EXPECT_EQ(
        await(coach.teamCrypto->decryptTeamName(name, outcome.newGsk)), QStringLiteral("Falcons"));
    // A wrong key must raise an error here; returning garbled text would not count as being locked
    // out.
    EXPECT_ANY_THROW(await(coach.teamCrypto->decryptTeamName(name, gsk)));
    const auto folders = await(coach.teams->fetchTeamFolders(team.id()));
    const EncryptedData manifest
        = EncryptedData::unpackBase64(*folders.encryptedFolders, *folders.nonce);
    EXPECT_EQ(
        await(coach.teamCrypto->decryptFolderManifest(manifest, outcome.newGsk, folders.version))
            .folders()
            .size(),
        1u);
    EXPECT_ANY_THROW(
        await(coach.teamCrypto->decryptFolderManifest(manifest, gsk, folders.version)));
    const Json plays = await(coach.teams->fetchTeamStrategyRows(team.id()));
    ASSERT_EQ(plays.size(), 1u);
    const TeamStrategy play = TeamStrategy::fromSupabase(plays[0]);
    // The version label and the key are checked separately, since a row could be relabelled as 2
    // and still be sealed under the old key.
    EXPECT_EQ(play.gskVersion(), 2);
    EXPECT_EQ(await(sharing->decryptTeamStrategy(outcome.newGsk, play)).name(),
        QStringLiteral("Corner strategy_a"));
    EXPECT_THROW(await(sharing->decryptTeamStrategy(gsk, play)), TeamSharingException);
    const Json planRows = await(coach.teams->fetchTrainingPlanRows(team.id()));
    ASSERT_EQ(planRows.size(), 1u);
    const EncryptedTrainingPlan plan = EncryptedTrainingPlan::fromSupabase(planRows[0]);
    EXPECT_EQ(await(plans->decryptPlan(plan, outcome.newGsk)).name(), QStringLiteral("Tuesday"));
    EXPECT_THROW(await(plans->decryptPlan(plan, gsk)), TeamSharingException);
    const Json positionRows = await(coach.teams->fetchMemberPositionRows(team.id()));
    ASSERT_EQ(positionRows.size(), 1u);
    const EncryptedMemberPositions position
        = EncryptedMemberPositions::fromSupabase(positionRows[0]);
    EXPECT_EQ(await(positions->decrypt(position, outcome.newGsk)).positionCodes(),
        QStringList { QStringLiteral("GK") });
    EXPECT_THROW(await(positions->decrypt(position, gsk)), TeamSharingException);
    const Json messages = await(coach.teams->fetchThreadMessageRows(threadId));
    ASSERT_EQ(messages.size(), 2u);
    for (const Json& row : messages) {
        const EncryptedTeamComment message = EncryptedTeamComment::fromSupabase(row);
        EXPECT_EQ(message.gskVersion, 2);
        // decryptNow reports a body it cannot open as an empty optional and does not throw, so the
        // lock-out is tested through body() and not with EXPECT_THROW as above.
        EXPECT_TRUE(comments->decryptNow(message, outcome.newGsk).body());
        EXPECT_FALSE(comments->decryptNow(message, gsk).body());
    }

    // The removed member gets no rows, and a link made before the rotation says why it is dead.
    EXPECT_EQ(await(player.teams->getTeamChecked(team.id())), std::nullopt);
    // For someone no longer in the team the reads succeed with nothing in them: the team is
    // nullopt and the lists are empty, with no exception.
    EXPECT_TRUE(await(player.teams->fetchTeamStrategyRows(team.id())).empty());
    EXPECT_TRUE(await(player.teams->fetchTrainingPlanRows(team.id())).empty());
    try {
        await(player.invites->previewInvite(team.id(), linkBefore));
        // Reached only if the preview succeeds. An exception of another type is not caught here
        // and fails the test as well.
        ADD_FAILURE() << "previewed";
    } catch (const TeamInviteExpiredException& e) {
        EXPECT_EQ(
            e.message(), QStringLiteral("This invite link expired when the team key was rotated"));
    }
}

// The 450 messages need three calls: 200 + 200 + 50. The last, partly filled batch is the case
// that a loop over full batches would drop.
TEST_F(GskRotationTest, RotationStagesThreadMessagesInBatchesOf200)
{
    // One message is sealed once and its ciphertext reused for all 450 rows. The thread id is left
    // empty because the thread does not exist yet; only the body and nonce are taken from this
    // row.
    const Json sealed = await(comments->buildMessageRow(
        owner.userId(), QStringLiteral("m"), gsk, 1, team.id(), QString()));
    threadId = newThread();
    // A single SQL statement replaces 450 separate inserts. convert_to stores the characters of
    // the sealed strings as bytes, and the final 1 labels each row with the version it was sealed
    // under.
    ownerSql(QStringLiteral("INSERT INTO public.team_thread_messages (thread_id, team_id, "
                            "author_id, encrypted_body, body_nonce, gsk_version) SELECT '%1', "
                            "'%2', '%3', convert_to('%4', 'UTF8'), convert_to('%5', 'UTF8'), 1 "
                            "FROM generate_series(1, 450)")
                 .arg(threadId, team.id(), owner.userId(),
                     QString::fromStdString(sealed["encrypted_body"]),
                     QString::fromStdString(sealed["body_nonce"])));
    // Set-up has already sent requests, so the journal is emptied to make the counts below belong
    // to the rotation alone.
    control("DELETE", "/journal");
    GskRotationService rotation = rotationOf(owner);
    const GskRotationOutcome outcome = await(rotation.rotate(gsk, 1, freshTeam()));
    EXPECT_EQ(journal("/rest/v1/rpc/stage_thread_messages").size(), 3u);
    // One envelope per member: owner, coach and player. Envelopes are staged one call at a time,
    // unlike the messages.
    EXPECT_EQ(journal("/rest/v1/rpc/stage_member_envelope").size(), 3u);
    EXPECT_EQ(journal("/rest/v1/rpc/claim_gsk_rotation").size(), 1u);
    EXPECT_EQ(journal("/rest/v1/rpc/complete_gsk_rotation").size(), 1u);
    const Json messages = await(owner.teams->fetchTeamThreadMessageRows(team.id()));
    // The count guards against rows lost or doubled where batches meet (after 200 and 400), and
    // the loop then shows that each row was re-sealed under the new key.
    ASSERT_EQ(messages.size(), 450u);
    for (const Json& row : messages)
        ASSERT_EQ(
            comments->decryptNow(EncryptedTeamComment::fromSupabase(row), outcome.newGsk).body(),
            QStringLiteral("m"));
}

TEST_F(GskRotationTest, RotationRefusesAMemberItCannotKeyButNotARowItCannotOpen)
{
    // A member whose public key is a low-order point cannot be given the key.
    ownerSql(
        QStringLiteral("UPDATE public.team_members SET public_key = convert_to('%1', 'UTF8') "
                       "WHERE team_id = '%2' AND user_id = '%3'")
            .arg(QString::fromLatin1(QByteArray(32, '\0').toBase64()), team.id(), coach.userId()));
    control("DELETE", "/journal");
    GskRotationService rotation = rotationOf(owner);
    // Two of the three members could be given the key; the coach, whose public key was just
    // replaced, is the one left over.
    EXPECT_EQ(rotationMessage(failureOf(rotation.rotate(gsk, 1, freshTeam()))),
        QStringLiteral("Could not wrap the new key for every member (2/3)"));
    // Wrapping for all members has to succeed before anything is staged, so a refusal leaves no
    // partial rotation on the backend and the version stays at 1.
    EXPECT_TRUE(journal("/rest/v1/rpc/stage_").empty());
    EXPECT_EQ(freshTeam().gskVersion(), 1);
    // A member with no public key does not hold the rotation up, in contrast to one whose key
    // cannot be used: the next rotate call succeeds with this NULL in place.
    ownerSql(QStringLiteral("UPDATE public.team_members SET public_key = NULL WHERE team_id = "
                            "'%1' AND user_id = '%2'")
                 .arg(team.id(), coach.userId()));

    // A play whose content key opens with no key this device holds is left as it is and named:
    // the rotation completes past it, once.
    const Json broken = sharePlay(QStringLiteral("strategy_b"), crypto->generateKey(), 1);
    control("DELETE", "/journal");
    // The same service rotates again, which also shows that the refused attempt does not block a
    // later one.
    const GskRotationOutcome outcome = await(rotation.rotate(gsk, 1, freshTeam()));
    EXPECT_EQ(outcome.newVersion, 2);
    // Only the planted play is reported. The text names the id of the stored row, not the play's
    // own id "strategy_b".
    ASSERT_EQ(outcome.unopened.size(), 1u);
    EXPECT_TRUE(outcome.unopened[0].startsWith(QStringLiteral("Strategy %1 cannot be re-keyed: ")
                                                   .arg(QString::fromStdString(broken["id"]))))
        << outcome.unopened[0].toStdString();
    EXPECT_EQ(journal("/rest/v1/rpc/complete_gsk_rotation").size(), 1u);
    EXPECT_EQ(freshTeam().gskVersion(), 2);
    const Json plays = await(owner.teams->fetchTeamStrategyRows(team.id()));
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0]["gsk_version"], 1) << "left under the version it was written with";
    // An unchanged wrapped key together with the old version shows the row was not partly
    // rewritten. Relabelling it as 2 would claim a key that does not open it.
    EXPECT_EQ(TeamStrategy::fromSupabase(plays[0]).wrappedDek(),
        TeamStrategy::fromSupabase(broken).wrappedDek());
}

// A member about to be removed posts a message under the current version that no key opens, and
// a coach writes a folder tree sealed under a key nobody holds: the removal's rotation still
// completes, leaves both as they are and says so, and the removed member's key is retired.
TEST_F(GskRotationTest, ARowAndATreeNoKeyOpensDoNotStopARemoval)
{
    seedContent();
    // Kept in a variable although no member holds it, so the test can open the message at the end
    // and prove that its content was not changed.
    const QByteArray nobodys = crypto->generateKey();
    // The player has to post this before being removed. It is labelled version 1, the current one,
    // so the label gives no hint that the body will not open.
    await(player.teams->insertThreadMessage(await(comments->buildMessageRow(
        player.userId(), QStringLiteral("garbage"), nobodys, 1, team.id(), threadId))));
    const EncryptedData tree = await(coach.teamCrypto->encryptFolderManifest(
        TeamFolderManifest({ .folders = std::vector<TeamFolder> {} }), nobodys));
    // The write passes the tree version just fetched, because seedContent has already stored a
    // tree and the backend refuses an edit based on an outdated one.
    await(coach.teams->updateTeamFolders(team.id(), tree.packBase64(),
        await(coach.teams->fetchTeamFolders(team.id())).version, tree.nonceBase64(), 1));

    await(owner.teams->removeMember(team.id(), player.userId()));
    GskRotationService rotation = rotationOf(owner);
    const GskRotationOutcome outcome = await(rotation.rotate(gsk, 1, freshTeam()));
    EXPECT_EQ(outcome.newVersion, 2);
    // Two entries, with the message reported before the folder tree. The seeded play, plan,
    // position and messages are absent because they did open.
    ASSERT_EQ(outcome.unopened.size(), 2u);
    EXPECT_TRUE(outcome.unopened[0].startsWith(QStringLiteral("Thread message ")));
    EXPECT_TRUE(outcome.unopened[1].startsWith(QStringLiteral("Team folders cannot be re-keyed")));
    EXPECT_EQ(freshTeam().gskVersion(), 2);
    EXPECT_FALSE(freshTeam().pendingRekey());
    EXPECT_EQ(unwrapOwnEnvelope(coach), outcome.newGsk);
    EXPECT_EQ(await(player.teams->getTeamChecked(team.id())), std::nullopt);

    // The remaining members read every readable row under the new key; the rest is untouched.
    QStringList bodies;
    for (const Json& row : await(coach.teams->fetchThreadMessageRows(threadId))) {
        const EncryptedTeamComment message = EncryptedTeamComment::fromSupabase(row);
        // The version tells the two kinds apart: re-keyed rows carry 2, while the one left alone
        // still carries 1 and opens with its own key. An unreadable body turns into an empty
        // string, which makes the list comparison below fail.
        if (message.gskVersion == 2)
            bodies << comments->decryptNow(message, outcome.newGsk).body().value_or(QString());
        else
            EXPECT_EQ(comments->decryptNow(message, nobodys).body(), QStringLiteral("garbage"));
    }
    EXPECT_EQ(bodies, QStringList({ "why?", "because" }));
    const TeamStrategy play
        = TeamStrategy::fromSupabase(await(coach.teams->fetchTeamStrategyRows(team.id()))[0]);
    EXPECT_EQ(await(sharing->decryptTeamStrategy(outcome.newGsk, play)).name(),
        QStringLiteral("Corner strategy_a"));
    const auto folders = await(coach.teams->fetchTeamFolders(team.id()));
    // Comparing ciphertext is enough here: sealing the tree again would give different bytes.
    EXPECT_EQ(*folders.encryptedFolders, tree.packBase64());

    // The next rotation is not held up by what was left either.
    const GskRotationOutcome next = await(rotation.rotate(outcome.newGsk, 2, freshTeam(), { gsk }));
    // The call above also passes gsk as an older key still held. It opens neither leftover, yet
    // the version still moves from 2 to 3.
    EXPECT_EQ(next.newVersion, 3);
}

// Any coach may write the team's name. One that names the team's key version but opens with no
// key does not keep a removed member on the key: the rotation reads the name as the backend
// holds it (not as this device last saw it), leaves it as it is and says so. A name sealed under
// a replaced key is refused; one under the current key is carried over by the next rotation.
TEST_F(GskRotationTest, ATeamNameNoKeyOpensDoesNotStopARemoval)
{
    // Taken before the rename on purpose. This copy still has the name that gsk opens, so a
    // rotation that trusted it would write "Falcons" back over the coach's change and leave
    // nameLeft false.
    const Team seenBefore = freshTeam();
    // Calls the backend directly so that the sealing key and the claimed version can be chosen
    // apart from each other, which the cases below depend on.
    const auto rename = [&](Member& m, const EncryptedData& sealed, int64_t version) {
        return m.device->client->rpc(QStringLiteral("update_team_name"),
            Json { { "p_team_id", team.id().toStdString() },
                { "p_encrypted_name", sealed.packBase64().toStdString() },
                { "p_name_nonce", sealed.nonceBase64().toStdString() },
                { "p_gsk_version", version } });
    };
    const EncryptedData garbage = await(
        coach.teamCrypto->encryptTeamName(QStringLiteral("Nobody's"), crypto->generateKey()));
    // Accepted because version 1 is current at this moment, although the key is a random one that
    // is kept nowhere.
    await(rename(coach, garbage, 1));

    await(owner.teams->removeMember(team.id(), player.userId()));
    GskRotationService rotation = rotationOf(owner);
    const GskRotationOutcome outcome = await(rotation.rotate(gsk, 1, seenBefore));
    EXPECT_EQ(outcome.newVersion, 2);
    // The skipped name shows up twice in the outcome, as this flag and as an entry in unopened.
    EXPECT_TRUE(outcome.nameLeft);
    ASSERT_EQ(outcome.unopened.size(), 1u);
    EXPECT_TRUE(outcome.unopened[0].startsWith(QStringLiteral("Team name cannot be re-keyed: ")));
    const Team after = freshTeam();
    EXPECT_EQ(after.gskVersion(), 2);
    EXPECT_FALSE(after.pendingRekey());
    EXPECT_EQ(after.encryptedName(), garbage.packBase64()) << "left as it was written";
    EXPECT_EQ(unwrapOwnEnvelope(coach), outcome.newGsk);

    const EncryptedData underOld
        = await(coach.teamCrypto->encryptTeamName(QStringLiteral("Old key"), gsk));
    // The team is at version 2 by now, so a write that names version 1 is refused and the stored
    // name stays as it was.
    EXPECT_ANY_THROW(await(rename(coach, underOld, 1)));
    EXPECT_EQ(freshTeam().encryptedName(), garbage.packBase64());
    const EncryptedData renamed
        = await(coach.teamCrypto->encryptTeamName(QStringLiteral("Falcons II"), outcome.newGsk));
    await(rename(coach, renamed, 2));
    // The stored name is now sealed under the version 2 key, so this rotation can open it and
    // carry it to version 3; nothing is left over any more.
    const GskRotationOutcome next = await(rotation.rotate(outcome.newGsk, 2, freshTeam(), { gsk }));
    EXPECT_FALSE(next.nameLeft);
    EXPECT_TRUE(next.unopened.empty());
    const Team last = freshTeam();
    EXPECT_EQ(
        await(owner.teamCrypto->decryptTeamName(
            EncryptedData::unpackBase64(last.encryptedName(), last.nameNonce()), next.newGsk)),
        QStringLiteral("Falcons II"));
}

// A row written under a key that a rotation replaced (a device that had not seen it, before the
// backend refused such writes) is re-keyed by the next rotation from the key this device still
// holds, so a removed member is locked out of it too.
TEST_F(GskRotationTest, ARowSealedUnderAReplacedKeyIsReKeyedFromTheKeyStillHeld)
{
    seedContent();
    GskRotationService rotation = rotationOf(owner);
    // Moves the team to version 2, which turns gsk into a replaced key that this test still holds.
    const GskRotationOutcome second = await(rotation.rotate(gsk, 1, freshTeam()));
    ASSERT_EQ(second.newVersion, 2);
    // Sealed with gsk and labelled version 1 after the team has moved to 2, as a device that
    // missed the rotation would do.
    const Json stale = await(comments->buildMessageRow(
        coach.userId(), QStringLiteral("late news"), gsk, 1, team.id(), threadId));
    ownerSql(QStringLiteral("INSERT INTO public.team_thread_messages (thread_id, team_id, "
                            "author_id, encrypted_body, body_nonce, gsk_version) VALUES ('%1', "
                            "'%2', '%3', convert_to('%4', 'UTF8'), convert_to('%5', 'UTF8'), 1)")
                 .arg(threadId, team.id(), coach.userId(),
                     QString::fromStdString(stale["encrypted_body"]),
                     QString::fromStdString(stale["body_nonce"])));

    await(owner.teams->removeMember(team.id(), player.userId()));
    // The current key opens the seeded rows, and the late message opens only with gsk from the
    // list of older keys. Without that list it would end up in unopened.
    const GskRotationOutcome third = await(rotation.rotate(second.newGsk, 2, freshTeam(), { gsk }));
    EXPECT_EQ(third.newVersion, 3);
    EXPECT_TRUE(third.unopened.empty());
    EXPECT_EQ(unwrapOwnEnvelope(coach), third.newGsk);
    QStringList bodies;
    for (const Json& row : await(coach.teams->fetchThreadMessageRows(threadId))) {
        const EncryptedTeamComment message = EncryptedTeamComment::fromSupabase(row);
        // Holds for the late message too, which goes from version 1 straight to 3 without ever
        // having been at 2.
        EXPECT_EQ(message.gskVersion, 3);
        bodies << comments->decryptNow(message, third.newGsk).body().value_or(QString());
    }
    EXPECT_EQ(bodies, QStringList({ "why?", "because", "late news" }));
    EXPECT_FALSE(freshTeam().pendingRekey());
}

TEST_F(GskRotationTest, RotationClaimsAreExclusive)
{
    // Two calls in this process share one rotation.
    control("DELETE", "/journal");
    GskRotationService first = rotationOf(owner);
    GskRotationService second = rotationOf(owner);
    // Neither call is awaited until both have been made, so the second one meets a rotation that
    // is still running.
    Task<GskRotationOutcome> a = first.rotate(gsk, 1, freshTeam());
    // The key and version differ from the first call's on purpose. Had this call rotated by itself
    // it would not report version 2; getting the first call's key and version back shows that it
    // joined that rotation, even through a separate service object.
    Task<GskRotationOutcome> b = second.rotate(crypto->generateKey(), 7, freshTeam());
    const GskRotationOutcome outcomeA = await(a);
    const GskRotationOutcome outcomeB = await(b);
    EXPECT_EQ(outcomeA.newGsk, outcomeB.newGsk);
    EXPECT_EQ(outcomeB.newVersion, 2);
    EXPECT_EQ(journal("/rest/v1/rpc/claim_gsk_rotation").size(), 1u);
    EXPECT_EQ(journal("/rest/v1/rpc/complete_gsk_rotation").size(), 1u);

    // Another device's claim stands while it runs.
    await(owner.teams->claimGskRotation(team.id(), 2));
    // The owner's claim above is never completed. The coach passes the right key and version, so
    // the open claim is the only reason left for a refusal.
    GskRotationService coachRotation = rotationOf(coach);
    const QString refused
        = rotationMessage(failureOf(coachRotation.rotate(outcomeA.newGsk, 2, freshTeam())));
    EXPECT_TRUE(refused.startsWith(QStringLiteral("Could not claim GSK rotation: ")))
        << refused.toStdString();
    // The backend's own reason is kept inside the message, after the prefix that names the failed
    // step.
    EXPECT_TRUE(refused.contains(QStringLiteral("Rotation already in progress")));
}

TEST_F(GskRotationTest, AMemberWhoJoinsDuringTheRotationGetsTheNewKeyToo)
{
    // The link is created before the rotation starts and used while version 1 is still current;
    // once the rotation completes it would be expired.
    const TeamInviteResult link = invite();
    // Holds the rotation after its envelopes while somebody joins.
    fault(Json { { "kind", "latency" }, { "latency_ms", 2500 }, { "method", "GET" },
        { "path_prefix", "/rest/v1/team_strategies" }, { "count", 1 } });
    control("DELETE", "/journal");
    GskRotationService rotation = rotationOf(owner);
    Task<GskRotationOutcome> running = rotation.rotate(gsk, 1, freshTeam());
    QElapsedTimer waited;
    waited.start();
    // Waits until the three known members have their envelopes, so the newcomer is certain to be
    // missing from the first round. The limit of 10 seconds keeps a stalled rotation from hanging
    // the test.
    while (journal("/rest/v1/rpc/stage_member_envelope").size() < 3 && waited.elapsed() < 10000)
        pumpUntilReady(running, 50);
    Member late = member(otherAccount());
    await(late.invites->joinTeam(team.id(), tokenOf(link.inviteUrl)));

    // The backend refuses the first completion; the member's envelope is staged and the second
    // completion goes through.
    const GskRotationOutcome outcome = await(running);
    EXPECT_EQ(journal("/rest/v1/rpc/complete_gsk_rotation").size(), 2u);
    // The retry stages only what is missing: 3 + 1 = 4. Staging everybody again would give 3 + 4 =
    // 7.
    EXPECT_EQ(journal("/rest/v1/rpc/stage_member_envelope").size(), 4u);
    EXPECT_EQ(freshTeam().gskVersion(), 2);
    EXPECT_FALSE(freshTeam().pendingRekey());
    EXPECT_EQ(unwrapOwnEnvelope(late), outcome.newGsk);
    EXPECT_EQ(unwrapOwnEnvelope(coach), outcome.newGsk);
}

// A folder added while the rotation runs: the backend refuses the completion that would seal
// the tree it read before, and the rotation seals the tree as it is now.
TEST_F(GskRotationTest, AFolderEditDuringTheRotationIsKeptUnderTheNewKey)
{
    seedContent();
    const Team before = freshTeam();
    // The edit further down is based on this tree version, read before the rotation, so it is
    // accepted only if the rotation has not changed the tree in between.
    const int64_t foldersVersion = await(owner.teams->fetchTeamFolders(team.id())).version;
    TeamFolder::Fields added;
    added.id = QStringLiteral("g");
    added.name = QStringLiteral("Restarts");
    // The folder that seedContent stored is repeated here because the edit replaces the whole
    // tree; leaving it out would delete it.
    TeamFolder::Fields kept;
    kept.id = QStringLiteral("f");
    kept.name = QStringLiteral("Set pieces");
    const EncryptedData edited = await(owner.teamCrypto->encryptFolderManifest(
        TeamFolderManifest(
            { .folders = std::vector<TeamFolder> { TeamFolder(kept), TeamFolder(added) } }),
        gsk));
    control("DELETE", "/journal");
    // Answers the first completion with the backend's conflict error, so the refusal comes at a
    // known moment. With a count of 1 the second completion gets through.
    fault(Json { { "kind", "status" }, { "status", 400 }, { "method", "POST" },
        { "path_prefix", "/rest/v1/rpc/complete_gsk_rotation" }, { "count", 1 },
        { "body", Json { { "code", "P0001" }, { "message", "Folder manifest conflict" } } } });
    // Each look of the rotation at the team's row (its name once, the tree twice) is held a
    // while: the edit lands between the two looks at the tree.
    fault(Json { { "kind", "latency" }, { "latency_ms", 1500 }, { "method", "GET" },
        { "path_prefix", "/rest/v1/teams" }, { "count", 3 } });
    GskRotationService rotation = rotationOf(owner);
    Task<GskRotationOutcome> running = rotation.rotate(gsk, 1, before);
    // True once a completion has been posted. The fault answers the first one with an error, so
    // seeing it means the rotation was refused and is about to read the tree again.
    const auto refused = [this] {
        for (const Json& e : journal("/rest/v1/rpc/complete_gsk_rotation"))
            if (e["method"] == "POST")
                return true;
        return false;
    };
    QElapsedTimer waited;
    waited.start();
    // The edit has to land after the refusal and before the second read of the tree, which the
    // fault holds for 1500 ms. Sent earlier, it could be part of the first read and the test would
    // show nothing.
    while (!refused() && waited.elapsed() < 20000)
        pumpUntilReady(running, 20);
    (void)await(owner.teams->updateTeamFolders(
        team.id(), edited.packBase64(), foldersVersion, edited.nonceBase64(), 1));

    const GskRotationOutcome outcome = await(running);
    EXPECT_EQ(freshTeam().gskVersion(), 2);
    const auto folders = await(coach.teams->fetchTeamFolders(team.id()));
    const TeamFolderManifest manifest = await(coach.teamCrypto->decryptFolderManifest(
        EncryptedData::unpackBase64(*folders.encryptedFolders, *folders.nonce), outcome.newGsk,
        folders.version));
    // Sealing the tree from the first read would leave one folder and lose the edit; two folders
    // under the new key show that the tree was read again.
    ASSERT_EQ(manifest.folders().size(), 2u);
    EXPECT_TRUE(manifest.byId(QStringLiteral("g")));
}

} // namespace
} // namespace velmora::testing
