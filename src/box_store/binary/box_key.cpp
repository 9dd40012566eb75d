#include "box_store/binary/box_key.h"

#include "core/platform_errors.h"

#include <QHash>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace velmora::box_store {

namespace {
// The length of a key's stored UTF-8, in which an unpaired surrogate is U+FFFD (three bytes).
size_t boxKeyUtf8Length(const QString& text)
{
    const qsizetype n = text.size();
    const auto* units = reinterpret_cast<const char16_t*>(text.constData());
    size_t length = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = units[i];
        if (c < 0x80) {
            length += 1;
        } else if (c < 0x800) {
            length += 2;
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(units[i + 1])) {
            length += 4;
            ++i;
        } else {
            length += 3;
        }
    }
    return length;
}
// QString::compare's order (code units, then length), compared here in place: opening a box
// compares every key it reads with the one before, and keys are short, so the call and the
// general search through the library cost more than the comparison itself.
int compareCodeUnits(const QString& a, const QString& b)
{
    const auto* x = reinterpret_cast<const char16_t*>(a.constData());
    const auto* y = reinterpret_cast<const char16_t*>(b.constData());
    const qsizetype n = std::min(a.size(), b.size());
    qsizetype i = 0;
    // Four units at a time while they are equal.
    for (; i + 4 <= n; i += 4) {
        uint64_t u = 0;
        uint64_t v = 0;
        std::memcpy(&u, x + i, 8);
        std::memcpy(&v, y + i, 8);
        if (u != v)
            break;
    }
    for (; i < n; ++i) {
        if (x[i] != y[i])
            return x[i] < y[i] ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}
} // namespace

void BoxKey::checkStorable() const
{
    if (isInt()) {
        if (toInt() < 0 || toInt() > 0xFFFFFFFFLL)
            throw ArgumentError(
                QStringLiteral("Integer keys need to be in the range 0 - 0xFFFFFFFF"),
                QStringLiteral("key"));
        return;
    }
    if (boxKeyUtf8Length(toString()) > 255)
        throw ArgumentError(QStringLiteral("String keys need to be at most 255 bytes in UTF-8"),
            QStringLiteral("key"));
}

QString BoxKey::displayText() const
{
    return isInt() ? QString::number(toInt()) : toString();
}

size_t BoxKey::hash() const
{
    return isInt() ? qHash(toInt()) : qHash(toString()) ^ 0x9e3779b9u;
}

int defaultKeyComparator(const BoxKey& a, const BoxKey& b)
{
    if (a.isInt()) {
        if (!b.isInt())
            return -1;
        return a.toInt() < b.toInt() ? -1 : (a.toInt() > b.toInt() ? 1 : 0);
    }
    if (!b.isString())
        return 1;
    return compareCodeUnits(a.toString(), b.toString());
}

} // namespace velmora::box_store
