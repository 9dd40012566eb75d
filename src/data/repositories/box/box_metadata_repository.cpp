/*
 * Stores single typed values in one box: the setValue overloads all lead to put, which keeps the
 * kind of the value, and getValue reads it back as the type the caller names. Each operation
 * catches whatever the box throws and raises it again under a code of its own.
 */
#include "data/repositories/box/box_metadata_repository.h"

#include "data/repositories/storage/storage_errors.h"

#include "box_store/box/box.h"
#include "core/platform_errors.h"

namespace velmora {

using box_store::BoxKey;
using box_store::BoxValue;

BoxMetadataRepository::BoxMetadataRepository(const BoxSet& boxes)
    : m_box(boxFrom(boxes, QStringLiteral("metadata")))
{
}

Task<void> BoxMetadataRepository::put(QString key, std::variant<QString, bool, int64_t> value)
{
    try {
        // The visitor picks the BoxValue constructor for the alternative held, so true stays a
        // boolean and an int64_t 1 a whole number. The key is not moved away, as the catch block
        // needs it for its message.
        m_box->put(BoxKey(key), std::visit([](auto v) { return BoxValue(v); }, value));
        co_return;
    } catch (...) {
        rethrowAsStorageError(
            QStringLiteral("Failed to set metadata value for key ") + key + QStringLiteral(": "),
            "METADATA_SET_FAILED");
    }
}

// Callers must pass a real QString: a plain char literal would select the bool overload, since
// pointer to bool is a standard conversion.
Task<void> BoxMetadataRepository::setValue(QString key, QString value)
{
    return put(std::move(key), std::move(value));
}

Task<void> BoxMetadataRepository::setValue(QString key, bool value)
{
    return put(std::move(key), value);
}

Task<void> BoxMetadataRepository::setValue(QString key, int64_t value)
{
    return put(std::move(key), value);
}

template<typename T> Task<std::optional<T>> BoxMetadataRepository::getValue(QString key)
{
    try {
        const BoxValue value = m_box->get(BoxKey(key));
        // Only a null value reads as none, so a stored false or 0 still counts as set.
        if (value.isNull())
            co_return std::nullopt;
        if constexpr (std::is_same_v<T, QString>)
            co_return value.toString();
        else if constexpr (std::is_same_v<T, bool>)
            co_return value.toBool();
        else
            co_return value.toInt();
    } catch (...) {
        rethrowAsStorageError(
            QStringLiteral("Failed to get metadata value for key ") + key + QStringLiteral(": "),
            "METADATA_GET_FAILED");
    }
}

// The template body is visible only here, so a further type needs its own line, an extern
// declaration in the header and a branch in getValue.
template Task<std::optional<QString>> BoxMetadataRepository::getValue<QString>(QString);
template Task<std::optional<bool>> BoxMetadataRepository::getValue<bool>(QString);
template Task<std::optional<int64_t>> BoxMetadataRepository::getValue<int64_t>(QString);

Task<void> BoxMetadataRepository::removeValue(QString key)
{
    try {
        m_box->deleteKey(BoxKey(key));
        co_return;
    } catch (...) {
        rethrowAsStorageError(
            QStringLiteral("Failed to remove metadata value for key ") + key + QStringLiteral(": "),
            "METADATA_REMOVE_FAILED");
    }
}

} // namespace velmora
