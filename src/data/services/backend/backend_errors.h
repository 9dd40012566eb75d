#pragma once

#include "data/network/transport/http_types.h"

#include <QString>

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

namespace velmora {

// A refusal of the backend's authentication service: its message, the HTTP status and its
// error code ("invalid_credentials", "weak_password", ...). Texts never carry the request.
class AuthApiException : public std::exception {
public:
    AuthApiException(QString message, std::optional<int64_t> statusCode = {},
        std::optional<QString> errorCode = {});
    const char* what() const noexcept override { return m_what.c_str(); }
    const QString& message() const { return m_message; }
    const std::optional<int64_t>& statusCode() const { return m_statusCode; }
    const std::optional<QString>& errorCode() const { return m_errorCode; }
    // "AuthApiException(message: <m>, statusCode: <s>, code: <c>)", "null" for absent parts.
    QString toString() const;

private:
    QString m_message;
    std::optional<int64_t> m_statusCode;
    std::optional<QString> m_errorCode;
    std::string m_what;
};

// A refusal of the object storage.
class StorageApiException : public std::exception {
public:
    StorageApiException(QString message, std::optional<QString> statusCode = {});
    const char* what() const noexcept override { return m_what.c_str(); }
    const QString& message() const { return m_message; }
    const std::optional<QString>& statusCode() const { return m_statusCode; }
    // "StorageException(message: <m>, statusCode: <s>)".
    QString toString() const;

private:
    QString m_message;
    std::optional<QString> m_statusCode;
    std::string m_what;
};

namespace backend {

// The error of a REST answer that is not a success: a JSON error object gives a
// BackendQueryError {message, code, details, hint} with the status; anything else gives a
// BackendQueryError whose message is the first 200 bytes of the body and whose code is the
// status ("503").
std::exception_ptr restError(const HttpResponse& response);
// The error of an authentication answer that is not a success.
std::exception_ptr authError(const HttpResponse& response);
// The error of a storage answer that is not a success.
std::exception_ptr storageError(const HttpResponse& response);

// The total of a Content-Range header ("0-9/100", "*/0"); none for "*" or a malformed value.
std::optional<int64_t> contentRangeTotal(const QByteArray& header);

} // namespace backend
} // namespace velmora
