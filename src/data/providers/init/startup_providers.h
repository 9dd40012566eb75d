#pragma once

#include "core/state/future_provider.h"
#include "core/state/provider.h"
#include "data/providers/init/app_initialization_provider.h"

#include <QStringList>

#include <memory>

namespace velmora {

class AnalyticsService;
class DataInitializationService;

// The one data-initialisation service (the process-wide instance unless overridden). Kept.
extern const state::Provider<std::shared_ptr<DataInitializationService>>
    dataInitializationServiceProvider;

// Completes when the box store and the device safe are open; shares the service's one running
// open. Kept.
extern const state::FutureProvider<bool> storageOpenedProvider;

// Whether the device safe is locked: the service's current flag when first watched, then each
// change. Disposed when nothing watches it.
class DeviceSafeLockedNotifier : public state::Notifier<bool> {
public:
    bool build() override;
};
extern const state::NotifierProvider<DeviceSafeLockedNotifier> deviceSafeLockedProvider;

// The offline queue's start-up; completes at once while the sync engine is not in the build.
extern const state::FutureProvider<bool> offlineQueueInitProvider;
// The network adapters' bootstrap (bootstrapNetworkAdapters).
extern const state::FutureProvider<bool> networkAdaptersBootstrapProvider;
// The analytics service (the no-op one until the analytics subsystem replaces it). Kept.
extern const state::Provider<std::shared_ptr<AnalyticsService>> analyticsServiceProvider;

// Whether the running version is below the minimum supported one, from the update
// controller's record. Kept.
extern const state::StateProvider<bool> forceUpdateRequiredProvider;

// Application initialisation: opens storage (no time limit; it waits while the safe is
// locked), initialises the data within 30 s, applies the stored consent (failures swallowed),
// starts the offline queue within 10 s and the network adapters within 10 s (failures
// swallowed); then completes the start-up signal with the device safe's opener, or fails it
// with the first error that was not swallowed. Kept.
extern const state::FutureProvider<AppReady> appInitializationSequenceProvider;

} // namespace velmora
