#include "presentation/routing/route_location.h"

#include <QUrl>

namespace velmora::routing {

QString encodeComponent(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString decodeOnce(const QString& text)
{
    if (!text.contains(QLatin1Char('%')))
        return text;
    return QUrl::fromPercentEncoding(text.toUtf8());
}

RouteLocation RouteLocation::parse(const QString& text)
{
    RouteLocation location;
    QString rest = text;
    const qsizetype hash = rest.indexOf(QLatin1Char('#'));
    if (hash >= 0) {
        location.fragment = rest.mid(hash + 1);
        rest.truncate(hash);
    }
    const qsizetype mark = rest.indexOf(QLatin1Char('?'));
    if (mark >= 0) {
        location.queryText = rest.mid(mark + 1);
        rest.truncate(mark);
    }
    const qsizetype scheme = rest.indexOf(QStringLiteral("://"));
    if (scheme > 0 && !rest.left(scheme).contains(QLatin1Char('/'))) {
        rest = rest.mid(scheme + 3);
        const qsizetype slash = rest.indexOf(QLatin1Char('/'));
        location.host = (slash < 0 ? rest : rest.left(slash)).toLower();
        rest = slash < 0 ? QString() : rest.mid(slash);
    }
    location.path = rest;
    if (!location.queryText.isEmpty()) {
        for (const QString& pair : location.queryText.split(QLatin1Char('&'))) {
            if (pair.isEmpty())
                continue;
            const qsizetype equals = pair.indexOf(QLatin1Char('='));
            QString key = equals < 0 ? pair : pair.left(equals);
            QString value = equals < 0 ? QString() : pair.mid(equals + 1);
            key.replace(QLatin1Char('+'), QLatin1Char(' '));
            value.replace(QLatin1Char('+'), QLatin1Char(' '));
            location.query.emplace_back(decodeOnce(key), decodeOnce(value));
        }
    }
    return location;
}

bool RouteLocation::hasQueryKey(const QString& key) const
{
    return queryValue(key).has_value();
}

std::optional<QString> RouteLocation::queryValue(const QString& key) const
{
    for (const auto& [name, value] : query) {
        if (name == key)
            return value;
    }
    return std::nullopt;
}

QString RouteLocation::withoutFragment() const
{
    return queryText.isEmpty() ? path : path + QLatin1Char('?') + queryText;
}

std::optional<std::vector<std::pair<QString, QString>>> matchPattern(
    const QString& pattern, const QString& path)
{
    const QString subject = path.isEmpty() ? QStringLiteral("/") : path;
    if (!subject.startsWith(QLatin1Char('/')))
        return std::nullopt;
    const QStringList want = pattern.split(QLatin1Char('/'));
    const QStringList have = subject.split(QLatin1Char('/'));
    if (want.size() != have.size())
        return std::nullopt;
    std::vector<std::pair<QString, QString>> parameters;
    for (qsizetype i = 0; i < want.size(); ++i) {
        if (want[i].startsWith(QLatin1Char(':')))
            parameters.emplace_back(want[i].mid(1), decodeOnce(have[i]));
        else if (want[i] != have[i])
            return std::nullopt;
    }
    return parameters;
}

} // namespace velmora::routing
