#pragma once

#include "core/date_time.h"
#include "core/json.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace velmora {

class BackendClient;
class ResilientHttpClient;
class SupabaseClientService;

// What the remote repositories of the sync tables use of the backend client service: the client,
// its online flag and the shared transport (which may be absent). UI thread.
struct RemoteBackend {
    const BackendClient* client = nullptr;
    std::function<bool()> isOnline;
    ResilientHttpClient* sharedHttp = nullptr;

    static RemoteBackend of(SupabaseClientService& service);
    // The signed-in user's id; none without a session.
    std::optional<QString> currentUserId() const;
    // Fails with the SyncException "Device is offline" (code "OFFLINE") while offline.
    void ensureOnline() const;
};

// Column readers of the rows of the sync tables. A required column that is null or absent fails
// with FormatError naming it.
namespace remote_row_parsing {

// None for an empty value; a text is read as ISO-8601; anything else fails.
std::optional<DateTime> parseTimestampColumn(const Json& value);
DateTime requiredTimestamp(const Json& row, const char* column);
QString requiredText(const Json& row, const char* column);
int64_t requiredInteger(const Json& row, const char* column);
// The text, or `fallback` when the column is empty.
QString textOr(const Json& row, const char* column, const QString& fallback = {});
int64_t integerOr(const Json& row, const char* column, int64_t fallback);
std::optional<QString> optionalText(const Json& row, const char* column);
// A byte column as the base64 text the client wrote: the text itself, the database's "\x" hex
// text of its characters, or a list of byte values.
QString bytesToBase64(const Json& value);
// The id without a "strategy_" or "template_" prefix.
QString stripIdPrefix(const QString& id);
// The id without `prefix` when it starts with it.
QString stripPrefix(const QString& id, const char* prefix);

} // namespace remote_row_parsing

} // namespace velmora
