/*
 * Drives the team's training plan editor and plan list through the router on faked providers, and
 * checks what the widgets then show. A test replaces providers with use(), opens a route and lets
 * settle() run the pending work before it reads the screen. The fixture's fields decide whether
 * the plans come at once, late or not at all, and use() reads them, so they are set before it.
 * Tests that open a screen for each case close the window and drop the container at the end of the
 * round. A few checks call plain functions such as reorderObjectives without any screen.
 */
#include "data/providers/auth_provider.h"
#include "data/providers/team/current_team.h"
#include "data/providers/team/member_positions.h"
#include "data/providers/team/team_members.h"
#include "data/providers/team/team_strategies.h"
#include "data/providers/team/team_strategy_display_cache.h"
#include "data/providers/team/training_plans_provider.h"
#include "presentation/screens/planner/training_plan_editor_screen.h"
#include "presentation/screens/planner/training_plan_list_screen.h"
#include "presentation/theme/text_scaler.h"
#include "presentation/widgets/common/sport_icon.h"
#include "presentation/widgets/foundation/app_sheet.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/async_value_view.h"
#include "presentation/widgets/foundation/busy_ring.h"
#include "presentation/widgets/foundation/elided_label.h"
#include "presentation/widgets/foundation/icon_glyphs.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/item_actions_button.h"
#include "presentation/widgets/foundation/skeleton.h"
#include "presentation/widgets/planner/plan_item_row.h"
#include "presentation/widgets/planner/planner_parts.h"
#include "presentation/widgets/planner/strategy_picker_sheet.h"
#include "presentation/widgets/plans/plan_outline_list.h"
#include "presentation/widgets/plans/plan_sides_editor.h"
#include "presentation/widgets/plans/plan_step_sheet.h"
#include "presentation/widgets/plans/plan_step_staging.h"
#include "presentation/widgets/widget_lookup.h"

#include "../routed_screen_fixture.h"

#include "core/async/scheduler.h"
#include "core/platform_errors.h"
#include "core/state/provider.h"
#include "presentation/providers/team/team_fakes.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTextEdit>
#include <QTimeEdit>

#include <QDialog>
#include <gtest/gtest.h>

#include <map>

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

// The search covers the whole subtree and does not ask about visibility, so texts of hidden labels
// are in the result as well.
QStringList labelTextsOf(const QWidget* root)
{
    QStringList out;
    for (const QLabel* label : root->findChildren<QLabel*>())
        out << label->text();
    return out;
}

// A Qt button needs "&&" in its text to draw one ampersand, so a caption such as "Save & Publish"
// is matched through the accessible name instead. The first match wins; with none the result is
// null, which callers assert on.
QPushButton* findButton(const QWidget* root, const QString& text)
{
    for (QPushButton* button : root->findChildren<QPushButton*>()) {
        if (button->text() == text || button->accessibleName() == text)
            return button;
    }
    return nullptr;
}

// The text must match whole, and the first match is returned even if it is hidden. A caller that
// cares whether it can be seen has to ask the label itself.
QLabel* findLabel(const QWidget* root, const QString& text)
{
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (label->text() == text)
            return label;
    }
    return nullptr;
}

TeamStrategy shared(const char* id, TeamStrategyStatus status = TeamStrategyStatus::active)
{
    return TeamStrategy(TeamStrategy::Fields {
        .id = QString::fromLatin1(id), .teamId = QStringLiteral("team-1"), .status = status });
}

// Each item's uid equals its strategy id. That lets a test tell an original item from a duplicate,
// which must get another uid, but it also means the ids passed in for one plan should differ.
TrainingPlan trainingPlan(
    const char* id, TrainingPlanStatus status, std::vector<const char*> plays = {})
{
    std::vector<TrainingPlanItem> items;
    for (const char* play : plays) {
        items.emplace_back(TrainingPlanItem::Fields {
            .teamStrategyId = QString::fromLatin1(play), .uid = QString::fromLatin1(play) });
    }
    // The schedule in 2030 gives edit mode a date to take over and puts published plans among the
    // upcoming ones in the list. The objectives start in the order Width, Depth, which the reorder
    // test builds on.
    return TrainingPlan(TrainingPlan::Fields { .id = QString::fromLatin1(id),
        .teamId = QStringLiteral("team-1"),
        .name = QStringLiteral("Plan ") + QString::fromLatin1(id),
        .items = std::move(items),
        .objectives = { QStringLiteral("Width"), QStringLiteral("Depth") },
        .type = TrainingPlanType::match,
        .status = status,
        .scheduledAt = DateTime::parse(u"2030-03-10T18:00:00") });
}

// Without an offset the reminder stands for a chosen time. The reminders lie i minutes apart, as
// 60'000'000 microseconds are one minute: number 0 is at 18:00 and number 4 at 18:04.
PlanReminder reminder(int i, std::optional<int64_t> offset)
{
    return { .id = QStringLiteral("r") + QString::number(i),
        .offsetMinutes = offset,
        .remindAt = DateTime::parse(u"2030-03-09T18:00:00").addMicroseconds(i * 60'000'000LL) };
}

// Fixture for the editor and the list. Its helpers have an order: fields first, then use() and
// further overrides, then open() or openListAsCoach(), which start the app.
class TrainingPlanEditorTest : public RoutedScreenTest {
protected:
    void SetUp() override
    {
        RoutedScreenTest::SetUp();
        // The factories belong to AppRouter as a class, not to one test, so they are cleared
        // before registering and again in TearDown. Just the editor is registered here; tests that
        // show the list register that route themselves.
        routing::AppRouter::clearScreenFactoriesForTesting();
        TrainingPlanEditorScreen::registerRoute();
    }
    void TearDown() override
    {
        RoutedScreenTest::TearDown();
        routing::AppRouter::clearScreenFactoriesForTesting();
    }
    // The team's plan list, seen by a coach.
    void openListAsCoach(std::vector<TrainingPlan> plans)
    {
        // The overrides are in place before startUp(), and the plans are read to the end before
        // the list is shown, so a caller can look for its rows as soon as this returns.
        TrainingPlanListScreen::registerRoute();
        overrideWith(isTeamCoachProvider.overrideWithValue(true));
        use(std::move(plans));
        startUp();
        (void)await(container().readFuture(trainingPlansProvider));
        showAt(QStringLiteral("/training-plans"), false);
    }
    // Replaces the team, its plans, its strategies and the reminders in one go. A failing load
    // takes precedence over a late one; with neither set, the plans are there as a ready value.
    void use(std::vector<TrainingPlan> plans, std::vector<TeamStrategy> plays = {},
        std::vector<PlanReminder> reminders = {})
    {
        overrideWith(
            currentTeamProvider.overrideWith([] { return std::make_shared<StudyTeam>(); }));
        if (plansFail)
            overrideWith(trainingPlansProvider.overrideWith(
                [](state::Ref&) -> Task<std::vector<TrainingPlan>> {
                    return Task<std::vector<TrainingPlan>>::failed(
                        StateError(QStringLiteral("offline")));
                }));
        else if (plansLate)
            overrideWith(trainingPlansProvider.overrideWith(
                [plans, late = *plansLate](state::Ref&) -> Task<std::vector<TrainingPlan>> {
                    // The delay was copied into the closure when use() ran, so changing plansLate
                    // afterwards does not move it.
                    co_await Scheduler::current().delay(late);
                    co_return plans;
                }));
        else
            overrideWith(trainingPlansProvider.overrideWithValue(std::move(plans)));
        overrideWith(teamStrategiesProvider.overrideWith(
            [plays] { return std::make_shared<ListedPlays>(plays); }));
        // The plan id is ignored: whichever plan is opened gets this same list of reminders.
        overrideWith(planRemindersProvider.overrideWith(
            [reminders](state::Ref&, const QString&) -> Task<std::vector<PlanReminder>> {
                return Task<std::vector<PlanReminder>>::ready(reminders);
            }));
    }
    // The team's plans come in this late, on the virtual clock; none: at once.
    std::optional<std::chrono::milliseconds> plansLate;
    // The team's plans do not load.
    bool plansFail = false;
    // Loads the plans, goes to the location and looks the editor up in the window. Callers assert
    // on the result before using it, since the lookup yields nothing when another screen is
    // showing.
    TrainingPlanEditorScreen* open(const QString& location)
    {
        startUp();
        // The editor reads the plans as they stand: the list is loaded first.
        (void)await(container().readFuture(trainingPlansProvider));
        showAt(location, false);
        return findWidget<TrainingPlanEditorScreen>(host.get());
    }
    QStringList shownButtons() const
    {
        QStringList out;
        for (QPushButton* b : host->findChildren<QPushButton*>()) {
            // Visibility is judged relative to the host, so a button counts as shown unless
            // something between it and the host hides it. Buttons without text, such as bare icons
            // or one showing a progress ring, are left out.
            if (!b->isVisibleTo(host.get()) || b->text().isEmpty())
                continue;
            // As drawn: a single "&" marks a shortcut and is not shown, "&&" shows one.
            QString shown = b->text();
            // The pair is parked as a control character first, because removing single ampersands
            // straight away would eat both halves. "Save && Publish" becomes "Save & Publish", and
            // "&Save" becomes "Save".
            shown.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(u'&');
            out << shown.replace(u'\x01', u'&');
        }
        return out;
    }
    // Gives an empty string when no snack bar is up, so comparing with QString() checks that
    // nothing was said.
    QString snack() const
    {
        const SnackBar* bar = AppSnack::current(host.get());
        return bar ? bar->text() : QString();
    }
};

