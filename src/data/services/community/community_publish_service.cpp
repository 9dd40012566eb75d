/*
 * Turns a play into a community post and takes posts down again. Publishing runs in a fixed order:
 * validation, sign-in, handle lookup, a stripped JSON copy of the play, its packed text, the
 * insert, then the thumbnail. sanitizedPlay feeds both the post's strategyData and
 * encodeStrategyData, so the two forms describe the same play. Failures up to and including the
 * insert reach the caller, while thumbnail work is best effort and cannot undo the post. The
 * generator comes from a process-wide factory that has to be set before its provider is read.
 */
#include "data/services/community/community_publish_service.h"

#include "data/providers/network_providers.h"
#include "data/repositories/community/remote_community_repository.h"
#include "data/services/backend/auth_client.h"
#include "data/services/backend/backend_client.h"
#include "data/services/backend/rest_query.h"
#include "data/services/backend/supabase_client.h"
#include "data/services/sharing/strategy_encoder_service.h"

#include "core/compression.h"
#include "core/errors/community_exceptions.h"
#include "core/ids.h"
#include "core/json.h"
#include "core/platform_errors.h"
#include "core/state/ref.h"

namespace velmora {

namespace {

// zlib's own default level.
constexpr int kDefaultCompression = 6;

CommunityThumbnailGeneratorFactory& generatorFactory()
{
    // Built on first call, so it is ready whatever the order in which globals of other files are
    // initialised. It starts empty, which the provider below reports as a StateError.
    static CommunityThumbnailGeneratorFactory factory;
    return factory;
}

CommunityPublishException refusal(const char* code, const char* message)
{
    return CommunityPublishException(
        QString::fromLatin1(message), { .code = QString::fromLatin1(code) });
}

// Throws on the first rule broken, before any network call. Lengths are UTF-16 units, so 100 emoji
// of two units each make 200 and pass, while 101 make 202 and are refused.
void validate(const Strategy& strategy, const PublishOptions& options)
{
    // Code units of the untrimmed title.
    if (options.title.size() < 1 || options.title.size() > 200)
        throw refusal("INVALID_TITLE", "Title must be 1-200 characters");
    // A quick reaction may have any number of frames; other posts are refused at 4 and pass at 5.
    if (!options.isQuickReaction && strategy.frames().size() < 5)
        throw refusal("INSUFFICIENT_FRAMES", "Strategy must have at least 5 frames to publish");
    if (options.contentType == ContentType::exercise && !options.exerciseMetadata)
        throw refusal(
            "MISSING_EXERCISE_METADATA", "Exercise metadata required for exercise content");
}

// Gives a member only when it is a JSON string. A null object, a missing key, a JSON null or a
// number give none, while an empty string counts as a value.
std::optional<QString> textMember(const Json& object, const char* key)
{
    if (!object.is_object())
        return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

Task<std::optional<QString>> handleOf(const BackendClient* client, QString userId)
{
    RestQuery q = client->from(QStringLiteral("user_profiles"));
    q.select(QStringLiteral("handle")).eq(QStringLiteral("user_id"), userId.toStdString()).limit(1);
    const RestResult result = co_await q.execute();
    // No row and a row whose handle is not text both give none, so a post can be published without
    // a handle.
    if (!result.rows.is_array() || result.rows.empty())
        co_return std::nullopt;
    co_return textMember(result.rows[0], "handle");
}

} // namespace

void setCommunityThumbnailGeneratorFactory(CommunityThumbnailGeneratorFactory factory)
{
    generatorFactory() = std::move(factory);
}

const state::Provider<std::shared_ptr<CommunityThumbnailGenerator>>
    communityThumbnailGeneratorProvider { state::Lifetime::kept,
        [](state::Ref&) -> std::shared_ptr<CommunityThumbnailGenerator> {
            // The factory is looked up when the provider is built, not when it is defined, so
            // setting it during start-up is early enough.
            if (!generatorFactory())
                throw StateError(QStringLiteral(
                    "communityThumbnailGeneratorFactory has not been registered. Call "
                    "registerCommunityServiceFactories() from presentation before reading this "
                    "provider."));
            return generatorFactory()();
        } };

CommunityPublishService::CommunityPublishService(
    std::shared_ptr<RemoteCommunityRepository> repository, RemoteBackend backend,
    std::shared_ptr<RequestExecutor> executor,
    std::shared_ptr<CommunityThumbnailGenerator> thumbnails)
    : m_repository(std::move(repository))
    , m_backend(std::move(backend))
    , m_runner(std::move(executor))
    , m_thumbnails(std::move(thumbnails))
{
}

CommunityPublishService::~CommunityPublishService() = default;

// Takes the first member that is text, even if it is empty. An e-mail with its first "@" at index
// 4 gives its first 4 characters; one without "@" is used whole.
QString CommunityPublishService::displayNameOf(const Json& user)
{
    // Json::value throws on anything but an object, so a null user is turned into null metadata
    // here and falls through to "Coach".
    const Json metadata = user.is_object() ? user.value("user_metadata", Json()) : Json();
    if (auto name = textMember(metadata, "display_name"))
        return *name;
    if (auto name = textMember(metadata, "full_name"))
        return *name;
    if (auto email = textMember(user, "email")) {
        const qsizetype at = email->indexOf(u'@');
        return at < 0 ? *email : email->left(at);
    }
    return QStringLiteral("Coach");
}

Json CommunityPublishService::sanitizedPlay(const Strategy& strategy)
{
    // A deep plain copy through JSON text.
    Json play = Json::parse(strategy.toJson().dump());
    play["id"] = randomUuidV4().toStdString();
    // Erasing an absent key does nothing, so plays without some of these members need no test.
    for (const char* key : { "checksum", "lastModifiedByDevice", "deletedAt", "groupId", "branches",
             "visibilityPresets", "activePresetId" })
        play.erase(key);
    if (play.contains("frames") && play["frames"].is_array()) {
        Json kept = Json::array();
        for (Json& frame : play["frames"]) {
            if (!frame.is_object()) {
                kept.push_back(std::move(frame));
                continue;
            }
            // A missing or null branchId means the main line, as does "main"; a frame with another
            // value is left out.
            const Json branch = frame.value("branchId", Json());
            if (!branch.is_null() && branch != "main")
                continue;
            // Numbers count from 0 over the frames kept so far: main, side, main becomes 0 and 1,
            // with no gap where the side frame was. This must come before push_back, which moves
            // the frame away and raises the size.
            frame["frameNumber"] = static_cast<int64_t>(kept.size());
            frame.erase("branchId");
            kept.push_back(std::move(frame));
        }
        play["frames"] = std::move(kept);
    }
    if (play.contains("objects") && play["objects"].is_object()) {
        // The binding refers to the member inside play, so the assignment changes the map itself.
        for (auto& [id, object] : play["objects"].items()) {
            if (object.is_object())
                object["isGloballyVisible"] = true;
        }
    }
    return play;
}

QString CommunityPublishService::encodeStrategyData(const Json& sanitized)
{
    const StrategyEncoderService encoder;
    // Reads the map back into a Strategy, so the encoder sees the stripped play and not the
    // library's. Base64 is plain ASCII, which makes the fromLatin1 below lossless.
    const QByteArray payload = encoder.encodeStrategyForCloudSync(Strategy::fromJson(sanitized));
    return QString::fromLatin1(deflateZlib(payload, kDefaultCompression).toBase64());
}

Task<CommunityPost> CommunityPublishService::publishStrategy(
    Strategy strategy, PublishOptions options)
{
    validate(strategy, options);
    // The account is read before the first co_await, so the author id and display name belong to
    // whoever was signed in at the start, even if that changes during the lookup.
    const Json user = m_backend.client->auth().currentUser();
    const std::optional<QString> userId = m_backend.currentUserId();
    if (!userId)
        throw refusal("AUTH_REQUIRED", "Authentication required to publish");

    const BackendClient* client = m_backend.client;
    const QString id = *userId;
    // The lambda holds its own copy of the id but a bare pointer to the client, so the client has
    // to outlive the lookup.
    Task<std::optional<QString>> lookup
        = m_runner.run<std::optional<QString>>([client, id] { return handleOf(client, id); },
            QStringLiteral("communityPublish.fetchHandle"));
    const std::optional<QString> handle = co_await lookup;

    const Json sanitized = sanitizedPlay(strategy);
    const QString encoded = encodeStrategyData(sanitized);
    // The post gets an id of its own, separate from the one sanitizedPlay gave the play.
    const CommunityPost snapshot({ .id = randomUuidV4(),
        .authorId = id,
        .authorDisplayName = displayNameOf(user),
        .contentType = options.contentType,
        .title = options.title,
        .tacticalContext = options.tacticalContext.value_or(QString()),
        .activityId = strategy.activityId(),
        .strategyData = JsonMap(sanitized),
        .exerciseMetadata = options.exerciseMetadata,
        .tags = options.tags,
        .isQuickReaction = options.isQuickReaction,
        .eventTag = options.eventTag,
        .createdAt = DateTime::now(),
        .encodedStrategyData = encoded,
        .authorHandle = handle,
        .videoUrl = options.videoUrl,
        .videoTrimStartMs = options.videoTrimStartMs,
        .videoTrimEndMs = options.videoTrimEndMs });

    Task<void> inserted = m_repository->uploadPost(snapshot);
    co_await inserted;
    // Runs after the insert because the link is written to a post that must already exist. It is
    // awaited, so the caller gets the snapshot only once the thumbnail has been linked or given
    // up.
    Task<void> thumbnail = uploadThumbnail(snapshot.id(), strategy);
    co_await thumbnail;
    co_return snapshot;
}

// Each step needs the one before: the local path, then the address it was uploaded to, then the
// link in the post. The local file is deleted last, since the upload needs it.
Task<void> CommunityPublishService::uploadThumbnail(QString postId, Strategy strategy)
{
    try {
        Task<QString> rendering = m_thumbnails->generateCommunityThumbnail(postId, strategy);
        const QString path = co_await rendering;
        Task<QString> uploading = m_repository->uploadCommunityThumbnail(path, postId);
        const QString url = co_await uploading;
        Task<void> linking = m_repository->updatePostThumbnail(postId, url);
        co_await linking;
        m_thumbnails->deleteThumbnail(path);
    } catch (...) {
        // The publication stands without a thumbnail.
    }
}

Task<void> CommunityPublishService::unpublishPost(QString postId)
{
    // Withdrawing comes first: if it throws, the thumbnail is left alone along with the post.
    Task<void> withdrawn = m_repository->softDeletePost(postId);
    co_await withdrawn;
    const std::optional<QString> userId = m_backend.currentUserId();
    if (!userId)
        co_return;
    // Errors end here because the post is already withdrawn, which is what the caller asked for.
    try {
        Task<void> removed = m_repository->deleteCommunityThumbnail(postId, *userId);
        co_await removed;
    } catch (...) {
    }
}

const state::Provider<std::shared_ptr<CommunityPublishService>> communityPublishServiceProvider {
    state::Lifetime::kept,
    [](state::Ref& ref) {
        // The thumbnail generator factory has to be set before this is read, as the service also
        // asks for communityThumbnailGeneratorProvider.
        SupabaseClientService* service = ref.watch(supabaseServiceProvider);
        return std::make_shared<CommunityPublishService>(
            ref.watch(remoteCommunityRepositoryProvider), RemoteBackend::of(*service),
            ref.watch(requestExecutorProvider), ref.watch(communityThumbnailGeneratorProvider));
    }
};

} // namespace velmora
