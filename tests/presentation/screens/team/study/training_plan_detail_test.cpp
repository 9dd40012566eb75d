/*
 * Drives the training-plan detail screen through a routed window while its data comes from values
 * the test sets. open() replaces the team, plans, plays, coach flag and names, starts the app,
 * waits for the plans and then shows the route. Two shared cells, planReads and failing, stay
 * linked to the plans' loader after opening, so a test can count loads or turn a failing load into
 * a working one. The other helpers read back labels, buttons and step names from the host widget.
 * The last fixture repeats one test for a coach and for a player.
 */
#include "presentation/screens/team/study/training_plan_detail_screen.h"
#include "presentation/widgets/foundation/async_value_view.h"

#include "presentation/providers/team/study/plan_study_providers.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/widget_lookup.h"

#include "data/providers/team/current_team.h"
#include "data/providers/team/team_members.h"
#include "data/providers/team/team_strategies.h"
#include "data/providers/team/training_plans_provider.h"

#include "../../routed_screen_fixture.h"
#include "presentation/providers/team/team_fakes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

#include <gtest/gtest.h>

namespace velmora::testing {
namespace {

// The team's shared plays, fixed at one entry, "s1". The plan built below also refers to a play
// called "gone", which is left out here, and that gap is what leads to "Strategy not found".
class SharedPlays : public TeamStrategies {
public:
    Task<std::vector<TeamStrategy>> build() override
    {
        return Task<std::vector<TeamStrategy>>::ready({ TeamStrategy(TeamStrategy::Fields {
            .id = QStringLiteral("s1"), .teamId = QStringLiteral("team-1") }) });
    }
};

// The same text fills the strategy id and the item's uid, so a section entry such as "s1" in
// plan() names this item whichever of the two it is matched by.
TrainingPlanItem item(const char* play, int64_t order)
{
    return TrainingPlanItem(TrainingPlanItem::Fields { .teamStrategyId = QString::fromLatin1(play),
        .order = order,
        .estimatedMinutes = 10,
        .uid = QString::fromLatin1(play) });
}

// A free step and a play in a first section, a play in a second.
TrainingPlan plan(TrainingPlanStatus status,
    std::vector<TrainingPlanItem> items = { item("s1", 0), item("gone", 1) })
{
    const PlanFreeStep talk(
        { .id = QStringLiteral("f1"), .title = QStringLiteral("Talk"), .minutes = 5 });
    // The entries give the order inside the section: the free step "f1" comes before the play
    // "s1". That makes the free step number 1 and pushes the two plays to numbers 2 and 3.
    const PlanBlock first({ .id = QStringLiteral("b1"),
        .title = QStringLiteral("Start"),
        .entries = { QStringLiteral("f1"), QStringLiteral("s1") },
        .freeSteps = { talk } });
    const PlanBlock second({ .id = QStringLiteral("b2"),
        .title = QStringLiteral("Then"),
        .entries = { QStringLiteral("gone") } });
    // The name carries bold tags on purpose, so a label that treated it as rich text would no
    // longer show the text the tests look for.
    return TrainingPlan(TrainingPlan::Fields { .id = QStringLiteral("p1"),
        .teamId = QStringLiteral("team-1"),
        .name = QStringLiteral("Thursday <b>squad</b>"),
        .items = std::move(items),
        .objectives = { QStringLiteral("Width") },
        .status = status,
        .layout = PlanLayout({ .blocks = { first, second } }) });
}

class TrainingPlanDetailTest : public RoutedScreenTest {
protected:
    void SetUp() override
    {
        RoutedScreenTest::SetUp();
        // The screen factories belong to the router class, not to one test. They are emptied
        // before this screen registers itself and emptied again at the end, so no registration
        // carries over between tests.
        routing::AppRouter::clearScreenFactoriesForTesting();
        TrainingPlanDetailScreen::registerRoute();
    }
    void TearDown() override
    {
        RoutedScreenTest::TearDown();
        routing::AppRouter::clearScreenFactoriesForTesting();
    }
    void open(const QString& location, std::vector<TrainingPlan> plans, bool coach,
        std::optional<StudyStanding> standing = std::nullopt)
    {
        overrideWith(
            currentTeamProvider.overrideWith([] { return std::make_shared<StudyTeam>(); }));
        // The plans are copied into the loader, but the counter and the failure switch are shared
        // pointers. A test may therefore change *failing after open(), and the next load follows
        // the new value.
        overrideWith(trainingPlansProvider.overrideWith(
            [plans, reads = planReads, failing = failing](state::Ref&) {
                ++*reads;
                if (*failing)
                    return Task<std::vector<TrainingPlan>>::failed(
                        StateError(QStringLiteral("offline")));
                return Task<std::vector<TrainingPlan>>::ready(plans);
            }));
        overrideWith(
            teamStrategiesProvider.overrideWith([] { return std::make_shared<SharedPlays>(); }));
        overrideWith(isTeamCoachProvider.overrideWithValue(coach));
        // The names are read through the fixture when the provider is built, so a test fills the
        // map before it calls open().
        overrideWith(planItemNamesProvider.overrideWith(
            [this](state::Ref&, const QString&) { return names; }));
        if (standing)
            overrideWith(planStudyStandingProvider.overrideWith(
                [standing](
                    state::Ref&, const QString&) -> Task<StudyStanding> { co_return *standing; }));
        overrideWith(teamMembersProvider.overrideWith(
            [](state::Ref&, const QString&) -> Task<std::vector<TeamMember>> { co_return {}; }));
        startUp();
        // Waiting for the plans lets the page start with data. It is skipped for a failing load,
        // which has no value to wait for.
        if (!*failing)
            (void)await(container().readFuture(trainingPlansProvider));
        showAt(location, false);
    }
    QStringList texts() const
    {
        // Visibility is judged relative to the host, so the result does not depend on whether the
        // host window itself is on screen.
        QStringList out;
        for (QLabel* label : host->findChildren<QLabel*>())
            if (label->isVisibleTo(host.get()) && !label->text().isEmpty())
                out << label->text();
        return out;
    }
    QPushButton* button(const QString& text) const
    {
        for (QPushButton* b : host->findChildren<QPushButton*>())
            if (b->isVisibleTo(host.get()) && b->text() == text)
                return b;
        return nullptr;
    }
    QStringList stepNames() const
    {
        QStringList out;
        for (QLabel* label : host->findChildren<QLabel*>(QStringLiteral("plan-step-name")))
            out << label->text();
        return out;
    }

