#pragma once

#include <cstddef>
#include <functional>

namespace velmora {

// Work that runs "after the current step": after the code now running returns to the event loop,
// before the next event, timer or frame. Microtasks run in the order they were queued; one queued
// while the queue drains runs in the same drain. The queue is drained on the UI thread after every
// event of the Qt event loop (a wake-up event is posted when something is queued), after every
// scheduler timer and frame callback, and explicitly by `drainMicrotasks` in tests.
//
// A microtask that throws is handed to the unhandled-error handler (see task.h); the queue goes on.
// Called off the UI thread, it first hops to the UI thread through the event loop.
// The microtask always runs on the UI thread.
void scheduleMicrotask(std::function<void()> microtask);

// Runs queued microtasks until the queue is empty and returns how many ran. Does nothing when
// called off the UI thread. Re-entrant: a nested event loop keeps draining the same queue.
std::size_t drainMicrotasks();

// The number of microtasks waiting to run. UI thread.
std::size_t pendingMicrotaskCount();

} // namespace velmora
