#pragma once

#include <cstddef>

namespace velmora::bench {

struct ListMoveFigures {
    double ratio; // the move's frame against grabbing the unchanged window
    double frameMs; // median of the move's frame
    std::size_t checksum;
};

// Needs a QApplication. All zero when the list did not show the plan's rows.
ListMoveFigures measureListMove(int rounds);

} // namespace velmora::bench
