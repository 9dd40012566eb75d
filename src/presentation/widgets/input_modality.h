#pragma once

#include "core/subscription.h"

#include <QObject>
#include <QString>

#include <functional>

class QEvent;

namespace velmora {

enum class PointerPrecision { fine, coarse };
QString toString(PointerPrecision precision);

// Whether the user works with a fine pointer (mouse, trackpad) or a coarse one (touch, pen),
// switched by pointer-down events only. UI thread.
class InputModality {
public:
    static PointerPrecision current();
    // Takes one event: a press from a touch screen or pen gives coarse, one from a mouse or
    // trackpad fine; other events and unknown devices change nothing.
    static void observe(const QEvent& event);
    static Subscription listen(std::function<void(PointerPrecision)> listener);
    static void resetForTesting();
};

// The application-wide route that shows every event to InputModality before it is delivered.
class InputModalityFilter final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace velmora
