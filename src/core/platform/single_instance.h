#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace velmora {

// Keeps the application to one running instance per user and carries the command lines of
// later starts to it. UI thread.
class SingleInstance {
public:
    enum class Claim {
        // This process is the instance; messages arrive through `onMessage`.
        primary,
        // Another process is the instance; `send` reaches it.
        secondary,
        // The platform offers no facility, or cannot hold the name: run as the only instance.
        unavailable,
    };
    // What a message may hold at most; a longer one is dropped whole.
    static constexpr int kMaxMessageBytes = 16384 - 1;

    virtual ~SingleInstance() = default;
    // Throws when the facility fails in any other way.
    virtual Claim claim(const QString& name) = 0;
    // Writes one message to the instance (secondary only); false when it could not be sent.
    virtual bool send(const QByteArray& message) = 0;
    // Each complete message received by the primary, in arrival order, on the UI thread.
    virtual void onMessage(std::function<void(const QByteArray&)> handler) = 0;
    // Brings the main window to the front.
    virtual void raiseWindow() = 0;
};

} // namespace velmora
