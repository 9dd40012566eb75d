#pragma once

#include <memory>

namespace velmora {

enum class PlatformBrightness { light, dark };

// What the operating system says about appearance: its light or dark preference and its
// accessibility request to turn animations off. The default reads the palette's lightness and
// keeps animations on; the platform module installs the desktop portal's answer. UI thread.
class PlatformAppearance {
public:
    virtual ~PlatformAppearance() = default;
    virtual PlatformBrightness brightness() const;
    virtual bool animationsDisabled() const { return false; }

    static std::shared_ptr<PlatformAppearance> instance();
    // Null restores the default.
    static void setInstance(std::shared_ptr<PlatformAppearance> appearance);
};

} // namespace velmora
