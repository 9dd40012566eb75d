/*
 * Builds pressable cards in a shown window and meets them through Qt's accessibility interfaces
 * instead of the mouse: role, name, state, child nodes and the press action. The fixture puts a
 * virtual scheduler in place and switches the application to German before each test and back to
 * English after it. One table drives most of the cards through the same checks, and each row tells
 * what its card must be called and which inner controls must stay reachable. Two further tests
 * cover previews that cannot be pressed and the selected state of the week strip's chips.
 */
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "domain/home/home_texts.h"
#include "i18n/app_locale.h"
#include "i18n/date_skeleton.h"
#include "presentation/screens/role_selection_screen.h"
#include "presentation/screens/user_role_labels.h"
#include "presentation/widgets/common/accessible_forms.h"
#include "presentation/widgets/editor/editor_style.h"
#include "presentation/widgets/export/export_preview.h"
#include "presentation/widgets/foundation/team_chip.h"
#include "presentation/widgets/home/week_strip.h"
#include "presentation/widgets/planner/planner_parts.h"
#include "presentation/widgets/team/study/plan_study_hero.h"
#include "presentation/widgets/team/team_parts.h"
#include "support/app_language.h"

#include <QAccessible>
#include <QApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace velmora {
namespace {

// Wednesday, 4 March 2026, noon.
const DateTime kNow = DateTime::fromMillisecondsSinceEpoch(
    QDateTime(QDate(2026, 3, 4), QTime(12, 0)).toMSecsSinceEpoch());

// The cards a user presses as a whole, as assistive technology meets them: in German, so that a
// fixed English name shows.
class AccessibleCards : public ::testing::Test {
protected:
    void SetUp() override
    {
        switchTo(i18n::AppLocale::de);
        window.resize(720, 800);
        window.show();
    }
    void TearDown() override
    {
        // Runs while the scheduler member still exists, and the microtasks still queued are run
        // here too, so that none is left for the next test.
        switchTo(i18n::AppLocale::en);
        drainMicrotasks();
    }
    void switchTo(i18n::AppLocale locale) { testing::switchAppLanguage(locale, scheduler); }

