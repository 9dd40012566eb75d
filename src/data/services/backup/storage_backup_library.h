#pragma once

#include "data/models/backup/backup_contents.h"

#include "core/async/task.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace velmora {

class LocalPersonalPlanRepository;
class StorageRepository;

// What backup and restore need of the library: the chosen parts, what is there, and adding one
// record of each kind. Each add stores one new record and throws when storage fails.
class BackupLibrary {
public:
    virtual ~BackupLibrary() = default;
    virtual Task<BackupContents> exportContents(BackupSelection selection) = 0;
    virtual Task<LibraryInventory> inventory() = 0;
    virtual Task<void> addPlay(Strategy play) = 0;
    virtual Task<void> addStrategyFolder(StrategyGroup folder) = 0;
    virtual Task<void> addTemplateFolder(TemplateGroup folder) = 0;
    virtual Task<void> addPlan(PersonalPlan plan) = 0;

    // Adding a play in two steps, so that the work that needs no storage can leave the UI
    // thread: the preparer may be copied and called on any thread, several at once, and makes
    // the play's store, which runs on the UI thread and fails as addPlay does. The library
    // outlives both. By default the store is addPlay itself.
    using PlayStore = std::function<Task<void>()>;
    virtual std::function<PlayStore(Strategy)> playPreparer();
};

// The library of the current role and the user's own personal plans: those of the signed-in
// user and, when someone is signed in, also those made without an account ("local"). The
// storage repository must be initialised (else its "NOT_INITIALIZED" exception passes through)
// and the plan repository too. UI thread.
class StorageBackupLibrary final : public BackupLibrary {
public:
    // `pause` is awaited now and then while all plays are read for a backup and while they are
    // listed for a restore (see BoxStrategyRepository::getAllStrategies); none reads straight
    // through.
    StorageBackupLibrary(std::shared_ptr<StorageRepository> storage,
        std::shared_ptr<LocalPersonalPlanRepository> plans, std::optional<QString> userId,
        std::function<Task<void>()> pause = {});

    Task<BackupContents> exportContents(BackupSelection selection) override;
    Task<LibraryInventory> inventory() override;
    Task<void> addPlay(Strategy play) override;
    Task<void> addStrategyFolder(StrategyGroup folder) override;
    Task<void> addTemplateFolder(TemplateGroup folder) override;
    // Owned by the signed-in user (or "local") and, when signed in, queued for upload.
    Task<void> addPlan(PersonalPlan plan) override;
    // Makes the play's stored form in the current role.
    std::function<PlayStore(Strategy)> playPreparer() override;

private:
    Task<std::vector<PersonalPlan>> ownPlans();

    std::shared_ptr<StorageRepository> m_storage;
    std::shared_ptr<LocalPersonalPlanRepository> m_plans;
    std::optional<QString> m_userId;
    std::function<Task<void>()> m_pause;
};

} // namespace velmora
