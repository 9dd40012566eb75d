/*
 * Turns the coach's focus, sessions, study tallies and ages into display text. The wording comes
 * from homeText, which looks its key up in the translations on each call, so no text is cached
 * here. The other functions choose a key by case and pass named arguments, while times and
 * weekdays come from formatDateSkeleton. Choices that depend on the hour or the day go through
 * localOf, so they follow local time.
 */
#include "domain/home/home_texts.h"

#include "i18n/date_skeleton.h"
#include "i18n/locale_settings.h"
#include "i18n/text_arg.h"
#include "i18n/text_value.h"
#include "i18n/translations.h"

#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>

namespace velmora {

namespace {

QDateTime localOf(const DateTime& at)
{
    return QDateTime::fromMSecsSinceEpoch(at.millisecondsSinceEpoch());
}

// Empty for a focus without a session; coachGreetingLine asks only for the two kinds that have
// one.
QString sessionName(const CoachHomeFocus& focus)
{
    if (const auto* soon = std::get_if<coach::FocusSessionSoon>(&focus))
        return soon->session.name;
    if (const auto* empty = std::get_if<coach::FocusEmptySession>(&focus))
        return empty->session.name;
    return {};
}

} // namespace

QString homeText(const char* key, std::initializer_list<std::pair<const char*, i18n::TextArg>> args)
{
    const i18n::TextValue value
        = i18n::LocaleSettings::instance().translations()[QString::fromLatin1(key)];
    // A plain text ignores the arguments; only a function entry is called with them.
    if (value.isText())
        return value.toText();
    // An entry that is neither text nor function gives an empty string.
    if (value.kind() != i18n::TextValue::Kind::Function)
        return {};
    i18n::TextArgs filled;
    for (const auto& [name, argument] : args)
        filled.emplace_back(QString::fromLatin1(name), argument);
    return value(filled);
}

QString homeText(const char* key)
{
    return homeText(key, {});
}

QString coachGreetingWord(const CoachHomeFocus& focus, const DateTime& now)
{
    // A first run is welcomed at any hour, so this test comes before the clock.
    if (std::holds_alternative<coach::FocusFirstPlay>(focus))
        return homeText("home.coach.greetingWelcome");
    const int hour = localOf(now).time().hour();
    // Hours 0 to 11 are morning, 12 to 17 afternoon and 18 to 23 evening, so 02:00 still reads as
    // morning.
    if (hour < 12)
        return homeText("home.coach.greetingMorning");
    if (hour < 18)
        return homeText("home.coach.greetingAfternoon");
    return homeText("home.coach.greetingEvening");
}

QString coachGreetingHeadline(
    const std::optional<QString>& firstName, const CoachHomeFocus& focus, const DateTime& now)
{
    const QString word = coachGreetingWord(focus, now);
    if (firstName)
        return homeText(
            "home.coach.greetingNamed", { { "greeting", word }, { "name", *firstName } });
    return homeText("home.coach.greetingPlain", { { "greeting", word } });
}

std::optional<QString> coachGreetingLine(const CoachHomeFocus& focus)
{
    if (std::holds_alternative<coach::FocusSessionSoon>(focus))
        return homeText("home.coach.lineSessionSoon", { { "title", sessionName(focus) } });
    if (const auto* drafts = std::get_if<coach::FocusDraftsToPublish>(&focus))
        return homeText("home.coach.lineDrafts", { { "n", drafts->count } });
    if (std::holds_alternative<coach::FocusEmptySession>(focus))
        return homeText("home.coach.lineEmptySession", { { "title", sessionName(focus) } });
    if (std::holds_alternative<coach::FocusTeamNoMembers>(focus))
        return homeText("home.coach.lineTeamNoMembers");
    if (std::holds_alternative<coach::FocusPlanNextSession>(focus))
        return homeText("home.coach.linePlanNext");
    if (std::holds_alternative<coach::FocusFirstPlay>(focus))
        return homeText("home.coach.lineFirstPlay");
    // Only FocusLoading gets here, as the other kinds are handled above.
    return std::nullopt;
}

std::optional<QString> firstNameOf(const std::optional<QString>& displayName)
{
    if (!displayName)
        return std::nullopt;
    const QString trimmed = displayName->trimmed();
    // A name of spaces only counts as none, which lets coachGreetingHeadline fall back to the
    // plain greeting.
    if (trimmed.isEmpty())
        return std::nullopt;
    static const QRegularExpression space(QStringLiteral("\\s+"));
    // The trim above matters here: a leading space would make the first piece empty.
    return trimmed.split(space).first();
}

QString sessionEyebrow(const ScheduledSession& session, const DateTime& now)
{
    const QDateTime start = localOf(session.start);
    const QString time = i18n::formatDateSkeleton(session.start.toLocal(), u"Hm");
    // Counts calendar days, not hours: at 23:30 a start at 00:30 gives 1 and reads as tomorrow. A
    // session begun before midnight gives a negative number and shows its weekday.
    const qint64 days = localOf(now).date().daysTo(start.date());
    QString word;
    if (days == 0)
        word = homeText("home.coach.tonight");
    else if (days == 1)
        word = homeText("home.coach.tomorrow");
    else
        word = i18n::formatDateSkeleton(session.start.toLocal(), u"E").toUpper();
    return word + QStringLiteral(" · ") + time;
}

QString sessionMetaText(const ScheduledSession& session)
{
    QStringList parts;
    parts << homeText(
        session.source == PlanSource::team ? "home.coach.metaTeam" : "home.coach.metaPersonal");
    parts << homeText("training.nStrategies", { { "n", session.itemCount } });
    if (session.minutes)
        parts << homeText("home.coach.nMinutes", { { "n", *session.minutes } });
    return parts.join(QStringLiteral(" · "));
}

QString tallyText(const coach::StudyTally& tally, const std::optional<int64_t>& readyCount)
{
    if (tally.studied == 0)
        return homeText("home.coach.tallyNone");
    // Without a ready count, n repeats the studied count; in the text below it repeats the ready
    // count.
    if (!readyCount) {
        return homeText("home.coach.tallyLine",
            { { "n", tally.studied }, { "studied", tally.studied }, { "total", tally.total } });
    }
    return homeText("home.coach.tallyReady",
        { { "n", *readyCount }, { "studied", tally.studied }, { "total", tally.total },
            { "ready", *readyCount } });
}

QString draftsTitle(int64_t count, const std::vector<DateTime>& draftDays)
{
    const auto dayName
        = [](const DateTime& day) { return i18n::formatDateSkeleton(day.toLocal(), u"EEEE"); };
    // Days are named only when the list matches the count. resolveCoachHomeFocus also counts
    // drafts begun within the grace hours, which futureDraftDays leaves out, so a count of 2 with
    // one day falls through to the plain number.
    if (count == 1 && draftDays.size() == 1)
        return homeText("home.coach.draftsTitleOne", { { "day", dayName(draftDays.front()) } });
    if (count == 2 && draftDays.size() == 2) {
        return homeText("home.coach.draftsTitleTwo",
            { { "first", dayName(draftDays.front()) }, { "second", dayName(draftDays.back()) } });
    }
    return homeText("home.coach.draftsTitleMany", { { "n", count } });
}

bool sessionTitleInline(const QString& name)
{
    // The size is in UTF-16 units, so an emoji may take two; a name exactly at the limit still
    // fits.
    return name.size() <= kInlineTitleLength;
}

QString playAgeText(const DateTime& changedAt, const DateTime& now)
{
    // A change stamped by a device whose clock runs ahead of this one is told as just now.
    const int64_t minutes = std::max<int64_t>(0,
        (now.microsecondsSinceEpoch - changedAt.microsecondsSinceEpoch) / (int64_t(60) * 1000000));
    // Units are rounded down: 59 stays in minutes, 119 gives 1 hour, 1440 gives 1 day, and from
    // 10080 the date is shown instead.
    if (minutes < 60)
        return homeText("general.nMinutesAgo", { { "n", minutes } });
    if (minutes < 24 * 60)
        return homeText("general.nHoursAgo", { { "n", minutes / 60 } });
    if (minutes < 7 * 24 * 60)
        return homeText("general.nDaysAgo", { { "n", minutes / (24 * 60) } });
    // The month and day of the time as stored.
    const QDateTime stored = changedAt.isUtc
        ? QDateTime::fromMSecsSinceEpoch(changedAt.millisecondsSinceEpoch(), Qt::UTC)
        : localOf(changedAt);
    const QStringList months = homeText("welcome.monthNames").split(u',');
    const int month = stored.date().month();
    // Months count from 1 and the list from 0, so March reads index 2. The bounds check covers an
    // invalid date, whose month is 0, and a translation with too few names.
    const QString name = month >= 1 && month <= months.size() ? months[month - 1] : QString();
    return name + u' ' + QString::number(stored.date().day());
}

} // namespace velmora
