/*
 * Converts update manifests and release lists between raw bytes, structs and JSON. Parsing decodes
 * the bytes into one JSON object and then reads each key through small helpers that throw when a
 * required key is missing. The writers use the same key names as the parsers, so a written value
 * can be read back. Only structure is checked here: a negative size or a malformed digest passes,
 * and UpdateFeedClient and UpdateDownloader refuse it later.
 */
#include "data/services/update/update_feed.h"

#include "core/platform_errors.h"
#include "core/utf8.h"

#include <QStringList>

namespace velmora {

namespace {

// An absent value is written as an explicit null, which optionalText reads back as none.
Json nullable(const std::optional<QString>& text)
{
    return text ? velmora::toJson(*text) : Json();
}

QString quoted(const std::optional<QString>& text)
{
    return text ? *text : QStringLiteral("null");
}

// Bytes are decoded strictly before parsing, and a valid JSON value that is not an object, such as
// a list, is refused here so that the key lookups can rely on an object.
Json objectOf(const QByteArray& bytes)
{
    const QString text = decodeUtf8Strict(QByteArrayView(bytes));
    Json json = parseJson(utf8String(text));
    if (!json.is_object())
        throw FormatError(QStringLiteral("not an object"));
    return json;
}

QString requiredText(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end())
        throw FormatError(QStringLiteral("missing ") + QString::fromLatin1(key));
    return readString(*it, key);
}

// The type is checked before readInt so that a value such as "12" in quotes is refused with a
// message that names the key.
int64_t requiredInt(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end())
        throw FormatError(QStringLiteral("missing ") + QString::fromLatin1(key));
    if (!it->is_number())
        throw FormatError(QString::fromLatin1(key) + QStringLiteral(" is not a number"));
    return readInt(*it, key);
}

// A missing key and an explicit null both mean none; any other value goes through the same reader
// as required text.
std::optional<QString> optionalText(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    return readString(*it, key);
}

UpdateAsset assetOf(const Json& json)
{
    if (!json.is_object())
        throw FormatError(QStringLiteral("asset is not an object"));
    UpdateAsset asset;
    asset.packageId = requiredText(json, "PackageId");
    asset.version = requiredText(json, "Version");
    // The match is exact, including case: "Full" is accepted and "full" throws, which rejects the
    // whole list.
    const QString type = requiredText(json, "Type");
    if (type == QStringLiteral("Full"))
        asset.type = UpdateAssetType::full;
    else if (type == QStringLiteral("Delta"))
        asset.type = UpdateAssetType::delta;
    else
        throw FormatError(QStringLiteral("asset type ") + type);
    asset.fileName = requiredText(json, "FileName");
    asset.sha1 = optionalText(json, "SHA1");
    asset.sha256 = optionalText(json, "SHA256");
    asset.size = requiredInt(json, "Size");
    asset.notesMarkdown = optionalText(json, "NotesMarkdown");
    return asset;
}

} // namespace

Json SignedUpdateManifest::toJson() const
{
    Json json = Json::object();
    json["schema"] = schema;
    json["channel"] = velmora::toJson(channel);
    json["packId"] = velmora::toJson(packId);
    json["generatedAt"] = velmora::toJson(generatedAt);
    json["keyId"] = velmora::toJson(keyId);
    json["latestVersion"] = velmora::toJson(latestVersion);
    json["minimumSupportedVersion"] = velmora::toJson(minimumSupportedVersion);
    json["feedSha256"] = velmora::toJson(feedSha256);
    json["feedSize"] = feedSize;
    json["signingState"] = velmora::toJson(signingState);
    return json;
}

QString SignedUpdateManifest::toString() const
{
    // Each arg call fills the lowest-numbered places left: schema takes %1, the seven strings %2
    // to %8, feedSize %9 and signingState %10. A new field must keep this order in step with the
    // text.
    return QStringLiteral("SignedUpdateManifest(schema: %1, channel: %2, packId: %3, generatedAt: "
                          "%4, keyId: %5, latestVersion: %6, minimumSupportedVersion: %7, "
                          "feedSha256: %8, feedSize: %9, signingState: %10)")
        .arg(schema)
        .arg(
            channel, packId, generatedAt, keyId, latestVersion, minimumSupportedVersion, feedSha256)
        .arg(feedSize)
        .arg(signingState);
}

Json UpdateAsset::toJson() const
{
    Json json = Json::object();
    json["PackageId"] = velmora::toJson(packageId);
    json["Version"] = velmora::toJson(version);
    // These are the two spellings that assetOf accepts.
    json["Type"] = type == UpdateAssetType::full ? "Full" : "Delta";
    json["FileName"] = velmora::toJson(fileName);
    json["SHA1"] = nullable(sha1);
    json["SHA256"] = nullable(sha256);
    json["Size"] = size;
    json["NotesMarkdown"] = nullable(notesMarkdown);
    return json;
}

QString UpdateAsset::toString() const
{
    return QStringLiteral("UpdateAsset(packageId: %1, version: %2, type: %3, fileName: %4, sha1: "
                          "%5, sha256: %6, size: %7, notesMarkdown: %8)")
        .arg(packageId, version,
            type == UpdateAssetType::full ? QStringLiteral("UpdateAssetType.full")
                                          : QStringLiteral("UpdateAssetType.delta"),
            fileName, quoted(sha1), quoted(sha256))
        .arg(size)
        .arg(quoted(notesMarkdown));
}

Json UpdateFeed::toJson() const
{
    Json list = Json::array();
    for (const UpdateAsset& asset : assets)
        list.push_back(asset.toJson());
    Json json = Json::object();
    json["Assets"] = std::move(list);
    return json;
}

SignedUpdateManifest parseUpdateManifest(const QByteArray& bytes)
{
    const Json json = objectOf(bytes);
    SignedUpdateManifest manifest;
    manifest.schema = requiredInt(json, "schema");
    manifest.channel = requiredText(json, "channel");
    manifest.packId = requiredText(json, "packId");
    manifest.generatedAt = requiredText(json, "generatedAt");
    manifest.keyId = requiredText(json, "keyId");
    manifest.latestVersion = requiredText(json, "latestVersion");
    manifest.minimumSupportedVersion = requiredText(json, "minimumSupportedVersion");
    manifest.feedSha256 = requiredText(json, "feedSha256");
    manifest.feedSize = requiredInt(json, "feedSize");
    // A missing or null signing state becomes "unsigned", the same as the struct's default, so
    // this key alone is optional in a manifest.
    manifest.signingState = optionalText(json, "signingState").value_or(QStringLiteral("unsigned"));
    return manifest;
}

UpdateFeed parseUpdateFeed(const QByteArray& bytes)
{
    const Json json = objectOf(bytes);
    UpdateFeed feed;
    const auto it = json.find("Assets");
    // A missing or null list gives an empty feed, not an error; a value of any other type than a
    // list throws.
    if (it == json.end() || it->is_null())
        return feed;
    if (!it->is_array())
        throw FormatError(QStringLiteral("Assets is not a list"));
    // One malformed asset throws and discards the assets already read, so a caller never sees a
    // partial list.
    for (const Json& element : *it)
        feed.assets.push_back(assetOf(element));
    return feed;
}

QString signatureText(const QByteArray& bytes)
{
    for (const char c : bytes) {
        // The cast matters where char is signed: byte 0xC3 would be -61 there and slip past the
        // comparison with 127.
        if (static_cast<unsigned char>(c) > 127)
            return {};
    }
    return QString::fromLatin1(bytes).trimmed();
}

} // namespace velmora
