#pragma once

#include "core/async/task.h"
#include "core/state/future_provider.h"

namespace velmora {

class BoxOpener;

struct ConsentChoices {
    bool analytics = false;
    bool crashlytics = false;
    friend bool operator==(const ConsentChoices&, const ConsentChoices&) = default;
};

// The two consent choices as an observable value over AnalyticsConsentService; waits for
// application initialisation. A box failure fails the call and leaves the state. UI thread.
class AnalyticsConsentManager : public state::AsyncNotifier<ConsentChoices> {
public:
    Task<ConsentChoices> build() override;

    Task<void> acceptAll();
    Task<void> declineAll();
    Task<void> setAnalyticsConsent(bool value);
    Task<void> setCrashlyticsConsent(bool value);
    Task<void> markConsentAsked();
    virtual Task<bool> wasConsentAsked();

private:
    Task<BoxOpener> opener();
    ConsentChoices current() const;
};

// Kept.
extern const state::AsyncNotifierProvider<AnalyticsConsentManager> analyticsConsentManagerProvider;

} // namespace velmora
