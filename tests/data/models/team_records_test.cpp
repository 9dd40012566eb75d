/*
 * Pins how the team records behave at their storage and input edges: box bytes, database rows,
 * JSON maps, text forms and the small rules computed from them. The box tests share a fixture
 * whose engine gets its adapters before each test, then push values through a codec in both
 * directions or hand-build stored fields to imitate older or damaged records. The row tests start
 * from one minimal valid row and alter a single key at a time, which separates keys that have a
 * fallback from keys that must be present. The sample builders supply filled-in records that the
 * round-trip, JSON and equality tests compare against, so changing a sample value can move
 * expectations in several tests.
 */
#include "data/models/box/team_type_adapters.h"
#include "data/models/team/member_position_models.h"
#include "data/models/team/plan_study_models.h"
#include "data/models/team/team_folder_models.h"
#include "data/models/team/team_models.h"
#include "data/models/team/team_strategy_models.h"

#include "box_store/box_store.h"
#include "core/platform_errors.h"

#include "box_test_support.h"
#include "model_test_support.h"

#include <QByteArray>

namespace velmora {
namespace {

using box_store::BoxStore;
using box_store::BoxValue;
using testing::at;
using testing::expectKeys;
using testing::hex;
using testing::hexOf;
using testing::oneSecondUtc;
using testing::parse;

// Mostly non-default values, such as archived and the two true flags, so that a field lost in a
// round trip shows up as a difference. gskAlgorithm is left to its default. decryptedName is set
// because the box form and equality include it while the JSON map leaves it out.
Team sampleTeam()
{
    return Team({ .id = QStringLiteral("t1"),
        .ownerId = QStringLiteral("u1"),
        .encryptedName = QStringLiteral("bmFtZQ=="),
        .nameNonce = QStringLiteral("bm9uY2U="),
        .gskVersion = 3,
        .status = TeamStatus::archived,
        .createdAt = at("2025-01-01T00:00:00.000Z"),
        .updatedAt = at("2025-01-02T00:00:00.000Z"),
        .decryptedName = QStringLiteral("Falcons"),
        .pendingRekey = true,
        .leaderboardEnabled = true,
        .ownerlessSince = at("2025-01-03T00:00:00.000Z") });
}

// The role and status differ from what a missing value falls back to in a row (player and
// invited), so a dropped field can't pass unnoticed. displayName is set so that the copy tests
// have something to clear.
TeamMember sampleMember()
{
    return TeamMember({ .id = QStringLiteral("m1"),
        .teamId = QStringLiteral("t1"),
        .userId = QStringLiteral("u2"),
        .role = TeamRole::coach,
        .status = TeamMemberStatus::active,
        .publicKey = QStringLiteral("cGs="),
        .wrappedGsk = QStringLiteral("d2c="),
        .gskWrapNonce = QStringLiteral("bm4="),
        .gskVersion = 2,
        .gskWrapEphemeralKey = QStringLiteral("ZWs="),
        .invitedBy = QStringLiteral("u1"),
        .invitedAt = at("2025-01-01T00:00:00.000Z"),
        .joinedAt = at("2025-01-01T01:00:00.000Z"),
        .displayName = QStringLiteral("Ana") });
}

// Open by construction: one of three uses is spent, revokedAt is unset and expiry is a week after
// creation. createdBy is u1 and both creator token fields are filled, which is what makes
// keepsTokenFor succeed for u1. Removing any of these breaks the invitation rule test.
TeamInvitation sampleInvitation()
{
    return TeamInvitation({ .id = QStringLiteral("i1"),
        .teamId = QStringLiteral("t1"),
        .tokenHash = QStringLiteral("ab"),
        .encryptedGskForInvite = QStringLiteral("ZWc="),
        .gskInviteNonce = QStringLiteral("bm4="),
        .gskVersionAtCreation = 1,
        .role = TeamRole::coach,
        .maxUses = 3,
        .currentUses = 1,
        .createdBy = QStringLiteral("u1"),
        .createdAt = at("2025-01-01T00:00:00.000Z"),
        .expiresAt = at("2025-01-08T00:00:00.000Z"),
        .encryptedTokenForCreator = QStringLiteral("dGs="),
        .creatorTokenNonce = QStringLiteral("dG4=") });
}

// Two folders in a fixed order, the parent f before its child g. Tests address them by position as
// well as by id, so a new folder belongs at the end. Version 7 matters too: JSON doesn't carry it,
// and the JSON test has to put it back by hand.
TeamFolderManifest sampleManifest()
{
    std::vector<TeamFolder> folders;
    TeamFolder::Fields top;
    top.id = QStringLiteral("f");
    top.name = QStringLiteral("Set pieces");
    // The value is above 2147483647, so it doesn't fit a signed 32-bit integer; the JSON test
    // checks that it comes out unchanged.
    top.colorArgb = 0xFF112233;
    top.order = 2;
    top.description = QStringLiteral("d");
    folders.emplace_back(top);
    // Colour, order and description stay unset here, which lets the JSON test see an absent colour
    // written as null.
    TeamFolder::Fields child;
    child.id = QStringLiteral("g");
    child.name = QStringLiteral("Corners");
    child.parentId = QStringLiteral("f");
    folders.emplace_back(child);
    return TeamFolderManifest({ .folders = std::move(folders), .version = 7, .schema = 1 });
}

// GoogleTest builds a new fixture object for each test, so registrations made in one test don't
// reach the next.
class TeamBoxForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        TeamTypeAdapters::registerAdapters(engine);
        TeamFolderTypeAdapters::registerAdapters(engine);
        TeamStrategyTypeAdapters::registerAdapters(engine);
        MemberPositionTypeAdapters::registerAdapters(engine);
        PlanStudyTypeAdapters::registerAdapters(engine);
        ExerciseTypeAdapters::registerAdapters(engine);
    }

    // Builds a stored record from index and value pairs, then decodes it through the adapter
    // registered for typeId. Because the pairs are free-form, a test can leave out an index, add
    // an unknown one or give a value of the wrong kind, none of which encoding a real record could
    // produce. A decoding failure reaches the caller as an exception.
    template<typename T> T read(int typeId, const std::vector<std::pair<int, BoxValue>>& fields)
    {
        return testing::BoxCodec::as<T>(codec.decode(codec.stored(typeId, fields)));
    }

