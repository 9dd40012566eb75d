/*
 * Builds the result, history and validation values that the migration service passes around, and
 * turns them into JSON for events and storage. History entries also travel back: fromJson reads
 * what toJson wrote into the metadata box, so their field names must agree. A ValidationResult
 * starts with create and is finished by complete or fail; a DataIntegrityReport collects these per
 * category and derives its totals from them on request.
 */
#include "data/services/init/migration_types.h"

#include "core/json.h"
#include "core/utf8.h"

namespace velmora {

namespace {
// The cast cuts off the fraction instead of rounding: 1999 microseconds become 1 millisecond.
int64_t wholeMilliseconds(std::chrono::microseconds duration)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
}
} // namespace

// Sets only what the chain knows; the remaining fields, toVersion and success among them, keep the
// defaults of the type.
MigrationResult MigrationResult::successful(
    std::chrono::microseconds duration, int64_t from, std::vector<int64_t> versions)
{
    MigrationResult result;
    result.fromVersion = from;
    result.migratedVersions = std::move(versions);
    result.duration = duration;
    return result;
}

MigrationResult MigrationResult::noMigrationNeeded()
{
    return {};
}

nlohmann::ordered_json MigrationResult::toJson() const
{
    nlohmann::ordered_json json;
    json["success"] = success;
    json["from_version"] = fromVersion;
    json["to_version"] = toVersion;
    json["migrated_versions"] = migratedVersions;
    json["duration_ms"] = wholeMilliseconds(duration);
    // An empty text is written as JSON null, which is what a default-constructed JSON value holds.
    json["error_message"] = errorMessage.isEmpty()
        ? nlohmann::ordered_json()
        : nlohmann::ordered_json(utf8String(errorMessage));
    json["error_code"] = errorCode.isEmpty() ? nlohmann::ordered_json()
                                             : nlohmann::ordered_json(utf8String(errorCode));
    return json;
}

nlohmann::ordered_json MigrationHistoryEntry::toJson() const
{
    nlohmann::ordered_json json;
    json["fromVersion"] = fromVersion;
    json["toVersion"] = toVersion;
    json["description"] = utf8String(description);
    json["timestamp"] = utf8String(timestamp.toIso8601());
    json["success"] = success;
    // An absent optional is written as null, which fromJson reads back as absent.
    json["errorMessage"] = errorMessage ? nlohmann::ordered_json(utf8String(*errorMessage))
                                        : nlohmann::ordered_json();
    json["duration"]
        = duration ? nlohmann::ordered_json(duration->count()) : nlohmann::ordered_json();
    return json;
}

// Rejects the entry if a required field is missing or has the wrong type. The optional
// errorMessage and duration are more lenient: an unsuitable value just leaves them unset.
std::optional<MigrationHistoryEntry> MigrationHistoryEntry::fromJson(
    const nlohmann::ordered_json& json)
{
    if (!json.is_object())
        return std::nullopt;
    const auto number = [&](const char* key) -> std::optional<int64_t> {
        const auto it = json.find(key);
        if (it == json.end() || !it->is_number())
            return std::nullopt;
        // Accepts whole numbers stored as floating point and cuts off any fraction, so 2.0 reads
        // as 2.
        return it->is_number_float() ? static_cast<int64_t>(it->get<double>()) : it->get<int64_t>();
    };
    const auto from = number("fromVersion");
    const auto to = number("toVersion");
    const auto description = json.find("description");
    const auto timestamp = json.find("timestamp");
    const auto success = json.find("success");
    if (!from || !to || description == json.end() || !description->is_string()
        || timestamp == json.end() || !timestamp->is_string() || success == json.end()
        || !success->is_boolean()) {
        return std::nullopt;
    }
    // A timestamp that cannot be parsed rejects the whole entry.
    const auto time = DateTime::tryParse(QString::fromStdString(timestamp->get<std::string>()));
    if (!time)
        return std::nullopt;
    MigrationHistoryEntry entry;
    entry.fromVersion = *from;
    entry.toVersion = *to;
    entry.description = QString::fromStdString(description->get<std::string>());
    entry.timestamp = *time;
    entry.success = success->get<bool>();
    if (const auto it = json.find("errorMessage"); it != json.end() && it->is_string())
        entry.errorMessage = QString::fromStdString(it->get<std::string>());
    if (const auto ms = number("duration"))
        entry.duration = std::chrono::milliseconds(*ms);
    return entry;
}

