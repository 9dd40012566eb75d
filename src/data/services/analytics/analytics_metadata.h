#pragma once

#include "core/date_time.h"
#include "data/repositories/storage/box_opener.h"

#include <QString>

#include <functional>
#include <optional>

namespace velmora::analytics {

// The last known analytics session, kept across runs.
struct LastSessionRecord {
    QString id;
    DateTime startedAt;
    DateTime lastActiveAt;
};

// The analytics entries of the metadata box. Box failures propagate. UI thread.
class BoxAnalyticsMetadata {
public:
    explicit BoxAnalyticsMetadata(std::function<BoxOpener()> opener);

    // None unless all three values are texts and both times parse.
    std::optional<LastSessionRecord> lastSession() const;
    void setLastSession(const LastSessionRecord& record);
    bool hasFirstOpenAt() const;
    void setFirstOpenAt(const DateTime& at);
    bool accountCreatedHere() const;
    void setAccountCreatedHere();
    void clearAccountCreatedHere();

private:
    std::function<BoxOpener()> m_opener;
};

} // namespace velmora::analytics
