/*
 * Checks which alerts the team figures raise, with what text and in what order. Two helpers build
 * the figures and flatten each alert to one line, so that whole lists can be compared at once.
 * Alerts are grouped by kind first and keep the order of the plays within a kind.
 */
#include "domain/services/team/team_analytics_service.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace velmora {
namespace {

StrategyAnalytics figures(const char* id, int64_t viewers, int64_t questions)
{
    return StrategyAnalytics({ .strategyId = QString::fromLatin1(id),
        .uniqueViewers = viewers,
        .needsClarificationCount = questions });
}

QStringList described(const std::vector<AnalyticsAlert>& alerts)
{
    QStringList out;
    for (const AnalyticsAlert& alert : alerts)
        out.push_back(
            alert.strategyId() + QStringLiteral(": ") + alert.title() + u'/' + alert.message());
    return out;
}

TEST(TeamAnalyticsServiceTest, LowViewershipFirstThenQuestions)
{
    const TeamAnalyticsService service;
    // With 4 active players half is 2, so a (1) and c (0) fall below it. A single question is
    // enough for an alert, while b with 0 raises none.
    const std::vector<StrategyAnalytics> plays
        = { figures("a", 1, 3), figures("b", 2, 0), figures("c", 0, 1) };
    EXPECT_EQ(described(service.computeAlerts(plays, 4)),
        (QStringList {
            u"a: Low viewership/Only 1/4 players have viewed this strategy"_qs,
            u"c: Low viewership/Only 0/4 players have viewed this strategy"_qs,
            u"a: Clarification needed/3 player(s) flagged this strategy"_qs,
            u"c: Clarification needed/1 player(s) flagged this strategy"_qs,
        }))
        << "2 of 4 is not below half";
    // The question alerts do not depend on the number of active players.
    EXPECT_EQ(described(service.computeAlerts(plays, 0)),
        (QStringList {
            u"a: Clarification needed/3 player(s) flagged this strategy"_qs,
            u"c: Clarification needed/1 player(s) flagged this strategy"_qs,
        }))
        << "without active players nobody's viewership is low";
    const std::vector<AnalyticsAlert> alerts = service.computeAlerts(plays, 4);
    EXPECT_EQ(alerts[0].type(), AnalyticsAlertType::lowViewership);
    // Index 2 is the first question alert, after the viewership alerts for a and c.
    EXPECT_EQ(alerts[2].type(), AnalyticsAlertType::clarificationNeeded);
    EXPECT_EQ(alerts[0].playerId(), std::nullopt);
    EXPECT_TRUE(service.computeAlerts({}, 4).empty());
}

} // namespace
} // namespace velmora
