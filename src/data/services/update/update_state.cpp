/*
 * Keeps the self-update record in one JSON file and converts it in both directions. Absent fields
 * are written as null, and the reader takes null and a missing key alike. Content that breaks the
 * expected shape yields the empty record instead of an error. The store runs read, change and
 * write under one lock and swaps the new file in by rename, so a reader finds the old content or
 * the new, not a mixture.
 */
#include "data/services/update/update_state.h"

#include "core/platform_errors.h"
#include "core/utf8.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>
#include <unistd.h>

#include <stdexcept>

namespace velmora {

namespace {

Json nullable(const std::optional<QString>& text)
{
    return text ? toJson(*text) : Json();
}

QString shown(const std::optional<QString>& text)
{
    return text ? *text : QStringLiteral("null");
}

// None for a missing key as well as for null, so files written before a field existed still load.
std::optional<QString> optionalText(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    return readString(*it, key);
}

// The FormatError thrown here ends in readUpdateStateRecord's catch, so one missing required text
// discards the whole record, not just its own section.
QString requiredText(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        throw FormatError(QStringLiteral("missing ") + QString::fromLatin1(key));
    return readString(*it, key);
}

// The result points into `object`, which must outlive it. Null means absent; a value of another
// kind, such as a string, throws.
const Json* nestedObject(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    if (!it->is_object())
        throw FormatError(QString::fromLatin1(key) + QStringLiteral(" is not an object"));
    return &*it;
}

} // namespace

QString StagedUpdate::toString() const
{
    return QStringLiteral(
        "StagedUpdate(version: %1, path: %2, sha256: %3, size: %4, notesMarkdown: %5)")
        .arg(version, path, sha256)
        .arg(size)
        .arg(shown(notesMarkdown));
}

QString PendingApply::toString() const
{
    // All three texts go into one arg() call, which substitutes in a single pass, so a "%3" inside
    // `from` stays as it is.
    return QStringLiteral("PendingApply(from: %1, to: %2, notesMarkdown: %3)")
        .arg(from, to, shown(notesMarkdown));
}

QString WhatsNew::toString() const
{
    return QStringLiteral("WhatsNew(version: %1, notesMarkdown: %2)")
        .arg(version, shown(notesMarkdown));
}

// The key names must match those in readUpdateStateRecord. A renamed optional key would read back
// as none without any error, and a renamed required one would empty the record.
Json UpdateStateRecord::toJson() const
{
    Json json = Json::object();
    json["lastAcceptedGeneratedAt"] = nullable(lastAcceptedGeneratedAt);
    json["minimumSupportedVersion"] = nullable(minimumSupportedVersion);
    if (staged) {
        Json s = Json::object();
        // Qualified because the member toJson() hides the free function of the same name.
        s["version"] = velmora::toJson(staged->version);
        s["path"] = velmora::toJson(staged->path);
        s["sha256"] = velmora::toJson(staged->sha256);
        s["size"] = staged->size;
        s["notesMarkdown"] = nullable(staged->notesMarkdown);
        json["staged"] = std::move(s);
    } else {
        json["staged"] = nullptr;
    }
    if (pendingApply) {
        Json p = Json::object();
        p["from"] = velmora::toJson(pendingApply->from);
        p["to"] = velmora::toJson(pendingApply->to);
        p["notesMarkdown"] = nullable(pendingApply->notesMarkdown);
        json["pendingApply"] = std::move(p);
    } else {
        json["pendingApply"] = nullptr;
    }
    if (whatsNew) {
        Json w = Json::object();
        w["version"] = velmora::toJson(whatsNew->version);
        w["notesMarkdown"] = nullable(whatsNew->notesMarkdown);
        json["whatsNew"] = std::move(w);
    } else {
        json["whatsNew"] = nullptr;
    }
    json["dismissedVersion"] = nullable(dismissedVersion);
    json["lastCheckAtMs"] = lastCheckAtMs ? Json(*lastCheckAtMs) : Json();
    json["betaChannel"] = betaChannel;
    return json;
}

QString UpdateStateRecord::toString() const
{
    return QStringLiteral("UpdateStateRecord(lastAcceptedGeneratedAt: %1, minimumSupportedVersion: "
                          "%2, staged: %3, pendingApply: %4, whatsNew: %5, dismissedVersion: %6, "
                          "lastCheckAtMs: %7, betaChannel: %8)")
        .arg(shown(lastAcceptedGeneratedAt), shown(minimumSupportedVersion),
            staged ? staged->toString() : QStringLiteral("null"),
            pendingApply ? pendingApply->toString() : QStringLiteral("null"),
            whatsNew ? whatsNew->toString() : QStringLiteral("null"), shown(dismissedVersion),
            lastCheckAtMs ? QString::number(*lastCheckAtMs) : QStringLiteral("null"),
            betaChannel ? QStringLiteral("true") : QStringLiteral("false"));
}

// Parsing is all or nothing: a `staged` object without its sha256 also loses
// lastAcceptedGeneratedAt and betaChannel, even when those are well formed.
UpdateStateRecord readUpdateStateRecord(const QByteArray& bytes)
{
    try {
        const Json json = parseJson(utf8String(decodeUtf8Strict(QByteArrayView(bytes))));
        // Valid JSON of another kind, such as a list, counts as unreadable too.
        if (!json.is_object())
            return {};
        UpdateStateRecord record;
        record.lastAcceptedGeneratedAt = optionalText(json, "lastAcceptedGeneratedAt");
        record.minimumSupportedVersion = optionalText(json, "minimumSupportedVersion");
        if (const Json* s = nestedObject(json, "staged")) {
            StagedUpdate staged;
            staged.version = requiredText(*s, "version");
            staged.path = requiredText(*s, "path");
            staged.sha256 = requiredText(*s, "sha256");
            const auto size = s->find("size");
            // Checked by hand because size has no "none" state: a missing, null or quoted size
            // must not pass as the default 0.
            if (size == s->end() || !size->is_number())
                throw FormatError(QStringLiteral("missing size"));
            staged.size = readInt(*size, "size");
            staged.notesMarkdown = optionalText(*s, "notesMarkdown");
            record.staged = std::move(staged);
        }
        if (const Json* p = nestedObject(json, "pendingApply"))
            record.pendingApply = PendingApply { requiredText(*p, "from"), requiredText(*p, "to"),
                optionalText(*p, "notesMarkdown") };
        if (const Json* w = nestedObject(json, "whatsNew"))
            record.whatsNew
                = WhatsNew { requiredText(*w, "version"), optionalText(*w, "notesMarkdown") };
        record.dismissedVersion = optionalText(json, "dismissedVersion");
        if (const auto last = json.find("lastCheckAtMs"); last != json.end() && !last->is_null()) {
            if (!last->is_number())
                throw FormatError(QStringLiteral("lastCheckAtMs"));
            record.lastCheckAtMs = readInt(*last, "lastCheckAtMs");
        }
        // A null or missing value keeps the default false.
        if (const auto beta = json.find("betaChannel"); beta != json.end() && !beta->is_null())
            record.betaChannel = readBool(*beta, "betaChannel");
        return record;
    } catch (...) {
        return {};
    }
}

UpdateStateStore::UpdateStateStore(std::optional<QString> folder)
    : m_folder(std::move(folder))
{
}

QString UpdateStateStore::filePath() const
{
    // With the folder "/data/u" the result is "/data/u/state.json". Without one the platform's
    // location is asked again on each call.
    const QString folder
        = m_folder.value_or(QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                                .filePath(QStringLiteral("updates")));
    return QDir(folder).filePath(QStringLiteral("state.json"));
}

// Takes no lock itself; load() and update() hold m_lock around it. A file that is missing, as on
// the first start, or cannot be opened gives the empty record.
UpdateStateRecord UpdateStateStore::read() const
{
    QFile file(filePath());
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return {};
    return readUpdateStateRecord(file.readAll());
}

Task<UpdateStateRecord> UpdateStateStore::load()
{
    // The guard lives until the coroutine ends, so a load waits for an update in progress and sees
    // its result.
    const AsyncMutex::Guard guard = co_await m_lock.lock();
    co_return read();
}

Task<UpdateStateRecord> UpdateStateStore::update(
    std::function<UpdateStateRecord(UpdateStateRecord)> change)
{
    // Held from the read to the rename. Otherwise two updates could start from the same record,
    // and the later write would drop the earlier change.
    const AsyncMutex::Guard guard = co_await m_lock.lock();
    // `change` runs before the disk is touched, so if it throws, the stored file is unchanged and
    // the guard releases the lock.
    UpdateStateRecord next = change(read());
    const QString path = filePath();
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw std::runtime_error("cannot create " + folder.toStdString());
    // Placed beside the target because rename() cannot cross file systems.
    const QString temporary = path + QStringLiteral(".tmp");
    {
        QFile out(temporary);
        const std::string bytes = dumpJson(next.toJson());
        // A short write counts as a failure, hence the comparison with the full size. The flush
        // moves Qt's own buffer to the system, without which the fsync below would miss those
        // bytes.
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || out.write(bytes.data(), static_cast<qint64>(bytes.size()))
                != static_cast<qint64>(bytes.size())
            || !out.flush()) {
            // Taken before close(), which clears the error text.
            const std::string why = out.errorString().toStdString();
            out.close();
            QFile::remove(temporary);
            throw std::runtime_error("cannot write " + temporary.toStdString() + ": " + why);
        }
        ::fsync(out.handle());
        out.close();
    }
    // The POSIX call replaces an existing file in one step, whereas QFile::rename refuses when the
    // target exists.
    if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData())
        != 0) {
        QFile::remove(temporary);
        throw std::runtime_error("cannot rename " + temporary.toStdString());
    }
    co_return next;
}

} // namespace velmora
