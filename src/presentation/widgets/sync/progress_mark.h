#pragma once

#include "presentation/widgets/foundation/busy_ring.h"

namespace velmora {

// The busy ring of the sync and account screens: its stroke follows its size, and it waits for
// `setRunning(true)` before it shows anything. UI thread.
class ProgressMark final : public BusyRing {
public:
    explicit ProgressMark(int diameter, QWidget* parent = nullptr);
};

} // namespace velmora
