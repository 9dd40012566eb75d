#pragma once

#include "presentation/painting/viewer_frame.h"

#include "data/services/export/export_models.h"

#include <functional>
#include <optional>

namespace velmora {

// The export dialog's choices, held by the editor while the user composes a frame for them.
struct ExportVideoOptions {
    ExportVideoFormat format = ExportVideoFormat::story;
    bool includeLink = false;
    // The frame composed for this export; none uses the play's own frame.
    std::optional<ViewerFrame> viewerFrame;

    // The same format and link choice with the frame `frameOf` gives.
    ExportVideoOptions copyWith(const std::function<std::optional<ViewerFrame>()>& frameOf) const
    {
        return { format, includeLink, frameOf() };
    }
    friend bool operator==(const ExportVideoOptions&, const ExportVideoOptions&) = default;
};

} // namespace velmora
