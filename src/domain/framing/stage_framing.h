#pragma once

#include "data/models/json_map.h"
#include "data/models/position.h"

#include <vector>

namespace velmora {

// The framing of built-in plays around their posed positions, as fractions of the canvas.
struct StageFraming {
    double panX = 0.0;
    double panY = 0.0;
    double viewWidth = 1.08;
    double viewHeight = 1.3;

    // Positions with a non-finite coordinate are skipped; none left gives the empty framing.
    static StageFraming around(const std::vector<Position>& positions);
    // The saved viewport and the authored frame, ten entries.
    JsonMap toMetadata() const;
    friend bool operator==(const StageFraming&, const StageFraming&) = default;
};

} // namespace velmora
