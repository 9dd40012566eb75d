/*
 * Converts app messages, their feed and the per-message marks between JSON and records. The
 * helpers treat null as absent and throw FormatError on a wrong kind, so AppMessage::fromJson
 * gives a complete message or none. parseAppMessageFeed is the lenient layer above it: it catches
 * that error for each entry and keeps the rest. The toJson methods write each key even when its
 * value is missing, as null, which the readers accept again for optional fields.
 */
#include "data/models/messages/app_message.h"

#include "core/json.h"
#include "core/platform_errors.h"

#include <QHashFunctions>

#include <array>

namespace velmora {

namespace {

// Position is meaning here: tryParse casts the index to the enum and nameOf indexes with the enum.
// The order must match the enumerators, and a new kind needs its name at the same position;
// policyNames follows the same rule.
constexpr std::array<const char*, 3> kindNames = { "announcement", "poll", "notice" };
constexpr std::array<const char*, 4> policyNames
    = { "once", "until_dismissed", "until_answered", "always" };

// Being [[noreturn]], it ends the checks below: code after a failed test can dereference the value
// without an else branch.
[[noreturn]] void invalid(const char* key)
{
    throw FormatError(QStringLiteral("Invalid app message entry \"%1\"").arg(QLatin1String(key)));
}

// Unlike the function of the same name in models_internal, this one gives null for a present JSON
// null too.
const Json* member(const Json& map, const char* key)
{
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return nullptr;
    return &*it;
}

// Absent, null and non-text all fail with the same message. An empty text is accepted.
QString requiredText(const Json& map, const char* key)
{
    const Json* value = member(map, key);
    if (!value || !value->is_string())
        invalid(key);
    return toQString(value->get<std::string>());
}

std::optional<QString> optionalText(const Json& map, const char* key)
{
    const Json* value = member(map, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        invalid(key);
    return toQString(value->get<std::string>());
}

// An error names the outer key only: a number under "de" inside "title" is reported as "title". An
// empty object is accepted and gives no texts.
LocalisedTexts textsOf(const Json& value, const char* key)
{
    if (!value.is_object())
        invalid(key);
    LocalisedTexts texts;
    for (auto it = value.begin(); it != value.end(); ++it) {
        if (!it.value().is_string())
            invalid(key);
        texts.set(toQString(it.key()), toQString(it.value().get<std::string>()));
    }
    return texts;
}

std::optional<LocalisedTexts> optionalTexts(const Json& map, const char* key)
{
    const Json* value = member(map, key);
    if (!value)
        return std::nullopt;
    return textsOf(*value, key);
}

// An empty array gives a present, empty list, distinct from the missing list of an absent key;
// listJson keeps that difference by writing [] or null.
std::optional<std::vector<QString>> optionalList(const Json& map, const char* key)
{
    const Json* value = member(map, key);
    if (!value)
        return std::nullopt;
    if (!value->is_array())
        invalid(key);
    std::vector<QString> list;
    for (const Json& item : *value) {
        if (!item.is_string())
            invalid(key);
        list.push_back(toQString(item.get<std::string>()));
    }
    return list;
}

std::optional<DateTime> optionalDate(const Json& map, const char* key)
{
    const Json* value = member(map, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        invalid(key);
    // tryParse leaves the failure to invalid, so a malformed date raises the same FormatError as a
    // wrong kind and names its key.
    const auto parsed = DateTime::tryParse(toQString(value->get<std::string>()));
    if (!parsed)
        invalid(key);
    return parsed;
}

std::optional<int64_t> optionalNumber(const Json& map, const char* key)
{
    const Json* value = member(map, key);
    if (!value)
        return std::nullopt;
    // Floating-point numbers pass this check as well; turning them into an integer is left to
    // readInt.
    if (!value->is_number())
        invalid(key);
    return readInt(*value, key);
}

Json textsJson(const LocalisedTexts& texts)
{
    Json out = Json::object();
    // The ordered JSON object keeps the languages in the order of the map, which matters because
    // equality below compares that order.
    for (const auto& [language, text] : texts)
        out[language.toStdString()] = toJson(text);
    return out;
}

Json optionalJson(const std::optional<QString>& text)
{
    return text ? toJson(*text) : Json();
}

Json listJson(const std::optional<std::vector<QString>>& list)
{
    if (!list)
        return Json();
    Json out = Json::array();
    for (const QString& item : *list)
        out.push_back(toJson(item));
    return out;
}

Json dateJson(const std::optional<DateTime>& date)
{
    return date ? toJson(date->toIso8601()) : Json();
}

Json numberJson(const std::optional<int64_t>& number)
{
    return number ? Json(*number) : Json();
}

// Compares the entries as a sequence, so the same texts listed as en, de and as de, en count as
// different.
bool sameInOrder(const LocalisedTexts& a, const LocalisedTexts& b)
{
    return a.entries() == b.entries();
}

bool sameInOrder(const std::optional<LocalisedTexts>& a, const std::optional<LocalisedTexts>& b)
{
    // Once both sides agree on having a value, testing `a` alone is enough before dereferencing
    // both.
    return a.has_value() == b.has_value() && (!a || sameInOrder(*a, *b));
}

// An overload for toString, unrelated to the JSON reader of the same name. A missing text and the
// text "null" print alike.
QString optionalText(const std::optional<QString>& text)
{
    return text ? *text : QStringLiteral("null");
}

} // namespace

namespace AppMessageKinds {
// The match is exact and case-sensitive: "poll" is found at index 1 and gives AppMessageKind(1),
// while "Poll" gives nothing.
std::optional<AppMessageKind> tryParse(const QString& name)
{
    for (std::size_t i = 0; i < kindNames.size(); ++i)
        if (name == QLatin1String(kindNames[i]))
            return AppMessageKind(i);
    return std::nullopt;
}
// The enum value indexes the array without a range check, so it must be a declared enumerator, not
// a cast from an arbitrary number.
QString nameOf(AppMessageKind kind)
{
    return QLatin1String(kindNames[std::size_t(kind)]);
}
} // namespace AppMessageKinds

namespace AppMessageShowPolicies {
std::optional<AppMessageShowPolicy> tryParse(const QString& name)
{
    for (std::size_t i = 0; i < policyNames.size(); ++i)
        if (name == QLatin1String(policyNames[i]))
            return AppMessageShowPolicy(i);
    return std::nullopt;
}
QString wireNameOf(AppMessageShowPolicy policy)
{
    return QLatin1String(policyNames[std::size_t(policy)]);
}
} // namespace AppMessageShowPolicies

// Kind and show policy are stored as the text received, without checking them against the known
// names. A message with an unknown kind therefore still loads and writes back unchanged; kindOf
// resolves it when needed.
AppMessage AppMessage::fromJson(const Json& map)
{
    if (!map.is_object())
        throw FormatError(QStringLiteral("An app message is a map"));
    AppMessage m;
    m.id = requiredText(map, "id");
    m.slug = requiredText(map, "slug");
    m.kind = requiredText(map, "kind");
    m.title = optionalTexts(map, "title");
    // Unlike the title, the body is required, so absent and null must fail here before textsOf is
    // given a value.
    const Json* body = member(map, "body");
    if (!body)
        invalid("body");
    m.body = textsOf(*body, "body");
    if (const Json* options = member(map, "options")) {
        if (!options->is_array())
            invalid("options");
        std::vector<LocalisedTexts> list;
        for (const Json& option : *options)
            list.push_back(textsOf(option, "options"));
        // Assigned only when the member is present, so [] gives an empty list and null gives none.
        // A single bad option fails the whole message.
        m.options = std::move(list);
    }
    m.ctaLabel = optionalTexts(map, "cta_label");
    m.ctaUrl = optionalText(map, "cta_url");
    // Absent or null leaves the record's default. Only a JSON boolean is accepted; 1 or "true"
    // throws.
    if (const Json* results = member(map, "show_results")) {
        if (!results->is_boolean())
            invalid("show_results");
        m.showResults = results->get<bool>();
    }
    m.platforms = optionalList(map, "platforms");
    m.roles = optionalList(map, "roles");
    m.locales = optionalList(map, "locales");
    m.minVersion = optionalText(map, "min_version");
    m.maxVersion = optionalText(map, "max_version");
    m.startsAt = optionalDate(map, "starts_at");
    m.endsAt = optionalDate(map, "ends_at");
    m.priority = optionalNumber(map, "priority").value_or(0);
    // The fallback repeats an entry of policyNames as a literal, so renaming that entry means
    // changing it here too.
    m.showPolicy = optionalText(map, "show_policy").value_or(QStringLiteral("until_dismissed"));
    m.snoozeDays = optionalNumber(map, "snooze_days").value_or(0);
    m.createdAt = optionalDate(map, "created_at");
    return m;
}

Json AppMessage::toJson() const
{
    Json out = Json::object();
    // The qualification is needed: inside a member function, the plain name toJson would find
    // AppMessage::toJson and hide the free function.
    out["id"] = velmora::toJson(id);
    out["slug"] = velmora::toJson(slug);
    out["kind"] = velmora::toJson(kind);
    out["title"] = title ? textsJson(*title) : Json();
    out["body"] = textsJson(body);
    if (options) {
        Json list = Json::array();
        for (const LocalisedTexts& option : *options)
            list.push_back(textsJson(option));
        out["options"] = std::move(list);
    } else {
        out["options"] = Json();
    }
    out["cta_label"] = ctaLabel ? textsJson(*ctaLabel) : Json();
    out["cta_url"] = optionalJson(ctaUrl);
    out["show_results"] = showResults;
    out["platforms"] = listJson(platforms);
    out["roles"] = listJson(roles);
    out["locales"] = listJson(locales);
    out["min_version"] = optionalJson(minVersion);
    out["max_version"] = optionalJson(maxVersion);
    out["starts_at"] = dateJson(startsAt);
    out["ends_at"] = dateJson(endsAt);
    out["priority"] = priority;
    out["show_policy"] = velmora::toJson(showPolicy);
    out["snooze_days"] = snoozeDays;
    out["created_at"] = dateJson(createdAt);
    return out;
}

QString AppMessage::toString() const
{
    // One arg call fills all the places in a single pass, so a slug that contains "%3" is not
    // expanded.
    return QStringLiteral("AppMessage(id: %1, slug: %2, kind: %3, priority: %4, show_policy: %5, "
                          "cta_url: %6)")
        .arg(id, slug, kind, QString::number(priority), showPolicy, optionalText(ctaUrl));
}

// Covers only some of the fields, and the body by its size alone. Equal messages still hash alike;
// two that differ only in title, or only in the wording of the body, collide and are told apart by
// operator==. A missing and an empty URL also hash the same.
std::size_t AppMessage::hash() const
{
    return qHashMulti(0, id, slug, kind, priority, showPolicy, snoozeDays, showResults, body.size(),
        ctaUrl.value_or(QString()));
}

bool operator==(const AppMessage& a, const AppMessage& b)
{
    const auto sameOptions = [&] {
        if (a.options.has_value() != b.options.has_value())
            return false;
        if (!a.options)
            return true;
        // Must come before the loop, which indexes both vectors up to the size of the first.
        if (a.options->size() != b.options->size())
            return false;
        for (std::size_t i = 0; i < a.options->size(); ++i)
            if (!sameInOrder((*a.options)[i], (*b.options)[i]))
                return false;
        return true;
    };
    // A field added to AppMessage has to be added here as well as in fromJson and toJson, or
    // messages that differ in it compare equal.
    return a.id == b.id && a.slug == b.slug && a.kind == b.kind && sameInOrder(a.title, b.title)
        && sameInOrder(a.body, b.body) && sameOptions() && sameInOrder(a.ctaLabel, b.ctaLabel)
        && a.ctaUrl == b.ctaUrl && a.showResults == b.showResults && a.platforms == b.platforms
        && a.roles == b.roles && a.locales == b.locales && a.minVersion == b.minVersion
        && a.maxVersion == b.maxVersion && a.startsAt == b.startsAt && a.endsAt == b.endsAt
        && a.priority == b.priority && a.showPolicy == b.showPolicy && a.snoozeDays == b.snoozeDays
        && a.createdAt == b.createdAt;
}

// An unrecognised kind is treated as an announcement; the text in the message stays as it was.
AppMessageKind kindOf(const AppMessage& message)
{
    return message.kindOrNull().value_or(AppMessageKind::announcement);
}

Json AppMessageFeed::toJson() const
{
    Json out = Json::object();
    out["schema"] = schema;
    out["server_time"] = dateJson(serverTime);
    Json list = Json::array();
    for (const AppMessage& message : messages)
        list.push_back(message.toJson());
    out["messages"] = std::move(list);
    return out;
}

// A reply that is not an object gives the default feed. Each member is checked on its own, so a
// bad schema or time does not stop the messages from being read.
AppMessageFeed parseAppMessageFeed(const Json& reply)
{
    AppMessageFeed feed;
    if (!reply.is_object())
        return feed;
    // A schema of the wrong kind, such as "2" or 2.0, is skipped without an error and the feed
    // keeps its default.
    if (const auto schema = reply.find("schema");
        schema != reply.end() && (schema->is_number_integer() || schema->is_number_unsigned())) {
        try {
            feed.schema = readInt(*schema, "schema");
        } catch (const FormatError&) {
        }
    }
    // A time that does not parse leaves serverTime empty, whereas a malformed date inside a
    // message rejects that message.
    if (const auto time = reply.find("server_time"); time != reply.end() && time->is_string())
        feed.serverTime = DateTime::tryParse(toQString(time->get<std::string>()));
    if (const auto list = reply.find("messages"); list != reply.end() && list->is_array()) {
        for (const Json& item : *list) {
            if (!item.is_object())
                continue;
            // fromJson finishes before push_back runs, so a failure adds nothing. Of three entries
            // whose second lacks its slug, the first and third are kept in order. Errors other
            // than FormatError still reach the caller.
            try {
                feed.messages.push_back(AppMessage::fromJson(item));
            } catch (const FormatError&) {
                // One bad entry never hides the others.
            }
        }
    }
    return feed;
}

// Starts from a copy and overwrites only the fields set in the changes. touchedMs is not advanced
// by itself; the caller must pass it along with the other changes.
AppMessageMark AppMessageMark::copyWith(const Changes& c) const
{
    AppMessageMark next = *this;
    if (c.shown)
        next.shown = *c.shown;
    if (c.dismissedAtMs)
        next.dismissedAtMs = *c.dismissedAtMs;
    if (c.answeredAtMs)
        next.answeredAtMs = *c.answeredAtMs;
    if (c.option)
        next.option = *c.option;
    if (c.snoozedUntilMs)
        next.snoozedUntilMs = *c.snoozedUntilMs;
    if (c.snoozeCount)
        next.snoozeCount = *c.snoozeCount;
    if (c.touchedMs)
        next.touchedMs = *c.touchedMs;
    return next;
}

// Counts and touchedMs fall back to 0, while the times and the option stay missing. {"shown": 2}
// gives shown 2, snoozeCount 0 and no dismissal time; a stored dismissed_at_ms of 0 is kept as a
// present 0.
AppMessageMark AppMessageMark::fromJson(const Json& map)
{
    if (!map.is_object())
        throw FormatError(QStringLiteral("An app message mark is a map"));
    AppMessageMark mark;
    mark.shown = optionalNumber(map, "shown").value_or(0);
    mark.dismissedAtMs = optionalNumber(map, "dismissed_at_ms");
    mark.answeredAtMs = optionalNumber(map, "answered_at_ms");
    mark.option = optionalNumber(map, "option");
    mark.snoozedUntilMs = optionalNumber(map, "snoozed_until_ms");
    mark.snoozeCount = optionalNumber(map, "snooze_count").value_or(0);
    mark.touchedMs = optionalNumber(map, "touched_ms").value_or(0);
    return mark;
}

Json AppMessageMark::toJson() const
{
    Json out = Json::object();
    out["shown"] = shown;
    out["dismissed_at_ms"] = numberJson(dismissedAtMs);
    out["answered_at_ms"] = numberJson(answeredAtMs);
    out["option"] = numberJson(option);
    out["snoozed_until_ms"] = numberJson(snoozedUntilMs);
    out["snooze_count"] = snoozeCount;
    out["touched_ms"] = touchedMs;
    return out;
}

QString AppMessageMark::toString() const
{
    // Prints an unset value as null, so it can be told from a stored 0.
    const auto text = [](const std::optional<int64_t>& v) {
        return v ? QString::number(*v) : QStringLiteral("null");
    };
    return QStringLiteral("AppMessageMark(shown: %1, dismissedAtMs: %2, answeredAtMs: %3, "
                          "option: %4, snoozedUntilMs: %5, snoozeCount: %6, touchedMs: %7)")
        .arg(QString::number(shown), text(dismissedAtMs), text(answeredAtMs), text(option),
            text(snoozedUntilMs), QString::number(snoozeCount), QString::number(touchedMs));
}

} // namespace velmora
