/*
 * Builds PostgREST requests through chained calls and runs them as coroutines. The builder methods
 * collect the method, body, query items and Prefer values in members, and nothing is sent until
 * execute(), single() or maybeSingle() hands a copy of the query to send(). Bodies are turned into
 * JSON text at once by appendBody(), which copies plain ASCII strings directly and leaves the rest
 * to the JSON library. Filters are written in PostgREST's own syntax first and percent-encoded
 * only in send(), so quoting and URL encoding remain separate steps.
 */
#include "data/services/backend/rest_query.h"

#include "core/errors/backend_query_error.h"
#include "data/services/backend/backend_client.h"
#include "data/services/backend/backend_errors.h"

#include <QUrlQuery>

#include <cstdint>
#include <cstring>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace velmora {

namespace {

// Reserved characters of the list syntax force a quoted value.
QString listItem(const Json& value)
{
    if (value.is_null()) {
        return QStringLiteral("null");
    }
    QString text = value.is_string() ? QString::fromStdString(value.get<std::string>())
                                     : QString::fromStdString(value.dump());
    static const QString reserved = QStringLiteral(",.:()\"\\{} ");
    // An empty text needs quotes as well, or the item would vanish between the commas. The check
    // also covers dumped values: 1.5 holds a dot and becomes "1.5" in quotes.
    bool quote = text.isEmpty();
    for (const QChar c : text) {
        quote = quote || reserved.contains(c);
    }
    if (!quote) {
        return text;
    }
    // Backslashes are doubled first; in the other order the ones added before quotes would be
    // doubled too. The text a"b becomes "a\"b".
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// True only for text that can be copied between quotes unchanged. Non-ASCII text is sent the slow
// way too, because dump() checks that it is valid UTF-8 and a plain copy would not.
bool needsNoEscape(const std::string& text)
{
    // A block at a time while none is below 0x20, above 0x7E, a quote or a backslash (a synced
    // row's base64 payload is nearly all of its body); from a block that may hold one, byte by
    // byte.
    std::size_t i = 0;
#ifdef __SSE2__
    const __m128i space = _mm_set1_epi8(0x20);
    const __m128i del = _mm_set1_epi8(0x7F);
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    for (; i + 16 <= text.size(); i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
        // Signed: bytes from 0x80 up count as below the space too.
        const __m128i special
            = _mm_or_si128(_mm_or_si128(_mm_cmplt_epi8(block, space), _mm_cmpeq_epi8(block, del)),
                _mm_or_si128(_mm_cmpeq_epi8(block, quote), _mm_cmpeq_epi8(block, backslash)));
        if (_mm_movemask_epi8(special) != 0)
            break;
    }
#else
    // Eight bytes are tested in one word. XOR with a repeated character turns each match into a
    // zero byte, which hasZeroByte detects.
    constexpr uint64_t ones = 0x0101010101010101ULL;
    constexpr uint64_t highs = 0x8080808080808080ULL;
    const auto hasZeroByte = [](uint64_t v) { return ((v - ones) & ~v & highs) != 0; };
    for (; i + 8 <= text.size(); i += 8) {
        uint64_t block;
        std::memcpy(&block, text.data() + i, 8);
        // With all high bits clear, subtracting 0x20 sets a byte's high bit when the byte is
        // smaller: 0x1F gives 0xFF, while 0x20 gives 0. The first test has already ruled out bytes
        // from 0x80 up.
        if ((block & highs) != 0 || ((block - ones * 0x20) & ~block & highs) != 0
            || hasZeroByte(block ^ (ones * 0x7F)) || hasZeroByte(block ^ (ones * '"'))
            || hasZeroByte(block ^ (ones * '\\')))
            break;
    }
#endif
    // Also takes the rest that fills no block: of 40 plain bytes, 16-byte blocks cover 32 and this
    // loop the last 8. Bytes from 0x80 up fail whether char is signed or not, by the first test or
    // the second.
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < 0x20 || c > 0x7E || c == '"' || c == '\\')
            return false;
    }
    return true;
}

// The text goes straight into what is sent: a synced row's body is tens of kilobytes.
void put(std::string& out, char c)
{
    out += c;
}

void put(std::string& out, std::string_view text)
{
    out.append(text);
}

void put(QByteArray& out, char c)
{
    out.append(c);
}

void put(QByteArray& out, std::string_view text)
{
    out.append(text.data(), static_cast<qsizetype>(text.size()));
}

