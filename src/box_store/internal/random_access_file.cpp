/*
 * Wraps one POSIX descriptor and turns errno values into a FileSystemError that carries the path.
 * A descriptor of -1 means closed; transfers, truncate, sync and lock check for it first and
 * report EBADF. Reads and writes pass explicit offsets and loop, because one system call may move
 * fewer bytes than asked or be interrupted by a signal. The free functions at the end work on
 * paths alone.
 */
#include "box_store/internal/random_access_file.h"

#include "box_store/file_system_error.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <vector>

namespace velmora::box_store {

namespace {
QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}
} // namespace

RandomAccessFile::RandomAccessFile(const QString& path, Mode mode)
    : m_path(path)
{
    // Close-on-exec keeps the descriptor out of programs started later; an inherited copy would
    // also keep a flock lock alive after this handle closes.
    int flags = O_CLOEXEC;
    switch (mode) {
    case Mode::Read:
        flags |= O_RDONLY;
        break;
    case Mode::ReadWrite:
        flags |= O_RDWR | O_CREAT;
        break;
    case Mode::Truncate:
        flags |= O_RDWR | O_CREAT | O_TRUNC;
        break;
    }
    do {
        m_fd = ::open(native(path).constData(), flags, 0644);
    } while (m_fd < 0 && errno == EINTR);
    if (m_fd < 0)
        fail("Cannot open file", errno);
}

RandomAccessFile::~RandomAccessFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

RandomAccessFile::RandomAccessFile(RandomAccessFile&& other) noexcept
    : m_fd(other.m_fd)
    , m_path(std::move(other.m_path))
{
    // The source must give up the descriptor, or its destructor would close the file under the new
    // owner.
    other.m_fd = -1;
}

RandomAccessFile& RandomAccessFile::operator=(RandomAccessFile&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.m_fd;
        m_path = std::move(other.m_path);
        other.m_fd = -1;
    }
    return *this;
}

void RandomAccessFile::fail(const char* what, int error) const
{
    throw FileSystemError(QString::fromLatin1(what), m_path, error);
}

int64_t RandomAccessFile::length() const
{
    if (m_fd < 0)
        fail("File closed", EBADF);
    struct stat st { };
    if (::fstat(m_fd, &st) != 0)
        fail("Cannot retrieve length of file", errno);
    return st.st_size;
}

