/*
 * Answers object store requests out of two database tables, storage.buckets and storage.objects.
 * One handler cuts the path into bucket and object name, looks the bucket up, and then takes one
 * of three branches: bulk delete, read, or store. Each statement goes through execAs with a
 * session made from the caller's role, claims and the clock offset, so the database's row rules
 * decide what is visible or writable; a public read swaps in an anonymous session. Refusals and
 * database errors leave in one JSON shape, and nothing is remembered between requests.
 */
#include "standin/storage_api.h"

#include "standin/multipart.h"
#include "standin/outside_json.h"
#include "standin/pg.h"
#include "standin/rest_sql.h"

#include <QString>
#include <nlohmann/json.hpp>

namespace velmora::standin {

namespace {

using Json = nlohmann::ordered_json;

// The status goes out twice: as the HTTP status and as text in the body, so a 404 carries
// "statusCode": "404" as a string, not a number.
HttpResponse storageError(int status, const char* error, const std::string& message)
{
    const Json body
        = { { "statusCode", std::to_string(status) }, { "error", error }, { "message", message } };
    return HttpResponse::json(status, QByteArray::fromStdString(body.dump()));
}

// Database text never reaches the client; only the SQLSTATE picks the answer. 23505 is a unique
// violation, here a name already stored in the bucket, and 42501 is insufficient privilege, which
// PostgreSQL also raises when a new row fails a row-level security check. Any other state becomes
// a plain 500.
HttpResponse databaseFailure(const PgError& e)
{
    if (e.sqlState == "23505") {
        return storageError(409, "Duplicate", "The resource already exists");
    }
    if (e.sqlState == "42501") {
        return storageError(403, "Unauthorized", "new row violates row-level security policy");
    }
    return storageError(500, "internal", "Internal failure");
}

} // namespace

// The limit counts UTF-8 bytes, not characters. Dots are refused only as a whole segment: "a/../b"
// fails, "a..b" passes, and "a//b" fails because the split yields an empty segment.
bool validObjectName(const QByteArray& name)
{
    if (name.isEmpty() || name.size() > 1024 || name.startsWith('/') || name.endsWith('/')) {
        return false;
    }
    for (const char c : name) {
        // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would pass for a control
        // character; the cast keeps non-ASCII names acceptable.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f || c == '\\') {
            return false;
        }
    }
    for (const QByteArray& segment : name.split('/')) {
        if (segment.isEmpty() || segment == "." || segment == "..") {
            return false;
        }
    }
    // Invalid UTF-8 does not survive the round trip.
    return QString::fromUtf8(name).toUtf8() == name;
}

