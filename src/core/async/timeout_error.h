#pragma once

#include "core/platform_errors.h"

namespace velmora {

// A wait that ran out of time: "TimeoutException: <message>".
class TimeoutError : public PlatformError {
public:
    explicit TimeoutError(QString message)
        : PlatformError(std::move(message))
    {
        setText(toString());
    }
    QString toString() const override { return QStringLiteral("TimeoutException: ") + message(); }
};

} // namespace velmora
