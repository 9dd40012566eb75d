/*
 * Drives the plan calendar with synthetic mouse and key events on a virtual clock, and checks its
 * month grid, marks, header, day detail and chips. The fixture builds each calendar through one
 * helper that hooks the day and entry callbacks to two lists, which the tests read back. After an
 * input, a step must run before the result is read, because it moves the clock, drains the
 * microtasks and removes widgets queued for deletion. Cell numbers count from the Monday that
 * opens the six-week grid, row by row from 0 to 41.
 */
#include "presentation/widgets/foundation/elided_label.h"
#include "presentation/widgets/planner/plan_calendar.h"
#include "presentation/widgets/planner/planner_parts.h"

#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "presentation/theme/theme_host.h"
#include "support/drawn_contrast.h"
#include "support/iso_time.h"
#include "support/stands_apart.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>

#include <gtest/gtest.h>

namespace velmora {
namespace {

using testing::at;

using namespace std::chrono_literals;

// The id also serves as the title, so a test can find a row by the same string that the tap
// callback reports.
PlanCalendarEntry calendarEntry(const char* id, const char16_t* when, PlanSource source,
    TrainingPlanType type = TrainingPlanType::training, bool draft = false)
{
    return { .id = id,
        .date = at(when),
        .type = type,
        .title = QString::fromLatin1(id),
        .subtitle = QStringLiteral("2 strategies"),
        .isDraft = draft,
        .source = source };
}

// Lists labels first and then push buttons, so the order is not that on the screen. Visibility is
// asked relative to the window: a widget inside a hidden parent is left out, even though it still
// exists. Tool buttons are not push buttons and do not appear here.
QStringList shownLabelsAndButtons(const QWidget* root)
{
    QStringList out;
    for (const QLabel* label : root->findChildren<QLabel*>()) {
        if (label->isVisibleTo(root->window()) && !label->text().isEmpty())
            out << label->text();
    }
    for (const QPushButton* button : root->findChildren<QPushButton*>()) {
        if (button->isVisibleTo(root->window()))
            out << button->text();
    }
    return out;
}

// Holds the clock and the records of both callbacks. The calendars are locals of the tests, so
// they are gone before the members their callbacks write to.
class PlanCalendarTest : public ::testing::Test {
protected:
    // The order matters: timers fire first, then the microtasks they may have queued, then the
    // deferred deletions. Without the last, rows that were replaced through deleteLater() could
    // still turn up in findChildren(). A step of 0 ms moves no time but still does the other two.
    void step(std::chrono::milliseconds time)
    {
        scheduler.advance(time);
        drainMicrotasks();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Replaces any onDaySelected and onEntryTap in the settings passed in, so a test reads the two
    // lists instead of setting its own. The fixed size gives the grid's cells an area before any
    // tap is aimed at them.
    std::unique_ptr<PlanCalendar> make(PlanCalendar::Settings settings)
    {
        settings.onDaySelected = [this](std::optional<DateTime> day) { reported.push_back(day); };
        settings.onEntryTap = [this](const QString& id) { tapped.push_back(id); };
        auto calendar = std::make_unique<PlanCalendar>(std::move(settings));
        calendar->resize(420, 700);
        calendar->show();
        step(0ms);
        return calendar;
    }
    // The buttons still held are none on a release and the left one otherwise, as in real mouse
    // events. The timestamp is in milliseconds and set by the caller, so the speed of a drag does
    // not depend on how fast the test runs.
    void send(QWidget* target, QEvent::Type type, QPointF position, quint64 time)
    {
        QMouseEvent event(type, position, target->mapToGlobal(position), Qt::LeftButton,
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        event.setTimestamp(time);
        QApplication::sendEvent(target, &event);
    }
    // Presses and releases at the same point, 50 ms apart, so there is no distance that could
    // count as a swipe. The index refers to the grid of the month shown at the time of the call;
    // after a month change, the same index is another date.
    void tapCell(PlanCalendar& calendar, int index)
    {
        const QPointF centre = calendar.grid()->cellRect(index).center();
        send(calendar.grid(), QEvent::MouseButtonPress, centre, 1000);
        send(calendar.grid(), QEvent::MouseButtonRelease, centre, 1050);
        step(0ms);
    }

    // Must stay above the scope: members are destroyed in reverse order, so the scope that refers
    // to the scheduler ends first.
    VirtualScheduler scheduler;
    ScopedCurrentScheduler scope { scheduler };
    // One element for each report, in order; an empty optional means that the selection was
    // cleared.
    std::vector<std::optional<DateTime>> reported;
    QStringList tapped;
};

// The grid has a fixed size, whatever the length of the month, so the rows never change in number
// when the month does.
TEST_F(PlanCalendarTest, GridsRunSixWeeksFromMonday)
{
    struct Case {
        QDate month;
        QDate first;
        QDate last;
    };
    const Case cases[] = {
        // Begins on a Monday, 28 days: no leading days, then 14 days of March.
        { QDate(2027, 2, 1), QDate(2027, 2, 1), QDate(2027, 3, 14) },
        // Begins on a Sunday: six days of May first.
        { QDate(2025, 6, 1), QDate(2025, 5, 26), QDate(2025, 7, 6) },
        // A leap February.
        { QDate(2024, 2, 1), QDate(2024, 1, 29), QDate(2024, 3, 10) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.month.toString(Qt::ISODate).toStdString());
        const std::vector<QDate> days = PlanCalendar::gridDays(c.month);
        ASSERT_EQ(days.size(), 42u);
        EXPECT_EQ(days.front(), c.first);
        // The leap February, traced: 1 February 2024 is a Thursday, so three days of January lead.
        // With 29 days of its own that makes 32 cells, and the ten left over reach 10 March.
        EXPECT_EQ(days.back(), c.last);
        EXPECT_EQ(days.front().dayOfWeek(), 1);
    }
}

// A mark stands for a pair of source and type but carries only the source. That is why team can
// appear twice: once for a training and once for a match.
TEST_F(PlanCalendarTest, MarksOneDistinctSourceAndTypeEachUpToThree)
{
    using T = TrainingPlanType;
    const auto team = PlanSource::team;
    const auto personal = PlanSource::personal;
    struct Case {
        const char* name;
        std::vector<PlanCalendarEntry> day;
        std::vector<PlanSource> marks;
    };
    const Case cases[] = {
        { "none", {}, {} },
        { "two team trainings",
            { calendarEntry("a", u"2025-03-04T10:00:00", team),
                calendarEntry("b", u"2025-03-04T18:00:00", team) },
            { team } },
        { "team training, team match, personal training",
            { calendarEntry("a", u"2025-03-04T10:00:00", team),
                calendarEntry("b", u"2025-03-04T11:00:00", team, T::match),
                calendarEntry("c", u"2025-03-04T12:00:00", personal) },
            { team, team, personal } },
        { "a fourth pair adds nothing",
            { calendarEntry("a", u"2025-03-04T10:00:00", team),
                calendarEntry("b", u"2025-03-04T11:00:00", team, T::match),
                calendarEntry("c", u"2025-03-04T12:00:00", personal),
                calendarEntry("d", u"2025-03-04T13:00:00", personal, T::review) },
            { team, team, personal } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Compares the order as well as the number, so the marks must come in the order of the
        // entries that first brought each pair.
        EXPECT_EQ(PlanCalendar::marksOf(c.day), c.marks);
    }
}

// Where the title and the month navigation do not fit side by side, the navigation goes to a
// second line 4 px below and the title is cut with an ellipsis; where they fit, the navigation
// keeps to the end of the one line.
TEST_F(PlanCalendarTest, TheHeaderWrapsItsNavigationBelowWhenNarrow)
{
    auto calendar = make({ .title = QStringLiteral("Squad sessions plan"),
        .onAddPlan = [](std::optional<DateTime>) {},
        .initialDay = at(u"2025-03-04T09:30:00"),
        .today = at(u"2025-03-10T12:00:00") });
    struct Case {
        int width;
        bool wraps;
        bool cut;
    };
    // Both widths use the same calendar, so the narrow row also shows that a header already laid
    // out on one line wraps when it is resized.
    for (const Case& c : { Case { 480, false, false }, Case { 200, true, true } }) {
        SCOPED_TRACE(c.width);
        calendar->resize(c.width, 700);
        step(0ms);
        QApplication::processEvents();
        auto* title = calendar->findChild<ElidedLabel*>(QStringLiteral("plan-calendar-title"));
        auto* navigation
            = calendar->findChild<QWidget*>(QStringLiteral("plan-calendar-navigation"));
        ASSERT_TRUE(title && navigation);
        // Hides the date helper of the same name for the rest of the loop body. It maps to the
        // calendar's coordinates, because positions relative to different parents could not be
        // compared.
        const auto at = [&](const QWidget* w) {
            return QRect(w->mapTo(calendar.get(), QPoint(0, 0)), w->size());
        };
        // bottom() of a QRect is its last row inside, so a greater top means that the two do not
        // share a single row.
        EXPECT_EQ(at(navigation).top() > at(title).bottom(), c.wraps);
        if (c.wraps) {
            // When wrapped, the navigation must be flush with the bottom of its parent: 32 px high
            // in a parent of 68 px, it would have to start at 36.
            EXPECT_EQ(at(navigation).top()
                    - navigation->parentWidget()->mapTo(calendar.get(), QPoint(0, 0)).y(),
                navigation->parentWidget()->height() - navigation->height());
        }
        EXPECT_EQ(title->text() != title->fullText(), c.cut) << title->text().toStdString();
        EXPECT_LE(at(navigation).right(), at(navigation->parentWidget()).right());
        EXPECT_EQ(title->fullText(), QStringLiteral("Squad sessions plan"));
    }
}

// The selected day's rows take the focus and open on Enter, as a tap does.
TEST_F(PlanCalendarTest, TheDaysRowsOpenOnEnter)
{
    auto calendar = make(
        { .entries = { calendarEntry("Lineouts", u"2025-03-04T18:00:00", PlanSource::personal) },
            .initialDay = at(u"2025-03-04T09:30:00"),
            .today = at(u"2025-03-10T12:00:00") });
    PlanTapCard* row = nullptr;
    // Goes through all widgets and casts each one, keeping the row whose accessible name is the
    // entry's title.
    for (QWidget* w : calendar->detail()->findChildren<QWidget*>())
        if (auto* card = dynamic_cast<PlanTapCard*>(w);
            card && card->accessibleName() == "Lineouts")
            row = card;
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->focusPolicy(), Qt::StrongFocus);
    // Only the press is sent, so the row has to open on it without waiting for a release. Sending
    // it straight to the row needs no active window.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(row, &enter);
    EXPECT_EQ(tapped, QStringList({ "Lineouts" }));
}

// The day given and today differ on purpose, the 4th and the 10th, so a calendar that fell back to
// today would fail here.
TEST_F(PlanCalendarTest, StartsOnTheDayGivenWithItsDetailOpen)
{
    auto calendar = make({ .entries = { calendarEntry("Lineouts", u"2025-03-04T18:00:00",
                               PlanSource::personal, TrainingPlanType::match) },
        .onAddPlan = [](std::optional<DateTime>) {},
        .initialDay = at(u"2025-03-04T09:30:00"),
        .today = at(u"2025-03-10T12:00:00") });
    EXPECT_EQ(calendar->focusedMonth(), QDate(2025, 3, 1));
    // The time of 09:30 is dropped: the selection is a plain date.
    EXPECT_EQ(calendar->selectedDay(), QDate(2025, 3, 4));
    EXPECT_EQ(calendar->monthText(), QStringLiteral("March 2025"));
    EXPECT_EQ(calendar->weekdayTexts(), QStringList({ "M", "T", "W", "T", "F", "S", "S" }));
    const QStringList texts = shownLabelsAndButtons(calendar->detail());
    EXPECT_TRUE(texts.contains(QStringLiteral("Tue, Mar 4, 2025")))
        << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Match Day")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Lineouts")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Private")));
    EXPECT_TRUE(texts.contains(QStringLiteral("New Plan")));
    // No view-all action was given, so its button must be missing, while the add action above
    // brings its own.
    EXPECT_FALSE(texts.contains(QStringLiteral("View All")));
    // Past days of the month are dimmed; days of other months more so.
    const auto& cells = calendar->grid()->cells();
    // Cells 0 to 4 are 24 to 28 February, so 1 March is cell 5, the 4th is cell 8 and the 10th is
    // cell 14.
    EXPECT_TRUE(cells[8].selected); // the grid starts on Monday 24 February
    EXPECT_TRUE(cells[8].past);
    EXPECT_FALSE(cells[0].inMonth); // Monday 24 February
    EXPECT_TRUE(cells[14].today); // Monday 10 March
}

TEST_F(PlanCalendarTest, TapsSelectClearAndCrossIntoNeighbourMonths)
{
    auto calendar = make({ .entries = { calendarEntry("Scrums", u"2025-03-12T18:00:00",
                               PlanSource::team, TrainingPlanType::training, true) },
        .today = at(u"2025-03-10T12:00:00") });
    // With no initial day, the calendar starts on today.
    EXPECT_EQ(calendar->selectedDay(), QDate(2025, 3, 10));

    tapCell(*calendar, 16); // Wednesday 12 March
    EXPECT_EQ(calendar->selectedDay(), QDate(2025, 3, 12));
    ASSERT_EQ(reported.size(), 1u);
    // The report carries midnight of the tapped day, not the time of the entry on it.
    EXPECT_EQ(reported.back(), at(u"2025-03-12T00:00:00"));
    QStringList texts = shownLabelsAndButtons(calendar->detail());
    EXPECT_TRUE(texts.contains(QStringLiteral("Draft")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Private")));
    EXPECT_FALSE(texts.contains(QStringLiteral("New Plan"))) << "no add action given";
    // Once the queued events ran, the open detail is as tall as its new rows.
    QApplication::processEvents();
    EXPECT_EQ(
        calendar->detail()->parentWidget()->height(), calendar->detail()->sizeHint().height());
    // Keeps the comparison above from passing with an empty detail, where both heights could be
    // equally small.
    EXPECT_GT(calendar->detail()->sizeHint().height(), 40);

    // The entry's row opens it.
    for (QWidget* row : calendar->detail()->findChildren<QWidget*>()) {
        if (row->accessibleName() == QStringLiteral("Scrums")) {
            const QPointF centre = QRectF(row->rect()).center();
            send(row, QEvent::MouseButtonPress, centre, 0);
            send(row, QEvent::MouseButtonRelease, centre, 10);
        }
    }
    // Exact equality also shows that one tap reports the entry once.
    EXPECT_EQ(tapped, QStringList { QStringLiteral("Scrums") });

    tapCell(*calendar, 16); // the selected day again clears it
    EXPECT_EQ(calendar->selectedDay(), std::nullopt);
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported.back(), std::nullopt);
    // Ticks come every 16 ms from the first one: the closing ends on the tick after 200 ms.
    step(PlanCalendar::kDetailMs * 1ms + 16ms);
    EXPECT_FALSE(calendar->detail()->isVisible());

    // 31 March is cell 35 of this grid, so cell 41 is 6 April. Tapping it must select the day and
    // move the month in one go.
    tapCell(*calendar, 41); // Sunday 6 April, dimmed
    EXPECT_EQ(calendar->focusedMonth(), QDate(2025, 4, 1));
    EXPECT_EQ(calendar->selectedDay(), QDate(2025, 4, 6));
    EXPECT_EQ(calendar->slideDirection(), 1);
    EXPECT_EQ(reported.back(), at(u"2025-04-06T00:00:00"));
    EXPECT_TRUE(
        shownLabelsAndButtons(calendar->detail()).contains(QStringLiteral("No plans scheduled")));

    // The grid is now that of April, which begins on a Tuesday, so its first cell is the last day
    // of March. The direction turns negative because the month goes back.
    tapCell(*calendar, 0); // Monday 31 March, dimmed
    EXPECT_EQ(calendar->focusedMonth(), QDate(2025, 3, 1));
    EXPECT_EQ(calendar->slideDirection(), -1);
}

// Unlike a tap on a dimmed day, these two ways of changing the month leave no day selected.
TEST_F(PlanCalendarTest, ChevronsAndFastSwipesChangeTheMonthAndClearTheSelection)
{
    auto calendar = make({ .today = at(u"2025-03-10T12:00:00") });
    QToolButton* back = nullptr;
    QToolButton* forward = nullptr;
    for (QToolButton* button : calendar->findChildren<QToolButton*>()) {
        if (button->accessibleName() == QStringLiteral("Previous"))
            back = button;
        if (button->accessibleName() == QStringLiteral("Next"))
            forward = button;
        EXPECT_NE(button->accessibleName(), QStringLiteral("New Plan")) << "no add action given";
    }
    ASSERT_TRUE(back && forward);
    forward->click();
    step(0ms);
    EXPECT_EQ(calendar->focusedMonth(), QDate(2025, 4, 1));
    EXPECT_EQ(calendar->selectedDay(), std::nullopt);
    // Today was selected at the start, so moving on must report exactly one cleared selection.
    EXPECT_EQ(reported, std::vector<std::optional<DateTime>> { std::nullopt });
    // The new grid cross-fades in over 250 ms.
    EXPECT_LT(calendar->grid()->progress(), 0.01);
    // Half of the run. The bounds are wide because the value depends on the easing and on which
    // tick came last.
    step(125ms);
    EXPECT_GT(calendar->grid()->progress(), 0.3);
    EXPECT_LT(calendar->grid()->progress(), 0.7);
    // Ticks come every 16 ms from the first one: the run ends on the tick after 250 ms.
    step(125ms + 16ms);
    EXPECT_DOUBLE_EQ(calendar->grid()->progress(), 1.0);
    back->click();
    step(0ms);
    EXPECT_EQ(calendar->focusedMonth(), QDate(2025, 3, 1));
    EXPECT_EQ(calendar->slideDirection(), -1);

    // A 100 px drag over 500 ms is 200 px/s: 99 px stays, 101 px moves.
    struct Case {
        double dx;
        QDate month;
    };
    // Each row starts from the month the one before it left: March stays, goes back to February,
    // stays there and returns to March. Dragging to the right goes back in time. In numbers, 99.5
    // px in 500 ms is 199 px/s and too slow, while 100.5 px is 201 px/s and counts.
    const Case cases[] = {
        { 99.5, QDate(2025, 3, 1) },
        { 100.5, QDate(2025, 2, 1) },
        { -99.5, QDate(2025, 2, 1) },
        { -100.5, QDate(2025, 3, 1) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dx);
        const QPointF from(200, 100);
        send(calendar->grid(), QEvent::MouseButtonPress, from, 10000);
        send(calendar->grid(), QEvent::MouseButtonRelease, from + QPointF(c.dx, 0), 10500);
        // No time passes between the rows, so a swipe has to work while the cross-fade of the last
        // one is still at its start.
        step(0ms);
        EXPECT_EQ(calendar->focusedMonth(), c.month);
    }
}

// Starts without entries, so the mark and the row found later can only come from the new list.
TEST_F(PlanCalendarTest, NewEntriesRegroupWithoutMovingTheMonthOrSelection)
{
    auto calendar = make({ .onAddPlan = [](std::optional<DateTime>) {},
        .onViewAll = [] {},
        .today = at(u"2025-03-10T12:00:00") });
    tapCell(*calendar, 16);
    calendar->setEntries({ calendarEntry("Late add", u"2025-03-12T19:00:00", PlanSource::team) });
    step(0ms);
    EXPECT_EQ(calendar->selectedDay(), QDate(2025, 3, 12));
    EXPECT_EQ(calendar->focusedMonth(), QDate(2025, 3, 1));
    // Cell 16 is 12 March, the day of the new entry: the grid's marks must follow the new list as
    // well as the detail.
    EXPECT_EQ(calendar->grid()->cells()[16].marks, std::vector<PlanSource> { PlanSource::team });
    const QStringList texts = shownLabelsAndButtons(calendar->detail());
    EXPECT_TRUE(texts.contains(QStringLiteral("Late add")));
    EXPECT_TRUE(texts.contains(QStringLiteral("View All")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Private")));
}

// The selected day's chips (type, "Draft", "Private") show on the card or page the calendar stands
// on in every theme: their fill stands apart from it, or an edge does where no tint can.
TEST_F(PlanCalendarTest, TheDaysChipsStandApartFromTheCalendarsGround)
{
    const AppTheme before = currentTheme();
    // The theme host is shared by the whole process. The guard puts the old theme back on every
    // way out of the test, so later tests do not inherit the last one tried.
    const auto restore = qScopeGuard([&] { ThemeHost::instance().setTheme(before, false); });
    for (const testing::NamedTheme& named : testing::everyTheme()) {
        ThemeHost::instance().setTheme(named.theme, false);
        for (const bool asCard : { true, false }) {
            SCOPED_TRACE(named.name.toStdString() + (asCard ? ", on a card" : ", on the page"));
            // Built anew for each theme and ground, after the theme is set. All three entries fall
            // on today, which is selected from the start, so their chips show without a tap.
            auto calendar = make({ .asCard = asCard,
                .entries = { calendarEntry("Tuesday", u"2025-03-10T18:00:00", PlanSource::team),
                    calendarEntry("Derby", u"2025-03-10T19:00:00", PlanSource::team,
                        TrainingPlanType::match, true),
                    calendarEntry("Mine", u"2025-03-10T20:00:00", PlanSource::personal) },
                .today = at(u"2025-03-10T12:00:00") });
            // The page the calendar stands on when it draws no card of its own.
            calendar->setAutoFillBackground(true);
            // Gives the calendar the page colour of the theme under test; otherwise, without a
            // card, the chips would be measured against whatever the default palette holds.
            QPalette page = calendar->palette();
            page.setColor(QPalette::Window, named.theme.scaffoldBackground);
            calendar->setPalette(page);
            const QImage image = testing::drawn(*calendar);
            int chips = 0;
            for (QLabel* label : calendar->detail()->findChildren<QLabel*>()) {
                if (!dynamic_cast<PlanChip*>(label))
                    continue;
                ++chips;
                // The chip's rectangle is mapped to the calendar's coordinates, because the image
                // was drawn from the calendar as a whole.
                testing::expectStandsApart(image,
                    QRect(label->mapTo(calendar.get(), QPoint(0, 0)), label->size()),
                    label->text().toStdString());
            }
            // Counting also keeps the loop from passing when it finds no chip at all.
            EXPECT_EQ(chips, 5) << "three type badges, Draft and Private";
        }
    }
}

} // namespace
} // namespace velmora
