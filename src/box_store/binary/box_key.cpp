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

} // namespace velmora::box_store
