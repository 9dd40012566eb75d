#pragma once

#include "core/async/task.h"
#include "core/subscription.h"

#include <functional>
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
    // Completes once the first answers are in, or once waiting for them is given up; never
    // fails. Until then both answers are the fallback's. The default knows them at once.
    virtual Task<void> settled() { return Task<void>::ready(); }

    static std::shared_ptr<PlatformAppearance> instance();
    // Null restores the default.
    static void setInstance(std::shared_ptr<PlatformAppearance> appearance);
    // Called after either answer of the installed appearance changes, whichever is installed.
    static Subscription listen(std::function<void()> listener);

protected:
    // Tells the listeners, when this is the installed appearance.
    void notifyChanged() const;
};

} // namespace velmora