    // The order of these members matters. The scope is built from the scheduler and so must come
    // after it, and as members are destroyed in reverse, the window and its widgets go while both
    // are still there.
    VirtualScheduler scheduler;
    ScopedCurrentScheduler scope { scheduler };
    QWidget window;
};

// A card with a label and, where it keeps one, a control of its own inside.
void fill(QWidget* card, bool withControl)
{
    // The card must not have a layout yet, as Qt does not give a widget a second one. The label is
    // there to be absent from the accessible children, and the tool button, where asked for, to be
    // found among them as "Mehr".
    auto* line = new QHBoxLayout(card);
    line->addWidget(new QLabel(QStringLiteral("Innen"), card));
    if (withControl) {
        auto* more = new QToolButton(card);
        more->setAccessibleName(QStringLiteral("Mehr"));
        line->addWidget(more);
    }
}

// Each card reads as one button named in the user's language, its labels not nodes of their own,
// only the controls it keeps as children; pressing it through assistive technology does what a
// click does, once.
TEST_F(AccessibleCards, EachCardReadsAsOneButtonThatPressesLikeAClick)
{
    struct Made {
        // Owned by the widget tree under the parent passed to `make`, so it is gone once the
        // holder is deleted.
        QWidget* card;
        QString name;
        // The controls that stay reachable inside it.
        QStringList children;
    };
    struct Row {
        const char* caller;
        // Builds the card under `parent` and wires its press to the counter. The callbacks keep a
        // reference to `presses`, so the counter has to outlive the card.
        std::function<Made(QWidget* parent, int& presses)> make;
    };
    const Row rows[] = {
        { "plan card",
            [](QWidget* parent, int& presses) {
                const QString name = QStringLiteral("Dienstag, 45 Min.");
                auto* card = new PlanTapCard(
                    name, [&presses] { ++presses; }, parent);
                fill(card, true);
                return Made { card, name, { QStringLiteral("Mehr") } };
            } },
        { "plain plan line",
            [](QWidget* parent, int& presses) {
                const QString name = QStringLiteral("Gedränge");
                auto* card = new PlanTapCard(
                    name, [&presses] { ++presses; }, parent, PlanTapCard::Look::plain);
                fill(card, false);
                return Made { card, name, {} };
            } },
        { "role card (behind: asks for the swap)",
            [](QWidget* parent, int& presses) {
                auto* card = new FlippableRoleCard(
                    UserRole::player, [&presses] { ++presses; }, parent);
                card->place(QRectF(0, 0, 200, 300), 4, false);
                return Made { card, UserRoleLabels::label(UserRole::player), {} };
            } },
        { "export still preview",
            [](QWidget* parent, int& presses) {
                auto* card = new ExportPreview(nullptr, {}, parent);
                card->setAccessibleName(editorText("export.video.previewHint"));
                card->setOnClicked([&presses] { ++presses; });
                return Made { card, editorText("export.video.previewHint"), {} };
            } },
        { "export preview player (a press pauses it)",
            [](QWidget* parent, int&) {
                // The player takes no callback, so the counter stays unused and the press is
                // judged by its playing state. The expected name is "pause" right after it is
                // made, so it has to be playing from the start.
                auto* card = new ExportPreviewPlayer(
                    nullptr, ExportSequence({ ObjectStateMap(), ObjectStateMap() }, 24), parent);
                return Made { card, editorText("timeline.pause"), {} };
            } },
        { "week strip day chip",
            [](QWidget* parent, int& presses) {
                auto* strip = new WeekStrip(PlannerWeek::containing(kNow), {}, kNow, std::nullopt,
                    { .selectDay = [&presses](const DateTime&) { ++presses; },
                        .openPlanner = {},
                        .newSessionOn = {} },
                    parent);
                // The card under test is the chip, not the strip. The week's chips begin with
                // Monday, so index 2 is the Wednesday of kNow.
                QWidget* today = strip->chips().at(2);
                return Made { today,
                    homeText("training.today") + QStringLiteral(", ")
                        + i18n::formatDateSkeleton(kNow.toLocal(), u"MMMEd"),
                    {} };
            } },
        { "study hero (its button does what the card does)",
            [](QWidget* parent, int& presses) {
                const TrainingPlan plan(TrainingPlan::Fields { .id = QStringLiteral("p1"),
                    .teamId = QStringLiteral("t1"),
                    .name = QStringLiteral("Derby"),
                    .status = TrainingPlanStatus::published });
                auto* card = new PlanStudyHero(
                    plan, StudyStanding { 1, StudyStage::toStudy, 3 }, [&presses] { ++presses; },
                    kNow, parent);
                const PlanStudyHeroValues& v = card->values();
                // The hero's action button is visible in the card, yet the list of children below
                // is empty: a second node that does the same as the card would be read twice.
                EXPECT_TRUE(card->actionButton()->isVisibleTo(card));
                return Made { card,
                    QStringList { v.kicker, v.name, v.progressText, v.action }.join(
                        QStringLiteral(", ")),
                    {} };
            } },
        { "team chip",
            [](QWidget* parent, int& presses) {
                auto* card = new TeamChip(
                    QStringLiteral("U12 Löwen"), [&presses] { ++presses; }, parent);
                return Made { card, QStringLiteral("U12 Löwen"), {} };
            } },
        { "hub block (pressable frame)",
            [](QWidget* parent, int& presses) {
                auto* card = new PressFrame([&presses] { ++presses; }, parent);
                card->setAccessibleName(QStringLiteral("Falken, 3 Mitglieder"));
                fill(card, true);
                return Made { card, QStringLiteral("Falken, 3 Mitglieder"),
                    { QStringLiteral("Mehr") } };
            } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.caller);
        int presses = 0;
        auto* holder = new QWidget(&window);
        holder->resize(700, 400);
        const Made made = row.make(holder, presses);
        // Children narrower than 100 get their size hint, widened to at least 600 by 120. A hint
        // of 80 by 30 becomes 600 by 120, and one of 640 by 90 becomes 640 by 120. Wider ones keep
        // the size they have.
        for (QWidget* top : holder->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (top->size().width() < 100)
                top->resize(top->sizeHint().expandedTo(QSize(600, 120)));
        holder->show();
        QApplication::processEvents();

        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(made.card);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->role(), QAccessible::Button);
        EXPECT_EQ(node->text(QAccessible::Name), made.name);
        QStringList children;
        for (int i = 0; i < node->childCount(); ++i) {
            QAccessibleInterface* child = node->child(i);
            ASSERT_NE(child, nullptr);
            // Child and index have to agree in both directions, since assistive technology walks
            // the tree by either.
            EXPECT_EQ(node->indexOfChild(child), i);
            EXPECT_NE(child->role(), QAccessible::StaticText) << "a label read on its own";
            children << child->text(QAccessible::Name);
        }
        EXPECT_EQ(children, made.children);
        QAccessibleActionInterface* actions = node->actionInterface();
        ASSERT_NE(actions, nullptr);
        ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        const QString before = made.card->accessibleName();
        actions->doAction(QAccessibleActionInterface::pressAction());
        // The effect of a press may be queued as a microtask, so the queue is emptied before the
        // results are read.
        drainMicrotasks();
        if (auto* player = dynamic_cast<ExportPreviewPlayer*>(made.card)) {
            EXPECT_FALSE(player->isPlaying()) << "the press paused it";
            // The name is asked for again on the same node, so it has to follow the player's state
            // and not stay as it was first read.
            EXPECT_EQ(node->text(QAccessible::Name), editorText("timeline.play"));
        } else {
            // Exactly one: a press that ran both the card's own handler and a simulated click
            // would count 2.
            EXPECT_EQ(presses, 1);
        }
        // Takes the card and its accessible node with it, so `node` must not be used after this.
        // The next row starts with an empty window.
        delete holder;
    }
}

// A picture that opens nothing is no button; a still preview is pressed only while it may be.
TEST_F(AccessibleCards, APreviewIsAButtonOnlyWhileItOpensSomething)
{
    ExportPreview bare(nullptr, {}, &window);
    QAccessibleInterface* plain = QAccessible::queryAccessibleInterface(&bare);
    ASSERT_NE(plain, nullptr);
    EXPECT_NE(plain->role(), QAccessible::Button);

    int presses = 0;
    ExportPreview still(nullptr, {}, &window);
    still.setOnClicked([&presses] { ++presses; });
    // The click handler stays set. The preview therefore still reads as a button and only reports
    // itself disabled.
    still.setEnabled(false);
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(&still);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->role(), QAccessible::Button);
    EXPECT_TRUE(node->state().disabled);
    node->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(presses, 0) << "busy: nothing opens";
    still.setEnabled(true);
    // The same node is used again after enabling, so whether a press is accepted has to be decided
    // at the press, not when the node was created. The count is read without emptying the
    // microtask queue.
    node->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(presses, 1);
}

