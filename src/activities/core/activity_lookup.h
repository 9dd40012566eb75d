#pragma once

#include <QStringView>

#include <memory>

namespace velmora {

class Activity;

// The process-wide slot through which code that must not depend on the sport definitions (new
// plays, the codec) resolves an activity id. The activity registry is the only lookup installed
// (at start-up, by registerAllActivities); read-only afterwards, UI thread.
class ActivityLookup {
public:
    virtual ~ActivityLookup();

    // The activity registered under `id`, or null.
    virtual std::shared_ptr<const Activity> tryGet(QStringView id) const = 0;

    // Installs the lookup (not owned; it must outlive its use). Null uninstalls it (tests).
    static void setInstance(const ActivityLookup* lookup);
    // Throws StateError "ActivityLookup.instance has not been set. Call
    // ActivityLookup.setInstance() at app startup." when none is installed.
    static const ActivityLookup& instance();
    static bool hasInstance();
};

} // namespace velmora
