/*
 * Holds the parts of a refused query's error and renders them once, at construction, into the text
 * that what() returns.
 */
#include "core/errors/backend_query_error.h"

namespace velmora {

namespace {

QString orNull(const std::optional<QString>& text)
{
    return text ? *text : QStringLiteral("null");
}

} // namespace

// m_what is declared last in the class, so toString() finds the other members already filled.
BackendQueryError::BackendQueryError(QString message, std::optional<QString> code,
    std::optional<QString> details, std::optional<QString> hint, std::optional<int64_t> status)
    : m_message(std::move(message))
    , m_code(std::move(code))
    , m_details(std::move(details))
    , m_hint(std::move(hint))
    , m_status(status)
    , m_what(toString().toStdString())
{
}

QString BackendQueryError::toString() const
{
    // The multi-argument arg() fills all places in one pass, so a "%2" inside the message stays as
    // it is.
    return QStringLiteral("BackendQueryError(message: %1, code: %2, details: %3, hint: %4)")
        .arg(m_message, orNull(m_code), orNull(m_details), orNull(m_hint));
}

} // namespace velmora
