#pragma once

#include "data/models/sharing/cloud_owned_share.h"
#include "data/models/sharing/cloud_received_share.h"
#include "data/models/sharing/received_share_models.h"
#include "data/models/sharing/share_models.h"
#include "data/models/sync_models.h"

#include "core/async/task.h"

#include <QString>

#include <memory>

namespace velmora {

class OwnedShareCloudCodec;
class SyncEncodingHelper;
class SyncEngineContext;

// Carries the user's share records from device to device: the links the user made (owned
// shares) and the live copies the user took (received shares). Until a pass of a kind has
// completed on this device, a local record missing in the cloud was never sent and is uploaded;
// afterwards it was removed elsewhere and is deleted here. Rows missing here are always brought
// down. Neither pass reports a failure: one that reaches the pass ends it without completing
// it, and a record that failed is tried again by the next pass. UI thread.
class SyncShareHandler {
public:
    // Without an encoding helper no received share's play can be rebuilt.
    explicit SyncShareHandler(
        SyncEngineContext& context, std::shared_ptr<SyncEncodingHelper> encoding = {});
    SyncShareHandler(const SyncShareHandler&) = delete;
    SyncShareHandler& operator=(const SyncShareHandler&) = delete;
    virtual ~SyncShareHandler();

    virtual Task<void> syncOwnedShares();
    virtual Task<void> syncReceivedShares();
    // Only a queued delete acts: the cloud row goes; one that is already gone counts as done.
    virtual Task<void> processReceivedShareSyncOperation(SyncOperation operation);

private:
    // Whether the record is settled: false when it is still to be sent by a later pass.
    Task<bool> uploadOwnedShare(OwnedShare share);
    Task<void> downloadOwnedShare(CloudOwnedShare row);
    Task<void> adoptShareKey(OwnedShare share, QString rowId);
    // The record saved as mirrored, once its row was written or seen; a failed save is left
    // for the next pass.
    Task<void> markMirrored(OwnedShare share);
    Task<void> markMirrored(ReceivedShare share);
    Task<void> uploadReceivedShare(ReceivedShare share);
    Task<void> downloadReceivedShare(CloudReceivedShare row);
    // The local play copy of a received share, retrieved through its link.
    Task<Strategy> rebuildReceivedCopy(CloudReceivedShare row);
    const OwnedShareCloudCodec& ownedShareCodec();

    SyncEngineContext& m_context;
    std::shared_ptr<SyncEncodingHelper> m_encoding;
    std::shared_ptr<const OwnedShareCloudCodec> m_ownedShareCodec;
};

} // namespace velmora
