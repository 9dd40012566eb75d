#pragma once

#include <QString>
#include <QStringView>

#include <compare>
#include <cstdint>
#include <optional>

namespace velmora {

// A point in time with microsecond resolution and a flag telling whether it is meant as UTC or
// as the machine's local time. Two values are equal only when both fields agree.
struct DateTime {
    int64_t microsecondsSinceEpoch = 0;
    bool isUtc = false;

    // The current time. Times the system stamps itself are local.
    static DateTime now();
    static DateTime nowUtc();
    static DateTime fromMillisecondsSinceEpoch(int64_t ms, bool isUtc = false);
    // Rounded down (toward the past) to whole milliseconds.
    int64_t millisecondsSinceEpoch() const;

    DateTime toUtc() const;
    DateTime toLocal() const;

    // "YYYY-MM-DDTHH:MM:SS.mmm" followed by "uuu" when the microseconds are not zero, and by
    // "Z" for UTC values; local values are written in local wall-clock time, with no offset.
    QString toIso8601() const;

    // Reads ISO-8601 texts: a date alone, date and time with optional fraction (up to 6 digits
    // kept, more are truncated), with "Z", a numeric offset (+hh:mm, +hhmm, +hh) or none
    // (local). Values with a zone come back as UTC. Returns nothing for any other text.
    // Also taken: the basic form without "-" and ":", "," before the fraction, a space for
    // "T", years written as a sign and 4 to 6 digits. Out-of-range fields (month 13, February
    // 30th, hour 24, second 60) are refused, not rolled over.
    static std::optional<DateTime> tryParse(QStringView text);
    // As tryParse, but throws FormatError("Invalid date format", text) on failure.
    static DateTime parse(QStringView text);

    friend bool operator==(const DateTime&, const DateTime&) = default;
    // Orders by instant only (the UTC flag does not change the instant).
    bool isBefore(const DateTime& other) const
    {
        return microsecondsSinceEpoch < other.microsecondsSinceEpoch;
    }
    bool isAfter(const DateTime& other) const
    {
        return microsecondsSinceEpoch > other.microsecondsSinceEpoch;
    }
    DateTime addMicroseconds(int64_t us) const { return { microsecondsSinceEpoch + us, isUtc }; }
    DateTime addMilliseconds(int64_t ms) const { return addMicroseconds(ms * 1000); }

    // "DateTime(2024-01-02T03:04:05.000Z)"-like text for records' text forms: the ISO text.
    QString toString() const { return toIso8601(); }
    size_t hash() const;
};

} // namespace velmora
