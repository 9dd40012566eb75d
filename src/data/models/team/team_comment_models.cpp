/*
 * Turns backend rows for comment threads and messages into record values, and turns thread and
 * readable message records into JSON, hashes and debug text. Rows use snake_case column names
 * while the JSON uses camelCase, so what toJson writes cannot be fed back to fromSupabase. Message
 * rows are read into a separate encrypted type; no decryption happens here, and a readable comment
 * is built from its Fields. The two local helpers cover columns that may be absent but must be
 * well formed when they are there.
 */
#include "data/models/team/team_comment_models.h"

#include "data/models/internal/hashing.h"
#include "data/models/internal/json_support.h"
#include "data/models/internal/text_form.h"
#include "data/models/team/pg_bytea.h"

#include "core/json.h"
#include "core/platform_errors.h"

namespace velmora {

using namespace models_internal;

namespace {

// An absent column gives none without calling the decoder. A value that is there goes to
// pgByteaToBase64 whatever its JSON kind, so that function's failures reach the caller of
// fromSupabase.
std::optional<QString> optionalBytes(const Json& row, const char* column)
{
    const Json* value = presentMember(row, column);
    return value ? std::optional<QString>(pgByteaToBase64(*value)) : std::nullopt;
}

// Absence is accepted, a wrong kind is not: a missing column gives none, while the text "3" or the
// float 3.0 throws instead of being dropped or rounded.
std::optional<int64_t> optionalInteger(const Json& row, const char* column)
{
    const Json* value = presentMember(row, column);
    if (!value)
        return std::nullopt;
    if (!value->is_number_integer() && !value->is_number_unsigned())
        throw FormatError(QStringLiteral("\"%1\" must be an integer").arg(QLatin1String(column)));
    return value->get<int64_t>();
}

} // namespace

// The comparison is exact, so every anchor type other than "strategy" selects the plan id. There
// is no fallback between the two: a "strategy" thread that holds only a plan id gives an empty
// string.
QString CommentThread::anchorId() const
{
    const std::optional<QString>& id
        = m.anchorType == QLatin1String("strategy") ? m.strategyId : m.planId;
    return id.value_or(QString());
}

CommentThread CommentThread::copyWith(CommentThreadStatus status) const
{
    // Only the status differs in the copy. The resolved pair and the counters come along
    // unchanged, so a copy set to resolved does not gain a resolver or a time by itself.
    Fields f = m;
    f.status = status;
    return CommentThread(std::move(f));
}

CommentThread CommentThread::fromSupabase(const Json& row)
{
    expectRecordObject(row, "CommentThread");
    Fields f;
    f.id = requiredString(row, "id");
    f.teamId = requiredString(row, "team_id");
    f.anchorType = requiredString(row, "anchor_type");
    f.strategyId = readOptionalString(row, "strategy_id");
    f.planId = readOptionalString(row, "plan_id");
    f.frameNumber = optionalInteger(row, "frame_number");
    f.createdBy = readOptionalString(row, "created_by");
    f.createdAt = requiredDateTime(row, "created_at");
    const Json* status = presentMember(row, "status");
    // The status is read leniently: an absent column, a non-text value or an unknown name all
    // become open, so an unfamiliar status does not make the whole thread unreadable.
    f.status = status && status->is_string()
        ? enumFromName<CommentThreadStatus>(readString(*status, "status"))
              .value_or(CommentThreadStatus::open)
        : CommentThreadStatus::open;
    f.resolvedBy = readOptionalString(row, "resolved_by");
    f.resolvedAt = optionalDateTime(row, "resolved_at");
    // Only absence counts as zero messages; a count that is not an integer still throws in
    // optionalInteger.
    f.messageCount = optionalInteger(row, "message_count").value_or(0);
    f.lastMessageAt = optionalDateTime(row, "last_message_at");
    return CommentThread(std::move(f));
}

Json CommentThread::toJson() const
{
    return ObjectWriter(13)
        .add("id", jsonText(m.id))
        .add("teamId", jsonText(m.teamId))
        .add("anchorType", jsonText(m.anchorType))
        .add("strategyId", jsonOptionalText(m.strategyId))
        .add("planId", jsonOptionalText(m.planId))
        .add("frameNumber", jsonOptionalInt(m.frameNumber))
        .add("createdBy", jsonOptionalText(m.createdBy))
        .add("createdAt", jsonDateTime(m.createdAt))
        .add("status", jsonText(enumName(m.status)))
        .add("resolvedBy", jsonOptionalText(m.resolvedBy))
        .add("resolvedAt", jsonOptionalDateTime(m.resolvedAt))
        .add("messageCount", m.messageCount)
        .add("lastMessageAt", jsonOptionalDateTime(m.lastMessageAt))
        .take();
}

std::size_t CommentThread::hash() const
{
    // Takes in the same thirteen fields that the defaulted comparison covers, so equal threads
    // hash alike. A new field joins operator== by itself but has to be added by hand here, in
    // toJson and in toString.
    return hashRecord("CommentThread", m.id, m.teamId, m.anchorType, m.strategyId, m.planId,
        m.frameNumber, m.createdBy, m.createdAt, m.status, m.resolvedBy, m.resolvedAt,
        m.messageCount, m.lastMessageAt);
}

QString CommentThread::toString() const
{
    return TextForm("CommentThread")
        .field("id", m.id)
        .field("teamId", m.teamId)
        .field("anchorType", m.anchorType)
        .field("strategyId", m.strategyId)
        .field("planId", m.planId)
        .field("frameNumber", m.frameNumber)
        .field("createdBy", m.createdBy)
        .field("createdAt", m.createdAt)
        .field("status", m.status)
        .field("resolvedBy", m.resolvedBy)
        .field("resolvedAt", m.resolvedAt)
        .field("messageCount", m.messageCount)
        .field("lastMessageAt", m.lastMessageAt)
        .text();
}

Json TeamComment::toJson() const
{
    // The body is written in readable form, or as an optional without value when the comment has
    // none.
    return ObjectWriter(8)
        .add("id", jsonText(m.id))
        .add("threadId", jsonText(m.threadId))
        .add("teamId", jsonText(m.teamId))
        .add("authorId", jsonOptionalText(m.authorId))
        .add("body", jsonOptionalText(m.body))
        .add("createdAt", jsonDateTime(m.createdAt))
        .add("editedAt", jsonOptionalDateTime(m.editedAt))
        .add("deletedAt", jsonOptionalDateTime(m.deletedAt))
        .take();
}

std::size_t TeamComment::hash() const
{
    return hashRecord("TeamComment", m.id, m.threadId, m.teamId, m.authorId, m.body, m.createdAt,
        m.editedAt, m.deletedAt);
}

QString TeamComment::toString() const
{
    return TextForm("TeamComment")
        .field("id", m.id)
        .field("threadId", m.threadId)
        .field("teamId", m.teamId)
        .field("authorId", m.authorId)
        .field("body", m.body)
        .field("createdAt", m.createdAt)
        .field("editedAt", m.editedAt)
        .field("deletedAt", m.deletedAt)
        .text();
}

EncryptedTeamComment EncryptedTeamComment::fromSupabase(const Json& row)
{
    expectRecordObject(row, "EncryptedTeamComment");
    EncryptedTeamComment out;
    out.id = requiredString(row, "id");
    out.threadId = requiredString(row, "thread_id");
    out.teamId = requiredString(row, "team_id");
    out.authorId = readOptionalString(row, "author_id");
    // Body and nonce are read independently, so either may be none without the other. Code that
    // decrypts has to check both.
    out.encryptedBody = optionalBytes(row, "encrypted_body");
    out.bodyNonce = optionalBytes(row, "body_nonce");
    // Reading through the optional helper and then testing gives two distinct errors, one for a
    // wrong kind and one for an absent column. Either way the member's initial value of 1 never
    // stands in for a version the row did not supply.
    const std::optional<int64_t> version = optionalInteger(row, "gsk_version");
    if (!version)
        throw FormatError(QStringLiteral("\"gsk_version\" is required"));
    out.gskVersion = *version;
    out.createdAt = requiredDateTime(row, "created_at");
    out.editedAt = optionalDateTime(row, "edited_at");
    out.deletedAt = optionalDateTime(row, "deleted_at");
    return out;
}

} // namespace velmora
