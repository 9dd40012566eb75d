#pragma once

#include "data/models/sharing/share_models.h"

#include <QString>

namespace velmora {

// How a link that cannot be opened is explained: the badge's icon, the headline and the
// explanation, in the current language. A value.
struct ShareErrorInfo {
    char32_t icon = 0;
    QString title;
    QString message;

    static ShareErrorInfo of(ShareError error);
    friend bool operator==(const ShareErrorInfo&, const ShareErrorInfo&) = default;
};

} // namespace velmora
