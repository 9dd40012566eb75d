#pragma once

#include "data/repositories/storage/box_set.h"
#include "data/repositories/storage/record_viewer.h"
#include "data/repositories/storage/user_role.h"

#include "data/models/json_fwd.h"
#include "data/models/strategy.h"
#include "data/models/strategy_metadata.h"

#include "core/async/task.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velmora {

// The plays of one role: each as its JSON map under its id in the role's strategies box, beside
// its library entry under id + "_meta"; templates live in the same box under "template_" ids.
// Crash backups of the play being edited lie in the role's backups box as JSON text. Every
// failure is a StorageException; reads that find nothing answer none. UI thread.
class BoxStrategyRepository {
public:
    // Takes "strategies_<role>" and "strategy_backups_<role>" from `boxes`.
    BoxStrategyRepository(const BoxSet& boxes, UserRole role, RecordViewer viewer = {});

    UserRole userRole() const { return m_role; }

    Task<QString> createStrategy(Strategy strategy);
    // createStrategy in two steps, so that the play's stored form can be made off the UI
    // thread: prepareCreate touches no box and may run on any thread; createPrepared stores
    // what it made, with createStrategy's failures (thrown at once).
    struct PreparedPlay;
    static std::shared_ptr<const PreparedPlay> prepareCreate(
        const Strategy& strategy, UserRole role);
    void createPrepared(const PreparedPlay& play);
    Task<std::optional<Strategy>> getStrategy(QString id);
    Task<void> updateStrategy(Strategy strategy, bool preserveTimestamps = false);
    // Writes both maps unchanged, in one batch.
    Task<void> updateStrategyRaw(QString id, Json strategy, Json metadata);
    // The same for a play map whose "frames" list is `frames`, stored from where they are kept
    // (the map's own "frames" entry is left out).
    Task<void> updateStrategyRaw(
        QString id, Json strategy, std::vector<std::shared_ptr<const Json>> frames, Json metadata);
    // Moves the play to the trash (sets `deletedAt`). deleteStrategy is the same operation under
    // the name the screens and flows use; nothing here deletes for good but
    // permanentDeleteStrategy.
    Task<void> trashStrategy(QString id);
    Task<void> deleteStrategy(QString id) { return trashStrategy(std::move(id)); }
    Task<void> restoreStrategy(QString id);
    Task<void> permanentDeleteStrategy(QString id);

    Task<std::vector<Strategy>> getAllStrategies();
    Task<std::vector<Strategy>> getAllTemplates();
    // The same, awaiting `pause` between two reads, so that a caller can give the window its
    // thread (reading a large library whole holds it for seconds). An empty pause reads straight
    // through.
    using Pause = std::function<Task<void>()>;
    Task<std::vector<Strategy>> getAllStrategies(Pause pause);
    Task<std::vector<Strategy>> getAllTemplates(Pause pause);
    Task<std::vector<Strategy>> getAllStrategiesIncludingTrashed();
    Task<std::vector<Strategy>> getAllTemplatesIncludingTrashed();
    Task<std::vector<Strategy>> getTrashedStrategies();
    Task<std::vector<StrategyMetadata>> getAllStrategiesMetadata();
    Task<std::vector<StrategyMetadata>> getAllTemplatesMetadata();
    // The same, awaiting `pause` between two entries, as getAllStrategies(Pause) does.
    Task<std::vector<StrategyMetadata>> getAllStrategiesMetadata(Pause pause);
    Task<std::vector<StrategyMetadata>> getAllTemplatesMetadata(Pause pause);
    Task<int64_t> deleteTeamCopies();

    // The backup operations never fail.
    Task<void> writeBackup(QString id, QString json);
    Task<std::optional<QString>> readBackup(QString id);
    Task<void> clearBackup(QString id);
    Task<void> flushBackups();
    Task<QStringList> listBackupIds();

    // Every play and template id the box holds, trashed ones and those the viewer hides included.
    QStringList storedIds() const;

    // The play under `id` without the task wrapper; the same failures as getStrategy.
    std::optional<Strategy> readStrategy(const QString& id) const;

    static bool isPlayKey(const QString& key);
    static bool isTemplateKey(const QString& key);
    static QString metaKey(const QString& id) { return id + QStringLiteral("_meta"); }

private:
    enum class Kind { plays, templates };
    std::vector<Strategy> readAll(Kind kind) const;
    // One entry of the listing, rebuilt from its play (and stored again) when it is missing,
    // unreadable or stale; none when there is no play to list.
    std::optional<StrategyMetadata> playMetadata(const QString& key);
    std::optional<StrategyMetadata> templateMetadata(const QString& key);
    std::vector<QString> keysOf(Kind kind) const;
    Strategy tagWithRole(const Strategy& strategy) const;
    void writeWithMetadata(const Strategy& strategy);
    std::vector<Strategy> visible(std::vector<Strategy> items) const;
    std::vector<StrategyMetadata> visible(std::vector<StrategyMetadata> items) const;

    std::shared_ptr<box_store::Box> m_strategies;
    std::shared_ptr<box_store::Box> m_backups;
    UserRole m_role;
    RecordViewer m_viewer;
};

// Orders plays or entries by creation time, newest first (stable for equal times).
void sortNewestCreatedFirst(std::vector<Strategy>& items);

} // namespace velmora
