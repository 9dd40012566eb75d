#pragma once

#include "core/state/future_provider.h"
#include "core/state/provider.h"
#include "data/services/auth/biometric_service.h"
#include "domain/auth/quick_unlock_method.h"

#include <memory>

namespace velmora {

// Over the platform facade the start-up installed. Kept.
extern const state::Provider<std::shared_ptr<BiometricService>> biometricServiceProvider;
// Asked afresh whenever watched again.
extern const state::FutureProvider<BiometricCapability> biometricCapabilityProvider;
extern const state::FutureProvider<bool> canUseBiometricsProvider;
extern const state::FutureProvider<QuickUnlockMethod> quickUnlockMethodProvider;

} // namespace velmora
