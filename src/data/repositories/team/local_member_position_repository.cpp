/*
 * Caches member position assignments in one box, one entry per team and member. initialize() must
 * come first, because it registers the adapters and sets m_box, which the other operations use;
 * clearAll() runs it by itself. Entries of a team are found by scanning the stored values rather
 * than by parsing keys, and cacheAssignments() and clearCache() share that scan through
 * keysOfTeam().
 */
#include "data/repositories/team/local_member_position_repository.h"

#include "data/models/box/team_type_adapters.h"
#include "data/repositories/storage/box_opener.h"

#include "box_store/box/box.h"
#include "box_store/box_store.h"
#include "core/ordered_map.h"
#include "core/platform_errors.h"

namespace velmora {

using box_store::BoxKey;
using box_store::BoxValue;

LocalMemberPositionRepository::LocalMemberPositionRepository(
    std::shared_ptr<const BoxOpener> opener)
    : m_opener(std::move(opener))
{
}

LocalMemberPositionRepository::~LocalMemberPositionRepository() = default;

void LocalMemberPositionRepository::ensureInitialized() const
{
    if (!m_initialized) {
        throw StateError(QStringLiteral(
            "LocalMemberPositionRepository not initialized. Call initialize() first."));
    }
}

QString LocalMemberPositionRepository::key(const QString& teamId, const QString& userId)
{
    // Team "t1" and user "u2" give "t1:u2"; writing and removing both build the key here, so the
    // format must stay the same for both.
    return teamId + u':' + userId;
}

Task<void> LocalMemberPositionRepository::initialize()
{
    if (m_initialized)
        co_return;
    if (!m_opener)
        throw StateError(QStringLiteral("The box opener is not set: storage has not been opened."));
    MemberPositionTypeAdapters::registerAdapters(m_opener->engine());
    m_box = m_opener->openBox(
        QStringLiteral("member_positions_cache"), QStringLiteral("MemberPositionAssignment"));
    // Set only after the box is open: if registering or opening throws, the repository stays
    // uninitialised and the next call tries again.
    m_initialized = true;
}

std::vector<QString> LocalMemberPositionRepository::keysOfTeam(const QString& teamId) const
{
    // Keys are gathered in a list first, so the callers delete only after the walk over the box
    // has ended.
    std::vector<QString> keys;
    for (const BoxKey& boxKey : m_box->keys()) {
        const BoxValue value = m_box->get(boxKey);
        const auto* assignment = value.objectAs<MemberPositionAssignment>();
        // Values of another type give a null pointer and are skipped, so they are never selected
        // for deletion.
        if (assignment && assignment->teamId() == teamId)
            keys.push_back(boxKey.toString());
    }
    return keys;
}

Task<void> LocalMemberPositionRepository::cacheAssignments(
    QString teamId, std::vector<MemberPositionAssignment> assignments)
{
    ensureInitialized();
    // Clearing the team first removes members who are absent from the new list; writing alone
    // would leave their old entries behind.
    for (const QString& old : keysOfTeam(teamId))
        m_box->deleteKey(BoxKey(old));
    // Repeated members collapse before the write: assignments for u1, u2 and u1 of one team become
    // two entries, with u1 holding the third assignment.
    OrderedMap<QString, MemberPositionAssignment> byKey;
    for (MemberPositionAssignment& assignment : assignments) {
        const QString entryKey = key(assignment.teamId(), assignment.userId()); // moved below
        byKey.set(entryKey, std::move(assignment));
    }
    std::vector<box_store::Box::Entry> entries;
    entries.reserve(byKey.size());
    for (const auto& [entryKey, assignment] : byKey)
        entries.emplace_back(BoxKey(entryKey), BoxValue::object(assignment));
    // With an empty list nothing is written, so the call amounts to clearing the team.
    if (!entries.empty())
        m_box->putAll(entries);
    co_return;
}

Task<std::vector<MemberPositionAssignment>> LocalMemberPositionRepository::getForTeam(
    QString teamId)
{
    ensureInitialized();
    std::vector<MemberPositionAssignment> out;
    for (const BoxValue& value : m_box->values()) {
        const auto* assignment = value.objectAs<MemberPositionAssignment>();
        // The assignment is copied out, because the pointer refers to a value owned by the box's
        // data and the result must not depend on it.
        if (assignment && assignment->teamId() == teamId)
            out.push_back(*assignment);
    }
    co_return out;
}

Task<void> LocalMemberPositionRepository::removeAssignment(QString teamId, QString userId)
{
    ensureInitialized();
    m_box->deleteKey(BoxKey(key(teamId, userId)));
    co_return;
}

Task<void> LocalMemberPositionRepository::clearCache(QString teamId)
{
    ensureInitialized();
    for (const QString& old : keysOfTeam(teamId))
        m_box->deleteKey(BoxKey(old));
    co_return;
}

Task<void> LocalMemberPositionRepository::clearAll()
{
    // m_box is null until initialize() has run, so the box is opened before it is emptied; on an
    // initialised repository this step does nothing.
    Task<void> opening = initialize();
    co_await opening;
    m_box->clear();
}

} // namespace velmora
