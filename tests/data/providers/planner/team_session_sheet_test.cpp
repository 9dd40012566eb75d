#include "data/providers/planner/session_sheet_providers.h"

#include "data/providers/team/team_members.h"
#include "data/providers/team/team_strategy_display_cache.h"
#include "data/providers/team/training_plans_provider.h"

#include "../team/coach_and_player.h"

namespace velmora::testing {
namespace {

// A coach's team plan over shared plays, printed on a player's device that has loaded nothing.
class TeamSessionSheetTest : public CoachAndPlayerTest {
protected:
    std::vector<TeamStrategy> shared(TeamDevice& d)
    {
        return await(d.container().readFuture(teamStrategiesProvider));
    }
    QString rowOf(const std::vector<TeamStrategy>& rows, const char* strategyId)
    {
        for (const TeamStrategy& row : rows) {
            if (row.strategyId() == QLatin1String(strategyId))
                return row.id();
        }
        return {};
    }
    // The sheet as the print reads it: listened to while its first build is awaited.
    std::optional<SessionSheet> sheetOf(TeamDevice& d, const QString& planId)
    {
        const auto member = teamSessionSheetProvider(planId);
        const auto keep = d.container().listen(member, [](const auto&, const auto&) {});
        return await(d.container().readFuture(member));
    }
    // The coach's plays "Corner" and "Press" shared with the team: their row ids.
    std::pair<QString, QString> shareCornerAndPress(TeamDevice& coaching)
    {
        shareAs(coaching, "strategy_a", "Corner");
        shareAs(coaching, "strategy_b", "Press");
        const std::vector<TeamStrategy> rows = shared(coaching);
        return { rowOf(rows, "a"), rowOf(rows, "b") };
    }
    // The play's content no longer opens under the team's key.
    void spoil(const QString& row)
    {
        ownerSql(QStringLiteral("UPDATE public.team_strategies SET encrypted_data = "
                                "decode('00112233445566778899aabbccddeeff', 'hex') WHERE id = '%1'")
                     .arg(row));
    }
    static QStringList titles(const SessionSheet& sheet)
    {
        QStringList out;
        for (const SessionSheetItem& item : sheet.items())
            out << QString::number(item.number) + u' ' + item.title;
        return out;
    }
};

TEST_F(TeamSessionSheetTest, APlayerPrintsTheTeamsPlanWithNamesSidesAndUnopenedPlays)
{
    TeamDevice coaching(coach, crypto, signedInAs(coach.userId()));
    const auto [corner, press] = shareCornerAndPress(coaching);
    ASSERT_FALSE(corner.isEmpty());
    ASSERT_FALSE(press.isEmpty());

    std::vector<TrainingPlanItem> items;
    items.emplace_back(TrainingPlanItem::Fields {
        .teamStrategyId = corner, .order = 0, .estimatedMinutes = 15, .uid = "u1" });
    items.emplace_back(TrainingPlanItem::Fields {
        .teamStrategyId = press, .order = 1, .estimatedMinutes = 10, .uid = "u2" });
    items.emplace_back(TrainingPlanItem::Fields {
        .teamStrategyId = "no-such-row", .order = 2, .estimatedMinutes = 5, .uid = "u3" });
    const PlanSide side(PlanSide::Fields { .id = "s1",
        .bib = "orange",
        .memberIds = { player.userId(), QStringLiteral("left-long-ago") },
        .guests = { QStringLiteral("Sam") } });
    const PlanLayout layout(PlanLayout::Fields {
        .blocks = {
            PlanBlock(PlanBlock::Fields {
                .id = "b1", .title = "Warm-up", .entries = { "u1" }, .sides = { side } }),
            PlanBlock(PlanBlock::Fields { .id = "b2", .title = "Main", .entries = { "u2", "u3" } }),
        } });
    const TrainingPlan plan({ .id = team.id().left(8) + QStringLiteral("-sheet"),
        .teamId = team.id(),
        .name = QStringLiteral("Tuesday"),
        .items = std::move(items),
        .status = TrainingPlanStatus::published,
        .createdBy = coach.userId(),
        .gskVersion = 1,
        .createdAt = at("2030-05-01T09:00:00Z"),
        .layout = layout });
    (void)await(coaching.container().readFuture(trainingPlansProvider));
    await(coaching.container().notifier(trainingPlanActionsProvider)->savePlan(plan));

    // The second play's content no longer opens under the team's key.
    spoil(press);

    // Nothing loaded beforehand: the first build waits for the team and its members rather than
    // being replaced when they arrive.
    TeamDevice playing(player, crypto, signedInAs(player.userId()));
    const std::optional<SessionSheet> sheet = sheetOf(playing, plan.id());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->title, QStringLiteral("Tuesday"));
    EXPECT_EQ(titles(*sheet),
        QStringList({ "1 Corner", "2 Encrypted Strategy", "3 Encrypted Strategy" }));
    EXPECT_EQ(sheet->totalMinutes(), 30);
    ASSERT_EQ(sheet->blocks.size(), 2u);
    ASSERT_EQ(sheet->blocks[0].sides.size(), 1u);