// Writes compact JSON, recursing through objects and arrays. The put() overloads let the same code
// fill a std::string for bodyText() and a QByteArray for setBody().
template<typename Out> void appendBody(Out& out, const Json& value)
{
    if (value.is_object()) {
        put(out, '{');
        bool first = true;
        for (const auto& [key, member] : value.items()) {
            if (!first)
                put(out, ',');
            first = false;
            // The key is wrapped as a JSON string so that it takes the same quoting and escaping
            // path as a value.
            appendBody(out, Json(key));
            put(out, ':');
            appendBody(out, member);
        }
        put(out, '}');
    } else if (value.is_array()) {
        put(out, '[');
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (i > 0)
                put(out, ',');
            appendBody(out, value[i]);
        }
        put(out, ']');
    } else if (value.is_string() && needsNoEscape(value.get_ref<const std::string&>())) {
        put(out, '"');
        put(out, std::string_view(value.get_ref<const std::string&>()));
        put(out, '"');
    } else {
        // Numbers, booleans, null and strings that may need escapes. dump() throws on a string
        // that is not valid UTF-8, and the output then holds only the part written so far.
        put(out, std::string_view(value.dump()));
    }
}

// About the length of the body's text, so that it is written without growing its buffer on the
// way: texts by their length, everything else by a few bytes.
std::size_t bodySizeHint(const Json& value)
{
    // The 8 extra bytes leave room for the quotes and a few escapes.
    if (value.is_string())
        return value.get_ref<const std::string&>().size() + 8;
    std::size_t size = 24;
    if (value.is_object()) {
        for (const auto& [key, member] : value.items())
            size += key.size() + 4 + bodySizeHint(member);
    } else if (value.is_array()) {
        for (const Json& element : value)
            size += 1 + bodySizeHint(element);
    }
    return size;
}

// Unlike listItem(), adds no quotes: the value is the whole rest of the filter, so commas and dots
// in it separate nothing.
QString scalar(const Json& value)
{
    if (value.is_string()) {
        return QString::fromStdString(value.get<std::string>());
    }
    if (value.is_null()) {
        return QStringLiteral("null");
    }
    return QString::fromStdString(value.dump());
}

QString list(const Json& values, QChar open, QChar close)
{
    QStringList items;
    if (values.is_array()) {
        for (const Json& value : values) {
            items << listItem(value);
        }
    } else {
        // A single value is treated as a list of one, so in(column, 5) gives in.(5).
        items << listItem(values);
    }
    return open + items.join(QLatin1Char(',')) + close;
}

} // namespace

std::string RestQuery::bodyText(const Json& body)
{
    // Unlike setBody(), lets the exception for invalid UTF-8 through to the caller.
    std::string out;
    appendBody(out, body);
    return out;
}

RestQuery::RestQuery(const BackendClient& client, QString table)
    : m_client(&client)
    , m_table(std::move(table))
{
}

RestQuery& RestQuery::select(QString columns)
{
    // Whitespace outside quotes means nothing to the server; dropping it keeps URLs short.
    QString compact;
    // Quoted column names keep their spaces: a, "my col" becomes a,"my col".
    bool quoted = false;
    for (const QChar c : columns) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
        }
        if (!quoted && c.isSpace()) {
            continue;
        }
        compact += c;
    }
    // Replaces an earlier selection; returning() comes through here too, so the last of the two
    // calls decides the columns.
    m_select = compact;
    return *this;
}

RestQuery& RestQuery::insert(const Json& rows)
{
    m_method = "POST";
    setBody(rows);
    return *this;
}

RestQuery& RestQuery::upsert(const Json& rows, QString onConflict, bool ignoreDuplicates)
{
    insert(rows);
    // Prefer values add up over the calls; send() joins them with commas into one header.
    m_prefer << (ignoreDuplicates ? QStringLiteral("resolution=ignore-duplicates")
                                  : QStringLiteral("resolution=merge-duplicates"));
    // Without named columns the item is left out, and the server resolves conflicts on the primary
    // key.
    if (!onConflict.isEmpty()) {
        m_query.emplace_back(QStringLiteral("on_conflict"), onConflict);
    }
    return *this;
}

RestQuery& RestQuery::update(const Json& values)
{
    m_method = "PATCH";
    setBody(values);
    return *this;
}

// Serialises at once, so later changes to the caller's value do not affect the request. The
// previous body and its failure are both cleared first; otherwise an old failure would still stop
// a request whose new body is good.
void RestQuery::setBody(const Json& body)
{
    m_body = QByteArray();
    m_bodyFailure = nullptr;
    try {
        m_body->reserve(static_cast<qsizetype>(bodySizeHint(body)));
        appendBody(*m_body, body);
    } catch (...) {
        // A text that is no UTF-8 fails the request when it is sent, as any other failure.
        m_bodyFailure = std::current_exception();
    }
}

