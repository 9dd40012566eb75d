#pragma once

#include "core/platform/crash_reporting.h"

namespace velmora {

// Crash reporting that keeps its reports on this machine: while collection is on, each report,
// fatal or not, is appended to an owner-only (0600) outbox file; nothing is ever sent anywhere.
class LocalCrashReporting final : public CrashReporting {
public:
    explicit LocalCrashReporting(QString outboxPath);
    // "crash_outbox.log" in the application's data location.
    static QString defaultOutbox();

    void setCollectionEnabled(bool enabled) override { m_enabled = enabled; }
    bool isCollectionEnabled() const override { return m_enabled; }
    void recordFatal(const QString& report) override;
    void recordError(const QString& report) override;

private:
    void append(const QString& report);
    QString m_outbox;
    bool m_enabled = false;
};

} // namespace velmora