TEST_F(TrainingPlanEditorTest, ModesTitlesAndButtonsFollowTheLoadedPlan)
{
    struct Case {
        const char* location;
        const char* title;
        QStringList bar;
        bool reminders;
        QStringList actions; // the menu's entries; empty: no menu
        const char* name;
    };
    const QStringList twoButtons { "Save Draft", "Save & Publish" };
    // An unknown id opens a new plan rather than an error. With both id and copy in the query the
    // id wins: the fourth case edits "pub" and ignores "draft". New plans and copies have no
    // reminders and no menu, and among the edited plans just the published one can be archived.
    const Case cases[] = {
        { "/training-plans/edit?id=missing", "New Training Plan", twoButtons, false, {}, "" },
        { "/training-plans/edit", "New Training Plan", twoButtons, false, {}, "" },
        { "/training-plans/edit?copy=pub", "Copy of the plan", twoButtons, false, {}, "Plan pub" },
        { "/training-plans/edit?id=pub&copy=draft", "Edit Plan", { "Save" }, true,
            { "duplicate", "archive", "delete" }, "Plan pub" },
        { "/training-plans/edit?id=arch", "Edit Plan", { "Save" }, true, { "duplicate", "delete" },
            "Plan arch" },
        { "/training-plans/edit?id=draft", "Edit Plan", twoButtons, true, { "duplicate", "delete" },
            "Plan draft" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location);
        // The same three plans are loaded in every round, so the location alone decides the mode,
        // the title and the buttons.
        use({ trainingPlan("pub", TrainingPlanStatus::published),
            trainingPlan("arch", TrainingPlanStatus::archived),
            trainingPlan("draft", TrainingPlanStatus::draft) });
        TrainingPlanEditorScreen* editor = open(QString::fromLatin1(c.location));
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->title(), QString::fromUtf8(c.title));
        const QStringList buttons = shownButtons();
        // The screen has other buttons too, so the expected ones are looked up in the list instead
        // of comparing it as a whole.
        for (const QString& wanted : c.bar)
            EXPECT_TRUE(buttons.contains(wanted)) << buttons.join('|').toStdString();
        // Save Draft is outlined, the saves under a status filled.
        for (QPushButton* button : host->findChildren<QPushButton*>()) {
            if (!button->isVisible() || !c.bar.contains(button->accessibleName()))
                continue;
            EXPECT_EQ(button->property("buttonKind").toString(),
                button->accessibleName() == "Save Draft" ? "outlined" : "filled")
                << button->accessibleName().toStdString();
        }
        // The list compares whole entries, so "Save Draft" does not count as "Save". This catches
        // a plain Save turning up next to the two-button bar.
        EXPECT_EQ(buttons.contains("Save"), c.bar.contains("Save"));
        EXPECT_EQ(editor->remindersCard() != nullptr, c.reminders);
        auto* menu = dynamic_cast<ItemActionsButton*>(
            host->findChild<QWidget*>(QStringLiteral("trainingPlanActions")));
        // Stays empty when there is no menu, which is what the cases without actions expect. One
        // comparison thus covers both a missing menu and wrong entries.
        QStringList actions;
        if (menu) {
            for (const ItemAction& action : menu->actions())
                actions << action.id;
        }
        EXPECT_EQ(actions, c.actions);
        if (menu) {
            // The menu's header leads with the calendar-note icon.
            QWidget* opened = menu->open();
            // The actions can open as a menu or as a sheet. When open() hands back nothing, the
            // sheet is searched for the icon instead.
            if (!opened)
                opened = menu->sheet();
            ASSERT_TRUE(opened);
            bool eventNote = false;
            for (QWidget* child : opened->findChildren<QWidget*>()) {
                if (auto* icon = dynamic_cast<IconLabel*>(child))
                    eventNote = eventNote || icon->codePoint() == char32_t(0xE616);
            }
            EXPECT_TRUE(eventNote);
            // The popup is closed here so that it is not still open when the window goes at the
            // end of the round.
            if (QMenu* open = menu->menu())
                open->close();
        }
        // The schedule card shows its calendar icon.
        bool calendarIcon = false;
        for (auto* button : editor->findChildren<QPushButton*>()) {
            // The schedule button shows either its prompt or a formatted date, and the date is
            // recognised by its comma. One such button with an icon is enough.
            if (button->text() == QStringLiteral("Set Schedule Date")
                || button->text().contains(u','))
                calendarIcon = calendarIcon || !button->icon().isNull();
        }
        EXPECT_TRUE(calendarIcon);
        // The lookup takes the first line edit in the editor, which is the plan's name. A line
        // edit placed ahead of it would break this test and the blank-name one.
        auto* name = findWidget<QLineEdit>(editor);
        ASSERT_TRUE(name);
        EXPECT_EQ(name->text(), QString::fromLatin1(c.name));
        // A copy starts without the source's schedule; an edit takes it.
        EXPECT_EQ(editor->scheduledAt().has_value(),
            editor->mode() == TrainingPlanEditorScreen::Mode::edit);
        // The window goes before the container, since its widgets read that container's providers.
        // The next round then starts with both anew.
        closeWindow();
        dropContainer();
    }
}

