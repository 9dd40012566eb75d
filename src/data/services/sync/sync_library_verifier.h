#pragma once

#include "data/models/json_map.h"

#include "core/async/task.h"
#include "core/date_time.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace velmora {

class SyncEngineContext;

// How the user's live records of one kind agree between the cloud and this machine.
struct LibraryCheck {
    int64_t cloudCount = 0; // distinct live cloud ids
    int64_t localCount = 0; // distinct own live local ids
    QStringList missingOnDevice; // cloud ids not here, in text order
    QStringList missingInCloud; // local ids not in the cloud, in text order

    bool consistent() const { return missingOnDevice.isEmpty() && missingInCloud.isEmpty(); }
    // Both lists as sets; duplicates count once.
    static LibraryCheck compare(const QStringList& cloudIds, const QStringList& localIds);

    friend bool operator==(const LibraryCheck&, const LibraryCheck&) = default;
};

struct LibraryCheckReport {
    LibraryCheck strategies;
    LibraryCheck templates;

    bool consistent() const { return strategies.consistent() && templates.consistent(); }
    friend bool operator==(const LibraryCheckReport&, const LibraryCheckReport&) = default;
};

// Compares the user's live plays and templates in the cloud with the user's own live ones here
// (both libraries, trashed ones left out, received shares and other owners' records too). It
// repairs nothing; any failure propagates. UI thread.
class SyncLibraryVerifier {
public:
    explicit SyncLibraryVerifier(SyncEngineContext& context);

    Task<LibraryCheckReport> run(QString userId);

    // Not a received share, not trashed, and stamped for the user or not at all.
    static bool isOwnLive(const JsonMap& metadata, const std::optional<DateTime>& deletedAt,
        const std::optional<QString>& owner, const QString& userId);
    static QString templateCloudId(const QString& id);

private:
    SyncEngineContext& m_context;
};

} // namespace velmora
