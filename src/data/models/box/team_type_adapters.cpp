/*
 * Reads and writes the team records in their box form and registers their adapters in groups. Each
 * record adapter has two halves: readObject takes the numbered fields through Fields and builds
 * the record from them by index, and writeObject lists the same indexes with the record's current
 * values. The halves have to agree on index and type, so a change to one needs the same change in
 * the other. An enumeration is stored as an object with its own adapter, so each group also
 * registers the enumerations its records hold.
 */
#include "data/models/box/team_type_adapters.h"

#include "data/models/box/internal/record_fields.h"

#include "data/models/team/member_position_models.h"
#include "data/models/team/plan_study_models.h"
#include "data/models/team/team_comment_models.h"
#include "data/models/team/team_folder_models.h"
#include "data/models/team/team_models.h"
#include "data/models/team/team_strategy_models.h"

#include "box_store/binary/binary_writer.h"
#include "box_store/box_store.h"

#include <memory>

namespace velmora {

using box_store::BinaryWriter;
using box_store::BoxValue;
using box_store::TypeAdapter;

using namespace box_form;

namespace {

// The choice of getter decides which older records still load. A plain getter such as text or date
// needs its field, while an Or getter supplies a fallback, so a field added later needs a getter
// that copes with its absence. Here a missing field 5 reads as AES-256-GCM and a missing field 7
// as active.
class TeamAdapter : public NamedRecordAdapter<Team> {
public:
    TeamAdapter()
        : NamedRecordAdapter(TeamTypeIds::team, "TeamAdapter")
    {
    }
    Team readObject(BinaryReader& reader) const override
    {
        Fields f(reader);
        // Indexes jump from 5 to 7, as in writeObject. Closing the gap would shift the later
        // fields, and createdAt would then find an old record's status at 7.
        return Team({
            .id = f.text(0),
            .ownerId = f.optionalText(1),
            .encryptedName = f.text(2),
            .nameNonce = f.text(3),
            .gskVersion = f.integer(4),
            .gskAlgorithm = f.textOr(5, QStringLiteral("AES-256-GCM")),
            .status = f.objectOr(7, TeamStatus::active, "a team status"),
            .createdAt = f.date(8),
            .updatedAt = f.date(9),
            .decryptedName = f.optionalText(10),
            .pendingRekey = f.boolOr(11),
            .leaderboardEnabled = f.boolOr(12),
            .ownerlessSince = f.optionalDate(13),
        });
    }
    // Optional values go through text or date to become a BoxValue; plain strings, integers and
    // flags convert directly. The record's current values are written, so a fallback taken on
    // reading becomes a stored value at the next save.
    void writeObject(BinaryWriter& writer, const Team& v) const override
    {
        // Index 6 is not used by the team record.
        writeFields(writer,
            { { 0, v.id() }, { 1, text(v.ownerId()) }, { 2, v.encryptedName() },
                { 3, v.nameNonce() }, { 4, v.gskVersion() }, { 5, v.gskAlgorithm() },
                { 7, BoxValue::object(v.status()) }, { 8, date(v.createdAt()) },
                { 9, date(v.updatedAt()) }, { 10, text(v.decryptedName()) },
                { 11, v.pendingRekey() }, { 12, v.leaderboardEnabled() },
                { 13, date(v.ownerlessSince()) } });
    }
};

// The role has no fallback, so field 3 must be stored, whereas a missing status reads as invited
// and a missing key algorithm as X25519.
class TeamMemberAdapter : public NamedRecordAdapter<TeamMember> {
public:
    TeamMemberAdapter()
        : NamedRecordAdapter(TeamTypeIds::teamMember, "TeamMemberAdapter")
    {
    }
    TeamMember readObject(BinaryReader& reader) const override
    {
        Fields f(reader);
        // Designated initialisers must follow the order in which the members are declared, which
        // is why field 14 is read between 9 and 10. Fields are found by index, so the order of the
        // getters does not matter.
        return TeamMember({
            .id = f.text(0),
            .teamId = f.text(1),
            .userId = f.text(2),
            .role = f.object<TeamRole>(3, "a team role"),
            .status = f.objectOr(4, TeamMemberStatus::invited, "a member status"),
            .publicKey = f.optionalText(5),
            .publicKeyAlgorithm = f.textOr(6, QStringLiteral("X25519")),
            .wrappedGsk = f.optionalText(7),
            .gskWrapNonce = f.optionalText(8),
            .gskVersion = f.optionalInteger(9),
            .gskWrapEphemeralKey = f.optionalText(14),
            .invitedBy = f.optionalText(10),
            .invitedAt = f.date(11),
            .joinedAt = f.optionalDate(12),
            .displayName = f.optionalText(13),
        });
    }
    // A further field would take index 15. Reusing a lower one would hand the old value in stored
    // records to the new field.
    void writeObject(BinaryWriter& writer, const TeamMember& v) const override
    {
        // The ephemeral key came last; stored indexes are never renumbered.
        writeFields(writer,
            { { 0, v.id() }, { 1, v.teamId() }, { 2, v.userId() },
                { 3, BoxValue::object(v.role()) }, { 4, BoxValue::object(v.status()) },
                { 5, text(v.publicKey()) }, { 6, v.publicKeyAlgorithm() },
                { 7, text(v.wrappedGsk()) }, { 8, text(v.gskWrapNonce()) },
                { 9, integer(v.gskVersion()) }, { 10, text(v.invitedBy()) },
                { 11, date(v.invitedAt()) }, { 12, date(v.joinedAt()) },
                { 13, text(v.displayName()) }, { 14, text(v.gskWrapEphemeralKey()) } });
    }
};

// Fields 3 and 4, and fields 13 and 14, hold an encrypted text and its nonce. Each half is
// optional and read on its own, so code that uses a pair has to look at both.
class TeamInvitationAdapter : public NamedRecordAdapter<TeamInvitation> {
public:
    TeamInvitationAdapter()
        : NamedRecordAdapter(TeamTypeIds::teamInvitation, "TeamInvitationAdapter")
    {
    }
    TeamInvitation readObject(BinaryReader& reader) const override
    {
        Fields f(reader);
        // Without fields 7 and 8 an invitation reads as 0 of 1 uses taken. The expiry date is
        // required, while the revocation date may be empty. Unlike a member's, a missing role has
        // a fallback, player.
        return TeamInvitation({
            .id = f.text(0),
            .teamId = f.text(1),
            .tokenHash = f.text(2),
            .encryptedGskForInvite = f.optionalText(3),
            .gskInviteNonce = f.optionalText(4),
            .gskVersionAtCreation = f.optionalInteger(5),
            .role = f.objectOr(6, TeamRole::player, "a team role"),
            .maxUses = f.integerOr(7, 1),
            .currentUses = f.integerOr(8, 0),
            .createdBy = f.text(9),
            .createdAt = f.date(10),
            .expiresAt = f.date(11),
            .revokedAt = f.optionalDate(12),
            .encryptedTokenForCreator = f.optionalText(13),
            .creatorTokenNonce = f.optionalText(14),
        });
    }
    void writeObject(BinaryWriter& writer, const TeamInvitation& v) const override
    {
        writeFields(writer,
            { { 0, v.id() }, { 1, v.teamId() }, { 2, v.tokenHash() },
                { 3, text(v.encryptedGskForInvite()) }, { 4, text(v.gskInviteNonce()) },
                { 5, integer(v.gskVersionAtCreation()) }, { 6, BoxValue::object(v.role()) },
                { 7, v.maxUses() }, { 8, v.currentUses() }, { 9, v.createdBy() },
                { 10, date(v.createdAt()) }, { 11, date(v.expiresAt()) },
                { 12, date(v.revokedAt()) }, { 13, text(v.encryptedTokenForCreator()) },
                { 14, text(v.creatorTokenNonce()) } });
    }
};

// A comment can be stored without an author or a body, so code that shows one has to handle both
// being empty. A comment with a deletion date is read and written like the others; leaving it out
// is up to the caller.
class TeamCommentAdapter : public NamedRecordAdapter<TeamComment> {
public:
    TeamCommentAdapter()
        : NamedRecordAdapter(TeamTypeIds::teamComment, "TeamCommentAdapter")
    {
    }
    TeamComment readObject(BinaryReader& reader) const override
    {
        Fields f(reader);
        return TeamComment({
            .id = f.text(0),
            .threadId = f.text(1),
            .teamId = f.text(2),
            .authorId = f.optionalText(3),
            .body = f.optionalText(4),
            .createdAt = f.date(5),
            .editedAt = f.optionalDate(6),
            .deletedAt = f.optionalDate(7),
        });
    }
    void writeObject(BinaryWriter& writer, const TeamComment& v) const override
    {
        writeFields(writer,
            { { 0, v.id() }, { 1, v.threadId() }, { 2, v.teamId() }, { 3, text(v.authorId()) },
                { 4, text(v.body()) }, { 5, date(v.createdAt()) }, { 6, date(v.editedAt()) },
                { 7, date(v.deletedAt()) } });
    }
};

// anchorType is plain text, so an unfamiliar value loads unchanged. strategyId, planId and
// frameNumber are optional and are read whatever the anchor type says.
class CommentThreadAdapter : public NamedRecordAdapter<CommentThread> {
public:
    CommentThreadAdapter()
        : NamedRecordAdapter(TeamTypeIds::commentThread, "CommentThreadAdapter")
    {
    }
    CommentThread readObject(BinaryReader& reader) const override
    {
        Fields f(reader);
        // Without fields 8 and 11 a thread reads as open with 0 messages. The count is a stored
        // number, not worked out from the comments, so it is only as current as the last write.
        return CommentThread({
            .id = f.text(0),
            .teamId = f.text(1),
            .anchorType = f.text(2),
            .strategyId = f.optionalText(3),
            .planId = f.optionalText(4),
            .frameNumber = f.optionalInteger(5),
            .createdBy = f.optionalText(6),
            .createdAt = f.date(7),
            .status = f.objectOr(8, CommentThreadStatus::open, "a thread status"),
            .resolvedBy = f.optionalText(9),
            .resolvedAt = f.optionalDate(10),
            .messageCount = f.integerOr(11, 0),
            .lastMessageAt = f.optionalDate(12),
        });
    }
    void writeObject(BinaryWriter& writer, const CommentThread& v) const override
    {
        writeFields(writer,
            { { 0, v.id() }, { 1, v.teamId() }, { 2, v.anchorType() }, { 3, text(v.strategyId()) },
                { 4, text(v.planId()) }, { 5, integer(v.frameNumber()) },
                { 6, text(v.createdBy()) }, { 7, date(v.createdAt()) },
                { 8, BoxValue::object(v.status()) }, { 9, text(v.resolvedBy()) },
                { 10, date(v.resolvedAt()) }, { 11, v.messageCount() },
                { 12, date(v.lastMessageAt()) } });
    }
};

// The adapter moves the encrypted texts as they are and does no cryptography. Fields 3, 4, 6, 7
// and 8 have no fallback, because no made-up value could stand in for a wrapped key, a nonce, the
// data or its checksum.
class TeamStrategyAdapter : public NamedRecordAdapter<TeamStrategy> {
public:
    TeamStrategyAdapter()
        : NamedRecordAdapter(TeamTypeIds::teamStrategy, "TeamStrategyAdapter")
    {
    }
    TeamStrategy readObject(BinaryReader& reader) const override
    {
        Fields f(reader);
        // gskVersion is required here but optional on a TeamMember, so code comparing the two has
        // to allow for an empty value on the member's side.
        return TeamStrategy({
            .id = f.text(0),
            .teamId = f.text(1),
            .strategyId = f.optionalText(2),
            .wrappedDek = f.text(3),
            .dekWrapNonce = f.text(4),
            .gskVersion = f.integer(5),
            .encryptedData = f.text(6),
            .dataNonce = f.text(7),
            .contentChecksum = f.text(8),
            .sharedBy = f.optionalText(9),
            .sharedAt = f.date(10),
            .status = f.objectOr(11, TeamStrategyStatus::active, "a team play status"),
            .updatedAt = f.optionalDate(12),
            .updatedBy = f.optionalText(13),
            .folderId = f.optionalText(14),
        });
    }
    void writeObject(BinaryWriter& writer, const TeamStrategy& v) const override
    {
        writeFields(writer,
            { { 0, v.id() }, { 1, v.teamId() }, { 2, text(v.strategyId()) }, { 3, v.wrappedDek() },
                { 4, v.dekWrapNonce() }, { 5, v.gskVersion() }, { 6, v.encryptedData() },
                { 7, v.dataNonce() }, { 8, v.contentChecksum() }, { 9, text(v.sharedBy()) },
                { 10, date(v.sharedAt()) }, { 11, BoxValue::object(v.status()) },
                { 12, date(v.updatedAt()) }, { 13, text(v.updatedBy()) },
                { 14, text(v.folderId()) } });
    }
};

// The record has no id field, so code that needs an identity has to take it from the team, user
// and sport.
class MemberPositionAssignmentAdapter : public NamedRecordAdapter<MemberPositionAssignment> {
public:
    MemberPositionAssignmentAdapter()
        : NamedRecordAdapter(
            TeamTypeIds::memberPositionAssignment, "MemberPositionAssignmentAdapter")
    {
    }
    MemberPositionAssignment readObject(BinaryReader& reader) const override
    {
        Fields f(reader);
        // required fetches the raw value of field 3 and toStringList turns it into a list; the
        // index is given to both and must stay the same. A member without positions is therefore
        // stored with an empty list, not with the field left out.
        return MemberPositionAssignment({
            .teamId = f.text(0),
            .userId = f.text(1),
            .sport = f.text(2),
            .positionCodes = toStringList(f.required(3), 3),
            .note = f.optionalText(4),
            .updatedAt = f.optionalDate(5),
        });
    }
    void writeObject(BinaryWriter& writer, const MemberPositionAssignment& v) const override
    {
        writeFields(writer,
            { { 0, v.teamId() }, { 1, v.userId() }, { 2, v.sport() },
                { 3, texts(v.positionCodes()) }, { 4, text(v.note()) },
                { 5, date(v.updatedAt()) } });
    }
};

// The three lists use textsOr, so a record stored without them still loads. totalItems is
// optional, which keeps an unknown total apart from a stored 0.
class PlanStudyProgressAdapter : public NamedRecordAdapter<PlanStudyProgress> {
public:
    PlanStudyProgressAdapter()
        : NamedRecordAdapter(TeamTypeIds::planStudyProgress, "PlanStudyProgressAdapter")
    {
    }
    PlanStudyProgress readObject(BinaryReader& reader) const override
    {
        Fields f(reader);
        // completedAt is read as stored, not derived from completedStrategyIds and totalItems.
        return PlanStudyProgress({
            .planId = f.text(0),
            .teamId = f.text(1),
            .completedStrategyIds = f.textsOr(2),
            .totalItems = f.optionalInteger(3),
            .completedAt = f.optionalDate(4),
            .updatedAt = f.optionalDate(5),
            .seenSteps = f.textsOr(6),
            .checkedItems = f.textsOr(7),
        });
    }
    void writeObject(BinaryWriter& writer, const PlanStudyProgress& v) const override
    {
        writeFields(writer,
            { { 0, v.planId() }, { 1, v.teamId() }, { 2, texts(v.completedStrategyIds()) },
                { 3, integer(v.totalItems()) }, { 4, date(v.completedAt()) },
                { 5, date(v.updatedAt()) }, { 6, texts(v.seenSteps()) },
                { 7, texts(v.checkedItems()) } });
    }
};

// Fields 4, 7 and 8 fall back to 0, so a record without them reads as box 0 with 0 right out of 0
// answered; code that works out a share has to allow for the zero count.
class ExerciseMemoryAdapter : public NamedRecordAdapter<ExerciseMemory> {
public:
    ExerciseMemoryAdapter()
        : NamedRecordAdapter(TeamTypeIds::exerciseMemory, "ExerciseMemoryAdapter")
    {
    }
    ExerciseMemory readObject(BinaryReader& reader) const override
    {
        Fields f(reader);
        return ExerciseMemory({
            .planId = f.text(0),
            .teamId = f.text(1),
            .itemKey = f.text(2),
            .kind = f.text(3),
            .box = f.integerOr(4, 0),
            .dueAt = f.optionalDate(5),
            .lastOutcome = f.optionalText(6),
            .answered = f.integerOr(7, 0),
            .right = f.integerOr(8, 0),
            .lastAnsweredAt = f.optionalDate(9),
            .updatedAt = f.optionalDate(10),
        });
    }
    void writeObject(BinaryWriter& writer, const ExerciseMemory& v) const override
    {
        writeFields(writer,
            { { 0, v.planId() }, { 1, v.teamId() }, { 2, v.itemKey() }, { 3, v.kind() },
                { 4, v.box() }, { 5, date(v.dueAt()) }, { 6, text(v.lastOutcome()) },
                { 7, v.answered() }, { 8, v.right() }, { 9, date(v.lastAnsweredAt()) },
                { 10, date(v.updatedAt()) } });
    }
};

// An optional colorArgb keeps "no colour" apart from 0, which is itself a colour, transparent
// black. A folder refers to its parent by parentId and does not contain its children, so the tree
// has to be put together by the code that uses it.
class TeamFolderAdapter : public NamedRecordAdapter<TeamFolder> {
public:
    TeamFolderAdapter()
        : NamedRecordAdapter(TeamTypeIds::teamFolder, "TeamFolderAdapter")
    {
    }
    TeamFolder readObject(BinaryReader& reader) const override
    {
        Fields f(reader);
        // Folders without field 4 share order 0, so a sort on order alone can meet ties.
        return TeamFolder({
            .id = f.text(0),
            .name = f.text(1),
            .colorArgb = f.optionalInteger(2),
            .parentId = f.optionalText(3),
            .order = f.integerOr(4, 0),
            .description = f.textOr(5),
        });
    }
    void writeObject(BinaryWriter& writer, const TeamFolder& v) const override
    {
        writeFields(writer,
            { { 0, v.id() }, { 1, v.name() }, { 2, integer(v.colorArgb()) },
                { 3, text(v.parentId()) }, { 4, v.order() }, { 5, v.description() } });
    }
};

// The folders are stored inside the manifest as TeamFolder records, so the field numbers of
// TeamFolderAdapter are part of this format as well.
class TeamFolderManifestAdapter : public NamedRecordAdapter<TeamFolderManifest> {
public:
    TeamFolderManifestAdapter()
        : NamedRecordAdapter(TeamTypeIds::teamFolderManifest, "TeamFolderManifestAdapter")
    {
    }
    TeamFolderManifest readObject(BinaryReader& reader) const override
    {
        Fields f(reader);
        // A manifest without a schema number reads as schema 1, not 0; changing that fallback
        // would relabel such manifests.
        return TeamFolderManifest({
            .folders = f.recordsOr<TeamFolder>(0, "a list of team folders"),
            .version = f.integerOr(1, 0),
            .schema = f.integerOr(2, 1),
        });
    }
    void writeObject(BinaryWriter& writer, const TeamFolderManifest& v) const override
    {
        writeFields(writer, { { 0, records(v.folders()) }, { 1, v.version() }, { 2, v.schema() } });
    }
};

// Suits adapters with a default constructor, which already hold their id and name. The enumeration
// adapters need both as arguments and go through named instead.
template<typename A> MakeAdapter makeTeamAdapter()
{
    return [] { return std::make_shared<A>(); };
}

} // namespace

void TeamTypeAdapters::registerAdapters()
{
    // The store itself is passed as the registry; the overload lets the same set go into a
    // separate one.
    registerAdapters(box_store::BoxStore::instance());
}

void TeamTypeAdapters::registerAdapters(box_store::TypeRegistry& registry)
{
    // The key must equal the id the adapter gives its base: TeamAdapter carries 32 and is listed
    // under TeamTypeIds::team. TeamRole serves both members and invitations.
    registerMissing(registry,
        { { TeamTypeIds::teamRole,
              named<NamedEnumAdapter<TeamRole>>(TeamTypeIds::teamRole, "TeamRoleAdapter") },
            { TeamTypeIds::teamStatus,
                named<NamedEnumAdapter<TeamStatus>>(TeamTypeIds::teamStatus, "TeamStatusAdapter") },
            { TeamTypeIds::team, makeTeamAdapter<TeamAdapter>() },
            { TeamTypeIds::teamMemberStatus,
                named<NamedEnumAdapter<TeamMemberStatus>>(
                    TeamTypeIds::teamMemberStatus, "TeamMemberStatusAdapter") },
            { TeamTypeIds::teamMember, makeTeamAdapter<TeamMemberAdapter>() },
            { TeamTypeIds::teamInvitation, makeTeamAdapter<TeamInvitationAdapter>() } });
}

void TeamStrategyTypeAdapters::registerAdapters()
{
    registerAdapters(box_store::BoxStore::instance());
}

void TeamStrategyTypeAdapters::registerAdapters(box_store::TypeRegistry& registry)
{
    // A TeamStrategy holds its status as an object in field 11, so the two adapters belong
    // together.
    registerMissing(registry,
        { { TeamTypeIds::teamStrategy, makeTeamAdapter<TeamStrategyAdapter>() },
            { TeamTypeIds::teamStrategyStatus,
                named<NamedEnumAdapter<TeamStrategyStatus>>(
                    TeamTypeIds::teamStrategyStatus, "TeamStrategyStatusAdapter") } });
}

void MemberPositionTypeAdapters::registerAdapters()
{
    registerAdapters(box_store::BoxStore::instance());
}

void MemberPositionTypeAdapters::registerAdapters(box_store::TypeRegistry& registry)
{
    // Positions are stored as text codes, so no enumeration adapter goes with this one.
    registerMissing(registry,
        { { TeamTypeIds::memberPositionAssignment,
            makeTeamAdapter<MemberPositionAssignmentAdapter>() } });
}

void PlanStudyTypeAdapters::registerAdapters()
{
    registerAdapters(box_store::BoxStore::instance());
}

void PlanStudyTypeAdapters::registerAdapters(box_store::TypeRegistry& registry)
{
    registerMissing(registry,
        { { TeamTypeIds::planStudyProgress, makeTeamAdapter<PlanStudyProgressAdapter>() } });
}

void ExerciseTypeAdapters::registerAdapters()
{
    registerAdapters(box_store::BoxStore::instance());
}

void ExerciseTypeAdapters::registerAdapters(box_store::TypeRegistry& registry)
{
    // The sync adapters use ids 100 to 105 in the same process-wide registry, so a new team id has
    // to avoid those too. A clash would raise no error: the adapter registered second would simply
    // be skipped.
    registerMissing(
        registry, { { TeamTypeIds::exerciseMemory, makeTeamAdapter<ExerciseMemoryAdapter>() } });
}

void TeamCommentTypeAdapters::registerAdapters()
{
    registerAdapters(box_store::BoxStore::instance());
}

void TeamCommentTypeAdapters::registerAdapters(box_store::TypeRegistry& registry)
{
    // Only the thread has an enumerated status; a comment shows its state through its dates.
    registerMissing(registry,
        { { TeamTypeIds::teamComment, makeTeamAdapter<TeamCommentAdapter>() },
            { TeamTypeIds::commentThread, makeTeamAdapter<CommentThreadAdapter>() },
            { TeamTypeIds::commentThreadStatus,
                named<NamedEnumAdapter<CommentThreadStatus>>(
                    TeamTypeIds::commentThreadStatus, "CommentThreadStatusAdapter") } });
}

void TeamFolderTypeAdapters::registerAdapters()
{
    registerAdapters(box_store::BoxStore::instance());
}

void TeamFolderTypeAdapters::registerAdapters(box_store::TypeRegistry& registry)
{
    // A manifest holds TeamFolder records, so it needs the folder adapter beside its own.
    registerMissing(registry,
        { { TeamTypeIds::teamFolder, makeTeamAdapter<TeamFolderAdapter>() },
            { TeamTypeIds::teamFolderManifest, makeTeamAdapter<TeamFolderManifestAdapter>() } });
}

} // namespace velmora