    // Must be declared before the codec: members are initialised in declaration order, and the
    // codec is constructed from this engine. It is also destroyed after the codec for the same
    // reason.
    BoxStore engine;
    testing::BoxCodec codec { engine };
};

// ---- box form ----

// The plan-study step registers only its progress record; the exercise memory is a step of its
// own, and a second run of either registers nothing more.
TEST(TeamTypeAdapterSteps, StudyProgressAndExerciseMemoryAreStepsOfTheirOwn)
{
    // A local engine instead of the fixture's, since the fixture has already registered both steps
    // and the check for an absent exercise adapter would fail.
    BoxStore engine;
    PlanStudyTypeAdapters::registerAdapters(engine);
    EXPECT_TRUE(engine.isAdapterRegistered(TeamTypeIds::planStudyProgress));
    EXPECT_FALSE(engine.isAdapterRegistered(TeamTypeIds::exerciseMemory));
    ExerciseTypeAdapters::registerAdapters(engine);
    EXPECT_TRUE(engine.isAdapterRegistered(TeamTypeIds::exerciseMemory));
    EXPECT_NO_THROW(ExerciseTypeAdapters::registerAdapters(engine));
    EXPECT_NO_THROW(PlanStudyTypeAdapters::registerAdapters(engine));
}

// Fixes the exact stored bytes of each listed value. Data already on disk depends on type ids,
// field indexes and field order, so a failure here means existing boxes would be read differently,
// even if a round trip still succeeds.
TEST_F(TeamBoxForm, GoldenBytes)
{
    // Fields not named in an initialiser keep their defaults, and those are written as well: the
    // team row sets no algorithm, yet its bytes include one. Changing a default in a model
    // therefore changes the expected bytes here.
    const struct {
        const char* name;
        BoxValue value;
        const char* bytes;
    } cases[] = {
        { "role", BoxValue::object(TeamRole::player), "3e 02" },
        { "team status", BoxValue::object(TeamStatus::suspended), "3f 01" },
        { "member status", BoxValue::object(TeamMemberStatus::removed), "41 03" },
        { "team",
            BoxValue::object(Team({ .id = QStringLiteral("t"),
                .encryptedName = QStringLiteral("e"),
                .nameNonce = QStringLiteral("n"),
                .gskVersion = 2,
                .createdAt = oneSecondUtc,
                .updatedAt = oneSecondUtc,
                .leaderboardEnabled = true })),
            "40 0d 00 04 01000000 74 01 00 02 04 01000000 65 03 04 01000000 6e "
            "04 01 0000000000000040 05 04 0b000000 4145532d3235362d47434d 07 3f 00 "
            "08 12 0000000000408f40 01 09 12 0000000000408f40 01 0a 00 0b 03 00 0c 03 01 0d 00" },
        { "member: the ephemeral key at index 14",
            BoxValue::object(TeamMember({ .id = QStringLiteral("m"),
                .teamId = QStringLiteral("t"),
                .userId = QStringLiteral("u"),
                .role = TeamRole::coach,
                .gskWrapEphemeralKey = QStringLiteral("k"),
                .invitedAt = oneSecondUtc })),
            "42 0f 00 04 01000000 6d 01 04 01000000 74 02 04 01000000 75 03 3e 01 04 41 00 "
            "05 00 06 04 06000000 583235353139 07 00 08 00 09 00 0a 00 "
            "0b 12 0000000000408f40 01 0c 00 0d 00 0e 04 01000000 6b" },
        { "invitation",
            BoxValue::object(TeamInvitation({ .id = QStringLiteral("i"),
                .teamId = QStringLiteral("t"),
                .tokenHash = QStringLiteral("h"),
                .createdBy = QStringLiteral("c"),
                .createdAt = oneSecondUtc,
                .expiresAt = oneSecondUtc })),
            "43 0f 00 04 01000000 69 01 04 01000000 74 02 04 01000000 68 03 00 04 00 05 00 "
            "06 3e 02 07 01 000000000000f03f 08 01 0000000000000000 09 04 01000000 63 "
            "0a 12 0000000000408f40 01 0b 12 0000000000408f40 01 0c 00 0d 00 0e 00" },
        { "folder",
            BoxValue::object(TeamFolder({ .id = QStringLiteral("f"),
                .name = QStringLiteral("N"),
                .parentId = QStringLiteral("p"),
                .order = 1 })),
            "51 06 00 04 01000000 66 01 04 01000000 4e 02 00 03 04 01000000 70 "
            "04 01 000000000000f03f 05 04 00000000" },
        { "team play status", BoxValue::object(TeamStrategyStatus::deleted), "45 02" },
        { "team play",
            BoxValue::object(TeamStrategy({ .id = QStringLiteral("s"),
                .teamId = QStringLiteral("t"),
                .wrappedDek = QStringLiteral("w"),
                .dekWrapNonce = QStringLiteral("n"),
                .gskVersion = 2,
                .encryptedData = QStringLiteral("e"),
                .dataNonce = QStringLiteral("d"),
                .contentChecksum = QStringLiteral("c"),
                .sharedAt = oneSecondUtc,
                .folderId = QStringLiteral("f") })),
            "44 0f 00 04 01000000 73 01 04 01000000 74 02 00 03 04 01000000 77 "
            "04 04 01000000 6e 05 01 0000000000000040 06 04 01000000 65 07 04 01000000 64 "
            "08 04 01000000 63 09 00 0a 12 0000000000408f40 01 0b 45 00 0c 00 0d 00 "
            "0e 04 01000000 66" },
        { "member positions",
            BoxValue::object(MemberPositionAssignment({ .teamId = QStringLiteral("t"),
                .userId = QStringLiteral("u"),
                .sport = QStringLiteral("s"),
                .positionCodes = { QStringLiteral("GK") } })),
            "3b 06 00 04 01000000 74 01 04 01000000 75 02 04 01000000 73 "
            "03 09 01000000 02000000 474b 04 00 05 00" },
        { "manifest", BoxValue::object(TeamFolderManifest({ .version = 4 })),
            "52 03 00 0a 00000000 01 01 0000000000001040 02 01 000000000000f03f" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Passing the expected text through hex and back removes the spacing, so the layout of the
        // literals above is free. Comparing text also makes a mismatch readable in the test
        // output.
        EXPECT_EQ(hexOf(codec.encode(c.value)), hexOf(hex(c.bytes)));
        // Decoding the literal, not the bytes just encoded, proves that the reader accepts the
        // pinned form by itself; matching mistakes in writer and reader can't cancel out.
        EXPECT_EQ(codec.decode(hex(c.bytes)), c.value);
    }
}

// Complements the pinned bytes with fuller records, in which optional fields hold values and the
// manifest holds nested folders.
TEST_F(TeamBoxForm, EveryRecordReadsBackEqual)
{
    EXPECT_EQ(codec.roundTrip(sampleTeam()), sampleTeam());
    EXPECT_EQ(codec.roundTrip(sampleMember()), sampleMember());
    EXPECT_EQ(codec.roundTrip(sampleInvitation()), sampleInvitation());
    EXPECT_EQ(codec.roundTrip(sampleManifest()), sampleManifest());
    // The decoded manifest owns newly built folders, so equal hashes show that the hash follows
    // the contents and not the identity of the list.
    EXPECT_EQ(codec.roundTrip(sampleManifest()).hash(), sampleManifest().hash());
}

// Covers records written with fewer fields than the adapters know today. Optional or defaulted
// fields may be missing; the ones listed in each call are mostly those the reader insists on, as
// the broken-record test shows from the other side.
TEST_F(TeamBoxForm, MissingFieldsTakeTheirDefaults)
{
    const BoxValue created = BoxValue::object(oneSecondUtc);
    // Index 6 has no field in a team and 42 is beyond its last one; both must be skipped without
    // disturbing the rest. The version is given as 2.9 and reads as 2, so fractions are cut off,
    // not rounded.
    const Team team = read<Team>(TeamTypeIds::team,
        { { 0, "t" }, { 2, "e" }, { 3, "n" }, { 4, 2.9 }, { 6, "ignored" }, { 8, created },
            { 9, created }, { 42, "x" } });
    EXPECT_EQ(team,
        Team({ .id = QStringLiteral("t"),
            .encryptedName = QStringLiteral("e"),
            .nameNonce = QStringLiteral("n"),
            .gskVersion = 2,
            .createdAt = oneSecondUtc,
            .updatedAt = oneSecondUtc }));

    // A member stored before index 14 existed.
    const TeamMember member = read<TeamMember>(TeamTypeIds::teamMember,
        { { 0, "m" }, { 1, "t" }, { 2, "u" }, { 3, BoxValue::object(TeamRole::player) },
            { 11, created } });
    // Status falls back to invited, but the role at index 3 has no fallback in the box form and
    // has to be supplied above.
    EXPECT_EQ(member.status(), TeamMemberStatus::invited);
    EXPECT_EQ(member.publicKeyAlgorithm(), QStringLiteral("X25519"));
    EXPECT_EQ(member.gskWrapEphemeralKey(), std::nullopt);
    EXPECT_EQ(member.gskVersion(), std::nullopt);

    // Role and maxUses are present with an empty value, while currentUses has no entry at all.
    // Both situations must lead to the default.
    const TeamInvitation invitation = read<TeamInvitation>(TeamTypeIds::teamInvitation,
        { { 0, "i" }, { 1, "t" }, { 2, "h" }, { 6, BoxValue() }, { 7, BoxValue() }, { 9, "c" },
            { 10, created }, { 11, created } });
    EXPECT_EQ(invitation.role(), TeamRole::player);
    EXPECT_EQ(invitation.maxUses(), 1);
    EXPECT_EQ(invitation.currentUses(), 0);

    const TeamFolder folder = read<TeamFolder>(TeamTypeIds::teamFolder, { { 0, "f" }, { 1, "n" } });
    EXPECT_EQ(folder.order(), 0);
    EXPECT_EQ(folder.description(), QString());
    // With no stored fields the result equals the empty manifest, so every manifest field has a
    // default.
    const TeamFolderManifest manifest
        = read<TeamFolderManifest>(TeamTypeIds::teamFolderManifest, {});
    EXPECT_EQ(manifest, TeamFolderManifest::empty());
}

// Lists that were never stored read as empty lists, and counters as zero, so callers needn't tell
// a missing value from an empty one.
TEST_F(TeamBoxForm, StudyRecordsTakeTheirDefaults)
{
    const PlanStudyProgress progress = read<PlanStudyProgress>(
        TeamTypeIds::planStudyProgress, { { 0, "p" }, { 1, "t" }, { 3, 4.8 } });
    EXPECT_TRUE(progress.completedStrategyIds().isEmpty());
    EXPECT_TRUE(progress.seenSteps().isEmpty());
    EXPECT_TRUE(progress.checkedItems().isEmpty());
    // 4.8 was stored and is cut to 4.
    EXPECT_EQ(progress.totalItems(), 4);
    const ExerciseMemory memory = read<ExerciseMemory>(
        TeamTypeIds::exerciseMemory, { { 0, "p" }, { 1, "t" }, { 2, "i" }, { 3, "k" } });
    EXPECT_EQ(memory.box(), 0);
    EXPECT_EQ(memory.answered(), 0);
    EXPECT_EQ(memory.right(), 0);
    // The key joins plan, item and kind with a bar. The team is not part of it, so two memories
    // that differ only in team share the same key.
    EXPECT_EQ(memory.key(), QStringLiteral("p|i|k"));
    const PlanStudyProgress full({ .planId = QStringLiteral("p"),
        .teamId = QStringLiteral("t"),
        .completedStrategyIds = { QStringLiteral("a") },
        .totalItems = 2,
        .completedAt = oneSecondUtc,
        .seenSteps = { QStringLiteral("s") },
        .checkedItems = { QStringLiteral("a") } });
    EXPECT_EQ(codec.roundTrip(full), full);
    // memory stays as it was read; copyWith returns a new value with only the named fields
    // replaced.
    const ExerciseMemory answered = memory.copyWith({ .box = 2,
        .dueAt = oneSecondUtc,
        .lastOutcome = QStringLiteral("right"),
        .answered = 3,
        .right = 2 });
    EXPECT_EQ(codec.roundTrip(answered), answered);
    // Every field may be replaced, the keys too: another plan's, team's, item's or kind's memory.
    const ExerciseMemory moved = answered.copyWith({ .planId = QStringLiteral("p2"),
        .teamId = QStringLiteral("t2"),
        .itemKey = QStringLiteral("i2"),
        .kind = QStringLiteral("k2") });
    EXPECT_EQ(moved.key(), QStringLiteral("p2|i2|k2"));
    EXPECT_EQ(moved.teamId(), QStringLiteral("t2"));
    // Putting the four identifying fields back must give the earlier value again, which proves
    // that box, due time, outcome and counters survived both copies.
    EXPECT_EQ(moved.copyWith({ .planId = QStringLiteral("p"),
                  .teamId = QStringLiteral("t"),
                  .itemKey = QStringLiteral("i"),
                  .kind = QStringLiteral("k") }),
        answered);
    // Lists left empty are stored as empty lists, not as nulls, so the reader's default for a
    // missing list is needed only for records that lack the field.
    EXPECT_EQ(hexOf(codec.encode(BoxValue::object(PlanStudyProgress(
                  { .planId = QStringLiteral("p"), .teamId = QStringLiteral("t") })))),
        hexOf(hex("3d 08 00 04 01000000 70 01 04 01000000 74 02 09 00000000 03 00 04 00 05 00 "
                  "06 09 00000000 07 09 00000000")));
}

// A value number this build doesn't know must not make the whole record unreadable.
TEST_F(TeamBoxForm, UnknownEnumerationBytesReadAsTheFirstValue)
{
    EXPECT_EQ(*codec.decode(hex("3e 07")).objectAs<TeamRole>(), TeamRole::owner);
    EXPECT_EQ(*codec.decode(hex("3f 09")).objectAs<TeamStatus>(), TeamStatus::active);
    // Removed is stored as 3, the highest known member status, so 4 is the first number past the
    // end. The play status below is tested at the same edge: deleted is 2 and 3 is unknown.
    EXPECT_EQ(*codec.decode(hex("41 04")).objectAs<TeamMemberStatus>(), TeamMemberStatus::invited);
    EXPECT_EQ(
        *codec.decode(hex("45 03")).objectAs<TeamStrategyStatus>(), TeamStrategyStatus::active);
    const BoxValue shared = BoxValue::object(oneSecondUtc);
    // Status, strategy and folder are left out. The missing status gives active, the same answer
    // as an unknown number, and 3.7 is cut to 3.
    const TeamStrategy play = read<TeamStrategy>(TeamTypeIds::teamStrategy,
        { { 0, "s" }, { 1, "t" }, { 3, "w" }, { 4, "n" }, { 5, 3.7 }, { 6, "e" }, { 7, "d" },
            { 8, "c" }, { 10, shared } });
    EXPECT_EQ(play.status(), TeamStrategyStatus::active);
    EXPECT_EQ(play.gskVersion(), 3);
    EXPECT_EQ(play.folderId(), std::nullopt);
}

// The counterpart of the defaults test: a required field that is missing, or a field of the wrong
// kind, has to throw instead of yielding a half-filled record.
TEST_F(TeamBoxForm, BrokenRecordsFail)
{
    const BoxValue created = BoxValue::object(oneSecondUtc);
    // Each record is broken in one respect. The text version "1" fails although it looks numeric,
    // because the box reader doesn't parse numbers out of text; a list of texts is likewise no
    // list of folders.
    const struct {
        const char* name;
        int typeId;
        std::vector<std::pair<int, BoxValue>> fields;
    } cases[] = {
        { "team without a nonce", TeamTypeIds::team,
            { { 0, "t" }, { 2, "e" }, { 4, 1 }, { 8, created }, { 9, created } } },
        { "team with a text version", TeamTypeIds::team,
            { { 0, "t" }, { 2, "e" }, { 3, "n" }, { 4, "1" }, { 8, created }, { 9, created } } },
        { "member without a role", TeamTypeIds::teamMember,
            { { 0, "m" }, { 1, "t" }, { 2, "u" }, { 11, created } } },
        { "invitation without expiry", TeamTypeIds::teamInvitation,
            { { 0, "i" }, { 1, "t" }, { 2, "h" }, { 9, "c" }, { 10, created } } },
        { "folder without a name", TeamTypeIds::teamFolder, { { 0, "f" } } },
        { "positions without codes", TeamTypeIds::memberPositionAssignment,
            { { 0, "t" }, { 1, "u" }, { 2, "s" } } },
        { "manifest holding texts", TeamTypeIds::teamFolderManifest,
            { { 0, BoxValue::stringList({ QStringLiteral("x") }) } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the failure is required, not a particular exception type, as the cause differs from
        // case to case.
        EXPECT_ANY_THROW(codec.decode(codec.stored(c.typeId, c.fields)));
    }
    // Bytes that end early.
    const QByteArray whole = codec.encode(BoxValue::object(sampleTeam()));
    // The sample sets ownerlessSince, the last field written, so dropping three bytes cuts through
    // that time and leaves the field count intact.
    EXPECT_ANY_THROW(codec.decode(whole.left(whole.size() - 3)));
}

TEST_F(TeamBoxForm, RegistrationRunsAgainAndRegistersNothingNew)
{
    // Encoded before the second registration, so the comparison shows that repeating it changes
    // neither the adapters in use nor their output.
    const QByteArray first = codec.encode(BoxValue::object(sampleMember()));
    TeamTypeAdapters::registerAdapters(engine);
    TeamFolderTypeAdapters::registerAdapters(engine);
    EXPECT_EQ(codec.encode(BoxValue::object(sampleMember())), first);
}

// ---- rows ----

TEST(TeamRows, TeamRowsReadWithTheirFallbacks)
{
    // The smallest row that still reads, plus two odd values: a null owner and a number where a
    // time is expected. Every case below is derived from it, so it must stay valid by itself.
    const Json row = parse(R"({"id":"t","owner_id":null,"encrypted_name":"\\x6147",
        "name_nonce":"bm9uY2U=","gsk_version":2,"created_at":"2025-01-01T00:00:00Z",
        "updated_at":"2025-01-02T00:00:00Z","ownerless_since":5})");
    const Team team = Team::fromSupabase(row);
    EXPECT_EQ(team.ownerId(), std::nullopt);
    // The column arrives as text with a \x prefix and hex digits. The pairs 61 and 47 are the
    // characters a and G, and that text is the result; it is not encoded a second time.
    EXPECT_EQ(team.encryptedName(), QStringLiteral("aG"));
    EXPECT_EQ(team.gskAlgorithm(), QStringLiteral("AES-256-GCM"));
    EXPECT_EQ(team.status(), TeamStatus::active);
    EXPECT_FALSE(team.pendingRekey());
    EXPECT_FALSE(team.leaderboardEnabled());
    // The row holds the number 5 here. This optional time ignores a value that isn't text, whereas
    // an unparsable created_at makes the row fail.
    EXPECT_EQ(team.ownerlessSince(), std::nullopt);
    EXPECT_EQ(team.decryptedName(), std::nullopt);
    // decryptedName takes part in equality, so a team with its name revealed differs from the same
    // team fresh from a row.
    EXPECT_NE(team, team.copyWith({ .decryptedName = QStringLiteral("Falcons") }));

    // The value is JSON source text, which is why strings carry their own quotes: "5" becomes a
    // number and "null" a JSON null. A null pointer is different again, as it takes the key away.
    const struct {
        const char* name;
        const char* key;
        const char* value; // null: removed
        bool fails;
    } cases[] = {
        { "unknown status", "status", R"("deleted")", false },
        { "archived", "status", R"("archived")", false },
        { "text ownerless time", "ownerless_since", R"("2025-02-01T00:00:00Z")", false },
        { "no id", "id", nullptr, true },
        { "numeric id", "id", "5", true },
        { "null name", "encrypted_name", "null", true },
        { "no nonce", "name_nonce", nullptr, true },
        { "text version", "gsk_version", R"("2")", true },
        { "bad time", "created_at", R"("yesterday")", true },
        { "odd hex", "encrypted_name", R"("\\x614")", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // row is const and each case starts from it, so changes don't pile up from one case to the
        // next.
        const Json changed = testing::changed(row, { c.key, c.value });
        if (c.fails) {
            EXPECT_ANY_THROW(Team::fromSupabase(changed));
            continue;
        }
        EXPECT_NO_THROW(Team::fromSupabase(changed));
    }
    // The loop above only shows that an unknown status is accepted; this shows what it turns into.
    EXPECT_EQ(Team::fromSupabase(testing::changed(row, { "status", R"("deleted")" })).status(),
        TeamStatus::active);
    EXPECT_EQ(Team::fromSupabase(testing::changed(row, { "status", R"("archived")" })).status(),
        TeamStatus::archived);
    EXPECT_EQ(Team::fromSupabase(
                  testing::changed(row, { "ownerless_since", R"("2025-02-01T00:00:00Z")" }))
                  .ownerlessSince(),
        at("2025-02-01T00:00:00Z"));
    // A null in a required encrypted column is reported as ArgumentError in particular, so the
    // exception type is part of what callers can rely on.
    EXPECT_THROW(
        Team::fromSupabase(testing::changed(row, { "encrypted_name", "null" })), ArgumentError);
}

TEST(TeamRows, MemberRowsReadWithTheirFallbacks)
{
    // Role holds a word the model doesn't know, and status and invited_at are absent, so one read
    // exercises several fallbacks.
    const Json row = parse(R"({"id":"m","team_id":"t","user_id":"u","role":"admin",
        "public_key":"\\x6147","wrapped_gsk":null,"gsk_version":null,"joined_at":null})");
    // Taken before the read because a missing invited_at becomes the current time. The exact
    // moment can't be known, so the check below only asks that it isn't earlier than this.
    const DateTime before = DateTime::now();
    const TeamMember member = TeamMember::fromSupabase(row);
    EXPECT_EQ(member.role(), TeamRole::player);
    EXPECT_EQ(member.status(), TeamMemberStatus::invited);
    EXPECT_EQ(member.publicKey(), QStringLiteral("aG"));
    EXPECT_EQ(member.publicKeyAlgorithm(), QStringLiteral("X25519"));
    EXPECT_EQ(member.wrappedGsk(), std::nullopt);
    EXPECT_EQ(member.gskVersion(), std::nullopt);
    EXPECT_EQ(member.gskWrapEphemeralKey(), std::nullopt);
    EXPECT_GE(member.invitedAt().microsecondsSinceEpoch, before.microsecondsSinceEpoch);
    EXPECT_EQ(member.displayName(), std::nullopt);

    // Role names match by exact spelling: "owner" is recognised, while "Owner" falls back to
    // player just like null.
    const struct {
        const char* role;
        TeamRole expected;
    } roles[] = { { R"("owner")", TeamRole::owner }, { R"("coach")", TeamRole::coach },
        { R"("player")", TeamRole::player }, { "null", TeamRole::player },
        { R"("Owner")", TeamRole::player } };
    for (const auto& r : roles) {
        SCOPED_TRACE(r.role);
        EXPECT_EQ(
            TeamMember::fromSupabase(testing::changed(row, { "role", r.role })).role(), r.expected);
    }
    EXPECT_EQ(
        TeamMember::fromSupabase(testing::changed(row, { "status", R"("removed")" })).status(),
        TeamMemberStatus::removed);
    EXPECT_EQ(TeamMember::fromSupabase(testing::changed(row, { "status", R"("gone")" })).status(),
        TeamMemberStatus::invited);
    // The three ids have no fallback; without one of them the row is refused.
    for (const char* key : { "id", "team_id", "user_id" }) {
        SCOPED_TRACE(key);
        EXPECT_ANY_THROW(TeamMember::fromSupabase(testing::changed(row, { key, nullptr })));
    }
    // A bare number is neither of the accepted forms of an encoded column. The next check
    // separates a missing invited_at, which is filled in, from an unreadable one, which fails.
    EXPECT_ANY_THROW(TeamMember::fromSupabase(testing::changed(row, { "public_key", "7" })));
    EXPECT_ANY_THROW(TeamMember::fromSupabase(testing::changed(row, { "invited_at", R"("x")" })));
}

TEST(TeamRows, InvitationRowsReadWithTheirFallbacks)
{
    // Role and both use counters are absent, so they take player, 1 and 0: an invitation that
    // doesn't say otherwise admits one person, as a player.
    const Json row = parse(R"({"id":"i","team_id":"t","token_hash":"h","created_by":"c",
        "created_at":"2025-01-01T00:00:00Z","expires_at":"2025-01-08T00:00:00Z",
        "encrypted_gsk_for_invite":"\\x6147","revoked_at":null})");
    const TeamInvitation invitation = TeamInvitation::fromSupabase(row);
    EXPECT_EQ(invitation.role(), TeamRole::player);
    EXPECT_EQ(invitation.maxUses(), 1);
    EXPECT_EQ(invitation.currentUses(), 0);
    EXPECT_EQ(invitation.encryptedGskForInvite(), QStringLiteral("aG"));
    EXPECT_EQ(invitation.gskInviteNonce(), std::nullopt);
    EXPECT_EQ(invitation.revokedAt(), std::nullopt);
    // Leaves out one key at a time; the other keys are intact, so a failure can only come from the
    // key named in the trace.
    for (const char* key :
        { "id", "team_id", "token_hash", "created_by", "created_at", "expires_at" }) {
        SCOPED_TRACE(key);
        EXPECT_ANY_THROW(TeamInvitation::fromSupabase(testing::changed(row, { key, nullptr })));
    }
}

TEST(TeamRows, TeamPlayRowsReadWithTheirFallbacks)
{
    // The encrypted columns come in three shapes on purpose: hex text, an array of byte values and
    // plain text. data_size_bytes is a column the model has no field for and must be ignored.
    const Json row = parse(R"({"id":"s","team_id":"t","strategy_id":null,"wrapped_dek":"\\x6147",
        "dek_wrap_nonce":[104,105],"gsk_version":2,"encrypted_data":"ZW5j","data_nonce":"bm9u",
        "content_checksum":"ab","shared_by":"u","shared_at":"2025-01-01T00:00:00Z",
        "updated_at":null,"data_size_bytes":12})");
    const TeamStrategy play = TeamStrategy::fromSupabase(row);
    EXPECT_EQ(play.wrappedDek(), QStringLiteral("aG"));
    // An array of bytes is turned into Base64: 104 and 105 become "aGk=". Hex text, by contrast,
    // is unpacked to the text it contains, and plain text passes through as it is.
    EXPECT_EQ(play.dekWrapNonce(), QStringLiteral("aGk="));
    EXPECT_EQ(play.encryptedData(), QStringLiteral("ZW5j"));
    EXPECT_EQ(play.strategyId(), std::nullopt);
    EXPECT_EQ(play.updatedAt(), std::nullopt);
    EXPECT_EQ(play.status(), TeamStrategyStatus::active);
    EXPECT_EQ(
        TeamStrategy::fromSupabase(testing::changed(row, { "status", R"("archived")" })).status(),
        TeamStrategyStatus::archived);
    EXPECT_EQ(TeamStrategy::fromSupabase(testing::changed(row, { "status", R"("gone")" })).status(),
        TeamStrategyStatus::active);
    for (const char* key : { "id", "team_id", "content_checksum", "shared_at", "gsk_version",
             "wrapped_dek", "data_nonce" }) {
        SCOPED_TRACE(key);
        EXPECT_ANY_THROW(TeamStrategy::fromSupabase(testing::changed(row, { key, nullptr })));
    }
    // Rows are stricter than the box form here: 2.5 is refused, while a stored 3.7 is cut to 3.
    EXPECT_ANY_THROW(TeamStrategy::fromSupabase(testing::changed(row, { "gsk_version", "2.5" })));
    EXPECT_THROW(TeamStrategy::fromSupabase(testing::changed(row, { "encrypted_data", "null" })),
        ArgumentError);
    // The JSON map uses camel-case keys, unlike the snake-case columns read above, so its output
    // can't be fed back to fromSupabase.
    expectKeys(play.toJson(),
        { "id", "teamId", "strategyId", "wrappedDek", "dekWrapNonce", "gskVersion", "encryptedData",
            "dataNonce", "contentChecksum", "sharedBy", "sharedAt", "status", "updatedAt",
            "updatedBy", "folderId" });
    EXPECT_TRUE(play.toString().startsWith(QStringLiteral("TeamStrategy(id: s, teamId: t, ")));
    EXPECT_TRUE(play.toString().endsWith(QStringLiteral(", folderId: null)")));
    EXPECT_EQ(play.copyWith({ .folderId = QStringLiteral("f") }).folderId(), QStringLiteral("f"));
}

