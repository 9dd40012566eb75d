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

#include "core/state/async_value.h"
#include "core/state/change_notifier.h"
#include "core/state/future_provider.h"
#include "core/state/provider.h"
#include "core/state/provider_container.h"
