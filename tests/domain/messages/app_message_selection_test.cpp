/*
 * Checks which in-app messages may be shown and which of them are picked. The single-message tests
 * start from a message and a context that pass, change a field or two, and ask the rejection
 * helper for the reason, where nullopt means the message may be shown. Everything is judged at one
 * fixed instant. The last test hands whole feeds to selectAppMessages and looks at the one notice
 * and the one card it returns.
 */
#include "domain/messages/app_message_selection.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// A fixed instant instead of the clock lets the start, end and snooze tests step exactly one
// millisecond across a boundary.
const DateTime now = DateTime::fromMillisecondsSinceEpoch(1'800'000'000'000, true);

// With its default kind and the context below, the message is accepted as built, so a test sees
// only the effect of what it changes. The English body is needed, because a blank one is rejected
// as missingText.
AppMessage message(const char* id, const char* kind = "announcement", int64_t priority = 0)
{
    AppMessage m;
    m.id = QString::fromLatin1(id);
    // Slug and id are equal, so the mark stored under "n5" in the last test fits whichever of the
    // two serves as the key.
    m.slug = m.id;
    m.kind = QString::fromLatin1(kind);
    m.body = { { QStringLiteral("en"), QStringLiteral("Hello") } };
    m.priority = priority;
    return m;
}

AppMessageContext context()
{
    AppMessageContext c;
    c.appVersion = tryParseVersion(QStringLiteral("1.4.0"));
    c.role = QStringLiteral("coach");
    c.pollsAllowed = true;
    return c;
}

std::optional<AppMessageRejection> rejection(const AppMessage& m,
    const AppMessageContext& c = context(), std::optional<AppMessageMark> mark = std::nullopt)
{
    return appMessageRejection(m, c, mark, now);
}

TEST(AppMessageSelection, PickLocalisedFallsBackThroughLanguageAndEnglish)
{
    // The German text is only spaces and counts as absent, so "de" yields the English "Word".
    // "pt-BR" and "pt_BR" have no entry of their own and fall back to "pt", whose text comes back
    // trimmed.
    const LocalisedTexts texts { { QStringLiteral("en"), QStringLiteral("Word") },
        { QStringLiteral("de"), QStringLiteral("   ") },
        { QStringLiteral("pt"), QStringLiteral("  Olá \n") } };
    EXPECT_EQ(pickLocalised(texts, QStringLiteral("de")), QStringLiteral("Word"));
    EXPECT_EQ(pickLocalised(texts, QStringLiteral("pt-BR")), QStringLiteral("Olá"));
    EXPECT_EQ(pickLocalised(texts, QStringLiteral("pt_BR")), QStringLiteral("Olá"));
    const LocalisedTexts german { { QStringLiteral("de"), QStringLiteral("Hallo") } };
    // With neither French nor English present the result is empty; the German text is not used as
    // a last resort.
    EXPECT_EQ(pickLocalised(german, QStringLiteral("fr")), std::nullopt);
    EXPECT_EQ(pickLocalised(std::nullopt, QStringLiteral("en")), std::nullopt);
}

TEST(AppMessageSelection, TargetingRules)
{
    using R = AppMessageRejection;
    AppMessage m = message("a");
    m.platforms = std::vector<QString> { QStringLiteral("ios") };
    EXPECT_EQ(rejection(m), R::platform);
    m.platforms = std::vector<QString> {};
    EXPECT_EQ(rejection(m), std::nullopt) << "an empty list means all";

    // The platform list stays empty from here on, which passes, so the role alone decides. A list
    // that names roles refuses a user without one.
    m.roles = std::vector<QString> { QStringLiteral("coach") };
    AppMessageContext noRole = context();
    noRole.role.reset();
    EXPECT_EQ(rejection(m, noRole), R::role);
    m.roles = std::vector<QString> {};
    EXPECT_EQ(rejection(m, noRole), std::nullopt);

    m.locales = std::vector<QString> { QStringLiteral("de") };
    EXPECT_EQ(rejection(m), R::locale);
    // Cleared so that the locale cannot be the reason reported by the next check.
    m.locales.reset();

    // Kinds are case-sensitive: "poll" is known, "Poll" is not.
    m.kind = QStringLiteral("Poll");
    EXPECT_EQ(rejection(m), R::unknownKind);
}

TEST(AppMessageSelection, VersionWindow)
{
    AppMessage m = message("a");
    m.minVersion = QStringLiteral("latest");
    AppMessageContext c = context();
    c.appVersion.reset();
    EXPECT_EQ(rejection(m, c), std::nullopt) << "an unparseable bound counts as none";
    m.minVersion = QStringLiteral("1.4.0");
    EXPECT_EQ(rejection(m, c), AppMessageRejection::version) << "no application version";
    // Ordering follows semantic versioning against the bound 1.4.0: build metadata is ignored, so
    // 1.4.0+12 passes, while a pre-release sorts before its release, so 1.4.0-beta.1 is too old.
    for (const auto& [version, shown] :
        { std::pair { "1.4.0", true }, std::pair { "1.4.0+12", true },
            std::pair { "1.4.0-beta.1", false }, std::pair { "1.3.9", false } }) {
        c.appVersion = tryParseVersion(QString::fromLatin1(version));
        EXPECT_EQ(!rejection(m, c), shown) << version;
    }
    m.maxVersion = QStringLiteral("1.5.0");
    c.appVersion = tryParseVersion(QStringLiteral("1.5.1"));
    EXPECT_EQ(rejection(m, c), AppMessageRejection::version);
}