size_t RandomAccessFile::readAt(int64_t offset, uint8_t* data, size_t count) const
{
    if (m_fd < 0)
        fail("File closed", EBADF);
    size_t done = 0;
    while (done < count) {
        const ssize_t n
            = ::pread(m_fd, data + done, count - done, offset + static_cast<int64_t>(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail("Read failed", errno);
        }
        // Zero means end of file: the caller gets a short count, not an error.
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return done;
}

QByteArray RandomAccessFile::readAll() const
{
    const int64_t size = length();
    QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
    const size_t got
        = readAt(0, reinterpret_cast<uint8_t*>(bytes.data()), static_cast<size_t>(size));
    // The file may have shrunk since its length was taken; this drops the tail that was never
    // filled.
    bytes.truncate(static_cast<qsizetype>(got));
    return bytes;
}

void RandomAccessFile::writeAt(int64_t offset, const uint8_t* data, size_t count)
{
    if (m_fd < 0)
        fail("File closed", EBADF);
    size_t done = 0;
    while (done < count) {
        const ssize_t n
            = ::pwrite(m_fd, data + done, count - done, offset + static_cast<int64_t>(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail("Write failed", errno);
        }
        done += static_cast<size_t>(n);
    }
}

void RandomAccessFile::writeAt(int64_t offset, std::span<const std::span<const uint8_t>> pieces)
{
    if (m_fd < 0)
        fail("File closed", EBADF);
    // The system rejects a call with more than IOV_MAX pieces, so longer lists take several
    // rounds.
    constexpr size_t kMostPerCall = IOV_MAX;
    std::vector<iovec> batch;
    batch.reserve(std::min(pieces.size(), kMostPerCall));
    size_t next = 0; // the first piece not wholly written
    size_t done = 0; // bytes of it already written
    while (true) {
        // Also steps over empty pieces, so the batch built below holds at least one unwritten
        // byte.
        while (next < pieces.size() && done == pieces[next].size()) {
            ++next;
            done = 0;
        }
        if (next == pieces.size())
            return;
        batch.clear();
        for (size_t i = next; i < pieces.size() && batch.size() < kMostPerCall; ++i) {
            const size_t skip = i == next ? done : 0;
            if (pieces[i].size() > skip)
                batch.push_back(iovec {
                    const_cast<uint8_t*>(pieces[i].data()) + skip, pieces[i].size() - skip });
        }
        const ssize_t n = ::pwritev(m_fd, batch.data(), static_cast<int>(batch.size()), offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail("Write failed", errno);
        }
        // With a non-empty batch, zero bytes written is no progress, and looping on would never
        // end.
        if (n == 0)
            fail("Write failed", EIO);
        offset += n;
        // Moves the position past what was written. With pieces of 10, 0 and 20 bytes and n = 15,
        // it ends at next = 2, done = 5, and the next round offers the last 15 bytes.
        for (auto left = static_cast<size_t>(n); left > 0;) {
            const size_t step = std::min(left, pieces[next].size() - done);
            done += step;
            left -= step;
            if (done == pieces[next].size()) {
                ++next;
                done = 0;
            }
        }
    }
}

void RandomAccessFile::truncate(int64_t length)
{
    if (m_fd < 0)
        fail("File closed", EBADF);
    int rc;
    do {
        rc = ::ftruncate(m_fd, length);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0)
        fail("Truncate failed", errno);
}

void RandomAccessFile::sync()
{
    if (m_fd < 0)
        fail("File closed", EBADF);
    if (::fsync(m_fd) != 0)
        fail("Flush failed", errno);
}

void RandomAccessFile::lockExclusive()
{
    if (m_fd < 0)
        fail("File closed", EBADF);
    int rc;
    do {
        // LOCK_NB makes a held lock fail at once with EWOULDBLOCK, which reaches the caller as the
        // error code.
        rc = ::flock(m_fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0)
        fail("lock failed", errno);
}

bool RandomAccessFile::isFileAt(const QString& path) const
{
    struct stat mine { };
    struct stat named { };
    // Inode numbers are unique only within a device, so both must match. A path that was deleted,
    // or recreated as a new file, gives false.
    return m_fd >= 0 && ::fstat(m_fd, &mine) == 0 && ::stat(native(path).constData(), &named) == 0
        && mine.st_dev == named.st_dev && mine.st_ino == named.st_ino;
}

void RandomAccessFile::close()
{
    if (m_fd < 0)
        return;
    const int fd = m_fd;
    // Cleared before closing, so a failure cannot make the destructor close the same number again,
    // by then perhaps another file's. EINTR counts as closed for the same reason.
    m_fd = -1;
    if (::close(fd) != 0 && errno != EINTR)
        fail("Cannot close file", errno);
}

bool fileExists(const QString& path)
{
    struct stat st { };
    // stat follows symbolic links; a folder at the path counts as no file.
    return ::stat(native(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

void deleteFile(const QString& path)
{
    if (::unlink(native(path).constData()) != 0)
        throw FileSystemError(QStringLiteral("Deletion failed"), path, errno);
}

void renameFile(const QString& from, const QString& to)
{
    // An existing target is replaced in one step, so its name never goes missing; a move across
    // file systems fails.
    if (::rename(native(from).constData(), native(to).constData()) != 0)
        throw FileSystemError(QStringLiteral("Cannot rename file to '%1'").arg(to), from, errno);
}

void createFolder(const QString& path)
{
    // mkpath creates missing parents too and succeeds when the folder already exists.
    if (!QDir().mkpath(path))
        throw FileSystemError(QStringLiteral("Creation failed"), path, errno);
}

} // namespace velmora::box_store
