#include "core/numbers.h"

#include "core/platform_errors.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

namespace velmora {

namespace {

// 2^63 as a double: the first value above the int64 range (every double below it converts).
constexpr double kTwoPow63AsDouble = 9223372036854775808.0;

bool fitsInt64(double value)
{
    return value >= -kTwoPow63AsDouble && value < kTwoPow63AsDouble;
}

} // namespace

std::string formatDoubleUtf8(double value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value < 0 ? "-Infinity" : "Infinity";
    if (value == 0)
        return std::signbit(value) ? "-0.0" : "0.0";

    // The shortest digits that read back as the same double, as d.ddde±x; laid out below in
    // fixed or exponent form by the magnitude.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string sci(buf, res.ptr);

    std::string out;
    if (sci.front() == '-') {
        out += '-';
        sci.erase(0, 1);
    }
    const auto ePos = sci.find('e');
    std::string digits = sci.substr(0, ePos);
    if (digits.size() > 1)
        digits.erase(1, 1); // the decimal point
    const int exponent = std::stoi(sci.substr(ePos + 1));
    const int k = static_cast<int>(digits.size());
    // value = 0.digits * 10^n
    const int n = exponent + 1;

    if (n >= k && n <= 21) {
        out += digits;
        out.append(static_cast<std::size_t>(n - k), '0');
        out += ".0";
    } else if (n > 0 && n <= 21) {
        out += digits.substr(0, static_cast<std::size_t>(n));
        out += '.';
        out += digits.substr(static_cast<std::size_t>(n));
    } else if (n > -6 && n <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-n), '0');
        out += digits;
    } else {
        out += digits[0];
        if (k > 1) {
            out += '.';
            out += digits.substr(1);
        }
        out += 'e';
        out += exponent < 0 ? '-' : '+';
        out += std::to_string(exponent < 0 ? -exponent : exponent);
    }
    return out;
}

QString formatDouble(double value)
{
    return QString::fromLatin1(formatDoubleUtf8(value));
}

double euclideanMod(double a, double m)
{
    if (m == 0 || !std::isfinite(a) || std::isnan(m))
        return std::numeric_limits<double>::quiet_NaN();
    const double am = std::fabs(m);
    double r = std::fmod(a, am);
    if (r < 0)
        r += am;
    // A tiny negative remainder plus |m| can round up to |m| itself, which is outside the range.
    if (r >= am || r == 0)
        r = 0.0;
    return r;
}

int64_t euclideanMod(int64_t a, int64_t m)
{
    if (m == 0)
        throw ArgumentError(QStringLiteral("Integer division by zero"), QStringLiteral("m"));
    if (m == -1 || m == 1)
        return 0; // also avoids the overflow of INT64_MIN % -1
    int64_t r = a % m;
    if (r < 0)
        r = m > 0 ? r + m : r - m;
    return r;
}

double roundHalfAwayFromZero(double value)
{
    return std::round(value);
}

int64_t roundToInt64(double value)
{
    return truncateToInt64(std::round(value));
}

int64_t truncateToInt64(double value)
{
    if (std::isnan(value))
        throw RangeError(QStringLiteral("NaN cannot be converted to an integer"));
    if (std::isinf(value))
        throw RangeError(
            formatDouble(value) + QStringLiteral(" cannot be converted to an integer"));
    const double t = std::trunc(value);
    if (!fitsInt64(t))
        throw RangeError(formatDouble(value) + QStringLiteral(" is outside the integer range"));
    return static_cast<int64_t>(t);
}

QString toStringAsFixed(double value, int decimals)
{
    if (decimals < 0 || decimals > 20)
        throw RangeError(QStringLiteral("Invalid value: Not in inclusive range 0..20: ")
            + QString::number(decimals));
    if (!std::isfinite(value) || std::fabs(value) >= 1e21)
        return formatDouble(value);

    // The exact decimal expansion of a double has at most 1074 fractional digits; rounding it
    // by its next digit gives halves away from zero on the exact value (1.005 is just below
    // the half and stays "1.00").
    char buf[1500];
    const auto res
        = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed, 1100);
    std::string exact(buf, res.ptr);
    const auto point = exact.find('.');
    std::string kept = exact.substr(0, point + 1 + static_cast<std::size_t>(decimals));
    if (decimals == 0)
        kept.pop_back(); // the decimal point
    const char next = exact[point + 1 + static_cast<std::size_t>(decimals)];
    if (next >= '5') {
        int i = static_cast<int>(kept.size()) - 1;
        for (; i >= 0; --i) {
            if (kept[static_cast<std::size_t>(i)] == '.')
                continue;
            if (kept[static_cast<std::size_t>(i)] == '9') {
                kept[static_cast<std::size_t>(i)] = '0';
            } else {
                ++kept[static_cast<std::size_t>(i)];
                break;
            }
        }
        if (i < 0)
            kept.insert(kept.begin(), '1');
    }
    if (std::signbit(value))
        kept.insert(kept.begin(), '-');
    return QString::fromLatin1(kept);
}

} // namespace velmora
