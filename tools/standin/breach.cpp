/*
 * Answers a range query by hashing a small fixed table of passwords and returning the rest of each
 * hash that begins with the five given digits, with its count. The prefix is raised to upper case
 * first, because the comparison with the hashes is exact. Nothing is kept between calls.
 */
#include "standin/breach.h"

#include "standin/jwt.h"

#include <openssl/rand.h>
#include <utility>
#include <vector>

namespace velmora::standin {

namespace {

// Passwords that tests may treat as known from breaches. Each is long enough for the
// application's length rule, so that only the breach check refuses it.
const std::pair<const char*, int> kBreached[] = {
    { "password1234567890", 215771 },
    { "correcthorsebatterystaple", 4523 },
    { "qwertyuiopasdfgh", 2310 },
    { "iloveyouiloveyou", 1880 },
    { "Velmora-breached-1", 1 },
    { "Velmora breached password", 42 },
};

// The total after padding, matches included: one match leaves room for 799 zero-count lines.
constexpr int kPaddedLines = 800;

bool isHexPrefix(const std::string& p)
{
    if (p.size() != 5) {
        return false;
    }
    for (const char c : p) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
        if (!hex) {
            return false;
        }
    }
    return true;
}

} // namespace

bool breachRange(const std::string& prefixIn, bool padding, std::string* body)
{
    // Refused before body is touched, so a false return leaves the caller's string as it was.
    if (!isHexPrefix(prefixIn)) {
        return false;
    }
    std::string prefix = prefixIn;
    for (char& c : prefix) {
        if (c >= 'a' && c <= 'f') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    std::vector<std::string> lines;
    for (const auto& [password, count] : kBreached) {
        const std::string hash = sha1HexUpper(password);
        if (hash.compare(0, 5, prefix) == 0) {
            lines.push_back(hash.substr(5) + ":" + std::to_string(count));
        }
    }
    if (padding) {
        static const char* digits = "0123456789ABCDEF";
        while (static_cast<int>(lines.size()) < kPaddedLines) {
            // A SHA-1 has 40 hex digits and the prefix takes 5, so a suffix has 35; each random
            // byte supplies one digit from its low four bits.
            unsigned char random[35];
            RAND_bytes(random, sizeof random);
            std::string suffix;
            for (const unsigned char r : random) {
                suffix += digits[r & 15];
            }
            lines.push_back(suffix + ":0");
        }
    }
    body->clear();
    for (const auto& line : lines) {
        *body += line + "\r\n";
    }
    return true;
}

} // namespace velmora::standin
