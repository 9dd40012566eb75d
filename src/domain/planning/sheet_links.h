#pragma once

#include "data/models/sharing/share_models.h"
#include "domain/planning/session_sheet.h"

#include "core/async/task.h"
#include "core/date_time.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace velmora {

// Which links a sheet prints: by source id exactly as the sheet holds it; how many plays have a
// link that still opens but is not printed; whether the share list could not be read at all.
struct SheetLinks {
    QHash<QString, SessionSheetLink> links {};
    int64_t withheld = 0;
    bool unchecked = false;

    static SheetLinks empty() { return {}; }
    static SheetLinks uncheckedResult() { return { {}, 0, true }; }

    friend bool operator==(const SheetLinks&, const SheetLinks&) = default;
};

// What the link search reads of the sharing services. UI thread.
class SheetLinkSource {
public:
    virtual ~SheetLinkSource() = default;
    // The user's owned-share records.
    virtual Task<std::vector<OwnedShare>> owned() = 0;
    // The user's shares as the backend lists them; none when the list is not available.
    virtual Task<std::optional<std::vector<ShareInfo>>> listed() = 0;
    // The current time as the sharing services count it.
    virtual Task<DateTime> now() = 0;
    // The link of one owned share; none when it cannot be rebuilt.
    virtual Task<std::optional<QString>> urlOf(OwnedShare share) = 0;
};

// A play id without one leading "strategy_", 32 hexadecimal digits in lower-case dashed form.
QString canonicalPlayId(const QString& id);

// The candidate to print: unlimited, active, unrevoked, unexpired and unpaused; no expiry
// first, then the longest-lived, then the newest; a full tie keeps the earlier.
std::optional<ShareInfo> printableLink(
    const std::vector<ShareInfo>& candidates, const DateTime& now);

// Never fails: an unreadable owned-share store gives no links, an unavailable share list or
// clock the unchecked result.
Task<SheetLinks> resolveSheetLinks(QStringList sourceIds, SheetLinkSource& source);

} // namespace velmora
