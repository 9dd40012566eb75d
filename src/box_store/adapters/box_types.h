#pragma once

#include "box_store/binary/box_object.h"
#include "core/date_time.h"

#include <QString>

#include <chrono>

namespace velmora::box_store {

// A date and time stored without its zone: it always reads back as local time.
struct DateTimeWithoutTZ : DateTime {
    DateTimeWithoutTZ() = default;
    explicit DateTimeWithoutTZ(const DateTime& value)
        : DateTime(value)
    {
    }
};

template<> struct BoxBaseOf<DateTimeWithoutTZ> {
    using type = DateTime;
};

// An integer of any size, held as its decimal text (an optional "-" and digits).
struct BigInt {
    QString decimal;
    friend bool operator==(const BigInt&, const BigInt&) = default;
};

using Duration = std::chrono::microseconds;

// A time of day: hour 0 to 23 and minute 0 to 59.
struct TimeOfDay {
    int hour = 0;
    int minute = 0;
    friend bool operator==(const TimeOfDay&, const TimeOfDay&) = default;
};

} // namespace velmora::box_store
