#pragma once

#include "data/repositories/storage/box_opener.h"
#include "data/repositories/storage/box_set.h"
#include "data/repositories/storage/record_viewer.h"
#include "data/repositories/storage/user_role.h"

#include "core/async/task.h"

#include <QStringList>

#include <memory>

namespace velmora {

class BoxMetadataRepository;
class BoxOwnedShareRepository;
class BoxReceivedShareRepository;
class BoxStrategyFolderRepository;
class BoxStrategyRepository;
class BoxTemplateGroupRepository;
class BoxTemplateRepository;

// The entry point to the local library: registers the model's box adapters, opens the
// eighteen library boxes (every role's) and builds the repositories of one role and viewer over
// them. Several instances may live at once; they share the engine's open boxes. Every failure
// is a StorageException. UI thread.
class StorageRepository {
public:
    // `opener` names the folder and cipher of the boxes.
    explicit StorageRepository(
        BoxOpener opener, UserRole userRole = UserRole::coach, RecordViewer viewer = {});
    ~StorageRepository();
    StorageRepository(const StorageRepository&) = delete;
    StorageRepository& operator=(const StorageRepository&) = delete;

    // The library's boxes, in the order they are opened, flushed and cleared.
    static const QStringList& boxNames();
    // The record type a box is opened for ("dynamic" for untyped boxes).
    static QString valueTypeOf(const QString& boxName);

    UserRole userRole() const { return m_role; }
    bool isInitialized() const { return m_initialized; }

    // Does nothing when initialised; fails with "INITIALIZATION_FAILED" (once closed, always).
    Task<void> initialize();
    // The repositories; "NOT_INITIALIZED" before initialize() and after close(). They stay
    // valid as long as this instance, and keep working on the shared boxes after close().
    BoxStrategyRepository& strategies() const;
    BoxTemplateRepository& templates() const;
    BoxTemplateGroupRepository& templateGroups() const;
    BoxStrategyFolderRepository& strategyFolders() const;
    BoxMetadataRepository& metadata() const;
    BoxReceivedShareRepository& receivedShares() const;
    BoxOwnedShareRepository& ownedShares() const;

    // Flushes every box in order; "NOT_INITIALIZED" before initialize().
    Task<void> flush();
    // Forgets the boxes (they stay open in the engine); nothing when not initialised.
    Task<void> close();
    // Empties every box of the library, both roles' included; nothing when not initialised.
    Task<void> resetAllData();
    // Empties the "cache" box alone (what is rebuilt on demand); nothing when not initialised.
    Task<void> clearCache();

private:
    void ensureInitialized() const;
    void openBoxes();

    BoxOpener m_opener;
    UserRole m_role;
    RecordViewer m_viewer;
    bool m_initialized = false;
    bool m_built = false;
    BoxSet m_boxes;
    std::unique_ptr<BoxStrategyRepository> m_strategies;
    std::unique_ptr<BoxTemplateRepository> m_templates;
    std::unique_ptr<BoxTemplateGroupRepository> m_templateGroups;
    std::unique_ptr<BoxStrategyFolderRepository> m_strategyFolders;
    std::unique_ptr<BoxMetadataRepository> m_metadata;
    std::unique_ptr<BoxReceivedShareRepository> m_receivedShares;
    std::unique_ptr<BoxOwnedShareRepository> m_ownedShares;
};

} // namespace velmora
