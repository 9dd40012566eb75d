#include "data/models/box/sync_type_adapters.h"

#include "data/models/box/internal/record_fields.h"
#include "data/models/sync_models.h"

#include "box_store/binary/binary_reader.h"
#include "box_store/binary/binary_writer.h"
#include "box_store/box_store.h"
#include "core/platform_errors.h"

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
        writer.writeByte(static_cast<int>(value));
    }

private:
    QString m_name;
};

class SyncOperationAdapter : public TypeAdapter<SyncOperation> {
public:
    SyncOperationAdapter()
        : TypeAdapter(SyncTypeIds::syncOperation)
    {
    }
    QString name() const override { return QStringLiteral("SyncOperationAdapter"); }
    SyncOperation readObject(BinaryReader& reader) const override
    {
        Fields f(reader);
        SyncOperation op;
        op.id = f.text(0);
        op.entityId = f.text(1);
        op.type = f.object<SyncOperationType>(2, "a SyncOperationType");
        op.version = f.integer(3);
        op.retryCount = f.integerOr(4, 0);
        op.queuedAt = f.date(5);
        op.lastError = f.optionalText(6);
        op.entityType = f.objectOr<SyncEntityType>(7, SyncEntityType::strategy, "a SyncEntityType");
        return op;
    }
    void writeObject(BinaryWriter& writer, const SyncOperation& v) const override
    {
        writeFields(writer,
            { { 0, v.id }, { 1, v.entityId }, { 2, BoxValue::object(v.type) }, { 3, v.version },
                { 4, v.retryCount }, { 5, date(v.queuedAt) }, { 6, text(v.lastError) },
                { 7, BoxValue::object(v.entityType) } });
    }
};

class SyncMetadataAdapter : public TypeAdapter<SyncMetadata> {
public:
    SyncMetadataAdapter()
        : TypeAdapter(SyncTypeIds::syncMetadata)
    {
    }
    QString name() const override { return QStringLiteral("SyncMetadataAdapter"); }
    SyncMetadata readObject(BinaryReader& reader) const override
    {
        Fields f(reader);
        SyncMetadata m;
        m.lastStrategySync = f.optionalDate(0);
        m.lastTemplateSync = f.optionalDate(1);
        m.lastStrategyGroupSync = f.optionalDate(2);
        m.lastTemplateGroupSync = f.optionalDate(3);
        m.userId = f.optionalText(4);
        m.lastReceivedShareSync = f.optionalDate(5);
        m.lastOwnedShareSync = f.optionalDate(6);
        // No field 7: written before the schema existed.
        m.cursorSchema = f.integerOr(7, 0);
        return m;
    }
    void writeObject(BinaryWriter& writer, const SyncMetadata& v) const override
    {
        writeFields(writer,
            { { 0, date(v.lastStrategySync) }, { 1, date(v.lastTemplateSync) },
                { 2, date(v.lastStrategyGroupSync) }, { 3, date(v.lastTemplateGroupSync) },
                { 4, text(v.userId) }, { 5, date(v.lastReceivedShareSync) },
                { 6, date(v.lastOwnedShareSync) }, { 7, v.cursorSchema } });
    }
};

template<typename E> MakeAdapter strict(int typeId, const char* name)
{
    return [typeId, name] { return std::make_shared<StrictEnumAdapter<E>>(typeId, name); };
}

} // namespace

void SyncTypeAdapters::registerAdapters()
{
    registerAdapters(box_store::BoxStore::instance());
}

void SyncTypeAdapters::registerAdapters(box_store::TypeRegistry& registry)
{
    registerMissing(registry,
        {
            { SyncTypeIds::syncOperationType,
                strict<SyncOperationType>(
                    SyncTypeIds::syncOperationType, "SyncOperationTypeAdapter") },
            { SyncTypeIds::syncState,
                strict<SyncState>(SyncTypeIds::syncState, "SyncStateAdapter") },
            { SyncTypeIds::syncOperation, [] { return std::make_shared<SyncOperationAdapter>(); } },
            { SyncTypeIds::strategySyncState,
                strict<StrategySyncState>(
                    SyncTypeIds::strategySyncState, "StrategySyncStateAdapter") },
            { SyncTypeIds::syncEntityType,
                strict<SyncEntityType>(SyncTypeIds::syncEntityType, "SyncEntityTypeAdapter") },
            { SyncTypeIds::syncMetadata, [] { return std::make_shared<SyncMetadataAdapter>(); } },
        });
}

} // namespace velmora
