/*
 * Reads the public schema from PostgreSQL's system catalog in four queries and keeps it in two
 * maps keyed by name. The column query comes first because its rows create the table entries;
 * primary and foreign keys are then attached to entries that already exist. Functions go into a
 * multimap, so overloads share a key and a lookup returns them all. Lookups hand out pointers into
 * the maps, which the next load invalidates by clearing both.
 */
#include "standin/catalog.h"

#include "standin/pg.h"

namespace velmora::standin {

namespace {

// Splits PostgreSQL's text form of a name array, {a,b,"c d"}.
std::vector<std::string> parseTextArray(const std::string& text)
{
    std::vector<std::string> out;
    // Text shorter than a pair of braces gives an empty list; the function query relies on this
    // when it sends '' for absent argument modes.
    if (text.size() < 2) {
        return out;
    }
    std::string current;
    bool quoted = false;
    bool any = false;
    for (size_t i = 1; i + 1 < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // Inside quotes a backslash makes the next character literal. The bound keeps the
            // closing brace of the array from being taken as that character.
            if (c == '\\' && i + 2 < text.size()) {
                current += text[++i];
            } else if (c == '"') {
                quoted = false;
            } else {
                current += c;
            }
        } else if (c == '"') {
            quoted = true;
            // Records that an element was begun even if it has no characters, so {""} gives one
            // empty string while {} gives none.
            any = true;
        } else if (c == ',') {
            out.push_back(current);
            current.clear();
            any = false;
        } else {
            current += c;
            any = true;
        }
    }
    // Commas push the elements before them, so the last one is still pending here: {a,b} pushes a
    // in the loop and b now.
    if (any || !current.empty() || !out.empty()) {
        out.push_back(current);
    }
    return out;
}

} // namespace

const CatalogColumn* CatalogTable::column(std::string_view name) const
{
    for (const auto& c : columns) {
        if (c.name == name) {
            return &c;
        }
    }
    return nullptr;
}

