/*
 * Builds community posts from database rows and gives them copying, JSON, hashing and text. The
 * play column comes in three forms, a JSON object, a JSON text or a Base64 archive, and all end as
 * one JSON map. Archives need the process-wide reader, which has to be registered before the first
 * one is decoded. Fields shared with other post types go through common head, counts and tail
 * helpers, and the order of those calls sets the field order.
 */
#include "data/models/community/community_post.h"

#include "data/models/community/internal/post_parts.h"

#include "core/compression.h"

#include <QByteArray>

namespace velmora {

using namespace models_internal;

namespace {

// A published play deflates to far less; the cap keeps a hostile row from filling memory.
constexpr std::size_t kMaxPayloadBytes = 32 * 1024 * 1024;

// A function-local static is built on first use, so registration works even during static
// initialisation. Construction alone is synchronised; register the reader before other threads
// start decoding.
CommunityPost::CloudSyncPlayReader& playReader()
{
    static CommunityPost::CloudSyncPlayReader reader;
    return reader;
}

// The play map of an archive column text, or none when any step fails.
std::optional<Json> archivePlay(const std::string& text)
{
    // Without the abort flag Qt skips invalid characters, and ordinary text could decode to
    // meaningless bytes instead of being turned down.
    const auto decoded = QByteArray::fromBase64Encoding(
        QByteArray::fromStdString(text), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return std::nullopt;
    const CommunityPost::CloudSyncPlayReader& reader = playReader();
    // Stays outside the try: a missing reader is a setup error, and the catch below is meant for
    // payloads that are not archives.
    if (!reader)
        throw StateError(QStringLiteral("No cloud-sync play reader is registered"));
    try {
        Json play = reader(inflateZlibCapped(decoded.decoded, kMaxPayloadBytes));
        if (play.is_object())
            return play;
    } catch (const std::exception&) {
        // Not an archive: the JSON reading decides.
    }
    return std::nullopt;
}

} // namespace

void CommunityPost::setCloudSyncPlayReader(CloudSyncPlayReader reader)
{
    playReader() = std::move(reader);
}

bool CommunityPost::hasCloudSyncPlayReader()
{
    return static_cast<bool>(playReader());
}

JsonMap CommunityPost::decodeStrategyPayload(const Json& value)
{
    if (value.is_object())
        return JsonMap(value);
    if (!value.is_string())
        throw FormatError(QStringLiteral("strategy_data must be an object or a text"));
    const std::string& text = value.get_ref<const std::string&>();
    // The empty test comes first because front() needs a character. Neither bracket belongs to the
    // Base64 alphabet, so skipping the archive step for them loses nothing. JSON with a leading
    // space does try it, fails on the space and is parsed below.
    if (text.empty() || (text.front() != '{' && text.front() != '[')) {
        if (std::optional<Json> play = archivePlay(text))
            return JsonMap(std::move(*play));
    }
    // With exceptions off, broken text yields a discarded value, which is not an object; "[1,2]"
    // parses but is no object either. Both give the empty map.
    Json parsed = Json::parse(text, nullptr, false);
    if (!parsed.is_object())
        return JsonMap();
    return JsonMap(std::move(parsed));
}

// Decodes before returning, so the task is already finished. Errors travel in the task rather than
// being thrown at the call.
Task<JsonMap> CommunityPost::decodeStrategyPayloadAsync(Json value)
{
    try {
        return Task<JsonMap>::ready(decodeStrategyPayload(value));
    } catch (...) {
        return Task<JsonMap>::failed(std::current_exception());
    }
}

CommunityPost CommunityPost::fromDatabase(const Json& row)
{
    expectRecordObject(row, "CommunityPost");
    const Json* payload = presentMember(row, "strategy_data");
    if (!payload)
        throw FormatError(QStringLiteral("strategy_data is required"));
    Fields f;
    // Broken text does not reject the row: the post loads with an empty play map. A payload of the
    // wrong kind, such as a number, throws before other columns are read.
    f.strategyData = decodeStrategyPayload(*payload);
    readSharedColumns(row, f);
    if (const Json* exercise = presentMember(row, "exercise_metadata"))
        f.exerciseMetadata
            = ExerciseMetadata::fromJson(expectObject(*exercise, "exercise_metadata"));
    f.updatedAt = optionalDateTime(row, "updated_at");
    f.deletedAt = optionalDateTime(row, "deleted_at");
    return CommunityPost(std::move(f));
}

Task<CommunityPost> CommunityPost::fromDatabaseAsync(Json row)
{
    try {
        return Task<CommunityPost>::ready(fromDatabase(row));
    } catch (...) {
        return Task<CommunityPost>::failed(std::current_exception());
    }
}

CommunityPost CommunityPost::copyWith(const Changes& c) const
{
    Fields f = *m;
    changeShared(f, c);
    // The play and its encoded text change independently, so a caller replacing strategyData has
    // to pass a matching encodedStrategyData or clear it.
    change(f.strategyData, c.strategyData);
    change(f.exerciseMetadata, c.exerciseMetadata);
    change(f.updatedAt, c.updatedAt);
    change(f.deletedAt, c.deletedAt);
    change(f.encodedStrategyData, c.encodedStrategyData);
    return CommunityPost(std::move(f));
}

Json CommunityPost::toJson() const
{
    // Counts the helpers' keys too: five are added directly here, and the head, counts and tail
    // helpers supply the other 21.
    ObjectWriter out(26);
    headJson(out, *m);
    out.add("strategyData", m->strategyData.json())
        .add("exerciseMetadata", m->exerciseMetadata ? m->exerciseMetadata->toJson() : Json());
    countsJson(out, *m);
    out.add("updatedAt", jsonOptionalDateTime(m->updatedAt))
        .add("deletedAt", jsonOptionalDateTime(m->deletedAt))
        .add("encodedStrategyData", jsonOptionalText(m->encodedStrategyData));
    tailJson(out, *m);
    return out.take();
}

std::size_t CommunityPost::hash() const
{
    // The seed runs through the pieces in field order, and the type name enters once, at the
    // start; the later records pass an empty name.
    std::size_t seed = headHash(hashRecord("CommunityPost"), *m);
    seed = mix(seed, hashRecord("", m->strategyData, m->exerciseMetadata));
    seed = countsHash(seed, *m);
    seed = mix(seed, hashRecord("", m->updatedAt, m->deletedAt, m->encodedStrategyData));
    return tailHash(seed, *m);
}

QString CommunityPost::toString() const
{
    TextForm out("CommunityPost");
    headText(out, *m);
    out.field("strategyData", m->strategyData).field("exerciseMetadata", m->exerciseMetadata);
    countsText(out, *m);
    out.field("updatedAt", m->updatedAt)
        .field("deletedAt", m->deletedAt)
        .field("encodedStrategyData", m->encodedStrategyData);
    tailText(out, *m);
    return out.text();
}

} // namespace velmora
