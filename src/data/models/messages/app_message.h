#pragma once

#include "core/date_time.h"
#include "core/ordered_map.h"
#include "data/models/json_fwd.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace velmora {

// Texts of a message by language key ("en", "de", "pt-BR"), exactly as the backend sent them.
using LocalisedTexts = OrderedMap<QString, QString>;

enum class AppMessageKind { announcement, poll, notice };
enum class AppMessageShowPolicy { once, untilDismissed, untilAnswered, always };

namespace AppMessageKinds {
// The kind named exactly `name` ("poll"); none otherwise.
std::optional<AppMessageKind> tryParse(const QString& name);
QString nameOf(AppMessageKind kind);
} // namespace AppMessageKinds

namespace AppMessageShowPolicies {
// The policy whose wire name is exactly `name` ("until_dismissed"); none otherwise.
std::optional<AppMessageShowPolicy> tryParse(const QString& name);
QString wireNameOf(AppMessageShowPolicy policy);
} // namespace AppMessageShowPolicies

// One server-driven message: a notice for the banner, an announcement or poll for the card.
struct AppMessage {
    QString id;
    QString slug;
    QString kind;
    std::optional<LocalisedTexts> title;
    LocalisedTexts body;
    std::optional<std::vector<LocalisedTexts>> options;
    std::optional<LocalisedTexts> ctaLabel;
    std::optional<QString> ctaUrl;
    bool showResults = true;
    std::optional<std::vector<QString>> platforms;
    std::optional<std::vector<QString>> roles;
    std::optional<std::vector<QString>> locales;
    std::optional<QString> minVersion;
    std::optional<QString> maxVersion;
    std::optional<DateTime> startsAt;
    std::optional<DateTime> endsAt;
    int64_t priority = 0;
    QString showPolicy = QStringLiteral("until_dismissed");
    int64_t snoozeDays = 0;
    std::optional<DateTime> createdAt;

    // Throws FormatError for a map that is not a valid message.
    static AppMessage fromJson(const Json& map);
    // Every key; absent values as null, date-times as ISO-8601 text.
    Json toJson() const;

    std::optional<AppMessageKind> kindOrNull() const { return AppMessageKinds::tryParse(kind); }
    std::optional<AppMessageShowPolicy> policyOrNull() const
    {
        return AppMessageShowPolicies::tryParse(showPolicy);
    }
    QString toString() const;
    std::size_t hash() const;
    friend bool operator==(const AppMessage&, const AppMessage&);
};

// The recognised kind, else announcement.
AppMessageKind kindOf(const AppMessage& message);

// The reply of the feed function.
struct AppMessageFeed {
    int64_t schema = 1;
    std::optional<DateTime> serverTime;
    std::vector<AppMessage> messages;

    Json toJson() const;
    friend bool operator==(const AppMessageFeed&, const AppMessageFeed&) = default;
};

// Never fails: a bad server time is dropped, a bad message skipped, a missing list empty.
AppMessageFeed parseAppMessageFeed(const Json& reply);

// What the user did with one message on this device; times are device epoch milliseconds.
struct AppMessageMark {
    int64_t shown = 0;
    std::optional<int64_t> dismissedAtMs;
    std::optional<int64_t> answeredAtMs;
    std::optional<int64_t> option;
    std::optional<int64_t> snoozedUntilMs;
    int64_t snoozeCount = 0;
    int64_t touchedMs = 0;

    // A field left out keeps its value; an optional given as an empty optional clears it.
    struct Changes {
        std::optional<int64_t> shown {};
        std::optional<std::optional<int64_t>> dismissedAtMs {};
        std::optional<std::optional<int64_t>> answeredAtMs {};
        std::optional<std::optional<int64_t>> option {};
        std::optional<std::optional<int64_t>> snoozedUntilMs {};
        std::optional<int64_t> snoozeCount {};
        std::optional<int64_t> touchedMs {};
    };
    AppMessageMark copyWith(const Changes& changes) const;

    // Throws FormatError when a present, non-null key is not a number.
    static AppMessageMark fromJson(const Json& map);
    // All seven keys, absent values as null.
    Json toJson() const;
    QString toString() const;
    friend bool operator==(const AppMessageMark&, const AppMessageMark&) = default;
};

} // namespace velmora
