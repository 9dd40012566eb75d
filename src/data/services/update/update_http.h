#pragma once

#include "core/async/task.h"

#include <QByteArrayView>
#include <QList>
#include <QNetworkRequest>
#include <QPair>

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>

class QNetworkAccessManager;

namespace velmora {

// A transport fault of one GET: refused, reset, timed out. Its text is the platform's.
class UpdateTransportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct UpdateGetLimits {
    std::chrono::milliseconds head;
    std::chrono::milliseconds gap;
};

// One GET that follows no redirect. `onHead` sees the status and the declared length once the
// head arrives (before any body); `onChunk` each piece of the body as it arrives. Either may throw
// to end the transfer; that error reaches the awaiter unchanged. Transport faults and the time
// limits (on the head, then between pieces) fail with UpdateTransportError. UI thread.
Task<void> streamUpdateGet(QNetworkAccessManager& network, QNetworkRequest request,
    UpdateGetLimits limits,
    std::function<void(int status, std::optional<qint64> declaredLength)> onHead,
    std::function<void(QByteArrayView chunk)> onChunk);

} // namespace velmora