TEST(TeamPlanDoors, ANewPlanCarriesItsDayAndTheCopiedPlanInTheQuery)
{
    struct Case {
        NewTeamPlan plan;
        const char* location;
    };
    // The time of day is dropped, so 18:30 on 10 March gives date=2030-03-10. An id is
    // percent-encoded: the space in "p 1/x" becomes %20 and the slash %2F. The date stands before
    // the copy, and a plan with neither gets no question mark.
    const Case cases[] = {
        { {}, "/training-plans/edit" },
        { { .day = DateTime::parse(u"2030-03-10T18:30:00") },
            "/training-plans/edit?date=2030-03-10" },
        { { .copyOf = QStringLiteral("p 1/x") }, "/training-plans/edit?copy=p%201%2Fx" },
        { { .copyOf = QStringLiteral("p1"), .day = DateTime::parse(u"2030-01-02T00:00:00Z") },
            "/training-plans/edit?date=2030-01-02&copy=p1" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(newTeamPlanLocation(c.plan), QString::fromLatin1(c.location));
}

// A save that waits for `gate` and stores nothing.
class HeldPlanSave final : public TrainingPlanActions {
public:
    // The gate is borrowed, not owned. It has to outlive this object, and the save stays pending
    // until the test completes it.
    explicit HeldPlanSave(Completer<void>* gate)
        : m_gate(gate)
    {
    }
    Task<void> savePlan(TrainingPlan) override { return m_gate->task(); }

private:
    Completer<void>* m_gate;
};

// While a save runs, Save and Save Draft show the progress ring (20 by 20, stroke 2) in place of
// their label and keep their width; Save & Publish keeps its label. Every bar button is off.
TEST_F(TrainingPlanEditorTest, SaveAndSaveDraftShowTheProgressRingWhileSaving)
{
    struct Case {
        const char* location;
        TrainingPlanStatus status;
        QStringList ringed;
        QStringList labelled;
    };
    // The second case saves a draft as published, yet the ring is still expected on Save Draft.
    // Which button carries it depends on the bar shown, not on the status being saved.
    const Case cases[] = {
        { "/training-plans/edit?id=draft", TrainingPlanStatus::draft, { "Save Draft" },
            { "Save & Publish" } },
        { "/training-plans/edit?id=draft", TrainingPlanStatus::published, { "Save Draft" },
            { "Save & Publish" } },
        { "/training-plans/edit?id=pub", TrainingPlanStatus::published, { "Save" }, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location);
        // Declared ahead of the overrides that capture it by reference. As a local of the loop
        // body it is destroyed after dropContainer(), so the held save cannot lose its gate.
        Completer<void> gate;
        use({ trainingPlan("pub", TrainingPlanStatus::published),
            trainingPlan("draft", TrainingPlanStatus::draft) });
        overrideWith(trainingPlanActionsProvider.overrideWith(
            [&gate] { return std::make_shared<HeldPlanSave>(&gate); }));
        // Puts a signed-in user behind the save. The reminder test further down relies on there
        // being none by default.
        overrideWith(currentUserIdProvider.overrideWith(
            [](state::Ref&) -> std::optional<QString> { return QStringLiteral("user-1"); }));
        TrainingPlanEditorScreen* editor = open(QString::fromLatin1(c.location));
        ASSERT_TRUE(editor);
        std::map<QString, std::pair<QPushButton*, int>> bar;
        // Buttons and widths are recorded while the bar is idle. Once saving, the ringed button
        // has no text, and its width needs the earlier value to be compared with.
        for (const QString& name : c.ringed + c.labelled) {
            QPushButton* button = findButton(host.get(), name);
            ASSERT_TRUE(button) << name.toStdString();
            bar[name] = { button, button->width() };
        }
        // Waiting for the save here could not end, because its gate opens further down. The empty
        // continuation lets it run on while the test looks at the bar.
        editor->save(c.status).then([](const Task<void>&) {});
        settle();
        ASSERT_TRUE(editor->saving());
        for (const QString& name : c.ringed) {
            const auto [button, width] = bar[name];
            const BusyRing* ring = buttonBusyRing(button);
            ASSERT_TRUE(ring) << name.toStdString();
            EXPECT_EQ(ring->diameter(), 20);
            EXPECT_EQ(ring->strokeWidth(), 2.0);
            EXPECT_TRUE(button->text().isEmpty());
            EXPECT_EQ(button->width(), width);
            EXPECT_FALSE(button->isEnabled());
        }
        for (const QString& name : c.labelled) {
            QPushButton* button = bar[name].first;
            // No ring and an unchanged label, but still disabled: a second save must not be
            // started from the other button.
            EXPECT_EQ(buttonBusyRing(button), nullptr) << name.toStdString();
            EXPECT_FALSE(button->text().isEmpty());
            EXPECT_FALSE(button->isEnabled());
        }
        // The save is let go and allowed to finish while the editor, the container and the gate
        // still exist.
        gate.complete();
        settle();
        closeWindow();
        dropContainer();
    }
}

TEST_F(TrainingPlanEditorTest, ADateQueryStartsTheScheduleAtLocalMidnight)
{
    use({});
    TrainingPlanEditorScreen* editor = open(QStringLiteral("/training-plans/edit?date=2025-03-04"));
    ASSERT_TRUE(editor);
    ASSERT_TRUE(editor->scheduledAt());
    // Read back through QDateTime in local time, so the check holds in whatever time zone the test
    // runs.
    const QDateTime at
        = QDateTime::fromMSecsSinceEpoch(editor->scheduledAt()->millisecondsSinceEpoch());
    EXPECT_EQ(at.date(), QDate(2025, 3, 4));
    EXPECT_EQ(at.time(), QTime(0, 0));
}

TEST_F(TrainingPlanEditorTest, ABlankNameIsRefusedAndNothingIsSaved)
{
    use({});
    TrainingPlanEditorScreen* editor = open(QStringLiteral("/training-plans/edit"));
    ASSERT_TRUE(editor);
    // Spaces alone count as blank. The field starts out empty in a new plan, so the text is set to
    // show that trimming takes place.
    findWidget<QLineEdit>(editor)->setText(QStringLiteral("   "));
    editor->save(TrainingPlanStatus::draft).then([](const Task<void>&) {});
    settle();
    EXPECT_EQ(snack(), QStringLiteral("Please enter a plan name"));
    // Not saving and still on the same location: the name is checked before a save starts, and the
    // form stays open for correction.
    EXPECT_FALSE(editor->saving());
    EXPECT_EQ(location(), QStringLiteral("/training-plans/edit"));
}

TEST_F(TrainingPlanEditorTest, ObjectivesMoveByIndexAfterTheirRemoval)
{
    struct Case {
        int from;
        int to;
        QStringList result;
    };
    // The target counts in the list as it is after the removal. Moving 0 to 2 takes "a" out,
    // leaving b, c, and puts it at index 2, the end. A target too large is cut back to the end, so
    // 9 acts like 2, while a source outside the list, such as 5, changes nothing.
    const Case cases[] = {
        { 0, 2, { "b", "c", "a" } },
        { 2, 0, { "c", "a", "b" } },
        { 1, 1, { "a", "b", "c" } },
        { 0, 9, { "b", "c", "a" } },
        { 5, 0, { "a", "b", "c" } },
    };
    for (const Case& c : cases) {
        QStringList objectives { "a", "b", "c" };
        reorderObjectives(objectives, c.from, c.to);
        EXPECT_EQ(objectives, c.result) << c.from << " to " << c.to;
    }

    // In the editor: dragging the first of three by its handle to the end.
    use({ trainingPlan("draft", TrainingPlanStatus::draft) });
    TrainingPlanEditorScreen* editor = open(QStringLiteral("/training-plans/edit?id=draft"));
    ASSERT_TRUE(editor);
    // Turns Width, Depth into Depth, Width, so the drag below has a change to make: moving the
    // first row to the end must bring the old order back.
    editor->objectiveCard().reorder(1, 0);
    EXPECT_EQ(editor->objectives(), QStringList({ "Depth", "Width" }));
    auto* objectives = dynamic_cast<PlanObjectivesList*>(
        host->findChild<QWidget*>(QStringLiteral("planObjectives")));
    ASSERT_TRUE(objectives);
    PlanOutlineList* list = objectives->list();
    ASSERT_EQ(list->rowCount(), 2);
    list->startDrag(0);
    // Rows are keyed by position and text. After the reorder Width stands at index 1, hence
    // "1:Width"; with the order unchanged the key would not be found.
    const QRect last = list->rowWidget(QStringLiteral("1:Width"))->geometry();
    // Two pixels below the last row's bottom edge is past that row altogether, so the drop lands
    // after it and not before.
    list->dragTo(QPoint(last.center().x(), last.bottom() + 2));
    list->dropAt(QPoint(last.center().x(), last.bottom() + 2));
    settle();
    EXPECT_EQ(editor->objectives(), QStringList({ "Width", "Depth" }));
}

TEST_F(TrainingPlanEditorTest, TheObjectiveDialogEndsWithCancelThenItsFilledAction)
{
    use({ trainingPlan("draft", TrainingPlanStatus::draft) });
    TrainingPlanEditorScreen* editor = open(QStringLiteral("/training-plans/edit?id=draft"));
    ASSERT_TRUE(editor);
    const struct {
        QString initial;
        QString action;
        QString title;
    } cases[] = {
        { QString(), QStringLiteral("Add"), QStringLiteral("Add Objective") },
        { QStringLiteral("Width"), QStringLiteral("Save"), QStringLiteral("Edit objective") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action.toStdString());
        // The task is kept, not awaited: it becomes ready once the dialog is closed, and the test
        // has to press the button for that to happen.
        Task<std::optional<QString>> asked = showObjectiveDialog(editor, c.initial);
        settle();
        auto* dialog = host->findChild<QDialog*>(QStringLiteral("objectiveDialog"));
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->windowTitle(), c.title);
        // Drawn inside too, above the field: without a window frame no title bar shows it.
        auto* title = dialog->findChild<QLabel*>(QStringLiteral("dialogTitle"));
        ASSERT_TRUE(title);
        EXPECT_EQ(title->text(), c.title);
        EXPECT_TRUE(title->isVisibleTo(dialog));
        QPushButton* cancel = nullptr;
        QPushButton* action = nullptr;
        for (auto* button : dialog->findChildren<QPushButton*>()) {
            if (button->text() == QStringLiteral("Cancel"))
                cancel = button;
            if (button->text() == c.action)
                action = button;
        }
        ASSERT_TRUE(cancel && action);
        EXPECT_EQ(cancel->property("buttonKind").toString(), QStringLiteral("text"));
        EXPECT_EQ(action->property("buttonKind").toString(), QStringLiteral("filled"));
        // The positions are mapped to the dialog because x() alone is relative to a widget's own
        // parent, and the widgets compared need not share one.
        EXPECT_LT(cancel->mapTo(dialog, QPoint()).x(), action->mapTo(dialog, QPoint()).x());
        auto* field = dialog->findChild<QLineEdit*>();
        ASSERT_TRUE(field);
        EXPECT_LT(title->mapTo(dialog, QPoint()).y(), field->mapTo(dialog, QPoint()).y());
        // At the dialog's natural width the hint shows whole: the field's room for text, its
        // width less what its size hint spends besides 17 letters, holds it.
        const QFontMetrics metrics = field->fontMetrics();
        // With an "x" 7 wide and a size hint of 150, the frame is 150 - 17 * 7 = 31. A field 250
        // wide would then leave 219 for the placeholder.
        const int frame
            = field->sizeHint().width() - 17 * metrics.horizontalAdvance(QLatin1Char('x'));
        EXPECT_EQ(field->placeholderText(), QStringLiteral("e.g., Master lineout calls"));
        EXPECT_GE(field->width() - frame, metrics.horizontalAdvance(field->placeholderText()));
        // The spaces around the text must be gone in the result. In the second case the typed text
        // also replaces the initial "Width".
        field->setText(QStringLiteral("  Depth  "));
        action->click();
        settle();
        ASSERT_TRUE(asked.isReady());
        EXPECT_EQ(asked.result(), std::optional<QString>(QStringLiteral("Depth")));
    }
    // The schedule picker draws its title as well.
    const DateTime now = DateTime::now();
    const auto bounds = planScheduleBounds(now);
    Task<std::optional<DateTime>> picked
        = pickPlanSchedule(editor, now, bounds.first, bounds.second);
    settle();
    auto* picker = host->findChild<QDialog*>(QStringLiteral("schedulePicker"));
    ASSERT_TRUE(picker);
    auto* title = picker->findChild<QLabel*>(QStringLiteral("dialogTitle"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), picker->windowTitle());
    EXPECT_FALSE(title->text().isEmpty());
    // Dismissed so that the dialog is closed and the pending pick has ended before the test
    // returns.
    picker->reject();
    settle();
}

// The schedule is a day, then a time: the time picker opens only once a day is chosen, on the
// schedule's hour and minute, its field named in the user's language; either dismissed, nothing
// is picked.
TEST_F(TrainingPlanEditorTest, TheScheduleIsPickedAsADayThenATime)
{
    use({ trainingPlan("draft", TrainingPlanStatus::draft) });
    TrainingPlanEditorScreen* editor = open(QStringLiteral("/training-plans/edit?id=draft"));
    ASSERT_TRUE(editor);
    const DateTime now = DateTime::now();
    const auto bounds = planScheduleBounds(now);
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(now.millisecondsSinceEpoch());
    // The initial value carries 31 seconds on purpose: the time field must show 18:45, and the
    // seconds must not come back in the result. Two days ahead keeps it apart from today, so a
    // picker that ignored it would be noticed.
    const DateTime initial = DateTime::fromMillisecondsSinceEpoch(
        QDateTime(local.date().addDays(2), QTime(18, 45, 31)).toMSecsSinceEpoch());
    // Earlier cases ran in the same window, and a dialog they closed may still be among its
    // children, so only a visible one counts.
    const auto dialog = [&](const char* name) {
        for (auto* d : host->findChildren<QDialog*>(QString::fromLatin1(name)))
            if (d->isVisible())
                return d;
        return static_cast<QDialog*>(nullptr);
    };
    const struct {
        const char* name;
        bool day;
        bool time;
    } cases[] = {
        { "both chosen", true, true },
        { "no day", false, false },
        { "a day, no time", true, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Task<std::optional<DateTime>> picked
            = pickPlanSchedule(editor, initial, bounds.first, bounds.second);
        settle();
        QDialog* days = dialog("schedulePicker");
        ASSERT_TRUE(days);
        EXPECT_EQ(dialog("scheduleTimePicker"), nullptr) << "the time waits for the day";
        // The day dialog must not hold a time field of its own either.
        EXPECT_EQ(days->findChild<QTimeEdit*>(), nullptr);
        auto* calendar = days->findChild<QCalendarWidget*>();
        ASSERT_TRUE(calendar);
        EXPECT_EQ(calendar->selectedDate(), local.date().addDays(2));
        // One day later than the initial date, so the result shows that the day came from the
        // calendar and was not just carried over.
        calendar->setSelectedDate(local.date().addDays(3));
        c.day ? days->accept() : days->reject();
        settle();
        QDialog* times = dialog("scheduleTimePicker");
        if (!c.day) {
            // Dismissing the day ends the whole pick with no value, and the time dialog is never
            // opened.
            EXPECT_EQ(times, nullptr);
            ASSERT_TRUE(picked.isReady());
            EXPECT_EQ(picked.result(), std::nullopt);
            continue;
        }
        ASSERT_TRUE(times);
        EXPECT_EQ(times->windowTitle(), QStringLiteral("Select time"));
        auto* field = times->findChild<QTimeEdit*>();
        ASSERT_TRUE(field);
        EXPECT_EQ(field->accessibleName(), QStringLiteral("Time"));
        EXPECT_EQ(field->time(), QTime(18, 45));
        field->setTime(QTime(7, 5));
        c.time ? times->accept() : times->reject();
        settle();
        ASSERT_TRUE(picked.isReady());
        // The day already chosen is discarded too: a pick is both parts or nothing.
        if (!c.time) {
            EXPECT_EQ(picked.result(), std::nullopt);
            continue;
        }
        ASSERT_TRUE(picked.result());
        // Three days ahead from the calendar, 07:05 from the time field, and zero seconds rather
        // than the 31 of the initial value.
        EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(picked.result()->millisecondsSinceEpoch()),
            QDateTime(local.date().addDays(3), QTime(7, 5)));
    }
}

TEST_F(TrainingPlanEditorTest, PlayRowsShowTheirBriefAndTheirSheetEditsTheItem)
{
    // "press" has been opened, "hidden" cannot be read (yet).
    overrideWith(teamStrategyBriefProvider.overrideWith([](state::Ref&, const QString& id) {
        // An empty brief is what the editor gets for a play it cannot read. The row then falls
        // back to the title "Encrypted Strategy" and has no views to offer.
        if (id != QStringLiteral("press"))
            return TeamStrategyBrief {};
        return TeamStrategyBrief { QStringLiteral("Press"),
            { VisibilityPreset({ .id = "p1", .name = "Attack" }) } };
    }));
    TrainingPlan draft = trainingPlan("draft", TrainingPlanStatus::draft, { "press", "hidden" });
    use({ draft });
    TrainingPlanEditorScreen* editor = open(QStringLiteral("/training-plans/edit?id=draft"));
    ASSERT_TRUE(editor);
    // Collects the titles of visible rows alone, in the order in which they are found, so the
    // comparison below checks the row order as well.
    const auto rowsShown = [&] {
        QStringList titles;
        for (PlanItemRow* row : findWidgets<PlanItemRow>(host.get())) {
            if (row->isVisibleTo(host.get()))
                titles << row->title();
        }
        return titles;
    };
    ASSERT_EQ(rowsShown(), QStringList({ "Press", "Encrypted Strategy" }));
    const auto hasViewPill = [&](int index) {
        PlanItemRow* row = findWidgets<PlanItemRow>(host.get()).value(index);
        PlanStepStaging* strip = findWidget<PlanStepStaging>(row);
        for (const PlanStepStaging::Pill& pill : strip->pills()) {
            if (pill.field == PlanStepField::view)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(hasViewPill(0));
    EXPECT_FALSE(hasViewPill(1)) << "an unreadable play offers no view";

    // A tap on the card opens the sheet without a focus, titled by the brief.
    const auto openSheet = [&]() { return findWidget<PlanStepSheet>(host.get()); };
    PlanItemRow* first = findWidgets<PlanItemRow>(host.get()).value(0);
    // A tap is a press followed by a release, sent straight to the row. The point (4, 4) lies near
    // the corner, away from the pills, which open the same sheet with a focus and would defeat the
    // check on the spotlight.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(4, 4), first->mapToGlobal(QPointF(4, 4)),
        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(4, 4),
        first->mapToGlobal(QPointF(4, 4)), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(first, &press);
    QApplication::sendEvent(first, &release);
    settle();
    PlanStepSheet* sheet = openSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->spotlight(), nullptr);
    EXPECT_TRUE(findLabel(sheet, QStringLiteral("Press")));
    ASSERT_TRUE(sheet->viewField());
    EXPECT_TRUE(sheet->viewField()->isEnabled());
    // Dismissed: nothing changes.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(sheet, &escape);
    settle();
    EXPECT_FALSE(openSheet());
    // The helper gives its items no duration, so 10 minutes is what an untouched item reports.
    EXPECT_EQ(editor->outline().strategyItems().front().estimatedMinutes(), 10);

    // The notes pill opens it on the notes; 25 minutes and "Duplicate stage" give two items of
    // 25 minutes, the copy with a uid of its own.
    PlanStepStaging* strip = findWidget<PlanStepStaging>(first);
    QPushButton* notesPill = nullptr;
    for (const PlanStepStaging::Pill& pill : strip->pills()) {
        if (pill.field == PlanStepField::notes)
            notesPill = pill.button;
    }
    ASSERT_TRUE(notesPill);
    notesPill->click();
    settle();
    sheet = openSheet();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheet->spotlight());
    // The spotlight is the part of the sheet that holds the notes, not the text field itself, so
    // the check is for an ancestor.
    EXPECT_TRUE(sheet->spotlight()->isAncestorOf(sheet->notesField()));
    // The slider is moved before duplicating and without pressing "Done". Both resulting items
    // must show 25 minutes, so duplicating has to take over the edits pending in the sheet.
    sheet->durationSlider()->setValue(25);
    QPushButton* duplicate = findButton(sheet, QStringLiteral("Duplicate stage"));
    ASSERT_TRUE(duplicate);
    duplicate->click();
    settle();
    // The plan began with "press" and "hidden". The copy is expected directly after its original,
    // at index 1, while the original keeps its place and its uid.
    const std::vector<TrainingPlanItem> items = editor->outline().strategyItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].uid(), QStringLiteral("press"));
    EXPECT_EQ(items[0].estimatedMinutes(), 25);
    EXPECT_EQ(items[1].teamStrategyId(), QStringLiteral("press"));
    EXPECT_EQ(items[1].estimatedMinutes(), 25);
    EXPECT_NE(items[1].uid(), QStringLiteral("press"));
    EXPECT_FALSE(items[1].uid().isEmpty());
}

