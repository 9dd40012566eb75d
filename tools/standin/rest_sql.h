#pragma once

#include "standin/pg.h"
#include "standin/query_parser.h"

#include <nlohmann/json_fwd.hpp>
#include <string>

namespace velmora::standin {

struct CatalogTable;
struct CatalogFunction;
class Catalog;

// A failure that the REST layer answers with this status and body fields.
struct RestError : std::runtime_error {
    RestError(int status, std::string code, const std::string& message, std::string details = {},
        std::string hint = {})
        : std::runtime_error(message)
        , status(status)
        , code(std::move(code))
        , details(std::move(details))
        , hint(std::move(hint))
    {
    }
    int status;
    std::string code;
    std::string details;
    std::string hint;
};

// SQL text built only from catalog names and placeholders, with the values beside it.
struct SqlStatement {
    std::string sql;
    PgParams params;

    std::string bind(std::optional<std::string> value);
};

enum class Conflict { None, Merge, Ignore };

// Each builder returns a statement whose single row holds the JSON array of the affected or
// selected rows as text and their count (and, for selects with exactCount, the total).
SqlStatement buildSelect(const CatalogTable& table, const ParsedQuery& query, bool exactCount);
SqlStatement buildInsert(const CatalogTable& table, const ParsedQuery& query,
    const std::string& rowsJson, const std::vector<std::string>& columns, Conflict conflict,
    bool returning, bool missingDefault = false);
SqlStatement buildUpdate(const CatalogTable& table, const ParsedQuery& query,
    const std::string& rowJson, const std::vector<std::string>& columns, bool returning);
SqlStatement buildDelete(const CatalogTable& table, const ParsedQuery& query, bool returning);

// Picks the overload whose argument names fit the given object, or throws 404 PGRST202.
const CatalogFunction& resolveFunction(
    const Catalog& catalog, const std::string& name, const nlohmann::ordered_json& arguments);
SqlStatement buildCall(const CatalogFunction& function, const nlohmann::ordered_json& arguments);

// A value of a JSON document as PostgreSQL's text input for a column or argument of that kind.
std::optional<std::string> jsonToText(const nlohmann::ordered_json& value, bool asArray);
std::string arrayLiteral(const std::vector<std::string>& items);

} // namespace velmora::standin
