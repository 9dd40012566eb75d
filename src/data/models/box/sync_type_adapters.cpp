/*
 * Turns the sync records and their enumerations into box form and back, and puts their adapters in
 * a type registry. One generic record adapter walks a record's field list with visitFields in both
 * directions, so a field's place in that list is its stored index. readField and boxField choose
 * the conversion from the field's C++ type and have to stay a matched pair. Enumerations are
 * stored as objects with adapters of their own, registered in the same call as the records.
 */
#include "data/models/box/sync_type_adapters.h"

#include "data/models/box/internal/record_fields.h"
#include "data/models/internal/sync_fields.h"
#include "data/models/sync_models.h"

#include "box_store/binary/binary_reader.h"
#include "box_store/binary/binary_writer.h"
#include "box_store/box_store.h"
#include "core/platform_errors.h"

#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

namespace velmora {

namespace {

using namespace box_form;
using box_store::TypeAdapter;

// Unlike the model's enumerations, a sync enumeration refuses an index it does not know: a
// queued operation read as another kind of change would do the wrong thing to the cloud.
template<typename E> class StrictEnumAdapter : public TypeAdapter<E> {
public:
    StrictEnumAdapter(int typeId, const char* name)
        : TypeAdapter<E>(typeId)
        , m_name(QString::fromLatin1(name))
    {
    }
    QString name() const override { return m_name; }
    E readObject(BinaryReader& reader) const override
    {
        const int index = reader.readByte();
        const std::optional<E> value = enumFromIndex<E>(index);
        if (!value)
            throw RangeError(QStringLiteral("Index out of range: %1 is not a valid %2 index")
                                 .arg(index)
                                 .arg(QLatin1String(EnumInfo<E>::typeName)));
        return *value;
    }
    void writeObject(BinaryWriter& writer, const E& value) const override
    {
        // The enumerator's numeric value is what gets stored, so reordering enumerators changes
        // the meaning of bytes already written.
        writer.writeByte(static_cast<int>(value));
    }

private:
    QString m_name;
};

template<typename E> const char* enumWhat()
{
    // A static string for each enumeration keeps the characters alive after the return; c_str() of
    // a temporary would dangle.
    static const std::string what = std::string("a ") + EnumInfo<E>::typeName;
    return what.c_str();
}

// One stored field by its type. A field outside `defaulted` must be present; one inside keeps the
// value it came with when absent.
template<typename T> void readField(const Fields& f, int i, bool defaulted, T& out)
{
    if (defaulted && !f.has(i))
        return;
    // Types not listed fall to the last branch, which expects an enumeration. A field of another
    // kind, a bool for instance, needs its own branch first.
    if constexpr (std::is_same_v<T, QString>)
        out = f.text(i);
    else if constexpr (std::is_same_v<T, std::optional<QString>>)
        out = f.optionalText(i);
    else if constexpr (std::is_same_v<T, int64_t>)
        out = f.integer(i);
    else if constexpr (std::is_same_v<T, DateTime>)
        out = f.date(i);
    else if constexpr (std::is_same_v<T, std::optional<DateTime>>)
        out = f.optionalDate(i);
    else
        out = f.object<T>(i, enumWhat<T>());
}

template<typename T> BoxValue boxField(const T& v)
{
    // Mirrors readField: a type converted differently here would be stored in a form its getter
    // there does not expect.
    if constexpr (std::is_enum_v<T>)
        return BoxValue::object(v);
    else if constexpr (std::is_same_v<T, std::optional<QString>>)
        return text(v);
    else if constexpr (std::is_same_v<T, DateTime> || std::is_same_v<T, std::optional<DateTime>>)
        return date(v);
    else
        return BoxValue(v);
}

// A sync record in its box form: field i is the i-th of the record's field list. `fallback`
// holds the values the `defaulted` fields take when a stored record lacks them.
template<typename R> class SyncRecordAdapter : public TypeAdapter<R> {
public:
    SyncRecordAdapter(int typeId, const char* name, R fallback, std::vector<int> defaulted)
        : TypeAdapter<R>(typeId)
        , m_name(QString::fromLatin1(name))
        , m_fallback(std::move(fallback))
        , m_defaulted(std::move(defaulted))
    {
    }
    QString name() const override { return m_name; }
    R readObject(BinaryReader& reader) const override
    {
        Fields f(reader);
        // Starts from a copy of the fallback because readField leaves an absent defaulted field
        // untouched.
        R record = m_fallback;
        int i = 0;
        // The order of the field list is the stored format. A field inserted in the middle would
        // shift the later indexes and send old values to the wrong fields; one added at the end
        // shifts nothing, and belongs in `defaulted` if older records lack it.
        models_internal::visitFields(
            [&](const char*, auto& field) {
                // Looked up before `i++` below moves on. With { 4, 7 }, an absent field 4 is left
                // alone, while field 5 goes to its getter.
                const bool defaulted
                    = std::find(m_defaulted.begin(), m_defaulted.end(), i) != m_defaulted.end();
                readField(f, i++, defaulted, field);
            },
            record);
        return record;
    }
    void writeObject(BinaryWriter& writer, const R& v) const override
    {
        FieldList fields;
        models_internal::visitFields(
            [&](const char*, const auto& field) {
                // The size before the append is the next index: 0 for the first field, 1 for the
                // second. Defaulted fields are written too, so an older record gains them when it
                // is saved again.
                fields.emplace_back(static_cast<int>(fields.size()), boxField(field));
            },
            v);
        writeFields(writer, fields);
    }

private:
    QString m_name;
    R m_fallback;
    std::vector<int> m_defaulted;
};

template<typename E> MakeAdapter strict(int typeId, const char* name)
{
    // The lambda keeps the pointer, not a copy of the text, so `name` must outlive the factory;
    // the callers pass string literals.
    return [typeId, name] { return std::make_shared<StrictEnumAdapter<E>>(typeId, name); };
}

} // namespace

void SyncTypeAdapters::registerAdapters()
{
    registerAdapters(box_store::BoxStore::instance());
}

void SyncTypeAdapters::registerAdapters(box_store::TypeRegistry& registry)
{
    // Each id is given twice, as the key and to the adapter, and the two must match.
    registerMissing(registry,
        {
            { SyncTypeIds::syncOperationType,
                strict<SyncOperationType>(
                    SyncTypeIds::syncOperationType, "SyncOperationTypeAdapter") },
            { SyncTypeIds::syncState,
                strict<SyncState>(SyncTypeIds::syncState, "SyncStateAdapter") },
            { SyncTypeIds::syncOperation,
                [] {
                    // An operation stored before retries or entity kinds existed.
                    return std::make_shared<SyncRecordAdapter<SyncOperation>>(
                        SyncTypeIds::syncOperation, "SyncOperationAdapter", SyncOperation {},
                        std::vector<int> { 4, 7 });
                } },
            { SyncTypeIds::strategySyncState,
                strict<StrategySyncState>(
                    SyncTypeIds::strategySyncState, "StrategySyncStateAdapter") },
            { SyncTypeIds::syncEntityType,
                strict<SyncEntityType>(SyncTypeIds::syncEntityType, "SyncEntityTypeAdapter") },
            { SyncTypeIds::syncMetadata,
                [] {
                    // No cursor schema: written before the schema existed.
                    return std::make_shared<SyncRecordAdapter<SyncMetadata>>(
                        SyncTypeIds::syncMetadata, "SyncMetadataAdapter",
                        SyncMetadata { .cursorSchema = 0 }, std::vector<int> { 7 });
                } },
        });
}

} // namespace velmora
