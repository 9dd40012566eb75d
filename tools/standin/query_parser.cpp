/*
 * Turns the raw text of a URL query into a ParsedQuery. The text is split at "&" and decoded
 * first, then each name decides which parser gets its value; a name that is not reserved is taken
 * as a column and its value as a filter. The list-like parameters share one splitter that respects
 * quotes and parentheses, and logic trees and embedded resources recurse through it up to a fixed
 * depth. Nothing is kept between calls: the parsers work on views into the caller's text and copy
 * what they return. Text that a parser rejects ends the whole parse with a QueryError.
 */
#include "standin/query_parser.h"

#include <charconv>

namespace velmora::standin {

namespace {

// Gives -1 for a character that is no hex digit, so callers test for >= 0 before they use the
// value.
int hexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Decodes in one pass, so a decoded character is not looked at again: "%2B" gives "+", not a
// blank. An escape that is cut short or has a wrong digit stays as written: "100%" and "%zz" come
// out unchanged.
std::string decodeComponent(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0
            && hexValue(s[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// Strips blanks and tabs at the ends; line breaks stay and are then judged as part of the text.
std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
        s.remove_suffix(1);
    }
    return s;
}

// A name as the query language writes it: letters, digits, "_", "$" or a double-quoted name.
std::string parseName(std::string_view text, const char* what)
{
    text = trim(text);
    // The size test keeps a lone quote out of this branch; it falls to the character check below
    // and is refused there. Quoting lets a name hold blanks, dots or commas.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        std::string name(text.substr(1, text.size() - 2));
        // There is no escape for a quote inside a quoted name: one found there is an error, as is
        // an empty name.
        if (name.empty() || name.find('"') != std::string::npos) {
            throw QueryError("PGRST100", std::string("failed to parse ") + what,
                "unexpected quote in \"" + std::string(text) + "\"");
        }
        return name;
    }
    if (text.empty()) {
        throw QueryError(
            "PGRST100", std::string("failed to parse ") + what, "expecting a column name");
    }
    for (const char c : text) {
        // Bytes from 0x80 up pass, so UTF-8 letters may stand in a name. The cast is needed
        // because char may be signed, which would make those bytes negative.
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || c == '_' || c == '$' || static_cast<unsigned char>(c) >= 0x80;
        if (!ok) {
            throw QueryError("PGRST100", std::string("failed to parse ") + what,
                "unexpected \"" + std::string(1, c) + "\" in \"" + std::string(text) + "\"");
        }
    }
    return std::string(text);
}

// Splits at commas that are outside parentheses and double quotes.
std::vector<std::string_view> splitTopLevel(std::string_view text, const char* what)
{
    // The parts are views into the text, which must outlive them. Empty text gives one empty part,
    // not none, so a caller that allows an empty list has to test for it first. "a,b(c,d),e" gives
    // "a", "b(c,d)" and "e".
    std::vector<std::string_view> parts;
    int depth = 0;
    bool quoted = false;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // A backslash inside quotes takes the next character with it, so an escaped quote does
            // not end the quoted stretch.
            if (c == '\\' && i + 1 < text.size()) {
                ++i;
            } else if (c == '"') {
                quoted = false;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            // Checked at each step and not just at the end: "a),(b" has as many opening as closing
            // parentheses, yet is out of order.
            if (--depth < 0) {
                throw QueryError(
                    "PGRST100", std::string("failed to parse ") + what, "unbalanced parentheses");
            }
        } else if (c == ',' && depth == 0) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    if (quoted || depth != 0) {
        throw QueryError(
            "PGRST100", std::string("failed to parse ") + what, "unbalanced quotes or parentheses");
    }
    parts.push_back(text.substr(start));
    return parts;
}

// A value in a list or logic tree: a double-quoted value may hold commas and parentheses.
std::string unquoteValue(std::string_view v)
{
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') {
        std::string out;
        for (size_t i = 1; i + 1 < v.size(); ++i) {
            // The bound stops a backslash from swallowing the closing quote: one that stands right
            // before that quote is kept as an ordinary character. Elsewhere it is dropped and the
            // character after it is taken as it is.
            if (v[i] == '\\' && i + 2 < v.size()) {
                ++i;
            }
            out += v[i];
        }
        return out;
    }
    return std::string(v);
}

// Reads "[not.]operator.operand". "not.eq.1.5" gives negated, Eq and the value "1.5": after the
// operator's dot, further dots belong to the operand. One "not." is taken off; a second would be
// read as an unknown operator.
Condition parseCondition(std::string column, std::string_view expression, bool insideTree)
{
    Condition c;
    c.column = std::move(column);
    std::string_view rest = expression;
    if (rest.substr(0, 4) == "not.") {
        c.negated = true;
        rest.remove_prefix(4);
    }
    const size_t dot = rest.find('.');
    // With no dot this takes the whole rest, which is harmless because the next test throws before
    // it is used.
    const std::string_view op = rest.substr(0, dot);
    if (dot == std::string_view::npos) {
        throw QueryError("PGRST100", "failed to parse filter (" + std::string(expression) + ")",
            "unexpected end of input, expecting operator");
    }
    const std::string_view operand = rest.substr(dot + 1);
    static const std::pair<std::string_view, FilterOp> ops[]
        = { { "eq", FilterOp::Eq }, { "neq", FilterOp::Neq }, { "gt", FilterOp::Gt },
              { "gte", FilterOp::Gte }, { "lt", FilterOp::Lt }, { "lte", FilterOp::Lte },
              { "like", FilterOp::Like }, { "ilike", FilterOp::Ilike }, { "is", FilterOp::Is },
              { "in", FilterOp::In }, { "cs", FilterOp::Contains }, { "cd", FilterOp::ContainedIn },
              { "ov", FilterOp::Overlaps } };
    bool known = false;
    for (const auto& [name, value] : ops) {
        if (op == name) {
            c.op = value;
            known = true;
        }
    }
    if (!known) {
        throw QueryError("PGRST100", "failed to parse filter (" + std::string(expression) + ")",
            "unknown operator \"" + std::string(op) + "\"");
    }
    if (c.op == FilterOp::In) {
        if (operand.size() < 2 || operand.front() != '(' || operand.back() != ')') {
            throw QueryError("PGRST100", "failed to parse filter (" + std::string(expression) + ")",
                "expecting a list in parentheses");
        }
        const std::string_view inner = operand.substr(1, operand.size() - 2);
        // Without this test "in.()" would become a list holding one empty string, since the
        // splitter gives one part for empty text. As it is, the list stays empty.
        if (!inner.empty()) {
            // List items are unquoted in a plain filter as well as in a tree, because commas
            // separate them in both: (1,"a,b") gives the items 1 and a,b.
            for (const auto part : splitTopLevel(inner, "filter")) {
                c.items.push_back(unquoteValue(trim(part)));
            }
        }
    } else if (c.op == FilterOp::Is) {
        // The comparison is exact and case-sensitive, so the stored value is one of these five
        // words.
        static const std::string_view allowed[]
            = { "null", "not_null", "true", "false", "unknown" };
        bool ok = false;
        for (const auto a : allowed) {
            ok = ok || operand == a;
        }
        if (!ok) {
            throw QueryError("PGRST100", "failed to parse filter (" + std::string(expression) + ")",
                "is takes null, not_null, true, false or unknown");
        }
        c.value = std::string(operand);
    } else {
        // Quotes delimit a value within a tree, where commas and parentheses have a meaning. In a
        // plain filter the value is the whole parameter, so quotes there are part of the value
        // itself.
        c.value = insideTree ? unquoteValue(operand) : std::string(operand);
    }
    return c;
}

// Logic trees nest at most this deep; each level is parsed and later built into SQL recursively.
constexpr int kMaxTreeDepth = 64;

// Takes the body with its outer parentheses, so "(a.eq.1,b.gt.2)" gives a node with two leaves. An
// empty group "()" is refused: it yields one empty part, which has no dot.
FilterNode parseTreeBody(bool isAnd, bool negated, std::string_view body, int depth = 1)
{
    // Checked before the body is split, so the recursion ends here however deep the request nests.
    if (depth > kMaxTreeDepth) {
        throw QueryError("PGRST100", "failed to parse logic tree",
            "logic trees nest at most " + std::to_string(kMaxTreeDepth) + " levels deep");
    }
    if (body.size() < 2 || body.front() != '(' || body.back() != ')') {
        throw QueryError("PGRST100", "failed to parse logic tree (" + std::string(body) + ")",
            "expecting \"(\"");
    }
    FilterNode node;
    node.kind = isAnd ? FilterNode::Kind::And : FilterNode::Kind::Or;
    node.negated = negated;
    const std::string_view inner = body.substr(1, body.size() - 2);
    for (std::string_view part : splitTopLevel(inner, "logic tree")) {
        part = trim(part);
        bool childNegated = false;
        // The prefix is taken off a copy, as it counts for nested groups. A leaf is read from the
        // untouched part and carries its "not." after the column, as in "age.not.eq.5".
        std::string_view p = part;
        if (p.substr(0, 4) == "not.") {
            childNegated = true;
            p.remove_prefix(4);
        }
        // The parenthesis tells a group from a column whose name begins alike: "order.eq.1" is a
        // leaf.
        if (p.substr(0, 3) == "or(" || p.substr(0, 4) == "and(") {
            const bool childAnd = p[0] == 'a';
            // Cuts off "and" or "or" but leaves the opening parenthesis, which the recursive call
            // insists on.
            node.children.push_back(
                parseTreeBody(childAnd, childNegated, p.substr(childAnd ? 3 : 2), depth + 1));
            continue;
        }
        const size_t dot = part.find('.');
        if (dot == std::string_view::npos || dot == 0) {
            throw QueryError("PGRST100", "failed to parse logic tree (" + std::string(body) + ")",
                "expecting column.operator.value");
        }
        FilterNode leaf;
        leaf.condition = parseCondition(
            parseName(part.substr(0, dot), "logic tree"), part.substr(dot + 1), true);
        node.children.push_back(std::move(leaf));
    }
    return node;
}

// The whole text must be digits that fit 64 bits: the end pointer catches "10x", the error code
// catches overflow, and the sign test catches "-1".
std::int64_t parseCount(std::string_view text, const char* what)
{
    std::int64_t v = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || ptr != text.data() + text.size() || v < 0 || text.empty()) {
        throw QueryError(
            "PGRST100", std::string("failed to parse ") + what, "expecting a non-negative integer");
    }
    return v;
}

} // namespace

