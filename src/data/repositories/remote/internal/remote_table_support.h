#pragma once

// The pieces the four repositories of the sync tables share: the sync filter of a delta read,
// the payload columns of a write, and the mapping of failures to what their callers see.

#include "data/models/sync_remote_models.h"
#include "data/network/executor/repository_runner.h"

#include "core/date_time.h"
#include "core/errors/network_exceptions.h"
#include "core/json.h"

#include <QString>

#include <exception>
#include <optional>
#include <utility>
#include <vector>

namespace velmora {
class BackendClient;
class RestQuery;
} // namespace velmora

namespace velmora::remote_table {

// Which id field of a sync failure names the record.
enum class IdKind { strategy, templateItem, strategyGroup, templateGroup };

SyncItemIds idsOf(IdKind kind, const std::optional<QString>& id);

// The filter of a delta read: rows updated after `since`, deleted ones included; without it,
// rows never deleted or deleted within the last 30 days.
struct RowFilter {
    std::optional<QString> since; // UTC ISO-8601
    QString deletedCutoff; // UTC ISO-8601, when `since` is absent

    static RowFilter forSync(const std::optional<DateTime>& since);
    void applyTo(RestQuery& query) const;
    // The same filter as REST query parameters.
    std::vector<std::pair<QString, QString>> restParameters() const;
};

QString utcText(const DateTime& time);
// An id the table stores as the caller gives it.
QString asGiven(const QString& id);
// Null for the empty text.
Json nullableText(const QString& text);
// encrypted_data, data_nonce, encryption_algorithm, encryption_version.
Json payloadColumns(const EncryptedRowFields& record);
// The same columns added to `columns` (an object), where the payload is copied once.
void addPayloadColumns(Json& columns, const EncryptedRowFields& record);
// The soft-delete columns: deleted now by `deviceId`.
Json deletionMark(const QString& deviceId);
// deleted_at and deleted_by_device cleared.
Json clearedDeletion();
// The backend refused the request (as opposed to a transport or other failure).
bool isBackendRefusal(std::exception_ptr failure);

// A SyncException wrapping `cause`.
SyncException wrapped(const QString& message, const char* direction, const SyncItemIds& ids,
    std::exception_ptr cause);

// How a read's failure reaches the caller: backend refusals as SupabaseException with
// `operation`, a SyncException unchanged when `passSync`, anything else wrapped as `message`.
[[noreturn]] void rethrowRead(std::exception_ptr failure, const char* operation,
    const QString& message, const SyncItemIds& ids, bool passSync);
// The same for a write; `passSync` lets conflicts and identity clashes through unchanged.
[[noreturn]] void rethrowWrite(std::exception_ptr failure, const char* operation,
    const QString& message, const SyncItemIds& ids, bool passSync);

// A restore or permanent delete through the backend's procedure; a backend that refuses the
// call (one without the procedure) gets the same change as a table write instead. Transport
// failures of the call are not retried that way.
struct ProcedureWrite {
    QString table;
    QString procedure;
    const char* idParameter; // "p_strategy_id", "p_template_id"
    bool removeRow; // permanent delete; else the deletion mark is cleared
    QString label; // of the table write
    const char* operation; // of a backend refusal
    QString message; // of any other failure
    SyncItemIds ids;
};
Task<void> procedureOrTable(const BackendClient* client, const RepositoryRunner* runner,
    std::string bareId, ProcedureWrite write);

} // namespace velmora::remote_table
