#pragma once

#include <QString>

#include <exception>
#include <string>

namespace velmora::box_store {

// The engine's own failure: one message. Its text form is "BoxStoreError: " and the message.
// File-system failures are not wrapped; they pass through as FileSystemError.
class BoxStoreError : public std::exception {
public:
    explicit BoxStoreError(QString message);
    const QString& message() const { return m_message; }
    QString toString() const { return QStringLiteral("BoxStoreError: ") + m_message; }
    const char* what() const noexcept override { return m_utf8.c_str(); }

private:
    QString m_message;
    std::string m_utf8;
};

} // namespace velmora::box_store