TEST(TeamInvitations, OpenAndKeptToken)
{
    // Both token fields and the remaining uses come from the sample, so every check below begins
    // with an invitation that is open and keeps its token.
    const TeamInvitation open = sampleInvitation();
    const DateTime expiry = open.expiresAt();
    // One microsecond, the smallest step DateTime holds, before expiry. Together with the check at
    // expiry itself it fixes the limit as exclusive: at the exact expiry time the invitation is
    // already closed.
    const DateTime justBefore { expiry.microsecondsSinceEpoch - 1, true };
    EXPECT_TRUE(open.isOpenAt(justBefore));
    EXPECT_FALSE(open.isOpenAt(expiry));
    // Rebuilds the invitation with one change applied. change receives the fields by reference
    // before the record is constructed. Fields not copied here, such as role, fall back to their
    // defaults, so a rule that depends on another field needs it added to this list.
    auto with = [&open](auto change) {
        TeamInvitation::Fields f { .id = open.id(),
            .teamId = open.teamId(),
            .tokenHash = open.tokenHash(),
            .maxUses = open.maxUses(),
            .currentUses = open.currentUses(),
            .createdBy = open.createdBy(),
            .createdAt = open.createdAt(),
            .expiresAt = open.expiresAt(),
            .encryptedTokenForCreator = open.encryptedTokenForCreator(),
            .creatorTokenNonce = open.creatorTokenNonce() };
        change(f);
        return TeamInvitation(f);
    };
    // Three uses out of three close the invitation even though it hasn't expired.
    EXPECT_FALSE(with([](auto& f) { f.currentUses = f.maxUses; }).isOpenAt(justBefore));
    // Revocation and the question share the same instant, so a revoked invitation is closed from
    // that moment on, not only afterwards.
    EXPECT_FALSE(with([](auto& f) {
        f.revokedAt = DateTime { 0, true };
    }).isOpenAt(DateTime { 0, true }));

    EXPECT_TRUE(open.keepsTokenFor(QStringLiteral("u1")));
    EXPECT_FALSE(open.keepsTokenFor(QStringLiteral("u2")));
    // Token and nonce are needed together; with either one missing, even the creator gets false.
    EXPECT_FALSE(
        with([](auto& f) { f.creatorTokenNonce.reset(); }).keepsTokenFor(QStringLiteral("u1")));
    EXPECT_FALSE(with([](auto& f) {
        f.encryptedTokenForCreator.reset();
    }).keepsTokenFor(QStringLiteral("u1")));
}

