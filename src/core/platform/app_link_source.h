#pragma once

#include "core/subscription.h"

#include <QString>

#include <exception>
#include <functional>
#include <optional>

namespace velmora {

// Where the platform hands app links to the process: the link it was started with and the
// links that arrive while it runs. UI thread.
class AppLinkSource {
public:
    using LinkListener = std::function<void(const QString& uri)>;
    using ErrorListener = std::function<void(std::exception_ptr)>;

    virtual ~AppLinkSource() = default;
    // The start link, or none; may throw.
    virtual std::optional<QString> initialLink() = 0;
    // Later links until the subscription ends; may throw.
    virtual Subscription listen(LinkListener onLink, ErrorListener onError) = 0;
};

} // namespace velmora