ValidationResult ValidationResult::create(QString category)
{
    ValidationResult result;
    result.category = std::move(category);
    result.timestamp = DateTime::now();
    return result;
}

// Returns a finished copy and leaves the original untouched, so category and timestamp carry over
// from create.
ValidationResult ValidationResult::complete(
    QStringList errors_, int64_t totalItems_, int64_t validItems_) const
{
    ValidationResult result = *this;
    result.errors = std::move(errors_);
    result.totalItems = totalItems_;
    result.validItems = validItems_;
    // Both conditions are needed: with 4 items and 3 valid, the result fails even if the error
    // list is empty.
    result.success = result.errors.isEmpty() && totalItems_ == validItems_;
    return result;
}

// For a check that could not be carried out. The zero counts add nothing to the report's sums; the
// success flag and the single error carry the failure.
ValidationResult ValidationResult::fail(QString error) const
{
    ValidationResult result = *this;
    result.success = false;
    result.totalItems = 0;
    result.validItems = 0;
    result.errors = QStringList { std::move(error) };
    return result;
}

// With no items the rate is 1.0, which also avoids a division by zero; 3 valid out of 4 give 0.75.
double ValidationResult::successRate() const
{
    return totalItems < 1 ? 1.0 : double(validItems) / double(totalItems);
}

nlohmann::ordered_json ValidationResult::toJson() const
{
    nlohmann::ordered_json json;
    json["category"] = utf8String(category);
    json["success"] = success;
    json["totalItems"] = totalItems;
    json["validItems"] = validItems;
    json["errors"] = nlohmann::ordered_json::array();
    for (const QString& error : errors)
        json["errors"].push_back(utf8String(error));
    json["successRate"] = successRate();
    return json;
}

DataIntegrityReport DataIntegrityReport::create()
{
    DataIntegrityReport report;
    report.timestamp = DateTime::now();
    return report;
}

// Keeps one result per category: a repeated category replaces the earlier result at its old
// position, and a new one goes to the end.
void DataIntegrityReport::addValidationResult(const QString& category, ValidationResult result)
{
    for (auto& [name, existing] : results) {
        if (name == category) {
            existing = std::move(result);
            return;
        }
    }
    results.emplace_back(category, std::move(result));
}

// Summed afresh on each call, so the figure follows any replaced result.
int64_t DataIntegrityReport::totalItems() const
{
    int64_t sum = 0;
    for (const auto& [name, result] : results)
        sum += result.totalItems;
    return sum;
}

int64_t DataIntegrityReport::validItems() const
{
    int64_t sum = 0;
    for (const auto& [name, result] : results)
        sum += result.validItems;
    return sum;
}

// One failed category is enough to fail the report; a report without results counts as successful.
bool DataIntegrityReport::overallSuccess() const
{
    for (const auto& [name, result] : results) {
        if (!result.success)
            return false;
    }
    return true;
}

// Weighted by items, not averaged over categories: 1 valid of 1 and 1 valid of 3 give 2 / 4 = 0.5.
double DataIntegrityReport::overallSuccessRate() const
{
    const int64_t total = totalItems();
    return total < 1 ? 1.0 : double(validItems()) / double(total);
}

nlohmann::ordered_json DataIntegrityReport::toJson() const
{
    nlohmann::ordered_json json;
    json["timestamp"] = utf8String(timestamp.toIso8601());
    json["overallSuccess"] = overallSuccess();
    json["totalItems"] = totalItems();
    json["validItems"] = validItems();
    json["overallSuccessRate"] = overallSuccessRate();
    // Starts as an empty object, so a report without results still has a "results" field of the
    // same type.
    json["results"] = nlohmann::ordered_json::object();
    for (const auto& [name, result] : results)
        json["results"][utf8String(name)] = result.toJson();
    return json;
}

} // namespace velmora
