#pragma once

#include "core/platform/platform_appearance.h"

namespace velmora::test {

// A desktop whose user asked for reduced motion.
class AnimationsOff final : public PlatformAppearance {
public:
    bool animationsDisabled() const override { return true; }
};

} // namespace velmora::test