    // Maps a play's id to its name. An entry holding no name is shown as "Encrypted Strategy".
    OrderedMap<QString, std::optional<QString>> names;
    // How often the team's plans were read.
    std::shared_ptr<int> planReads = std::make_shared<int>(0);
    // Whether reading the team's plans fails.
    std::shared_ptr<bool> failing = std::make_shared<bool>(false);
};

// A failed first load shows the shared error panel with its default message and a tonal Retry,
// which reads the plans again.
TEST_F(TrainingPlanDetailTest, AFailedLoadShowsTheErrorPanelWhoseRetryReloads)
{
    *failing = true;
    open(QStringLiteral("/training-plans/p1"), { plan(TrainingPlanStatus::published) }, true);
    settle();
    auto* panel = findWidget<ErrorStateView>(host.get());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->messageLabel()->text(), QStringLiteral("An unexpected error occurred"));
    QPushButton* retry = button(QStringLiteral("Retry"));
    ASSERT_EQ(retry, panel->retryButton());
    EXPECT_EQ(retry->property("buttonKind").toString(), QStringLiteral("tonal"));
    // The count is taken just before the retry and compared with "greater than", so the test asks
    // for a new load without fixing how many loads a retry causes.
    const int reads = *planReads;
    *failing = false;
    retry->click();
    settle();
    EXPECT_GT(*planReads, reads);
    EXPECT_EQ(findWidget<ErrorStateView>(host.get()), nullptr);
    EXPECT_TRUE(texts().contains(QStringLiteral("Thursday <b>squad</b>")));
}

TEST_F(TrainingPlanDetailTest, WithoutAnIdThePlanIsNotFound)
{
    open(QStringLiteral("/training-plans/p1"), { plan(TrainingPlanStatus::published) }, true);
    // This screen is built directly, beside the one the route shows, so its labels are searched on
    // the object itself and not below the host.
    TrainingPlanDetailScreen missing(container(), *router, QString());
    settle();
    QStringList shown;
    for (QLabel* label : missing.findChildren<QLabel*>())
        shown << label->text();
    EXPECT_TRUE(shown.contains(QStringLiteral("Plan Not Found"))) << shown.join(u'|').toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("This plan may have been deleted.")));
    EXPECT_EQ(missing.findChild<QWidget*>(QStringLiteral("session_sheet_button")), nullptr);
}

