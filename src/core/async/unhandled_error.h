#pragma once

#include <exception>
#include <functional>

namespace velmora {

// Where errors go that no caller can receive: a task that failed and was never awaited or asked for
// its result, a timer or frame callback or microtask that threw. Exceptions never cross the event
// loop; they end here. The default handler writes a warning. UI thread.
using UnhandledErrorHandler = std::function<void(std::exception_ptr)>;

// Installs `handler` (an empty one restores the default) and returns the previous handler.
UnhandledErrorHandler setUnhandledErrorHandler(UnhandledErrorHandler handler);

// Hands `error` to the current handler; a handler that throws is ignored.
void reportUnhandledError(std::exception_ptr error) noexcept;

} // namespace velmora
