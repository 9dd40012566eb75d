#pragma once

#include "core/errors/base_exception.h"

#include <QStringList>

#include <cstdint>

namespace velmora {

class BackendQueryError;

struct NetworkExceptionOptions {
    VELMORA_ERROR_BASICS;
    std::optional<QString> operation {};
    std::optional<int64_t> statusCode {};
};

// A failure of remote work (severity error, category network, recoverable).
class NetworkException : public AppException {
public:
    using Options = NetworkExceptionOptions;
    explicit NetworkException(QString message, Options options = {});

    const std::optional<QString>& operation() const { return m_operation; }
    const std::optional<int64_t>& statusCode() const { return m_statusCode; }

protected:
    NetworkException(const char* typeName, QString message, ErrorOptions basics,
        std::optional<QString> operation, std::optional<int64_t> statusCode);
    void appendLogData(nlohmann::ordered_json& data) const override;

private:
    std::optional<QString> m_operation;
    std::optional<int64_t> m_statusCode;
};

// The ids a sync failure concerns; at most one is usually set.
struct SyncItemIds {
    std::optional<QString> strategyId {};
    std::optional<QString> templateId {};
    std::optional<QString> templateGroupId {};
    std::optional<QString> strategyGroupId {};
};

struct SyncExceptionOptions {
    VELMORA_ERROR_BASICS;
    std::optional<QString> operation {};
    std::optional<int64_t> statusCode {};
    std::optional<QString> direction {}; // "upload", "download", "bidirectional" or "unknown"
    std::optional<QString> strategyId {};
    std::optional<QString> templateId {};
    std::optional<QString> templateGroupId {};
    std::optional<QString> strategyGroupId {};
};

// A cloud-sync failure; code "OFFLINE", "INVALID_USER", "DUPLICATE_SHARE", the backend's own
// or none.
class SyncException : public NetworkException {
public:
    using Options = SyncExceptionOptions;
    explicit SyncException(QString message, Options options = {});

    const std::optional<QString>& direction() const { return m_direction; }
    const std::optional<QString>& strategyId() const { return m_ids.strategyId; }
    const std::optional<QString>& templateId() const { return m_ids.templateId; }
    const std::optional<QString>& templateGroupId() const { return m_ids.templateGroupId; }
    const std::optional<QString>& strategyGroupId() const { return m_ids.strategyGroupId; }

protected:
    SyncException(const char* typeName, QString message, ErrorOptions basics, QString operation,
        QString direction, SyncItemIds ids);
    void appendLogData(nlohmann::ordered_json& data) const override;

private:
    std::optional<QString> m_direction;
    SyncItemIds m_ids;
};

struct SyncConflictExceptionOptions {
    std::optional<ErrorCause> cause {};
    std::optional<QString> stackTrace {};
    ErrorContext context {};
    std::optional<QString> strategyId {};
    std::optional<QString> templateId {};
    std::optional<QString> templateGroupId {};
    std::optional<QString> strategyGroupId {};
    int64_t localVersion {};
    int64_t cloudVersion {};
    std::optional<QStringList> resolutionOptions {};
};

// A version-checked write found a newer cloud version (or the same version with another
// checksum): code "SYNC_CONFLICT", direction "bidirectional", operation "sync". The item's id
// goes into the field of its kind.
class SyncConflictException : public SyncException {
public:
    using Options = SyncConflictExceptionOptions;
    SyncConflictException(QString message, Options options);

    int64_t localVersion() const { return m_localVersion; }
    int64_t cloudVersion() const { return m_cloudVersion; }
    const std::optional<QStringList>& resolutionOptions() const { return m_resolutionOptions; }

protected:
    void appendLogData(nlohmann::ordered_json& data) const override;

private:
    int64_t m_localVersion;
    int64_t m_cloudVersion;
    std::optional<QStringList> m_resolutionOptions;
};

struct SyncIdentityTakenExceptionOptions {
    std::optional<ErrorCause> cause {};
    std::optional<QString> stackTrace {};
    ErrorContext context {};
};

// An upload whose id the cloud already holds under another owner: the message says so, code
// "SYNC_IDENTITY_TAKEN", direction and operation "upload"; the cause is the backend's error.
class SyncIdentityTakenException : public SyncException {
public:
    using Options = SyncIdentityTakenExceptionOptions;
    // `kind` is "strategy", "template", "strategy group" or "template group".
    explicit SyncIdentityTakenException(QString id, QString kind, Options options = {});

    // True for a primary-key clash: code "23505" and "_pkey" in the message.
    static bool isIdentityTaken(const BackendQueryError& error);

    const QString& id() const { return m_id; }
    const QString& kind() const { return m_kind; }

protected:
    void appendLogData(nlohmann::ordered_json& data) const override;

private:
    QString m_id;
    QString m_kind;
};

} // namespace velmora
