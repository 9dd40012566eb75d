#include "data/repositories/community/remote_community_repository.h"

#include "core/utf8.h"
#include "data/models/strategy.h"
#include "data/providers/network_providers.h"
#include "data/services/backend/backend_client.h"
#include "data/services/backend/rest_query.h"
#include "data/services/backend/supabase_client.h"
#include "data/services/sharing/strategy_encoder_service.h"

#include "core/errors/backend_query_error.h"
#include "core/errors/community_exceptions.h"
#include "core/errors/error_cause.h"
#include "core/json.h"
#include "core/platform_errors.h"

#include <QFile>

#include <algorithm>
#include <functional>
#include <utility>

namespace velmora {

namespace {

const QString kListColumns = QStringLiteral(
    "id, author_display_name, author_handle, content_type, activity_id, title, tactical_context, "
    "tags, reaction_counts, view_count, share_count, is_quick_reaction, event_tag, thumbnail_url, "
    "created_at, video_url, video_trim_start_ms, video_trim_end_ms");
const QString kOwnListColumns
    = kListColumns + QStringLiteral(", moderation_state, moderation_reason");
const QString kPublicPostTail = QStringLiteral(
    "author_display_name, author_handle, content_type, activity_id, title, tactical_context, "
    "strategy_data, exercise_metadata, tags, reaction_counts, view_count, share_count, "
    "is_quick_reaction, event_tag, thumbnail_url, created_at, updated_at, deleted_at, video_url, "
    "video_trim_start_ms, video_trim_end_ms");
const QString kPublicPostColumns = QStringLiteral("id, ") + kPublicPostTail;
const QString kMemberPostColumns = QStringLiteral("id, author_id, ") + kPublicPostTail
    + QStringLiteral(", moderation_state, moderation_reason");
const QString kPosts = QStringLiteral("community_posts");
constexpr int64_t kAuthorRows = 100;
// The columns a search text is looked for in.
const std::vector<const char*> kPostSearchColumns { "title", "tactical_context", "author_handle" };
const std::vector<const char*> kAuthorSearchColumns { "author_handle" };

// One named parameter or column; coroutines build their JSON through it (GCC 12 cannot keep
// braced JSON lists in a coroutine frame).
Json field(const char* name, Json value)
{
    Json out = Json::object();
    out[name] = std::move(value);
    return out;
}

Json with(Json object, const char* name, Json value)
{
    object[name] = std::move(value);
    return object;
}

RunOptions upload()
{
    return { .direction = QStringLiteral("upload") };
}

Json optionalText(const std::optional<QString>& value)
{
    return value ? Json(utf8String(*value)) : Json();
}

Json optionalInt(const std::optional<int64_t>& value)
{
    return value ? Json(*value) : Json();
}

Json textArray(const QStringList& list)
{
    Json out = Json::array();
    for (const QString& item : list)
        out.push_back(utf8String(item));
    return out;
}

Json utcText(const DateTime& time)
{
    return utf8String(time.toUtc().toIso8601());
}

// Backslash, "%" and "_" match themselves in a LIKE pattern.
// The text as a like pattern that matches it literally. The wire protocol reads "*" as "%" and
// has no escape for it, so a "*" goes as "_" (any one character) and the caller keeps only the
// rows that hold the text itself (`holdsLiterally`).
QString likeLiteral(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'*') {
            out += u'_';
            continue;
        }
        if (c == u'\\' || c == u'%' || c == u'_')
            out += u'\\';
        out += c;
    }
    return out;
}

