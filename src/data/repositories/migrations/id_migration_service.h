#pragma once

#include "data/repositories/storage/box_opener.h"

#include "core/async/task.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>

namespace velmora {

struct IdMigrationResult {
    bool alreadyCompleted = false;
    int64_t templatesMigrated = 0;
    int64_t templateGroupsMigrated = 0;
    int64_t strategyGroupsMigrated = 0;
    std::chrono::microseconds duration { 0 };
    QStringList errors;

    bool hasErrors() const { return !errors.isEmpty(); }
    QString toString() const;
};

// Gives the records of the older single-role boxes "templates", "template_groups" and
// "strategy_groups" that lack a kind prefix and UUID a new id, rewriting the folder links
// inside each box. Done once: a marker in "app_metadata" records a run without errors. UI
// thread.
class IdMigrationService {
public:
    explicit IdMigrationService(BoxOpener opener);

    // Never fails: every failure ends up as an error line of the result.
    Task<IdMigrationResult> executeMigration();
    // False when the marker is not set or cannot be read.
    Task<bool> isMigrationComplete();

    static bool isValidId(const QString& id, const QString& prefix);

private:
    struct EntityResult {
        int64_t migratedCount = 0;
        QStringList errors;
    };
    EntityResult migrateTemplates();
    template<typename G>
    EntityResult migrateGroups(const QString& boxName, const QString& valueType,
        const QString& prefix, const QString& recordWord, const QString& boxWord);
    void markMigrationComplete();
    bool readMarker();

    BoxOpener m_opener;
};

} // namespace velmora
