/*
 * Keeps share records in one box per role, keyed by record id, and answers lookups by any other
 * field by walking the box. Reads turn each box value back into a typed record through recordOf,
 * with recordsWhere collecting every match and firstWhere stopping at the first; creates and
 * updates both end in store. The delete-by methods first look up the matching records and then
 * delete them by id, so a failure in one of those steps is wrapped twice, by the inner method and
 * by the outer one.
 */
#include "data/repositories/box/box_sharing_repositories.h"

#include "data/repositories/box/stored_values.h"
#include "data/repositories/storage/storage_errors.h"

#include "box_store/box/box.h"
#include "core/platform_errors.h"

#include <functional>

namespace velmora {

using box_store::Box;
using box_store::BoxKey;
using box_store::BoxValue;

namespace {

// The records of a typed share box in key order; a value of another type (which only a foreign
// writer could have left) fails the read.
template<typename R> R recordOf(const BoxValue& value, const char* typeName)
{
    // objectAs gives a null pointer for a value of another type. The record is returned as a copy,
    // so it does not depend on how long the box value lives.
    if (const R* record = value.objectAs<R>())
        return *record;
    // Both "%1" take the type name, giving "Invalid OwnedShare data format: expected OwnedShare,
    // got ...". Passing both texts to one arg call keeps a "%1" inside them from being replaced in
    // turn.
    throw FormatError(QStringLiteral("Invalid %1 data format: expected %1, got %2")
                          .arg(QLatin1String(typeName), stored::typeName(value)));
}

template<typename R>
std::vector<R> recordsWhere(
    const Box& box, const char* typeName, const std::function<bool(const R&)>& keep)
{
    std::vector<R> out;
    for (const BoxValue& value : box.values()) {
        // The type is checked before the filter runs, so one foreign value fails the whole read
        // even if `keep` would have dropped it. R has to be named at the call, because it cannot
        // be deduced from a lambda.
        R record = recordOf<R>(value, typeName);
        if (keep(record))
            out.push_back(std::move(record));
    }
    return out;
}

template<typename R>
std::optional<R> firstWhere(
    const Box& box, const char* typeName, const std::function<bool(const R&)>& keep)
{
    for (const BoxValue& value : box.values()) {
        // Values are checked only up to the match: a foreign value ahead of it throws, one behind
        // it goes unnoticed.
        R record = recordOf<R>(value, typeName);
        if (keep(record))
            return record;
    }
    return std::nullopt;
}

template<typename R> void store(Box& box, const R& record)
{
    // The key is taken from the record itself, so key and id cannot differ. Nothing checks whether
    // the id exists, which makes this serve create and update alike: updating an unknown id adds
    // the record.
    box.put(BoxKey(record.id()), BoxValue::object(record));
}

QString prefixed(const char* prefix, const QString& id = {})
{
    return QString::fromLatin1(prefix) + id;
}

} // namespace

// ---- owned shares ----

BoxOwnedShareRepository::BoxOwnedShareRepository(const BoxSet& boxes, UserRole role)
    : m_box(boxFrom(boxes, roleBoxName(QStringLiteral("owned_shares"), role)))
{
}

Task<QString> BoxOwnedShareRepository::createOwnedShare(OwnedShare share)
{
    try {
        store(*m_box, share);
        co_return share.id();
    } catch (...) {
        rethrowAsStorageError(
            prefixed("Failed to create owned share: "), "OWNED_SHARE_CREATE_FAILED");
    }
}

Task<std::vector<OwnedShare>> BoxOwnedShareRepository::getAllOwnedShares()
{
    try {
        co_return recordsWhere<OwnedShare>(
            *m_box, "OwnedShare", [](const OwnedShare&) { return true; });
    } catch (...) {
        rethrowAsStorageError(
            prefixed("Failed to get all owned shares: "), "OWNED_SHARES_GET_ALL_FAILED");
    }
}

Task<std::vector<OwnedShare>> BoxOwnedShareRepository::getAllOwnedSharesByStrategyId(
    QString strategyId)
{
    try {
        // One strategy can have several shares, so this gives a list, and an empty one when
        // nothing matches. The lambda may capture by reference because the walk ends before this
        // coroutine returns.
        co_return recordsWhere<OwnedShare>(*m_box, "OwnedShare",
            [&](const OwnedShare& share) { return share.strategyId() == strategyId; });
    } catch (...) {
        rethrowAsStorageError(prefixed("Failed to find owned shares by strategyId ", strategyId)
                + QStringLiteral(": "),
            "OWNED_SHARES_FIND_FAILED");
    }
}

Task<std::optional<OwnedShare>> BoxOwnedShareRepository::getOwnedShareByShareId(QString shareId)
{
    try {
        co_return firstWhere<OwnedShare>(*m_box, "OwnedShare",
            [&](const OwnedShare& share) { return share.shareId() == shareId; });
    } catch (...) {
        rethrowAsStorageError(
            prefixed("Failed to find owned share by shareId ", shareId) + QStringLiteral(": "),
            "OWNED_SHARE_FIND_FAILED");
    }
}

Task<void> BoxOwnedShareRepository::updateOwnedShare(OwnedShare share)
{
    try {
        store(*m_box, share);
        co_return;
    } catch (...) {
        rethrowAsStorageError(
            prefixed("Failed to update owned share: "), "OWNED_SHARE_UPDATE_FAILED");
    }
}

Task<void> BoxOwnedShareRepository::deleteOwnedShare(QString id)
{
    try {
        // The box key is the record's own id, not its shareId; a caller that has only the shareId
        // goes through deleteByShareId.
        m_box->deleteKey(BoxKey(id));
        co_return;
    } catch (...) {
        rethrowAsStorageError(
            prefixed("Failed to delete owned share: "), "OWNED_SHARE_DELETE_FAILED");
    }
}

Task<void> BoxOwnedShareRepository::deleteByStrategyId(QString strategyId)
{
    try {
        // The matches are collected into a vector of copies before the first delete, so the box is
        // not changed while it is being walked. Every share of the strategy goes; with no match
        // the loop does nothing.
        for (const OwnedShare& share : co_await getAllOwnedSharesByStrategyId(strategyId))
            co_await deleteOwnedShare(share.id());
    } catch (...) {
        rethrowAsStorageError(prefixed("Failed to delete owned share by strategyId: "),
            "OWNED_SHARE_DELETE_BY_STRATEGY_FAILED");
    }
}

Task<void> BoxOwnedShareRepository::deleteByShareId(QString shareId)
{
    try {
        // Removes at most one record, the first in key order with this shareId; no match is not an
        // error. A failing lookup raises OWNED_SHARE_FIND_FAILED, which then becomes the cause of
        // the error raised below.
        if (const auto share = co_await getOwnedShareByShareId(shareId))
            co_await deleteOwnedShare(share->id());
    } catch (...) {
        rethrowAsStorageError(prefixed("Failed to delete owned share by shareId: "),
            "OWNED_SHARE_DELETE_BY_SHARE_ID_FAILED");
    }
}

// ---- received shares ----

BoxReceivedShareRepository::BoxReceivedShareRepository(const BoxSet& boxes, UserRole role)
    : m_box(boxFrom(boxes, roleBoxName(QStringLiteral("received_shares"), role)))
{
}

Task<std::vector<ReceivedShare>> BoxReceivedShareRepository::getAllReceivedShares()
{
    try {
        co_return recordsWhere<ReceivedShare>(
            *m_box, "ReceivedShare", [](const ReceivedShare&) { return true; });
    } catch (...) {
        rethrowAsStorageError(
            prefixed("Failed to get all received shares: "), "RECEIVED_SHARES_GET_ALL_FAILED");
    }
}

Task<std::optional<ReceivedShare>> BoxReceivedShareRepository::getReceivedShare(QString id)
{
    try {
        const BoxValue value = m_box->get(BoxKey(id));
        // The id is the box key, so this is a direct read without a walk, and foreign values under
        // other keys do not matter here. An absent record is none; a value of another type is an
        // error.
        if (value.isNull())
            co_return std::nullopt;
        co_return recordOf<ReceivedShare>(value, "ReceivedShare");
    } catch (...) {
        rethrowAsStorageError(prefixed("Failed to get received share ", id) + QStringLiteral(": "),
            "RECEIVED_SHARE_GET_FAILED");
    }
}

Task<std::optional<ReceivedShare>> BoxReceivedShareRepository::getReceivedShareByCachedStrategyId(
    QString strategyId)
{
    try {
        co_return firstWhere<ReceivedShare>(*m_box, "ReceivedShare",
            [&](const ReceivedShare& share) { return share.cachedStrategyId() == strategyId; });
    } catch (...) {
        rethrowAsStorageError(prefixed("Failed to find received share by strategyId ", strategyId)
                + QStringLiteral(": "),
            "RECEIVED_SHARE_FIND_FAILED");
    }
}

Task<QString> BoxReceivedShareRepository::createReceivedShare(ReceivedShare share)
{
    try {
        store(*m_box, share);
        co_return share.id();
    } catch (...) {
        rethrowAsStorageError(
            prefixed("Failed to create received share: "), "RECEIVED_SHARE_CREATE_FAILED");
    }
}

Task<void> BoxReceivedShareRepository::updateReceivedShare(ReceivedShare share)
{
    try {
        store(*m_box, share);
        co_return;
    } catch (...) {
        rethrowAsStorageError(
            prefixed("Failed to update received share: "), "RECEIVED_SHARE_UPDATE_FAILED");
    }
}

Task<void> BoxReceivedShareRepository::deleteReceivedShare(QString id)
{
    try {
        m_box->deleteKey(BoxKey(id));
        co_return;
    } catch (...) {
        rethrowAsStorageError(
            prefixed("Failed to delete received share: "), "RECEIVED_SHARE_DELETE_FAILED");
    }
}

Task<void> BoxReceivedShareRepository::deleteByStrategyId(QString strategyId)
{
    try {
        // Unlike the owned shares, where all matches are deleted, this removes only the first
        // record in key order that holds the strategy id.
        if (const auto share = co_await getReceivedShareByCachedStrategyId(strategyId))
            co_await deleteReceivedShare(share->id());
    } catch (...) {
        rethrowAsStorageError(prefixed("Failed to delete received share by strategyId: "),
            "RECEIVED_SHARE_DELETE_BY_STRATEGY_FAILED");
    }
}

} // namespace velmora
