/*
 * Asks the platform for its biometric capability and derives two answers from it: whether
 * biometrics can be used, and which quick-unlock method applies. Both watch the same capability
 * future, so they share one check while it is held.
 */
#include "data/providers/biometric_providers.h"

#include "core/platform/local_authentication.h"

#include <algorithm>

namespace velmora {

using state::Lifetime;

const state::Provider<std::shared_ptr<BiometricService>> biometricServiceProvider { Lifetime::kept,
    [](state::Ref&) {
        return std::make_shared<BiometricService>(LocalAuthentication::instance());
    } };

const state::FutureProvider<BiometricCapability> biometricCapabilityProvider {
    Lifetime::autoDispose,
    [](state::Ref& ref) -> Task<BiometricCapability> {
        // Read, not watched: the service itself never causes a new check, only a rebuild of this
        // provider does.
        Task<BiometricCapability> checking = ref.read(biometricServiceProvider)->checkCapability();
        co_return co_await checking;
    }
};

const state::FutureProvider<bool> canUseBiometricsProvider { Lifetime::autoDispose,
    [](state::Ref& ref) -> Task<bool> {
        Task<BiometricCapability> checking = ref.watchFuture(biometricCapabilityProvider);
        const BiometricCapability capability = co_await checking;
        // A device that supports biometrics but has none available gives false.
        co_return capability.deviceSupported&& capability.biometricsAvailable;
    } };

const state::FutureProvider<QuickUnlockMethod> quickUnlockMethodProvider { Lifetime::autoDispose,
    [](state::Ref& ref) -> Task<QuickUnlockMethod> {
        Task<BiometricCapability> checking = ref.watchFuture(biometricCapabilityProvider);
        const BiometricCapability capability = co_await checking;
        const auto& kinds = capability.enrolledKinds;
        // Face wins over other enrolled kinds: a list with face and one more passes true, an empty
        // list passes false.
        co_return quickUnlockMethodOf(
            std::find(kinds.begin(), kinds.end(), BiometricType::face) != kinds.end());
    } };

} // namespace velmora
