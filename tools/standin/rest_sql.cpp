/*
 * Builds the SQL text and parameters for table reads, writes and function calls from an already
 * parsed request. Table, column and function names are looked up in the catalog and quoted, and
 * request values go through bind as numbered parameters, so the order of bind calls fixes the
 * numbering. The target table has the alias _t throughout, which lets filters, ordering and select
 * lists be shared by the statements. Reads and writes both yield one row with the JSON text of the
 * rows and their count. Names that do not resolve throw RestError before a statement is returned.
 */
#include "standin/rest_sql.h"

#include "standin/catalog.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>

namespace velmora::standin {

namespace {

// The reference points into the catalog's table, so it is valid only as long as that table is.
const CatalogColumn& requireColumn(const CatalogTable& table, const std::string& name)
{
    const CatalogColumn* column = table.column(name);
    if (!column) {
        throw RestError(400, "42703", "column " + table.name + "." + name + " does not exist");
    }
    return *column;
}

std::string qualified(const CatalogTable& table)
{
    return "\"public\"." + quoteIdentifier(table.name);
}

// Works only in a statement that gives the table the alias _t. The name written is the catalog's,
// not the request's.
std::string columnRef(const CatalogTable& table, const std::string& name)
{
    return "_t." + quoteIdentifier(requireColumn(table, name).name);
}

// Lets a client write the wildcard as a star: "ab*" becomes "ab%". A percent sign or underscore
// already in the value keeps its LIKE meaning.
std::string likePattern(const std::string& value)
{
    std::string out = value;
    std::replace(out.begin(), out.end(), '*', '%');
    return out;
}

// Turns one filter into a boolean expression and appends its value to s, so the text belongs to
// that statement alone.
std::string conditionSql(const CatalogTable& table, const Condition& c, SqlStatement& s)
{
    const std::string col = columnRef(table, c.column);
    std::string expr;
    switch (c.op) {
    case FilterOp::Eq:
        expr = col + " = " + s.bind(c.value);
        break;
    case FilterOp::Neq:
        expr = col + " <> " + s.bind(c.value);
        break;
    case FilterOp::Gt:
        expr = col + " > " + s.bind(c.value);
        break;
    case FilterOp::Gte:
        expr = col + " >= " + s.bind(c.value);
        break;
    case FilterOp::Lt:
        expr = col + " < " + s.bind(c.value);
        break;
    case FilterOp::Lte:
        expr = col + " <= " + s.bind(c.value);
        break;
    case FilterOp::Like:
        // The cast makes the pattern usable on columns that are not text, such as numbers or
        // dates.
        expr = col + "::text LIKE " + s.bind(likePattern(c.value));
        break;
    case FilterOp::Ilike:
        expr = col + "::text ILIKE " + s.bind(likePattern(c.value));
        break;
    case FilterOp::In:
        // The whole list is one array parameter, so the text does not grow with the number of
        // items. An empty list gives "{}", which matches no row.
        expr = col + " = ANY(" + s.bind(arrayLiteral(c.items)) + ")";
        break;
    case FilterOp::Contains:
    case FilterOp::ContainedIn:
    case FilterOp::Overlaps: {
        // The operand is read as a value of the column's own type ("{a,b}" for an array, JSON
        // for a jsonb column); the type's name comes from the catalog.
        const CatalogColumn& column = requireColumn(table, c.column);
        const char* op = c.op == FilterOp::Contains ? " @> "
            : c.op == FilterOp::ContainedIn         ? " <@ "
                                                    : " && ";
        expr = col + op + "CAST(" + s.bind(c.value) + " AS " + column.type + ")";
        break;
    }
    case FilterOp::Is:
        // IS takes a keyword and no parameter, so the keyword is chosen here and the request's
        // text never enters the SQL.
        if (c.value == "null") {
            expr = col + " IS NULL";
        } else if (c.value == "not_null") {
            expr = col + " IS NOT NULL";
        } else if (c.value == "true") {
            expr = col + " IS TRUE";
        } else if (c.value == "false") {
            expr = col + " IS FALSE";
        } else {
            expr = col + " IS UNKNOWN";
        }
        break;
    }
    // NOT of a comparison with NULL is still NULL, so a row with NULL in the column is matched
    // neither by "= 5" nor by its negation.
    return c.negated ? "NOT (" + expr + ")" : expr;
}

// Walks the filter tree depth first. Children and groups are put in parentheses, so mixed AND and
// OR keep the shape of the tree: an OR of x and y gives ((x) OR (y)).
std::string nodeSql(const CatalogTable& table, const FilterNode& node, SqlStatement& s)
{
    if (node.kind == FilterNode::Kind::Leaf) {
        return conditionSql(table, node.condition, s);
    }
    std::string out;
    for (const auto& child : node.children) {
        if (!out.empty()) {
            out += node.kind == FilterNode::Kind::And ? " AND " : " OR ";
        }
        out += '(';
        out += nodeSql(table, child, s);
        out += ')';
    }
    if (out.empty()) {
        // An empty group gets the neutral value of its operator, since empty parentheses are not
        // valid SQL.
        out = node.kind == FilterNode::Kind::And ? "true" : "false";
    }
    return node.negated ? "NOT (" + out + ")" : "(" + out + ")";
}

// Top-level filters are joined with AND. Without filters the result is empty and the statement
// covers the whole table. The parameters land in s, so the text must be used in that same
// statement.
std::string whereSql(const CatalogTable& table, const ParsedQuery& q, SqlStatement& s)
{
    std::string out;
    for (const auto& f : q.filters) {
        out += out.empty() ? " WHERE " : " AND ";
        out += nodeSql(table, f, s);
    }
    return out;
}

std::string selectItems(
    const CatalogTable& table, const std::vector<SelectItem>& items, const std::string& alias);

// The rows of `related` that one row of `table` (as `alias`) reaches through a foreign key in
// either direction: an object (or null) through the row's own key, an array through theirs.
std::string embedSql(const CatalogTable& table, const SelectItem& item, const std::string& alias)
{
    // A table without a link to its catalog cannot look up others and is answered like a missing
    // relationship.
    const CatalogTable* related = table.catalog ? table.catalog->table(item.column) : nullptr;
    const std::string noRelation = "Could not find a relationship between '" + table.name
        + "' and '" + item.column + "' in the schema cache";
    if (!related) {
        throw RestError(400, "PGRST200", noRelation);
    }
    struct Link {
        const CatalogForeignKey* key;
        bool toOne; // the key is the outer row's own column
    };
    std::vector<Link> links;
    // The hint may be the name of the foreign key or of its column; without one, any key between
    // the two tables fits.
    auto fits = [&](const CatalogForeignKey& k) {
        return item.hint.empty() || k.name == item.hint || k.column == item.hint;
    };
    for (const auto& k : table.foreignKeys) {
        if (k.referencedTable == related->name && fits(k)) {
            links.push_back({ &k, true });
        }
    }
    for (const auto& k : related->foreignKeys) {
        // For a table that refers to itself, both loops see the same keys. Once the first loop has
        // found one, it is not added again from the other side, as the embed would then be
        // ambiguous each time.
        if (k.referencedTable == table.name && fits(k) && !(related == &table && !links.empty())) {
            links.push_back({ &k, false });
        }
    }
    if (links.empty()) {
        throw RestError(400, "PGRST200", noRelation);
    }
    // Picking one silently could return the wrong rows, so the client is told to name the key.
    if (links.size() > 1) {
        throw RestError(300, "PGRST201",
            "Could not embed because more than one relationship was found for '" + table.name
                + "' and '" + item.column + "'",
            {}, "Try changing '" + item.column + "' to one of the foreign keys' names");
    }
    const Link& link = links.front();
    // Nesting adds an "e" per level: _t, _te, _tee. An inner query can therefore refer to its
    // outer row without hiding it.
    const std::string inner = alias + "e";
    // The two column names swap with the direction. With orders.customer_id pointing to
    // customers.id, orders embeds customers by customers.id = orders.customer_id, and customers
    // embeds orders by the same pair read the other way.
    const std::string outerColumn = link.toOne ? link.key->column : link.key->referencedColumn;
    const std::string innerColumn = link.toOne ? link.key->referencedColumn : link.key->column;
    const std::string rows = "SELECT " + selectItems(*related, item.items, inner)
        + " FROM \"public\"." + quoteIdentifier(related->name) + " AS " + inner + " WHERE " + inner
        + "." + quoteIdentifier(requireColumn(*related, innerColumn).name) + " = " + alias + "."
        + quoteIdentifier(requireColumn(table, outerColumn).name);
    // A subquery used as a value may give at most one row, hence LIMIT 1, and no row gives null.
    // json_agg over no rows is NULL, so the array form needs coalesce to answer [].
    const std::string value = link.toOne
        ? "(SELECT row_to_json(" + inner + "x) FROM (" + rows + " LIMIT 1) AS " + inner + "x)"
        : "(SELECT coalesce(json_agg(" + inner + "x), '[]') FROM (" + rows + ") AS " + inner + "x)";
    return value + " AS " + quoteIdentifier(item.alias.empty() ? related->name : item.alias);
}

// Shared by the top level and the embeds: embedSql calls it for the inner columns, and it calls
// embedSql for nested ones, with the alias telling the levels apart.
std::string selectItems(
    const CatalogTable& table, const std::vector<SelectItem>& items, const std::string& alias)
{
    if (items.empty()) {
        return alias + ".*";
    }
    std::string out;
    for (const auto& item : items) {
        if (!out.empty()) {
            out += ", ";
        }
        if (item.embedded) {
            out += embedSql(table, item, alias);
            continue;
        }
        // An item without a column name stands for all columns, and may appear next to embeds.
        if (item.column.empty()) {
            out += alias + ".*";
            continue;
        }
        out += alias + "." + quoteIdentifier(requireColumn(table, item.column).name);
        if (!item.alias.empty()) {
            out += " AS " + quoteIdentifier(item.alias);
        }
    }
    return out;
}

std::string selectList(const CatalogTable& table, const ParsedQuery& q)
{
    return selectItems(table, q.select, "_t");
}

std::string orderSql(const CatalogTable& table, const ParsedQuery& q)
{
    std::string out;
    for (const auto& term : q.order) {
        out += out.empty() ? " ORDER BY " : ", ";
        out += columnRef(table, term.column) + (term.descending ? " DESC" : " ASC");
        // When the request does not say, PostgreSQL's default applies: nulls last for ascending,
        // first for descending.
        if (term.nullsFirst) {
            out += *term.nullsFirst ? " NULLS FIRST" : " NULLS LAST";
        }
    }
    return out;
}

// Wraps a data-changing statement so that it answers like a select.
std::string wrapReturning(
    const CatalogTable& table, const ParsedQuery& q, const std::string& dml, bool returning)
{
    // RETURNING 1 gives one row per changed row without naming a column, which is enough to count
    // them. The literal '[]' keeps the two-column shape that the caller reads.
    if (!returning) {
        return "WITH _m AS (" + dml + " RETURNING 1) SELECT '[]'::text, count(*) FROM _m";
    }
    // The changed rows are renamed to _t, so the usual select list works on them. PostgreSQL runs
    // the parts of such a statement on one snapshot, so embeds read other rows as they were before
    // the change.
    return "WITH _m AS (" + dml
        + " RETURNING _t.*) SELECT coalesce(json_agg(_s), '[]')::text, "
          "count(*) FROM (SELECT "
        + selectList(table, q) + " FROM _m AS _t) AS _s";
}

std::string columnNames(const CatalogTable& table, const std::vector<std::string>& columns)
{
    std::string out;
    for (const auto& c : columns) {
        if (!table.column(c)) {
            throw RestError(400, "PGRST204",
                "Could not find the '" + c + "' column of '" + table.name
                    + "' in the schema cache");
        }
        if (!out.empty()) {
            out += ", ";
        }
        out += quoteIdentifier(table.column(c)->name);
    }
    return out;
}

} // namespace

// The placeholder is the position in params counted from 1, so the first value is $1. Values may
// only be appended, since removing or reordering them would break text already built.
std::string SqlStatement::bind(std::optional<std::string> value)
{
    params.push_back(std::move(value));
    return "$" + std::to_string(params.size());
}

// Writes a PostgreSQL array literal. Quoting the items keeps commas, braces, blanks and the word
// NULL as plain text, and quotes and backslashes inside are escaped. The items a,b and c give
// {"a,b","c"}.
std::string arrayLiteral(const std::vector<std::string>& items)
{
    std::string out = "{";
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) {
            out += ',';
        }
        out += '"';
        for (const char c : items[i]) {
            if (c == '"' || c == '\\') {
                out += '\\';
            }
            out += c;
        }
        out += '"';
    }
    out += '}';
    return out;
}

