#pragma once

#include <QString>

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

namespace velmora {

// The error of a refused backend query: the database answered with its error object
// {code, message, details, hint}. The backend client throws it; SupabaseException and
// SyncIdentityTakenException read it. what() is the UTF-8 of toString().
class BackendQueryError : public std::exception {
public:
    explicit BackendQueryError(QString message, std::optional<QString> code = {},
        std::optional<QString> details = {}, std::optional<QString> hint = {},
        std::optional<int64_t> status = {});

    const char* what() const noexcept override { return m_what.c_str(); }
    const QString& message() const { return m_message; }
    // The database's SQLSTATE ("23505") or the gateway's own code ("PGRST116").
    const std::optional<QString>& code() const { return m_code; }
    const std::optional<QString>& details() const { return m_details; }
    const std::optional<QString>& hint() const { return m_hint; }
    // The HTTP status of the answer that carried the error, when it came from one.
    const std::optional<int64_t>& status() const { return m_status; }

    // "BackendQueryError(message: <message>, code: <code>, details: <details>, hint: <hint>)",
    // with "null" for an absent part.
    QString toString() const;

private:
    QString m_message;
    std::optional<QString> m_code;
    std::optional<QString> m_details;
    std::optional<QString> m_hint;
    std::optional<int64_t> m_status;
    std::string m_what;
};

} // namespace velmora
