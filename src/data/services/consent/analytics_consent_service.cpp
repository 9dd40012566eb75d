/*
 * Keeps the two consent choices and the asked mark in the metadata box and passes the crash-report
 * choice on to the reporting service. Reads go through flag and choices are written through stamp.
 * applyStoredConsent brings the reporting service in line with what was stored earlier.
 */
#include "data/services/consent/analytics_consent_service.h"

#include "box_store/box_store.h"
#include "core/date_time.h"
#include "core/platform/crash_reporting.h"

namespace velmora {

using box_store::BoxKey;
using box_store::BoxValue;

namespace {
const QString kMetadata = QStringLiteral("metadata");
BoxKey key(const char* name)
{
    return BoxKey(QString::fromLatin1(name));
}
} // namespace

void applyCrashReportConsent(bool enabled)
{
    // Reporting may be absent or fail; neither may disturb the caller, whose choice is stored
    // separately.
    try {
        if (const auto reporting = CrashReporting::instance())
            reporting->setCollectionEnabled(enabled);
    } catch (...) {
    }
}

AnalyticsConsentService::AnalyticsConsentService(BoxOpener opener)
    : m_opener(std::move(opener))
{
}

bool AnalyticsConsentService::flag(const char* name) const
{
    const BoxValue value = m_opener.openBox(kMetadata)->get(key(name));
    // A missing entry or one that is not a bool reads as false, so only a stored true counts as
    // consent.
    return value.kind() == BoxValue::Kind::Bool && value.toBool();
}

void AnalyticsConsentService::stamp(const char* name, bool value)
{
    // One putAll writes the choice together with its time. Both choices share the one timestamp,
    // so it tells when either was last set.
    m_opener.openBox(kMetadata)->putAll({ { key(name), BoxValue(value) },
        { key("consent_timestamp"), BoxValue(DateTime::now().toIso8601()) } });
}

bool AnalyticsConsentService::getAnalyticsConsent() const
{
    return flag("analytics_consent");
}

bool AnalyticsConsentService::getCrashlyticsConsent() const
{
    return flag("crashlytics_consent");
}

bool AnalyticsConsentService::wasConsentAsked() const
{
    return flag("consent_asked");
}

void AnalyticsConsentService::setAnalyticsConsent(bool value)
{
    stamp("analytics_consent", value);
}

void AnalyticsConsentService::setCrashlyticsConsent(bool value)
{
    // Stored first: if the box throws, collection stays as it was.
    stamp("crashlytics_consent", value);
    applyCrashReportConsent(value);
}

void AnalyticsConsentService::markConsentAsked()
{
    m_opener.openBox(kMetadata)->put(key("consent_asked"), BoxValue(true));
}

void AnalyticsConsentService::acceptAll()
{
    setAnalyticsConsent(true);
    setCrashlyticsConsent(true);
    // Marked last, so a failed write above does not record the question as asked.
    markConsentAsked();
}

void AnalyticsConsentService::declineAll()
{
    setAnalyticsConsent(false);
    setCrashlyticsConsent(false);
    markConsentAsked();
}

void AnalyticsConsentService::applyStoredConsent()
{
    const auto box = m_opener.openBox(kMetadata);
    if (box->containsKey(key("perf_monitoring_consent")))
        box->deleteKey(key("perf_monitoring_consent"));
    getAnalyticsConsent();
    applyCrashReportConsent(getCrashlyticsConsent());
}

ConsentState readStoredConsentState(const AnalyticsConsentService& service)
{
    // Crash reports play no part: with them allowed, statistics refused and the question asked,
    // the result is declined.
    if (service.getAnalyticsConsent())
        return ConsentState::granted;
    return service.wasConsentAsked() ? ConsentState::declined : ConsentState::notAsked;
}

} // namespace velmora