// Whether one of `columns` of `row` holds `text`, ignoring case as the search does; always true
// for a text without "*", whose pattern the backend matched exactly.
bool holdsLiterally(const Json& row, const std::vector<const char*>& columns, const QString& text)
{
    if (!text.contains(u'*'))
        return true;
    for (const char* column : columns) {
        const auto found = row.find(column);
        if (found != row.end() && found->is_string()
            && QString::fromStdString(found->get<std::string>())
                   .contains(text, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString withoutLeadingAt(const QString& text)
{
    return text.startsWith(u'@') ? text.mid(1) : text;
}

// A backend query error as the community exception E with the operation's prefix; anything
// else passes unchanged.
template<typename E, typename T> Task<T> wrapped(Task<T> call, QString prefix)
{
    std::exception_ptr failure;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await call;
            co_return;
        } else {
            co_return co_await std::move(call);
        }
    } catch (const BackendQueryError& error) {
        failure = std::make_exception_ptr(
            E(prefix + error.message(), { .code = error.code(), .cause = ErrorCause::of(error) }));
    }
    std::rethrow_exception(failure);
}

// The newest rows of the pages `page(before)` gives that hold `text` literally, at most `limit`.
// A "*" reaches the backend as a one-character wildcard, so a page can hold rows that do not
// match: the next pages (strictly before the last row's `created_at`) are asked for until
// `limit` rows match or the backend has no more, so that a match behind others is still found
// and a full answer still means there may be more.
Task<Json> literalRows(std::function<RestQuery(const Json& before)> page, Json before,
    int64_t limit, std::vector<const char*> columns, QString text, QString prefix,
    RemoteCommunityRepository::StillWanted stillWanted)
{
    Json kept = Json::array();
    for (bool first = true;; first = false) {
        if (!first && stillWanted && !stillWanted())
            co_return kept;
        const RestQuery q = page(before);
        Task<RestResult> sent = wrapped<CommunityFetchException>(q.execute(), prefix);
        const RestResult result = co_await std::move(sent);
        if (!result.rows.is_array())
            co_return kept;
        for (const Json& row : result.rows) {
            if (!holdsLiterally(row, columns, text))
                continue;
            kept.push_back(row);
            if (static_cast<int64_t>(kept.size()) >= limit)
                co_return kept;
        }
        if (static_cast<int64_t>(result.rows.size()) < limit || !text.contains(u'*'))
            co_return kept;
        const auto last = result.rows.back().find("created_at");
        if (last == result.rows.back().end() || !last->is_string())
            co_return kept;
        before = *last;
    }
}

// Sends a write that asks for its changed rows back. The row rules answer a write they refuse
// (another author's post, a post gone) with no row and no error: that is a failure too.
Task<void> changedOneRow(RestQuery query, QString prefix)
{
    Task<RestResult> sent = wrapped<CommunityFetchException>(query.execute(), prefix);
    const RestResult result = co_await std::move(sent);
    if (!result.rows.is_array() || result.rows.empty())
        throw CommunityFetchException(prefix + QStringLiteral("no post was changed"));
}

// `fallback` for a backend query error; other failures pass.
template<typename T> Task<T> queryErrorGives(Task<T> call, T fallback)
{
    try {
        co_return co_await std::move(call);
    } catch (const BackendQueryError&) {
    }
    co_return fallback;
}

// `fallback` for every failure.
template<typename T> Task<T> anyFailureGives(Task<T> call, T fallback)
{
    try {
        co_return co_await std::move(call);
    } catch (...) {
    }
    co_return fallback;
}

Task<void> quietly(Task<void> call)
{
    try {
        co_await call;
    } catch (...) {
    }
}

// One function call whose backend query error becomes E with the prefix; the result as sent.
template<typename E>
Task<Json> wrappedRpc(const BackendClient* client, QString name, Json params, QString prefix)
{
    Task<Json> sent = client->rpc(std::move(name), std::move(params));
    Task<Json> guarded = wrapped<E>(std::move(sent), std::move(prefix));
    co_return co_await guarded;
}

Task<void> plainRpc(const BackendClient* client, QString name, Json params)
{
    Task<Json> sent = client->rpc(std::move(name), std::move(params));
    co_await sent;
}

std::vector<CommunityPostMetadata> metadataOf(const Json& rows)
{
    std::vector<CommunityPostMetadata> out;
    if (!rows.is_array())
        return out;
    out.reserve(rows.size());
    for (const Json& row : rows)
        out.push_back(CommunityPostMetadata::fromDatabase(row));
    return out;
}

// Highest score first; equal scores keep their newest-first order.
void sortByTrendingScore(std::vector<CommunityPostMetadata>& posts)
{
    std::vector<std::pair<int64_t, std::size_t>> keys;
    keys.reserve(posts.size());
    for (std::size_t i = 0; i < posts.size(); ++i)
        keys.emplace_back(posts[i].trendingScore(), i);
    std::stable_sort(
        keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<CommunityPostMetadata> sorted;
    sorted.reserve(posts.size());
    for (const auto& [score, index] : keys)
        sorted.push_back(std::move(posts[index]));
    posts = std::move(sorted);
}

Json activityIds(const OrderedSet<QString>& ids)
{
    Json out = Json::array();
    for (const QString& id : ids)
        out.push_back(utf8String(id));
    return out;
}

bool isPlainSegment(const QString& segment)
{
    return !segment.isEmpty() && segment != QLatin1String(".") && segment != QLatin1String("..")
        && !segment.contains(u'/') && !segment.contains(u'\\');
}

Json insertedRow(const CommunityPost& post)
{
    Json row = Json::object();
    row["id"] = utf8String(post.id());
    row["author_id"] = optionalText(post.authorId());
    row["author_display_name"] = utf8String(post.authorDisplayName());
    row["author_handle"] = optionalText(post.authorHandle());
    row["content_type"] = utf8String(enumName(post.contentType()));
    row["activity_id"] = utf8String(post.activityId());
    row["title"] = utf8String(post.title());
    row["tactical_context"] = utf8String(post.tacticalContext());
    row["strategy_data"] = post.encodedStrategyData() ? utf8String(*post.encodedStrategyData())
                                                      : post.strategyData().json().dump();
    row["exercise_metadata"] = post.exerciseMetadata() ? post.exerciseMetadata()->toJson() : Json();
    row["tags"] = textArray(post.tags());
    row["is_quick_reaction"] = post.isQuickReaction();
    row["event_tag"] = optionalText(post.eventTag());
    row["thumbnail_url"] = optionalText(post.thumbnailUrl());
    row["video_url"] = optionalText(post.videoUrl());
    row["video_trim_start_ms"] = optionalInt(post.videoTrimStartMs());
    row["video_trim_end_ms"] = optionalInt(post.videoTrimEndMs());
    row["created_at"] = utcText(post.createdAt());
    return row;
}

} // namespace

void installCommunityPlayReader()
{
    if (CommunityPost::hasCloudSyncPlayReader())
        return;
    CommunityPost::setCloudSyncPlayReader([](QByteArrayView payload) {
        // A fresh encoder per value: it keeps no state between plays.
        const StrategyEncoderService encoder;
        return encoder.decodeStrategyFromCloudSync(payload).toJson();
    });
}

RemoteCommunityRepository::RemoteCommunityRepository(
    RemoteBackend backend, std::shared_ptr<RequestExecutor> executor)
    : m_backend(std::move(backend))
    , m_runner(std::move(executor))
{
    installCommunityPlayReader();
}

void RemoteCommunityRepository::ensureOnline() const
{
    if (m_backend.isOnline && m_backend.isOnline())
        return;
    throw CommunityFetchException(
        QStringLiteral("Network unavailable"), { .code = QStringLiteral("OFFLINE") });
}

bool RemoteCommunityRepository::signedIn() const
{
    return m_backend.currentUserId().has_value();
}

QString RemoteCommunityRepository::thumbnailPath(const QString& accountId, const QString& postId)
{
    if (!isPlainSegment(accountId) || !isPlainSegment(postId))
        throw ArgumentError(QStringLiteral("Thumbnail path needs plain account and post ids"));
    return accountId + u'/' + postId + QStringLiteral("/thumbnail.png");
}

Task<std::vector<CommunityPostMetadata>> RemoteCommunityRepository::fetchFeedMetadata(
    CommunityFeedQuery query)
{
    ensureOnline();
    const BackendClient* client = m_backend.client;
    const bool visibleOnly = !query.authorIdFilter && signedIn();
    auto call = [client, query, visibleOnly]() -> Task<std::vector<CommunityPostMetadata>> {
        RestQuery q = client->from(kPosts);
        q.select(query.authorIdFilter ? kOwnListColumns : kListColumns);
        if (visibleOnly)
            q.eq(QStringLiteral("moderation_state"), "visible");
        if (query.activityFilter.size() > 0)
            q.in(QStringLiteral("activity_id"), activityIds(query.activityFilter));
        if (query.contentTypeFilter)
            q.eq(QStringLiteral("content_type"), utf8String(enumName(*query.contentTypeFilter)));
        if (query.eventTagFilter)
            q.eq(QStringLiteral("event_tag"), utf8String(*query.eventTagFilter));
        if (query.authorIdFilter)
            q.eq(QStringLiteral("author_id"), utf8String(*query.authorIdFilter));
        if (query.authorHandleFilter)
            q.eq(QStringLiteral("author_handle"), utf8String(*query.authorHandleFilter));
        if (query.cursor)
            q.lt(QStringLiteral("created_at"), utcText(*query.cursor));
        q.is(QStringLiteral("deleted_at"), nullptr)
            .order(QStringLiteral("created_at"), false)
            .limit(kPageSize);
        Task<RestResult> sent = wrapped<CommunityFetchException>(
            q.execute(), QStringLiteral("Failed to fetch feed: "));
        const RestResult result = co_await std::move(sent);
        std::vector<CommunityPostMetadata> posts = metadataOf(result.rows);
        if (query.sort == CommunityFeedSort::trending)
            sortByTrendingScore(posts);
        co_return posts;
    };
    return m_runner.run<std::vector<CommunityPostMetadata>>(
        std::move(call), QStringLiteral("community.fetchFeedMetadata"));
}

namespace {

Task<std::optional<CommunityPost>> onePost(
    const BackendClient* client, QString columns, QString postId)
{
    RestQuery q = client->from(kPosts);
    q.select(columns).eq(QStringLiteral("id"), utf8String(postId)).limit(1);
    Task<RestResult> sent
        = wrapped<CommunityFetchException>(q.execute(), QStringLiteral("Failed to fetch post: "));
    const RestResult result = co_await std::move(sent);
    if (!result.rows.is_array() || result.rows.empty())
        co_return std::nullopt;
    Task<CommunityPost> read = CommunityPost::fromDatabaseAsync(result.rows[0]);
    co_return co_await read;
}

} // namespace

Task<std::optional<CommunityPost>> RemoteCommunityRepository::fetchPublicPost(QString postId)
{
    ensureOnline();
    const BackendClient* client = m_backend.client;
    return m_runner.run<std::optional<CommunityPost>>(
        [client, postId] { return onePost(client, kPublicPostColumns, postId); },
        QStringLiteral("community.fetchPublicPost"));
}

Task<std::optional<CommunityPost>> RemoteCommunityRepository::fetchPost(QString postId)
{
    ensureOnline();
    const BackendClient* client = m_backend.client;
    return m_runner.run<std::optional<CommunityPost>>(
        [client, postId] { return onePost(client, kMemberPostColumns, postId); },
        QStringLiteral("community.fetchPost"));
}

namespace {

Task<void> counter(const RemoteBackend& backend, const RepositoryRunner& runner,
    const char* function, QString label, QString postId)
{
    if (!backend.isOnline || !backend.isOnline())
        co_return;
    const BackendClient* client = backend.client;
    const QString name = QString::fromLatin1(function);
    const Json params = field("p_post_id", utf8String(postId));
    Task<void> sent = runner.run<void>(
        [client, name, params] { return plainRpc(client, name, params); }, label, upload());
    Task<void> quiet = quietly(std::move(sent));
    co_await quiet;
}

} // namespace

Task<void> RemoteCommunityRepository::incrementViews(QString postId)
{
    return counter(m_backend, m_runner, "increment_post_views",
        QStringLiteral("community.incrementViews"), std::move(postId));
}

Task<void> RemoteCommunityRepository::incrementShares(QString postId)
{
    return counter(m_backend, m_runner, "increment_post_shares",
        QStringLiteral("community.incrementShares"), std::move(postId));
}

Task<ReactionCounts> RemoteCommunityRepository::upsertReaction(QString postId)
{
    ensureOnline();
    const BackendClient* client = m_backend.client;
    const Json params = with(field("p_post_id", utf8String(postId)), "p_reaction_type", "fire");
    auto call = [client, params]() -> Task<ReactionCounts> {
        Task<Json> sent = wrappedRpc<CommunityReactionException>(
            client, QStringLiteral("upsert_reaction"), params, QStringLiteral("Failed to react: "));
        const Json counts = co_await std::move(sent);
        ReactionCounts out;
        if (counts.is_object()) {
            for (auto it = counts.begin(); it != counts.end(); ++it)
                out.set(QString::fromStdString(it.key()), readInt(it.value(), "reaction count"));
        }
        co_return out;
    };
    return m_runner.run<ReactionCounts>(
        std::move(call), QStringLiteral("community.upsertReaction"), upload());
}

Task<OrderedMap<QString, ReactionType>> RemoteCommunityRepository::batchGetUserReactions(
    QStringList postIds)
{
    using Result = OrderedMap<QString, ReactionType>;
    if (!m_backend.isOnline || !m_backend.isOnline() || !signedIn() || postIds.isEmpty())
        co_return Result {};
    const BackendClient* client = m_backend.client;
    const Json params = field("p_post_ids", textArray(postIds));
    auto call = [client, params]() -> Task<Result> {
        Task<Json> sent = client->rpc(QStringLiteral("batch_get_user_reactions"), params);
        const Json rows = co_await std::move(sent);
        Result out;
        if (!rows.is_array())
            co_return out;
        for (const Json& row : rows) {
            if (!row.is_object() || !row.value("post_id", Json()).is_string()
                || !row.value("reaction_type", Json()).is_string())
                continue;
            const auto type = enumFromName<ReactionType>(
                QString::fromStdString(row["reaction_type"].get<std::string>()));
            if (type)
                out.set(QString::fromStdString(row["post_id"].get<std::string>()), *type);
        }
        co_return out;
    };
    Task<Result> sent
        = m_runner.run<Result>(std::move(call), QStringLiteral("community.batchGetUserReactions"));
    Task<Result> quiet = anyFailureGives(std::move(sent), Result {});
    co_return co_await quiet;
}

Task<std::vector<TagSearchResult>> RemoteCommunityRepository::searchTags(QString text)
{
    ensureOnline();
    const BackendClient* client = m_backend.client;
    const Json params = with(field("p_query", utf8String(text)), "p_limit", 10);
    auto call = [client, params]() -> Task<std::vector<TagSearchResult>> {
        Task<Json> sent
            = wrappedRpc<CommunityFetchException>(client, QStringLiteral("search_community_tags"),
                params, QStringLiteral("Failed to search tags: "));
        const Json rows = co_await std::move(sent);
        std::vector<TagSearchResult> out;
        if (!rows.is_array())
            co_return out;
        for (const Json& row : rows) {
            out.push_back({ .tag = readString(row.at("tag"), "tag"),
                .usageCount = readInt(row.at("usage_count"), "usage_count") });
        }
        co_return out;
    };
    return m_runner.run<std::vector<TagSearchResult>>(
        std::move(call), QStringLiteral("community.searchTags"));
}

Task<std::vector<AuthorSearchResult>> RemoteCommunityRepository::searchAuthors(
    QString text, StillWanted stillWanted)
{
    ensureOnline();
    const BackendClient* client = m_backend.client;
    const QString literal = withoutLeadingAt(text);
    const QString pattern = QStringLiteral("%") + likeLiteral(literal) + QStringLiteral("%");
    auto call = [client, pattern, literal, stillWanted]() -> Task<std::vector<AuthorSearchResult>> {
        // The cursor of a further page needs the rows' times; a plain text needs one page.
        const QString columns = literal.contains(u'*')
            ? QStringLiteral("author_display_name, author_handle, created_at")
            : QStringLiteral("author_display_name, author_handle");
        auto page = [client, pattern, columns](const Json& before) {
            RestQuery q = client->from(kPosts);
            q.select(columns).ilike(QStringLiteral("author_handle"), pattern);
            if (!before.is_null())
                q.lt(QStringLiteral("created_at"), before);
            q.is(QStringLiteral("deleted_at"), nullptr)
                .order(QStringLiteral("created_at"), false)
                .limit(kAuthorRows);
            return q;
        };
        Task<Json> sent = literalRows(page, Json(), kAuthorRows, kAuthorSearchColumns, literal,
            QStringLiteral("Failed to search authors: "), stillWanted);
        const Json rows = co_await std::move(sent);
        std::vector<AuthorSearchResult> groups;
        OrderedMap<QString, std::size_t> indexOf;
        for (const Json& row : rows) {
            const std::optional<QString> handle = readOptionalString(row, "author_handle");
            // A null display name fails the search, as any mistyped column does.
            const QString name = readString(
                row.contains("author_display_name") ? row["author_display_name"] : Json(),
                "author_display_name");
            if (!handle)
                continue;
            if (const std::size_t* at = indexOf.find(*handle)) {
                groups[*at].postCount += 1;
                groups[*at].displayName = name; // the oldest row's name wins
            } else {
                indexOf.set(*handle, groups.size());
                groups.push_back({ .handle = *handle, .displayName = name, .postCount = 1 });
            }
        }
        std::stable_sort(groups.begin(), groups.end(),
            [](const auto& a, const auto& b) { return a.postCount > b.postCount; });
        if (groups.size() > 5)
            groups.resize(5);
        co_return groups;
    };
    return m_runner.run<std::vector<AuthorSearchResult>>(
        std::move(call), QStringLiteral("community.searchAuthors"));
}

Task<std::vector<CommunityPostMetadata>> RemoteCommunityRepository::searchPosts(
    CommunityFeedQuery query, StillWanted stillWanted)
{
    ensureOnline();
    const BackendClient* client = m_backend.client;
    const bool visibleOnly = signedIn();
    auto call
        = [client, query, visibleOnly, stillWanted]() -> Task<std::vector<CommunityPostMetadata>> {
        const QString text = withoutLeadingAt(query.searchText.value_or(QString()));
        auto page = [client, query, visibleOnly, text](const Json& before) {
            RestQuery q = client->from(kPosts);
            q.select(kListColumns).is(QStringLiteral("deleted_at"), nullptr);
            if (visibleOnly)
                q.eq(QStringLiteral("moderation_state"), "visible");
            if (!text.isEmpty()) {
                const QString pattern = u'%' + likeLiteral(text) + u'%';
                const QString ilike = QStringLiteral("ilike");
                q.orFilter(RestQuery::quotedCondition(QStringLiteral("title"), ilike, pattern)
                    + u','
                    + RestQuery::quotedCondition(QStringLiteral("tactical_context"), ilike, pattern)
                    + u','
                    + RestQuery::quotedCondition(QStringLiteral("author_handle"), ilike, pattern));
            }
            if (query.activityFilter.size() > 0)
                q.in(QStringLiteral("activity_id"), activityIds(query.activityFilter));
            if (query.contentTypeFilter)
                q.eq(
                    QStringLiteral("content_type"), utf8String(enumName(*query.contentTypeFilter)));
            if (!before.is_null())
                q.lt(QStringLiteral("created_at"), before);
            q.order(QStringLiteral("created_at"), false).limit(kPageSize);
            return q;
        };
        Task<Json> sent
            = literalRows(page, query.cursor ? utcText(*query.cursor) : Json(), kPageSize,
                kPostSearchColumns, text, QStringLiteral("Failed to search posts: "), stillWanted);
        const Json kept = co_await std::move(sent);
        co_return metadataOf(kept);
    };
    return m_runner.run<std::vector<CommunityPostMetadata>>(
        std::move(call), QStringLiteral("community.searchPosts"));
}

Task<std::vector<CommunityPostMetadata>> RemoteCommunityRepository::fetchPostsByTags(
    QStringList tags, OrderedSet<QString> activityIds, std::optional<ContentType> contentType)
{
    using Result = std::vector<CommunityPostMetadata>;
    ensureOnline();
    if (tags.isEmpty())
        co_return Result {};
    const BackendClient* client = m_backend.client;
    const bool visibleOnly = signedIn();
    Json wanted = Json::array();
    for (QString tag : tags)
        wanted.push_back(utf8String(tag.remove(u'"')));
    auto call = [client, wanted, activityIds, contentType, visibleOnly]() -> Task<Result> {
        RestQuery q = client->from(kPosts);
        q.select(kListColumns).is(QStringLiteral("deleted_at"), nullptr);
        if (visibleOnly)
            q.eq(QStringLiteral("moderation_state"), "visible");
        // Every element goes into the array literal quoted where needed, escapes included.
        q.overlaps(QStringLiteral("tags"), wanted);
        if (activityIds.size() > 0)
            q.in(QStringLiteral("activity_id"), velmora::activityIds(activityIds));
        if (contentType)
            q.eq(QStringLiteral("content_type"), utf8String(enumName(*contentType)));
        q.order(QStringLiteral("created_at"), false).limit(kPageSize);
        const RestResult result = co_await q.execute();
        co_return metadataOf(result.rows);
    };
    Task<Result> sent
        = m_runner.run<Result>(std::move(call), QStringLiteral("community.fetchPostsByTags"));
    Task<Result> quiet = queryErrorGives(std::move(sent), Result {});
    co_return co_await quiet;
}

Task<std::optional<UserProfileData>> RemoteCommunityRepository::fetchUserProfile(QString userId)
{
    ensureOnline();
    RestQuery q = m_backend.client->from(QStringLiteral("user_profiles"));
    q.select(QStringLiteral(
                 "user_id, display_name, strategy_count, template_count, created_at, handle"))
        .eq(QStringLiteral("user_id"), utf8String(userId))
        .limit(1);
    Task<RestResult> sent = wrapped<CommunityFetchException>(
        q.execute(), QStringLiteral("Failed to fetch profile: "));
    const RestResult result = co_await std::move(sent);
    if (!result.rows.is_array() || result.rows.empty())
        co_return std::nullopt;
    co_return UserProfileData::fromDatabase(result.rows[0]);
}

Task<int64_t> RemoteCommunityRepository::fetchCommunityPostCount(QString userId)
{
    ensureOnline();
    RestQuery q = m_backend.client->from(kPosts);
    q.select(QStringLiteral("id"))
        .eq(QStringLiteral("author_id"), utf8String(userId))
        .is(QStringLiteral("deleted_at"), nullptr)
        .countExact()
        .limit(0);
    try {
        const RestResult result = co_await q.execute();
        co_return result.count.value_or(0);
    } catch (...) {
    }
    co_return 0;
}

Task<std::optional<UserProfileData>> RemoteCommunityRepository::fetchOtherUserProfile(
    QString handle)
{
    ensureOnline();
    const BackendClient* client = m_backend.client;
    try {
        RestQuery first = client->from(kPosts);
        first.select(QStringLiteral("author_display_name, author_handle, created_at"))
            .eq(QStringLiteral("author_handle"), utf8String(handle))
            .is(QStringLiteral("deleted_at"), nullptr)
            .order(QStringLiteral("created_at"), true)
            .limit(1);
        const RestResult oldest = co_await first.execute();
        if (!oldest.rows.is_array() || oldest.rows.empty())
            co_return std::nullopt;
        RestQuery count = client->from(kPosts);
        count.select(QStringLiteral("id"))
            .eq(QStringLiteral("author_handle"), utf8String(handle))
            .is(QStringLiteral("deleted_at"), nullptr)
            .countExact()
            .limit(0);
        const RestResult counted = co_await count.execute();
        const Json& row = oldest.rows[0];
        UserProfileData profile;
        profile.userId = handle;
        profile.displayName
            = readOptionalString(row, "author_display_name").value_or(QStringLiteral("Coach"));
        profile.strategyCount = counted.count.value_or(0);
        profile.templateCount = 0;
        profile.createdAt = DateTime::parse(readString(row.at("created_at"), "created_at"));
        profile.handle = readOptionalString(row, "author_handle");
        co_return profile;
    } catch (...) {
    }
    co_return std::nullopt;
}

Task<std::optional<JsonMap>> RemoteCommunityRepository::fetchThumbnailStrategy(QString postId)
{
    using Result = std::optional<JsonMap>;
    ensureOnline();
    const BackendClient* client = m_backend.client;
    auto call = [client, postId]() -> Task<Result> {
        RestQuery q = client->from(kPosts);
        q.select(QStringLiteral("strategy_data"))
            .eq(QStringLiteral("id"), utf8String(postId))
            .limit(1);
        const RestResult result = co_await q.execute();
        if (!result.rows.is_array() || result.rows.empty())
            co_return std::nullopt;
        const Json& row = result.rows[0];
        const Json payload = row.contains("strategy_data") ? row["strategy_data"] : Json();
        Task<JsonMap> decoded = CommunityPost::decodeStrategyPayloadAsync(payload);
        co_return co_await decoded;
    };
    Task<Result> sent
        = m_runner.run<Result>(std::move(call), QStringLiteral("community.fetchThumbnailStrategy"));
    Task<Result> quiet = anyFailureGives(std::move(sent), Result {});
    co_return co_await quiet;
}

Task<OrderedMap<QString, JsonMap>> RemoteCommunityRepository::fetchBatchThumbnailStrategies(
    QStringList postIds)
{
    using Result = OrderedMap<QString, JsonMap>;
    ensureOnline();
    if (postIds.isEmpty())
        co_return Result {};
    const BackendClient* client = m_backend.client;
    auto call = [client, postIds]() -> Task<Result> {
        RestQuery q = client->from(kPosts);
        q.select(QStringLiteral("id, strategy_data")).in(QStringLiteral("id"), textArray(postIds));
        const RestResult result = co_await q.execute();
        std::vector<std::pair<QString, Task<JsonMap>>> decodings;
        for (const Json& row : result.rows) {
            const std::optional<QString> id = readOptionalString(row, "id");
            if (!id)
                continue;
            decodings.emplace_back(*id,
                CommunityPost::decodeStrategyPayloadAsync(
                    row.contains("strategy_data") ? row["strategy_data"] : Json()));
        }
        Result out;
        for (auto& [id, decoding] : decodings) {
            try {
                JsonMap play = co_await decoding;
                out.set(id, std::move(play));
            } catch (...) {
                // A row that does not decode is left out.
            }
        }
        co_return out;
    };
    Task<Result> sent = m_runner.run<Result>(
        std::move(call), QStringLiteral("community.fetchBatchThumbnailStrategies"));
    Task<Result> quiet = anyFailureGives(std::move(sent), Result {});
    co_return co_await quiet;
}

Task<void> RemoteCommunityRepository::uploadPost(CommunityPost post)
{
    ensureOnline();
    const BackendClient* client = m_backend.client;
    const Json row = insertedRow(post);
    auto call = [client, row]() -> Task<void> {
        RestQuery q = client->from(kPosts);
        q.insert(row);
        Task<RestResult> sent = wrapped<CommunityPublishException>(
            q.execute(), QStringLiteral("Failed to publish: "));
        co_await sent;
    };
    return m_runner.run<void>(std::move(call), QStringLiteral("community.uploadPost"), upload());
}

Task<QString> RemoteCommunityRepository::uploadCommunityThumbnail(QString localPath, QString postId)
{
    ensureOnline();
    const std::optional<QString> userId = m_backend.currentUserId();
    if (!userId)
        throw CommunityFetchException(QStringLiteral("Authentication required to upload"),
            { .code = QStringLiteral("UNAUTHENTICATED") });
    const QString path = thumbnailPath(*userId, postId);
    QFile file(localPath);
    if (!file.open(QIODevice::ReadOnly))
        throw ArgumentError(QStringLiteral("Cannot read thumbnail file ") + localPath);
    const QByteArray bytes = file.readAll();
    const QString bucket = QString::fromLatin1(kThumbnailBucket);
    Task<void> stored
        = m_backend.client->upload(bucket, path, bytes, QStringLiteral("image/png"), true);
    co_await stored;
    co_return m_backend.client->publicUrl(bucket, path);
}

Task<void> RemoteCommunityRepository::updatePostThumbnail(QString postId, QString url)
{
    ensureOnline();
    const BackendClient* client = m_backend.client;
    auto call = [client, postId, url]() -> Task<void> {
        RestQuery q = client->from(kPosts);
        q.update(field("thumbnail_url", utf8String(url)))
            .eq(QStringLiteral("id"), utf8String(postId));
        co_await q.execute();
    };
    try {
        Task<void> sent = m_runner.run<void>(
            std::move(call), QStringLiteral("community.updatePostThumbnail"), upload());
        co_await sent;
    } catch (const BackendQueryError&) {
    }
}

Task<void> RemoteCommunityRepository::deleteCommunityThumbnail(QString postId, QString authorId)
{
    ensureOnline();
    try {
        QStringList paths;
        paths << thumbnailPath(authorId, postId);
        Task<void> removed = m_backend.client->remove(QString::fromLatin1(kThumbnailBucket), paths);
        co_await removed;
    } catch (...) {
    }
}

Task<void> RemoteCommunityRepository::softDeletePost(QString postId)
{
    ensureOnline();
    const BackendClient* client = m_backend.client;
    auto call = [client, postId]() -> Task<void> {
        const Json now = utcText(DateTime::nowUtc());
        RestQuery q = client->from(kPosts);
        q.update(with(field("deleted_at", now), "updated_at", now))
            .eq(QStringLiteral("id"), utf8String(postId))
            .returning(QStringLiteral("id"));
        Task<void> sent = changedOneRow(q, QStringLiteral("Failed to unpublish: "));
        co_await sent;
    };
    return m_runner.run<void>(
        std::move(call), QStringLiteral("community.softDeletePost"), upload());
}

Task<void> RemoteCommunityRepository::updatePostMetadata(QString postId, QString title,
    QString tacticalContext, QStringList tags, std::optional<ExerciseMetadata> exerciseMetadata)
{
    ensureOnline();
    const BackendClient* client = m_backend.client;
    Json values = Json::object();
    values["title"] = utf8String(title);
    values["tactical_context"] = utf8String(tacticalContext);
    values["tags"] = textArray(tags);
    if (exerciseMetadata)
        values["exercise_metadata"] = exerciseMetadata->toJson();
    values["updated_at"] = utcText(DateTime::nowUtc());
    auto call = [client, postId, values]() -> Task<void> {
        RestQuery q = client->from(kPosts);
        q.update(values)
            .eq(QStringLiteral("id"), utf8String(postId))
            .returning(QStringLiteral("id"));
        Task<void> sent = changedOneRow(q, QStringLiteral("Failed to update post: "));
        co_await sent;
    };
    return m_runner.run<void>(
        std::move(call), QStringLiteral("community.updatePostMetadata"), upload());
}

const state::Provider<std::shared_ptr<RemoteCommunityRepository>>
    remoteCommunityRepositoryProvider { state::Lifetime::kept,
        [](state::Ref& ref) {
            SupabaseClientService* service = ref.watch(supabaseServiceProvider);
            return std::make_shared<RemoteCommunityRepository>(
                RemoteBackend::of(*service), ref.watch(requestExecutorProvider));
        } };

} // namespace velmora