// ---- JSON, text and values ----

TEST(TeamRecords, JsonMapsWriteEveryKeyInOrder)
{
    // decryptedName is set in the sample but has no key in the list, so the plain team name stays
    // out of the JSON map. displayName of a member, in contrast, is written.
    const Json team = sampleTeam().toJson();
    expectKeys(team,
        { "id", "ownerId", "encryptedName", "nameNonce", "gskVersion", "gskAlgorithm", "status",
            "createdAt", "updatedAt", "pendingRekey", "leaderboardEnabled", "ownerlessSince" });
    EXPECT_EQ(team["status"], "archived");
    expectKeys(sampleMember().toJson(),
        { "id", "teamId", "userId", "role", "status", "publicKey", "publicKeyAlgorithm",
            "wrappedGsk", "gskWrapNonce", "gskVersion", "gskWrapEphemeralKey", "invitedBy",
            "invitedAt", "joinedAt", "displayName" });
    EXPECT_EQ(sampleMember().toJson()["role"], "coach");
    const Json invitation = sampleInvitation().toJson();
    expectKeys(invitation,
        { "id", "teamId", "tokenHash", "encryptedGskForInvite", "gskInviteNonce",
            "gskVersionAtCreation", "role", "maxUses", "currentUses", "createdBy", "createdAt",
            "expiresAt", "revokedAt", "encryptedTokenForCreator", "creatorTokenNonce" });
    // An unset optional keeps its key with a null value, so the set of keys is the same for every
    // record.
    EXPECT_TRUE(invitation["revokedAt"].is_null());
}

