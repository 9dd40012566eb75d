/*
 * Keeps the registry of open boxes under lower-cased names, so names differing only in case mean
 * one box. openBox returns the registered box, or opens a backend, loads a new box from it and
 * registers that. A box leaves the registry while it closes or is deleted, so code here holds its
 * own shared_ptr during those calls. The home path set by init stands in wherever a call gives no
 * path, so init has to run before such calls.
 */
#include "box_store/box_store.h"

#include "box_store/adapters/builtin_adapters.h"
#include "box_store/box_store_error.h"
#include "box_store/internal/box_store_internal.h"
#include "box_store/internal/logger.h"
#include "box_store/internal/storage_backend.h"
#include "core/platform_errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QThread>

namespace velmora::box_store {

BoxStore::BoxStore() = default;

BoxStore::~BoxStore()
{
    // Closing a box takes it out of m_boxes, which would invalidate the iterator of a loop over
    // the map itself.
    const auto boxes = m_boxes;
    for (const auto& [name, box] : boxes) {
        try {
            box->close();
        } catch (...) {
            // Process end: nothing is left to tell.
        }
    }
}

BoxStore& BoxStore::instance()
{
    // Built on the first call and destroyed at process exit, which closes the boxes still open.
    static BoxStore engine;
    return engine;
}

void BoxStore::init(const QString& path)
{
    const QCoreApplication* app = QCoreApplication::instance();
    // Without an application object there is no main thread to compare with, so the check is
    // skipped. The warning does not stop the call.
    if (app && QThread::currentThread() != app->thread()) {
        const QString worker = QThread::currentThread()->objectName();
        Logger::info(QStringLiteral(
            "-------------------------------------------------------------------------\n"
            "WARNING: BoxStore is used from the worker \"%1\", not the main one.\n"
            "Boxes are not designed for concurrent access from several workers;\n"
            "doing so can corrupt their data.\n"
            "-------------------------------------------------------------------------")
                         .arg(worker));
    }
    m_homePath = path;
}

std::shared_ptr<Box> BoxStore::openBox(const QString& name, const OpenBoxOptions& options)
{
    const QString lower = name.toLower();
    // An open box is handed out as it is: the path and cipher in options have no effect then, and
    // a different valueType throws.
    if (m_boxes.count(lower) != 0)
        return box(lower, options.valueType);

    std::shared_ptr<Box> opened;
    try {
        auto backend = BackendManager::open(lower,
            options.path.isEmpty() ? m_homePath : options.path, true, options.encryptionCipher);
        opened = std::make_shared<Box>(this, lower, std::move(backend), options.valueType);
        BoxStoreInternal::initialize(*opened);
    } catch (...) {
        // Null when the backend itself failed to open; after a failed load the box exists and its
        // backend has to be closed.
        if (opened) {
            try {
                BoxStoreInternal::backend(*opened).close();
            } catch (...) {
                // The open's own error is the one to report.
            }
        }
        throw;
    }
    // Registered only after loading succeeded, so a failed open leaves the name free for another
    // try.
    m_boxes.emplace(lower, opened);
    return opened;
}

std::shared_ptr<Box> BoxStore::box(const QString& name, const QString& valueType) const
{
    const auto it = m_boxes.find(name.toLower());
    if (it == m_boxes.end())
        throw BoxStoreError(
            QStringLiteral("Box not found. Did you forget to call BoxStore.openBox()?"));
    if (it->second->valueType() != valueType)
        throw BoxStoreError(QStringLiteral("The box \"%1\" is already open and of type Box<%2>.")
                                .arg(it->first, it->second->valueType()));
    return it->second;
}

bool BoxStore::isBoxOpen(const QString& name) const
{
    return m_boxes.count(name.toLower()) != 0;
}

void BoxStore::deleteBoxFromDisk(const QString& name, const QString& path)
{
    const QString lower = name.toLower();
    if (const auto it = m_boxes.find(lower); it != m_boxes.end()) {
        // A copy, not a reference, because the deletion unregisters the box and erases this map
        // entry. The path argument plays no part for an open box.
        const std::shared_ptr<Box> open = it->second;
        open->deleteFromDisk();
        return;
    }
    BackendManager::deleteBox(lower, path.isEmpty() ? m_homePath : path);
}

void BoxStore::unregisterBox(const QString& name)
{
    m_boxes.erase(name.toLower());
}

void BoxStore::closeBox(const QString& name)
{
    if (const std::shared_ptr<Box> open = getBoxWithoutCheck(name))
        open->close();
}

std::shared_ptr<Box> BoxStore::getBoxWithoutCheck(const QString& name) const
{
    const auto it = m_boxes.find(name.toLower());
    return it == m_boxes.end() ? nullptr : it->second;
}

// Keys the box does not hold are skipped, so the result is an empty list unless one of them is
// present, which throws.
std::vector<BoxValue> resolveBoxList(const BoxListRef& list, const BoxStore& engine)
{
    const std::shared_ptr<Box> box = BoxStoreInternal::getBoxWithoutCheck(engine, list.boxName);
    if (!box)
        throw BoxStoreError(
            QStringLiteral("To use this list, you have to open the box \"%1\" first.")
                .arg(list.boxName.toLower()));
    for (const BoxKey& key : list.keys)
        if (box->containsKey(key))
            // Stored entry lists hold engine-managed objects only, and the system has none.
            throw FormatError(QStringLiteral("BoxList members must be engine-managed objects"));
    return {};
}

QString BoxStoreSetup::homeFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QDir::separator()
        + QStringLiteral("velmora_data");
}

void BoxStoreSetup::initForApp(BoxStore& engine)
{
#ifdef NDEBUG
    // The application's release build runs no log sink: the engine's notices go nowhere.
    Logger::setSink([](const QString&) {});
#endif
    // Comes after the sink is set, since init may already log.
    engine.init(homeFolder());
    engine.registerAdapterOnce(std::make_shared<ColorAdapter>());
    engine.registerAdapterOnce(std::make_shared<TimeOfDayAdapter>());
}

} // namespace velmora::box_store