TEST(AppMessageSelection, DatesTextsAndPolls)
{
    using R = AppMessageRejection;
    AppMessage m = message("a");
    // The window includes its start and excludes its end.
    m.endsAt = now;
    EXPECT_EQ(rejection(m), R::ended) << "a message ends at its end instant";
    m.endsAt.reset();
    m.startsAt = now;
    EXPECT_EQ(rejection(m), std::nullopt) << "and starts at its start instant";
    m.startsAt = now.addMilliseconds(1);
    EXPECT_EQ(rejection(m), R::notStarted);
    m.startsAt.reset();
    m.body = { { QStringLiteral("en"), QStringLiteral("  ") } };
    EXPECT_EQ(rejection(m), R::missingText);

    AppMessage poll = message("p", "poll");
    const auto options = [](int n) {
        std::vector<LocalisedTexts> list;
        for (int i = 0; i < n; ++i)
            list.push_back({ { QStringLiteral("en"), QString::number(i) } });
        return list;
    };
    // Two to six options are accepted; one or seven give the same reason as a blank body.
    for (const auto& [count, reason] :
        { std::pair { 1, std::optional(R::missingText) }, std::pair { 2, std::optional<R>() },
            std::pair { 6, std::optional<R>() }, std::pair { 7, std::optional(R::missingText) } }) {
        poll.options = options(count);
        EXPECT_EQ(rejection(poll), reason) << count << " options";
    }
    AppMessageContext noPolls = context();
    noPolls.pollsAllowed = false;
    // The poll has no options now, yet the reason given is the missing permission, not
    // missingText.
    poll.options.reset();
    EXPECT_EQ(rejection(poll, noPolls), R::pollsNotAllowed) << "whatever its options";
}

TEST(AppMessageSelection, MarksByPolicy)
{
    using R = AppMessageRejection;
    AppMessage m = message("a");
    AppMessageMark mark;
    // Three snoozes count as a dismissal even though no dismissal time is set.
    mark.snoozeCount = 3;
    EXPECT_EQ(rejection(m, context(), mark), R::dismissed);
    m.showPolicy = QStringLiteral("always");
    mark.dismissedAtMs = 5;
    EXPECT_EQ(rejection(m, context(), mark), std::nullopt) << "marks never hide 'always'";

    m.showPolicy = QStringLiteral("sometimes");
    EXPECT_EQ(rejection(m, context(), mark), R::dismissed)
        << "an unknown policy is until_dismissed";
    // A new mark is needed here, since the old one would be reported as dismissed first. A snooze
    // hides the message only while its end lies after now; at the exact millisecond it shows
    // again.
    AppMessageMark snoozed;
    snoozed.snoozedUntilMs = now.millisecondsSinceEpoch() + 1;
    EXPECT_EQ(rejection(m, context(), snoozed), R::snoozed);
    snoozed.snoozedUntilMs = now.millisecondsSinceEpoch();
    EXPECT_EQ(rejection(m, context(), snoozed), std::nullopt);

    AppMessageMark answered;
    answered.answeredAtMs = 1;
    m.showPolicy = QStringLiteral("until_answered");
    EXPECT_EQ(rejection(m, context(), answered), R::answered);
    AppMessageMark shown;
    shown.shown = 1;
    m.showPolicy = QStringLiteral("once");
    EXPECT_EQ(rejection(m, context(), shown), R::alreadyShown);
    shown.shown = 0;
    EXPECT_EQ(rejection(m, context(), shown), std::nullopt);
}

TEST(AppMessageSelection, PicksTheFirstNoticeAndCardInOrder)
{
    AppMessage poll = message("poll", "poll", 1);
    poll.options = std::vector<LocalisedTexts> { { { QStringLiteral("en"), QStringLiteral("A") } },
        { { QStringLiteral("en"), QStringLiteral("B") } } };
    // The feed is deliberately out of order, with priorities 3, 1 and 5. Notices and cards fill
    // separate places, so the poll becomes the card despite its lowest priority, and n5 beats n3.
    const std::vector<AppMessage> feed
        = { message("n3", "notice", 3), poll, message("n5", "notice", 5) };
    const AppMessageSelection pair = selectAppMessages(context(), feed, {}, now);
    ASSERT_TRUE(pair.card && pair.notice);
    EXPECT_EQ(pair.notice->id, QStringLiteral("n5"));
    EXPECT_EQ(pair.card->id, QStringLiteral("poll"));

    // The ids are chosen so that an order by id alone would pick "a"; "z" wins because the
    // creation time is compared before the id.
    AppMessage dated = message("z");
    dated.createdAt = now;
    AppMessage undated = message("a");
    EXPECT_EQ(
        selectAppMessages(context(), { undated, dated }, {}, now).card->id, QStringLiteral("z"))
        << "the one with a creation time wins";
    EXPECT_LT(compareAppMessages(message("a"), message("b")), 0);

    AppMessageContext first = context();
    first.firstRun = true;
    EXPECT_EQ(selectAppMessages(first, feed, {}, now), AppMessageSelection {});

    AppMessageMarks marks;
    AppMessageMark dismissed;
    dismissed.dismissedAtMs = 1;
    marks.set(QStringLiteral("n5"), dismissed);
    EXPECT_EQ(selectAppMessages(context(), feed, marks, now).notice->id, QStringLiteral("n3"));
}

} // namespace
} // namespace velmora
