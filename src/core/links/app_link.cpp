/*
 * Turns the text of a URI into a typed link value. Pasted text is trimmed and, where it names a
 * scheme or authority, checked before parsing; a QUrl goes straight to the shared parsing step.
 * That step cuts the text into views, picks a route from the scheme, host and first path segment,
 * and reads the fields the route needs. A route whose field is missing falls through to looser
 * rules on path and query, and what those leave over becomes an unknown link. The resulting value
 * keeps either the URI's text or up to two fields, and its kind tells how to read them.
 */
#include "core/links/app_link.h"

#include "core/links/app_link_urls.h"
#include "core/text.h"

#include <QStringList>
#include <QVarLengthArray>

#include <functional>

namespace velmora {

namespace {

// Decodes one piece that has already been cut out of the URI; decoding before cutting would let an
// encoded separator split it. Text with nothing to decode is returned as it is.
QString decodeComponent(QStringView text, bool plusIsSpace)
{
    if (!text.contains(QLatin1Char('%')) && !(plusIsSpace && text.contains(QLatin1Char('+'))))
        return text.toString();
    QString value = text.toString();
    // Plus signs are replaced before percent-decoding, so an encoded plus survives: "a+b%2Bc"
    // becomes "a b+c".
    if (plusIsSpace)
        value.replace(QLatin1Char('+'), QLatin1Char(' '));
    return QUrl::fromPercentEncoding(value.toUtf8());
}

// `none` means that the link has no place that names a route, `other` that the name found there is
// not in the table. Both end in the fallback rules.
enum class Route { none, other, join, share, open, post, profile, auth };

// The parts of a URI the rules read, cut from its text once, without copies; the URI itself
// has been validated by QUrl, which also gives the links that keep it.
struct LinkParts {
    // The views below point into this string's data, so it must stay alive and unchanged for as
    // long as they are read.
    QString text;
    QStringView scheme;
    QStringView host;
    QStringView path;
    QStringView query;
    QStringView rawFragment;
    QVarLengthArray<QStringView, 8> segments;

    explicit LinkParts(const QString& whole)
        : text(whole)
    {
        QStringView rest = text;
        // The fragment goes first because a "?" after the "#" belongs to it and must not start a
        // query.
        if (const qsizetype hash = rest.indexOf(QLatin1Char('#')); hash >= 0) {
            rawFragment = rest.mid(hash + 1);
            rest = rest.left(hash);
        }
        if (const qsizetype mark = rest.indexOf(QLatin1Char('?')); mark >= 0) {
            query = rest.mid(mark + 1);
            rest = rest.left(mark);
        }
        // A colon at the very start has no scheme before it, and one behind a slash is part of a
        // path, as in "a/b:c".
        if (const qsizetype colon = rest.indexOf(QLatin1Char(':'));
            colon > 0 && !rest.left(colon).contains(QLatin1Char('/'))) {
            scheme = rest.left(colon);
            rest = rest.mid(colon + 1);
        }
        if (rest.startsWith(QLatin1String("//"))) {
            rest = rest.mid(2);
            const qsizetype slash = rest.indexOf(QLatin1Char('/'));
            QStringView authority = slash < 0 ? rest : rest.left(slash);
            rest = slash < 0 ? QStringView() : rest.mid(slash);
            // User information ends at the last "@" and is dropped, so it cannot be taken for the
            // host.
            if (const qsizetype at = authority.lastIndexOf(QLatin1Char('@')); at >= 0)
                authority = authority.mid(at + 1);
            // A bracketed IPv6 host contains colons itself, so cutting at the first one would
            // break it; it is kept whole, with any port behind it.
            if (!authority.startsWith(QLatin1Char('['))) {
                if (const qsizetype port = authority.indexOf(QLatin1Char(':')); port >= 0)
                    authority = authority.left(port);
            }
            host = authority;
        }
        path = rest;
        qsizetype start = 0;
        // Empty segments are skipped, so "/s//abc/" gives "s" and "abc". The segments stay encoded
        // here, which keeps an encoded slash inside its segment.
        while (start <= path.size()) {
            qsizetype end = path.indexOf(QLatin1Char('/'), start);
            if (end < 0)
                end = path.size();
            if (end > start)
                segments.append(path.mid(start, end - start));
            start = end + 1;
        }
    }

