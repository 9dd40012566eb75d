#pragma once

#include <cstddef>

namespace velmora::bench {

struct TeamSheetFigures {
    double ratio; // preparing the team session sheet against reading what it needs from the caches
    std::size_t checksum;
};

// A checksum of zero: the sheet did not come out with every play named.
TeamSheetFigures measureTeamSheet(int rounds);

} // namespace velmora::bench