TEST_F(TrainingPlanDetailTest, APublishedPlanOffersItsStudyAndNumbersItsStepsAcrossSections)
{
    names.set(QStringLiteral("s1"), QStringLiteral("Loop switch"));
    names.set(QStringLiteral("gone"), std::nullopt);
    open(QStringLiteral("/training-plans/p1"), { plan(TrainingPlanStatus::published) }, false,
        StudyStanding { 1, StudyStage::inProgress, 2 });
    EXPECT_TRUE(texts().contains(QStringLiteral("Thursday <b>squad</b>"))) << "shown as written";
    ASSERT_NE(button(QStringLiteral("Continue studying")), nullptr);
    EXPECT_EQ(stepNames(),
        (QStringList { QStringLiteral("Loop switch"), QStringLiteral("Encrypted Strategy") }));
    // Cards without a "position" property are skipped. The numbering runs on across sections: "f1"
    // is 1, "s1" is 2 and "gone", alone in the second section, is 3.
    QList<int> positions;
    for (QWidget* card : host->findChildren<QWidget*>(QStringLiteral("planDetailCard")))
        if (card->property("position").isValid())
            positions << card->property("position").toInt();
    EXPECT_EQ(positions, (QList<int> { 2, 3 })) << "the free step is step 1";
    EXPECT_EQ(host->findChild<QWidget*>(QStringLiteral("plan-readiness")), nullptr)
        << "a player has no readiness";
    EXPECT_EQ(host->findChild<QWidget*>(QStringLiteral("session_sheet_button")), nullptr);

    const QString before = location();
    button(QStringLiteral("Continue studying"))->click();
    advance(std::chrono::milliseconds(800));
    // The study route is asked for; without a chosen role the router's guard answers it.
    EXPECT_NE(location(), before);
}