TEST(TeamRecords, TextFormsEqualityAndLabels)
{
    // Text forms qualify enumeration values with their type, as in TeamStatus.archived, whereas
    // JSON writes the bare word archived.
    EXPECT_TRUE(sampleTeam().toString().startsWith(QStringLiteral("Team(id: t1, ownerId: u1,")));
    EXPECT_TRUE(sampleTeam().toString().contains(QStringLiteral("status: TeamStatus.archived")));
    EXPECT_TRUE(sampleMember().toString().contains(QStringLiteral("role: TeamRole.coach")));
    EXPECT_EQ(sampleMember(), sampleMember());
    EXPECT_EQ(sampleMember().hash(), sampleMember().hash());
    // Naming a field with nullopt clears it, and leaving it out keeps the old value, as the empty
    // patch on the team below shows. copyWith has to tell these two apart.
    EXPECT_NE(sampleMember(), sampleMember().copyWith({ .displayName = std::nullopt }));
    EXPECT_EQ(sampleMember().copyWith({ .displayName = std::nullopt }).displayName(), std::nullopt);
    EXPECT_EQ(sampleTeam().copyWith({}).decryptedName(), QStringLiteral("Falcons"));
    EXPECT_EQ(displayName(TeamRole::owner), QStringLiteral("Owner"));
    EXPECT_EQ(displayName(TeamRole::coach), QStringLiteral("Coach"));
    EXPECT_EQ(displayName(TeamRole::player), QStringLiteral("Player"));
}

