/*
 * Defines how received and owned shares are laid out as numbered box fields, and hands their
 * adapters, with one for the update status, to the caller as a table of rows. Nothing is
 * registered here; the makers in the rows build adapters when called. Both records use field 12
 * for the mirrored mark, which is stored only when false and read as true when absent. Reader and
 * writer of each class must keep the same numbers.
 */
#include "data/models/box/internal/record_fields.h"
#include "data/models/box/model_type_adapters.h"
#include "data/models/sharing/received_share_models.h"
#include "data/models/sharing/share_models.h"

namespace velmora::box_form {

namespace {

using box_store::TypeAdapter;

class ReceivedShareAdapter : public TypeAdapter<ReceivedShare> {
public:
    ReceivedShareAdapter()
        : TypeAdapter(ModelTypeIds::receivedShare)
    {
    }
    QString name() const override { return QStringLiteral("ReceivedShareAdapter"); }
    ReceivedShare readObject(BinaryReader& reader) const override
    {
        Fields f(reader);
        // Share key and nonce are optional, and are passed on just as stored; no decryption
        // happens while reading.
        return ReceivedShare({
            .id = f.text(0),
            .shareId = f.text(1),
            .encryptedShareKey = f.optionalText(2),
            .shareKeyNonce = f.optionalText(3),
            .cachedStrategyId = f.text(4),
            .lastKnownChecksum = f.optionalText(5),
            .originalName = f.text(6),
            .receivedAt = f.date(7),
            .lastUpdateCheck = f.optionalDate(8),
            .isLiveUpdating = f.boolOr(9, false),
            .ownerDisplayName = f.optionalText(10),
            .hasUpdateAvailable = f.boolOr(11, false),
            // Records from before the mark were treated as mirrored.
            .mirrored = f.boolOr(12, true),
        });
    }
    void writeObject(BinaryWriter& writer, const ReceivedShare& v) const override
    {
        // The list is a named variable, not an inline argument, because a thirteenth entry may be
        // appended before writing.
        FieldList fields { { 0, v.id() }, { 1, v.shareId() }, { 2, text(v.encryptedShareKey()) },
            { 3, text(v.shareKeyNonce()) }, { 4, v.cachedStrategyId() },
            { 5, text(v.lastKnownChecksum()) }, { 6, v.originalName() },
            { 7, date(v.receivedAt()) }, { 8, date(v.lastUpdateCheck()) },
            { 9, v.isLiveUpdating() }, { 10, text(v.ownerDisplayName()) },
            { 11, v.hasUpdateAvailable() } };
        // Written only when it says something: a mirrored record keeps its twelve fields.
        if (!v.mirrored())
            fields.emplace_back(12, false);
        writeFields(writer, fields);
    }
};

class OwnedShareAdapter : public TypeAdapter<OwnedShare> {
public:
    OwnedShareAdapter()
        : TypeAdapter(ModelTypeIds::ownedShare)
    {
    }
    QString name() const override { return QStringLiteral("OwnedShareAdapter"); }
    OwnedShare readObject(BinaryReader& reader) const override
    {
        Fields f(reader);
        // The encryptedSsk and its nonce are required, while the share key pair is optional and
        // sits in fields 10 and 11, not 2 and 3 as in a received share.
        return OwnedShare({
            .id = f.text(0),
            .shareId = f.text(1),
            .strategyId = f.text(2),
            .encryptedSsk = f.text(3),
            .sskNonce = f.text(4),
            .createdAt = f.date(5),
            .lastSyncedAt = f.optionalDate(6),
            .lastKnownChecksum = f.optionalText(7),
            .strategyName = f.text(8),
            .shareName = f.optionalText(9),
            .encryptedShareKey = f.optionalText(10),
            .shareKeyNonce = f.optionalText(11),
            .mirrored = f.boolOr(12, true),
        });
    }
    void writeObject(BinaryWriter& writer, const OwnedShare& v) const override
    {
        FieldList fields { { 0, v.id() }, { 1, v.shareId() }, { 2, v.strategyId() },
            { 3, v.encryptedSsk() }, { 4, v.sskNonce() }, { 5, date(v.createdAt()) },
            { 6, date(v.lastSyncedAt()) }, { 7, text(v.lastKnownChecksum()) },
            { 8, v.strategyName() }, { 9, text(v.shareName()) },
            { 10, text(v.encryptedShareKey()) }, { 11, text(v.shareKeyNonce()) } };
        // A mirrored share is written with fields 0 to 11 and reads back as true through the
        // fallback; an unmirrored one gains field 12 holding false. Changing the fallback to false
        // would flip every stored mirrored share.
        if (!v.mirrored())
            fields.emplace_back(12, false);
        writeFields(writer, fields);
    }
};

} // namespace

std::vector<AdapterRow> shareAdapterRows()
{
    // Each row's key must equal the id its adapter reports. The record adapters fix theirs in
    // their constructors, while the enum adapter is given its id here. Neither record above stores
    // a ShareUpdateStatus, so its row stands independently of them.
    return {
        { ModelTypeIds::receivedShare, [] { return std::make_shared<ReceivedShareAdapter>(); } },
        { ModelTypeIds::shareUpdateStatus,
            named<NamedEnumAdapter<ShareUpdateStatus>>(
                ModelTypeIds::shareUpdateStatus, "ShareUpdateStatusAdapter") },
        { ModelTypeIds::ownedShare, [] { return std::make_shared<OwnedShareAdapter>(); } },
    };
}

} // namespace velmora::box_form
