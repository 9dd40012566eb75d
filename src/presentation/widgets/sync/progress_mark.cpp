/*
 * Builds a stopped ring whose stroke is diameter / 9, never under 2.
 */
#include "presentation/widgets/sync/progress_mark.h"

#include <algorithm>

namespace velmora {

ProgressMark::ProgressMark(int diameter, QWidget* parent)
    : BusyRing(diameter, std::max(2, diameter / 9), parent)
{
    setRunning(false);
}

} // namespace velmora
