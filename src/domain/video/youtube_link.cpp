#include "domain/video/youtube_link.h"

#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

#include <array>

namespace velmora {

namespace {

bool isVideoId(const QString& id)
{
    if (id.size() != 11)
        return false;
    for (const QChar c : id) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9')
            || u == '_' || u == '-';
        if (!ok)
            return false;
    }
    return true;
}

constexpr std::array<const char*, 4> kLongHosts
    = { "youtube.com", "www.youtube.com", "m.youtube.com", "music.youtube.com" };
constexpr std::array<const char*, 2> kShortHosts = { "youtu.be", "www.youtu.be" };

template<std::size_t N> bool among(const QString& host, const std::array<const char*, N>& hosts)
{
    for (const char* candidate : hosts) {
        if (host == QLatin1String(candidate))
            return true;
    }
    return false;
}

std::optional<QString> checked(const QString& id)
{
    if (isVideoId(id))
        return id;
    return std::nullopt;
}

} // namespace

std::optional<QString> youtubeVideoIdOf(const QString& text)
{
    if (text.isEmpty() || text.size() > 2048)
        return std::nullopt;
    for (const QChar c : text) {
        if (c.isSpace())
            return std::nullopt;
    }
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QStringLiteral("http") && scheme != QStringLiteral("https"))
        return std::nullopt;
    const QString host = url.host().toLower();
    const QStringList segments = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (among(host, kShortHosts)) {
        if (segments.isEmpty())
            return std::nullopt;
        return checked(segments.front());
    }
    if (!among(host, kLongHosts))
        return std::nullopt;
    if (segments.size() == 1 && segments.front() == QStringLiteral("watch")) {
        const QUrlQuery query(url);
        if (!query.hasQueryItem(QStringLiteral("v")))
            return std::nullopt;
        return checked(query.queryItemValue(QStringLiteral("v"), QUrl::FullyDecoded));
    }
    if (segments.size() == 2
        && (segments.front() == QStringLiteral("shorts")
            || segments.front() == QStringLiteral("embed")
            || segments.front() == QStringLiteral("live")))
        return checked(segments.at(1));
    return std::nullopt;
}

} // namespace velmora
