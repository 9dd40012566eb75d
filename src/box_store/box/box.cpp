/*
 * Runs a key-value table as two halves kept in step: a keystore in memory that answers reads, and
 * a backend that holds the file. Puts and deletions become frames and share one path, which
 * changes memory, writes the file, commits or rolls back, and then checks whether to compact.
 * Closing detaches the box but leaves the keystore's entries in place, which is why toMap still
 * works afterwards.
 */
#include "box_store/box/box.h"

#include "box_store/box_store.h"
#include "box_store/box_store_error.h"
#include "box_store/internal/box_store_internal.h"
#include "box_store/internal/keystore.h"
#include "box_store/internal/storage_backend.h"

namespace velmora::box_store {

Box::Box(BoxStore* engine, QString name, std::unique_ptr<StorageBackend> backend, QString valueType)
    : m_engine(engine)
    , m_name(std::move(name))
    , m_backend(std::move(backend))
    , m_valueType(std::move(valueType))
    , m_keystore(std::make_unique<Keystore>())
{
}

// Defined here because the header only forward-declares Keystore and StorageBackend, and
// unique_ptr needs the complete types to delete them.
Box::~Box() = default;

void Box::throwClosed()
{
    throw BoxStoreError(QStringLiteral("Box has already been closed."));
}

void Box::initialize()
{
    m_backend->initialize(m_engine, *m_keystore);
}

Subscription Box::watch(BoxListener listener)
{
    return m_keystore->watch(std::move(listener));
}

int64_t Box::deletedEntries() const
{
    return m_keystore->deletedEntries();
}

int64_t Box::length() const
{
    checkOpen();
    return m_keystore->length();
}

bool Box::containsKey(const BoxKey& key) const
{
    checkOpen();
    return m_keystore->containsKey(key);
}

BoxValue Box::get(const BoxKey& key, BoxValue defaultValue) const
{
    checkOpen();
    const FramePtr frame = m_keystore->get(key);
    // A key stored with a null value has a frame, so it yields that null and not the default.
    return frame ? frame->value : std::move(defaultValue);
}

std::vector<BoxKey> Box::keys() const
{
    checkOpen();
    std::vector<BoxKey> out;
    out.reserve(static_cast<size_t>(m_keystore->length()));
    for (auto it = m_keystore->entries().begin(); it != m_keystore->entries().end(); ++it)
        out.push_back(it.key());
    return out;
}

std::vector<BoxValue> Box::values() const
{
    checkOpen();
    std::vector<BoxValue> out;
    out.reserve(static_cast<size_t>(m_keystore->length()));
    for (auto it = m_keystore->entries().begin(); it != m_keystore->entries().end(); ++it)
        out.push_back(it.frame()->value);
    return out;
}

BoxKey Box::keyAt(int64_t index) const
{
    checkOpen();
    return m_keystore->entries().keyAt(index);
}

BoxValue Box::getAt(int64_t index) const
{
    checkOpen();
    return m_keystore->entries().valueAt(index)->value;
}

std::vector<Box::Entry> Box::toMap() const
{
    std::vector<Entry> out;
    out.reserve(static_cast<size_t>(m_keystore->length()));
    for (auto it = m_keystore->entries().begin(); it != m_keystore->entries().end(); ++it)
        out.emplace_back(it.key(), it.frame()->value);
    return out;
}

void Box::put(const BoxKey& key, BoxValue value)
{
    putAll({ Entry { key, std::move(value) } });
}

void Box::putAll(const std::vector<Entry>& entries)
{
    checkOpen();
    // The whole batch is checked before any frame is built, so one bad key in the middle leaves
    // memory and file untouched.
    for (const auto& entry : entries)
        entry.first.checkStorable();
    std::vector<FramePtr> frames;
    frames.reserve(entries.size());
    for (const auto& [key, value] : entries)
        frames.push_back(Frame::put(key, value));
    writeFrames(frames);
}

void Box::deleteKey(const BoxKey& key)
{
    deleteAll({ key });
}

void Box::deleteAll(const std::vector<BoxKey>& keys)
{
    checkOpen();
    std::vector<FramePtr> frames;
    for (const BoxKey& key : keys)
        if (m_keystore->containsKey(key))
            frames.push_back(Frame::deletion(key));
    writeFrames(frames);
}

void Box::writeFrames(const std::vector<FramePtr>& frames)
{
    checkOpen();
    // Memory changes here, before the file does. False means the batch changed nothing, so there
    // is nothing to write.
    if (!m_keystore->beginTransaction(frames))
        return;
    try {
        m_backend->writeFrames(frames);
    } catch (...) {
        m_keystore->cancelTransaction();
        throw;
    }
    m_keystore->commitTransaction();
    performCompactionIfNeeded();
}

bool Box::defaultCompactionStrategy(int64_t entries, int64_t deletedEntries)
{
    if (deletedEntries <= 60)
        return false;
    // At 61 superseded frames, 406 live entries give 0.1502 and compact, while 407 give 0.1499 and
    // do not. An empty box is decided before the division.
    return entries == 0
        || static_cast<double>(deletedEntries) / static_cast<double>(entries) > 0.15;
}

void Box::performCompactionIfNeeded()
{
    if (defaultCompactionStrategy(m_keystore->length(), m_keystore->deletedEntries()))
        compact();
}

int64_t Box::clear()
{
    checkOpen();
    // The file goes first: if this throws, the entries in memory still stand.
    m_backend->clear();
    return m_keystore->clear();
}

void Box::flush()
{
    m_backend->flush();
}

void Box::compact()
{
    checkOpen();
    if (m_keystore->deletedEntries() == 0)
        return;
    m_backend->compact(m_keystore->frames());
    // Reached only when the rewrite succeeded; a throw above keeps the count, so a later write can
    // start compaction again.
    m_keystore->resetDeletedEntries();
}

void Box::detach()
{
    m_isOpen = false;
    m_keystore->closeWatchers();
    BoxStoreInternal::unregisterBox(*m_engine, m_name);
}

void Box::close()
{
    if (!m_isOpen)
        return;
    // m_backend is still needed after detach(), so the box must outlive that call. lock() gives
    // null instead of throwing for a box that no shared_ptr owns.
    const auto keepAlive = weak_from_this().lock(); // the engine may hold the last reference
    detach();
    m_backend->close();
}

// Also works on a closed box, where only the backend's part is left to do.
void Box::deleteFromDisk()
{
    const auto keepAlive = weak_from_this().lock();
    if (m_isOpen)
        detach();
    m_backend->deleteFromDisk();
}

} // namespace velmora::box_store
