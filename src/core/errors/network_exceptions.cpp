/*
 * Builds the exceptions for remote work and cloud sync and writes their fields into the log
 * record. Each public constructor splits its options into the basics for AppException and the
 * fields of its own class, and passes its type name up through the protected constructors.
 * appendLogData runs up the same chain, base class first, so a record grows from general to
 * specific keys.
 */
#include "core/errors/network_exceptions.h"

#include "core/errors/backend_query_error.h"
#include "core/errors/internal/exception_support.h"

namespace velmora {

using internal::logValue;
using internal::withFixedCode;

NetworkException::NetworkException(QString message, Options options)
    : NetworkException("NetworkException", std::move(message), ErrorOptions::from(options),
        std::move(options.operation), options.statusCode)
{
}

// The one place that sets the traits, so the sync exceptions are also error, network and
// recoverable.
NetworkException::NetworkException(const char* typeName, QString message, ErrorOptions basics,
    std::optional<QString> operation, std::optional<int64_t> statusCode)
    : AppException(typeName, { ErrorSeverity::error, ErrorCategory::network, true },
        std::move(message), std::move(basics))
    , m_operation(std::move(operation))
    , m_statusCode(statusCode)
{
}

// An override must call its direct base first, or the keys of the classes above it are missing
// from the record.
void NetworkException::appendLogData(Json& data) const
{
    AppException::appendLogData(data);
    data["operation"] = logValue(m_operation);
    data["status_code"] = logValue(m_statusCode);
}

// The four ids share one type and are filled by position, so their order must follow SyncItemIds;
// a swap would still compile.
SyncException::SyncException(QString message, Options options)
    : NetworkException("SyncException", std::move(message), ErrorOptions::from(options),
        std::move(options.operation), options.statusCode)
    , m_direction(std::move(options.direction))
    , m_ids { std::move(options.strategyId), std::move(options.templateId),
        std::move(options.templateGroupId), std::move(options.strategyGroupId) }
{
}

// For subclasses with a fixed operation and direction. They have no status code, so "status_code"
// is logged as null.
SyncException::SyncException(const char* typeName, QString message, ErrorOptions basics,
    QString operation, QString direction, SyncItemIds ids)
    : NetworkException(
        typeName, std::move(message), std::move(basics), std::move(operation), std::nullopt)
    , m_direction(std::move(direction))
    , m_ids(std::move(ids))
{
}

void SyncException::appendLogData(Json& data) const
{
    NetworkException::appendLogData(data);
    data["direction"] = logValue(m_direction);
    data["strategy_id"] = logValue(m_ids.strategyId);
    data["template_id"] = logValue(m_ids.templateId);
    data["template_group_id"] = logValue(m_ids.templateGroupId);
    data["strategy_group_id"] = logValue(m_ids.strategyGroupId);
}

SyncConflictException::SyncConflictException(QString message, Options options)
    : SyncException("SyncConflictException", std::move(message),
        withFixedCode(options, "SYNC_CONFLICT"), QStringLiteral("sync"),
        QStringLiteral("bidirectional"),
        { options.strategyId, options.templateId, options.templateGroupId,
            options.strategyGroupId })
    , m_localVersion(options.localVersion)
    , m_cloudVersion(options.cloudVersion)
    , m_resolutionOptions(std::move(options.resolutionOptions))
{
}

// Both versions are plain numbers and always present. Absent resolution options give null, an
// empty list gives an empty array.
void SyncConflictException::appendLogData(Json& data) const
{
    SyncException::appendLogData(data);
    data["local_version"] = m_localVersion;
    data["cloud_version"] = m_cloudVersion;
    data["resolution_options"] = logValue(m_resolutionOptions);
}

// The base is initialised before the members, so `id` and `kind` are still intact when the message
// is built: kind "strategy" and id "a1" give "The cloud already holds strategy a1 under another
// owner". The four item ids stay empty; the id is logged as "taken_id".
SyncIdentityTakenException::SyncIdentityTakenException(QString id, QString kind, Options options)
    : SyncException("SyncIdentityTakenException",
        QStringLiteral("The cloud already holds %1 %2 under another owner").arg(kind, id),
        withFixedCode(options, "SYNC_IDENTITY_TAKEN"), QStringLiteral("upload"),
        QStringLiteral("upload"), {})
    , m_id(std::move(id))
    , m_kind(std::move(kind))
{
}

bool SyncIdentityTakenException::isIdentityTaken(const BackendQueryError& error)
{
    // 23505 is PostgreSQL's code for a violation of any unique constraint. The name part narrows
    // it to primary keys, which PostgreSQL names with "_pkey" by default: "items_pkey" matches,
    // "items_name_key" does not.
    return error.code() == QStringLiteral("23505")
        && error.message().contains(QLatin1String("_pkey"));
}

void SyncIdentityTakenException::appendLogData(Json& data) const
{
    SyncException::appendLogData(data);
    data["taken_id"] = velmora::toJson(m_id);
    data["kind"] = velmora::toJson(m_kind);
}

} // namespace velmora
