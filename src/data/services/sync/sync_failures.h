#pragma once

#include <QString>

#include <exception>

namespace velmora {

// A refusal that retrying will not change: a backend error other than 5xx, 408 and 429, a
// version conflict or taken id, a payload that cannot be encoded or opened. Transport failures,
// time-outs, spent budgets and offline are not; they pass once the network is back. Wrapped
// failures are judged by their cause.
bool isPermanentSyncFailure(std::exception_ptr failure);

// The failure's text as the queue records it (with the error's kind and code), or its message
// alone, as a status shows it.
QString syncFailureText(std::exception_ptr failure, bool messageOnly = false);

} // namespace velmora
