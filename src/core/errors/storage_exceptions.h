#pragma once

#include "core/errors/base_exception.h"

#include <cstdint>

namespace velmora {

class BackendQueryError;

struct StorageExceptionOptions {
    VELMORA_ERROR_BASICS;
    std::optional<QString> operation {};
};

// Failures of local storage and of the remote tables (severity error, category storage, not
// recoverable). Codes of the "_FAILED" kind wrap the caught error as their cause.
class StorageException : public AppException {
public:
    using Options = StorageExceptionOptions;
    explicit StorageException(QString message, Options options = {});

    const std::optional<QString>& operation() const { return m_operation; }

protected:
    StorageException(const char* typeName, QString message, ErrorOptions basics,
        std::optional<QString> operation);
    void appendLogData(nlohmann::ordered_json& data) const override;

private:
    std::optional<QString> m_operation;
};

struct DataIntegrityExceptionOptions {
    VELMORA_ERROR_BASICS;
    std::optional<QString> operation {};
    std::optional<QString> integrityCheck {};
    std::optional<QString> expectedHash {};
    std::optional<QString> actualHash {};
};

// The integrity check of the local data failed; code "INTEGRITY_VALIDATION_FAILED" unless the
// thrower gives another.
class DataIntegrityException : public StorageException {
public:
    using Options = DataIntegrityExceptionOptions;
    explicit DataIntegrityException(QString message, Options options = {});

    const std::optional<QString>& integrityCheck() const { return m_integrityCheck; }
    const std::optional<QString>& expectedHash() const { return m_expectedHash; }
    const std::optional<QString>& actualHash() const { return m_actualHash; }

protected:
    void appendLogData(nlohmann::ordered_json& data) const override;

private:
    std::optional<QString> m_integrityCheck;
    std::optional<QString> m_expectedHash;
    std::optional<QString> m_actualHash;
};

struct MigrationExceptionOptions {
    VELMORA_ERROR_BASICS;
    std::optional<QString> operation {};
    std::optional<int64_t> fromVersion {};
    std::optional<int64_t> toVersion {};
    std::optional<QString> migrationStep {};
};

// A schema migration, its validation, its backup or its rollback failed.
class MigrationException : public StorageException {
public:
    using Options = MigrationExceptionOptions;
    explicit MigrationException(QString message, Options options = {});

    const std::optional<int64_t>& fromVersion() const { return m_fromVersion; }
    const std::optional<int64_t>& toVersion() const { return m_toVersion; }
    const std::optional<QString>& migrationStep() const { return m_migrationStep; }

protected:
    void appendLogData(nlohmann::ordered_json& data) const override;

private:
    std::optional<int64_t> m_fromVersion;
    std::optional<int64_t> m_toVersion;
    std::optional<QString> m_migrationStep;
};

struct SupabaseExceptionOptions {
    VELMORA_ERROR_BASICS;
    std::optional<QString> operation {};
    std::optional<QString> pgCode {};
    std::optional<QString> hint {};
    std::optional<int64_t> statusCode {};
};

// A backend query refused by the database; `code` is the backend's own code.
class SupabaseException : public StorageException {
public:
    using Options = SupabaseExceptionOptions;
    explicit SupabaseException(QString message, Options options = {});

    // message, code, pgCode and hint from the error, statusCode when the code is a decimal
    // integer, the given operation label, and the error as the cause. Call it inside the catch
    // block of `error` to keep the error itself in the cause.
    static SupabaseException fromPostgrest(const BackendQueryError& error, QString operation);

    const std::optional<QString>& pgCode() const { return m_pgCode; }
    const std::optional<QString>& hint() const { return m_hint; }
    const std::optional<int64_t>& statusCode() const { return m_statusCode; }

protected:
    void appendLogData(nlohmann::ordered_json& data) const override;

private:
    std::optional<QString> m_pgCode;
    std::optional<QString> m_hint;
    std::optional<int64_t> m_statusCode;
};

} // namespace velmora
