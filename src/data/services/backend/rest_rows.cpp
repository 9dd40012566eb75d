/*
 * Runs a query and moves its rows out of the result, dropping the count.
 */
#include "data/services/backend/rest_rows.h"

#include "data/services/backend/rest_query.h"

namespace velmora {

Task<Json> restRows(RestQuery query)
{
    Task<RestResult> step = query.execute();
    RestResult result = co_await step;
    co_return std::move(result.rows);
}

} // namespace velmora