RestQuery& RestQuery::remove()
{
    m_method = "DELETE";
    // A body from an earlier insert() or update() must not go out with the DELETE.
    m_body.reset();
    m_bodyFailure = nullptr;
    return *this;
}

RestQuery& RestQuery::returning(QString columns)
{
    m_prefer << QStringLiteral("return=representation");
    select(std::move(columns));
    return *this;
}

// Gives the operator, a dot and the value: in with [1,2] becomes in.(1,2), cs with ["a","b"]
// becomes cs.{a,b}, and eq with 5 becomes eq.5.
QString RestQuery::encodeFilter(const QString& op, const Json& value)
{
    if (op == QLatin1String("in")) {
        return op + QLatin1Char('.') + list(value, QLatin1Char('('), QLatin1Char(')'));
    }
    if ((op == QLatin1String("cs") || op == QLatin1String("cd") || op == QLatin1String("ov"))) {
        // An object is matched against a JSON column, so it goes as JSON text and not as an array
        // literal in braces.
        if (value.is_object()) {
            return op + QLatin1Char('.') + QString::fromStdString(value.dump());
        }
        return op + QLatin1Char('.') + list(value, QLatin1Char('{'), QLatin1Char('}'));
    }
    return op + QLatin1Char('.') + scalar(value);
}

RestQuery& RestQuery::filter(const QString& column, const char* op, const Json& value)
{
    // Appended, not replaced, so two filters on one column, such as gte and lte, both apply.
    m_query.emplace_back(column, encodeFilter(QString::fromLatin1(op), value));
    return *this;
}

RestQuery& RestQuery::like(const QString& column, const QString& pattern)
{
    return filter(column, "like", toJson(pattern));
}

RestQuery& RestQuery::ilike(const QString& column, const QString& pattern)
{
    return filter(column, "ilike", toJson(pattern));
}

RestQuery& RestQuery::is(const QString& column, const Json& value)
{
    return filter(column, "is", value);
}

RestQuery& RestQuery::in(const QString& column, const Json& values)
{
    return filter(column, "in", values);
}

RestQuery& RestQuery::contains(const QString& column, const Json& value)
{
    return filter(column, "cs", value);
}

RestQuery& RestQuery::overlaps(const QString& column, const Json& values)
{
    return filter(column, "ov", values);
}

RestQuery& RestQuery::notFilter(const QString& column, const QString& op, const Json& value)
{
    m_query.emplace_back(column, QStringLiteral("not.") + encodeFilter(op, value));
    return *this;
}

RestQuery& RestQuery::orFilter(const QString& filters)
{
    // The conditions are taken as they are, separated by commas; quotedCondition() builds one
    // whose value may itself hold commas or parentheses.
    m_query.emplace_back(QStringLiteral("or"), QLatin1Char('(') + filters + QLatin1Char(')'));
    return *this;
}

QString RestQuery::quotedCondition(const QString& column, const QString& op, const QString& value)
{
    QString text = value;
    // The same order as in listItem(): backslashes before quotes. For the column name, the
    // operator eq and the value a"b the result is name.eq."a\"b".
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return column + QLatin1Char('.') + op + QStringLiteral(".\"") + text + QLatin1Char('"');
}

RestQuery& RestQuery::order(const QString& column, bool ascending, std::optional<bool> nullsFirst)
{
    QString term = column + (ascending ? QStringLiteral(".asc") : QStringLiteral(".desc"));
    if (nullsFirst) {
        term += *nullsFirst ? QStringLiteral(".nullsfirst") : QStringLiteral(".nullslast");
    }
    // Further calls extend the one order item, with the first call as the main sort key:
    // order("a") and then order("b", false) give a.asc,b.desc.
    for (auto& [key, value] : m_query) {
        if (key == QLatin1String("order")) {
            value += QLatin1Char(',') + term;
            return *this;
        }
    }
    m_query.emplace_back(QStringLiteral("order"), term);
    return *this;
}

RestQuery& RestQuery::limit(int64_t count)
{
    m_query.emplace_back(QStringLiteral("limit"), QString::number(count));
    return *this;
}

RestQuery& RestQuery::range(int64_t from, int64_t to)
{
    // Both ends are included: send() turns 0 and 9 into offset 0 and limit 10.
    m_range = std::make_pair(from, to);
    return *this;
}

