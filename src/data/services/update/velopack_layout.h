#pragma once

#include "core/async/task.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

namespace velmora {

// The kind of installation; the update channel follows the position ("win", "osx", "linux").
enum class VelopackHost { windows, osx, linuxFolder };

struct VelopackPaths {
    VelopackHost host = VelopackHost::linuxFolder;
    QString updateExe;
    QString manifestFile;
    QString packagesDir;
    QStringList writableRoots;
    friend bool operator==(const VelopackPaths&, const VelopackPaths&) = default;
};

struct VelopackInstall {
    VelopackPaths paths;
    bool writable = false;
    friend bool operator==(const VelopackInstall&, const VelopackInstall&) = default;
};

// Stateless file probes, replaceable in tests (which run as root, where every folder is
// writable).
class IoFileProbe {
public:
    virtual ~IoFileProbe() = default;
    // The whole file as UTF-8; none on a file-system error.
    virtual std::optional<QString> readText(const QString& path) const;
    virtual bool fileExists(const QString& path) const;
    // Whether a file can be created (flushed) and deleted in `folder`.
    virtual bool canWrite(const QString& folder) const;
};

// The folder layout of an installation made by our folder installer: root/current/ holds the
// running executable and "sq.version"; root/Update is the updater; root/packages/ the packages.
// The updater's name on this host is "Update".
class VelopackLocator {
public:
    explicit VelopackLocator(std::shared_ptr<const IoFileProbe> probe = nullptr,
        QString appId = QStringLiteral("Velmora"));

    // The layout of `executablePath` (already resolved), or none when it is not in a "current"
    // folder (any case) below a root.
    static std::optional<VelopackPaths> layoutOf(const QString& executablePath);
    // The installation holding `executablePath`, or none (no manifest, no updater, another
    // application's id).
    std::optional<VelopackInstall> locate(const QString& executablePath) const;
    // The installation of the running executable.
    std::optional<VelopackInstall> locate() const;

private:
    std::shared_ptr<const IoFileProbe> m_probe;
    QString m_appId;
};

// The hand-off to the updater.
class UpdaterLauncher {
public:
    virtual ~UpdaterLauncher() = default;
    // Starts the updater detached and returns once it runs; UpdateFailure (apply) when it cannot
    // be started.
    virtual Task<void> apply(QString packagePath, bool restart, QString updateExe, qint64 waitPid)
        = 0;
    // True when the updater rebuilt `output` from the old full package and the delta and exited
    // with 0; false on anything else. Never throws.
    virtual Task<bool> patch(
        QString deltaPath, QString oldFullPath, QString outputPath, QString updateExe)
        = 0;
};

// The updater's command lines.
QStringList applyArguments(const QString& packagePath, bool restart, qint64 waitPid);
QStringList patchArguments(
    const QString& oldFullPath, const QString& deltaPath, const QString& outputPath);

// Runs the updater as a process: apply detached, patch awaited under a 600 s limit.
class ProcessUpdaterLauncher final : public UpdaterLauncher {
public:
    static constexpr std::chrono::milliseconds kPatchLimit { 600000 };
    Task<void> apply(QString packagePath, bool restart, QString updateExe, qint64 waitPid) override;
    Task<bool> patch(
        QString deltaPath, QString oldFullPath, QString outputPath, QString updateExe) override;
};

} // namespace velmora
