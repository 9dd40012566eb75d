/*
 * Parses version texts and orders the results. Parsing cuts the build metadata and then the
 * pre-release off the end, which leaves three dot-separated numbers. Comparison goes from major to
 * patch and then through the pre-release identifiers, and the other two functions build on it.
 * Build metadata does not affect the order, so two versions can compare as 0 and still differ
 * under operator==.
 */
#include "core/semantic_version.h"

#include "core/text.h"

#include <limits>

namespace velmora {

namespace {

bool isDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// A numeric part: digits only, leading zeros allowed, within int64.
std::optional<int64_t> numberOf(const QString& text)
{
    // This check comes first because toLongLong alone would also accept a sign or surrounding
    // spaces.
    if (!isDigits(text))
        return std::nullopt;
    bool fits = false;
    const qlonglong value = text.toLongLong(&fits, 10);
    if (!fits)
        return std::nullopt;
    return value;
}

// The digits without their leading zeros ("0" stays "0").
QStringView significant(const QString& digits)
{
    qsizetype first = 0;
    // Stopping before the last digit keeps one zero: "007" becomes "7" and "000" becomes "0".
    while (first + 1 < digits.size() && digits[first] == u'0')
        ++first;
    return QStringView(digits).mid(first);
}

bool isIdentifier(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        const bool ok = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z')
            || (c >= u'A' && c <= u'Z') || c == u'-';
        if (!ok)
            return false;
    }
    return true;
}

std::optional<QStringList> identifiersOf(const QString& text)
{
    // Splitting keeps empty parts, so "a..b" or a trailing dot is refused by the identifier check.
    const QStringList parts = text.split(u'.');
    for (const QString& part : parts) {
        if (!isIdentifier(part))
            return std::nullopt;
    }
    return parts;
}

int sign(int64_t value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

} // namespace

std::optional<SemanticVersion> tryParseVersion(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    QString rest = trimText(*text);
    SemanticVersion version;
    // The plus is handled before the dash because build metadata may contain dashes: in
    // "1.2.3+a-b" the dash starts no pre-release.
    if (const qsizetype plus = rest.indexOf(u'+'); plus >= 0) {
        const auto build = identifiersOf(rest.mid(plus + 1));
        if (!build)
            return std::nullopt;
        version.build = *build;
        rest.truncate(plus);
    }
    // Only the first dash separates, so "1.0.0-x-y" has the single identifier "x-y".
    if (const qsizetype dash = rest.indexOf(u'-'); dash >= 0) {
        const auto pre = identifiersOf(rest.mid(dash + 1));
        if (!pre)
            return std::nullopt;
        version.preRelease = *pre;
        rest.truncate(dash);
    }
    const QStringList core = rest.split(u'.');
    if (core.size() != 3)
        return std::nullopt;
    const auto major = numberOf(core[0]);
    const auto minor = numberOf(core[1]);
    const auto patch = numberOf(core[2]);
    if (!major || !minor || !patch)
        return std::nullopt;
    version.major = *major;
    version.minor = *minor;
    version.patch = *patch;
    return version;
}

int compareVersions(const SemanticVersion& a, const SemanticVersion& b)
{
    // Parsed parts are not negative, so the difference of two of them cannot overflow.
    if (a.major != b.major)
        return sign(a.major - b.major);
    if (a.minor != b.minor)
        return sign(a.minor - b.minor);
    if (a.patch != b.patch)
        return sign(a.patch - b.patch);
    // If just one side has a pre-release, that side is lower: 1.0.0-rc comes before 1.0.0. If
    // neither has one, the versions are equal.
    if (a.preRelease.isEmpty() || b.preRelease.isEmpty())
        return a.preRelease.isEmpty() == b.preRelease.isEmpty() ? 0
                                                                : (a.preRelease.isEmpty() ? 1 : -1);
    const qsizetype n = std::min(a.preRelease.size(), b.preRelease.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QString& x = a.preRelease[i];
        const QString& y = b.preRelease[i];
        const bool xNum = isDigits(x);
        const bool yNum = isDigits(y);
        if (xNum && yNum) {
            // As numbers of any size: without leading zeros, the longer is larger and digits
            // of the same length compare as texts.
            const QStringView xs = significant(x);
            const QStringView ys = significant(y);
            if (xs.size() != ys.size())
                return xs.size() < ys.size() ? -1 : 1;
            // Here 9 and 10 were already decided by length; 12 and 15 reach this text comparison,
            // while 01 and 1 count as equal.
            const int c = xs.compare(ys);
            if (c != 0)
                return c < 0 ? -1 : 1;
            continue;
        }
        // A numeric identifier ranks below one with letters or dashes, so 1.0.0-1 comes before
        // 1.0.0-alpha.
        if (xNum != yNum)
            return xNum ? -1 : 1;
        // The comparison is case-sensitive by character code, so "RC" comes before "beta".
        const int c = QString::compare(x, y);
        if (c != 0)
            return c < 0 ? -1 : 1;
    }
    // With all shared identifiers equal, the shorter list is lower: alpha comes before alpha.1.
    return a.preRelease.size() == b.preRelease.size()
        ? 0
        : (a.preRelease.size() < b.preRelease.size() ? -1 : 1);
}

bool isNewer(const SemanticVersion& a, const SemanticVersion& b)
{
    return compareVersions(a, b) > 0;
}

bool isSameVersion(const std::optional<QString>& a, const std::optional<QString>& b)
{
    const auto x = tryParseVersion(a);
    const auto y = tryParseVersion(b);
    // For example, "1.2.3+a" and "01.2.3+b" are the same version, but two absent texts are not.
    return x && y && compareVersions(*x, *y) == 0;
}

} // namespace velmora
