// libFuzzer target for the stand-in's query-string reader and the statements built from it:
// any input either fails with a QueryError or RestError, or gives SQL that carries no request
// text (every value went into a parameter, every name came from the catalog).
#include "standin/catalog.h"
#include "standin/query_parser.h"
#include "standin/rest_sql.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Two related tables, so that embedded resources reach their SQL.
const velmora::standin::Catalog& makeCatalog()
{
    static velmora::standin::Catalog catalog;
    velmora::standin::CatalogTable t;
    t.name = "strategies";
    for (const char* c : { "id", "user_id", "version", "updated_at", "deleted_at", "status" }) {
        t.columns.push_back({ c, "text", false, {} });
    }
    t.columns.push_back({ "tags", "text[]", true, {} });
    t.primaryKey = { "id" };
    catalog.insertTable(t);
    velmora::standin::CatalogTable shares;
    shares.name = "strategy_shares";
    for (const char* c : { "id", "share_id", "strategy_id", "owner_id" }) {
        shares.columns.push_back({ c, "text", false, {} });
    }
    shares.primaryKey = { "id" };
    shares.foreignKeys.push_back(
        { "strategy_shares_strategy_id_fkey", "strategy_id", "strategies", "id" });
    catalog.insertTable(shares);
    return catalog;
}

void check(const std::string& sql)
{
    std::string rest = sql;
    for (size_t at; (at = rest.find("'[]'")) != std::string::npos;) {
        rest.erase(at, 4);
    }
    if (rest.find_first_of(";'\\") != std::string::npos || rest.find("--") != std::string::npos
        || rest.find("/*") != std::string::npos) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const velmora::standin::CatalogTable& table = *makeCatalog().table("strategies");
    const std::string input(reinterpret_cast<const char*>(data), size);
    try {
        const velmora::standin::ParsedQuery q = velmora::standin::parseQuery(input);
        check(velmora::standin::buildSelect(table, q, true).sql);
        check(velmora::standin::buildDelete(table, q, true).sql);
        check(velmora::standin::buildUpdate(table, q, "{}", { "status" }, true).sql);
        check(velmora::standin::buildInsert(
            table, q, "[]", { "id", "version" }, velmora::standin::Conflict::Merge, true)
                  .sql);
    } catch (const velmora::standin::QueryError&) {
    } catch (const velmora::standin::RestError&) {
    }
    return 0;
}
