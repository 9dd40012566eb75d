#pragma once

#include <deque>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace velmora::standin {

// A fault the next matching requests meet.
struct FaultRule {
    // LoseAnswer: the request runs and commits, then the connection closes before the answer.
    enum class Kind { Latency, Status, Drop, Hang, LoseAnswer } kind = Kind::Latency;
    std::string pathPrefix; // empty: every path
    std::string method; // empty: every method
    int remaining = -1; // -1: until cleared
    int latencyMs = 0;
    int status = 503;
    std::string body;
};

struct JournalEntry {
    long long id = 0;
    long long receivedAtMs = 0;
    std::string method;
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers; // secrets redacted
    std::string userId;
    int status = 0; // 0: no answer (dropped, hanging or still pending)
    std::string fault;
};

// The state the control API changes and every request consults.
class Faults {
public:
    // Returns the rule that applies to this request and counts it down.
    std::optional<FaultRule> take(const std::string& method, const std::string& path);
    void addRule(FaultRule rule) { m_rules.push_back(std::move(rule)); }
    void clearRules() { m_rules.clear(); }

    bool offline = false;
    long long clockOffsetMs = 0;

    // Every access token carries the next serial; tokens of a session or user whose serial is at
    // or below the mark recorded here count as expired.
    long long tokenSerial = 0;
    std::map<std::string, long long> sessionsExpiredAt;
    std::map<std::string, long long> usersExpiredAt;
    std::set<std::string> revokedSessions;

    JournalEntry& record(JournalEntry entry);
    JournalEntry* entry(long long id);
    nlohmann::ordered_json journalJson() const;
    void clearJournal() { m_journal.clear(); }

private:
    std::vector<FaultRule> m_rules;
    std::deque<JournalEntry> m_journal;
    long long m_nextId = 1;
};

FaultRule faultRuleFromJson(const nlohmann::ordered_json& json);

} // namespace velmora::standin
