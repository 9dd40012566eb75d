#include "box_store/internal/keystore.h"

#include <algorithm>

namespace velmora::box_store {

Keystore::Keystore()
    : m_listeners(std::make_shared<Listeners>())
{
}

FramePtr Keystore::insert(FramePtr frame, bool notify)
{
    const Frame& f = *frame; // the list keeps the frame alive once it holds it
    FramePtr previous
        = f.deleted ? m_entries.remove(f.key) : m_entries.insert(f.key, std::move(frame));
    if (previous)
        ++m_deletedEntries;
    if (notify && !m_listeners->entries.empty() && (!f.deleted || previous))
        publish(BoxEvent { f.key, f.deleted ? previous->value : f.value, f.deleted });
    return previous;
}

std::vector<FramePtr> Keystore::frames() const
{
    std::vector<FramePtr> out;
    out.reserve(static_cast<size_t>(m_entries.length()));
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        out.push_back(it.frame());
    return out;
}

bool Keystore::KeyTransaction::touches(const BoxKey& key) const
{
    return deleted.count(key) != 0 || std::find(added.begin(), added.end(), key) != added.end();
}

bool Keystore::beginTransaction(const std::vector<FramePtr>& frames)
{
    KeyTransaction transaction;
    for (const FramePtr& frame : frames) {
        if (!frame->deleted)
            transaction.added.push_back(frame->key);
        if (FramePtr previous = insert(frame))
            // The first value a batch replaced is the one a rollback must bring back.
            transaction.deleted.emplace(frame->key, std::move(previous));
    }
    if (transaction.added.empty() && transaction.deleted.empty())
        return false;
    m_transactions.push_back(std::move(transaction));
    return true;
}

void Keystore::commitTransaction()
{
    m_transactions.pop_front();
}

void Keystore::cancelTransaction()
{
    KeyTransaction failed = std::move(m_transactions.front());
    m_transactions.pop_front();

    for (auto& entry : failed.deleted) {
        const BoxKey& key = entry.first; // a plain reference: lambdas cannot capture bindings
        const FramePtr& previous = entry.second;
        auto later = std::find_if(m_transactions.begin(), m_transactions.end(),
            [&](const KeyTransaction& t) { return t.touches(key); });
        if (later != m_transactions.end()) {
            later->deleted[key] = previous; // that batch now owns the restore
            continue;
        }
        m_entries.insert(key, previous);
        publish(BoxEvent { key, previous->value, false });
    }
    for (const BoxKey& key : failed.added) {
        const bool overridden = failed.deleted.count(key) != 0;
        auto later = std::find_if(m_transactions.begin(), m_transactions.end(),
            [&](const KeyTransaction& t) { return t.touches(key); });
        if (later != m_transactions.end()) {
            if (!overridden && later->deleted.count(key) != 0)
                later->deleted.erase(key); // there was no value before the failed batch
            continue;
        }
        if (!overridden) {
            if (FramePtr removed = m_entries.remove(key))
                publish(BoxEvent { key, removed->value, true });
        }
    }
}

int64_t Keystore::clear()
{
    const std::vector<FramePtr> removed = frames();
    m_entries.clear();
    for (const FramePtr& frame : removed)
        publish(BoxEvent { frame->key, frame->value, true });
    m_deletedEntries = 0;
    return static_cast<int64_t>(removed.size());
}

Subscription Keystore::watch(Listener listener)
{
    const int id = m_listeners->nextId++;
    m_listeners->entries.emplace_back(id, std::move(listener));
    return Subscription([weak = std::weak_ptr(m_listeners), id] {
        if (const auto listeners = weak.lock())
            std::erase_if(
                listeners->entries, [id](const auto& entry) { return entry.first == id; });
    });
}

void Keystore::publish(const BoxEvent& event)
{
    const auto listeners = m_listeners->entries; // a listener may end its own watch
    for (const auto& [id, listener] : listeners)
        listener(event);
}

} // namespace velmora::box_store