// Gives the text form a cast can read. Strings lose their JSON quotes, and null becomes nullopt,
// which keeps it apart from the string "null". With asArray, [1,"x"] becomes {"1","x"}; without it
// an array stays JSON text, as a json argument needs.
std::optional<std::string> jsonToText(const nlohmann::ordered_json& value, bool asArray)
{
    if (value.is_null()) {
        return std::nullopt;
    }
    if (value.is_string()) {
        return value.get<std::string>();
    }
    if (asArray && value.is_array()) {
        std::vector<std::string> items;
        for (const auto& item : value) {
            items.push_back(item.is_string() ? item.get<std::string>() : item.dump());
        }
        return arrayLiteral(items);
    }
    return value.dump();
}

SqlStatement buildSelect(const CatalogTable& table, const ParsedQuery& q, bool exactCount)
{
    SqlStatement s;
    // Built once and used twice below: the page and the total share the same placeholders, so the
    // filter values are bound only once. With one filter, a limit and an offset, these become $1,
    // $2 and $3.
    const std::string where = whereSql(table, q, s);
    std::string inner = "SELECT " + selectList(table, q) + " FROM " + qualified(table) + " AS _t"
        + where + orderSql(table, q);
    if (q.limit) {
        inner += " LIMIT " + s.bind(std::to_string(*q.limit)) + "::bigint";
    }
    if (q.offset) {
        inner += " OFFSET " + s.bind(std::to_string(*q.offset)) + "::bigint";
    }
    // This count covers the page after limit and offset.
    s.sql = "SELECT coalesce(json_agg(_s), '[]')::text, count(*)";
    if (exactCount) {
        // Counts without limit and offset, so the caller can tell a page from the whole. It costs
        // a second scan, hence only on request.
        s.sql += ", (SELECT count(*) FROM " + qualified(table) + " AS _t" + where + ")";
    }
    s.sql += " FROM (" + inner + ") AS _s";
    return s;
}

