#pragma once

#include <QString>
#include <memory>

class QProcess;

namespace velmora::test {

// Starts a backend stand-in for one test executable: a fresh clone of the migrated template
// database in the test cluster (brought up when it is not running yet), a server on free
// loopback ports, and random secrets. stop() (also run by the destructor) ends the server and
// drops the clone, so test executables running side by side never share data.
class StandinProcess {
public:
    struct Options {
        bool autoconfirm = true;
        int bcryptCost = 4; // the lowest cost bcrypt allows: tests sign in often
        int accessTokenLifetimeSeconds = 3600;
        int emailIntervalSeconds = 60;
    };

    StandinProcess();
    explicit StandinProcess(Options options);
    ~StandinProcess();
    StandinProcess(const StandinProcess&) = delete;
    StandinProcess& operator=(const StandinProcess&) = delete;

    // Blocks until the server reports READY; false with a reason on failure.
    bool start(QString* error = nullptr);
    void stop();
    bool isRunning() const;

    quint16 port() const { return m_port; }
    QString baseUrl() const; // http://127.0.0.1:PORT
    QString anonKey() const { return m_anonKey; }
    quint16 controlPort() const { return m_controlPort; }
    QString controlUrl() const;
    QString controlToken() const { return m_controlToken; }
    QString databaseName() const { return m_database; }
    QString socketDir() const;

private:
    Options m_options;
    std::unique_ptr<QProcess> m_process;
    QString m_database;
    QString m_anonKey;
    QString m_controlToken;
    quint16 m_port = 0;
    quint16 m_controlPort = 0;
};

} // namespace velmora::test