    bool isScheme(QLatin1StringView name) const
    {
        return scheme.compare(name, Qt::CaseInsensitive) == 0;
    }
    // The decoded value of the first `key` of the query ("+" reads as a space), or none.
    std::optional<QString> queryValue(QLatin1StringView key) const
    {
        qsizetype start = 0;
        while (start < query.size()) {
            qsizetype end = query.indexOf(QLatin1Char('&'), start);
            if (end < 0)
                end = query.size();
            const QStringView pair = query.mid(start, end - start);
            start = end + 1;
            const qsizetype equals = pair.indexOf(QLatin1Char('='));
            const QStringView name = equals < 0 ? pair : pair.left(equals);
            // The raw name is tried first, and decoding is needed only when that does not match.
            if (name != key && decodeComponent(name, true) != key)
                continue;
            // The first matching key decides, even when its value is empty. A key without "="
            // counts as present with an empty value, which differs from the missing key below.
            return equals < 0 ? QString() : decodeComponent(pair.mid(equals + 1), true);
        }
        return std::nullopt;
    }
    // Folds a missing key and an empty value into one empty string. With "s=&s=abc" the result is
    // empty, because the search stops at the first "s".
    QString nonEmptyQueryValue(QLatin1StringView key) const
    {
        return queryValue(key).value_or(QString());
    }
    // The fragment as the URI gives it, encoded; the text's own when it needs no encoding.
    QString fragment() const
    {
        // A single space, control character or non-ASCII character sends the whole text through
        // QUrl for the encoded form. Other fragments are returned as written, and a missing one as
        // an empty string.
        for (const QChar c : rawFragment) {
            if (c.unicode() <= 0x20 || c.unicode() >= 0x7F)
                return QUrl(text).fragment(QUrl::FullyEncoded);
        }
        return rawFragment.toString();
    }
    // Decoded after the split, so "a%2Fb" is one segment reading "a/b", and a plus stays a plus.
    // The index must be in range; callers check the segments first.
    QString segment(qsizetype index) const { return decodeComponent(segments.at(index), false); }

