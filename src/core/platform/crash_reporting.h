#pragma once

#include <QString>

#include <memory>

namespace velmora {

// The crash-reporting service: a switch for its automatic collection and the recording of
// fatal and other errors while the switch is on. UI thread.
class CrashReporting {
public:
    virtual ~CrashReporting() = default;
    virtual void setCollectionEnabled(bool enabled) = 0;
    virtual bool isCollectionEnabled() const = 0;
    virtual void recordFatal(const QString& report) = 0;
    // An error the process goes on after (one the toolkit reports); by default not kept.
    virtual void recordError(const QString& report) { (void)report; }

    // The process's service; a no-op one until the platform installs its own.
    static std::shared_ptr<CrashReporting> instance();
    static void setInstance(std::shared_ptr<CrashReporting> reporting);
};

} // namespace velmora
