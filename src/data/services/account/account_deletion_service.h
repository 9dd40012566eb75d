#pragma once

#include "core/async/task.h"
#include "data/network/executor/repository_runner.h"

#include <QString>

#include <memory>

namespace velmora {

class BackendClient;
class SecureStorage;
class StorageRepository;

// What a deletion will touch, for the user to see first.
struct AccountDeletionInfo {
    int64_t ownedTeamCount = 0;
    int64_t communityPostCount = 0;

    friend bool operator==(const AccountDeletionInfo&, const AccountDeletionInfo&) = default;
};

// Deletes the account at the backend, then what it left on this device: the secure store's
// entries (all but the device safe's key), the library boxes and the application's own cached
// folders. One per request. UI thread.
class AccountDeletionService : public RepositoryRunner {
public:
    // `documentsFolder` and `tempFolder` must be this application's own; empty takes the
    // application data and cache folders.
    AccountDeletionService(BackendClient* client, std::shared_ptr<StorageRepository> storage,
        std::shared_ptr<SecureStorage> secureStorage, std::shared_ptr<RequestExecutor> executor,
        QString documentsFolder = {}, QString tempFolder = {});

    // Never fails: a failing count reads 0; signed out gives the empty info without a call.
    Task<AccountDeletionInfo> checkRequirements();
    // The server step must succeed, or nothing on the device is touched; the local steps are
    // best effort and never raise.
    Task<void> deleteAccount(bool unpublishPosts);

    // Removes `name` under `root` with its contents; a symbolic link is removed as a link, and
    // nothing outside `root` is ever followed. False when something stayed.
    static bool removeOwnedFolder(const QString& root, const QString& name);

private:
    QString userId() const;
    Task<int64_t> countRows(QString table, QString ownerColumn, bool ownedTeams, QString operation);
    Task<void> deleteLocalData();
    void deleteCachedFiles() const;

    BackendClient* m_client;
    std::shared_ptr<StorageRepository> m_storage;
    std::shared_ptr<SecureStorage> m_secureStorage;
    QString m_documentsFolder;
    QString m_tempFolder;
};

} // namespace velmora
