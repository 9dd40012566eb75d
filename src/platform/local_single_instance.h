#pragma once

#include "core/async/scheduler.h"
#include "core/platform/single_instance.h"

#include <QObject>

#include <memory>

class QLocalServer;
class QLocalSocket;

namespace velmora {

// The single-instance facility over a local socket at $XDG_RUNTIME_DIR/<name> that only the
// same user can reach (socket mode and peer credentials). A socket left by a crashed instance
// is removed when a connect is refused; a lost race for the name connects once more. A received
// message of kMaxMessageBytes + 1 bytes or more, or one whose peer stays silent for 5 s, is
// dropped whole. UI thread.
class LocalSingleInstance final : public QObject, public SingleInstance {
public:
    // An empty runtime folder means the environment's XDG_RUNTIME_DIR.
    explicit LocalSingleInstance(QString runtimeFolder = {}, QObject* parent = nullptr);
    ~LocalSingleInstance() override;

    Claim claim(const QString& name) override;
    bool send(const QByteArray& message) override;
    void onMessage(std::function<void(const QByteArray&)> handler) override;
    void raiseWindow() override;

    static constexpr Scheduler::Milliseconds kSilenceLimit { 5000 };
    QString socketPath() const { return m_path; }

private:
    bool connectToInstance();
    void accept();

    QString m_runtimeFolder;
    QString m_path;
    std::unique_ptr<QLocalServer> m_server;
    std::unique_ptr<QLocalSocket> m_client;
    std::function<void(const QByteArray&)> m_handler;
};

} // namespace velmora
