#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace velmora {

// What the user sees while a presence check that draws nothing itself (the fingerprint daemon)
// waits for them: the reason, what to do, and a way out. The presentation installs one; without
// it the check runs unseen. UI thread.
class UserPresencePrompt {
public:
    virtual ~UserPresencePrompt() = default;

    // Shows the prompt until close(); `cancel` runs once if the user dismisses it first.
    virtual void open(const QString& reason, std::function<void()> cancel) = 0;
    virtual void close() = 0;

    // The installed prompt, or none.
    static std::shared_ptr<UserPresencePrompt> instance();
    static void setInstance(std::shared_ptr<UserPresencePrompt> prompt);
};

} // namespace velmora
