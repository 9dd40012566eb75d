#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora::standin {

// A request the query text cannot describe; answered with 400 and PostgREST's code.
struct QueryError : std::runtime_error {
    QueryError(std::string code, const std::string& message, std::string details = {})
        : std::runtime_error(message)
        , code(std::move(code))
        , details(std::move(details))
    {
    }
    std::string code;
    std::string details;
};

enum class FilterOp {
    Eq,
    Neq,
    Gt,
    Gte,
    Lt,
    Lte,
    Like,
    Ilike,
    Is,
    In,
    Contains,
    ContainedIn,
    Overlaps
};

// One condition "column op value"; names are checked against the catalog later, values only
// ever travel as bound parameters.
struct Condition {
    std::string column;
    FilterOp op = FilterOp::Eq;
    bool negated = false;
    std::string value; // all operators but In
    std::vector<std::string> items; // In
};

struct FilterNode {
    enum class Kind { Leaf, And, Or } kind = Kind::Leaf;
    bool negated = false;
    Condition condition;
    std::vector<FilterNode> children;
};

struct SelectItem {
    std::string column; // empty for "*"; the related table's name for an embedded resource
    std::string alias;
    bool embedded = false; // "alias:table!hint(items)": rows related through a foreign key
    std::string hint; // the foreign key's column or constraint name, when several relate
    std::vector<SelectItem> items; // of the embedded resource; empty: "*"
};

struct OrderTerm {
    std::string column;
    bool descending = false;
    std::optional<bool> nullsFirst;
};

struct ParsedQuery {
    std::vector<SelectItem> select; // empty: "*"
    std::vector<FilterNode> filters; // joined by AND
    std::vector<OrderTerm> order;
    std::optional<std::int64_t> limit;
    std::optional<std::int64_t> offset;
    std::vector<std::string> onConflict;
    std::vector<std::string> columns;
};

// Splits a raw query string into decoded name/value pairs ("+" is a blank).
std::vector<std::pair<std::string, std::string>> splitQueryString(std::string_view raw);

// Parses the PostgREST query language: select, filters, or/and trees, order, limit, offset,
// on_conflict and columns. Throws QueryError on anything it does not understand.
ParsedQuery parseQuery(std::string_view rawQuery);

// The pieces, for callers that take one parameter at a time.
std::vector<SelectItem> parseSelect(std::string_view text);
FilterNode parseFilter(std::string_view column, std::string_view value);
FilterNode parseLogicTree(std::string_view key, std::string_view value);
std::vector<OrderTerm> parseOrder(std::string_view text);
std::vector<std::string> parseColumnList(std::string_view text);

} // namespace velmora::standin
