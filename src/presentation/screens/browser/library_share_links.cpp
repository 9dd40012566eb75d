/*
 * Counts how many links of one play are still open at a given moment, for ids written with or
 * without their prefix.
 */
#include "presentation/screens/browser/library_share_links.h"

namespace velmora {

namespace {

// Removes one leading prefix, so "strategy_12" and "12" both give "12". The result is a view into
// `id` and must not outlive that string.
QStringView withoutPrefix(const QString& id)
{
    static const QString prefix = QStringLiteral("strategy_");
    return id.startsWith(prefix) ? QStringView(id).mid(prefix.size()) : QStringView(id);
}

} // namespace

int countOpenShareLinks(
    const std::vector<ShareInfo>& shares, const QString& strategyId, const DateTime& now)
{
    int count = 0;
    const QStringView wanted = withoutPrefix(strategyId);
    for (const ShareInfo& share : shares) {
        if (withoutPrefix(share.strategyId) != wanted)
            continue;
        const ShareLifecycle state = share.lifecycleAt(now);
        // Every state other than these two counts as open, including one added to the enum later.
        if (state != ShareLifecycle::expired && state != ShareLifecycle::revoked)
            ++count;
    }
    return count;
}

} // namespace velmora
