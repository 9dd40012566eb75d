#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::standin {

class PgConnection;

struct CatalogColumn {
    std::string name;
    std::string type; // as format_type gives it
    bool isArray = false;
    std::string defaultExpression; // as pg_get_expr gives it; empty: none
};

// A single-column foreign key between two exposed tables.
struct CatalogForeignKey {
    std::string name; // the constraint's name
    std::string column;
    std::string referencedTable;
    std::string referencedColumn;
};

class Catalog;

struct CatalogTable {
    std::string name;
    std::vector<CatalogColumn> columns;
    std::vector<std::string> primaryKey;
    std::vector<CatalogForeignKey> foreignKeys; // of this table's own columns
    const Catalog* catalog = nullptr; // the catalog holding this table, for related tables

    const CatalogColumn* column(std::string_view name) const;
};

struct CatalogArgument {
    std::string name;
    std::string type;
    bool isArray = false;
    bool hasDefault = false;
};

struct CatalogFunction {
    std::string name;
    std::vector<CatalogArgument> arguments;
    bool returnsSet = false;
    bool returnsVoid = false;
    bool returnsRow = false; // a composite type: answered as objects
};

// The tables, columns and functions of the exposed schema ("public"), read from the database's
// own catalog. Every identifier a request names is looked up here before it reaches SQL.
class Catalog {
public:
    bool load(PgConnection& connection, std::string* error);
    // Adds or replaces one table, for callers without a database (the fuzz target).
    void insertTable(CatalogTable table);

    const CatalogTable* table(std::string_view name) const;
    std::vector<const CatalogFunction*> functions(std::string_view name) const;

private:
    std::map<std::string, CatalogTable, std::less<>> m_tables;
    std::multimap<std::string, CatalogFunction, std::less<>> m_functions;
};

// "name" with inner quotes doubled; only ever applied to names taken from the catalog.
std::string quoteIdentifier(std::string_view name);

} // namespace velmora::standin
