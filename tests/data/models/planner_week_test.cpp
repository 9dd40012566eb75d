/*
 * Checks that a planner week is the half-open span from Monday 00:00 to the next Monday 00:00, and
 * that sessions and weeks have stable text forms. Inputs are parsed from ISO strings and the
 * results compared with literal dates, so nothing depends on the current day. Session variants are
 * copies of one base value with a few fields changed, which ties each difference in text, equality
 * or hash to those fields.
 */
#include "data/models/scheduled_session.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

DateTime local(const char16_t* iso)
{
    return DateTime::parse(iso);
}

TEST(PlannerWeek, RunsFromMondayMidnightToTheNextMondayMidnight)
{
    struct Case {
        const char16_t* at;
        const char16_t* start;
        const char16_t* end;
        const char16_t* sunday;
    };
    // The first two rows are the edges of one week: Monday's first instant and Sunday's last
    // minute must give the same bounds.
    const Case cases[] = {
        { u"2025-03-10T00:00:00", u"2025-03-10T00:00:00", u"2025-03-17T00:00:00",
            u"2025-03-16T00:00:00" },
        { u"2025-03-16T23:59:00", u"2025-03-10T00:00:00", u"2025-03-17T00:00:00",
            u"2025-03-16T00:00:00" },
        // 1 January 2025 is a Wednesday: the week crosses the year.
        { u"2025-01-01T12:00:00", u"2024-12-30T00:00:00", u"2025-01-06T00:00:00",
            u"2025-01-05T00:00:00" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.at).toStdString());
        const PlannerWeek week = PlannerWeek::containing(local(c.at));
        EXPECT_EQ(week.start, local(c.start));
        EXPECT_EQ(week.end, local(c.end));
        EXPECT_TRUE(week.contains(local(c.at)));
        // The end is exclusive, so a Monday midnight belongs only to the week it starts.
        EXPECT_FALSE(week.contains(week.end));
        EXPECT_EQ(week.lastDay(), local(c.sunday));
    }
}

TEST(PlannerWeek, UtcInputCountsByItsUtcDateButEndsAtLocalMidnights)
{
    // Sunday 23:30 UTC is a Sunday by its own fields, whatever the machine's zone.
    const PlannerWeek week = PlannerWeek::containing(DateTime::parse(u"2025-03-16T23:30:00Z"));
    // East of UTC this instant is already Monday 17 March locally; converting before picking the
    // week would give 17 to 24 March.
    EXPECT_EQ(week.start, local(u"2025-03-10T00:00:00"));
    EXPECT_EQ(week.end, local(u"2025-03-17T00:00:00"));
    EXPECT_FALSE(week.start.isUtc);
}

TEST(ScheduledSession, TextFormsAndTheHashFollowsEquality)
{
    const ScheduledSession session { .id = "p1",
        .name = "Lineouts",
        .start = DateTime::parse(u"2025-03-11T18:00:00"),
        .source = PlanSource::team,
        .type = TrainingPlanType::match,
        .itemCount = 3,
        .minutes = std::nullopt,
        .isDraft = true };
    EXPECT_EQ(session.toString(),
        QStringLiteral(
            "ScheduledSession(Lineouts, team, 2025-03-11T18:00:00.000, items: 3, draft: true)"));
    // A name holding a placeholder is shown as it is.
    ScheduledSession unnamed = session;
    // With chained QString::arg calls, a later argument would replace the %1 inside the name.
    unnamed.name = "%1 drill";
    unnamed.source = PlanSource::personal;
    unnamed.isDraft = false;
    EXPECT_EQ(unnamed.toString(),
        QStringLiteral("ScheduledSession(%1 drill, personal, 2025-03-11T18:00:00.000, items: 3, "
                       "draft: false)"));
    const PlannerWeek week = PlannerWeek::containing(DateTime::parse(u"2025-03-12T09:00:00"));
    EXPECT_EQ(week.toString(),
        QStringLiteral("PlannerWeek(2025-03-10T00:00:00.000 \u2013 2025-03-17T00:00:00.000)"));
    ScheduledSession same = session;
    EXPECT_EQ(same.hash(), session.hash());
    // Minutes none and 0 differ, as do the two sources.
    ScheduledSession zero = session;
    zero.minutes = 0;
    ScheduledSession personal = session;
    personal.source = PlanSource::personal;
    for (const ScheduledSession& other : { zero, personal }) {
        EXPECT_NE(other, session);
        // Equality alone does not demand different hashes; this pins that minutes and source both
        // feed the hash.
        EXPECT_NE(other.hash(), session.hash());
    }
}

} // namespace
} // namespace velmora