HttpResponse StorageApi::handle(const HttpRequest& request, const QByteArray& path,
    const Caller& caller, long long clockOffsetMs)
{
    // The role and claims given here are what the row rules and auth.uid() work from, so a
    // statement run with another session gets other rights.
    const PgSession session { caller.role, caller.claimsJson, clockOffsetMs };
    const QByteArray& method = request.method;
    if (!path.startsWith("/object/")) {
        return storageError(404, "not_found", "Route not found");
    }
    // Skips the 8 characters of "/object/". For GET "/object/public/avatars/a/b.png" the rest
    // becomes "avatars/a/b.png" once "public/" is cut, giving bucket "avatars" and name "a/b.png".
    QByteArray rest = path.mid(8);
    // None marks the methods that don't read. A GET or HEAD without either prefix counts as
    // Authenticated, so leaving the prefix out never gives public access. The prefixes are cut
    // only for reads; a POST to "public/x" means a bucket called "public".
    enum class Read { None, Public, Authenticated } read = Read::None;
    if (method == "GET" || method == "HEAD") {
        read = Read::Authenticated;
        if (rest.startsWith("public/")) {
            read = Read::Public;
            rest = rest.mid(7);
        } else if (rest.startsWith("authenticated/")) {
            rest = rest.mid(14);
        }
    }
    // Only the first slash separates; later ones belong to the object name. Without a slash the
    // name is empty, which only the bulk delete accepts.
    const qsizetype slash = rest.indexOf('/');
    const std::string bucket = (slash < 0 ? rest : rest.left(slash)).toStdString();
    const QByteArray name = slash < 0 ? QByteArray() : rest.mid(slash + 1);

    // This runs as the caller even for a public read, so a bucket that row rules hide from the
    // caller gives the same 404 as one that does not exist.
    const PgResult found = m_db.execAs(
        session, "SELECT public, file_size_limit FROM storage.buckets WHERE id = $1", { bucket });
    if (!found.ok()) {
        return databaseFailure(found.error());
    }
    if (found.rows() == 0) {
        return storageError(404, "Bucket not found", "Bucket not found");
    }
    // Results arrive as text, where PostgreSQL writes a true boolean as "t".
    const bool publicBucket = found.value(0, 0) == "t";
    const long long sizeLimit = std::stoll(found.value(0, 1));

    // Has to come before the name check, because a bulk delete names only the bucket in its path.
    // A DELETE that does carry an object name falls through to the 405 below.
    if (method == "DELETE" && name.isEmpty()) {
        if (!caller.signedIn()) {
            return storageError(403, "Unauthorized", "A session is needed");
        }
        const Json body = parseOutsideJson(request.body.toStdString());
        if (!body.is_object() || !body.contains("prefixes") || !body["prefixes"].is_array()) {
            return storageError(400, "InvalidRequest", "body must have a prefixes array");
        }
        // All names are checked before the statement runs, so one bad name refuses the whole batch
        // and nothing is deleted.
        std::vector<std::string> names;
        for (const auto& p : body["prefixes"]) {
            if (!p.is_string()
                || !validObjectName(QByteArray::fromStdString(p.get<std::string>()))) {
                return storageError(400, "InvalidKey", "Invalid key");
            }
            names.push_back(p.get<std::string>());
        }
        // Despite the key "prefixes", names are matched whole: "a" does not remove "a/b.png". The
        // answer lists only rows really deleted, so names that are absent or barred by row rules
        // are simply missing from it. json_agg over no rows is null, hence the coalesce to an
        // empty array.
        const PgResult r = m_db.execAs(session,
            "WITH d AS (DELETE FROM storage.objects WHERE bucket_id = $1 AND name = "
            "ANY($2::text[]) "
            "RETURNING *) SELECT coalesce(json_agg(json_build_object('name', name, 'bucket_id', "
            "bucket_id, 'id', id, 'owner', owner, 'created_at', created_at, 'updated_at', "
            "updated_at, 'metadata', json_build_object('size', size, 'mimetype', content_type)))"
            ", '[]')::text FROM d",
            { bucket, arrayLiteral(names) });
        if (!r.ok()) {
            return databaseFailure(r.error());
        }
        return HttpResponse::json(200, QByteArray::fromStdString(r.value(0, 0)));
    }
    if (!validObjectName(name)) {
        return storageError(400, "InvalidKey", "Invalid key"); // the name may not even be text
    }

    if (read != Read::None) {
        if (read == Read::Public && !publicBucket) {
            return storageError(400, "InvalidRequest", "The bucket is not public");
        }
        if (read == Read::Authenticated && !caller.signedIn()) {
            return storageError(400, "InvalidJWT", "A session is needed");
        }
        // Public reads run without the caller's claims: what they give is the same for all.
        const PgSession as
            = read == Read::Public ? PgSession { "anon", "{}", clockOffsetMs } : session;
        // Hex carries the binary data through a text result, two digits per byte; fromHex below
        // turns it back.
        const PgResult r = m_db.execAs(as,
            "SELECT content_type, encode(data, 'hex') FROM storage.objects "
            "WHERE bucket_id = $1 AND name = $2",
            { bucket, name.toStdString() });
        if (!r.ok()) {
            return databaseFailure(r.error());
        }
        if (r.rows() == 0) {
            return storageError(404, "not_found", "Object not found");
        }
        HttpResponse response;
        response.status = 200;
        response.body = QByteArray::fromHex(QByteArray::fromStdString(r.value(0, 1)));
        response.setHeader("Content-Type", QByteArray::fromStdString(r.value(0, 0)));
        response.setHeader("Cache-Control", "max-age=3600");
        return response;
    }

    if (method != "POST" && method != "PUT") {
        return storageError(405, "InvalidRequest", "Method not allowed");
    }
    if (!caller.signedIn()) {
        return storageError(403, "Unauthorized", "new row violates row-level security policy");
    }
    // A form upload carries the object as its file part; the framing is not the object's.
    QByteArray type = request.header("content-type");
    QByteArray bytes = request.body;
    if (isFormData(type)) {
        std::optional<FormFile> file = formFile(type, request.body);
        if (!file) {
            return storageError(400, "InvalidRequest", "The form holds no file");
        }
        bytes = std::move(file->bytes);
        type = std::move(file->contentType);
    }
    // Measured after the form framing is removed, so only the object's own bytes count. An object
    // of exactly the limit is accepted.
    if (bytes.size() > sizeLimit) {
        return storageError(
            413, "Payload too large", "The object exceeded the maximum allowed size");
    }
    // PUT replaces an existing object; POST does so only with "x-upsert: true", in any letter
    // case. Otherwise a taken name violates the unique constraint and ends as a 409 through
    // databaseFailure.
    const bool upsert = method == "PUT" || request.header("x-upsert").toLower() == "true";
    if (type.isEmpty() || type.size() > 255) {
        type = "application/octet-stream";
    }
    std::string sql
        = "INSERT INTO storage.objects AS o (bucket_id, name, owner, content_type, data) "
          "VALUES ($1, $2, auth.uid(), $3, decode($4, 'hex'))";
    // The owner and id are not in the SET list, so a replaced object keeps both from its first
    // upload.
    if (upsert) {
        sql += " ON CONFLICT ON CONSTRAINT objects_bucket_name_key DO UPDATE SET content_type = "
               "EXCLUDED.content_type, data = EXCLUDED.data, updated_at = now()";
    }
    // RETURNING must follow the optional ON CONFLICT clause, so it is appended last.
    sql += " RETURNING id::text";
    const PgResult r = m_db.execAs(session, sql,
        { bucket, name.toStdString(), type.toStdString(), bytes.toHex().toStdString() });
    if (!r.ok()) {
        return databaseFailure(r.error());
    }
    const Json body = { { "Key", bucket + "/" + name.toStdString() }, { "Id", r.value(0, 0) } };
    return HttpResponse::json(200, QByteArray::fromStdString(body.dump()));
}

} // namespace velmora::standin