SqlStatement buildInsert(const CatalogTable& table, const ParsedQuery& q,
    const std::string& rowsJson, const std::vector<std::string>& columns, Conflict conflict,
    bool returning, bool missingDefault)
{
    SqlStatement s;
    // Must come first, because the loops below dereference the columns without a check.
    const std::string names = columnNames(table, columns);
    std::string dml = "INSERT INTO " + qualified(table) + " AS _t ";
    if (columns.empty()) {
        dml += "DEFAULT VALUES"; // an empty object: one row of defaults
    } else if (missingDefault) {
        // A key a row leaves out takes the column's default, as if the row had not named it.
        std::string values;
        for (const auto& c : columns) {
            const CatalogColumn& column = *table.column(c);
            const std::string n = quoteIdentifier(column.name);
            // The test asks whether the key exists, not whether it has a value, so an explicit
            // null is stored as NULL and only an absent key takes the default. The default is SQL
            // text from the catalog and cannot be a parameter.
            values += (values.empty() ? "" : ", ") + std::string("CASE WHEN _j.e ? ")
                + s.bind(column.name) + " THEN _r." + n + " ELSE "
                + (column.defaultExpression.empty() ? "NULL" : "(" + column.defaultExpression + ")")
                + " END";
        }
        // Each element is needed twice: as jsonb for the key test and as a typed record for the
        // values. The ordinality keeps the rows in the order of the request.
        dml += "(" + names + ") SELECT " + values + " FROM jsonb_array_elements(" + s.bind(rowsJson)
            + "::jsonb) WITH ORDINALITY AS _j(e, n) CROSS JOIN LATERAL "
            + "jsonb_populate_record(NULL::" + qualified(table) + ", _j.e) AS _r ORDER BY _j.n";
    } else {
        // The record type of the table converts the JSON values to column types, and a key that a
        // row lacks is read as NULL.
        dml += "(" + names + ") SELECT " + names + " FROM json_populate_recordset(NULL::"
            + qualified(table) + ", " + s.bind(rowsJson) + "::json)";
    }
    if (conflict != Conflict::None) {
        // Without columns named in the query, the primary key decides what counts as a duplicate.
        std::vector<std::string> target = q.onConflict.empty() ? table.primaryKey : q.onConflict;
        dml += " ON CONFLICT (" + columnNames(table, target) + ")";
        std::string sets;
        for (const auto& c : columns) {
            // The conflict columns identify the existing row, so they are left out of the
            // assignments.
            if (std::find(target.begin(), target.end(), c) != target.end()) {
                continue;
            }
            if (!sets.empty()) {
                sets += ", ";
            }
            const std::string n = quoteIdentifier(table.column(c)->name);
            sets += n + " = EXCLUDED." + n;
        }
        // When the request holds only conflict columns there is nothing to set, and an empty SET
        // would be a syntax error. Rows skipped by DO NOTHING are neither returned nor counted.
        if (conflict == Conflict::Ignore || sets.empty()) {
            dml += " DO NOTHING";
        } else {
            dml += " DO UPDATE SET " + sets;
        }
    }
    s.sql = wrapReturning(table, q, dml, returning);
    return s;
}

