#include "platform/file_secure_storage.h"

#include "core/errors/app_exception.h"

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
} // namespace

FileSecureStorage::FileSecureStorage(QString folder)
    : m_folder(std::move(folder))
    , m_file(QDir(m_folder).filePath(QStringLiteral("secure_storage.json")))
{
}

QString FileSecureStorage::defaultFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("secure_storage"));
}

std::map<QString, QString> FileSecureStorage::load() const
{
    QFile file(m_file);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        throw failure(QStringLiteral("Secure storage file cannot be read: ") + file.errorString());
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return {};
    const nlohmann::json parsed = nlohmann::json::parse(
        bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        throw failure(QStringLiteral("Secure storage file is not a JSON object: ") + m_file);
    std::map<QString, QString> entries;
    for (const auto& [key, value] : parsed.items()) {
        if (!value.is_string())
            throw failure(QStringLiteral("Secure storage entry is not a text: ")
                + QString::fromStdString(key));
        entries[QString::fromStdString(key)] = QString::fromStdString(value.get<std::string>());
    }
    return entries;
}

void FileSecureStorage::store(const std::map<QString, QString>& entries) const
{
    if (!QDir().mkpath(m_folder) || ::chmod(QFile::encodeName(m_folder).constData(), 0700) != 0) {
        throw failure(QStringLiteral("Secure storage folder cannot be made: ") + m_folder);
    }
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [key, value] : entries)
        object[key.toStdString()] = value.toStdString();
    QSaveFile file(m_file);
    if (!file.open(QIODevice::WriteOnly))
        throw failure(
            QStringLiteral("Secure storage file cannot be written: ") + file.errorString());
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const std::string text = object.dump();
    file.write(text.data(), qint64(text.size()));
    if (!file.commit())
        throw failure(
            QStringLiteral("Secure storage file cannot be written: ") + file.errorString());
    ::chmod(QFile::encodeName(m_file).constData(), 0600);
}

Task<std::optional<QString>> FileSecureStorage::read(QString key)
{
    const auto entries = load();
    const auto it = entries.find(key);
    co_return it == entries.end() ? std::nullopt : std::optional(it->second);
}

Task<bool> FileSecureStorage::containsKey(QString key)
{
    co_return load().contains(key);
}

Task<std::map<QString, QString>> FileSecureStorage::readAll()
{
    co_return load();
}

Task<void> FileSecureStorage::write(QString key, QString value)
{
    auto entries = load();
    entries[key] = value;
    store(entries);
    co_return;
}

Task<void> FileSecureStorage::remove(QString key)
{
    auto entries = load();
    if (entries.erase(key) == 0)
        co_return;
    if (entries.empty()) {
        // The last entry gone: no data file remains (and so no copy of it).
        QFile::remove(m_file);
        co_return;
    }
    store(entries);
}

} // namespace velmora
