/*
 * Picks the in-app messages to show, at most one notice and one card. A chain of checks gives the
 * first reason to reject a message, or nothing if it may be shown. Those that pass are sorted by
 * priority, then newest, then id, and the first for each slot wins. The single-message query runs
 * the same chain, but the first-run rule applies only to the selection.
 */
#include "domain/messages/app_message_selection.h"

#include "core/text.h"

#include <algorithm>

namespace velmora {

namespace {

bool matches(const std::optional<std::vector<QString>>& list, const QString& value)
{
    // A missing or empty list places no restriction.
    if (!list || list->empty())
        return true;
    return std::find(list->begin(), list->end(), value) != list->end();
}

// Version bounds read once per pick: a feed's messages mostly share a few bounds.
class VersionTexts {
public:
    std::optional<SemanticVersion> parse(const std::optional<QString>& text)
    {
        if (!text)
            return std::nullopt;
        // Failed parses are remembered too, so a malformed bound is not parsed again for each
        // message.
        for (const auto& [known, version] : m_parsed)
            if (known == *text)
                return version;
        std::optional<SemanticVersion> version = tryParseVersion(text);
        // The cap keeps the linear search short; texts beyond 64 entries are simply parsed at each
        // use.
        if (m_parsed.size() < 64)
            m_parsed.emplace_back(*text, version);
        return version;
    }

private:
    std::vector<std::pair<QString, std::optional<SemanticVersion>>> m_parsed;
};

bool versionAllows(const AppMessage& message, const std::optional<SemanticVersion>& version,
    VersionTexts* versions)
{
    const auto lower
        = versions ? versions->parse(message.minVersion) : tryParseVersion(message.minVersion);
    const auto upper
        = versions ? versions->parse(message.maxVersion) : tryParseVersion(message.maxVersion);
    // A bound that does not parse counts as no bound. If one remains, an unknown app version is
    // refused. Both ends are inclusive: bounds 2.0.0 and 2.1.0 admit either version.
    if (!lower && !upper)
        return true;
    if (!version)
        return false;
    if (lower && compareVersions(*version, *lower) < 0)
        return false;
    if (upper && compareVersions(*version, *upper) > 0)
        return false;
    return true;
}

std::optional<QString> lookUp(const LocalisedTexts& texts, const QString& key)
{
    const QString* text = texts.find(key);
    if (!text)
        return std::nullopt;
    // Text of blanks only counts as missing, so the caller moves on to its next locale.
    QString trimmed = trimText(*text);
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

} // namespace

std::optional<QString> pickLocalised(
    const std::optional<LocalisedTexts>& texts, const QString& locale)
{
    if (!texts)
        return std::nullopt;
    // Tries the full locale, then its language, then English: "pt-BR" is cut at 2 and gives "pt".
    // Without a separator the second lookup just repeats the first.
    qsizetype cut = locale.size();
    for (qsizetype i = 0; i < locale.size(); ++i) {
        if (locale[i] == u'-' || locale[i] == u'_') {
            cut = i;
            break;
        }
    }
    if (auto text = lookUp(*texts, locale))
        return text;
    if (auto text = lookUp(*texts, locale.left(cut)))
        return text;
    return lookUp(*texts, QStringLiteral("en"));
}

namespace {

std::optional<AppMessageRejection> rejectionOf(const AppMessage& message,
    const AppMessageContext& context, const AppMessageMark* mark, const DateTime& now,
    VersionTexts* versions)
{
    using R = AppMessageRejection;
    const std::optional<AppMessageKind> kind = message.kindOrNull();
    if (!kind)
        return R::unknownKind;
    if (!matches(message.platforms, context.platform))
        return R::platform;
    // A message limited to certain roles is refused when the context has no role.
    if (message.roles && !message.roles->empty()
        && (!context.role || !matches(message.roles, *context.role)))
        return R::role;
    if (!matches(message.locales, context.locale))
        return R::locale;
    if (!versionAllows(message, context.appVersion, versions))
        return R::version;
    // The window is half-open: a message shows at exactly startsAt and is over at exactly endsAt.
    if (message.startsAt && message.startsAt->isAfter(now))
        return R::notStarted;
    if (message.endsAt && !message.endsAt->isAfter(now))
        return R::ended;
    if (!pickLocalised(message.body, context.locale))
        return R::missingText;
    if (*kind == AppMessageKind::poll) {
        if (!context.pollsAllowed)
            return R::pollsNotAllowed;
        // A poll needs two to six options, each with text for this locale or a fallback; one blank
        // option rejects the whole poll.
        if (!message.options || message.options->size() < 2 || message.options->size() > 6)
            return R::missingText;
        for (const LocalisedTexts& option : *message.options)
            if (!pickLocalised(option, context.locale))
                return R::missingText;
    }
    const AppMessageShowPolicy policy
        = message.policyOrNull().value_or(AppMessageShowPolicy::untilDismissed);
    // The always policy disregards the mark, so even a dismissed message passes. Without a mark
    // there is nothing to hold against it.
    if (policy == AppMessageShowPolicy::always || !mark)
        return std::nullopt;
    // The third snooze counts as a dismissal, whatever its end time.
    if (mark->dismissedAtMs || mark->snoozeCount > 2)
        return R::dismissed;
    if (mark->snoozedUntilMs && now.millisecondsSinceEpoch() < *mark->snoozedUntilMs)
        return R::snoozed;
    if (policy == AppMessageShowPolicy::untilAnswered && mark->answeredAtMs)
        return R::answered;
    if (policy == AppMessageShowPolicy::once && mark->shown > 0)
        return R::alreadyShown;
    return std::nullopt;
}

} // namespace

std::optional<AppMessageRejection> appMessageRejection(const AppMessage& message,
    const AppMessageContext& context, const std::optional<AppMessageMark>& mark,
    const DateTime& now)
{
    // A single check has no bounds to share, so it passes no version cache.
    return rejectionOf(message, context, mark ? &*mark : nullptr, now, nullptr);
}

int compareAppMessages(const AppMessage& a, const AppMessage& b)
{
    if (a.priority != b.priority)
        return a.priority > b.priority ? -1 : 1;
    if (a.createdAt && b.createdAt) {
        if (a.createdAt->isAfter(*b.createdAt))
            return -1;
        if (b.createdAt->isAfter(*a.createdAt))
            return 1;
    } else if (a.createdAt || b.createdAt) {
        // A dated message goes before an undated one of the same priority.
        return a.createdAt ? -1 : 1;
    }
    // The id settles remaining ties, so the order does not depend on how the feed was arranged.
    const int byId = QString::compare(a.id, b.id);
    return byId < 0 ? -1 : (byId > 0 ? 1 : 0);
}

AppMessageSelection selectAppMessages(const AppMessageContext& context,
    const std::vector<AppMessage>& messages, const AppMessageMarks& marks, const DateTime& now)
{
    AppMessageSelection selection;
    if (context.firstRun)
        return selection;
    std::vector<const AppMessage*> passing;
    VersionTexts versions;
    for (const AppMessage& message : messages) {
        // The pointers refer into `messages`, which outlives them here; only the winners are
        // copied.
        if (!rejectionOf(message, context, marks.find(message.id), now, &versions))
            passing.push_back(&message);
    }
    std::stable_sort(passing.begin(), passing.end(),
        [](const AppMessage* a, const AppMessage* b) { return compareAppMessages(*a, *b) < 0; });
    for (const AppMessage* message : passing) {
        // Every kind other than notice, polls included, competes for the card slot. Unknown kinds
        // were already rejected.
        const bool notice = kindOf(*message) == AppMessageKind::notice;
        if (notice && !selection.notice)
            selection.notice = *message;
        else if (!notice && !selection.card)
            selection.card = *message;
        if (selection.card && selection.notice)
            break;
    }
    return selection;
}

} // namespace velmora
