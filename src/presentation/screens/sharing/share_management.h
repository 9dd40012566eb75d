#pragma once

#include "data/models/sharing/share_models.h"

#include "core/date_time.h"

#include <QColor>
#include <QHash>
#include <QString>

#include <cstdint>
#include <vector>

namespace velmora {

// The rules of the owner's share list, free of widgets: filters, counts, names, status looks and
// relative dates, all judged at the server-corrected present the caller passes.

enum class ShareFilter { all, active, inactive };

// How a lifecycle shows: its colour, icon, label and a tint that goes with the colour.
struct ShareStatusLook {
    QColor foreground;
    char32_t icon = 0;
    QString label;
    QColor tint;
};
ShareStatusLook shareStatusLook(ShareLifecycle lifecycle, bool dark, const QColor& errorColor);

// "Now", "In 5 m", "3 h ago", "6 d ago", or the local calendar date from 7 whole days on.
QString formatRelativeShareDate(const DateTime& date, const DateTime& now);

// The shares the filter keeps, in list order: `active` keeps the active lifecycle only,
// `inactive` everything else (paused and at the view limit too).
std::vector<ShareInfo> filterShares(
    const std::vector<ShareInfo>& shares, ShareFilter filter, const DateTime& now);

struct ShareCounts {
    int64_t active = 0;
    int64_t inactive = 0;
    int64_t totalViews = 0; // over every share, whatever the filter
    friend bool operator==(const ShareCounts&, const ShareCounts&) = default;
};
ShareCounts countShares(const std::vector<ShareInfo>& shares, const DateTime& now);

// What this device knows of the user's plays and links, to name shares and rebuild links.
struct ShareLookups {
    QHash<QString, QString> playNames; // play id -> name
    QHash<QString, OwnedShare> owned; // share id -> record
};

// The play's name from the library (a prefixless id found under "strategy_"), else the owned
// record's stored name, else "Deleted Strategy". The name the backend list carries is not used.
QString managedStrategyName(const ShareInfo& share, const ShareLookups& lookups);
// The owned record's share name, or none.
std::optional<QString> managedShareName(const ShareInfo& share, const ShareLookups& lookups);
// Whether "Show link" is offered: active or at the view limit, with a record holding the sealed
// link key and its nonce on this device.
bool offersShowLink(const ShareInfo& share, const ShareLookups& lookups, const DateTime& now);

// The live link dialog's width on a screen `screenWidth` wide.
int liveLinkDialogWidth(int screenWidth);

} // namespace velmora