    // The player under the name the team lists, the one who left as a former member.
    const std::vector<TeamMember> members
        = await(playing.container().readFuture(teamMembersProvider(team.id())));
    QString playerName;
    for (const TeamMember& m : members) {
        if (m.userId() == player.userId())
            playerName = m.displayName().value_or(displayName(m.role()));
    }
    ASSERT_FALSE(playerName.isEmpty());
    EXPECT_EQ(sheet->blocks[0].sides[0].members,
        QStringList({ playerName, QStringLiteral("Former member"), QStringLiteral("Sam") }));

    // Only the play that opened is drawn, from its local copy.
    const std::vector<SessionSheetItem> printed = sheet->items();
    EXPECT_TRUE(printed[0].localStrategyId.has_value());
    EXPECT_FALSE(printed[1].localStrategyId.has_value());
    EXPECT_FALSE(printed[2].localStrategyId.has_value());

    // Unknown plan: no sheet.
    EXPECT_EQ(sheetOf(playing, QStringLiteral("no-such-plan")), std::nullopt);

    // The team reloads while a print waits for the first build: the print gets the rebuilt sheet.
    TeamDevice again(player, crypto, signedInAs(player.userId()));
    const auto member = teamSessionSheetProvider(plan.id());
    const auto keep = again.container().listen(member, [](const auto&, const auto&) {});
    Task<std::optional<SessionSheet>> printing = again.container().readFuture(member);
    again.container().invalidate(currentTeamProvider);
    const std::optional<SessionSheet> rebuilt = await(std::move(printing));
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(titles(*rebuilt), titles(*sheet));
    settle();
}

// The display cache as a library that has shown one play leaves it: that play resolved.
class OnePlayShown final : public TeamStrategyDisplayCache {
public:
    OnePlayShown(QString id, TeamStrategyDisplay shown)
        : m_id(std::move(id))
        , m_shown(std::move(shown))
    {
    }
    TeamStrategyDisplayMap build() override
    {
        TeamStrategyDisplayMap entries;
        entries.set(m_id, state::AsyncValue<TeamStrategyDisplay>::data(m_shown));
        return entries;
    }

private:
    QString m_id;
    TeamStrategyDisplay m_shown;
};

// A play the display cache holds is printed from it, not opened again (its content here no
// longer opens at all); a play it lacks is still opened for the print.
TEST_F(TeamSessionSheetTest, PlaysTheDisplayCacheHoldsAreReadFromItAndOnlyTheOthersOpened)
{
    TeamDevice coaching(coach, crypto, signedInAs(coach.userId()));
    const auto [corner, press] = shareCornerAndPress(coaching);
    ASSERT_FALSE(corner.isEmpty());
    ASSERT_FALSE(press.isEmpty());
    std::vector<TrainingPlanItem> items;
    items.emplace_back(TrainingPlanItem::Fields {
        .teamStrategyId = corner, .order = 0, .estimatedMinutes = 15, .uid = "u1" });
    items.emplace_back(TrainingPlanItem::Fields { .teamStrategyId = press,
        .order = 1,
        .estimatedMinutes = 10,
        .presetId = QStringLiteral("wide"),
        .uid = "u2" });
    const TrainingPlan plan({ .id = team.id().left(8) + QStringLiteral("-cached"),
        .teamId = team.id(),
        .name = QStringLiteral("Wednesday"),
        .items = std::move(items),
        .status = TrainingPlanStatus::published,
        .createdBy = coach.userId(),
        .gskVersion = 1,
        .createdAt = at("2030-05-02T09:00:00Z") });
    (void)await(coaching.container().readFuture(trainingPlansProvider));
    await(coaching.container().notifier(trainingPlanActionsProvider)->savePlan(plan));
    spoil(press);

    VisibilityPresetMap views;
    views.set(QStringLiteral("wide"),
        VisibilityPreset({ .id = QStringLiteral("wide"), .name = QStringLiteral("Wide view") }));
    const Strategy cached
        = Strategy(Strategy::Fields { .id = QStringLiteral("strategy_local-press"),
                       .name = QStringLiteral("Press") })
              .copyWith({ .visibilityPresets = views });
    TeamDevice playing(player, crypto, signedInAs(player.userId()),
        { teamStrategyDisplayCacheProvider.overrideWith([press, cached] {
            return std::make_shared<OnePlayShown>(press,
                TeamStrategyDisplay {
                    QStringLiteral("rugby"), QStringLiteral("Press, shown"), cached });
        }) });
    const std::optional<SessionSheet> sheet = sheetOf(playing, plan.id());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(titles(*sheet), QStringList({ "1 Corner", "2 Press, shown" }));
    const std::vector<SessionSheetItem> printed = sheet->items();
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_TRUE(printed[0].localStrategyId.has_value()) << "the play the cache lacked was opened";
    EXPECT_EQ(printed[1].localStrategyId, QStringLiteral("strategy_local-press"));
    EXPECT_EQ(printed[1].viewName, QStringLiteral("Wide view"));
    settle();
}

} // namespace
} // namespace velmora::testing