TEST_F(TrainingPlanEditorTest, AnItemSheetOpenedBeforeItsPlayIsReadFollowsIt)
{
    // The play is read only while the sheet is open.
    static const state::StateProvider<bool> playRead { state::Lifetime::kept, false };
    overrideWith(teamStrategyBriefProvider.overrideWith([](state::Ref& ref, const QString&) {
        // Watching the provider makes the brief depend on it: when the flag turns true the brief
        // is computed again, and its listeners hear of it while the sheet is open.
        if (!ref.watch(playRead))
            return TeamStrategyBrief {};
        return TeamStrategyBrief { QStringLiteral("Press"),
            { VisibilityPreset({ .id = "p1", .name = "Attack" }) } };
    }));
    use({ trainingPlan("draft", TrainingPlanStatus::draft, { "press" }) });
    TrainingPlanEditorScreen* editor = open(QStringLiteral("/training-plans/edit?id=draft"));
    ASSERT_TRUE(editor);
    PlanItemRow* row = findWidgets<PlanItemRow>(host.get()).value(0);
    ASSERT_TRUE(row);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(4, 4), row->mapToGlobal(QPointF(4, 4)),
        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(4, 4), row->mapToGlobal(QPointF(4, 4)),
        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(row, &press);
    QApplication::sendEvent(row, &release);
    settle();
    PlanStepSheet* sheet = findWidget<PlanStepSheet>(host.get());
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(findLabel(sheet, QStringLiteral("Encrypted Strategy")));
    ASSERT_TRUE(sheet->viewField());
    // Until the play is read there are no views to choose from, so the field is off and the line
    // under it gives the reason.
    EXPECT_FALSE(sheet->viewField()->isEnabled());
    EXPECT_EQ(sheet->viewSupport()->text(), QStringLiteral("Decrypting..."));
    // Typed before the play is read, so that the refresh below has an edit it could lose.
    sheet->notesField()->setPlainText(QStringLiteral("Early ball"));

    container().notifier(playRead)->setState(true);
    settle();
    // The same sheet object must still be there: the news is taken into the open sheet and does
    // not reopen it, which would discard the notes.
    ASSERT_EQ(findWidget<PlanStepSheet>(host.get()), sheet);
    EXPECT_TRUE(findLabel(sheet, QStringLiteral("Press")));
    EXPECT_FALSE(findLabel(sheet, QStringLiteral("Encrypted Strategy")));
    EXPECT_TRUE(sheet->viewField()->isEnabled());
    // An entry that is no preset stands at index 0, so one preset makes a count of 2 and "Attack"
    // is found at index 1.
    EXPECT_EQ(sheet->viewField()->count(), 2);
    EXPECT_EQ(sheet->viewField()->itemText(1), QStringLiteral("Attack"));
    EXPECT_TRUE(sheet->viewSupport()->isHidden());
    EXPECT_EQ(sheet->notesField()->toPlainText(), QStringLiteral("Early ball")) << "edits stay";

    // The view picked once the play is read is what "Done" keeps.
    sheet->viewField()->setCurrentIndex(1);
    // QComboBox emits activated when a user picks an entry, not when setCurrentIndex() is called,
    // so the signal is sent by hand to stand for the user's choice.
    Q_EMIT sheet->viewField()->activated(1);
    QPushButton* done = findButton(sheet, QStringLiteral("Done"));
    ASSERT_TRUE(done);
    done->click();
    settle();
    const std::vector<TrainingPlanItem> items = editor->outline().strategyItems();
    ASSERT_EQ(items.size(), 1u);
    // The item keeps the preset's id, not the name shown in the field.
    EXPECT_EQ(items[0].presetId(), QStringLiteral("p1"));
    EXPECT_EQ(items[0].notes(), QStringLiteral("Early ball"));
}

