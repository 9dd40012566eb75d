#pragma once

#include "core/analytics/analytics_service.h"
#include "data/repositories/storage/box_opener.h"

namespace velmora {

// The user's two consent choices (usage statistics, crash reports) in the metadata box; both
// are off until the user says yes. Box failures pass to the caller. UI thread.
class AnalyticsConsentService {
public:
    explicit AnalyticsConsentService(BoxOpener opener);

    bool getAnalyticsConsent() const;
    bool getCrashlyticsConsent() const;
    bool wasConsentAsked() const;
    void setAnalyticsConsent(bool value);
    // Also switches crash-report collection.
    void setCrashlyticsConsent(bool value);
    void markConsentAsked();
    void acceptAll();
    void declineAll();
    // Drops the obsolete "perf_monitoring_consent" and applies the stored crash-report choice.
    void applyStoredConsent();

private:
    bool flag(const char* key) const;
    void stamp(const char* key, bool value);

    BoxOpener m_opener;
};

// granted when usage statistics are allowed, else declined once asked, else notAsked.
ConsentState readStoredConsentState(const AnalyticsConsentService& service);

// Switches the crash-reporting service's collection; failures are ignored.
void applyCrashReportConsent(bool enabled);

} // namespace velmora