// The strip's chips read as choices: every chip selectable, only the selected day selected, and
// a new selection moves the mark with it.
TEST_F(AccessibleCards, TheSelectedDayChipReadsAsSelected)
{
    // 86'400'000'000 microseconds are 24 hours, so two of them lead from Wednesday noon to Friday
    // noon, the chip at index 4.
    const DateTime friday = kNow.addMicroseconds(2 * 86'400'000'000LL);
    WeekStrip strip(PlannerWeek::containing(kNow), {}, kNow, friday, {}, &window);
    strip.show();
    // Asks the strip for its chips on each call, so the answer holds even if a new selection
    // replaces them. The null check is repeated in the condition, because a failed EXPECT does not
    // stop the loop.
    const auto selectedChips = [&strip] {
        std::vector<int> out;
        for (int i = 0; i < int(strip.chips().size()); ++i) {
            QAccessibleInterface* node = QAccessible::queryAccessibleInterface(strip.chips()[i]);
            EXPECT_TRUE(node && node->state().selectable) << i;
            if (node && node->state().selected)
                out.push_back(i);
        }
        return out;
    };
    ASSERT_EQ(strip.chips().size(), 7u);
    EXPECT_EQ(selectedChips(), std::vector<int> { 4 });
    strip.setSelectedDay(kNow);
    EXPECT_EQ(selectedChips(), std::vector<int> { 2 });
    // With no selected day none of the chips may be marked, not even today's.
    strip.setSelectedDay(std::nullopt);
    EXPECT_EQ(selectedChips(), std::vector<int> {});
    // Moves the virtual clock on by one second while the strip still exists, so that work
    // scheduled within that time runs before the strip is destroyed.
    scheduler.advance(std::chrono::milliseconds(1000));
}

} // namespace
} // namespace velmora