SqlStatement buildUpdate(const CatalogTable& table, const ParsedQuery& q,
    const std::string& rowJson, const std::vector<std::string>& columns, bool returning)
{
    SqlStatement s;
    columnNames(table, columns); // checks every name
    std::string sets;
    for (const auto& c : columns) {
        if (!sets.empty()) {
            sets += ", ";
        }
        const std::string n = quoteIdentifier(table.column(c)->name);
        // The target of an assignment takes no table alias in PostgreSQL, so only the value is
        // qualified with _b.
        sets += n + " = _b." + n;
    }
    // Bound before the filters, so the body is $1 and filter values start at $2. The body yields a
    // single record, which is joined to the rows that the filters select.
    const std::string body = s.bind(rowJson);
    std::string dml = "UPDATE " + qualified(table) + " AS _t SET " + sets
        + " FROM json_populate_record(NULL::" + qualified(table) + ", " + body + "::json) AS _b"
        + whereSql(table, q, s);
    s.sql = wrapReturning(table, q, dml, returning);
    return s;
}

// The wrapper can still return the rows, because RETURNING gives their values from before the
// deletion.
SqlStatement buildDelete(const CatalogTable& table, const ParsedQuery& q, bool returning)
{
    SqlStatement s;
    const std::string dml = "DELETE FROM " + qualified(table) + " AS _t" + whereSql(table, q, s);
    s.sql = wrapReturning(table, q, dml, returning);
    return s;
}

