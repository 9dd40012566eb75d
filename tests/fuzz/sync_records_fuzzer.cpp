// Arbitrary input into the sync engine's readers of stored and received records. The first byte
// chooses: even, the rest is a stored box value (the sync records and enumerations among the
// registered types); odd, the rest is a cloud row as JSON for the play, template and folder row
// and share row readers. A reader may refuse its input with an exception but never crash; a stored
// sync record that reads must write and read back as the same record.

#include "data/models/box/model_type_adapters.h"
#include "data/models/box/sync_type_adapters.h"
#include "data/models/sharing/cloud_owned_share.h"
#include "data/models/sharing/cloud_received_share.h"
#include "data/models/sync_models.h"
#include "data/models/sync_remote_models.h"
#include "data/repositories/remote/internal/table_records.h"
#include "data/repositories/remote/remote_row_parsing.h"

#include "box_store/binary/binary_reader.h"
#include "box_store/binary/binary_writer.h"
#include "box_store/box_store.h"
#include "core/json.h"

#include "record_fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>

using namespace velmora;

namespace {

using Stored = fuzz::StoredRecords<ModelTypeAdapters, SyncTypeAdapters>;

QString asGiven(const QString& id)
{
    return id;
}

template<typename Metadata> remote_table::TableTraits<Metadata> traits(bool folder)
{
    remote_table::TableTraits<Metadata> t {};
    t.cloudId = asGiven;
    t.localId = asGiven;
    t.groupColumn = folder ? "parent_group_id" : "group_id";
    t.groupValue = asGiven;
    t.requiresCreatedAt = folder;
    return t;
}

using fuzz::quietly;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t* rest = data + 1;
    const size_t restSize = size - 1;
    if (data[0] % 2 == 0) {
        Stored::check<SyncOperation, SyncMetadata>(rest, restSize);
        return 0;
    }
    Json row;
    try {
        row = parseJson(std::string_view(reinterpret_cast<const char*>(rest), restSize));
    } catch (const std::exception&) {
        return 0;
    }
    quietly(
        [&] { (void)remote_table::rowMetadataOf<RemoteStrategyMetadata>(row, asGiven).toJson(); });
    quietly(
        [&] { (void)remote_table::rowMetadataOf<RemoteTemplateMetadata>(row, asGiven).toJson(); });
    quietly([&] {
        RemoteStrategyGroupMetadata folder;
        remote_table::readSyncColumns(row, folder);
        (void)folder.toJson();
    });
    quietly(
        [&] { (void)remote_table::encryptedRowOf(row, traits<RemoteStrategyMetadata>(false)); });
    quietly([&] {
        (void)remote_table::encryptedRowOf(row, traits<RemoteStrategyGroupMetadata>(true));
    });
    // A share row that reads writes the same columns back.
    quietly([&] {
        const CloudOwnedShare share = CloudOwnedShare::fromJson(row);
        if (!(CloudOwnedShare::fromJson(share.toJson()) == share))
            std::abort();
    });
    quietly([&] {
        const CloudReceivedShare share = CloudReceivedShare::fromJson(row);
        if (!(CloudReceivedShare::fromJson(share.toJson()) == share))
            std::abort();
    });
    if (row.is_object())
        for (const char* column : { "encrypted_ssk", "encrypted_share_key", "share_key_nonce" })
            if (row.contains(column))
                quietly([&] { (void)remote_row_parsing::bytesToBase64(row[column]); });
    return 0;
}
