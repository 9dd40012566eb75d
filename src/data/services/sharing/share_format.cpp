#include "data/services/sharing/share_format.h"

#include "data/services/crypto/crypto_service.h"

#include "core/links/app_link.h"
#include "core/links/app_link_urls.h"
#include "core/platform_errors.h"

namespace velmora::share_format {

namespace {

QString typeNameOf(const Json& value)
{
    return QString::fromLatin1(value.type_name());
}

QByteArray fromBase64Text(const QByteArray& text)
{
    auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw FormatError(QStringLiteral("A blob column is not base64"));
    return *decoded;
}

} // namespace

QByteArray nonceOf(const QByteArray& blob)
{
    if (blob.size() < kBlobOverhead)
        throw FormatError(QStringLiteral("A share blob is shorter than its nonce and tag"));
    return blob.mid(blob.size() - kBlobOverhead, kNonceBytes);
}

QByteArray contentDocument(const Strategy& strategy, const std::optional<QString>& shareName)
{
    Json document = Json::object();
    document["strategy"] = strategy.toJson();
    if (shareName)
        document["shareName"] = shareName->toStdString();
    return QByteArray::fromStdString(document.dump());
}

ShareContent readContentDocument(const QByteArray& utf8)
{
    Json document = Json::parse(utf8.constBegin(), utf8.constEnd(), nullptr, false);
    if (!document.is_object())
        throw FormatError(QStringLiteral("The share content is not a JSON object"));
    const auto found = document.find("strategy");
    if (found == document.end())
        return { Strategy::fromJson(document), std::nullopt };
    std::optional<QString> name;
    if (const auto n = document.find("shareName"); n != document.end() && n->is_string())
        name = QString::fromStdString(n->get<std::string>());
    return { Strategy::fromJson(*found), std::move(name) };
}

QByteArray columnBytes(const Json& value)
{
    if (value.is_array()) {
        QByteArray out;
        out.reserve(static_cast<qsizetype>(value.size()));
        for (const Json& b : value) {
            if (!b.is_number_integer() || b.get<int64_t>() < 0 || b.get<int64_t>() > 255)
                throw FormatError(QStringLiteral("A byte list holds a value that is no byte"));
            out.append(static_cast<char>(b.get<int64_t>()));
        }
        return out;
    }
    if (!value.is_string())
        throw FormatError(QStringLiteral("Unexpected bytes type: ") + typeNameOf(value));
    const QString text = QString::fromStdString(value.get<std::string>());
    if (text.startsWith(QLatin1String("\\x")))
        return fromBase64Text(CryptoService::fromPostgresBytea(text));
    return fromBase64Text(text.toLatin1());
}

QString checksumOf(const QString& contentBase64)
{
    return CryptoService::sha256HashString(contentBase64);
}

QString shareUrl(const QString& shareId, const QString& keyText)
{
    return AppLinkUrls::httpsUrl(AppLink::cloudShare(shareId, keyText)).value_or(QString());
}

} // namespace velmora::share_format