RestQuery& RestQuery::countExact()
{
    // Asks the server to put the total into Content-Range, from which send() fills the result's
    // count.
    m_prefer << QStringLiteral("count=exact");
    return *this;
}

Task<RestResult> RestQuery::execute() const
{
    return send(*this, false, false);
}

Task<Json> RestQuery::single() const
{
    // The object media type makes the server itself refuse any number of rows other than one,
    // which arrives here as the exception from restError().
    const RestResult result = co_await send(*this, true, false);
    co_return result.rows;
}

Task<Json> RestQuery::maybeSingle() const
{
    // Asks for a normal array and lets send() judge the number of rows, so that no row gives null
    // instead of an error.
    const RestResult result = co_await send(*this, true, true);
    co_return result.rows;
}

// Takes the query by value: the coroutine keeps its own copy, so a temporary builder may be gone
// while the request is under way. The client is held by pointer and has to outlive the request.
Task<RestResult> RestQuery::send(RestQuery self, bool singleObject, bool maybe)
{
    // Comes before anything else, because after a failed setBody() the body holds only part of its
    // text.
    if (self.m_bodyFailure)
        std::rethrow_exception(self.m_bodyFailure);
    QUrlQuery query;
    if (!self.m_select.isEmpty()) {
        query.addQueryItem(QStringLiteral("select"),
            QString::fromLatin1(QUrl::toPercentEncoding(self.m_select, "*(),:!.")));
    }
    for (const auto& [key, value] : self.m_query) {
        // Percent-encoded by hand: QUrlQuery would leave '&', '+' and '#' of a value as they are.
        query.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(key)),
            QString::fromLatin1(QUrl::toPercentEncoding(value, "().,:*\"")));
    }
    if (self.m_range) {
        query.addQueryItem(QStringLiteral("offset"), QString::number(self.m_range->first));
        query.addQueryItem(QStringLiteral("limit"),
            QString::number(self.m_range->second - self.m_range->first + 1));
    }
    HttpRequest request = self.m_client->request(self.m_method,
        QStringLiteral("/rest/v1/") + QString::fromLatin1(QUrl::toPercentEncoding(self.m_table)));
    if (!query.isEmpty()) {
        QUrl url = request.url;
        // The text is fully encoded already, so strict mode takes it without trying to repair it.
        url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
        request.url = url;
    }
    if (!self.m_prefer.isEmpty()) {
        request.setHeader("Prefer", self.m_prefer.join(QLatin1Char(',')).toLatin1());
    }
    if (singleObject && !maybe) {
        request.setHeader("Accept", "application/vnd.pgrst.object+json");
    }
    if (self.m_body) {
        request.setHeader("Content-Type", "application/json");
        request.body = *self.m_body;
    }
    const HttpResponse response = co_await self.m_client->send(std::move(request));
    if (!response.isSuccess()) {
        std::rethrow_exception(backend::restError(response));
    }
    RestResult result;
    // Stays without a value when the header is missing or ends in "*", as it does when no count
    // was asked for.
    if (const auto range = response.header("Content-Range")) {
        result.count = backend::contentRangeTotal(*range);
    }
    // A write without return=representation answers with no body; callers then get an empty array,
    // or null where a single object was wanted.
    if (response.body.trimmed().isEmpty()) {
        result.rows = singleObject ? Json() : Json::array();
        co_return result;
    }
    Json parsed = Json::parse(response.body.constData(),
        response.body.constData() + response.body.size(), nullptr, false);
    // Without exceptions a malformed answer is only marked as discarded, so it is turned into the
    // same error type as a refusal by the server.
    if (parsed.is_discarded()) {
        throw BackendQueryError(QStringLiteral("Invalid JSON in the answer"),
            QStringLiteral("PGRST_PARSE"), std::nullopt, std::nullopt, response.statusCode);
    }
    if (maybe) {
        if (parsed.is_array()) {
            // Mirrors the server's own answer to single(): code PGRST116 with status 406, although
            // this response itself was a success.
            if (parsed.size() > 1) {
                throw BackendQueryError(
                    QStringLiteral("JSON object requested, multiple (or no) rows returned"),
                    QStringLiteral("PGRST116"),
                    QStringLiteral("The result contains %1 rows").arg(parsed.size()), std::nullopt,
                    406);
            }
            // No row becomes null and one row becomes the object itself. The row is copied into a
            // temporary before the array that owns it is overwritten.
            parsed = parsed.empty() ? Json() : Json(parsed.front());
        }
    }
    result.rows = std::move(parsed);
    co_return result;
}

} // namespace velmora
