/*
 * Cuts a location text into host, path, raw query and fragment, and reads the query on demand.
 * RouteLocation::parse does the cutting and leaves percent escapes alone. The query readers all
 * walk the raw text through forEachPair and decode with decodeQueryPart, so they agree on where a
 * key ends and how it is spelled, and a value is decoded once. matchPattern looks at the path
 * alone, segment by segment.
 */
#include "presentation/routing/route_location.h"

#include <QUrl>

namespace velmora::routing {

QString encodeComponent(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString decodeOnce(const QString& text)
{
    // Text without an escape is returned as it is, which spares the round trip through UTF-8.
    if (!text.contains(QLatin1Char('%')))
        return text;
    return QUrl::fromPercentEncoding(text.toUtf8());
}

namespace {
// Whether a query key or value needs decoding: it holds a blank ("+") or an escape ("%").
bool isPlainQueryPart(QStringView part)
{
    for (const QChar c : part) {
        if (c == QLatin1Char('+') || c == QLatin1Char('%'))
            return false;
    }
    return true;
}

// A query key or value: "+" is a blank, then percent escapes decoded once.
QString decodeQueryPart(QStringView part)
{
    if (isPlainQueryPart(part))
        return part.toString();
    QString text = part.toString();
    // Blanks go in before the escapes are decoded; the other way round, a plus sign written as
    // "%2B" would become a blank. "a+b%2Bc" gives "a b+c".
    text.replace(QLatin1Char('+'), QLatin1Char(' '));
    return decodeOnce(text);
}
} // namespace

RouteLocation RouteLocation::parse(const QString& text)
{
    RouteLocation location;
    // One pass finds the fragment mark and the query mark before it; each field is copied out
    // once.
    const QStringView whole = text;
    qsizetype hash = -1;
    qsizetype mark = -1;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        const QChar c = whole[i];
        if (c == QLatin1Char('#')) {
            // The search ends at the first "#", so a "?" behind it stays in the fragment:
            // "/a?b=1#c?d" has the query "b=1" and the fragment "c?d".
            hash = i;
            break;
        }
        if (c == QLatin1Char('?') && mark < 0)
            mark = i;
    }
    QStringView rest = hash < 0 ? whole : whole.left(hash);
    // A bare "#" at the end gives a fragment that is present but empty.
    if (hash >= 0)
        location.fragment = whole.mid(hash + 1).toString();
    QStringView queryView;
    if (mark >= 0) {
        queryView = rest.mid(mark + 1);
        rest = rest.left(mark);
    }
    // A scheme is a first ":" before any "/", followed by "//".
    qsizetype scheme = 0;
    while (scheme < rest.size() && rest[scheme] != QLatin1Char(':')
        && rest[scheme] != QLatin1Char('/'))
        ++scheme;
    if (scheme > 0 && scheme < rest.size() && rest.mid(scheme).startsWith(QLatin1String("://"))) {
        rest = rest.mid(scheme + 3);
        const qsizetype slash = rest.indexOf(QLatin1Char('/'));
        location.host = (slash < 0 ? rest : rest.left(slash)).toString().toLower();
        rest = slash < 0 ? QStringView() : rest.mid(slash);
    }
    // Equal sizes mean that nothing was cut off, so the given string is shared instead of copied.
    location.path = rest.size() == whole.size() ? text : rest.toString();
    if (!queryView.isEmpty())
        location.queryText = queryView.toString();
    return location;
}

namespace {
// Calls `pair` with each non-empty key, whether that key needs no decoding, and its raw value,
// until it returns true. One pass over the text.
template<typename Visit> void forEachPair(QStringView query, Visit pair)
{
    for (qsizetype start = 0; start < query.size();) {
        const qsizetype from = start;
        qsizetype equals = -1;
        bool plainKey = true;
        qsizetype end = from;
        for (; end < query.size(); ++end) {
            const QChar c = query[end];
            if (c == QLatin1Char('&'))
                break;
            // Past the first "=" only "&" counts: "a=b=c" has the key "a" and the value "b=c", and
            // plainKey speaks for the key alone.
            if (equals >= 0)
                continue;
            if (c == QLatin1Char('='))
                equals = end;
            else if (c == QLatin1Char('+') || c == QLatin1Char('%'))
                plainKey = false;
        }
        start = end + 1;
        // Skips the empty item in "a&&b" or before a leading "&".
        if (end == from)
            continue;
        const QStringView item = query.mid(from, end - from);
        // "a" is passed on with no value and "a=" with an empty one.
        const bool stop = equals < 0 ? pair(item, plainKey, std::optional<QStringView>())
                                     : pair(item.left(equals - from), plainKey,
                                         std::optional<QStringView>(item.mid(equals - from + 1)));
        if (stop)
            return;
    }
}

bool keyIs(QStringView name, bool plain, const QString& key)
{
    // Decoding never lengthens a key.
    if (name.size() < key.size())
        return false;
    return plain ? name == key : decodeQueryPart(name) == key;
}
} // namespace

bool RouteLocation::hasQueryKey(const QString& key) const
{
    bool found = false;
    forEachPair(queryText, [&](QStringView name, bool plain, std::optional<QStringView>) {
        found = keyIs(name, plain, key);
        return found;
    });
    return found;
}

std::optional<QString> RouteLocation::queryValue(const QString& key) const
{
    std::optional<QString> found;
    forEachPair(queryText, [&](QStringView name, bool plain, std::optional<QStringView> value) {
        if (!keyIs(name, plain, key))
            return false;
        // A key without "=" still counts as found and gives an empty text; only a missing key
        // gives none.
        found = value ? decodeQueryPart(*value) : QString();
        return true;
    });
    return found;
}

// The callback never stops the walk, so repeated keys are stored too, in query order. That order
// is what lets `value` return the first one, as queryValue does.
QueryReader::QueryReader(const RouteLocation& location)
{
    forEachPair(
        location.queryText, [this](QStringView name, bool plain, std::optional<QStringView> value) {
            m_parts.push_back({ name, plain, value });
            return false;
        });
}

std::optional<QString> QueryReader::value(const QString& key) const
{
    for (const Part& part : m_parts) {
        if (keyIs(part.name, part.plainName, key))
            return part.value ? decodeQueryPart(*part.value) : QString();
    }
    return std::nullopt;
}

QList<std::pair<QString, QString>> RouteLocation::query() const
{
    QList<std::pair<QString, QString>> pairs;
    forEachPair(queryText, [&](QStringView name, bool, std::optional<QStringView> value) {
        pairs.emplace_back(decodeQueryPart(name), value ? decodeQueryPart(*value) : QString());
        return false;
    });
    return pairs;
}

// The host is left out as well, and a "?" with nothing after it is not restored.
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
    // Both texts are split before any decoding, so an escaped slash stays inside its segment:
    // "/s/a%2Fb" against "/s/:shareId" gives the shareId "a/b". Literal segments are compared
    // undecoded and case-sensitively.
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
