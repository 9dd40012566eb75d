/*
 * Recognises a Velopack folder install around an executable and starts its Update program.
 * layoutOf() derives the paths from the executable's path alone; locate() then confirms them
 * through the file probe and tests whether the root can be written. The launcher uses the
 * resulting updater path in two ways: apply() starts it detached and returns at once, while
 * patch() waits for it under a time limit and reports success as a bool.
 */
#include "data/services/update/velopack_layout.h"

#include "core/async/scheduler.h"
#include "data/services/update/update_failure.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>

namespace velmora {

// None means that the file could not be opened; an empty file gives an empty text.
std::optional<QString> IoFileProbe::readText(const QString& path) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

bool IoFileProbe::fileExists(const QString& path) const
{
    return QFileInfo(path).isFile();
}

// Tries a real write, because permission bits say nothing about a read-only mount. The process id
// in the name keeps two running instances off each other's file, and a file that cannot be removed
// again also counts as not writable.
bool IoFileProbe::canWrite(const QString& folder) const
{
    const QString path = QDir(folder).filePath(
        QStringLiteral(".velmora-write-") + QString::number(QCoreApplication::applicationPid()));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || !file.flush())
        return false;
    file.close();
    return QFile::remove(path);
}

// A null probe is replaced by the default one, so locate() can use m_probe without a test.
VelopackLocator::VelopackLocator(std::shared_ptr<const IoFileProbe> probe, QString appId)
    : m_probe(probe ? std::move(probe) : std::make_shared<const IoFileProbe>())
    , m_appId(std::move(appId))
{
}

// For "/opt/app/current/velmora" the root is "/opt/app", the updater "/opt/app/Update" and the
// manifest "/opt/app/current/sq.version". None of these is checked for existence here.
std::optional<VelopackPaths> VelopackLocator::layoutOf(const QString& executablePath)
{
    const QString dir = QFileInfo(executablePath).absolutePath();
    if (QFileInfo(dir).fileName().toLower() != QStringLiteral("current"))
        return std::nullopt;
    const QString root = QFileInfo(dir).absolutePath();
    if (root == dir || root.isEmpty())
        return std::nullopt;
    VelopackPaths paths;
    paths.host = VelopackHost::linuxFolder;
    paths.updateExe = QDir(root).filePath(QStringLiteral("Update"));
    paths.manifestFile = QDir(dir).filePath(QStringLiteral("sq.version"));
    paths.packagesDir = QDir(root).filePath(QStringLiteral("packages"));
    paths.writableRoots = { root };
    return paths;
}

std::optional<VelopackInstall> VelopackLocator::locate(const QString& executablePath) const
{
    const std::optional<VelopackPaths> paths = layoutOf(executablePath);
    if (!paths || !m_probe->fileExists(paths->manifestFile)
        || !m_probe->fileExists(paths->updateExe))
        return std::nullopt;
    const QString manifest = m_probe->readText(paths->manifestFile).value_or(QString());
    // Surrounding blanks are left out of the capture, so "<id> abc </id>" gives "abc".
    static const QRegularExpression idElement(QStringLiteral("<id>\\s*([^<\\s]+)\\s*</id>"));
    const QRegularExpressionMatch match = idElement.match(manifest);
    // Only an id that is present and different rules the install out; a manifest without a
    // readable id passes.
    if (match.hasMatch() && match.captured(1) != m_appId)
        return std::nullopt;
    // An unwritable root does not hide the install; the caller gets it with the flag false.
    bool writable = true;
    for (const QString& root : paths->writableRoots)
        writable = writable && m_probe->canWrite(root);
    return VelopackInstall { *paths, writable };
}

std::optional<VelopackInstall> VelopackLocator::locate() const
{
    // The canonical path resolves symbolic links, so a start through a link elsewhere still leads
    // to the real "current" folder.
    return locate(QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
}

// Each item reaches the program as one argument without a shell, so a path with spaces needs no
// quotes. With restart false and waitPid 42 the list ends in "--waitPid 42 --silent --norestart".
QStringList applyArguments(const QString& packagePath, bool restart, qint64 waitPid)
{
    QStringList arguments { QStringLiteral("apply"), QStringLiteral("--package"), packagePath,
        QStringLiteral("--waitPid"), QString::number(waitPid), QStringLiteral("--silent") };
    if (!restart)
        arguments.append(QStringLiteral("--norestart"));
    return arguments;
}

// The old package comes first here but second in ProcessUpdaterLauncher::patch(); all are QString,
// so the compiler would not notice a swap.
QStringList patchArguments(
    const QString& oldFullPath, const QString& deltaPath, const QString& outputPath)
{
    return { QStringLiteral("patch"), QStringLiteral("--old"), oldFullPath,
        QStringLiteral("--delta"), deltaPath, QStringLiteral("--output"), outputPath };
}

Task<void> ProcessUpdaterLauncher::apply(
    QString packagePath, bool restart, QString updateExe, qint64 waitPid)
{
    QProcess process;
    process.setProgram(updateExe);
    process.setArguments(applyArguments(packagePath, restart, waitPid));
    process.setWorkingDirectory(QFileInfo(updateExe).absolutePath());
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // Success means only that the updater was started. It runs detached, so its outcome is not
    // seen here.
    if (!process.startDetached())
        throw UpdateFailure(UpdateStage::apply, process.errorString());
    co_return;
}

Task<bool> ProcessUpdaterLauncher::patch(
    QString deltaPath, QString oldFullPath, QString outputPath, QString updateExe)
{
    try {
        // Not deleted in this function: whichever handler below sees the process end, or fail to
        // start, schedules the deletion.
        auto* process = new QProcess();
        process->setProgram(updateExe);
        process->setArguments(patchArguments(oldFullPath, deltaPath, outputPath));
        process->setWorkingDirectory(QFileInfo(updateExe).absolutePath());
        process->setStandardInputFile(QProcess::nullDevice());
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->setStandardOutputFile(QProcess::nullDevice());
        const Completer<bool> done;
        QPointer<QProcess> guard(process);
        const TimerHandle limit = Scheduler::current().singleShot(kPatchLimit, [guard, done] {
            // Completed before the kill, so a timeout settles as false. The kill then leads to
            // finished, which finds the task settled and just deletes the process.
            if (!done.isCompleted())
                done.complete(false);
            if (guard)
                guard->kill();
        });
        QObject::connect(process, &QProcess::finished, process,
            [process, done, limit](int code, QProcess::ExitStatus status) {
                limit.cancel();
                // A crash can come with any code, so a zero counts only together with a normal
                // exit.
                if (!done.isCompleted())
                    done.complete(status == QProcess::NormalExit && code == 0);
                process->deleteLater();
            });
        QObject::connect(process, &QProcess::errorOccurred, process,
            [process, done, limit](QProcess::ProcessError error) {
                // After FailedToStart no finished signal follows, so this handler must settle and
                // clean up itself. A crash is followed by finished and is left to the handler
                // above.
                if (error != QProcess::FailedToStart)
                    return;
                limit.cancel();
                if (!done.isCompleted())
                    done.complete(false);
                process->deleteLater();
            });
        // Started only once both handlers are connected, so an early failure is not missed.
        process->start();
        const bool ok = co_await done.task();
        // A zero exit code is not enough; the output file must exist as well.
        co_return ok&& QFileInfo(outputPath).isFile();
    } catch (...) {
        co_return false;
    }
}

} // namespace velmora
