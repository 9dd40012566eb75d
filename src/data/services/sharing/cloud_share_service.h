#pragma once

#include "data/models/strategy.h"

#include "core/async/task.h"

#include <QString>

#include <optional>

namespace velmora {

// A live link opened: the play as its owner last published it and what the recipient may do.
struct RetrievedShareData {
    Strategy strategy {};
    std::optional<QString> shareName {};
    bool allowCopying = true;
    bool allowEditing = false;
};

// The backend side of live links, as the sync engine reaches it. UI thread.
class CloudShareService {
public:
    virtual ~CloudShareService() = default;
    // Opens the share with its link key (padded base64, either alphabet). Without counting a
    // view it first checks that the share is accessible; a share that is missing, revoked,
    // expired, paused or at its view limit fails with ShareAccessException
    // "SHARE_ACCESS_DENIED".
    virtual Task<RetrievedShareData> retrieveShare(QString shareId, QString linkKey, bool countView)
        = 0;
};

} // namespace velmora