TEST_F(TrainingPlanEditorTest, ASectionsSidesOfferTheTeamsPlayers)
{
    // Ben's last value is left empty, and he must be offered all the same.
    overrideWith(planRosterProvider.overrideWithValue(
        { { "u1", "Ana", 1 }, { "u2", "Ben", std::nullopt } }));
    use({});
    ASSERT_TRUE(open(QStringLiteral("/training-plans/edit")));
    // "Section" of the heading's add menu.
    auto* heading = findWidget<PlanProgrammeHeading>(host.get());
    ASSERT_TRUE(heading);
    // The entry is found by its position, the third in the menu, so inserting one ahead of it
    // would make this open something else.
    heading->addMenu()->actions().value(2)->trigger();
    settle();
    auto* sides = findWidget<PlanSidesEditor>(host.get());
    ASSERT_TRUE(sides) << "the section sheet is open";
    // The players are looked for after the split, once the section has sides to put them in.
    sides->splitIntoSides();
    settle();
    EXPECT_TRUE(findButton(sides, QStringLiteral("Ana")));
    EXPECT_TRUE(findButton(sides, QStringLiteral("Ben")));
}

TEST_F(TrainingPlanEditorTest, StrategiesToAddAreTheActiveOnesNotInThePlan)
{
    struct Case {
        const char* name;
        std::vector<TeamStrategy> plays;
        const char* message;
    };
    // "Nothing shared" and "nothing left to add" get different messages. The last case shares one
    // archived strategy that is not in the plan; it still counts as shared, so the second message
    // is the right one.
    const Case cases[] = {
        { "none shared", {}, "No team strategies available. Share strategies first." },
        { "all in the plan", { shared("s1"), shared("s2") }, "All team strategies already added." },
        { "none active", { shared("s3", TeamStrategyStatus::archived) },
            "All team strategies already added." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        use({ trainingPlan("draft", TrainingPlanStatus::draft, { "s1", "s2" }) }, c.plays);
        TrainingPlanEditorScreen* editor = open(QStringLiteral("/training-plans/edit?id=draft"));
        ASSERT_TRUE(editor);
        (void)await(container().readFuture(teamStrategiesProvider));
        // The team's strategies were read to the end just before, so the message rests on a loaded
        // list and not on one still on its way.
        editor->addStrategies().then([](const Task<void>&) {});
        settle();
        EXPECT_EQ(snack(), QString::fromLatin1(c.message));
        // The plan keeps its two items when there is nothing to add.
        EXPECT_EQ(editor->outline().stepCount(), 2);
        closeWindow();
        dropContainer();
    }
}

TEST_F(TrainingPlanEditorTest, ThePickerTicksPlaysInOfferedOrderAndKeepsThoseInThePlan)
{
    // "in" is in the plan, "bravo" is read with one view, "late" is not read yet.
    overrideWith(teamStrategyBriefProvider.overrideWith([](state::Ref&, const QString& id) {
        if (id == QStringLiteral("bravo"))
            return TeamStrategyBrief { QStringLiteral("Bravo"),
                { VisibilityPreset({ .id = "p1", .name = "Attack" }) }, QStringLiteral("soccer") };
        if (id == QStringLiteral("in"))
            return TeamStrategyBrief { QStringLiteral("Inside"), {} };
        return TeamStrategyBrief {};
    }));
    // The strategies are given in the order in, late, old, bravo. The picker keeps that order
    // without "old", and it is deliberately not the order in which the boxes are ticked below.
    use({ trainingPlan("draft", TrainingPlanStatus::draft, { "in" }) },
        { shared("in"), shared("late"), shared("old", TeamStrategyStatus::archived),
            shared("bravo") });
    TrainingPlanEditorScreen* editor = open(QStringLiteral("/training-plans/edit?id=draft"));
    ASSERT_TRUE(editor);
    (void)await(container().readFuture(teamStrategiesProvider));
    // Kept while the picker is open, because adding goes on once the sheet is closed.
    auto adding = editor->addStrategies();
    settle();
    auto* picker = findWidget<StrategyPickerSheet>(host.get());
    ASSERT_TRUE(picker);
    for (QPushButton* button : picker->findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("Add")) {
            EXPECT_EQ(button->property("buttonKind").toString(), "filled") << "the header's Add";
        }
    }
    // A short list still opens the sheet at its least height, the whole picker inside it.
    ASSERT_TRUE(picker->parentWidget());
    // The picker's geometry is in its parent's coordinates, so it can be compared with the
    // parent's rect directly. A picker taller than the sheet would fail here.
    EXPECT_TRUE(picker->parentWidget()->rect().contains(picker->geometry()))
        << picker->geometry().height() << " in " << picker->parentWidget()->height();
    EXPECT_TRUE(findLabel(picker, QStringLiteral("Add Strategies")));
    EXPECT_TRUE(findLabel(picker, QStringLiteral("Inside")));
    EXPECT_TRUE(findLabel(picker, QStringLiteral("Already in this plan")));
    EXPECT_TRUE(findLabel(picker, QStringLiteral("1 view available")));
    EXPECT_EQ(picker->box(0), nullptr) << "a play in the plan cannot be ticked";
    // Indices count the plays offered: 0 is "in", 1 is "late" and 2 is "bravo". The archived one
    // takes no index, so there is nothing at 3.
    ASSERT_TRUE(picker->box(1));
    ASSERT_TRUE(picker->box(2));
    EXPECT_EQ(picker->box(3), nullptr) << "archived plays are not offered";
    EXPECT_EQ(picker->box(1)->accessibleName(), QStringLiteral("Decrypting..."));
    EXPECT_EQ(picker->box(2)->accessibleName(), QStringLiteral("Bravo"));
    EXPECT_TRUE(findLabel(picker, QStringLiteral("Bravo")));
    // Each play is marked with its own sport once read, the generic sports icon until then.
    QStringList sports;
    for (const SportIcon* icon : findWidgets<SportIcon>(picker))
        sports << icon->activityId();
    // Two icons for three rows: the play already in the plan has none. The empty id belongs to
    // "late", whose brief names no sport.
    EXPECT_EQ(sports, QStringList({ QString(), QStringLiteral("soccer") }));
    QPushButton* add = picker->addButton();
    EXPECT_EQ(add->text(), QStringLiteral("Add"));
    EXPECT_FALSE(add->isEnabled());
    // Ticked from the bottom up, then unticked, then ticked again. The button's count has to go
    // from none to 2, back to none with the button off, and the final order must not depend on the
    // order of the clicks.
    picker->box(2)->click();
    picker->box(1)->click();
    EXPECT_EQ(add->text(), QStringLiteral("Add (2)"));
    picker->box(2)->click();
    picker->box(1)->click();
    EXPECT_EQ(add->text(), QStringLiteral("Add"));
    EXPECT_FALSE(add->isEnabled());
    picker->box(2)->click();
    picker->box(1)->click();
    add->click();
    settle();
    EXPECT_FALSE(findWidget<StrategyPickerSheet>(host.get()));
    const std::vector<TrainingPlanItem> items = editor->outline().strategyItems();
    ASSERT_EQ(items.size(), 3u);
    // "late" comes before "bravo" although it was ticked after it, and both follow the item that
    // was in the plan.
    EXPECT_EQ(items[1].teamStrategyId(), QStringLiteral("late")) << "in the order offered";
    EXPECT_EQ(items[2].teamStrategyId(), QStringLiteral("bravo"));
}