    // The kind a link names: in the host for the scheme, in the first segment on the web domain.
    Route route() const
    {
        // Host names ignore case, so the scheme form does too, while path segments on the web
        // domain must match exactly.
        if (isScheme(QLatin1StringView("velmora")))
            return routeNamed(host, Qt::CaseInsensitive);
        if (!isScheme(QLatin1StringView("https")) && !isScheme(QLatin1StringView("http")))
            return Route::none;
        const QString domain = AppLinkUrls::webDomain();
        QStringView bare = host;
        if (bare.startsWith(QLatin1String("www."), Qt::CaseInsensitive)
            && bare.size() == domain.size() + 4)
            bare = bare.mid(4);
        if (bare.compare(domain, Qt::CaseInsensitive) == 0) {
            if (segments.isEmpty())
                return Route::none;
            // A name may arrive encoded: "/%73/abc" is the share route, since "%73" decodes to
            // "s".
            if (segments[0].contains(QLatin1Char('%')))
                return routeNamed(segment(0), Qt::CaseSensitive);
            return routeNamed(segments[0], Qt::CaseSensitive);
        }
        if (host.compare(AppLinkUrls::oldWebHost(), Qt::CaseInsensitive) == 0) {
            // The path must be this one segment; the payload or share id then comes from the
            // query, as for any open link.
            if (segments.size() == 1 && segment(0) == QLatin1String("velmora"))
                return Route::open;
        }
        return Route::none;
    }
    static Route routeNamed(QStringView name, Qt::CaseSensitivity cs)
    {
        static constexpr std::pair<const char*, Route> names[]
            = { { "join", Route::join }, { "s", Route::share }, { "open", Route::open },
                  { "c", Route::post }, { "u", Route::profile }, { "auth", Route::auth } };
        for (const auto& [text, route] : names) {
            if (name.compare(QLatin1StringView(text), cs) == 0)
                return route;
        }
        return Route::other;
    }
    // The segments after the route's own: all of them for the scheme, else those after the first.
    qsizetype restStart() const { return isScheme(QLatin1StringView("velmora")) ? 0 : 1; }
    bool hasRest() const { return segments.size() > restStart(); }
    QString firstRest() const { return segment(restStart()); }
};

// Looks only at path and query, whatever the scheme or host. The order decides between rules that
// both match: a callback with a code wins over a payload, and a payload over a share id.
AppLink parseFallback(const LinkParts& parts)
{
    // Only the presence of `code` matters here, so an empty one is enough.
    if (parts.path == QLatin1String("/callback") && parts.queryValue(QLatin1StringView("code")))
        return AppLink::authCallback(parts.text);
    if (const QString data = parts.nonEmptyQueryValue(QLatin1StringView("data")); !data.isEmpty())
        return AppLink::strategyData(data);
    if (const QString share = parts.nonEmptyQueryValue(QLatin1StringView("s")); !share.isEmpty())
        return AppLink::cloudShare(share, parts.fragment());
    return AppLink::unknown(parts.text);
}

AppLink parseParts(const LinkParts& parts)
{
    switch (parts.route()) {
    case Route::join:
        if (const QString team = parts.nonEmptyQueryValue(QLatin1StringView("t")); !team.isEmpty())
            return AppLink::teamJoin(team, parts.fragment());
        break;
    case Route::share:
        if (parts.hasRest())
            return AppLink::cloudShare(parts.firstRest(), parts.fragment());
        break;
    case Route::open:
        // When a link carries both, the payload wins over the share id, the same order as in the
        // fallback.
        if (const QString data = parts.nonEmptyQueryValue(QLatin1StringView("data"));
            !data.isEmpty())
            return AppLink::strategyData(data);
        if (const QString share = parts.nonEmptyQueryValue(QLatin1StringView("s"));
            !share.isEmpty())
            return AppLink::cloudShare(share, parts.fragment());
        break;
    case Route::post:
        if (parts.hasRest())
            return AppLink::communityPost(parts.firstRest());
        break;
    case Route::profile:
        if (parts.hasRest())
            return AppLink::communityProfile(parts.firstRest());
        break;
    // This route always returns here: everything but "reset-password" counts as a callback,
    // including a link with no further segment.
    case Route::auth:
        if (parts.hasRest() && parts.firstRest() == QLatin1String("reset-password"))
            return AppLink::passwordReset(parts.text);
        return AppLink::authCallback(parts.text);
    case Route::none:
    case Route::other:
        break;
    }
    return parseFallback(parts);
}

} // namespace

// Private, so the named factories decide which slots a kind fills. The URI kinds use only `m_uri`;
// the others leave it empty and use `m_first`, and `m_second` where they have a second field.
AppLink::AppLink(AppLinkKind kind, QString uri, QString first, QString second)
    : m_kind(kind)
    , m_uri(std::move(uri))
    , m_first(std::move(first))
    , m_second(std::move(second))
{
}

// The URI is held as text, which is what equality and the hash read. This overload encodes it
// fully, while the text overload keeps it as given, so "a b" and "a%20b" make different links.
AppLink AppLink::unknown(QUrl uri)
{
    return AppLink(AppLinkKind::unknown, uri.toString(QUrl::FullyEncoded), {}, {});
}
AppLink AppLink::unknown(QString uriText)
{
    return AppLink(AppLinkKind::unknown, std::move(uriText), {}, {});
}
AppLink AppLink::passwordReset(QUrl uri)
{
    return AppLink(AppLinkKind::passwordReset, uri.toString(QUrl::FullyEncoded), {}, {});
}
AppLink AppLink::passwordReset(QString uriText)
{
    return AppLink(AppLinkKind::passwordReset, std::move(uriText), {}, {});
}
AppLink AppLink::authCallback(QUrl uri)
{
    return AppLink(AppLinkKind::authCallback, uri.toString(QUrl::FullyEncoded), {}, {});
}
AppLink AppLink::authCallback(QString uriText)
{
    return AppLink(AppLinkKind::authCallback, std::move(uriText), {}, {});
}
AppLink AppLink::communityProfile(QString userId)
{
    return AppLink(AppLinkKind::communityProfile, {}, std::move(userId), {});
}
AppLink AppLink::communityPost(QString postId)
{
    return AppLink(AppLinkKind::communityPost, {}, std::move(postId), {});
}
AppLink AppLink::strategyData(QString dataB64)
{
    return AppLink(AppLinkKind::strategyData, {}, std::move(dataB64), {});
}
// The key may be empty, as it is when the link had no fragment; nothing here rejects that.
AppLink AppLink::cloudShare(QString shareId, QString keyB64)
{
    return AppLink(AppLinkKind::cloudShare, {}, std::move(shareId), std::move(keyB64));
}
AppLink AppLink::teamJoin(QString teamId, QString tokenB64)
{
    return AppLink(AppLinkKind::teamJoin, {}, std::move(teamId), std::move(tokenB64));
}

QString AppLink::kindName(AppLinkKind kind)
{
    // Without a default label, a compiler that checks enum switches can report a kind added later.
    // The return at the end serves values outside the enum.
    switch (kind) {
    case AppLinkKind::unknown:
        return QStringLiteral("unknown");
    case AppLinkKind::passwordReset:
        return QStringLiteral("passwordReset");
    case AppLinkKind::authCallback:
        return QStringLiteral("authCallback");
    case AppLinkKind::communityProfile:
        return QStringLiteral("communityProfile");
    case AppLinkKind::communityPost:
        return QStringLiteral("communityPost");
    case AppLinkKind::strategyData:
        return QStringLiteral("strategyData");
    case AppLinkKind::cloudShare:
        return QStringLiteral("cloudShare");
    case AppLinkKind::teamJoin:
        return QStringLiteral("teamJoin");
    }
    return QStringLiteral("unknown");
}

QString AppLink::toString() const
{
    // The fields are inserted as held, without escaping, so a comma or bracket in one looks like
    // part of the form.
    const QString head = QStringLiteral("AppLink.") + kindName(m_kind) + QLatin1Char('(');
    switch (m_kind) {
    case AppLinkKind::unknown:
    case AppLinkKind::passwordReset:
    case AppLinkKind::authCallback:
        return head + QStringLiteral("uri: ") + m_uri + QLatin1Char(')');
    case AppLinkKind::communityProfile:
        return head + QStringLiteral("userId: ") + m_first + QLatin1Char(')');
    case AppLinkKind::communityPost:
        return head + QStringLiteral("postId: ") + m_first + QLatin1Char(')');
    case AppLinkKind::strategyData:
        return head + QStringLiteral("dataB64: ") + m_first + QLatin1Char(')');
    case AppLinkKind::cloudShare:
        return head + QStringLiteral("shareId: ") + m_first + QStringLiteral(", keyB64: ")
            + m_second + QLatin1Char(')');
    case AppLinkKind::teamJoin:
        return head + QStringLiteral("teamId: ") + m_first + QStringLiteral(", tokenB64: ")
            + m_second + QLatin1Char(')');
    }
    return head + QLatin1Char(')');
}

// Mixes in the same four members that equality compares, so equal links get equal hashes. A member
// added to one must be added to the other.
std::size_t AppLink::hash() const
{
    std::size_t seed = std::hash<int>()(int(m_kind));
    const auto mix = [&seed](std::size_t value) {
        // The shifted seed makes each step depend on the earlier ones, so the order of the fields
        // counts.
        seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    };
    mix(qHash(m_uri));
    mix(qHash(m_first));
    mix(qHash(m_second));
    return seed;
}

namespace {
// Whether the text names a scheme or an authority, the parts QUrl must accept; what is left is
// a relative reference, which it accepts whatever it holds.
bool needsUriCheck(QStringView text)
{
    if (text.startsWith(QLatin1String("//")))
        return true;
    // Whichever comes first decides: "velmora:x" names a scheme, while "a/b:c" and "abc" do not.
    for (const QChar c : text) {
        if (c == QLatin1Char(':'))
            return true;
        if (c == QLatin1Char('/') || c == QLatin1Char('?') || c == QLatin1Char('#'))
            return false;
    }
    return false;
}

// Compares ranges because QChar's own letter test also accepts letters of other scripts.
bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
        || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}
bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// "scheme://host" followed by nothing or by "/", "?" or "#", the host plain labels of letters,
// digits and inner hyphens: the common form, which QUrl always accepts (what follows the host
// it takes whatever it holds). Anything else is left to QUrl.
bool isPlainAbsolute(QStringView text)
{
    qsizetype at = 0;
    if (text.isEmpty() || !isAsciiLetter(text[0]))
        return false;
    while (at < text.size()
        && (isAsciiLetter(text[at]) || isAsciiDigit(text[at]) || text[at] == QLatin1Char('+')
            || text[at] == QLatin1Char('.') || text[at] == QLatin1Char('-')))
        ++at;
    if (!text.mid(at).startsWith(QLatin1String("://")))
        return false;
    at += 3;
    // Length of the current host label, set back to 0 at each dot; a label may have at most 63
    // characters, the DNS limit.
    qsizetype label = 0;
    QChar previous;
    for (; at < text.size(); ++at) {
        const QChar c = text[at];
        if (c == QLatin1Char('/') || c == QLatin1Char('?') || c == QLatin1Char('#'))
            break;
        if (c == QLatin1Char('.')) {
            if (label == 0 || previous == QLatin1Char('-'))
                return false;
            label = 0;
        } else if (isAsciiLetter(c) || isAsciiDigit(c) || c == QLatin1Char('-')) {
            if (label == 0 && c == QLatin1Char('-'))
                return false;
            if (++label > 63)
                return false;
        } else {
            // Ports, user information, brackets, percent signs and non-ASCII letters all end up
            // here.
            return false;
        }
        previous = c;
    }
    // Repeats the label checks for the last label, which no dot closes: an empty host, a trailing
    // dot or a trailing hyphen fails.
    return label > 0 && previous != QLatin1Char('-');
}

// Any exception during cutting or routing is turned into an unknown link that keeps the text, so
// callers need no handling of their own.
AppLink parseText(const QString& text)
{
    try {
        return parseParts(LinkParts(text));
    } catch (...) {
        return AppLink::unknown(text);
    }
}
} // namespace

std::optional<AppLink> AppLinkParser::tryParse(const QString& text)
{
    // Most texts need no trimming: they are shared, not copied.
    const bool trim = !text.isEmpty()
        && (isTrimWhitespace(text.front().unicode()) || isTrimWhitespace(text.back().unicode()));
    const QString trimmed = trim ? trimText(text) : text;
    // Text of nothing but whitespace is empty by now and gives none.
    if (trimmed.isEmpty())
        return std::nullopt;
    // The cheap scans run first, so a QUrl is built only for unusual forms. A plain word such as
    // "hello" names no scheme, skips the check and comes back as an unknown link, not as none.
    if (needsUriCheck(trimmed) && !isPlainAbsolute(trimmed)
        && !QUrl(trimmed, QUrl::TolerantMode).isValid())
        return std::nullopt;
    return parseText(trimmed);
}

// Neither trims nor validates, so even an empty QUrl yields a link, of the unknown kind.
AppLink AppLinkParser::parse(const QUrl& uri)
{
    return parseText(uri.toString(QUrl::FullyEncoded));
}

} // namespace velmora
