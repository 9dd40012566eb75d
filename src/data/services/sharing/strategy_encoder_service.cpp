#include "data/services/sharing/strategy_encoder_service.h"

#include "data/services/sharing/internal/strategy_binary.h"

#include "data/models/strategy.h"

#include "core/base64url.h"
#include "core/compression.h"
#include "core/errors/system_exceptions.h"
#include "core/json.h"
#include "core/links/app_link_urls.h"
#include "core/platform_errors.h"

#include <QUrl>
#include <QUrlQuery>

#include <array>

namespace velmora {

using sharing::PayloadKind;

namespace {

// Metadata keys a link keeps: the first nine whenever present, the other nine as numbers.
constexpr std::array<const char*, 9> kLinkKeysWhenPresent
    = { "global_object_scale", "viewport_zoom", "viewport_pan_normalized_x",
          "viewport_pan_normalized_y", "viewport_rotation", "community_view_center_x",
          "community_view_center_y", "community_view_width", "community_view_rotation" };
constexpr std::array<const char*, 9> kLinkKeysWhenNumber
    = { "viewport_view_width", "viewport_view_height", "viewport_view_offset_x",
          "viewport_view_offset_y", "viewer_frame_center_x", "viewer_frame_center_y",
          "viewer_frame_width", "viewer_frame_height", "viewer_frame_rotation" };

// A map from Strategy::toJson holds plain maps throughout; this keeps the payload writer safe
// from anything else by dropping values that are not maps with text keys.
void ensureProperConversion(Json& map)
{
    for (const char* key : { "objects", "branches" }) {
        const auto it = map.find(key);
        if (it == map.end() || !it->is_object())
            continue;
        bool plain = true;
        for (const auto& [k, v] : it->items())
            plain = plain && v.is_object();
        if (plain)
            continue;
        Json kept = Json::object();
        for (const auto& [k, v] : it->items())
            if (v.is_object())
                kept[k] = v;
        *it = std::move(kept);
    }
    const auto frames = map.find("frames");
    if (frames != map.end() && frames->is_array()) {
        // In place: a play's frames are the bulk of its map, and copying them cost more than
        // the payload writing itself.
        auto& list = frames->get_ref<Json::array_t&>();
        std::erase_if(list, [](const Json& frame) { return !frame.is_object(); });
    }
}

Json prepareStrategyForEncoding(const Strategy& strategy, bool canEdit)
{
    Json map = strategy.toJson();
    for (const char* key : { "createdAt", "modifiedAt", "description", "tags" })
        map.erase(key);
    Json metadata = Json::object();
    const Json& source = strategy.metadata().json();
    for (const char* key : kLinkKeysWhenPresent)
        if (source.contains(key))
            metadata[key] = source[key];
    for (const char* key : kLinkKeysWhenNumber)
        if (source.contains(key) && source[key].is_number())
            metadata[key] = source[key];
    map["metadata"] = std::move(metadata);
    ensureProperConversion(map);
    map["canEdit"] = canEdit;
    if (!map.contains("activityId"))
        map["activityId"] = "rugby";
    return map;
}

DecodingException decodeFailed(const QString& prefix, const std::exception& error)
{
    const ErrorCause cause = ErrorCause::of(error);
    return DecodingException(
        prefix + cause.text(), { .code = QStringLiteral("DECODE_FAILED"), .cause = cause });
}

} // namespace

QByteArray StrategyEncoderService::compressedLinkPayload(const Strategy& strategy, bool canEdit)
{
    const QByteArray payload
        = sharing::encodeToBinary(prepareStrategyForEncoding(strategy, canEdit), PayloadKind::link);
    return deflateZlib(payload, 9);
}

QString StrategyEncoderService::deepLinkOf(const Strategy& strategy, bool canEdit)
{
    const QByteArray stream = compressedLinkPayload(strategy, canEdit);
    if (stream.size() > maxLinkBytes)
        throw EncodingException(QStringLiteral("Strategy too large for QR code: ")
                + QString::number(stream.size()) + QStringLiteral(" bytes (max: 3000)"),
            { .code = QStringLiteral("STRATEGY_TOO_LARGE") });
    return AppLinkUrls::deepLinkUrl(StrategyDataLink { toBase64UrlPadded(stream) });
}

std::pair<Strategy, bool> StrategyEncoderService::readDeepLink(const QString& link)
{
    const QString failedPrefix = QStringLiteral("Failed to decode strategy: ");
    try {
        const QUrl url(link, QUrl::StrictMode);
        if (!url.isValid())
            throw FormatError(QStringLiteral("Invalid link: ") + url.errorString());
        const QString scheme = url.scheme();
        const bool accepted
            = (scheme == QLatin1String("velmora") && url.host() == QLatin1String("open"))
            || scheme == QLatin1String("https") || scheme == QLatin1String("http");
        if (!accepted)
            throw DecodingException(QStringLiteral("Invalid deep link scheme: ") + scheme
                    + QStringLiteral("://") + url.host(),
                { .code = QStringLiteral("INVALID_DEEP_LINK") });
        const QString data
            = QUrlQuery(url).queryItemValue(QStringLiteral("data"), QUrl::FullyDecoded);
        if (data.isEmpty())
            throw DecodingException(QStringLiteral("Missing data parameter in deep link"),
                { .code = QStringLiteral("MISSING_DATA") });
        const QByteArray stream = fromBase64Url(data);
        const Json map = sharing::decodeFromBinary(inflateZlibCapped(stream));
        const bool canEdit = map.value("canEdit", false);
        return { Strategy::fromJson(map), canEdit };
    } catch (const DecodingException&) {
        throw;
    } catch (const std::exception& error) {
        throw decodeFailed(failedPrefix, error);
    }
}

Task<QString> StrategyEncoderService::encodeToDeepLink(const Strategy& strategy, bool canEdit) const
{
    try {
        return Task<QString>::ready(deepLinkOf(strategy, canEdit));
    } catch (...) {
        return Task<QString>::failed(std::current_exception());
    }
}

Task<StrategyEncoderService::ShareableLinks> StrategyEncoderService::encodeToShareableLinks(
    const Strategy& strategy, bool canEdit) const
{
    try {
        ShareableLinks links;
        links.deepLink = deepLinkOf(strategy, canEdit);
        const QString data = QUrlQuery(QUrl(links.deepLink)).queryItemValue(QStringLiteral("data"));
        if (!data.isEmpty())
            links.httpsLink = AppLinkUrls::httpsUrl(StrategyDataLink { data });
        links.preferredLink = links.httpsLink.value_or(links.deepLink);
        return Task<ShareableLinks>::ready(std::move(links));
    } catch (...) {
        return Task<ShareableLinks>::failed(std::current_exception());
    }
}

Task<std::pair<Strategy, bool>> StrategyEncoderService::decodeFromDeepLink(
    const QString& link) const
{
    try {
        return Task<std::pair<Strategy, bool>>::ready(readDeepLink(link));
    } catch (...) {
        return Task<std::pair<Strategy, bool>>::failed(std::current_exception());
    }
}

QByteArray StrategyEncoderService::encodeStrategyForCloudSync(const Strategy& strategy) const
{
    try {
        // The objects and frames, the bulk of a play, are written from the records themselves.
        Strategy::Changes withoutBulk;
        withoutBulk.objects = StrategyObjectMap {};
        withoutBulk.frames = std::vector<TimelineFrame> {};
        Json map = strategy.copyWith(withoutBulk).toJson();
        ensureProperConversion(map);
        return sharing::encodeToBinary(map, PayloadKind::archive, &strategy);
    } catch (const std::exception& error) {
        const ErrorCause cause = ErrorCause::of(error);
        throw EncodingException(
            QStringLiteral("Failed to encode strategy for cloud sync: ") + cause.text(),
            { .code = QStringLiteral("CLOUD_SYNC_ENCODE_FAILED"), .cause = cause });
    }
}

Strategy StrategyEncoderService::decodeStrategyFromCloudSync(QByteArrayView bytes) const
{
    try {
        return Strategy::fromJson(sharing::decodeFromBinary(bytes));
    } catch (const std::exception& error) {
        const ErrorCause cause = ErrorCause::of(error);
        throw DecodingException(
            QStringLiteral("Failed to decode strategy from cloud sync: ") + cause.text(),
            { .code = QStringLiteral("CLOUD_SYNC_DECODE_FAILED"), .cause = cause });
    }
}

} // namespace velmora
