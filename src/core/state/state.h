#pragma once

// The reactive state container in one include: declarations, notifiers, families, the container
// and async holders.

#include "core/state/async_value.h"
#include "core/state/change_notifier.h"
#include "core/state/future_provider.h"
#include "core/state/provider.h"
#include "core/state/provider_container.h"
