#pragma once

#include "core/date_time.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace velmora {

inline constexpr int64_t kSupportedSchemaVersion = 3;

struct MigrationResult {
    bool success = true;
    int64_t fromVersion = kSupportedSchemaVersion;
    int64_t toVersion = kSupportedSchemaVersion;
    std::vector<int64_t> migratedVersions;
    std::chrono::microseconds duration { 0 };
    QString errorMessage;
    QString errorCode;

    static MigrationResult successful(
        std::chrono::microseconds duration, int64_t from, std::vector<int64_t> versions);
    static MigrationResult noMigrationNeeded();
    // "success", "from_version", "to_version", "migrated_versions", "duration_ms",
    // "error_message", "error_code".
    nlohmann::ordered_json toJson() const;
};

struct MigrationProgress {
    QString phase; // "started", "migrating", "completed"
    int64_t currentVersion = 0;
    int64_t targetVersion = kSupportedSchemaVersion;
    double percentage = 0;
    QString message;
};

struct MigrationHistoryEntry {
    int64_t fromVersion = 0;
    int64_t toVersion = 0;
    QString description;
    DateTime timestamp;
    bool success = true;
    std::optional<QString> errorMessage;
    std::optional<std::chrono::milliseconds> duration;

    nlohmann::ordered_json toJson() const;
    // Nothing when the map lacks a field or holds one of the wrong kind.
    static std::optional<MigrationHistoryEntry> fromJson(const nlohmann::ordered_json& json);
};

struct MigrationEvent {
    QString type;
    std::optional<QString> message;
    nlohmann::ordered_json data = nlohmann::ordered_json::object();
    DateTime time;
};

// One category of the integrity check.
struct ValidationResult {
    QString category;
    bool success = false;
    int64_t totalItems = 0;
    int64_t validItems = 0;
    QStringList errors;
    DateTime timestamp;

    static ValidationResult create(QString category);
    ValidationResult complete(QStringList errors, int64_t totalItems, int64_t validItems) const;
    ValidationResult fail(QString error) const;
    double successRate() const;
    nlohmann::ordered_json toJson() const;
};

struct DataIntegrityReport {
    std::vector<std::pair<QString, ValidationResult>> results;
    DateTime timestamp;

    static DataIntegrityReport create();
    void addValidationResult(const QString& category, ValidationResult result);
    int64_t totalItems() const;
    int64_t validItems() const;
    bool overallSuccess() const;
    double overallSuccessRate() const;
    nlohmann::ordered_json toJson() const;
};

} // namespace velmora
