/*
 * Turns unsuccessful HTTP answers into typed exceptions and reads row totals from a range header.
 * restError, authError and storageError share one path: parseObject reads the body without
 * throwing, textField picks out fields, and leadingBytes supplies the message when no field gives
 * one. They return an exception_ptr instead of throwing, so the caller chooses where to rethrow.
 */
#include "data/services/backend/backend_errors.h"

#include "core/errors/backend_query_error.h"

#include <nlohmann/json.hpp>

namespace velmora {

namespace {

QString orNull(const std::optional<QString>& text)
{
    return text ? *text : QStringLiteral("null");
}

// The text of `key` when the body is a JSON object that holds a string or number there.
std::optional<QString> textField(const nlohmann::json& body, const char* key)
{
    // Needs an object or a null value, as parseObject returns; find() on a null value gives end().
    const auto found = body.find(key);
    if (found == body.end()) {
        return std::nullopt;
    }
    if (found->is_string()) {
        return QString::fromStdString(found->get<std::string>());
    }
    // Integers become text, so 404 and "404" read the same; null, booleans, fractions and nested
    // values count as absent.
    if (found->is_number_integer()) {
        return QString::number(found->get<int64_t>());
    }
    return std::nullopt;
}

nlohmann::json parseObject(const QByteArray& body)
{
    // With exceptions off, malformed text gives a discarded value, which fails is_object() below
    // and becomes null like any other non-object.
    nlohmann::json parsed
        = nlohmann::json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    return parsed.is_object() ? parsed : nlohmann::json();
}

QString leadingBytes(const QByteArray& body)
{
    return QString::fromUtf8(body.left(200));
}

} // namespace

// toString() reads the other members, so m_what has to stay declared after them: members are
// initialised in declaration order. The stored string also keeps the pointer from what() valid for
// the life of the exception.
AuthApiException::AuthApiException(
    QString message, std::optional<int64_t> statusCode, std::optional<QString> errorCode)
    : m_message(std::move(message))
    , m_statusCode(statusCode)
    , m_errorCode(std::move(errorCode))
    , m_what(toString().toStdString())
{
}

QString AuthApiException::toString() const
{
    // One arg() call with all the texts fills the places in a single pass, so a "%2" inside the
    // message is not replaced.
    return QStringLiteral("AuthApiException(message: %1, statusCode: %2, code: %3)")
        .arg(m_message, m_statusCode ? QString::number(*m_statusCode) : QStringLiteral("null"),
            orNull(m_errorCode));
}

StorageApiException::StorageApiException(QString message, std::optional<QString> statusCode)
    : m_message(std::move(message))
    , m_statusCode(std::move(statusCode))
    , m_what(toString().toStdString())
{
}

QString StorageApiException::toString() const
{
    return QStringLiteral("StorageException(message: %1, statusCode: %2)")
        .arg(m_message, orNull(m_statusCode));
}

namespace backend {

std::exception_ptr restError(const HttpResponse& response)
{
    const nlohmann::json body = parseObject(response.body);
    const auto message = body.is_object() ? textField(body, "message") : std::nullopt;
    if (message) {
        return std::make_exception_ptr(BackendQueryError(*message, textField(body, "code"),
            textField(body, "details"), textField(body, "hint"), response.statusCode));
    }
    return std::make_exception_ptr(BackendQueryError(leadingBytes(response.body),
        QString::number(response.statusCode), std::nullopt, std::nullopt, response.statusCode));
}

std::exception_ptr authError(const HttpResponse& response)
{
    const nlohmann::json body = parseObject(response.body);
    std::optional<QString> message;
    std::optional<QString> code;
    if (body.is_object()) {
        // The first key that holds text wins. {"error":"invalid_grant","error_description":"Wrong
        // password"} gives the message "Wrong password" and, through the last fallback below, the
        // code "invalid_grant".
        for (const char* key : { "msg", "message", "error_description", "error" }) {
            if ((message = textField(body, key))) {
                break;
            }
        }
        code = textField(body, "error_code");
        if (!code) {
            // Only a string counts here: {"code":400,"msg":"Bad"} yields no error code, while the
            // HTTP status is passed on separately.
            const auto found = body.find("code");
            if (found != body.end() && found->is_string()) {
                code = QString::fromStdString(found->get<std::string>());
            }
        }
        if (!code) {
            code = textField(body, "error");
        }
    }
    return std::make_exception_ptr(
        AuthApiException(message.value_or(leadingBytes(response.body)), response.statusCode, code));
}

std::exception_ptr storageError(const HttpResponse& response)
{
    const nlohmann::json body = parseObject(response.body);
    std::optional<QString> message;
    std::optional<QString> status;
    if (body.is_object()) {
        message = textField(body, "message");
        if (!message) {
            message = textField(body, "error");
        }
        // A status in the body takes precedence over the HTTP status, which is used only when the
        // field is absent.
        status = textField(body, "statusCode");
    }
    return std::make_exception_ptr(
        StorageApiException(message.value_or(leadingBytes(response.body)),
            status.value_or(QString::number(response.statusCode))));
}

std::optional<int64_t> contentRangeTotal(const QByteArray& header)
{
    const qsizetype slash = header.lastIndexOf('/');
    if (slash < 0) {
        return std::nullopt;
    }
    // "0-9/100" leaves "100". The limit of 18 digits keeps the number within int64_t, whose
    // largest value has 19, so the conversion cannot overflow.
    const QByteArray total = header.mid(slash + 1).trimmed();
    if (total.isEmpty() || total.size() > 18) {
        return std::nullopt;
    }
    // The "*" of an unknown total ends here, as do signs and inner spaces.
    for (const char c : total) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
    }
    return total.toLongLong();
}

} // namespace backend
} // namespace velmora
