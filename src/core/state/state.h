#pragma once

// The reactive state container in one include.
//
// State lives in holders owned by a ProviderContainer. A declaration, made once at namespace
// scope, says how a holder builds its state and whether it is kept for the container's life or
// disposed when nothing observes it (Lifetime):
//   Provider<T>               computed from other holders (ref.watch) and rebuilt when they change
//   StateProvider<T>          a plain value, replaced with notifier(p)->setState(v)
//   NotifierProvider<N>       a Notifier<T> subclass with methods that change the state
//   FutureProvider<T>         an AsyncValue<T> from the Task<T> of its build
//   AsyncNotifierProvider<N>  an AsyncNotifier<T> subclass
//   ...Family<..., Arg>       the same keyed by an argument: family(argument) names one member
// A holder is created on its first use. Watchers and listeners wake only when the new state
// differs from the old by the state's ==; a notifier whose state is one mutable object wakes them
// with notifyListeners(). Inside a build, the Ref gives watch / read / listen / invalidate /
// onDispose; onDispose runs before each rebuild and at disposal, where the build's timers and
// subscriptions are cancelled. Auto-disposed holders go after the current step (a microtask)
// once nothing watches or listens to them, so leaving and coming back within one step keeps
// them. Everything runs on the UI thread.
//
// A notifier method that awaits: the holder may be disposed while the method is suspended, and
// the notifier object goes with it. So take `const auto alive = keepAlive();` before the first
// co_await, and after each co_await check mounted() before the notifier's state, ref or members
// are touched again; when it is false, stop (co_return): nobody observes the holder any more.
// The build's own coroutine is kept alive by its holder and needs neither.
//
// Gestures: every setState and notifyListeners wakes and rebuilds the dependents at once (there
// is no batching per frame). A drag, resize or rotation at 60 Hz therefore keeps its in-between
// positions in a small holder of its own (a preview: the dragged ids and their offset, watched by
// the painting only) and writes the document once, when the gesture ends; a cancelled gesture
// clears the preview and leaves the document untouched. The document's dependents (lists,
// history, autosave) then wake once per gesture, and the gesture is one undo step.

#include "core/state/async_value.h"
#include "core/state/change_notifier.h"
#include "core/state/future_provider.h"
#include "core/state/provider.h"
#include "core/state/provider_container.h"
