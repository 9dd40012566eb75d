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

namespace {
// A query key or value: "+" is a blank, then percent escapes decoded once.
QString decodeQueryPart(QStringView part)
{
    const bool plus = part.contains(QLatin1Char('+'));
    if (!plus && !part.contains(QLatin1Char('%')))
        return part.toString();
    QString text = part.toString();
    if (plus)
        text.replace(QLatin1Char('+'), QLatin1Char(' '));
    return decodeOnce(text);
}
} // namespace

RouteLocation RouteLocation::parse(const QString& text)
{
    RouteLocation location;
    // Cut as views; each field is copied out once.
    QStringView rest = text;
    const qsizetype hash = rest.indexOf(QLatin1Char('#'));
    if (hash >= 0) {
        location.fragment = rest.mid(hash + 1).toString();
        rest = rest.left(hash);
    }
    const qsizetype mark = rest.indexOf(QLatin1Char('?'));
    QStringView queryView;
    if (mark >= 0) {
        queryView = rest.mid(mark + 1);
        rest = rest.left(mark);
    }
    const qsizetype scheme = rest.indexOf(QLatin1Char(':'));
    if (scheme > 0 && rest.mid(scheme).startsWith(QLatin1String("://"))
        && !rest.left(scheme).contains(QLatin1Char('/'))) {
        rest = rest.mid(scheme + 3);
        const qsizetype slash = rest.indexOf(QLatin1Char('/'));
        location.host = (slash < 0 ? rest : rest.left(slash)).toString().toLower();
        rest = slash < 0 ? QStringView() : rest.mid(slash);
    }
    location.path = hash < 0 && mark < 0 && rest.size() == text.size() ? text : rest.toString();
    if (!queryView.isEmpty())
        location.queryText = queryView.toString();
    return location;
}

bool RouteLocation::hasQueryKey(const QString& key) const
{
    return queryValue(key).has_value();
}

namespace {
// Calls `pair` with each non-empty key and raw value of the query text until it returns true.
template<typename Visit> void forEachPair(QStringView query, Visit pair)
{
    qsizetype start = 0;
    while (start < query.size()) {
        qsizetype end = query.indexOf(QLatin1Char('&'), start);
        if (end < 0)
            end = query.size();
        const QStringView item = query.mid(start, end - start);
        start = end + 1;
        if (item.isEmpty())
            continue;
        const qsizetype equals = item.indexOf(QLatin1Char('='));
        if (pair(equals < 0 ? item : item.left(equals),
                equals < 0 ? std::optional<QStringView>() : item.mid(equals + 1)))
            return;
    }
}
} // namespace

std::optional<QString> RouteLocation::queryValue(const QString& key) const
{
    std::optional<QString> found;
    forEachPair(queryText, [&](QStringView name, std::optional<QStringView> value) {
        const bool plain = !name.contains(QLatin1Char('%')) && !name.contains(QLatin1Char('+'));
        if (plain ? name != key : decodeQueryPart(name) != key)
            return false;
        found = value ? decodeQueryPart(*value) : QString();
        return true;
    });
    return found;
}

QList<std::pair<QString, QString>> RouteLocation::query() const
{
    QList<std::pair<QString, QString>> pairs;
    forEachPair(queryText, [&](QStringView name, std::optional<QStringView> value) {
        pairs.emplace_back(decodeQueryPart(name), value ? decodeQueryPart(*value) : QString());
        return false;
    });
    return pairs;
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
