/*
 * Keeps texts by key in one JSON file, sealed when a keyring supplies the key and plain otherwise.
 * Each read or change of entries first awaits resolveKey, which settles m_key, and then takes the
 * whole file in through load; a change goes back whole through store. Entries are not cached
 * between calls, so the file is the only place they live.
 */
#include "platform/file_secure_storage.h"

#include "core/errors/app_exception.h"
#include "core/ids.h"
#include "platform/file_key_store.h"
#include "platform/internal/sealed_file.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <nlohmann/json.hpp>

#include <sys/stat.h>

namespace velmora {

namespace {
SecureStorageException failure(const QString& message)
{
    return SecureStorageException(message, { .code = QStringLiteral("SECURE_STORAGE_FAILED") });
}

// The bytes of `path`; empty when it does not exist.
QByteArray readFile(const QString& path)
{
    // A missing file and an empty one both come back as empty bytes, which load takes as no
    // entries.
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        throw failure(QStringLiteral("Secure storage file cannot be read: ") + file.errorString());
    return file.readAll();
}

// Gives nothing unless the bytes are an object whose values are all strings: {"a":"1"} gives one
// entry, {"a":1} gives nullopt, and {} gives an empty map, which is a valid result. Parsing runs
// with exceptions off, so damaged text shows up as a discarded value.
std::optional<std::map<QString, QString>> parseEntries(const QByteArray& bytes)
{
    const nlohmann::json parsed = nlohmann::json::parse(
        bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return std::nullopt;
    std::map<QString, QString> entries;
    for (const auto& [key, value] : parsed.items()) {
        if (!value.is_string())
            return std::nullopt;
        entries[QString::fromStdString(key)] = QString::fromStdString(value.get<std::string>());
    }
    return entries;
}

// Writes `bytes` in place of `path` through a synced temporary file and a rename, owner-only.
void replaceFile(const QString& path, const QByteArray& bytes)
{
    // The old file stays in place until commit renames the temporary one over it; leaving before
    // that discards the temporary file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw failure(
            QStringLiteral("Secure storage file cannot be written: ") + file.errorString());
    // The rights are narrowed before the bytes go in, so the content is not written to a file that
    // others may read.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(bytes);
    // commit also fails if the write before it failed, so this one check covers both.
    if (!file.commit())
        throw failure(
            QStringLiteral("Secure storage file cannot be written: ") + file.errorString());
    ::chmod(QFile::encodeName(path).constData(), 0600);
}
} // namespace

FileSecureStorage::FileSecureStorage(QString folder, std::shared_ptr<FileKeyStore> keys)
    : m_folder(std::move(folder))
    , m_file(QDir(m_folder).filePath(QStringLiteral("secure_storage.json")))
    , m_keys(std::move(keys))
{
}

FileSecureStorage::~FileSecureStorage()
{
    if (m_key)
        m_key->fill('\0');
}

Task<void> FileSecureStorage::resolveKey()
{
    // Three cases: settled, so return at once; being asked, so share the running task; not yet
    // asked or failed, so start anew. A failed attempt leaves m_resolved false and its task ready,
    // which is what lets the next call try again.
    if (m_resolved)
        return Task<void>::ready();
    // Calls made while the keyring is asked wait for the same answer.
    if (!m_resolving || m_resolving->isReady())
        m_resolving = resolveKeyNow();
    return *m_resolving;
}

Task<void> FileSecureStorage::resolveKeyNow()
{
    const bool sealed = sealed_file::isSealed(readFile(m_file));
    FileKeyStore::Answer answer;
    // Without a key store the answer keeps its default, unavailable, and a plain file is then used
    // without a key.
    if (m_keys)
        answer = co_await m_keys->read();
    using Status = FileKeyStore::Status;
    // An entry of another size, say 16 bytes, counts as unavailable and not as missing, so the
    // branch below does not overwrite it with a new key.
    if (answer.status == Status::found && answer.key.size() != 32)
        answer = { Status::unavailable, {}, QStringLiteral("the keyring's entry is not a key") };
    if (sealed && answer.status != Status::found) {
        // Nothing is written: the keyring may answer on a later call (unlocked, started).
        throw failure(QStringLiteral("Secure storage read failed: the data file is sealed and the "
                                     "keyring gives no key for it (")
            + (answer.detail.isEmpty() ? QStringLiteral("no keyring") : answer.detail)
            + QLatin1Char(')'));
    }
    if (answer.status == Status::found) {
        m_key = answer.key;
    } else if (answer.status == Status::missing) {
        // A sealed data file has already thrown above unless its key was found, so a new key is
        // made only when the data file does not depend on an old one. It is used only once the
        // keyring confirms it; otherwise the file would be sealed with a key that nobody keeps.
        QByteArray key = randomBytes(32);
        if (co_await m_keys->write(key))
            m_key = std::move(key);
    }
    // Set even when no key was obtained: with a plain file and no usable keyring, this object goes
    // on in plain and does not ask again.
    m_resolved = true;
    if (m_key) {
        // The copy first: a plain copy must not outlive a sealed data file.
        sealPlainFile(m_file + QStringLiteral(".bak"));
        sealPlainFile(m_file);
    }
}

void FileSecureStorage::sealPlainFile(const QString& path) const
{
    // Missing, empty and already sealed files are left alone, so running this again changes
    // nothing.
    const QByteArray bytes = readFile(path);
    if (bytes.isEmpty() || sealed_file::isSealed(bytes) || !parseEntries(bytes))
        return; // a damaged plain file is left as it is, for its owner to see
    replaceFile(path, sealed_file::seal(bytes, *m_key));
}

QString FileSecureStorage::defaultFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("secure_storage"));
}