TEST_F(TrainingPlanEditorTest, RemindersListTheirTimesAndStopAtFive)
{
    EXPECT_EQ(TrainingPlanEditorScreen::reminderOffsetText(1440),
        QStringLiteral("24 h before the session"));
    // Whole hours are shown and the rest is dropped: 1440 / 60 gives 24, and 90 / 60 gives 1.
    EXPECT_EQ(
        TrainingPlanEditorScreen::reminderOffsetText(90), QStringLiteral("1 h before the session"));

    // Four and five lie on either side of the limit: with four the add button still works, with
    // five it is off.
    for (const int count : { 4, 5 }) {
        SCOPED_TRACE(count);
        std::vector<PlanReminder> reminders;
        // The first reminder has no offset and so stands for a chosen time. The others are 1440
        // minutes ahead, which the rows below show as 24 hours.
        for (int i = 0; i < count; ++i)
            reminders.push_back(reminder(i, i == 0 ? std::nullopt : std::optional<int64_t>(1440)));
        use({ trainingPlan("pub", TrainingPlanStatus::published) }, {}, reminders);
        TrainingPlanEditorScreen* editor = open(QStringLiteral("/training-plans/edit?id=pub"));
        ASSERT_TRUE(editor);
        (void)await(container().readFuture(planRemindersProvider(QStringLiteral("pub"))));
        settle();
        EXPECT_EQ(editor->addReminderButton()->isEnabled(), count < 5);
        // Only direct children of the card are taken, so a widget of the same name deeper inside a
        // row could not upset the count.
        const auto rows = editor->remindersCard()->findChildren<QWidget*>(
            QStringLiteral("planReminderRow"), Qt::FindDirectChildrenOnly);
        ASSERT_EQ(int(rows.size()), count);
        QStringList texts;
        for (QLabel* label : rows[1]->findChildren<QLabel*>())
            texts << label->text();
        EXPECT_TRUE(texts.contains(QStringLiteral("24 h before the session")))
            << texts.join('|').toStdString();
        EXPECT_EQ(rows[0]->findChildren<QLabel*>().size(), 1) << "a chosen time: no subtitle";
        closeWindow();
        dropContainer();
    }
}

// The add buttons of the reminders and the objectives, and the list's "New Plan", lead with the
// plus icon of the icon font; no "+" sign stands in for it.
TEST_F(TrainingPlanEditorTest, AddButtonsLeadWithThePlusIconNotASign)
{
    use({ trainingPlan("pub", TrainingPlanStatus::published) });
    TrainingPlanEditorScreen* editor = open(QStringLiteral("/training-plans/edit?id=pub"));
    ASSERT_TRUE(editor);
    // Found by its accessible name, because its visible text is just "Add", the same as on the
    // reminder button.
    QPushButton* objective = nullptr;
    for (QPushButton* b : editor->findChildren<QPushButton*>())
        if (b->accessibleName() == QStringLiteral("Add Objective"))
            objective = b;
    ASSERT_TRUE(objective);
    for (QPushButton* add : { editor->addReminderButton(), objective }) {
        SCOPED_TRACE(add->accessibleName().toStdString());
        EXPECT_EQ(add->text(), QStringLiteral("Add"));
        EXPECT_FALSE(add->icon().isNull());
    }
    // The list is opened by a second start of the app within this test, so the editor's window and
    // container have to go first.
    closeWindow();
    dropContainer();
    openListAsCoach({ trainingPlan("pub", TrainingPlanStatus::published) });
    auto* fab = host->findChild<QPushButton*>(QStringLiteral("trainingNewPlan"));
    ASSERT_TRUE(fab);
    EXPECT_EQ(fab->text(), QStringLiteral("New Plan"));
    EXPECT_FALSE(fab->icon().isNull());
}

