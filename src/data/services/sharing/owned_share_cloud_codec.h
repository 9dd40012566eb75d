#pragma once

#include "data/models/sharing/cloud_owned_share.h"
#include "data/models/sharing/share_models.h"
#include "data/services/crypto/dek_field_sealer.h"

#include "core/async/task.h"

#include <QString>

#include <memory>

namespace velmora {

// Turns an owned share record into its cloud row and back. Only the share name is sealed here
// (with the data key, no bound text); the two keys travel as the record holds them, already
// sealed. UI thread.
class OwnedShareCloudCodec {
public:
    explicit OwnedShareCloudCodec(std::shared_ptr<const DekFieldSealer> sealer);

    // Fails only when the record has a share name and the data key is locked ("Cannot
    // encrypt: DEK not available").
    Task<CloudOwnedShare> toCloud(OwnedShare record, QString userId) const;
    // Never fails because of the share name: one that cannot be opened (another account's
    // key, a damaged text) leaves the record without a name.
    Task<OwnedShare> toLocal(CloudOwnedShare row, QString strategyName) const;

private:
    std::shared_ptr<const DekFieldSealer> m_sealer;
};

} // namespace velmora
