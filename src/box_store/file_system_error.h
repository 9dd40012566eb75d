#pragma once

#include <QString>

#include <exception>
#include <string>

namespace velmora::box_store {

// A failure of the file system, as the platform reports it: what was tried, the path and the
// operating system's error. Text form: "FileSystemException: <message>, path = '<path>'
// (OS Error: <text>, errno = <n>)".
class FileSystemError : public std::exception {
public:
    FileSystemError(QString message, QString path, int osErrorCode);
    const QString& message() const { return m_message; }
    const QString& path() const { return m_path; }
    int osErrorCode() const { return m_osErrorCode; }
    QString toString() const;
    const char* what() const noexcept override { return m_utf8.c_str(); }

private:
    QString m_message;
    QString m_path;
    int m_osErrorCode;
    std::string m_utf8;
};

} // namespace velmora::box_store