TEST_F(TrainingPlanEditorTest, TheReminderSheetOffersOffsetsOnlyWithASchedule)
{
    const QStringList offsets { "1 hour before the session", "2 hours before the session",
        "1 day before the session" };
    for (const bool scheduled : { true, false }) {
        SCOPED_TRACE(scheduled);
        use({ trainingPlan("pub", TrainingPlanStatus::published) });
        TrainingPlanEditorScreen* editor = open(QStringLiteral("/training-plans/edit?id=pub"));
        ASSERT_TRUE(editor);
        // The form's schedule counts, saved or not.
        if (!scheduled)
            editor->setSchedule(std::nullopt);
        // Set by the continuation, this shows that dismissing the sheet ends the task and does not
        // leave it waiting for a choice.
        bool ended = false;
        editor->showAddReminderSheet().then([&ended](const Task<void>&) { ended = true; });
        settle();
        QWidget* sheet = host->findChild<QWidget*>(QStringLiteral("reminderSheet"));
        ASSERT_TRUE(sheet);
        QStringList texts;
        for (QLabel* label : sheet->findChildren<QLabel*>())
            texts << label->text();
        // Compared with the flag itself, so one line checks both ways: the offsets are there with
        // a schedule and absent without one, where the hint takes their place.
        for (const QString& offset : offsets)
            EXPECT_EQ(texts.contains(offset), scheduled) << offset.toStdString();
        EXPECT_EQ(texts.contains("Set a schedule date to add relative reminders"), !scheduled);
        EXPECT_TRUE(texts.contains("Pick date & time"));
        // Dismissed: nothing is added and nothing is said.
        popModalOf(sheet);
        settle();
        EXPECT_TRUE(ended);
        EXPECT_EQ(snack(), QString());
        closeWindow();
        dropContainer();
    }
}

TEST_F(TrainingPlanEditorTest, AReminderThatIsNotStoredIsNotReportedAsAdded)
{
    // Nobody is signed in: the holder stores nothing, which the editor must not call a success.
    use({ trainingPlan("pub", TrainingPlanStatus::published) });
    TrainingPlanEditorScreen* editor = open(QStringLiteral("/training-plans/edit?id=pub"));
    ASSERT_TRUE(editor);
    // The plan has a schedule and the offset is given, so the request is complete; what fails is
    // the storing.
    editor->addReminder(1440, std::nullopt).then([](const Task<void>&) {});
    settle();
    EXPECT_EQ(snack(), QStringLiteral("Could not add the reminder"));
}

// The list replaces its rows on a new filter: the rows it takes away are out of sight at once,
// not painted over the new list until they are deleted.
TEST_F(TrainingPlanEditorTest, TheListShowsOnlyTheChosenChipsPlansAtOnce)
{
    openListAsCoach({ trainingPlan("pub", TrainingPlanStatus::published),
        trainingPlan("draft", TrainingPlanStatus::draft) });
    auto* list = findWidget<TrainingPlanListScreen>(host.get());
    ASSERT_TRUE(list);
    // A label that has been deleted and one that is merely hidden both count as not shown.
    const auto shown = [this](const char* text) {
        QLabel* label = findLabel(host.get(), QString::fromLatin1(text));
        return label && label->isVisibleTo(host.get());
    };
    ASSERT_TRUE(shown("Plan pub"));
    ASSERT_TRUE(shown("Plan draft"));
    list->setStatusFilter(TrainingPlanStatus::draft);
    // Checked before settle() on purpose. Deletion may come later, but the old row must be hidden
    // by the time setStatusFilter() returns.
    EXPECT_FALSE(shown("Plan pub"));
    settle();
    EXPECT_TRUE(shown("Plan draft"));
}

// The status chips wrap onto a second line where the column runs out of room, 8 px apart; a
// section's title is one line cut with an ellipsis, its count after it.
TEST_F(TrainingPlanEditorTest, TheListsChipsWrapAndItsSectionTitlesAreCut)
{
    openListAsCoach({ trainingPlan("pub", TrainingPlanStatus::published) });
    QPushButton* all = findButton(host.get(), QStringLiteral("All"));
    QPushButton* archived = findButton(host.get(), QStringLiteral("Archived"));
    ASSERT_TRUE(all && archived);
    QLayout* chips = all->parentWidget()->layout();
    // Without a height that depends on the width, heightForWidth() would say nothing about
    // wrapping, so this is settled first.
    ASSERT_TRUE(chips && chips->hasHeightForWidth());
    const int oneLine = all->sizeHint().height();
    struct Case {
        int width;
        bool wraps;
    };
    // 1000 pixels hold the chips on one line. The first chip's own width plus 20 leaves too little
    // beside it, so the others must move down.
    for (const Case& c : { Case { 1000, false }, Case { all->sizeHint().width() + 20, true } }) {
        SCOPED_TRACE(c.width);
        // The geometry is given to the layout directly, so the result does not depend on how wide
        // the window happens to be.
        chips->setGeometry(QRect(0, 0, c.width, chips->heightForWidth(c.width)));
        EXPECT_EQ(archived->y() > all->y(), c.wraps);
        EXPECT_EQ(chips->heightForWidth(c.width) > oneLine, c.wraps);
        EXPECT_LE(archived->geometry().right(), c.width - 1);
    }
    // Back to a single line, as the last case left the chips wrapped and the gap between
    // neighbours is measured along x.
    chips->setGeometry(QRect(0, 0, 1000, oneLine));
    QPushButton* draft = findButton(host.get(), QStringLiteral("Draft"));
    ASSERT_TRUE(draft);
    // QRect::right() is the last pixel inside, hence the extra 1. If "All" starts at 0 and is 50
    // wide, its right is 49; "Draft" at 58 gives 58 - 49 - 1 = 8.
    EXPECT_EQ(draft->x() - all->geometry().right() - 1, 8);

    auto* title = host->findChild<QLabel*>(QStringLiteral("planSectionTitle"));
    ASSERT_TRUE(title);
    auto* cut = dynamic_cast<ElidedLabel*>(title);
    ASSERT_TRUE(cut) << "one line with an ellipsis";
    // Thirty pixels are too few for the title, and text() then returns the shortened form that is
    // drawn.
    cut->resize(30, cut->height());
    EXPECT_TRUE(cut->text().endsWith(QChar(0x2026)));
}

