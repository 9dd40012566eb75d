#pragma once

#include "core/async/task.h"

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>

namespace velmora {

// The consent the analytics service acts on: unknown until the stored choice is read.
enum class ConsentState { unknown, notAsked, granted, declined };
// How a session began.
enum class SessionEntry { cold, deeplink, resume };
// A failing sync status worth one event per change into it.
enum class SyncFailureState { error, conflict, partial };

QString toString(ConsentState state);
QString name(SessionEntry entry);
QString name(SyncFailureState state);

// One product-analytics event: its name and its properties.
struct AnalyticsEvent {
    QString name;
    std::shared_ptr<const nlohmann::ordered_json> properties;

    // The properties; one shared empty object when the event has none.
    const nlohmann::ordered_json& props() const;
};

// Where tracked events go. The default sink drops them; the analytics subsystem installs its
// own. UI thread.
using AnalyticsSink = std::function<void(const AnalyticsEvent&)>;
// Installs `sink` and returns the previous one.
AnalyticsSink setAnalyticsSink(AnalyticsSink sink);
// Hands the event to the sink; a failing sink is swallowed, analytics never changes what the
// user's action does.
void track(const AnalyticsEvent& event);
void track(const QString& name, const nlohmann::ordered_json& properties);
void track(const QString& name);

// The analytics service of the start-up sequence and the save guard. This one records nothing
// beyond handing `track` calls to the sink; the analytics subsystem replaces it.
class AnalyticsService {
public:
    virtual ~AnalyticsService() = default;
    virtual Task<void> setConsent(ConsentState state);
    virtual Task<void> start(SessionEntry entry);
    virtual void onBackgrounded() { }
    virtual void onResumed() { }
    virtual Task<void> onTerminating(bool terminal);
    // The account being signed in is being made by a sign-up on this device. Said before the
    // sign-up call: its session arrives, and is acted on, before the caller resumes.
    virtual void markAccountCreatedHere() { }
    // The sign-up said so of failed: no account was made here.
    virtual void forgetAccountCreatedHere() { }
    // "sync_failed" with the failure state.
    virtual void trackSyncFailed(SyncFailureState state);
};

} // namespace velmora
