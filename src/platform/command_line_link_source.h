#pragma once

#include "core/platform/app_link_source.h"

#include <QStringList>

namespace velmora {

// The Linux link source: the desktop file hands a link over as the first command-line argument;
// links that arrive later come only through the single-instance socket, so the stream of later
// links stays empty. UI thread.
class CommandLineLinkSource final : public AppLinkSource {
public:
    // `arguments` without the program path.
    explicit CommandLineLinkSource(QStringList arguments);

    std::optional<QString> initialLink() override;
    Subscription listen(LinkListener onLink, ErrorListener onError) override;

private:
    QStringList m_arguments;
};

} // namespace velmora
