/*
 * Builds the storage exceptions and writes their fields into the log record. Each subclass goes
 * through the protected StorageException constructor, which sets the common traits, and then
 * stores its own details. appendLogData follows the same chain from the base down. fromPostgrest
 * is the path by which a backend query error becomes a SupabaseException.
 */
#include "core/errors/storage_exceptions.h"

#include "core/errors/backend_query_error.h"
#include "core/errors/internal/exception_support.h"

namespace velmora {

using internal::logValue;

namespace {

// The backend's code as a decimal integer ("23505"); nothing for codes such as "PGRST116".
std::optional<int64_t> decimalCode(const std::optional<QString>& code)
{
    if (!code || code->isEmpty()) {
        return std::nullopt;
    }
    // One leading minus is allowed; the digits are checked from the position after it.
    const qsizetype start = code->startsWith(QLatin1Char('-')) ? 1 : 0;
    // A lone "-" has no digits and is not a number.
    if (start == code->size()) {
        return std::nullopt;
    }
    // toLongLong also takes forms such as "+5", so every character is checked first. "42P01" is
    // rejected at the "P".
    for (qsizetype i = start; i < code->size(); ++i) {
        if (code->at(i) < QLatin1Char('0') || code->at(i) > QLatin1Char('9')) {
            return std::nullopt;
        }
    }
    bool ok = false;
    const qlonglong value = code->toLongLong(&ok, 10);
    // A number too large for 64 bits passes the digit check but fails the conversion, and then
    // gives nothing instead of a wrong value.
    return ok ? std::optional<int64_t>(value) : std::nullopt;
}

} // namespace

// ---- StorageException

StorageException::StorageException(QString message, Options options)
    : StorageException("StorageException", std::move(message), ErrorOptions::from(options),
        std::move(options.operation))
{
}

// Fixes severity error, category storage and not recoverable for the whole family; subclasses
// choose only name, message, basics and operation.
StorageException::StorageException(
    const char* typeName, QString message, ErrorOptions basics, std::optional<QString> operation)
    : AppException(typeName, { ErrorSeverity::error, ErrorCategory::storage, false },
        std::move(message), std::move(basics))
    , m_operation(std::move(operation))
{
}

void StorageException::appendLogData(Json& data) const
{
    AppException::appendLogData(data);
    data["operation"] = logValue(m_operation);
}

// ---- DataIntegrityException

DataIntegrityException::DataIntegrityException(QString message, Options options)
    : StorageException("DataIntegrityException", std::move(message),
        ErrorOptions::from(options).withDefaultCode("INTEGRITY_VALIDATION_FAILED"),
        std::move(options.operation))
    , m_integrityCheck(std::move(options.integrityCheck))
    , m_expectedHash(std::move(options.expectedHash))
    , m_actualHash(std::move(options.actualHash))
{
}

// Absent hashes are logged as null, so the keys are there even when no hash was compared.
void DataIntegrityException::appendLogData(Json& data) const
{
    StorageException::appendLogData(data);
    data["integrity_check"] = logValue(m_integrityCheck);
    data["expected_hash"] = logValue(m_expectedHash);
    data["actual_hash"] = logValue(m_actualHash);
}

// ---- MigrationException

MigrationException::MigrationException(QString message, Options options)
    : StorageException("MigrationException", std::move(message), ErrorOptions::from(options),
        std::move(options.operation))
    , m_fromVersion(options.fromVersion)
    , m_toVersion(options.toVersion)
    , m_migrationStep(std::move(options.migrationStep))
{
}

// The versions are optional: a migration that fails before its versions are known can leave them
// out and logs null for them.
void MigrationException::appendLogData(Json& data) const
{
    StorageException::appendLogData(data);
    data["from_version"] = logValue(m_fromVersion);
    data["to_version"] = logValue(m_toVersion);
    data["migration_step"] = logValue(m_migrationStep);
}

// ---- SupabaseException

SupabaseException::SupabaseException(QString message, Options options)
    : StorageException("SupabaseException", std::move(message), ErrorOptions::from(options),
        std::move(options.operation))
    , m_pgCode(std::move(options.pgCode))
    , m_hint(std::move(options.hint))
    , m_statusCode(options.statusCode)
{
}

SupabaseException SupabaseException::fromPostgrest(
    const BackendQueryError& error, QString operation)
{
    // The backend code is used three times: as the exception's code, as the exact text in pgCode
    // and as a number in statusCode. "23505" gives 23505, "08006" gives 8006 without its zero, and
    // "PGRST116" gives no number, so pgCode is the one to compare.
    return SupabaseException(error.message(),
        { .code = error.code(),
            .cause = ErrorCause::of(error),
            .operation = std::move(operation),
            .pgCode = error.code(),
            .hint = error.hint(),
            .statusCode = decimalCode(error.code()) });
}

// "status_code" is null whenever the code is not a plain integer, while "pg_code" still holds the
// text.
void SupabaseException::appendLogData(Json& data) const
{
    StorageException::appendLogData(data);
    data["pg_code"] = logValue(m_pgCode);
    data["hint"] = logValue(m_hint);
    data["status_code"] = logValue(m_statusCode);
}

} // namespace velmora
