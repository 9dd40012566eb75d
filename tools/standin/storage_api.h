#pragma once

#include "standin/caller.h"
#include "standin/http_server.h"

#include <string>

namespace velmora::standin {

class PgConnection;

// The object store under /storage/v1: objects live in the database (storage.objects), never at a
// path built from the request, and every statement runs under the caller's row rules.
class StorageApi {
public:
    explicit StorageApi(PgConnection& connection)
        : m_db(connection)
    {
    }

    // path is the part after "/storage/v1".
    HttpResponse handle(const HttpRequest& request, const QByteArray& path, const Caller& caller,
        long long clockOffsetMs);

private:
    PgConnection& m_db;
};

// Whether an object name is taken: no empty, "." or ".." segment, no leading "/", backslash,
// control character or invalid UTF-8, at most 1024 bytes.
bool validObjectName(const QByteArray& name);

} // namespace velmora::standin
