#include "presentation/screens/browser/library_share_links.h"

namespace velmora {

namespace {

QStringView withoutPrefix(const QString& id)
{
    static const QString prefix = QStringLiteral("strategy_");
    return id.startsWith(prefix) ? QStringView(id).mid(prefix.size()) : QStringView(id);
}

} // namespace

const state::FutureProviderFamily<std::optional<ShareUpdateStatus>, QString>
    shareUpdateStatusProvider { state::Lifetime::autoDispose,
        [](state::Ref& ref, const QString& strategyId) -> Task<std::optional<ShareUpdateStatus>> {
            const std::shared_ptr<ShareStatusSource> source = ref.watch(shareStatusSourceProvider);
            if (!source)
                return Task<std::optional<ShareUpdateStatus>>::ready(std::nullopt);
            return source->statusOf(strategyId);
        } };

ShareLinkLifecycle KnownShareLink::lifecycleAt(const DateTime& now) const
{
    if (lifecycle == ShareLinkLifecycle::revoked)
        return lifecycle;
    if (expiresAt && expiresAt->microsecondsSinceEpoch <= now.microsecondsSinceEpoch)
        return ShareLinkLifecycle::expired;
    return lifecycle;
}

int countOpenShareLinks(
    const std::vector<KnownShareLink>& shares, const QString& strategyId, const DateTime& now)
{
    int count = 0;
    const QStringView wanted = withoutPrefix(strategyId);
    for (const KnownShareLink& share : shares) {
        if (withoutPrefix(share.strategyId) != wanted)
            continue;
        const ShareLinkLifecycle state = share.lifecycleAt(now);
        if (state != ShareLinkLifecycle::expired && state != ShareLinkLifecycle::revoked)
            ++count;
    }
    return count;
}

} // namespace velmora
