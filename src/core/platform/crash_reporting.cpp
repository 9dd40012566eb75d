/*
 * Holds the process's crash reporter in one static slot, which starts with a no-op that remembers
 * its switch but drops reports.
 */
#include "core/platform/crash_reporting.h"

namespace velmora {

namespace {
class NoCrashReporting final : public CrashReporting {
public:
    void setCollectionEnabled(bool enabled) override { m_enabled = enabled; }
    bool isCollectionEnabled() const override { return m_enabled; }
    void recordFatal(const QString&) override { }

private:
    bool m_enabled = false;
};

std::shared_ptr<CrashReporting>& crashReportingSlot()
{
    static std::shared_ptr<CrashReporting> reporting = std::make_shared<NoCrashReporting>();
    return reporting;
}
} // namespace

std::shared_ptr<CrashReporting> CrashReporting::instance()
{
    return crashReportingSlot();
}

void CrashReporting::setInstance(std::shared_ptr<CrashReporting> reporting)
{
    // Null installs a fresh no-op with its switch off, so instance() never returns null; the
    // previous reporter's switch setting is not carried over.
    crashReportingSlot() = reporting ? std::move(reporting) : std::make_shared<NoCrashReporting>();
}

} // namespace velmora