// The date and the minutes stand on one line where there is room, the minutes below the date
// where a narrow column leaves none.
TEST_F(TrainingPlanDetailTest, TheFactsWrapWhereTheirRoomRunsOut)
{
    open(QStringLiteral("/training-plans/p1"), { plan(TrainingPlanStatus::published) }, false);
    auto* facts = host->findChild<QWidget*>(QStringLiteral("planDetailFacts"));
    ASSERT_TRUE(facts);
    QList<QWidget*> shown;
    for (QWidget* child : facts->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isVisibleTo(facts))
            shown << child;
    ASSERT_EQ(shown.size(), 2) << "the date and the minutes";
    // The order of child widgets need not be their order on screen, so they are sorted from left
    // to right: the date first, then the minutes.
    std::sort(shown.begin(), shown.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
    QWidget* date = shown[0];
    QWidget* minutes = shown[1];
    QLayout* row = facts->layout();
    ASSERT_TRUE(row->hasHeightForWidth());
    struct Case {
        int width;
        bool wraps;
    };
    // 700 pixels hold both facts on one line. The date's own width plus 10 leaves just 10 pixels
    // beside it, too few for the minutes, which must then drop below.
    for (const Case& c : { Case { 700, false }, Case { date->sizeHint().width() + 10, true } }) {
        SCOPED_TRACE(c.width);
        row->setGeometry(QRect(0, 0, c.width, row->heightForWidth(c.width)));
        EXPECT_EQ(minutes->y() > date->y(), c.wraps);
        // QRect::right() is the last pixel inside the rectangle, so in a width of 700 the largest
        // value allowed is 699.
        EXPECT_LE(minutes->geometry().right(), c.width - 1);
    }
}

TEST_F(TrainingPlanDetailTest, ADraftHasNoStudyButtonAndTheCoachKeepsHisActions)
{
    open(QStringLiteral("/training-plans/p1"), { plan(TrainingPlanStatus::draft) }, true);
    EXPECT_EQ(button(QStringLiteral("Enter study mode")), nullptr);
    EXPECT_EQ(host->findChild<QWidget*>(QStringLiteral("plan-readiness")), nullptr);
    EXPECT_NE(host->findChild<QWidget*>(QStringLiteral("session_sheet_button")), nullptr);
}

TEST_F(TrainingPlanDetailTest, AStepWhosePlayLeftTheTeamReportsIt)
{
    open(QStringLiteral("/training-plans/p1"), { plan(TrainingPlanStatus::published) }, true);
    QPushButton* second = nullptr;
    // The loop has no break and so keeps the last match. That is the button of "gone", the play in
    // the second section.
    for (QPushButton* b : host->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("View Strategy"))
            second = b;
    ASSERT_NE(second, nullptr);
    second->click();
    settle();
    const SnackBar* bar = AppSnack::current(host.get());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->text(), QStringLiteral("Strategy not found"));
}

// The bar's icon buttons are the coach's alone, in their order; coach or player, F5 reads the
// team's plans again.
class PlanDetailRefreshTest : public TrainingPlanDetailTest,
                              public ::testing::WithParamInterface<bool> { };

TEST_P(PlanDetailRefreshTest, OnlyTheCoachHasTheBarsActionsAndF5ReloadsThePlans)
{
    const bool coach = GetParam();
    open(QStringLiteral("/training-plans/p1"), { plan(TrainingPlanStatus::published) }, coach);
    auto* page = findWidget<TrainingPlanDetailScreen>(host.get());
    ASSERT_NE(page, nullptr);
    const QStringList actions = { "Print this session (PDF)", "Duplicate plan", "Edit plan" };
    std::vector<QToolButton*> bar;
    // Refresh buttons are collected as well although they are not expected. One visible on the
    // page would add its tooltip to the list and fail the comparison below.
    for (QToolButton* b : page->findChildren<QToolButton*>())
        if (b->isVisibleTo(page)
            && (actions.contains(b->toolTip()) || b->toolTip() == QStringLiteral("Refresh")))
            bar.push_back(b);
    std::sort(bar.begin(), bar.end(), [page](QToolButton* a, QToolButton* b) {
        return a->mapTo(page, QPoint()).x() < b->mapTo(page, QPoint()).x();
    });
    QStringList tips;
    for (QToolButton* b : bar)
        tips << b->toolTip();
    EXPECT_EQ(tips, coach ? actions : QStringList()) << tips.join('|').toStdString();
    const int before = *planReads;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    QApplication::sendEvent(page, &press);
    settle();
    // Exactly one more load: F5 must neither be ignored nor reload the plans twice.
    EXPECT_EQ(*planReads, before + 1);
    EXPECT_TRUE(texts().contains(QStringLiteral("Thursday <b>squad</b>")));
}

INSTANTIATE_TEST_SUITE_P(CoachOrPlayer, PlanDetailRefreshTest, ::testing::Bool());

} // namespace
} // namespace velmora::testing
