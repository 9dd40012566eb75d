#pragma once

#include "core/async/task.h"
#include "core/json.h"

namespace velmora {

class RestQuery;

// Sends the query (its own copy) and gives the rows of the answer; for calls run through the
// request executor, which wants a deferred call that yields JSON.
Task<Json> restRows(RestQuery query);

} // namespace velmora
