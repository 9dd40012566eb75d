/*
 * Opens a fixed list of boxes and builds the repositories of one role and viewer over them.
 * initialize() registers the adapters, fills m_boxes through openBoxes() and constructs the
 * repositories from that set; the accessors check m_initialized before handing out references.
 * flush(), resetAllData() and clearCache() walk the same set. An instance goes through this cycle
 * once, because m_built outlives close() and blocks a second initialize(). Exceptions caught on
 * the way are rethrown with a prefix and a code that name the failed stage.
 */
#include "data/repositories/storage/storage_repository.h"

#include "data/repositories/box/box_group_repository.h"
#include "data/repositories/box/box_metadata_repository.h"
#include "data/repositories/box/box_sharing_repositories.h"
#include "data/repositories/box/box_strategy_repository.h"
#include "data/repositories/box/box_template_repository.h"
#include "data/repositories/storage/storage_errors.h"

#include "data/models/box/model_type_adapters.h"

#include "box_store/box/box.h"
#include "box_store/box_store.h"
#include "core/platform_errors.h"

#include <exception>
#include <optional>

namespace velmora {

StorageRepository::StorageRepository(BoxOpener opener, UserRole userRole, RecordViewer viewer)
    : m_opener(std::move(opener))
    , m_role(userRole)
    , m_viewer(std::move(viewer))
{
}

StorageRepository::~StorageRepository() = default;

const QStringList& StorageRepository::boxNames()
{
    static const QStringList names = {
        QStringLiteral("strategies"),
        QStringLiteral("settings"),
        QStringLiteral("cache"),
        QStringLiteral("metadata"),
        QStringLiteral("template_groups"),
        QStringLiteral("strategy_groups"),
        QStringLiteral("strategies_coach"),
        QStringLiteral("strategies_player"),
        QStringLiteral("strategy_backups_coach"),
        QStringLiteral("strategy_backups_player"),
        QStringLiteral("template_groups_coach"),
        QStringLiteral("template_groups_player"),
        QStringLiteral("strategy_groups_coach"),
        QStringLiteral("strategy_groups_player"),
        QStringLiteral("received_shares_coach"),
        QStringLiteral("received_shares_player"),
        QStringLiteral("owned_shares_coach"),
        QStringLiteral("owned_shares_player"),
    };
    return names;
}

QString StorageRepository::valueTypeOf(const QString& name)
{
    // Matches the bare name and both role variants: for "template_groups" it accepts
    // "template_groups", "template_groups_coach" and "template_groups_player", but no other
    // suffix.
    auto isFamily = [&](const char* base) {
        const QString b = QString::fromLatin1(base);
        return name == b || name == b + QStringLiteral("_coach")
            || name == b + QStringLiteral("_player");
    };
    if (isFamily("template_groups"))
        return QStringLiteral("TemplateGroup");
    if (isFamily("strategy_groups"))
        return QStringLiteral("StrategyGroup");
    // Compared in full rather than with isFamily, so a bare "received_shares" would count as
    // untyped; the list holds only the role variants.
    if (name == QLatin1String("received_shares_coach")
        || name == QLatin1String("received_shares_player"))
        return QStringLiteral("ReceivedShare");
    if (name == QLatin1String("owned_shares_coach") || name == QLatin1String("owned_shares_player"))
        return QStringLiteral("OwnedShare");
    // The remaining names end here, the strategy boxes and their backups included:
    // "strategy_backups_coach" is opened as "dynamic".
    return QStringLiteral("dynamic");
}

void StorageRepository::openBoxes()
{
    // Every open is tried; the first failure is reported once all have finished, and the boxes
    // that did open stay open in the engine.
    BoxSet opened;
    std::exception_ptr firstFailure;
    for (const QString& name : boxNames()) {
        try {
            // The inner try turns the engine's error into a StorageException that names the box;
            // the outer one catches that converted exception, so the loop can go on and
            // firstFailure already carries the box name.
            try {
                opened.set(name, m_opener.openBox(name, valueTypeOf(name)));
            } catch (...) {
                rethrowAsStorageError(
                    QStringLiteral("Failed to open box ") + name + QStringLiteral(": "),
                    "BOX_OPEN_FAILED");
            }
        } catch (...) {
            // Later failures are dropped: if "cache" and "metadata" both fail, only the one for
            // "cache" is reported, as it comes first in the list.
            if (!firstFailure)
                firstFailure = std::current_exception();
        }
    }
    if (firstFailure)
        std::rethrow_exception(firstFailure);
    // Reached only when every box has opened, so m_boxes never holds a partial set.
    m_boxes = std::move(opened);
}

Task<void> StorageRepository::initialize()
{
    if (m_initialized)
        co_return;
    try {
        // m_built stays true after close(), which is how a closed instance is told from a new one.
        // Thrown inside the try, the StateError reaches the caller as the cause of an
        // "INITIALIZATION_FAILED" error.
        if (m_built)
            throw StateError(QStringLiteral("A closed storage repository cannot be reopened"));
        // Registered before openBoxes(), which opens boxes for model types such as
        // "StrategyGroup".
        ModelTypeAdapters::registerAdapters(m_opener.engine());
        openBoxes();
        m_strategies = std::make_unique<BoxStrategyRepository>(m_boxes, m_role, m_viewer);
        m_templates = std::make_unique<BoxTemplateRepository>(m_boxes, m_role, m_viewer);
        m_templateGroups = std::make_unique<BoxTemplateGroupRepository>(m_boxes, m_role, m_viewer);
        m_strategyFolders
            = std::make_unique<BoxStrategyFolderRepository>(m_boxes, m_role, m_viewer);
        m_metadata = std::make_unique<BoxMetadataRepository>(m_boxes);
        m_receivedShares = std::make_unique<BoxReceivedShareRepository>(m_boxes, m_role);
        m_ownedShares = std::make_unique<BoxOwnedShareRepository>(m_boxes, m_role);
        // Both flags are set last, so a failure in any step above leaves them false and a later
        // initialize() may try again; repositories built by the failed attempt are then replaced.
        m_built = true;
        m_initialized = true;
    } catch (...) {
        // Lets go of the boxes before reporting. Prefixes add up: a failed open reads "Failed to
        // initialize storage repository: " followed by the text of the "Failed to open box ..."
        // error.
        m_boxes = {};
        rethrowAsStorageError(
            QStringLiteral("Failed to initialize storage repository: "), "INITIALIZATION_FAILED");
    }
}

void StorageRepository::ensureInitialized() const
{
    if (!m_initialized)
        throw storageNotInitializedError();
}

BoxStrategyRepository& StorageRepository::strategies() const
{
    // The check has to precede the dereference, since the pointer is null until initialize() has
    // built the repository. After close() the pointer is still set, and the flag alone makes the
    // accessor fail. The other accessors work the same way.
    ensureInitialized();
    return *m_strategies;
}

BoxTemplateRepository& StorageRepository::templates() const
{
    ensureInitialized();
    return *m_templates;
}

BoxTemplateGroupRepository& StorageRepository::templateGroups() const
{
    ensureInitialized();
    return *m_templateGroups;
}

BoxStrategyFolderRepository& StorageRepository::strategyFolders() const
{
    ensureInitialized();
    return *m_strategyFolders;
}

BoxMetadataRepository& StorageRepository::metadata() const
{
    ensureInitialized();
    return *m_metadata;
}

BoxReceivedShareRepository& StorageRepository::receivedShares() const
{
    ensureInitialized();
    return *m_receivedShares;
}

BoxOwnedShareRepository& StorageRepository::ownedShares() const
{
    ensureInitialized();
    return *m_ownedShares;
}

Task<void> StorageRepository::flush()
{
    ensureInitialized();
    try {
        // The first box that throws ends the loop, so the boxes after it are not flushed by this
        // call.
        for (const auto& [name, box] : m_boxes)
            box->flush();
    } catch (...) {
        rethrowAsStorageError(QStringLiteral("Failed to flush database: "), "FLUSH_FAILED");
    }
    co_return;
}

Task<void> StorageRepository::close()
{
    if (!m_initialized)
        co_return;
    // The repositories and m_built are left alone: references handed out earlier stay valid, while
    // initialize() refuses to run again.
    m_boxes = {};
    m_initialized = false;
}

Task<void> StorageRepository::resetAllData()
{
    if (!m_initialized)
        co_return;
    try {
        // Boxes are emptied one by one without rollback: when one throws, those before it are
        // already empty and those after it keep their records. The boxes themselves stay in the
        // set, so the instance remains usable.
        for (const auto& [name, box] : m_boxes)
            box->clear();
    } catch (...) {
        rethrowAsStorageError(QStringLiteral("Failed to reset storage data: "), "RESET_FAILED");
    }
}

Task<void> StorageRepository::clearCache()
{
    if (!m_initialized)
        co_return;
    try {
        for (const auto& [name, box] : m_boxes) {
            // Only the exact name matches; "settings" and "metadata" are untyped boxes too, but
            // keep their contents.
            if (name == QStringLiteral("cache"))
                box->clear();
        }
    } catch (...) {
        rethrowAsStorageError(QStringLiteral("Failed to clear the cache: "), "CLEAR_FAILED");
    }
}

} // namespace velmora
