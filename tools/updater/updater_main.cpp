// The folder installation's updater, installed as root/Update next to root/current:
//   Update apply --package P --waitPid N --silent [--norestart]
//   Update patch --old O --delta D --output X
// Any failure replaces nothing and exits non-zero.
#include "update_package.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <map>
#include <optional>
#include <unistd.h>

namespace {

using velmora::updater::PackageEntry;

// Only entries below this prefix are installed, and the prefix is cut from the target path:
// "lib/app/bin/tool" becomes "bin/tool" in the destination folder.
const QString appPrefix = QStringLiteral("lib/app/");

int fail(const QString& text)
{
    return velmora::updater::failWith("Update", text);
}

std::optional<QString> option(const QStringList& arguments, const QString& name)
{
    return velmora::updater::optionValue(arguments, name);
}

// Signal 0 delivers nothing and only asks whether the process exists. EPERM still means it exists,
// but under another user. The test for a positive pid comes first because kill() reads 0 and
// negative numbers as process groups.
bool alive(qint64 pid)
{
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

// Only an entry at the archive's top level counts: "app.nuspec" matches, "lib/app.nuspec" does
// not.
bool isNuspec(const QString& name)
{
    return !name.contains(QLatin1Char('/')) && name.endsWith(QStringLiteral(".nuspec"));
}

// Extracts the application's files into `folder`, modes kept.
QString extract(const std::vector<PackageEntry>& entries, const QString& folder)
{
    bool any = false;
    for (const PackageEntry& entry : entries) {
        // A bare "lib/app/" folder entry has no name left after the prefix, so it is skipped along
        // with everything outside the prefix.
        if (!entry.name.startsWith(appPrefix) || entry.name.size() == appPrefix.size())
            continue;
        const QString path = QDir(folder).filePath(entry.name.mid(appPrefix.size()));
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            return QStringLiteral("cannot create folder for ") + path;
        QFile out(path);
        // A short write counts as a failure. QFile buffers its output, so the flush makes an error
        // such as a full disk show up here, while the caller can still give up.
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || out.write(entry.bytes) != entry.bytes.size() || !out.flush())
            return QStringLiteral("cannot write ") + path;
        out.close();
        // Qt's flags have other values than the Unix mode bits, so each bit is translated by
        // itself. Mode 0755 gives read, write and execute to owner and user, and read and execute
        // to group and other.
        QFile::Permissions permissions;
        const unsigned mode = entry.mode;
        if (mode & 0400)
            permissions |= QFile::ReadOwner | QFile::ReadUser;
        if (mode & 0200)
            permissions |= QFile::WriteOwner | QFile::WriteUser;
        if (mode & 0100)
            permissions |= QFile::ExeOwner | QFile::ExeUser;
        if (mode & 0040)
            permissions |= QFile::ReadGroup;
        if (mode & 0020)
            permissions |= QFile::WriteGroup;
        if (mode & 0010)
            permissions |= QFile::ExeGroup;
        if (mode & 0004)
            permissions |= QFile::ReadOther;
        if (mode & 0002)
            permissions |= QFile::WriteOther;
        if (mode & 0001)
            permissions |= QFile::ExeOther;
        QFile::setPermissions(path, permissions);
        any = true;
    }
    // An empty text means success. Treating a package without application files as an error keeps
    // apply() from swapping an empty folder into place.
    return any ? QString() : QStringLiteral("package holds no application files");
}

// The new version is unpacked in full beside the installed one, so that the swap itself is just
// two renames within one folder. Up to the first rename, a failure leaves "current" untouched.
int apply(const QStringList& arguments)
{
    const auto package = option(arguments, QStringLiteral("--package"));
    const auto waitPid = option(arguments, QStringLiteral("--waitPid"));
    if (!package || !waitPid)
        return fail(QStringLiteral("apply needs --package and --waitPid"));
    const bool restart = !arguments.contains(QStringLiteral("--norestart"));
    const qint64 pid = waitPid->toLongLong();
    // The application closes right after the hand-off; wait for it (at most ten minutes).
    for (int i = 0; i < 6000 && alive(pid); ++i)
        QThread::msleep(100);
    // The loop above ends both when the process is gone and when the time is up; this second check
    // tells the two apart.
    if (alive(pid))
        return fail(QStringLiteral("process ") + *waitPid + QStringLiteral(" did not end"));
    const velmora::updater::ReadPackage read = velmora::updater::readPackage(*package);
    if (!read.error.isEmpty())
        return fail(read.error);
    const bool hasNuspec = std::any_of(read.entries.begin(), read.entries.end(),
        [](const PackageEntry& entry) { return isNuspec(entry.name); });
    if (!hasNuspec)
        return fail(QStringLiteral("package has no .nuspec"));
    const QString root = QCoreApplication::applicationDirPath();
    const QString current = QDir(root).filePath(QStringLiteral("current"));
    const QString fresh = QDir(root).filePath(QStringLiteral("current.new"));
    const QString old = QDir(root).filePath(QStringLiteral("current.old"));
    // Leftovers of an interrupted run have to go first: stale files in "current.new" would become
    // part of the installation, and an existing "current.old" would block the rename below.
    QDir(fresh).removeRecursively();
    QDir(old).removeRecursively();
    if (const QString error = extract(read.entries, fresh); !error.isEmpty()) {
        QDir(fresh).removeRecursively();
        return fail(error);
    }
    if (!QDir().rename(current, old)) {
        QDir(fresh).removeRecursively();
        return fail(QStringLiteral("cannot move the installed version aside"));
    }
    // At this point "current" does not exist, so on failure the old folder is renamed back to it
    // before the unpacked files are dropped.
    if (!QDir().rename(fresh, current)) {
        QDir().rename(old, current);
        QDir(fresh).removeRecursively();
        return fail(QStringLiteral("cannot put the new version in place"));
    }
    // Deleted only now, because until the second rename succeeded this was the copy to fall back
    // on.
    QDir(old).removeRecursively();
    if (restart) {
        const QString executable = QDir(current).filePath(QStringLiteral("velmora"));
        if (!QProcess::startDetached(executable, {}, current))
            return fail(QStringLiteral("cannot start ") + executable);
    }
    return 0;
}

// Builds a full package from an old one and a delta whose entries are whole files. With a base of
// a.nuspec, lib/app/x and lib/app/y, and a delta of b.nuspec, lib/app/x and a removed.txt naming
// lib/app/y, the output holds b.nuspec and the delta's lib/app/x.
int patch(const QStringList& arguments)
{
    const auto oldPath = option(arguments, QStringLiteral("--old"));
    const auto deltaPath = option(arguments, QStringLiteral("--delta"));
    const auto output = option(arguments, QStringLiteral("--output"));
    if (!oldPath || !deltaPath || !output)
        return fail(QStringLiteral("patch needs --old, --delta and --output"));
    const velmora::updater::ReadPackage base = velmora::updater::readPackage(*oldPath);
    if (!base.error.isEmpty())
        return fail(base.error);
    const velmora::updater::ReadPackage delta = velmora::updater::readPackage(*deltaPath);
    if (!delta.error.isEmpty())
        return fail(delta.error);
    QSet<QString> removed;
    QSet<QString> replaced;
    bool deltaHasNuspec = false;
    for (const PackageEntry& entry : delta.entries) {
        // This entry is an instruction list, one full entry name per line, and is not copied from
        // the delta to the output. Trimming also strips a carriage return, and the blank piece
        // after a final newline is ignored.
        if (entry.name == QStringLiteral("removed.txt")) {
            for (const QString& line : QString::fromUtf8(entry.bytes).split(QLatin1Char('\n'))) {
                const QString name = line.trimmed();
                if (!name.isEmpty())
                    removed.insert(name);
            }
            continue;
        }
        deltaHasNuspec = deltaHasNuspec || isNuspec(entry.name);
        replaced.insert(entry.name);
    }
    // The base's .nuspec is always dropped below, so without one in the delta the result would
    // have none and apply() would refuse it.
    if (!deltaHasNuspec)
        return fail(QStringLiteral("delta has no .nuspec"));
    std::vector<PackageEntry> out;
    for (const PackageEntry& entry : base.entries) {
        // The delta's .nuspec names the new version and takes the old one's place.
        if (removed.contains(entry.name) || replaced.contains(entry.name) || isNuspec(entry.name))
            continue;
        out.push_back(entry);
    }
    // Delta entries are added without looking at the removed names, so a name both listed and
    // supplied ends up with the delta's content.
    for (const PackageEntry& entry : delta.entries) {
        if (entry.name != QStringLiteral("removed.txt"))
            out.push_back(entry);
    }
    if (const QString error = velmora::updater::writePackage(*output, out); !error.isEmpty())
        return fail(error);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The application object must exist before apply() runs, which asks it for the folder of the
    // executable.
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments().mid(1);
    if (arguments.isEmpty())
        return fail(QStringLiteral("usage: Update apply|patch ..."));
    if (arguments.first() == QStringLiteral("apply"))
        return apply(arguments);
    if (arguments.first() == QStringLiteral("patch"))
        return patch(arguments);
    return fail(QStringLiteral("unknown command ") + arguments.first());
}
