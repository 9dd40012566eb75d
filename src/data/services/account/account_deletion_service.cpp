#include "data/services/account/account_deletion_service.h"

#include "core/platform/secure_storage.h"
#include "data/repositories/storage/storage_repository.h"
#include "data/services/backend/auth_client.h"
#include "data/services/backend/backend_client.h"
#include "data/services/crypto/crypto_service.h"
#include "data/services/crypto/key_manager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace velmora {

namespace {

const QString kDeviceSafeKey = QStringLiteral("device_safe_key");

// A step whose failure must not stop the rest, whether it fails at once or later.
Task<void> bestEffort(std::function<Task<void>()> step)
{
    try {
        Task<void> running = step();
        co_await running;
    } catch (...) {
    }
}

bool isInside(const QString& path, const QString& root)
{
    return path.startsWith(root + QLatin1Char('/'));
}

} // namespace

AccountDeletionService::AccountDeletionService(BackendClient* client,
    std::shared_ptr<StorageRepository> storage, std::shared_ptr<SecureStorage> secureStorage,
    std::shared_ptr<RequestExecutor> executor, QString documentsFolder, QString tempFolder)
    : RepositoryRunner(std::move(executor))
    , m_client(client)
    , m_storage(std::move(storage))
    , m_secureStorage(std::move(secureStorage))
    , m_documentsFolder(documentsFolder.isEmpty()
              ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
              : std::move(documentsFolder))
    , m_tempFolder(tempFolder.isEmpty()
              ? QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
              : std::move(tempFolder))
{
}

QString AccountDeletionService::userId() const
{
    const std::optional<AuthSession>& session = m_client->auth().currentSession();
    return session ? session->userId() : QString();
}

Task<int64_t> AccountDeletionService::countRows(
    QString table, QString ownerColumn, bool ownedTeams, QString operation)
{
    try {
        BackendClient* client = m_client;
        const QString user = userId();
        Task<RestResult> counting = run<RestResult>(
            [client, table, ownerColumn, ownedTeams, user] {
                RestQuery query = client->from(table)
                                      .select(QStringLiteral("id"))
                                      .eq(ownerColumn, user.toStdString());
                if (ownedTeams) {
                    query.neq(QStringLiteral("status"), "archived");
                } else {
                    query.is(QStringLiteral("deleted_at"), nullptr);
                }
                return query.execute();
            },
            operation);
        const RestResult rows = co_await counting;
        co_return rows.rows.is_array() ? static_cast<int64_t>(rows.rows.size()) : 0;
    } catch (...) {
        co_return 0;
    }
}

Task<AccountDeletionInfo> AccountDeletionService::checkRequirements()
{
    if (userId().isEmpty()) {
        co_return AccountDeletionInfo {};
    }
    // Both counts are in flight at once.
    Task<int64_t> teams = countRows(QStringLiteral("teams"), QStringLiteral("owner_id"), true,
        QStringLiteral("accountDeletion.countOwnedTeams"));
    Task<int64_t> posts = countRows(QStringLiteral("community_posts"), QStringLiteral("author_id"),
        false, QStringLiteral("accountDeletion.countCommunityPosts"));
    const int64_t ownedTeams = co_await teams;
    const int64_t communityPosts = co_await posts;
    co_return AccountDeletionInfo { ownedTeams, communityPosts };
}

Task<void> AccountDeletionService::deleteAccount(bool unpublishPosts)
{
    BackendClient* client = m_client;
    Task<Json> deleting = run<Json>(
        [client, unpublishPosts] {
            return client->rpc(QStringLiteral("delete_my_account"),
                Json { { "p_unpublish_posts", unpublishPosts } });
        },
        QStringLiteral("accountDeletion.deleteServerData"),
        { .direction = QStringLiteral("upload") });
    co_await deleting;
    Task<void> local = deleteLocalData();
    co_await local;
}

Task<void> AccountDeletionService::deleteLocalData()
{
    auto keys = std::make_shared<KeyManager>(
        std::make_shared<CryptoService>(), m_client, m_secureStorage);
    Task<void> cleaning = bestEffort([keys] {
        keys->clearKeys();
        return keys->fullCleanup();
    });
    co_await cleaning;
    std::shared_ptr<StorageRepository> storage = m_storage;
    Task<void> resetting = bestEffort([storage] { return storage->resetAllData(); });
    co_await resetting;
    std::shared_ptr<SecureStorage> secure = m_secureStorage;
    Task<void> wiping = bestEffort([secure]() -> Task<void> {
        Task<std::map<QString, QString>> reading = secure->readAll();
        const std::map<QString, QString> entries = co_await reading;
        for (const auto& [key, value] : entries) {
            if (key == kDeviceSafeKey) {
                continue;
            }
            try {
                Task<void> removing = secure->remove(key);
                co_await removing;
            } catch (...) {
                // The other entries still go.
            }
        }
    });
    co_await wiping;
    try {
        deleteCachedFiles();
    } catch (...) {
    }
}

bool AccountDeletionService::removeOwnedFolder(const QString& root, const QString& name)
{
    const QFileInfo rootInfo(root);
    if (!rootInfo.isDir() || rootInfo.isSymLink()) {
        return true;
    }
    const QString canonicalRoot = rootInfo.canonicalFilePath();
    const QString path = QDir(canonicalRoot).filePath(name);
    const QFileInfo info(path);
    if (info.isSymLink()) {
        // Only the link: its target may be anybody's.
        return QFile::remove(path);
    }
    if (!info.exists()) {
        return true;
    }
    if (!info.isDir() || !isInside(info.canonicalFilePath(), canonicalRoot)) {
        return false;
    }
    return QDir(path).removeRecursively();
}

void AccountDeletionService::deleteCachedFiles() const
{
    for (const char* name : { "thumbnails", "strategies", "exports", "backups", "temp" }) {
        if (!removeOwnedFolder(m_documentsFolder, QString::fromLatin1(name))) {
            return;
        }
    }
    const QFileInfo temp(m_tempFolder);
    if (temp.isDir() && !temp.isSymLink()) {
        QDir(temp.absoluteFilePath()).removeRecursively();
    }
}

} // namespace velmora
