#include "core/date_time.h"

#include "core/platform_errors.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <functional>
#include <limits>

namespace velmora {

namespace {

constexpr int64_t kUsPerSecond = 1'000'000;
constexpr int64_t kUsPerDay = 86'400 * kUsPerSecond;
// 100 million days either side of the epoch, as far as dates reach.
constexpr int64_t kMaxDays = 100'000'000;

int64_t floorDiv(int64_t a, int64_t b)
{
    const int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

struct CivilDate {
    int64_t year;
    int month;
    int day;
};

// Days since 1970-01-01 of a proleptic Gregorian date and back (H. Hinnant's algorithms).
int64_t daysFromCivil(int64_t y, int m, int d)
{
    y -= m <= 2;
    const int64_t era = floorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

CivilDate civilFromDays(int64_t z)
{
    z += 719468;
    const int64_t era = floorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return { yoe + era * 400 + (m <= 2), m, d };
}

bool isLeapYear(int64_t y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(int64_t y, int m)
{
    static constexpr int days[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    return m == 2 && isLeapYear(y) ? 29 : days[m - 1];
}

// The local zone's offset from UTC in seconds at an instant, from the C library's rules for
// the machine's zone (TZ, else /etc/localtime), which hold every offset change, past and
// planned. localtime_r reads the zone once and again only after tzset(); a zone read per call
// (a stat of /etc/localtime each time) costs more than the rest of a date's text, so it is read
// again at most once a minute, and a change of the machine's zone shows within that.
int localOffsetSecondsAt(int64_t us)
{
    static std::atomic<int64_t> nextZoneRead { std::numeric_limits<int64_t>::min() };
    const int64_t tick = std::chrono::steady_clock::now().time_since_epoch().count();
    int64_t due = nextZoneRead.load(std::memory_order_relaxed);
    if (tick >= due
        && nextZoneRead.compare_exchange_strong(due,
            tick + std::chrono::steady_clock::duration(std::chrono::minutes(1)).count(),
            std::memory_order_relaxed))
        tzset();
    // Offsets change on whole seconds; every int64 count of microseconds fits a tm year.
    const time_t seconds = static_cast<time_t>(floorDiv(us, kUsPerSecond));
    std::tm local {};
    if (!localtime_r(&seconds, &local))
        return 0;
    return static_cast<int>(local.tm_gmtoff);
}

int64_t offsetUsAt(int64_t us)
{
    return int64_t(localOffsetSecondsAt(us)) * kUsPerSecond;
}

// The instant a local wall-clock time names. The offsets a day either side of it hold the one
// change of offset near it, if any; each is tried. A wall time that occurs twice (clocks set
// back) gives the later instant; one that never occurs (clocks set forward) is read with the
// offset in effect before the change, so it lands as far after the change as it was meant
// after the last valid time.
int64_t localWallToInstant(int64_t wallUs)
{
    const int64_t before = offsetUsAt(wallUs - kUsPerDay);
    const int64_t after = offsetUsAt(wallUs + kUsPerDay);
    const int64_t early = wallUs - before;
    if (before == after)
        return early;
    const int64_t late = wallUs - after;
    const bool earlyHolds = offsetUsAt(early) == before;
    const bool lateHolds = offsetUsAt(late) == after;
    if (earlyHolds && lateHolds)
        return std::max(early, late);
    if (lateHolds)
        return late;
    return early;
}

// Writes `value` (not negative) as at least `width` decimal digits, zero-padded, and returns the
// position after them.
char16_t* writePadded(char16_t* out, int64_t value, int width)
{
    char16_t digits[20];
    int count = 0;
    do {
        digits[count++] = char16_t(u'0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int i = count; i < width; ++i)
        *out++ = u'0';
    while (count > 0)
        *out++ = digits[--count];
    return out;
}

// A cursor over the text with the few reads the ISO-8601 grammar needs.
class Reader {
public:
    explicit Reader(QStringView text)
        : m_text(text)
    {
    }

    bool atEnd() const { return m_pos >= m_text.size(); }
    char16_t peek() const { return atEnd() ? u'\0' : m_text[m_pos].unicode(); }
    bool accept(char16_t c)
    {
        if (peek() != c)
            return false;
        ++m_pos;
        return true;
    }
    int digitsAhead() const
    {
        qsizetype i = m_pos;
        while (i < m_text.size() && m_text[i] >= u'0' && m_text[i] <= u'9')
            ++i;
        return static_cast<int>(i - m_pos);
    }
    // Exactly `count` digits as a number; false when fewer are there.
    bool number(int count, int64_t& out)
    {
        if (digitsAhead() < count)
            return false;
        out = 0;
        for (int i = 0; i < count; ++i)
            out = out * 10 + (m_text[m_pos++].unicode() - u'0');
        return true;
    }

private:
    QStringView m_text;
    qsizetype m_pos = 0;
};

struct Parsed {
    int64_t year = 0;
    int64_t month = 1;
    int64_t day = 1;
    int64_t hour = 0;
    int64_t minute = 0;
    int64_t second = 0;
    int64_t micro = 0;
    bool hasZone = false;
    int64_t offsetSeconds = 0;
};

bool parseFields(QStringView text, Parsed& p)
{
    Reader r(text);

    // Year: four to six digits with an optional sign (the expanded form reaches past 9999).
    int64_t sign = 1;
    if (r.accept(u'-'))
        sign = -1;
    else
        r.accept(u'+');
    // A run of more than six digits is the basic form (no "-"): its last four are month and day.
    const int run = r.digitsAhead();
    const bool extended = run <= 6;
    const int yearDigits = extended ? run : run - 4;
    if (yearDigits < 4 || yearDigits > 6 || !r.number(yearDigits, p.year))
        return false;
    p.year *= sign;
    if (extended && !r.accept(u'-'))
        return false;
    if (!r.number(2, p.month) || (extended && !r.accept(u'-')) || !r.number(2, p.day))
        return false;
    if (r.digitsAhead() > 0)
        return false;
    if (p.month < 1 || p.month > 12 || p.day < 1 || p.day > daysInMonth(p.year, int(p.month)))
        return false;
    // The range of instants the value can hold, with room for any offset.
    const int64_t days = daysFromCivil(p.year, int(p.month), int(p.day));
    if (days > kMaxDays || days < -kMaxDays)
        return false;
    if (r.atEnd())
        return true;

    if (!(r.accept(u'T') || r.accept(u't') || r.accept(u' ')))
        return false;
    if (!r.number(2, p.hour))
        return false;
    const bool colon = r.accept(u':');
    if (r.digitsAhead() >= 2) {
        r.number(2, p.minute);
        if ((colon && r.accept(u':')) || (!colon && r.digitsAhead() >= 2)) {
            if (!r.number(2, p.second))
                return false;
            if (r.accept(u'.') || r.accept(u',')) {
                const int fraction = r.digitsAhead();
                if (fraction == 0)
                    return false;
                int64_t digit = 0;
                for (int i = 0; i < fraction; ++i) {
                    r.number(1, digit);
                    if (i < 6)
                        p.micro = p.micro * 10 + digit;
                }
                for (int i = fraction; i < 6; ++i)
                    p.micro *= 10;
            }
        }
    } else if (colon) {
        return false;
    }
    if (p.hour > 23 || p.minute > 59 || p.second > 59)
        return false;

    if (r.accept(u'Z') || r.accept(u'z')) {
        p.hasZone = true;
    } else if (r.peek() == u'+' || r.peek() == u'-') {
        const int64_t offsetSign = r.accept(u'-') ? -1 : (r.accept(u'+'), 1);
        int64_t oh = 0;
        int64_t om = 0;
        if (!r.number(2, oh))
            return false;
        if (r.accept(u':')) {
            if (!r.number(2, om))
                return false;
        } else if (r.digitsAhead() > 0 && !r.number(2, om)) {
            return false;
        }
        if (oh > 23 || om > 59)
            return false;
        p.hasZone = true;
        p.offsetSeconds = offsetSign * (oh * 3600 + om * 60);
    }
    return r.atEnd();
}

} // namespace

DateTime DateTime::now()
{
    return nowUtc().toLocal();
}

DateTime DateTime::nowUtc()
{
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return { std::chrono::duration_cast<std::chrono::microseconds>(since).count(), true };
}

DateTime DateTime::fromMillisecondsSinceEpoch(int64_t ms, bool isUtc)
{
    return { ms * 1000, isUtc };
}

int64_t DateTime::millisecondsSinceEpoch() const
{
    return floorDiv(microsecondsSinceEpoch, 1000);
}

DateTime DateTime::toUtc() const
{
    return { microsecondsSinceEpoch, true };
}

DateTime DateTime::toLocal() const
{
    return { microsecondsSinceEpoch, false };
}

QString DateTime::toIso8601() const
{
    int64_t wallUs = microsecondsSinceEpoch;
    // Saturated: the extreme values (used as bounds) must not overflow into the other end.
    if (!isUtc && __builtin_add_overflow(wallUs, offsetUsAt(microsecondsSinceEpoch), &wallUs))
        wallUs = microsecondsSinceEpoch < 0 ? std::numeric_limits<int64_t>::min()
                                            : std::numeric_limits<int64_t>::max();
    const int64_t days = floorDiv(wallUs, kUsPerDay);
    int64_t inDay = wallUs % kUsPerDay; // not wallUs - days * kUsPerDay: that overflows at the ends
    if (inDay < 0)
        inDay += kUsPerDay;
    const CivilDate date = civilFromDays(days);

    // Written into a buffer: the text is made for every stamp a record carries, and a QString
    // per field cost more than the date arithmetic.
    char16_t text[40];
    char16_t* out = text;
    if (date.year < 0 || date.year > 9999) {
        // The expanded form for years outside 0..9999.
        *out++ = date.year < 0 ? u'-' : u'+';
        out = writePadded(out, date.year < 0 ? -date.year : date.year,
            date.year < -9999 || date.year > 9999 ? 6 : 4);
    } else {
        out = writePadded(out, date.year, 4);
    }
    *out++ = u'-';
    out = writePadded(out, date.month, 2);
    *out++ = u'-';
    out = writePadded(out, date.day, 2);
    *out++ = u'T';
    const int64_t seconds = inDay / kUsPerSecond;
    out = writePadded(out, seconds / 3600, 2);
    *out++ = u':';
    out = writePadded(out, seconds / 60 % 60, 2);
    *out++ = u':';
    out = writePadded(out, seconds % 60, 2);
    *out++ = u'.';
    const int64_t micros = inDay % kUsPerSecond;
    out = writePadded(out, micros / 1000, 3);
    if (micros % 1000 != 0)
        out = writePadded(out, micros % 1000, 3);
    if (isUtc)
        *out++ = u'Z';
    return QString(reinterpret_cast<const QChar*>(text), out - text);
}

std::optional<DateTime> DateTime::tryParse(QStringView text)
{
    Parsed p;
    if (!parseFields(text, p))
        return std::nullopt;

    const int64_t wallUs = daysFromCivil(p.year, int(p.month), int(p.day)) * kUsPerDay
        + ((p.hour * 60 + p.minute) * 60 + p.second) * kUsPerSecond + p.micro;
    if (p.hasZone)
        return DateTime { wallUs - p.offsetSeconds * kUsPerSecond, true };

    return DateTime { localWallToInstant(wallUs), false };
}

DateTime DateTime::parse(QStringView text)
{
    if (auto value = tryParse(text))
        return *value;
    throw FormatError(QStringLiteral("Invalid date format"), text.toString());
}

size_t DateTime::hash() const
{
    const size_t h = std::hash<int64_t> {}(microsecondsSinceEpoch);
    return h ^ (isUtc ? 0x9e3779b97f4a7c15ULL : 0);
}

} // namespace velmora