// Picks the overload by argument names alone, not by types: the first one that has its required
// arguments given and knows all given names. For f(a, b default), {a} and {a,b} fit, while {b}
// lacks a and {a,c} has an unknown name. The reference points to the catalog's entry.
const CatalogFunction& resolveFunction(
    const Catalog& catalog, const std::string& name, const nlohmann::ordered_json& arguments)
{
    std::set<std::string> given;
    for (const auto& [key, value] : arguments.items()) {
        given.insert(key);
    }
    for (const CatalogFunction* f : catalog.functions(name)) {
        bool fits = true;
        std::set<std::string> known;
        for (const auto& a : f->arguments) {
            known.insert(a.name);
            if (!a.hasDefault && !given.count(a.name)) {
                fits = false;
            }
        }
        for (const auto& g : given) {
            fits = fits && known.count(g) > 0;
        }
        if (fits) {
            return *f;
        }
    }
    // The names come from a set, so the message lists them in sorted order.
    std::string list;
    for (const auto& g : given) {
        list += (list.empty() ? "" : ", ") + g;
    }
    throw RestError(404, "PGRST202",
        "Could not find the function public." + name + "(" + list + ") in the schema cache",
        "Searched for the function public." + name
            + (given.empty() ? std::string(" without parameters") : " with parameters " + list)
            + ", but no matches were found in the schema cache.");
}

// Expects a function that resolveFunction matched with these same arguments, and does not repeat
// the check.
SqlStatement buildCall(const CatalogFunction& f, const nlohmann::ordered_json& arguments)
{
    SqlStatement s;
    std::string args;
    for (const auto& a : f.arguments) {
        const auto it = arguments.find(a.name);
        if (it == arguments.end()) {
            // An argument left out of the named call takes the default declared in the database.
            // Passing NULL instead would override that default.
            continue;
        }
        if (!args.empty()) {
            args += ", ";
        }
        // The cast names a type from the catalog, never from the request.
        args += quoteIdentifier(a.name) + " := " + s.bind(jsonToText(*it, a.isArray))
            + "::" + a.type;
    }
    const std::string call = "\"public\"." + quoteIdentifier(f.name) + "(" + args + ")";
    // The three forms must each yield a single text column, because the outer statement names it
    // _b and reads nothing else.
    std::string result;
    if (f.returnsVoid) {
        result = "SELECT (" + call + ")::text";
    } else if (f.returnsSet || f.returnsRow) {
        // Sets and single rows are both collected into an array; RestApi::handle takes the row out
        // of it for a function that returns just one.
        result = "SELECT coalesce(json_agg(_r), '[]')::text FROM " + call + " AS _r";
    } else {
        result = "SELECT to_json(" + call + ")::text";
    }
    // The second column: the status a function asked for its answer, read after it ran (the
    // subquery is kept apart by OFFSET 0, so the call is evaluated first).
    s.sql = "SELECT _c._b, current_setting('response.status', true) FROM (" + result
        + " OFFSET 0) AS _c (_b)";
    return s;
}

} // namespace velmora::standin
