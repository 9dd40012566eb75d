#pragma once

#include "core/date_time.h"

#include <QString>

namespace velmora::testing {

// The time an ISO-8601 text names; the test-support headers share this one definition.
inline DateTime at(const char* iso)
{
    return DateTime::parse(QString::fromLatin1(iso));
}

inline DateTime at(const char16_t* iso)
{
    return DateTime::parse(iso);
}

} // namespace velmora::testing
