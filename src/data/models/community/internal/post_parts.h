/*
 * Reads, changes and renders the shared fields for any record whose Fields has these member names.
 * The output helpers append to a writer owned by the caller, or continue a hash seed, so a record
 * can put its own fields between two runs. Input goes the other way: readSharedColumns fills a
 * Fields from a backend row, and changeShared overlays a Changes on one. A new shared field has to
 * be added to its run's JSON, text and hash helper as well as to both of these functions.
 */
#pragma once

// The fields a community post shares with its metadata record come in three runs, in the same
// order in both: the head (id to activityId), the counts (tags to createdAt) and the tail
// (authorHandle to moderationReason). The post puts its play between head and counts and its
// own dates between counts and tail. These helpers serve both records through their Fields and
// Changes structs, which name the shared members alike.

#include "data/models/internal/change.h"
#include "data/models/internal/hashing.h"
#include "data/models/internal/json_support.h"
#include "data/models/internal/text_form.h"

#include "core/platform_errors.h"

namespace velmora::models_internal {

// Makes an object with one key per reaction name, such as {"fire": 2}, added in the order of the
// map. Names are free text here and are not checked against an enum.
inline Json jsonReactionCounts(const OrderedMap<QString, int64_t>& counts)
{
    ObjectWriter out(counts.size());
    for (const auto& [name, count] : counts)
        out.add(utf8(name), Json(count));
    return out.take();
}

// Appends to out without finishing it; the caller takes the result once all runs are written. The
// call order of the runs is therefore the key order.
template<typename F> void headJson(ObjectWriter& out, const F& f)
{
    out.add("id", jsonText(f.id))
        .add("authorId", jsonOptionalText(f.authorId))
        .add("authorDisplayName", jsonText(f.authorDisplayName))
        .add("contentType", Json(utf8(enumName(f.contentType))))
        .add("title", jsonText(f.title))
        .add("tacticalContext", jsonText(f.tacticalContext))
        .add("activityId", jsonText(f.activityId));
}

// Keys are camelCase, while readSharedColumns expects snake_case columns, so this output can't be
// fed back as a row.
template<typename F> void countsJson(ObjectWriter& out, const F& f)
{
    out.add("tags", jsonStringList(f.tags))
        .add("reactionCounts", jsonReactionCounts(f.reactionCounts))
        .add("viewCount", f.viewCount)
        .add("shareCount", f.shareCount)
        .add("isQuickReaction", f.isQuickReaction)
        .add("eventTag", jsonOptionalText(f.eventTag))
        .add("thumbnailUrl", jsonOptionalText(f.thumbnailUrl))
        .add("createdAt", jsonDateTime(f.createdAt));
}

// The trim bounds are written independently: one may be a number while the other is null.
template<typename F> void tailJson(ObjectWriter& out, const F& f)
{
    out.add("authorHandle", jsonOptionalText(f.authorHandle))
        .add("videoUrl", jsonOptionalText(f.videoUrl))
        .add("videoTrimStartMs", jsonOptionalInt(f.videoTrimStartMs))
        .add("videoTrimEndMs", jsonOptionalInt(f.videoTrimEndMs))
        .add("moderationState", Json(utf8(enumName(f.moderationState))))
        .add("moderationReason", jsonOptionalText(f.moderationReason));
}

// Uses the same labels in the same order as headJson, but passes the values as they are and leaves
// their formatting to TextForm.
template<typename F> void headText(TextForm& out, const F& f)
{
    out.field("id", f.id)
        .field("authorId", f.authorId)
        .field("authorDisplayName", f.authorDisplayName)
        .field("contentType", f.contentType)
        .field("title", f.title)
        .field("tacticalContext", f.tacticalContext)
        .field("activityId", f.activityId);
}

// The reaction map goes in whole; unlike countsJson, nothing is converted before it is handed
// over.
template<typename F> void countsText(TextForm& out, const F& f)
{
    out.field("tags", f.tags)
        .field("reactionCounts", f.reactionCounts)
        .field("viewCount", f.viewCount)
        .field("shareCount", f.shareCount)
        .field("isQuickReaction", f.isQuickReaction)
        .field("eventTag", f.eventTag)
        .field("thumbnailUrl", f.thumbnailUrl)
        .field("createdAt", f.createdAt);
}

// Last run of the text; the caller still has to fetch the result with text().
template<typename F> void tailText(TextForm& out, const F& f)
{
    out.field("authorHandle", f.authorHandle)
        .field("videoUrl", f.videoUrl)
        .field("videoTrimStartMs", f.videoTrimStartMs)
        .field("videoTrimEndMs", f.videoTrimEndMs)
        .field("moderationState", f.moderationState)
        .field("moderationReason", f.moderationReason);
}

// Hashes the run by itself and mixes the result into the seed. The seed carries the type name and
// the runs before, so the helpers must be nested in one fixed order for equal records to hash
// alike.
template<typename F> std::size_t headHash(std::size_t seed, const F& f)
{
    return mix(seed,
        hashRecord("", f.id, f.authorId, f.authorDisplayName, f.contentType, f.title,
            f.tacticalContext, f.activityId));
}

// Equality of reactionCounts ignores the order of the names, so the hash of that map must not
// depend on it either.
template<typename F> std::size_t countsHash(std::size_t seed, const F& f)
{
    return mix(seed,
        hashRecord("", f.tags, f.reactionCounts, f.viewCount, f.shareCount, f.isQuickReaction,
            f.eventTag, f.thumbnailUrl, f.createdAt));
}

// Takes the seed that countsHash returned; its result is the final hash of a metadata record.
template<typename F> std::size_t tailHash(std::size_t seed, const F& f)
{
    return mix(seed,
        hashRecord("", f.authorHandle, f.videoUrl, f.videoTrimStartMs, f.videoTrimEndMs,
            f.moderationState, f.moderationReason));
}

// The shared columns of a `community_posts` row. An absent or null column takes its default; a
// value of the wrong kind fails, in every column.
template<typename F> void readSharedColumns(const Json& row, F& f)
{
    // Columns are read one after another into f, so a failure midway leaves f partly filled.
    // Callers should pass a local Fields that is dropped when this throws, as fromDatabase does.
    f.id = requiredString(row, "id");
    // Stays none when absent, whereas the display name below becomes an empty text: only the
    // optional members can tell missing from empty.
    f.authorId = readOptionalString(row, "author_id");
    f.authorDisplayName = stringOr(row, "author_display_name", {});
    const QString contentType = requiredString(row, "content_type");
    const auto type = enumFromName<ContentType>(contentType);
    // A post of unknown type can't be represented, so the row fails. The moderation state further
    // down is handled the other way and falls back to a default.
    if (!type)
        throw FormatError(QStringLiteral("Unknown content type \"%1\"").arg(contentType));
    f.contentType = *type;
    f.title = requiredString(row, "title");
    f.tacticalContext = stringOr(row, "tactical_context", {});
    // Only an absent activity is rugby; an empty one stays empty.
    f.activityId = stringOr(row, "activity_id", QStringLiteral("rugby"));
    f.tags = stringListOr(row, "tags");
    // Cleared first because the loop only sets names; counts already in f would otherwise survive
    // next to those of the row.
    f.reactionCounts = {};
    // An absent or null column skips the block and leaves the map empty. A value that is present
    // but not an object fails in expectObject.
    if (const Json* counts = presentMember(row, "reaction_counts")) {
        const Json& map = expectObject(*counts, "reaction_counts");
        // One count that is not a number fails the whole row, not just that reaction.
        for (auto it = map.begin(); it != map.end(); ++it)
            f.reactionCounts.set(keyText(it.key()), readInt(it.value(), "reaction_counts"));
    }
    f.viewCount = intOr(row, "view_count", 0);
    f.shareCount = intOr(row, "share_count", 0);
    f.isQuickReaction = boolOr(row, "is_quick_reaction", false);
    f.eventTag = readOptionalString(row, "event_tag");
    f.thumbnailUrl = readOptionalString(row, "thumbnail_url");
    // Required, unlike the other columns of this run: there is no default date to fall back on.
    f.createdAt = requiredDateTime(row, "created_at");
    f.authorHandle = readOptionalString(row, "author_handle");
    f.videoUrl = readOptionalString(row, "video_url");
    // Each bound is read without regard to the other or to video_url, so any combination of
    // present and absent can come out.
    f.videoTrimStartMs = readOptionalInt(row, "video_trim_start_ms");
    f.videoTrimEndMs = readOptionalInt(row, "video_trim_end_ms");
    // Exact, case-sensitive names; anything else is visible.
    const std::optional<QString> state = readOptionalString(row, "moderation_state");
    // A missing state is an empty optional, which equals neither name and so ends at visible. The
    // same happens to "Hidden" with a capital H.
    f.moderationState = state == QStringLiteral("hidden") ? ModerationState::hidden
        : state == QStringLiteral("removed")              ? ModerationState::removed
                                                          : ModerationState::visible;
    // Read whatever the state is, so a visible post may carry a reason too.
    f.moderationReason = readOptionalString(row, "moderation_reason");
}

// copyWith of the 21 shared fields.
template<typename F, typename C> void changeShared(F& f, const C& c)
{
    // Every field needs its line here: one left out would still compile, and copyWith would
    // silently ignore a change to it.
    change(f.id, c.id);
    // Members that are optional in Fields arrive as CopyArg, the others as std::optional. A plain
    // optional can only say "keep" or "set to this value", while these fields also need a way to
    // be set back to none.
    change(f.authorId, c.authorId);
    change(f.authorDisplayName, c.authorDisplayName);
    change(f.contentType, c.contentType);
    change(f.title, c.title);
    change(f.tacticalContext, c.tacticalContext);
    change(f.activityId, c.activityId);
    change(f.tags, c.tags);
    // The change carries a complete map, not a difference, so a caller that adds one reaction has
    // to pass the existing counts along with it.
    change(f.reactionCounts, c.reactionCounts);
    change(f.viewCount, c.viewCount);
    change(f.shareCount, c.shareCount);
    change(f.isQuickReaction, c.isQuickReaction);
    change(f.eventTag, c.eventTag);
    change(f.thumbnailUrl, c.thumbnailUrl);
    change(f.createdAt, c.createdAt);
    change(f.authorHandle, c.authorHandle);
    change(f.videoUrl, c.videoUrl);
    change(f.videoTrimStartMs, c.videoTrimStartMs);
    change(f.videoTrimEndMs, c.videoTrimEndMs);
    // State and reason are separate changes: making a post visible again leaves the old reason in
    // place unless it is changed as well.
    change(f.moderationState, c.moderationState);
    change(f.moderationReason, c.moderationReason);
}

} // namespace velmora::models_internal