// Splitting comes before decoding, so an encoded "&" or "=" stays inside its value. Repeated names
// are all kept, in their order.
std::vector<std::pair<std::string, std::string>> splitQueryString(std::string_view raw)
{
    std::vector<std::pair<std::string, std::string>> out;
    size_t start = 0;
    // The bound lets the start equal the size: that last pass sees an empty part, skips it and
    // moves the start past the end.
    while (start <= raw.size()) {
        size_t end = raw.find('&', start);
        if (end == std::string_view::npos) {
            end = raw.size();
        }
        const std::string_view part = raw.substr(start, end - start);
        if (!part.empty()) {
            // The first "=" separates; later ones belong to the value, so "a=eq.b=c" gives the
            // value "eq.b=c".
            const size_t eq = part.find('=');
            if (eq == std::string_view::npos) {
                out.emplace_back(decodeComponent(part), std::string());
            } else {
                out.emplace_back(
                    decodeComponent(part.substr(0, eq)), decodeComponent(part.substr(eq + 1)));
            }
        }
        start = end + 1;
    }
    return out;
}

namespace {

// Embedded resources nest at most this deep; each level becomes a subquery.
constexpr int kMaxEmbedDepth = 8;

// The outer list is depth 1 and each embedded list adds one. "owner:users!fk(id,name)" gives the
// alias owner, the column users, the hint fk and two items of its own.
std::vector<SelectItem> parseSelectItems(std::string_view text, int depth)
{
    if (depth > kMaxEmbedDepth) {
        throw QueryError("PGRST100", "failed to parse select parameter",
            "embedded resources nest at most " + std::to_string(kMaxEmbedDepth) + " levels deep");
    }
    std::vector<SelectItem> items;
    for (std::string_view part : splitTopLevel(text, "select")) {
        part = trim(part);
        if (part == "*") {
            // An item without a column stands for "*". No other item can look like it, since
            // parseName refuses an empty name.
            items.push_back({});
            continue;
        }
        // Must come before the colon is looked for: "a::text" would otherwise be read as an alias
        // a.
        if (part.find("::") != std::string_view::npos
            || part.find("->") != std::string_view::npos) {
            throw QueryError("PGRST100",
                "failed to parse select parameter (" + std::string(text) + ")",
                "casts and JSON paths are not served here");
        }
        SelectItem item;
        const size_t open = part.find('(');
        // Alias and hint are sought before the parenthesis, so the colon in "team(n:name)" is left
        // for the inner list.
        const std::string_view head = open == std::string_view::npos ? part : part.substr(0, open);
        const size_t colon = head.find(':');
        std::string_view name = head;
        if (colon != std::string_view::npos) {
            item.alias = parseName(head.substr(0, colon), "select parameter");
            name = head.substr(colon + 1);
        }
        if (open != std::string_view::npos) {
            if (part.back() != ')') {
                throw QueryError("PGRST100",
                    "failed to parse select parameter (" + std::string(text) + ")",
                    "expecting \")\" after an embedded resource");
            }
            item.embedded = true;
            const size_t bang = name.find('!');
            if (bang != std::string_view::npos) {
                item.hint = parseName(name.substr(bang + 1), "select parameter");
                name = name.substr(0, bang);
            }
            // Drops both parentheses: in "team(id)" the opening one is at 4 of 8 characters, which
            // leaves 2 from position 5.
            const std::string_view inner = part.substr(open + 1, part.size() - open - 2);
            // "team()" leaves the items empty, which stands for "*"; parsing the empty list would
            // fail for want of a name.
            if (!trim(inner).empty()) {
                item.items = parseSelectItems(inner, depth + 1);
            }
        }
        item.column = parseName(name, "select parameter");
        items.push_back(std::move(item));
    }
    return items;
}

} // namespace

