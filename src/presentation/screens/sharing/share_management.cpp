/*
 * Judges shares at a present time the caller passes in and turns the outcome into looks, texts,
 * lists and counts. The filter, the counts and the show-link rule all ask lifecycleAt, so they
 * agree as long as they get the same `now`. Names come from the lookup maps, plays by strategyId
 * and owned records by shareId. Nothing is kept between calls.
 */
#include "presentation/screens/sharing/share_management.h"

#include "presentation/widgets/sharing/sharing_parts.h"

#include "i18n/date_skeleton.h"

#include <algorithm>

namespace velmora {

namespace Icons = SharingParts::Icons;

namespace {

constexpr int64_t minuteUs = 60LL * 1000 * 1000;
constexpr int64_t hourUs = 60 * minuteUs;
constexpr int64_t dayUs = 24 * hourUs;

// `light` is the shade for the dark theme, where it has to stand out from a dark background, and
// not the shade of the light theme.
QColor shadeOf(const QColor& light, const QColor& dark, bool isDark)
{
    return isDark ? light : dark;
}

QColor tintOf(const QColor& color, bool isDark)
{
    QColor tint = color;
    tint.setAlphaF(isDark ? 0.22 : 0.12);
    return tint;
}

} // namespace

ShareStatusLook shareStatusLook(ShareLifecycle lifecycle, bool dark, const QColor& errorColor)
{
    ShareStatusLook look;
    switch (lifecycle) {
    case ShareLifecycle::active:
        look = { shadeOf(QColor(0x81C784), QColor(0x2E7D32), dark), Icons::link,
            SharingParts::text("sharing.statusActive"), {} };
        break;
    case ShareLifecycle::viewLimit:
        look = { shadeOf(QColor(0xFFB74D), QColor(0xE65100), dark), Icons::linkOff,
            SharingParts::text("sharing.statusNoNewAccess"), {} };
        break;
    case ShareLifecycle::paused:
        look = { shadeOf(QColor(0xB0BEC5), QColor(0x455A64), dark), Icons::pauseCircleOutline,
            SharingParts::text("sharing.statusPaused"), {} };
        break;
    case ShareLifecycle::expired:
        // The error colour belongs to the caller's theme already, so it does not go through
        // shadeOf.
        look = { errorColor, Icons::linkOff, SharingParts::text("sharing.statusExpired"), {} };
        break;
    case ShareLifecycle::revoked:
        look = { errorColor, Icons::linkOff, SharingParts::text("sharing.statusRevoked"), {} };
        break;
    }
    // Derived once after the switch, which is why each case leaves its tint empty.
    look.tint = tintOf(look.foreground, dark);
    return look;
}

QString formatRelativeShareDate(const DateTime& date, const DateTime& now)
{
    // Positive means ahead of `now`. The span is cut down to whole units: 3 h 59 min ago gives 3
    // hours, and 59 seconds either way gives "now".
    const int64_t difference = date.microsecondsSinceEpoch - now.microsecondsSinceEpoch;
    const bool future = difference > 0;
    const int64_t span = difference < 0 ? -difference : difference;
    const auto one = [future](const char* ahead, const char* ago, const char* name, int64_t n) {
        return SharingParts::text(
            future ? ahead : ago, { { QString::fromLatin1(name), i18n::TextArg(n) } });
    };
    if (span < minuteUs)
        return SharingParts::text("sharing.now");
    if (span < hourUs)
        return one("sharing.inMinutesShort", "sharing.minutesAgo", "minutes", span / minuteUs);
    if (span < dayUs)
        return one("sharing.inHoursShort", "sharing.hoursAgo", "hours", span / hourUs);
    const int64_t days = span / dayUs;
    // The stamp's own calendar day: a backend date stays the day it names, whatever the zone.
    if (days >= 7)
        return i18n::formatDateSkeleton(date, u"MMMd");
    return one("sharing.inDaysShort", "sharing.daysAgo", "days", days);
}

std::vector<ShareInfo> filterShares(
    const std::vector<ShareInfo>& shares, ShareFilter filter, const DateTime& now)
{
    if (filter == ShareFilter::all)
        return shares;
    std::vector<ShareInfo> kept;
    const bool wantActive = filter == ShareFilter::active;
    std::copy_if(shares.begin(), shares.end(), std::back_inserter(kept),
        [&now, wantActive](const ShareInfo& share) {
            // Comparing with wantActive serves both filters: a paused share gives false, which
            // equals wantActive only for `inactive`.
            return (share.lifecycleAt(now) == ShareLifecycle::active) == wantActive;
        });
    return kept;
}

ShareCounts countShares(const std::vector<ShareInfo>& shares, const DateTime& now)
{
    ShareCounts counts;
    for (const ShareInfo& share : shares) {
        if (share.lifecycleAt(now) == ShareLifecycle::active)
            ++counts.active;
        counts.totalViews += share.currentViews;
    }
    // Taken as the rest, so the two counts add up to the list: 5 shares with 2 active leave 3.
    counts.inactive = static_cast<int64_t>(shares.size()) - counts.active;
    return counts;
}

QString managedStrategyName(const ShareInfo& share, const ShareLookups& lookups)
{
    auto found = lookups.playNames.constFind(share.strategyId);
    // Id "42" is tried as "42" and then as "strategy_42"; an id that has the prefix already is not
    // given a second one.
    if (found == lookups.playNames.constEnd()
        && !share.strategyId.startsWith(QLatin1String("strategy_")))
        found = lookups.playNames.constFind(QStringLiteral("strategy_") + share.strategyId);
    if (found != lookups.playNames.constEnd())
        return *found;
    const auto record = lookups.owned.constFind(share.shareId);
    if (record != lookups.owned.constEnd()) {
        // A stored name of spaces only counts as none and falls through to the deleted text.
        const QString stored = record->strategyName().trimmed();
        if (!stored.isEmpty())
            return stored;
    }
    return SharingParts::text("sharing.deletedStrategy");
}

std::optional<QString> managedShareName(const ShareInfo& share, const ShareLookups& lookups)
{
    const auto record = lookups.owned.constFind(share.shareId);
    // An empty name is reported as none, so callers can fall back with value_or.
    if (record == lookups.owned.constEnd() || !record->shareName()
        || record->shareName()->isEmpty())
        return std::nullopt;
    return record->shareName();
}

bool offersShowLink(const ShareInfo& share, const ShareLookups& lookups, const DateTime& now)
{
    const ShareLifecycle lifecycle = share.lifecycleAt(now);
    if (lifecycle != ShareLifecycle::active && lifecycle != ShareLifecycle::viewLimit)
        return false;
    const auto record = lookups.owned.constFind(share.shareId);
    return record != lookups.owned.constEnd() && record->encryptedShareKey()
        && record->shareKeyNonce();
}

int liveLinkDialogWidth(int screenWidth)
{
    // Half the screen within 380 to 480: 600 gives 380, 900 gives 450, 1200 gives 480. Below 600
    // it is nine tenths, so 360 gives 324.
    if (screenWidth >= 600)
        return std::clamp(screenWidth / 2, 380, 480);
    return static_cast<int>(screenWidth * 0.9);
}

} // namespace velmora
