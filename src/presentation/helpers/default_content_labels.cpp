#include "presentation/helpers/default_content_labels.h"

#include "presentation/widgets/browser/parts/browser_chrome.h"

namespace velmora {

QColor defaultFolderColor(DefaultEntryKind kind, const ColorScheme& scheme)
{
    switch (kind) {
    case DefaultEntryKind::drill:
        return QColor(0xFF, 0xC1, 0x07);
    case DefaultEntryKind::rule:
        return QColor(0x3F, 0x51, 0xB5);
    case DefaultEntryKind::play:
        break;
    }
    const std::optional<QColor> tertiary
        = scheme.tertiary.isValid() ? std::optional<QColor>(scheme.tertiary) : std::nullopt;
    return browserAccent(tertiary, scheme.secondary);
}

} // namespace velmora