std::vector<SelectItem> parseSelect(std::string_view text)
{
    return parseSelectItems(text, 1);
}

// The node stays a leaf, and a "not." in the value is recorded in its condition, not on the node.
FilterNode parseFilter(std::string_view column, std::string_view value)
{
    FilterNode node;
    node.condition = parseCondition(parseName(column, "filter"), value, false);
    return node;
}

// Expects one of the four keys that parseQuery passes on; whatever is not "and" after the prefix
// is read as "or".
FilterNode parseLogicTree(std::string_view key, std::string_view value)
{
    const bool negated = key.substr(0, 4) == "not.";
    const std::string_view op = negated ? key.substr(4) : key;
    return parseTreeBody(op == "and", negated, value);
}

// "name.desc.nullslast" gives three pieces: the column, then two modifiers. Of contradicting
// modifiers the last one holds, and nullsFirst stays unset when the text names neither.
std::vector<OrderTerm> parseOrder(std::string_view text)
{
    std::vector<OrderTerm> terms;
    for (std::string_view part : splitTopLevel(text, "order")) {
        part = trim(part);
        std::vector<std::string_view> pieces;
        size_t start = 0;
        while (true) {
            const size_t dot = part.find('.', start);
            pieces.push_back(part.substr(start, dot == std::string_view::npos ? dot : dot - start));
            if (dot == std::string_view::npos) {
                break;
            }
            start = dot + 1;
        }
        OrderTerm term;
        term.column = parseName(pieces[0], "order");
        for (size_t i = 1; i < pieces.size(); ++i) {
            if (pieces[i] == "asc") {
                term.descending = false;
            } else if (pieces[i] == "desc") {
                term.descending = true;
            } else if (pieces[i] == "nullsfirst") {
                term.nullsFirst = true;
            } else if (pieces[i] == "nullslast") {
                term.nullsFirst = false;
            } else {
                throw QueryError("PGRST100", "failed to parse order (" + std::string(text) + ")",
                    "unexpected \"" + std::string(pieces[i]) + "\"");
            }
        }
        terms.push_back(std::move(term));
    }
    return terms;
}

