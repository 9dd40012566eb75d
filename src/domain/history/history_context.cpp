/*
 * Builds the keys that say which history an action belongs to, and gives them a hash and a
 * readable text. The hash covers the same fields as equality, so contexts made at different times
 * for the same frame still match.
 */
#include "domain/history/history_context.h"

#include <QHashFunctions>

#include <functional>

namespace velmora {

HistoryContext HistoryContext::global()
{
    return { .id = QString::fromLatin1(globalId),
        .type = HistoryContextType::global,
        .createdAt = DateTime::now() };
}

HistoryContext HistoryContext::forFrame(int frameIndex)
{
    return { .id = QStringLiteral("frame_") + QString::number(frameIndex),
        .type = HistoryContextType::frame,
        .frame = frameIndex,
        .createdAt = DateTime::now() };
}

std::size_t HistoryContext::hash() const
{
    std::size_t seed = qHash(id);
    const auto mix = [&seed](std::size_t value) {
        seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    };
    mix(static_cast<std::size_t>(type));
    // The added 1 sets frame 0 apart from no frame at all, which mixes in 0.
    mix(frame ? std::hash<int>()(*frame) + 1 : 0);
    return seed;
}

QString HistoryContext::toString() const
{
    // One arg call fills all four places in a single pass, so a percent sign in an id is not taken
    // for a place.
    return QStringLiteral("HistoryContext(id: %1, type: %2, frame: %3, object: %4)")
        .arg(id, enumText(type), frame ? QString::number(*frame) : QStringLiteral("null"),
            object ? *object : QStringLiteral("null"));
}

} // namespace velmora
