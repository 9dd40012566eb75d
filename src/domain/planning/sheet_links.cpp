/*
 * Finds, for each play on a sheet, one share link fit to print. Source ids and owned shares are
 * matched through a canonical id, shares are grouped by play, and each group is checked against
 * the backend's list at a single reading of the clock. The best candidate's link is stored under
 * each spelling the sheet used; a play left without one may count as withheld.
 */
#include "domain/planning/sheet_links.h"

#include "data/models/id_utils.h"

#include <QSet>

#include <exception>

namespace velmora {

namespace {

// Any state other than expired or revoked counts as opening, which is wider than what
// printableLink accepts.
bool stillOpens(const ShareInfo& info, const DateTime& now)
{
    const auto state = info.lifecycleAt(now);
    return state != ShareLifecycle::expired && state != ShareLifecycle::revoked;
}

struct Group {
    QString sourceId;
    std::vector<OwnedShare> shares;
};

} // namespace

QString canonicalPlayId(const QString& id)
{
    const QString prefix = QStringLiteral("strategy_");
    // Only one prefix is removed; a second one would stay in the id.
    return IdUtils::canonicalUuid(id.startsWith(prefix) ? id.sliced(prefix.size()) : id);
}

std::optional<ShareInfo> printableLink(
    const std::vector<ShareInfo>& candidates, const DateTime& now)
{
    std::optional<ShareInfo> choice;
    for (const auto& c : candidates) {
        // A share that expires exactly at the given time is already out, because its expiry must
        // lie after it.
        if (c.maxViews || !c.isActive || c.revokedAt || c.pausedAt
            || (c.expiresAt && !c.expiresAt->isAfter(now)))
            continue;
        if (!choice) {
            choice = c;
            continue;
        }
        // Equal expiries, or none on both sides, are decided by creation time. The comparison is
        // strict, so on a full tie the candidate found first stays.
        bool replace = false;
        if (c.expiresAt.has_value() == choice->expiresAt.has_value()
            && (!c.expiresAt
                || c.expiresAt->microsecondsSinceEpoch
                    == choice->expiresAt->microsecondsSinceEpoch))
            replace = c.createdAt.isAfter(choice->createdAt);
        else if (!c.expiresAt)
            replace = true;
        else if (!choice->expiresAt)
            replace = false;
        else
            replace = c.expiresAt->isAfter(*choice->expiresAt);
        if (replace)
            choice = c;
    }
    return choice;
}

Task<SheetLinks> resolveSheetLinks(QStringList sourceIds, SheetLinkSource& source)
{
    if (sourceIds.isEmpty())
        co_return SheetLinks::empty();

    // Every source id of a canonical form is recorded, so two spellings of one play both link.
    QHash<QString, QStringList> byCanonical;
    QStringList canonicalOrder;
    for (const QString& id : sourceIds) {
        const QString canonical = canonicalPlayId(id);
        auto& ids = byCanonical[canonical];
        if (ids.isEmpty())
            canonicalOrder.push_back(canonical);
        if (!ids.contains(id))
            ids.push_back(id);
    }

    std::vector<OwnedShare> owned;
    try {
        owned = co_await source.owned();
    } catch (const std::exception&) {
        co_return SheetLinks::empty();
    }
    std::vector<Group> groups;
    // Holds positions in the vector instead of pointers, since adding a group may move the others
    // in memory.
    QHash<QString, int> groupOf;
    for (const OwnedShare& share : owned) {
        const QString canonical = canonicalPlayId(share.strategyId());
        if (!byCanonical.contains(canonical))
            continue;
        auto it = groupOf.constFind(canonical);
        if (it == groupOf.constEnd()) {
            it = groupOf.insert(canonical, int(groups.size()));
            groups.push_back({ canonical, {} });
        }
        groups[std::size_t(*it)].shares.push_back(share);
    }
    // With no owned share for these plays there is nothing to check, so the share list and the
    // clock are not read.
    if (groups.empty())
        co_return SheetLinks::empty();

    std::optional<std::vector<ShareInfo>> listed;
    DateTime now;
    try {
        listed = co_await source.listed();
        now = co_await source.now();
    } catch (const std::exception&) {
        co_return SheetLinks::uncheckedResult();
    }
    if (!listed)
        co_return SheetLinks::uncheckedResult();

    QHash<QString, ShareInfo> listedById;
    for (const auto& info : *listed)
        listedById.insert(info.shareId, info);

    SheetLinks result;
    for (const Group& group : groups) {
        std::vector<OwnedShare> kept;
        QHash<QString, int> keptAt;
        for (const auto& share : group.shares) {
            // A record lacking either key part cannot become a candidate, but it stays in the
            // group for the withheld check below.
            if (!share.encryptedShareKey() || !share.shareKeyNonce())
                continue;
            auto at = keptAt.constFind(share.shareId());
            if (at != keptAt.constEnd()) {
                // A later record with the same share id takes over the earlier one's place, so the
                // stored positions stay valid.
                kept[std::size_t(*at)] = share;
            } else {
                keptAt.insert(share.shareId(), int(kept.size()));
                kept.push_back(share);
            }
        }
        std::vector<ShareInfo> candidates;
        for (const auto& share : kept) {
            auto it = listedById.constFind(share.shareId());
            if (it != listedById.constEnd())
                candidates.push_back(*it);
        }
        std::optional<QString> url;
        const auto chosen = printableLink(candidates, now);
        if (chosen) {
            try {
                // The lookup must succeed, because candidates come only from shares in kept. A
                // failure here costs this play its link, and the other groups go on.
                url = co_await source.urlOf(kept[std::size_t(keptAt.value(chosen->shareId))]);
            } catch (const std::exception&) {
                url.reset();
            }
        }
        if (url) {
            const SessionSheetLink link { *url, chosen->expiresAt };
            for (const QString& id : byCanonical.value(group.sourceId))
                result.links.insert(id, link);
            continue;
        }
        // Looks through all shares of the group, those without key parts too. The break counts a
        // play once, however many of its shares still open.
        for (const auto& share : group.shares) {
            auto it = listedById.constFind(share.shareId());
            if (it != listedById.constEnd() && stillOpens(*it, now)) {
                result.withheld += 1;
                break;
            }
        }
    }
    co_return result;
}

} // namespace velmora
