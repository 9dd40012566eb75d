#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <span>

namespace velmora::box_store {

// A file opened for positioned reads and writes. Every failure throws FileSystemError. Closing
// releases a lock taken through it. Not copyable; one thread.
class RandomAccessFile {
public:
    enum class Mode { Read, ReadWrite, Truncate };

    RandomAccessFile() = default;
    RandomAccessFile(const QString& path, Mode mode);
    ~RandomAccessFile();
    RandomAccessFile(RandomAccessFile&& other) noexcept;
    RandomAccessFile& operator=(RandomAccessFile&& other) noexcept;
    RandomAccessFile(const RandomAccessFile&) = delete;
    RandomAccessFile& operator=(const RandomAccessFile&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    const QString& path() const { return m_path; }
    int64_t length() const;
    // Reads up to `count` bytes at `offset`; returns how many were read (fewer at the end).
    size_t readAt(int64_t offset, uint8_t* data, size_t count) const;
    QByteArray readAll() const;
    // Writes all bytes at `offset` (positioned: the file's end does not matter).
    void writeAt(int64_t offset, const uint8_t* data, size_t count);
    // Writes the pieces one after another from `offset`, gathered into as few calls as the
    // system takes.
    void writeAt(int64_t offset, std::span<const std::span<const uint8_t>> pieces);
    void truncate(int64_t length);
    // Forces written data to the disk.
    void sync();
    // An exclusive lock over the whole file, taken without waiting; throws when it is held.
    void lockExclusive();
    // Whether `path` still names the file this handle has open.
    bool isFileAt(const QString& path) const;
    void close();

private:
    [[noreturn]] void fail(const char* what, int error) const;
    int m_fd = -1;
    QString m_path;
};

// Whole-file helpers; failures throw FileSystemError.
bool fileExists(const QString& path);
void deleteFile(const QString& path);
void renameFile(const QString& from, const QString& to);
void createFolder(const QString& path);

} // namespace velmora::box_store