// Replaces everything held before. On a false return error holds the database's message, and the
// maps hold just what was read before the failed query.
bool Catalog::load(PgConnection& connection, std::string* error)
{
    m_tables.clear();
    m_functions.clear();
    // One row per column of tables, views and partitioned tables, in definition order. Positive
    // attnum leaves out system columns, and dropped columns must be filtered because PostgreSQL
    // keeps their rows. Type category 'A' marks arrays.
    const PgResult columns = connection.exec(
        "SELECT c.relname, a.attname, format_type(a.atttypid, a.atttypmod), t.typcategory = 'A', "
        "  coalesce(pg_get_expr(d.adbin, d.adrelid), '') "
        "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
        "JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped "
        "JOIN pg_type t ON t.oid = a.atttypid "
        "LEFT JOIN pg_attrdef d ON d.adrelid = c.oid AND d.adnum = a.attnum "
        "WHERE n.nspname = 'public' AND c.relkind IN ('r', 'v', 'p') "
        "ORDER BY c.relname, a.attnum");
    if (!columns.ok()) {
        *error = columns.error().message;
        return false;
    }
    for (int r = 0; r < columns.rows(); ++r) {
        // Creates the entry on a table's first row and finds it again on later ones, so a table
        // without columns never appears.
        CatalogTable& table = m_tables[columns.value(r, 0)];
        table.name = columns.value(r, 0);
        table.columns.push_back({ columns.value(r, 1), columns.value(r, 2),
            columns.value(r, 3) == "t", columns.value(r, 4) });
    }
    // Unnesting indkey with its ordinality keeps the key's own column order: a primary key (b, a)
    // is stored as b, a even if the table defines a first.
    const PgResult keys = connection.exec(
        "SELECT c.relname, a.attname FROM pg_index i "
        "JOIN pg_class c ON c.oid = i.indrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
        "JOIN LATERAL unnest(i.indkey) WITH ORDINALITY AS k(attnum, ord) ON true "
        "JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum = k.attnum "
        "WHERE n.nspname = 'public' AND i.indisprimary ORDER BY c.relname, k.ord");
    if (!keys.ok()) {
        *error = keys.error().message;
        return false;
    }
    for (int r = 0; r < keys.rows(); ++r) {
        const auto it = m_tables.find(keys.value(r, 0));
        if (it != m_tables.end()) {
            it->second.primaryKey.push_back(keys.value(r, 1));
        }
    }
    // Restricted to keys of one column, which is why element 1 of conkey and confkey is the whole
    // key. Both tables must be in public.
    const PgResult foreign = connection.exec(
        "SELECT c.conname, t.relname, a.attname, rt.relname, ra.attname FROM pg_constraint c "
        "JOIN pg_class t ON t.oid = c.conrelid JOIN pg_namespace n ON n.oid = t.relnamespace "
        "JOIN pg_class rt ON rt.oid = c.confrelid JOIN pg_namespace rn ON rn.oid = rt.relnamespace "
        "JOIN pg_attribute a ON a.attrelid = c.conrelid AND a.attnum = c.conkey[1] "
        "JOIN pg_attribute ra ON ra.attrelid = c.confrelid AND ra.attnum = c.confkey[1] "
        "WHERE c.contype = 'f' AND cardinality(c.conkey) = 1 AND n.nspname = 'public' "
        "  AND rn.nspname = 'public' ORDER BY t.relname, c.conname");
    if (!foreign.ok()) {
        *error = foreign.error().message;
        return false;
    }
    for (int r = 0; r < foreign.rows(); ++r) {
        const auto it = m_tables.find(foreign.value(r, 1));
        if (it != m_tables.end()) {
            it->second.foreignKeys.push_back({ foreign.value(r, 0), foreign.value(r, 2),
                foreign.value(r, 3), foreign.value(r, 4) });
        }
    }
    // The back pointer is this object's address, so the tables of a copied or moved Catalog would
    // still point at the source object.
    for (auto& entry : m_tables) {
        entry.second.catalog = this;
    }
    // PostgreSQL leaves proargmodes and proallargtypes null when a function has input arguments
    // only; the types then come from proargtypes. prokind 'f' excludes procedures, aggregates and
    // window functions.
    const PgResult functions = connection.exec(
        "SELECT p.proname, coalesce(p.proargnames, '{}'::text[])::text, "
        "  coalesce(p.proargmodes::text, ''), "
        "  coalesce((SELECT array_agg(format_type(t, NULL) ORDER BY o)::text "
        "            FROM unnest(coalesce(p.proallargtypes, p.proargtypes::oid[])) WITH ORDINALITY "
        "AS x(t, o)), '{}'), "
        "  coalesce((SELECT array_agg(ty.typcategory = 'A' ORDER BY o)::text "
        "            FROM unnest(coalesce(p.proallargtypes, p.proargtypes::oid[])) WITH ORDINALITY "
        "AS x(t, o) "
        "            JOIN pg_type ty ON ty.oid = x.t), '{}'), "
        "  p.pronargdefaults, p.proretset, p.prorettype = 'void'::regtype, rt.typtype = 'c' "
        "FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
        "JOIN pg_type rt ON rt.oid = p.prorettype "
        "WHERE n.nspname = 'public' AND p.prokind = 'f' AND p.prorettype <> 'trigger'::regtype");
    if (!functions.ok()) {
        *error = functions.error().message;
        return false;
    }
    for (int r = 0; r < functions.rows(); ++r) {
        CatalogFunction f;
        f.name = functions.value(r, 0);
        const auto names = parseTextArray(functions.value(r, 1));
        const std::string modes = functions.value(r, 2);
        const auto types = parseTextArray(functions.value(r, 3));
        const auto arrays = parseTextArray(functions.value(r, 4));
        const auto modeList = parseTextArray(modes);
        const int defaults = std::stoi(functions.value(r, 5));
        std::vector<CatalogArgument> inputs;
        for (size_t i = 0; i < types.size(); ++i) {
            // Without a mode list every argument is an input. Kept are in (i), inout (b) and
            // variadic (v); out arguments and result-table columns are skipped, since a caller
            // does not pass them.
            const std::string mode = i < modeList.size() ? modeList[i] : "i";
            if (mode != "i" && mode != "b" && mode != "v") {
                continue;
            }
            CatalogArgument a;
            a.name = i < names.size() ? names[i] : std::string();
            a.type = types[i];
            a.isArray = i < arrays.size() && arrays[i] == "t";
            inputs.push_back(std::move(a));
        }
        for (size_t i = 0; i < inputs.size(); ++i) {
            // Defaults belong to the last input arguments, so this must run after the outputs are
            // filtered out. With three inputs and one default, 3 - i <= 1 holds for i = 2 alone.
            inputs[i].hasDefault = static_cast<int>(inputs.size() - i) <= defaults;
        }
        f.arguments = std::move(inputs);
        f.returnsSet = functions.value(r, 6) == "t";
        f.returnsVoid = functions.value(r, 7) == "t";
        f.returnsRow = functions.value(r, 8) == "t";
        // The pair builds its key first, so the name is copied before the contents of f are moved
        // away.
        m_functions.emplace(f.name, std::move(f));
    }
    return true;
}

// Sets the back pointer as load does. A table of the same name is replaced whole, not merged.
void Catalog::insertTable(CatalogTable table)
{
    table.catalog = this;
    const std::string name = table.name;
    m_tables[name] = std::move(table);
}

const CatalogTable* Catalog::table(std::string_view name) const
{
    const auto it = m_tables.find(name);
    return it == m_tables.end() ? nullptr : &it->second;
}

// Gives an empty list for an unknown name; choosing among overloads is left to the caller.
std::vector<const CatalogFunction*> Catalog::functions(std::string_view name) const
{
    std::vector<const CatalogFunction*> out;
    const auto [begin, end] = m_functions.equal_range(name);
    for (auto it = begin; it != end; ++it) {
        out.push_back(&it->second);
    }
    return out;
}

// For example, a"b becomes "a""b", which PostgreSQL reads as one identifier with its case
// preserved.
std::string quoteIdentifier(std::string_view name)
{
    std::string out = "\"";
    for (const char c : name) {
        if (c == '"') {
            out += '"';
        }
        out += c;
    }
    out += '"';
    return out;
}

} // namespace velmora::standin
