/*
 * Throws the two errors that end a holder's construction: its factory returned a notifier already
 * attached, or null.
 */
#include "core/state/notifier.h"

#include "core/platform_errors.h"

namespace velmora::state::internal {

void throwNotifierReused()
{
    throw StateError(QStringLiteral("A notifier object serves one holder only"));
}

void throwNoNotifier()
{
    throw ArgumentError(
        QStringLiteral("The notifier factory gave no object"), QStringLiteral("make"));
}

} // namespace velmora::state::internal
