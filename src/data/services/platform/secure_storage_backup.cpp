/*
 * Keeps a second copy of one file and puts it back when the original is gone or empty. refresh()
 * writes the copy by way of a temporary file and a rename; restoreIfMissing() goes the other way
 * and writes the data file directly. Both write through writeOwnerOnlyFile, which sets the mode
 * before the content.
 */
#include "data/services/platform/secure_storage_backup.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

namespace {
bool holdsBytes(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && info.isFile() && info.size() > 0;
}

std::optional<QByteArray> readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}
} // namespace

bool writeOwnerOnlyFile(const QString& path, const QByteArray& bytes)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // The mode given to open() counts only for a file it creates, so an existing one is narrowed
    // here, before any byte is written.
    bool ok = ::fchmod(fd, 0600) == 0;
    qsizetype written = 0;
    while (ok && written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, bytes.size() - written);
        if (n < 0) {
            // A write interrupted by a signal is repeated from the same offset; any other error
            // ends the loop. After a partial write, say 100 of 300 bytes, the next one starts at
            // byte 100.
            ok = errno == EINTR;
            continue;
        }
        written += n;
    }
    // close() stands first so that the descriptor is released even when a step before it failed.
    ok = ::close(fd) == 0 && ok;
    return ok;
}

SecureStorageBackup::SecureStorageBackup(QString dataFilePath)
    : m_dataFile(std::move(dataFilePath))
    , m_switchedOff(m_dataFile.isEmpty())
{
}

bool SecureStorageBackup::restoreIfMissing()
{
    if (m_switchedOff || holdsBytes(m_dataFile) || !holdsBytes(copyPath()))
        return false;
    const std::optional<QByteArray> bytes = readAll(copyPath());
    return bytes && !bytes->isEmpty() && writeOwnerOnlyFile(m_dataFile, *bytes);
}

void SecureStorageBackup::refresh(bool changed)
{
    if (m_switchedOff)
        return;
    // A copy kept beyond this point could later be restored and bring cleared data back.
    if (!holdsBytes(m_dataFile)) {
        QFile::remove(copyPath());
        return;
    }
    // Equal times count as up to date; a data file even slightly newer than the copy is copied
    // again.
    if (!changed && holdsBytes(copyPath())
        && QFileInfo(m_dataFile).lastModified() <= QFileInfo(copyPath()).lastModified()) {
        return;
    }
    const std::optional<QByteArray> bytes = readAll(m_dataFile);
    if (!bytes || !writeOwnerOnlyFile(tempCopyPath(), *bytes))
        return;
    // rename(2) replaces the old copy in one step.
    if (::rename(QFile::encodeName(tempCopyPath()).constData(),
            QFile::encodeName(copyPath()).constData())
        != 0) {
        QFile::remove(tempCopyPath());
    }
}

void SecureStorageBackup::drop()
{
    QFile::remove(copyPath());
    QFile::remove(tempCopyPath());
}

} // namespace velmora