std::vector<std::string> parseColumnList(std::string_view text)
{
    std::vector<std::string> names;
    for (const auto part : splitTopLevel(text, "columns")) {
        names.push_back(parseName(part, "columns"));
    }
    return names;
}

// A repeated select, order, limit or offset replaces the earlier one, while filters add up. A
// column that shares a reserved name can still be filtered when the key is written in double
// quotes.
ParsedQuery parseQuery(std::string_view rawQuery)
{
    ParsedQuery q;
    for (const auto& [key, value] : splitQueryString(rawQuery)) {
        if (key == "select") {
            q.select = parseSelect(value);
            bool star = false;
            for (const auto& item : q.select) {
                star = star || item.column.empty();
            }
            // A lone "*" is stored as an empty list, the form that also stands for no select at
            // all. With more beside it, as in "*,team(id)", the list is kept.
            if (star && q.select.size() == 1) {
                q.select.clear();
            }
        } else if (key == "order") {
            q.order = parseOrder(value);
        } else if (key == "limit") {
            q.limit = parseCount(value, "limit");
        } else if (key == "offset") {
            q.offset = parseCount(value, "offset");
        } else if (key == "on_conflict") {
            q.onConflict = parseColumnList(value);
        } else if (key == "columns") {
            q.columns = parseColumnList(value);
        } else if (key == "apikey") {
            // Without this branch the key would fall through to the last one and be parsed as a
            // filter on a column.
            continue; // a key given in the query instead of the header
        } else if (key == "or" || key == "and" || key == "not.or" || key == "not.and") {
            q.filters.push_back(parseLogicTree(key, value));
        } else {
            // A misspelt parameter ends up here too: "limt=5" fails because "5" has no operator.
            q.filters.push_back(parseFilter(key, value));
        }
    }
    return q;
}

} // namespace velmora::standin
