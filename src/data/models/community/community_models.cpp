/*
 * Gives the community's query, search, publishing and profile values their copying, hashing and
 * text forms, plus JSON output for publish options and row reading for profiles. A copy starts
 * from the current object and applies a Changes value to it, leaving the source untouched. The
 * hashes cover the fields the defaulted equality compares, so equal values hash alike. A new
 * struct field joins equality by itself but has to be added by hand to copying, hashing and text.
 */
#include "data/models/community/community_models.h"

#include "data/models/internal/change.h"
#include "data/models/internal/hashing.h"
#include "data/models/internal/json_support.h"
#include "data/models/internal/text_form.h"

namespace velmora {

using namespace models_internal;

namespace {

// Order-independent, as the set's equality is.
std::size_t hashOfSet(const OrderedSet<QString>& set)
{
    // Addition gives the same sum whatever order the ids come in, so {a, b} and {b, a} agree; an
    // order-sensitive mix inside the loop would give equal sets different hashes. Overflow merely
    // wraps, as the sum is unsigned.
    std::size_t sum = 0;
    for (const QString& id : set)
        sum += hashOf(id);
    return mix(set.size(), sum);
}

// Follows the set's own order without sorting, so two equal sets may print as "{a, b}" and "{b,
// a}". Compare sets by equality, not by this text. An empty set gives "{}".
QString textOfSet(const OrderedSet<QString>& set)
{
    QStringList ids;
    for (const QString& id : set)
        ids.append(id);
    return u'{' + ids.join(QStringLiteral(", ")) + u'}';
}

} // namespace

// Fields that are themselves optional use CopyArg in Changes, the others std::optional. A plain
// optional has a single empty state, which could not tell "leave the cursor alone" from "clear the
// cursor".
CommunityFeedQuery CommunityFeedQuery::copyWith(const Changes& c) const
{
    CommunityFeedQuery q = *this;
    change(q.activityFilter, c.activityFilter);
    change(q.contentTypeFilter, c.contentTypeFilter);
    change(q.eventTagFilter, c.eventTagFilter);
    change(q.authorIdFilter, c.authorIdFilter);
    change(q.authorHandleFilter, c.authorHandleFilter);
    change(q.searchText, c.searchText);
    change(q.cursor, c.cursor);
    change(q.pageSize, c.pageSize);
    change(q.sort, c.sort);
    return q;
}

std::size_t CommunityFeedQuery::hash() const
{
    // The activity set is hashed apart from the other eight fields because its equality ignores
    // order, and equal queries must not end up with different hashes.
    return mix(hashOfSet(activityFilter),
        hashRecord("CommunityFeedQuery", contentTypeFilter, eventTagFilter, authorIdFilter,
            authorHandleFilter, searchText, cursor, pageSize, sort));
}

QString CommunityFeedQuery::toString() const
{
    TextForm out("CommunityFeedQuery");
    out.field("activityFilter", textOfSet(activityFilter))
        .field("contentTypeFilter", contentTypeFilter)
        .field("eventTagFilter", eventTagFilter)
        .field("authorIdFilter", authorIdFilter)
        .field("authorHandleFilter", authorHandleFilter)
        .field("searchText", searchText)
        .field("cursor", cursor)
        .field("pageSize", pageSize)
        .field("sort", sort);
    return out.text();
}

std::size_t AuthorSearchResult::hash() const
{
    return hashRecord("AuthorSearchResult", handle, displayName, postCount);
}

QString AuthorSearchResult::toString() const
{
    TextForm out("AuthorSearchResult");
    out.field("handle", handle).field("displayName", displayName).field("postCount", postCount);
    return out.text();
}

std::size_t TagSearchResult::hash() const
{
    return hashRecord("TagSearchResult", tag, usageCount);
}

QString TagSearchResult::toString() const
{
    TextForm out("TagSearchResult");
    out.field("tag", tag).field("usageCount", usageCount);
    return out.text();
}

// Changes holds whole lists and cannot name a single element. To append a page, pass the old and
// new posts joined; a list that is set but empty differs from one left unset.
CommunitySearchData CommunitySearchData::copyWith(const Changes& c) const
{
    CommunitySearchData d = *this;
    change(d.posts, c.posts);
    change(d.authors, c.authors);
    change(d.tags, c.tags);
    change(d.hasMore, c.hasMore);
    return d;
}

std::size_t CommunitySearchData::hash() const
{
    return hashRecord("CommunitySearchData", posts, authors, tags, hasMore);
}

QString CommunitySearchData::toString() const
{
    TextForm out("CommunitySearchData");
    out.field("posts", posts)
        .field("authors", authors)
        .field("tags", tags)
        .field("hasMore", hasMore);
    return out.text();
}

PublishOptions PublishOptions::copyWith(const Changes& c) const
{
    PublishOptions o = *this;
    change(o.title, c.title);
    change(o.tacticalContext, c.tacticalContext);
    change(o.tags, c.tags);
    change(o.contentType, c.contentType);
    change(o.exerciseMetadata, c.exerciseMetadata);
    change(o.eventTag, c.eventTag);
    change(o.isQuickReaction, c.isQuickReaction);
    change(o.videoUrl, c.videoUrl);
    change(o.videoTrimStartMs, c.videoTrimStartMs);
    change(o.videoTrimEndMs, c.videoTrimEndMs);
    return o;
}

Json PublishOptions::toJson() const
{
    // The number equals the count of keys added below; keep the two in step when a field is added.
    ObjectWriter out(10);
    // A default-built Json is null, so exerciseMetadata keeps its key when absent. The trim bounds
    // tell 0 from absent: a start of 0 is written as 0, a missing one as null.
    out.add("title", jsonText(title))
        .add("tacticalContext", jsonOptionalText(tacticalContext))
        .add("tags", jsonStringList(tags))
        .add("contentType", Json(utf8(enumName(contentType))))
        .add("exerciseMetadata", exerciseMetadata ? exerciseMetadata->toJson() : Json())
        .add("eventTag", jsonOptionalText(eventTag))
        .add("isQuickReaction", isQuickReaction)
        .add("videoUrl", jsonOptionalText(videoUrl))
        .add("videoTrimStartMs", jsonOptionalInt(videoTrimStartMs))
        .add("videoTrimEndMs", jsonOptionalInt(videoTrimEndMs));
    return out.take();
}

std::size_t PublishOptions::hash() const
{
    return hashRecord("PublishOptions", title, tacticalContext, tags, contentType, exerciseMetadata,
        eventTag, isQuickReaction, videoUrl, videoTrimStartMs, videoTrimEndMs);
}

QString PublishOptions::toString() const
{
    TextForm out("PublishOptions");
    out.field("title", title)
        .field("tacticalContext", tacticalContext)
        .field("tags", tags)
        .field("contentType", contentType)
        .field("exerciseMetadata", exerciseMetadata)
        .field("eventTag", eventTag)
        .field("isQuickReaction", isQuickReaction)
        .field("videoUrl", videoUrl)
        .field("videoTrimStartMs", videoTrimStartMs)
        .field("videoTrimEndMs", videoTrimEndMs);
    return out.text();
}

UserProfileData UserProfileData::copyWith(const Changes& c) const
{
    UserProfileData p = *this;
    change(p.userId, c.userId);
    change(p.displayName, c.displayName);
    change(p.strategyCount, c.strategyCount);
    change(p.templateCount, c.templateCount);
    change(p.createdAt, c.createdAt);
    change(p.handle, c.handle);
    return p;
}

// Reads run top to bottom and the first failure ends the call, so a row lacking both user_id and
// created_at fails on user_id and no half-filled profile gets out.
UserProfileData UserProfileData::fromDatabase(const Json& row)
{
    expectRecordObject(row, "UserProfileData");
    UserProfileData p;
    p.userId = requiredString(row, "user_id");
    // Same fallback as the member initialiser, so a default-built profile and a row with a null
    // name agree; change both together.
    p.displayName = stringOr(row, "display_name", QStringLiteral("Coach"));
    p.strategyCount = intOr(row, "strategy_count", 0);
    p.templateCount = intOr(row, "template_count", 0);
    p.createdAt = requiredDateTime(row, "created_at");
    p.handle = readOptionalString(row, "handle");
    return p;
}

std::size_t UserProfileData::hash() const
{
    return hashRecord(
        "UserProfileData", userId, displayName, strategyCount, templateCount, createdAt, handle);
}

QString UserProfileData::toString() const
{
    TextForm out("UserProfileData");
    out.field("userId", userId)
        .field("displayName", displayName)
        .field("strategyCount", strategyCount)
        .field("templateCount", templateCount)
        .field("createdAt", createdAt)
        .field("handle", handle);
    return out.text();
}

} // namespace velmora