// The list's faces come through the shared panels: the large empty panel with its calendar, the
// compact no-match panel with the crossed-out search, the error panel with its tonal Retry.
TEST_F(TrainingPlanEditorTest, TheListsEmptyNoMatchAndErrorFaces)
{
    TrainingPlanListScreen::registerRoute();
    struct Case {
        const char* name;
        std::vector<TrainingPlan> plans;
        bool fails;
        std::optional<TrainingPlanStatus> filter;
        char32_t icon;
        bool dense;
        const char* title;
    };
    // The first two cases have the same title, so the icon, the size and the message are what tell
    // an empty list from a filter without matches.
    const Case cases[] = {
        { "no plan at all", {}, false, std::nullopt, ShellIcons::calendarToday, false,
            "No Training Plans Yet" },
        { "none matches", { trainingPlan("pub", TrainingPlanStatus::published) }, false,
            TrainingPlanStatus::archived, ShellIcons::searchOff, true, "No Training Plans Yet" },
        { "the load failed", {}, true, std::nullopt, ShellIcons::errorOutline, false,
            "Failed to load plans" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        overrideWith(isTeamCoachProvider.overrideWithValue(true));
        // Set before use(), which reads it, and assigned in every round so that the last case's
        // failure is not carried over or missed.
        plansFail = c.fails;
        use(c.plans);
        startUp();
        // A failed load is the list's to show, not an error left unhandled.
        container().readFuture(trainingPlansProvider).then([](const auto& done) {
            (void)done.error();
        });
        settle();
        showAt(QStringLiteral("/training-plans"), false);
        auto* list = findWidget<TrainingPlanListScreen>(host.get());
        ASSERT_TRUE(list);
        if (c.filter) {
            // The filter belongs to the screen, so it can be chosen only after the list is shown,
            // and the rows are then laid out again.
            list->setStatusFilter(c.filter);
            settle();
        }
        if (c.fails) {
            auto* panel = findWidget<ErrorStateView>(list);
            ASSERT_TRUE(panel);
            EXPECT_EQ(panel->messageLabel()->text(), QString::fromUtf8(c.title));
            EXPECT_EQ(panel->retryButton()->text(), QStringLiteral("Retry"));
            EXPECT_EQ(
                panel->retryButton()->property("buttonKind").toString(), QStringLiteral("tonal"));
            auto* icon = findWidget<IconLabel>(panel);
            ASSERT_TRUE(icon);
            EXPECT_EQ(icon->codePoint(), c.icon);
        } else {
            // The list can hold a panel that is hidden, so the loop keeps the last one that is
            // visible and skips the others.
            EmptyState* panel = nullptr;
            for (EmptyState* found : findWidgets<EmptyState>(list))
                panel = found->isVisibleTo(list) ? found : panel;
            ASSERT_TRUE(panel);
            EXPECT_EQ(panel->titleLabel()->text(), QString::fromUtf8(c.title));
            EXPECT_EQ(panel->icon()->codePoint(), c.icon);
            EXPECT_EQ(panel->icon()->height() < 64, c.dense) << "compact or large";
            EXPECT_EQ(panel->messageLabel() != nullptr, !c.dense);
        }
        closeWindow();
        dropContainer();
    }
}

// The section headers are 40 high at the design's text size and grow with the desktop's text.
TEST_F(TrainingPlanEditorTest, SectionHeadersGrowWithTheDesktopsText)
{
    openListAsCoach({ trainingPlan("pub", TrainingPlanStatus::published) });
    auto* list = findWidget<TrainingPlanListScreen>(host.get());
    ASSERT_TRUE(list);
    // The expected height is 40 times the factor: 1.5 gives 60 and 2.0 gives 80.
    for (const auto& [factor, height] : { std::pair { 1.0, 40 }, { 1.5, 60 }, { 2.0, 80 } }) {
        TextScaler::setOverride(factor);
        // A new filter lays the rows out anew.
        list->setStatusFilter(TrainingPlanStatus::draft);
        list->setStatusFilter(std::nullopt);
        settle();
        // Headers from the earlier filters may still be among the children until they are deleted,
        // so the last visible one is taken.
        QWidget* header = nullptr;
        for (QWidget* found : list->findChildren<QWidget*>(QStringLiteral("planSectionHeader")))
            header = found->isVisibleTo(list) ? found : header;
        ASSERT_TRUE(header) << factor;
        EXPECT_EQ(header->height(), height) << factor;
    }
    // The override is global, not part of the fixture, so it is taken back before other tests
    // measure text.
    TextScaler::setOverride(std::nullopt);
}

// The section's count stands in a rounded pill at every text size: its corners show the page.
TEST_F(TrainingPlanEditorTest, TheSectionCountIsARoundedPill)
{
    openListAsCoach({ trainingPlan("pub", TrainingPlanStatus::published) });
    auto* list = findWidget<TrainingPlanListScreen>(host.get());
    ASSERT_TRUE(list);
    for (const double factor : { 1.0, 1.5, 2.0 }) {
        TextScaler::setOverride(factor);
        // Choosing a filter and clearing it again makes the list build its rows at the new text
        // size.
        list->setStatusFilter(TrainingPlanStatus::draft);
        list->setStatusFilter(std::nullopt);
        settle();
        QLabel* count = nullptr;
        for (QLabel* found : list->findChildren<QLabel*>(QStringLiteral("planSectionCount")))
            count = found->isVisibleTo(list) ? found : count;
        ASSERT_TRUE(count) << factor;
        // Drawn as it stands on its header: a widget's own grab fills its corners itself.
        QWidget* header = count->parentWidget();
        const QImage drawn = header->grab().toImage();
        // Three points are compared: the top left corner, the left edge at half height and the top
        // edge at half width. In a pill the last two lie in the fill, while the corner falls
        // outside the curve and shows what is behind.
        const QPoint at = count->mapTo(header, QPoint(0, 0));
        const QColor corner = drawn.pixelColor(at);
        const QColor middle = drawn.pixelColor(at + QPoint(2, count->height() / 2));
        EXPECT_NE(corner, middle) << factor << ": a square corner in the fill "
                                  << middle.name().toStdString();
        EXPECT_EQ(middle, drawn.pixelColor(at + QPoint(count->width() / 2, 1)))
            << factor << ": the fill";
    }
    TextScaler::setOverride(std::nullopt);
}

// The first load stands five placeholder rows where the cards come; then, scrolled, the header of
// the section under the top stays there with its count until the next one pushes it out.
TEST_F(TrainingPlanEditorTest, TheListLoadsAsFiveRowsAndPinsTheHeaderOfTheSectionScrolled)
{
    TrainingPlanListScreen::registerRoute();
    overrideWith(isTeamCoachProvider.overrideWithValue(true));
    std::vector<TrainingPlan> plans;
    for (int i = 0; i < 40; ++i) {
        // The string has to live in a variable because the helper takes a plain pointer. The
        // helper copies the text, so the variable may go at the end of the round.
        const std::string id = "p" + std::to_string(i);
        plans.push_back(trainingPlan(
            id.c_str(), i < 30 ? TrainingPlanStatus::published : TrainingPlanStatus::archived));
    }
    // Set before use(), which copies the delay into the provider's closure.
    plansLate = std::chrono::milliseconds(2000);
    use(plans);
    startUp();
    // Unlike openListAsCoach(), this does not wait for the plans: waiting would pass over the very
    // state in which the placeholders are shown.
    showAt(QStringLiteral("/training-plans"), false);
    auto* list = findWidget<TrainingPlanListScreen>(host.get());
    ASSERT_TRUE(list);
    auto* skeleton = findWidget<SkeletonList>(list);
    ASSERT_TRUE(skeleton) << "placeholders while the plans load";
    EXPECT_TRUE(skeleton->isVisibleTo(list));
    int rows = 0;
    for (Skeleton* bar : findWidgets<Skeleton>(skeleton))
        rows += bar->shape().radius >= 20 ? 1 : 0; // the round mark of each row
    EXPECT_EQ(rows, 5);

    // 2100 ms passes the delay of 2000 ms, so the plans arrive. The short step after it gives the
    // work started by their arrival some time of its own.
    advance(std::chrono::milliseconds(2100));
    advance(std::chrono::milliseconds(20));
    EXPECT_FALSE(findWidget<SkeletonList>(list));
    auto* area = list->findChild<QScrollArea*>(QStringLiteral("trainingPlanList"));
    ASSERT_TRUE(area);
    QWidget* pinned = list->findChild<QWidget*>(QStringLiteral("planPinnedHeader"));
    // At the top the pinned header may either not exist yet or exist hidden; both are right.
    EXPECT_TRUE(!pinned || !pinned->isVisible()) << "nothing pinned at the top";
    QWidget* archived = nullptr;
    // Headers placed directly on the viewport are passed over. The one wanted sits in the scrolled
    // content, because its position there is measured below.
    for (QWidget* header : list->findChildren<QWidget*>(QStringLiteral("planSectionHeader")))
        if (header->parentWidget() != area->viewport() && labelTextsOf(header).contains("Archived"))
            archived = header;
    ASSERT_TRUE(archived);

    // Scrolled into the first section: its header holds the top, with its count.
    area->verticalScrollBar()->setValue(240);
    settle();
    // Looked up again after scrolling, since it need not have existed before.
    pinned = list->findChild<QWidget*>(QStringLiteral("planPinnedHeader"));
    ASSERT_TRUE(pinned);
    EXPECT_TRUE(pinned->isVisible());
    EXPECT_EQ(pinned->y(), 0);
    EXPECT_TRUE(labelTextsOf(pinned).contains("Upcoming"));
    EXPECT_TRUE(labelTextsOf(pinned).contains("30"));

    // The archived header arriving pushes it up; past it, the archived one holds the top.
    const int archivedTop = archived->mapTo(area->widget(), QPoint(0, 0)).y();
    // Stops half a header short. With a header 40 high the archived one stands 20 below the top,
    // which leaves the pinned one too little room and moves it above 0.
    area->verticalScrollBar()->setValue(archivedTop - pinned->height() / 2);
    settle();
    EXPECT_LT(pinned->y(), 0);
    // A scroll bar cuts a value back to its maximum without a word. If the content were too short,
    // the checks below would look at another position, so the range is asserted first.
    ASSERT_GT(area->verticalScrollBar()->maximum(), archivedTop + 4);
    area->verticalScrollBar()->setValue(archivedTop + 4);
    settle();
    pinned = list->findChild<QWidget*>(QStringLiteral("planPinnedHeader"));
    ASSERT_TRUE(pinned);
    EXPECT_TRUE(labelTextsOf(pinned).contains("Archived"));
    EXPECT_TRUE(labelTextsOf(pinned).contains("10"));
    EXPECT_EQ(pinned->y(), 0);
}

} // namespace
} // namespace velmora::testing
