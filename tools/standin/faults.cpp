/*
 * Holds the fault rules and a bounded journal of requests, and turns control JSON into checked
 * rules. A request takes the first rule that matches it, in the order the rules were added, and
 * uses up one of its counts. Journal ids are handed out consecutively and entries leave from the
 * front, so an entry is found by subtraction instead of a search.
 */
#include "standin/faults.h"

#include "standin/rest_sql.h"

#include <nlohmann/json.hpp>

namespace velmora::standin {

namespace {
constexpr size_t kJournalLimit = 20000;
}

std::optional<FaultRule> Faults::take(const std::string& method, const std::string& path)
{
    for (auto it = m_rules.begin(); it != m_rules.end(); ++it) {
        if (!it->method.empty() && it->method != method) {
            continue;
        }
        // A plain character prefix: "/auth" also matches "/authors", and an empty prefix matches
        // every path.
        if (path.compare(0, it->pathPrefix.size(), it->pathPrefix) != 0) {
            continue;
        }
        // Copied first because erase destroys the stored rule. A count of 1 is returned once and
        // removed; a negative count is never reduced and lasts until cleared.
        FaultRule rule = *it;
        if (it->remaining > 0 && --it->remaining == 0) {
            m_rules.erase(it);
        }
        return rule;
    }
    return std::nullopt;
}

// The returned reference stays good while later entries are added, until this entry is pushed out
// by the limit or the journal is cleared.
JournalEntry& Faults::record(JournalEntry entry)
{
    entry.id = m_nextId++;
    m_journal.push_back(std::move(entry));
    if (m_journal.size() > kJournalLimit) {
        m_journal.pop_front();
    }
    return m_journal.back();
}

// After 20005 records without a clear, ids 6 to 20005 remain: 6 is at index 0 and 5 gives null.
// Clearing does not reset the numbering.
JournalEntry* Faults::entry(long long id)
{
    if (m_journal.empty() || id < m_journal.front().id || id > m_journal.back().id) {
        return nullptr;
    }
    return &m_journal[static_cast<size_t>(id - m_journal.front().id)];
}

nlohmann::ordered_json Faults::journalJson() const
{
    auto out = nlohmann::ordered_json::array();
    for (const auto& e : m_journal) {
        nlohmann::ordered_json headers = nlohmann::ordered_json::object();
        // A header name that occurs twice keeps its last value, since the names become object
        // keys.
        for (const auto& [name, value] : e.headers) {
            headers[name] = value;
        }
        out.push_back({ { "id", e.id }, { "received_at_ms", e.receivedAtMs },
            { "method", e.method }, { "target", e.target }, { "headers", headers },
            { "user_id",
                e.userId.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(e.userId) },
            { "status", e.status },
            { "fault",
                e.fault.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(e.fault) } });
    }
    return out;
}

FaultRule faultRuleFromJson(const nlohmann::ordered_json& json)
{
    if (!json.is_object()) {
        throw RestError(400, "STANDIN_BAD_FAULT", "a fault is a JSON object");
    }
    FaultRule rule;
    const std::string kind = json.value("kind", "");
    if (kind == "latency") {
        rule.kind = FaultRule::Kind::Latency;
    } else if (kind == "status") {
        rule.kind = FaultRule::Kind::Status;
    } else if (kind == "drop") {
        rule.kind = FaultRule::Kind::Drop;
    } else if (kind == "hang") {
        rule.kind = FaultRule::Kind::Hang;
    } else if (kind == "lose_answer") {
        rule.kind = FaultRule::Kind::LoseAnswer;
    } else {
        throw RestError(
            400, "STANDIN_BAD_FAULT", "kind must be latency, status, drop, hang or lose_answer");
    }
    rule.pathPrefix = json.value("path_prefix", "");
    rule.method = json.value("method", "");
    rule.remaining = json.value("count", -1);
    rule.latencyMs = json.value("latency_ms", 0);
    rule.status = json.value("status", 503);
    if (json.contains("body")) {
        rule.body
            = json["body"].is_string() ? json["body"].get<std::string>() : json["body"].dump();
    }
    // A count of 0 is refused because take removes a rule only when counting down from a positive
    // number, so it would act as unlimited.
    if (rule.remaining == 0 || rule.latencyMs < 0 || rule.latencyMs > 600000 || rule.status < 100
        || rule.status > 599) {
        throw RestError(400, "STANDIN_BAD_FAULT", "count, latency_ms or status out of range");
    }
    return rule;
}

} // namespace velmora::standin
