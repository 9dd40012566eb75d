#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVarLengthArray>

#include <optional>
#include <utility>
#include <vector>

namespace velmora::routing {

// A location as the router reads it: the path and query as given (still percent-encoded), the
// query values decoded exactly once when read, and the fragment kept apart. A location with a
// scheme
// ("velmora://auth/callback?code=x") also yields its host.
struct RouteLocation {
    QString host;
    QString path;
    QString queryText;
    std::optional<QString> fragment;

    static RouteLocation parse(const QString& text);

    bool hasQueryKey(const QString& key) const;
    // The first value of `key`. Keys and values are decoded when they are read, not when the
    // location is parsed: most locations are read for one or two keys.
    std::optional<QString> queryValue(const QString& key) const;
    // Every key and value, decoded, in order; empty pairs left out.
    QList<std::pair<QString, QString>> query() const;
    // Path and query, without the fragment: what the router shows and the vault keys by.
    QString withoutFragment() const;
};

// A location's query read in one pass, for reading several keys: `value` gives what
// RouteLocation::queryValue gives, decoding only what it returns. Holds views into the
// location, which must outlive it and stay unchanged.
class QueryReader {
public:
    explicit QueryReader(const RouteLocation& location);
    std::optional<QString> value(const QString& key) const;

private:
    struct Part {
        QStringView name;
        bool plainName = true;
        std::optional<QStringView> value;
    };
    QVarLengthArray<Part, 8> m_parts;
};

// Percent-encodes `text` as a URI component: only letters, digits and "-._~" stay.
QString encodeComponent(const QString& text);
// Decodes percent escapes once ("%2541" gives "%41").
QString decodeOnce(const QString& text);

// Matches `path` against a pattern of literal segments and ":name" parameters, each segment
// whole; parameters are decoded once. None when it does not match.
std::optional<std::vector<std::pair<QString, QString>>> matchPattern(
    const QString& pattern, const QString& path);

} // namespace velmora::routing
