/*
 * Checks how DateTime writes instants as ISO 8601 text and reads them back, in UTC and in local
 * time. A value is a count of microseconds since the epoch with a flag for UTC, and the tables
 * pair such counts with the expected text. A text with a zone is read as a UTC value, one without
 * as a local value. Tests that expect a given local text first set the zone through
 * ScopedTimeZone, which changes the TZ variable of the whole process until its scope ends.
 */
#include "core/date_time.h"
#include "core/platform_errors.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <limits>
#include <optional>

using velmora::DateTime;

namespace {

// 2024-01-02T03:04:05.006007Z
constexpr int64_t kSample = 1704164645006007;

// Runs a test under a fixed POSIX zone (no zone database needed) and puts the old one back.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz)
    {
        // The old value is copied before setenv() runs, because the pointer from getenv() need not
        // stay valid after the variable changes.
        if (const char* old = std::getenv("TZ"))
            m_old = old;
        setenv("TZ", tz, 1);
        // Makes the C library take over the new value; without this call, conversions might go on
        // with the zone read earlier.
        tzset();
    }
    ~ScopedTimeZone()
    {
        // An unset variable is not the same as an empty one, so its absence is remembered and
        // restored as absence.
        if (m_old)
            setenv("TZ", m_old->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> m_old;
};

} // namespace

// The fraction has three digits when the count is a whole number of milliseconds and six
// otherwise: kSample gives .006007 and kSample - 7 gives .006. Counts below zero lie before 1970,
// so -1 is the last microsecond of 1969. Each text is also read back to the same value.
TEST(ValuesDateTime, WritesUtc)
{
    // -62135596800000000 is the start of year 1. One day earlier, 86400000000 microseconds, falls
    // in year 0, which is written as 0000.
    const struct {
        int64_t us;
        const char* text;
    } cases[] = {
        { 0, "1970-01-01T00:00:00.000Z" },
        { kSample, "2024-01-02T03:04:05.006007Z" },
        { kSample - 7, "2024-01-02T03:04:05.006Z" },
        { kSample - 6007, "2024-01-02T03:04:05.000Z" },
        { kSample - 6000, "2024-01-02T03:04:05.000007Z" },
        { -1, "1969-12-31T23:59:59.999999Z" },
        { -1000, "1969-12-31T23:59:59.999Z" },
        { 1709164800000000, "2024-02-29T00:00:00.000Z" },
        { -62135596800000000, "0001-01-01T00:00:00.000Z" },
        { -62135596800000000 - 86400000000LL, "0000-12-31T00:00:00.000Z" },
        { 253402300800000000, "+010000-01-01T00:00:00.000Z" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DateTime({ c.us, true }).toIso8601(), QString::fromLatin1(c.text)) << c.us;
        EXPECT_EQ(DateTime::parse(QString::fromLatin1(c.text)), DateTime({ c.us, true })) << c.text;
    }
}

// The offset is subtracted from the wall time: 05:04 at +02:00 is 03:04 UTC, and 21:34 on 1
// January at -05:30 is 03:04 on 2 January. The result has the UTC flag set, whichever zone the
// text named.
TEST(ValuesDateTime, ParsesZonesToUtc)
{
    // The differences from kSample show what a shorter text leaves out: 7 without the
    // microseconds, 6007 without the fraction, and 5000000 more without the seconds.
    const struct {
        const char* text;
        int64_t us;
    } cases[] = {
        { "2024-01-02T03:04:05.006007Z", kSample },
        { "2024-01-02T03:04:05.006007z", kSample },
        { "2024-01-02T03:04:05.006Z", kSample - 7 },
        { "2024-01-02T03:04:05Z", kSample - 6007 },
        { "2024-01-02T03:04Z", kSample - 5006007 },
        { "2024-01-02 03:04:05.006007Z", kSample },
        { "2024-01-02T05:04:05.006007+02:00", kSample },
        { "2024-01-02T05:04:05.006007+0200", kSample },
        { "2024-01-02T05:04:05.006007+02", kSample },
        { "2024-01-01T21:34:05.006007-05:30", kSample },
        { "2024-01-02T03:04:05.006007+00:00", kSample },
        { "2024-01-02T03:04:05,006007Z", kSample },
        // More than six fraction digits are cut, not rounded.
        { "2024-01-02T03:04:05.0060079Z", kSample },
        { "2024-01-02T03:04:05.0060Z", kSample - 7 },
        { "2024-01-02T03:04:05.1Z", kSample - 6007 + 100000 },
        { "20240102T030405.006007Z", kSample },
        { "2024-01-02T00:30:00+01:00", 1704151800000000 },
    };
    for (const auto& c : cases) {
        const auto parsed = DateTime::tryParse(QString::fromLatin1(c.text));
        // Ends the test when the text was refused, since the next line dereferences the result.
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(*parsed, DateTime({ c.us, true })) << c.text;
    }
}

// Covers missing and short fields, separators used in one place and left out in another, days the
// month does not have, values out of range such as hour 24 or second 60, incomplete zones and text
// around the date. The whole input has to match, so even a trailing space or newline makes
// tryParse() return nothing.
TEST(ValuesDateTime, RejectsInvalidTexts)
{
    const char* cases[] = {
        "",
        "2024",
        "2024-01",
        "2024-1-02",
        "2024-01-2",
        "2024-0102",
        "202401-02",
        "2024-13-01",
        "2024-00-10",
        "2024-02-30",
        "2023-02-29",
        "2024-01-00",
        "2024-01-02T",
        "2024-01-02T3:04",
        "2024-01-02T24:00:00Z",
        "2024-01-02T03:60",
        "2024-01-02T03:04:60Z",
        "2024-01-02T03:",
        "2024-01-02T03:04:05.Z",
        "2024-01-02T03:04:05+2",
        "2024-01-02T03:04:05+24:00",
        "2024-01-02T03:04:05+02:60",
        "2024-01-02T03:04:05Zjunk",
        "2024-01-02T03:04:05.006 ",
        " 2024-01-02",
        "2024-01-02X03:04:05",
        "1234567-01-01",
        "abc",
        "2024-01-02T03:04:05.006\n",
    };
    for (const char* text : cases)
        EXPECT_FALSE(DateTime::tryParse(QString::fromLatin1(text))) << '"' << text << '"';
}

TEST(ValuesDateTime, ParseFailureIsFormatError)
{
    try {
        // The text has the right form, but February 2024 ends on the 29th.
        DateTime::parse(u"2024-02-30");
        // Reached when parse() returns without throwing.
        FAIL() << "no exception";
    } catch (const velmora::FormatError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Invalid date format"));
        // toString() adds the refused text on a second line, which message() leaves out.
        EXPECT_EQ(e.toString(), QStringLiteral("FormatException: Invalid date format\n2024-02-30"));
    }
}

// In a POSIX zone text a positive offset lies west of UTC, so CET-1 is one hour ahead. M3.5.0 and
// M10.5.0 are the last Sundays of March and October; the clocks change at 02:00 unless a time
// follows, as /3 does for October.
TEST(ValuesDateTime, LocalValuesUseTheMachineZone)
{
    // Central European time: +01:00 in winter, +02:00 in summer.
    ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    const struct {
        int64_t us;
        const char* text;
    } cases[] = {
        { kSample, "2024-01-02T04:04:05.006007" },
        { kSample - 6007, "2024-01-02T04:04:05.000" },
        { 1719835200000000, "2024-07-01T14:00:00.000" },
        { 0, "1970-01-01T01:00:00.000" },
    };
    for (const auto& c : cases) {
        // The count is in UTC for local values as well, and the zone affects the text: 12:00 UTC
        // on 1 July is written as 14:00.
        const DateTime local { c.us, false };
        EXPECT_EQ(local.toIso8601(), QString::fromLatin1(c.text));
        EXPECT_EQ(DateTime::parse(QString::fromLatin1(c.text)), local) << c.text;
    }
    // A date alone is local midnight.
    EXPECT_EQ(DateTime::parse(u"2024-07-01"), DateTime({ 1719784800000000, false }));
    // The same wall time with a zone is a UTC value of another instant.
    EXPECT_EQ(DateTime::parse(u"2024-07-01T14:00:00.000Z"), DateTime({ 1719842400000000, true }));
}

// Reading a local text without an offset is not clear-cut near a change: some wall times do not
// occur and others occur twice. The checks fix which instant is chosen in both cases.
TEST(ValuesDateTime, LocalTimesAroundOffsetChanges)
{
    ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    // 02:30 never happens on 2024-03-31 (clocks go from 02:00 to 03:00): it is read as 03:30.
    const DateTime skipped = DateTime::parse(u"2024-03-31T02:30:00");
    // 03:30 in summer time is 01:30 UTC, half an hour after the change.
    EXPECT_EQ(skipped, DateTime({ 1711848600000000, false }));
    EXPECT_EQ(skipped.toIso8601(), QStringLiteral("2024-03-31T03:30:00.000"));
    // 02:30 happens twice on 2024-10-27: the later one is taken.
    EXPECT_EQ(DateTime::parse(u"2024-10-27T02:30:00"), DateTime({ 1729992600000000, false }));
    // The instants around each change read back, except the one in the repeated hour, which
    // comes back as its later twin.
    const int64_t springChange = 1711846800000000;
    // Both changes fall at 01:00 UTC. In March the wall clock goes from 02:00 to 03:00, in October
    // from 03:00 back to 02:00.
    const int64_t autumnChange = 1729990800000000;
    for (int64_t us :
        { springChange - 1, springChange, springChange + 1, autumnChange, autumnChange + 1 }) {
        const DateTime value { us, false };
        EXPECT_EQ(DateTime::parse(value.toIso8601()), value) << us;
    }
    // One microsecond before the change this wall time occurs for the first time. The text cannot
    // say which of the two it means, so reading it gives the second, 3600000000 microseconds
    // later.
    EXPECT_EQ(DateTime({ autumnChange - 1, false }).toIso8601(),
        QStringLiteral("2024-10-27T02:59:59.999999"));
    EXPECT_EQ(DateTime::parse(u"2024-10-27T02:59:59.999999"),
        DateTime({ autumnChange - 1 + 3600000000LL, false }));
}

// Rows come in pairs around a change. For GMT0BST in March the microsecond before it is
// 00:59:59.999999 and the next one is 02:00, because the hour from 01:00 is skipped.
TEST(ValuesDateTime, LocalTextsFollowEachZonesOffsetChanges)
{
    // Each row switches the zone, so a zone set between two calls is used at once. The rows sit
    // on both sides of a change of offset: hour and half-hour changes, both hemispheres, zones
    // behind UTC and with half-hour offsets.
    const struct {
        const char* zone;
        int64_t us;
        const char* text;
        // 0, or for a wall time of the repeated hour how much later its twin, the one the text
        // reads back as, falls
        int64_t twinLater;
    } cases[] = {
        { "GMT0BST,M3.5.0/1,M10.5.0", 1711846800000000 - 1, "2024-03-31T00:59:59.999999", 0 },
        { "GMT0BST,M3.5.0/1,M10.5.0", 1711846800000000, "2024-03-31T02:00:00.000", 0 },
        { "GMT0BST,M3.5.0/1,M10.5.0", 1729990800000000 - 1, "2024-10-27T01:59:59.999999",
            3600000000 },
        { "GMT0BST,M3.5.0/1,M10.5.0", 1729990800000000, "2024-10-27T01:00:00.000", 0 },
        { "EST5EDT,M3.2.0,M11.1.0", 1710054000000000 - 1, "2024-03-10T01:59:59.999999", 0 },
        { "EST5EDT,M3.2.0,M11.1.0", 1710054000000000, "2024-03-10T03:00:00.000", 0 },
        { "EST5EDT,M3.2.0,M11.1.0", 1730613600000000 - 1000, "2024-11-03T01:59:59.999",
            3600000000 },
        { "EST5EDT,M3.2.0,M11.1.0", 1730613600000000, "2024-11-03T01:00:00.000", 0 },
        { "AEST-10AEDT,M10.1.0,M4.1.0/3", 1712419200000000 - 1, "2024-04-07T02:59:59.999999",
            3600000000 },
        { "AEST-10AEDT,M10.1.0,M4.1.0/3", 1712419200000000, "2024-04-07T02:00:00.000", 0 },
        { "AEST-10AEDT,M10.1.0,M4.1.0/3", 1728144000000000 - 1, "2024-10-06T01:59:59.999999", 0 },
        { "AEST-10AEDT,M10.1.0,M4.1.0/3", 1728144000000000, "2024-10-06T03:00:00.000", 0 },
        { "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", 1712415600000000 - 1,
            "2024-04-07T01:59:59.999999", 1800000000 },
        { "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", 1712415600000000, "2024-04-07T01:30:00.000", 0 },
        { "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", 1728142200000000 - 1,
            "2024-10-06T01:59:59.999999", 0 },
        { "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", 1728142200000000, "2024-10-06T02:30:00.000", 0 },
        { "NST3:30NDT,M3.2.0,M11.1.0", 1710048600000000 - 1, "2024-03-10T01:59:59.999999", 0 },
        { "NST3:30NDT,M3.2.0,M11.1.0", 1710048600000000, "2024-03-10T03:00:00.000", 0 },
        { "NST3:30NDT,M3.2.0,M11.1.0", 1730608200000000, "2024-11-03T01:00:00.000", 0 },
        // Far from today the zone's rule still holds.
        { "CET-1CEST,M3.5.0,M10.5.0/3", 4118083200000000, "2100-07-01T02:00:00.000", 0 },
        { "CET-1CEST,M3.5.0,M10.5.0/3", -2522880000000000, "1890-01-20T01:00:00.000", 0 },
    };
    for (const auto& c : cases) {
        // Made and destroyed in each pass, so the previous zone is restored before the next row
        // sets its own.
        ScopedTimeZone zone(c.zone);
        const DateTime local { c.us, false };
        EXPECT_EQ(local.toIso8601(), QString::fromLatin1(c.text)) << c.zone << " " << c.us;
        // A row with 0 must read back as itself. In a repeated period the later twin is expected:
        // an hour on for most zones here, but 1800000000 microseconds where the clocks go back by
        // half an hour.
        EXPECT_EQ(DateTime::parse(QString::fromLatin1(c.text)), local.addMicroseconds(c.twinLater))
            << c.zone << " " << c.text;
    }
}

TEST(ValuesDateTime, LocalTextsFollowTheZoneDatabasesHistory)
{
    // Offsets the zone database records for years whose rules differ from today's; a machine
    // without the database has nothing to check here.
    if (!std::ifstream("/usr/share/zoneinfo/Europe/London"))
        GTEST_SKIP() << "no zone database";
    // This is a name looked up in the database and not a rule, so the offset can follow the
    // recorded history of each year.
    ScopedTimeZone zone("Europe/London");
    // The first count is 400 days before the epoch, midnight UTC on 27 November 1968. It is
    // written as 01:00 although it lies in winter, because the offset was one hour all year.
    const struct {
        int64_t us;
        const char* text;
    } cases[] = {
        // British Standard Time: summer time all year from 1968 to 1971.
        { -34560000000000, "1968-11-27T01:00:00.000" },
        { 69818400000000, "1972-03-19T03:00:00.000" },
        { 69818400000000 - 1, "1972-03-19T01:59:59.999999" },
        { 1704164645006007, "2024-01-02T03:04:05.006007" },
        { 4118083200000000, "2100-07-01T01:00:00.000" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(DateTime({ c.us, false }).toIso8601(), QString::fromLatin1(c.text)) << c.us;
}

TEST(ValuesDateTime, ExtremeValuesWriteWithoutOverflow)
{
    // Fourteen hours ahead of UTC, so adding the offset to the largest count of microseconds would
    // exceed int64_t.
    ScopedTimeZone zone("XYZ-14");
    for (int64_t us : { std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min() })
        for (bool utc : { true, false })
            EXPECT_FALSE(DateTime({ us, utc }).toIso8601().isEmpty());
    // For the largest count the UTC text is checked in full; the other combinations just have to
    // give some text.
    EXPECT_EQ(DateTime({ std::numeric_limits<int64_t>::max(), true }).toIso8601(),
        QStringLiteral("+294247-01-10T04:00:54.775807Z"));
}

TEST(ValuesDateTime, LocalWritingAgreesWithQt)
{
    // Uses whatever zone the machine has, as both sides of the comparison convert with the same
    // one.
    const int64_t instants[] = { 0, kSample, 1719835200123000, -86400000000LL * 400 };
    for (int64_t us : instants) {
        // Qt counts milliseconds here, so the microseconds are cut on both sides, by us / 1000
        // here and by us - us % 1000 below. For kSample both leave .006.
        const QString qt
            = QDateTime::fromMSecsSinceEpoch(us / 1000, Qt::LocalTime).toString(Qt::ISODateWithMs);
        EXPECT_EQ(DateTime({ us - us % 1000, false }).toIso8601(), qt);
    }
}

TEST(ValuesDateTime, RoundTripsBothFlags)
{
    // Five and a half hours behind UTC and without summer time, so no wall time is skipped or
    // repeated and each local text leads back to one instant.
    ScopedTimeZone zone("XYZ+05:30");
    // The last two are the final microseconds of the years 9999 and 0, where the local date and
    // the UTC date can differ.
    const int64_t instants[]
        = { 0, 1, -1, 999, kSample, -kSample, 123456789, 253402300799999999, -62135596800000001 };
    for (int64_t us : instants)
        for (bool utc : { true, false }) {
            // Equality includes the flag, so the check also shows that a text with Z comes back as
            // UTC and one without as local.
            const DateTime value { us, utc };
            EXPECT_EQ(DateTime::parse(value.toIso8601()), value) << value.toIso8601().toStdString();
        }
}

TEST(ValuesDateTime, FarYearsWriteAndReadBackInBothForms)
{
    // Years before 1000 keep four digits; outside 0..9999 the sign and six digits. The local
    // text is a wall time an hour ahead (winter) or two (summer); it can cross into another
    // year.
    ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    // In the first row the last second of year 999 in UTC is already the year 1000 an hour ahead.
    // The years 0 and -4 are leap years, so 29 February exists in both.
    const struct {
        int64_t us;
        const char* utc;
        const char* local;
    } cases[] = {
        { -30610224000001000, "0999-12-31T23:59:59.999Z", "1000-01-01T00:59:59.999" },
        { -30610224000000001, "0999-12-31T23:59:59.999999Z", "1000-01-01T00:59:59.999999" },
        { -62004268799999999, "0005-03-01T00:00:00.000001Z", "0005-03-01T01:00:00.000001" },
        { -62162121600000000, "0000-02-29T00:00:00.000Z", "0000-02-29T01:00:00.000" },
        { -62288308799999500, "-0004-02-29T12:00:00.000500Z", "-0004-02-29T13:00:00.000500" },
        { -377736739200000000, "-010000-01-01T00:00:00.000Z", "-010000-01-01T01:00:00.000" },
        { 253402300800123456, "+010000-01-01T00:00:00.123456Z", "+010000-01-01T01:00:00.123456" },
        { 3833744202611012000, "+123456-07-08T09:10:11.012Z", "+123456-07-08T11:10:11.012" },
    };
    for (const auto& c : cases) {
        const DateTime utc { c.us, true };
        const DateTime local { c.us, false };
        EXPECT_EQ(utc.toIso8601(), QString::fromLatin1(c.utc)) << c.us;
        EXPECT_EQ(local.toIso8601(), QString::fromLatin1(c.local)) << c.us;
        EXPECT_EQ(DateTime::tryParse(QString::fromLatin1(c.utc)), utc) << c.utc;
        EXPECT_EQ(DateTime::tryParse(QString::fromLatin1(c.local)), local) << c.local;
    }
    // The same instants with numeric offsets, and far dates that do not exist.
    EXPECT_EQ(DateTime::tryParse(u"+010000-01-01T02:00:00.123456+02:00"),
        DateTime({ 253402300800123456, true }));
    // 06:30 at -05:30 is 12:00 UTC. A short fraction is filled up on the right, so .0005 means 500
    // microseconds.
    EXPECT_EQ(DateTime::tryParse(u"-0004-02-29T06:30:00.0005-05:30"),
        DateTime({ -62288308799999500, true }));
    // Year -1 is not a leap year, there is no month 13, and a year of seven digits is too long.
    for (const char16_t* text : { u"-0001-02-29T00:00:00Z", u"+010000-13-01", u"+1234567-01-01" })
        EXPECT_FALSE(DateTime::tryParse(text)) << QString::fromUtf16(text).toStdString();
}

TEST(ValuesDateTime, EqualityNeedsBothFields)
{
    const DateTime utc { kSample, true };
    // Both values name the same instant but differ in the flag. They are unequal although neither
    // is before or after the other, so code must not conclude equality from the order.
    EXPECT_NE(utc, utc.toLocal());
    EXPECT_EQ(utc.toLocal().toUtc(), utc);
    EXPECT_FALSE(utc.isBefore(utc.toLocal()));
    EXPECT_FALSE(utc.isAfter(utc.toLocal()));
    EXPECT_TRUE(utc.isBefore(utc.addMicroseconds(1)));
    // Rounds down and not towards zero: one microsecond before the epoch belongs to millisecond
    // -1.
    EXPECT_EQ(DateTime({ -1, true }).millisecondsSinceEpoch(), -1);
    EXPECT_EQ(DateTime::fromMillisecondsSinceEpoch(-5, true), DateTime({ -5000, true }));
    // Unequal values may share a hash in general; this checks that the flag takes part in it.
    // Equal values, as on the next line, must have equal hashes.
    EXPECT_NE(utc.hash(), utc.toLocal().hash());
    EXPECT_EQ(utc.hash(), DateTime({ kSample, true }).hash());
}

TEST(ValuesDateTime, NowIsLocalAndNowUtcIsUtc)
{
    EXPECT_FALSE(DateTime::now().isUtc);
    EXPECT_TRUE(DateTime::nowUtc().isUtc);
    // A clock value left in milliseconds would be a thousand times too small and fail here.
    EXPECT_GT(DateTime::nowUtc().microsecondsSinceEpoch, 1704067200000000); // after 2024
}