std::map<QString, QString> FileSecureStorage::load() const
{
    QByteArray bytes = readFile(m_file);
    if (bytes.isEmpty())
        return {};
    if (sealed_file::isSealed(bytes)) {
        // resolveKey already refuses a sealed file without a key, so this catches a file that
        // became sealed after the key was settled.
        if (!m_key)
            throw failure(QStringLiteral("Secure storage read failed: the data file is sealed and "
                                         "the keyring gives no key for it"));
        // Gives nothing when the key is another one or the bytes were changed; the two cannot be
        // told apart here.
        auto opened = sealed_file::open(bytes, *m_key);
        if (!opened)
            throw failure(QStringLiteral(
                "Secure storage read failed: the data file does not open with the keyring's key"));
        bytes = std::move(*opened);
    }
    auto entries = parseEntries(bytes);
    bytes.fill('\0');
    if (!entries)
        throw failure(
            QStringLiteral("Secure storage file is not a JSON object of texts: ") + m_file);
    return std::move(*entries);
}

void FileSecureStorage::store(const std::map<QString, QString>& entries) const
{
    // mkpath also succeeds for a folder that exists, and chmod then narrows its rights on each
    // store.
    if (!QDir().mkpath(m_folder) || ::chmod(QFile::encodeName(m_folder).constData(), 0700) != 0) {
        throw failure(QStringLiteral("Secure storage folder cannot be made: ") + m_folder);
    }
    // Starting from an object matters for an empty map: it is written as {}, while a default json
    // value would be written as null, which load rejects.
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [key, value] : entries)
        object[key.toStdString()] = value.toStdString();
    std::string text = object.dump();
    QByteArray plain = QByteArray::fromStdString(text);
    // fromStdString made its own copy, so this buffer can be cleared before plain is used.
    std::fill(text.begin(), text.end(), '\0');
    replaceFile(m_file, m_key ? sealed_file::seal(plain, *m_key) : plain);
    plain.fill('\0');
}

Task<std::optional<QString>> FileSecureStorage::read(QString key)
{
    co_await resolveKey();
    const auto entries = load();
    // An absent key gives nullopt, while a stored empty text gives an empty string.
    const auto it = entries.find(key);
    co_return it == entries.end() ? std::nullopt : std::optional(it->second);
}

Task<bool> FileSecureStorage::containsKey(QString key)
{
    co_await resolveKey();
    co_return load().contains(key);
}

Task<std::map<QString, QString>> FileSecureStorage::readAll()
{
    co_await resolveKey();
    co_return load();
}

Task<void> FileSecureStorage::write(QString key, QString value)
{
    co_await resolveKey();
    // Nothing suspends between load and store, so on the UI thread another call cannot slip in and
    // lose its change. If load throws, store is not reached and the unreadable file stays as it
    // was.
    auto entries = load();
    entries[key] = value;
    store(entries);
    co_return;
}

Task<void> FileSecureStorage::remove(QString key)
{
    co_await resolveKey();
    auto entries = load();
    // An unknown key leaves the file untouched.
    if (entries.erase(key) == 0)
        co_return;
    // The key stays in m_key and in the keyring, so a later write seals the new file with the same
    // one.
    if (entries.empty()) {
        // The last entry gone: no data file remains (and so no copy of it).
        QFile::remove(m_file);
        co_return;
    }
    store(entries);
}

} // namespace velmora