// ---- study standing ----

TEST(PlanStudy, StandingOverThePlansItems)
{
    // The plan's items are handed in by the caller; progress only records which ids were completed
    // or checked.
    const QStringList ab { QStringLiteral("a"), QStringLiteral("b") };
    const DateTime done = DateTime::fromMillisecondsSinceEpoch(5, true);
    // The expected values read as items done, stage and items in total. Stage follows from both
    // lists and completedAt: with everything done, no checks and no completedAt give toCheck,
    // while completedAt alone gives finished. One check out of two leads back to toCheck even with
    // completedAt set, and checking both finishes without it. In "one twice", the repeated a
    // counts once and x is ignored because the plan doesn't contain it, hence 1 of 1.
    const struct {
        const char* name;
        PlanStudyProgress::Fields progress;
        QStringList items;
        StudyStanding expected;
    } cases[] = {
        { "no items", {}, {}, { 0, StudyStage::toStudy, 0 } },
        { "nothing done", {}, ab, { 0, StudyStage::toStudy, 2 } },
        { "one twice", { .completedStrategyIds = { QStringLiteral("a"), QStringLiteral("x") } },
            { QStringLiteral("a"), QStringLiteral("a") }, { 1, StudyStage::toCheck, 1 } },
        { "half", { .completedStrategyIds = { QStringLiteral("a") } }, ab,
            { 1, StudyStage::inProgress, 2 } },
        { "all done, none checked, finished once",
            { .completedStrategyIds = ab, .completedAt = done }, ab,
            { 2, StudyStage::finished, 2 } },
        { "all done, none checked", { .completedStrategyIds = ab }, ab,
            { 2, StudyStage::toCheck, 2 } },
        { "all done, one checked",
            { .completedStrategyIds = ab,
                .completedAt = done,
                .checkedItems = { QStringLiteral("a") } },
            ab, { 2, StudyStage::toCheck, 2 } },
        { "all done, all checked", { .completedStrategyIds = ab, .checkedItems = ab }, ab,
            { 2, StudyStage::finished, 2 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlanStudyProgress(c.progress).standingOver(c.items), c.expected);
    }
    // Returns the given items that aren't checked: of a and b, with b checked, a remains.
    EXPECT_EQ(PlanStudyProgress({ .checkedItems = { QStringLiteral("b") } }).unsettled(ab),
        QStringList { QStringLiteral("a") });
}

// ---- folder manifest ----

TEST(TeamFolderManifests, JsonForm)
{
    // version isn't among the JSON keys, so reading back gives 0 and the caller has to supply the
    // real one, as the copy with 7 does before the comparison.
    const Json json = sampleManifest().toJson();
    expectKeys(json, { "folders", "schema" });
    expectKeys(
        json["folders"][1], { "id", "name", "colorArgb", "parentId", "order", "description" });
    EXPECT_TRUE(json["folders"][1]["colorArgb"].is_null());
    EXPECT_EQ(json["folders"][0]["colorArgb"], 0xFF112233);
    const TeamFolderManifest back = TeamFolderManifest::fromJson(json);
    EXPECT_EQ(back.version(), 0);
    EXPECT_EQ(back.copyWith({ .version = 7 }), sampleManifest());

    // An empty object and a null folder list are both acceptable; only a value of the wrong kind,
    // such as an object in place of the list, is refused in the loop below.
    EXPECT_EQ(TeamFolderManifest::fromJson(parse("{}")), TeamFolderManifest::empty());
    EXPECT_EQ(TeamFolderManifest::fromJson(parse(R"({"schema":2,"folders":null})")).schema(), 2);
    // Numbers with fractions are cut here too: order 2.9 gives 2 and colour 1.5 gives 1.
    const TeamFolder folder
        = TeamFolder::fromJson(parse(R"({"id":"a","name":"n","order":2.9,"colorArgb":1.5})"));
    EXPECT_EQ(folder.order(), 2);
    EXPECT_EQ(folder.colorArgb(), 1);
    EXPECT_EQ(TeamFolder::fromJson(parse(R"({"id":"a","name":"n","order":null})")).order(), 0);
    // One faulty folder makes the whole manifest fail; it isn't dropped while the others are kept.
    for (const char* broken : { R"({"folders":[{"name":"n"}]})", R"({"folders":[{"id":"a"}]})",
             R"({"folders":[5]})", R"({"folders":{}})", R"({"folders":[{"id":"a","name":3}]})" }) {
        SCOPED_TRACE(broken);
        EXPECT_ANY_THROW(TeamFolderManifest::fromJson(parse(broken)));
    }
}

TEST(TeamFolderManifests, EqualityKeepsOrderAndVersion)
{
    const TeamFolderManifest m = sampleManifest();
    // Same folders, opposite order. Position is part of a manifest's value, so this must compare
    // unequal.
    std::vector<TeamFolder> reversed(m.folders().rbegin(), m.folders().rend());
    EXPECT_NE(m.copyWith({ .folders = reversed }), m);
    EXPECT_NE(m.copyWith({ .version = 8 }), m);
    // byId returns an optional. Using it directly is fine for g, which the sample contains; an
    // unknown id gives nullopt.
    EXPECT_EQ(m.byId(QStringLiteral("g"))->name(), QStringLiteral("Corners"));
    EXPECT_EQ(m.byId(QStringLiteral("x")), std::nullopt);
}

// Only an id of exactly 32 hex digits is rewritten, to lower case with dashes after 8, 12, 16 and
// 20 digits. With 31 or 33 digits, or with a G among them, it stays untouched. An id that already
// has dashes is also left alone, capitals included.
TEST(TeamFolderManifests, Canonicalised)
{
    const struct {
        const char* id;
        const char* expected;
    } cases[] = {
        { "0123456789ABCDEF0123456789ABCDEF", "01234567-89ab-cdef-0123-456789abcdef" },
        { "0123456789ABCDEF0123456789ABCDE", "0123456789ABCDEF0123456789ABCDE" },
        { "0123456789ABCDEF0123456789ABCDEF0", "0123456789ABCDEF0123456789ABCDEF0" },
        { "0123456789ABCDEF0123456789ABCDEG", "0123456789ABCDEF0123456789ABCDEG" },
        { "01234567-89AB-CDEF-0123-456789ABCDEF", "01234567-89AB-CDEF-0123-456789ABCDEF" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // The tested id serves as both id and parentId, because the two must be rewritten alike or
        // a child would lose its parent. The second folder has no parent and must not gain one.
        const TeamFolderManifest m(
            { .folders = std::vector<TeamFolder> { TeamFolder({ .id = QLatin1String(c.id),
                                                       .name = QStringLiteral("n"),
                                                       .parentId = QLatin1String(c.id) }),
                  TeamFolder({ .id = QStringLiteral("top"), .name = QStringLiteral("t") }) },
                .version = 3 });
        const TeamFolderManifest canonical = m.canonicalised();
        EXPECT_EQ(canonical.folders()[0].id(), QLatin1String(c.expected));
        EXPECT_EQ(canonical.folders()[0].parentId(), QLatin1String(c.expected));
        EXPECT_EQ(canonical.folders()[1].parentId(), std::nullopt);
        EXPECT_EQ(canonical.version(), 3);
        // When nothing needs rewriting, the result shares the original's folder list instead of
        // copying it, which comparing addresses reveals. The string_view wrappers are needed
        // because comparing two char pointers would compare addresses and not text.
        EXPECT_EQ(&canonical.folders() == &m.folders(),
            std::string_view(c.id) == std::string_view(c.expected));
    }
}

} // namespace
} // namespace velmora
