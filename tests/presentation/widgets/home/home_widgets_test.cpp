/*
 * Builds the home screen's cards, week strip, coming-up row, recent plays and welcome banner with
 * sample data, then reads back their texts, geometry, pixels and callbacks. Most dates come from
 * dayAt() and are seen from kNow, so the expected wording is fixed. Animations are driven by the
 * fixture's virtual scheduler: a test advances it by some milliseconds and can read a value
 * halfway through its easing. Tests that read geometry or pixels usually size and show the widget
 * and process events first, so that its layout has run. Theme, text scale and language are shared
 * between tests, so a test that changes one puts it back.
 */
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/state/state.h"
#include "i18n/app_locale.h"
#include "i18n/locale_settings.h"
#include "presentation/theme/text_scaler.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/common/edge_fade_scroll_hint.h"
#include "presentation/widgets/editor/rail/panel_shadow.h"
#include "presentation/widgets/foundation/cross_fade_host.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/lines_label.h"
#include "presentation/widgets/foundation/plan_source_mark.h"
#include "presentation/widgets/home/coach_home_card.h"
#include "presentation/widgets/home/home_cards.h"
#include "presentation/widgets/home/play_motif_painter.h"
#include "presentation/widgets/home/player_cards.h"
#include "presentation/widgets/home/week_strip.h"
#include "presentation/widgets/home/welcome_content.h"
#include "presentation/widgets/widget_lookup.h"
#include "support/app_language.h"
#include "support/high_contrast_look.h"
#include "support/scoped_time_zone.h"
#include "support/symbol_texts.h"

#include <QApplication>
#include <QDateTime>
#include <QGraphicsOpacityEffect>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace velmora {

namespace {

// The day and time are read in the local zone, so dayAt(4, 21, 30) is 21:30 on the wall clock
// wherever the tests run. Only days of March 2026 can be made this way; 2 March is the Monday and
// 8 March the Sunday of the week most tests use.
DateTime dayAt(int day, int hour, int minute = 0)
{
    return DateTime::fromMillisecondsSinceEpoch(
        QDateTime(QDate(2026, 3, day), QTime(hour, minute)).toMSecsSinceEpoch());
}

// Wednesday, 4 March 2026.
const DateTime kNow = dayAt(4, 12);

// The id is built from the name before the name is moved into the session; the other way round it
// would be built from a moved-from string. Sessions with the same name share an id, so the helpers
// that name each session "t" or "p" suit only tests that do not tell sessions apart by id.
ScheduledSession session(
    QString name, DateTime start, int64_t items, PlanSource source, bool draft = false)
{
    ScheduledSession s;
    s.id = QStringLiteral("s-") + name;
    s.name = std::move(name);
    s.start = start;
    s.itemCount = items;
    s.source = source;
    s.isDraft = draft;
    return s;
}

// The members' order matters. The scheduler comes before the scope that makes it current, and both
// outlive the container and the window, which are destroyed first. Widgets a test puts on the
// stack with the window as parent are gone before the window is; those made with new and left
// there are deleted with it.
class HomeWidgetsTest : public ::testing::Test {
protected:
    VirtualScheduler scheduler;
    ScopedCurrentScheduler scope { scheduler };
    state::ProviderContainer container;
    QWidget window;

    void SetUp() override
    {
        window.resize(720, 800);
        window.show();
    }
    // Runs while the scheduler, container and window still exist, so a microtask left by a test
    // can still reach them.
    void TearDown() override { drainMicrotasks(); }
    // Finds a button by its object name at any depth below the given widget, and returns null when
    // there is none.
    static QPushButton* button(QWidget* in, const QString& key)
    {
        return in->findChild<QPushButton*>(key);
    }
};

TEST_F(HomeWidgetsTest, TheHeroCardTellsEachFocus)
{
    // Half past nine in the evening of kNow's own day, which is what makes the eyebrow say
    // "TONIGHT" and not name another day.
    const ScheduledSession soon
        = session(QStringLiteral("Pressing"), dayAt(4, 21, 30), 3, PlanSource::team);
    const struct {
        const char* name;
        CoachHomeFocus focus;
        const char* eyebrow;
        const char* title;
        const char* button;
    } cases[] = {
        { "session soon", coach::FocusSessionSoon { soon }, "TONIGHT · 21:30", "Pressing", "Open" },
        { "drafts", coach::FocusDraftsToPublish { 2, 5 }, "READY WHEN YOU ARE",
            "2 sessions are ready", "Review and publish" },
        { "empty session", coach::FocusEmptySession { soon }, "ON THE BOARD", "Pressing",
            "Add plays" },
        { "no members", coach::FocusTeamNoMembers {}, "YOUR SQUAD", "Nobody has joined yet",
            "Invite players" },
        { "first play", coach::FocusFirstPlay {}, "", "Draw your first play", "New play" },
        { "plan next", coach::FocusPlanNextSession { 3, std::nullopt }, "NOTHING ON THE BOARD",
            "Plan your next session", "New session" },
    };
    // The cards get no actions here, which decides the first play's button: it reads "New play",
    // while a card with a startGuide action reads "Start", as the layout test below checks.
    for (const auto& c : cases) {
        CoachHomeCard card(c.focus, nullptr, kNow, {}, {}, &window);
        EXPECT_EQ(card.eyebrowText(), QString::fromUtf8(c.eyebrow)) << c.name;
        EXPECT_EQ(card.titleText(), QString::fromUtf8(c.title)) << c.name;
        EXPECT_EQ(card.buttonText(), QString::fromUtf8(c.button)) << c.name;
    }
    // Who gets the sessions are the players: a coach and one player make one player.
    const struct {
        std::optional<int64_t> players;
        const char* drafts;
        const char* planNext;
    } squads[] = {
        { 1, "Drafted and waiting. Your player will have it the moment you publish.",
            "Pick a day, drop in the plays, and your player gets it when you publish." },
        { 3, "Drafted and waiting. Your 3 players will have them the moment you publish.",
            "Pick a day, drop in the plays, and your 3 players get it when you publish." },
        { 0, "Drafted and waiting. Your players will have them the moment you publish.", nullptr },
    };
    // The count changes the sentence and not just a number in it: 1 gives "Your player will have
    // it", 3 gives "Your 3 players will have them", and 0 drops the number for a plain "Your
    // players". The last row has no text for planning, so only its drafts card is compared.
    for (const auto& squad : squads) {
        CoachHomeCard drafts(
            coach::FocusDraftsToPublish { 1, 2, squad.players }, nullptr, kNow, {}, {}, &window);
        EXPECT_EQ(drafts.bodyText(), QString::fromUtf8(squad.drafts));
        CoachHomeCard next(
            coach::FocusPlanNextSession { 3, 2, squad.players }, nullptr, kNow, {}, {}, &window);
        if (squad.planNext) {
            EXPECT_EQ(next.bodyText(), QString::fromUtf8(squad.planNext));
        }
    }

    // A session name too long for two lines: the title and the greeting's line keep two whole
    // lines, the second cut with an ellipsis; what is read stays the whole name.
    QString name;
    for (int i = 0; i < 12; ++i)
        name += QStringLiteral("Defensive pressing drills ");
    // Twelve times 26 characters, less the trailing space, make a name of 311 characters, far more
    // than two lines hold at the width of 420 used below.
    const ScheduledSession longOne = session(name.trimmed(), dayAt(6, 18), 3, PlanSource::team);
    CoachHomeCard card(coach::FocusEmptySession { longOne }, nullptr, kNow, {}, {}, &window);
    CoachGreeting greeting(
        QStringLiteral("Sam"), coach::FocusSessionSoon { longOne }, kNow, &window);
    // Both hosts are searched for both keys, though the card has only the title and the greeting
    // only the line; the key a host lacks is skipped. A label missing from both would be skipped
    // as well, so the two lookups after the loop make sure that each label was really there to be
    // measured.
    for (QWidget* host : { static_cast<QWidget*>(&card), static_cast<QWidget*>(&greeting) }) {
        host->resize(420, host->sizeHint().height());
        host->show();
        // The lines are broken for the label's width, so the resize has to reach the labels before
        // shownLines() is read.
        QApplication::processEvents();
        for (const char* key : { "coach-home-title", "coach-greeting-line" }) {
            auto* lines = host->findChild<LinesLabel*>(QString::fromLatin1(key));
            if (!lines)
                continue;
            EXPECT_EQ(lines->shownLines().size(), 2) << key;
            EXPECT_TRUE(lines->shownLines().back().endsWith(QChar(0x2026))) << key;
        }
    }
    EXPECT_EQ(card.titleText(), name.trimmed());
    EXPECT_TRUE(greeting.findChild<LinesLabel*>(QStringLiteral("coach-greeting-line")));
    EXPECT_TRUE(card.findChild<LinesLabel*>(QStringLiteral("coach-home-title")));
}

TEST_F(HomeWidgetsTest, TheHeroCardsLayoutAndActions)
{
    // 28 characters share the row with the button, 29 do not.
    for (const int length : { 28, 29 }) {
        const ScheduledSession s
            = session(QString(length, u'x'), dayAt(5, 9), 2, PlanSource::personal);
        CoachHomeCard card(coach::FocusSessionSoon { s }, nullptr, kNow, {}, {}, &window);
        EXPECT_EQ(card.isInline(), length == 28) << length;
        EXPECT_EQ(card.eyebrowText(), QStringLiteral("TOMORROW · 09:00"));
        // A personal session never shows a tally.
        EXPECT_FALSE(card.findChild<QPushButton*>(QStringLiteral("coach_home_see_who")));
    }
    const ScheduledSession team
        = session(QStringLiteral("Team"), dayAt(4, 18), 2, PlanSource::team);
    // Stays empty until the link is clicked, so the comparison with the session's id fails both
    // when nothing is called and when another session is passed.
    std::optional<QString> seen;
    CoachHomeCard::Actions actions;
    actions.seeWho = [&](const ScheduledSession& s) { seen = s.id; };
    // A team session with a tally and a seeWho action, the counterpart of the personal session
    // above. With 0 of 3 done the tally is a sentence of its own and not a count.
    CoachHomeCard tallied(coach::FocusSessionSoon { team, coach::StudyTally { 0, 3 }, 2 }, nullptr,
        kNow, actions, {}, &window);
    EXPECT_EQ(tallied.findChild<QLabel*>(QStringLiteral("coach-home-tally"))->text(),
        QStringLiteral("Nobody has finished it yet"));
    button(&tallied, QStringLiteral("coach_home_see_who"))->click();
    EXPECT_EQ(seen, team.id);

    // The guided first play: "Start", and the link only with a skip action.
    int started = 0;
    // The same actions are used for two cards in turn. The first card is built and checked while
    // skipGuide is still unset; setting it afterwards is the only difference for the second card,
    // so the link's appearance can be traced to that action alone.
    CoachHomeCard::Actions guided;
    guided.startGuide = [&] { ++started; };
    CoachHomeCard noSkip(coach::FocusFirstPlay {}, nullptr, kNow, guided, {}, &window);
    EXPECT_EQ(noSkip.buttonText(), QStringLiteral("Start"));
    EXPECT_FALSE(noSkip.findChild<QPushButton*>(QStringLiteral("i-know-this-link")));
    button(&noSkip, QStringLiteral("coach-home-cta"))->click();
    EXPECT_EQ(started, 1);
    guided.skipGuide = [] {};
    CoachHomeCard withSkip(coach::FocusFirstPlay {}, nullptr, kNow, guided, {}, &window);
    // Asserted and not just expected, because the next statement reads the text through the same
    // lookup and would dereference null if the link were missing.
    ASSERT_TRUE(withSkip.findChild<QPushButton*>(QStringLiteral("i-know-this-link")));
    EXPECT_EQ(withSkip.findChild<QPushButton*>(QStringLiteral("i-know-this-link"))->text(),
        QStringLiteral("I know this already"));

    // Loading: a placeholder 332 high, never the week strip.
    auto* strip = new WeekStrip(PlannerWeek::containing(kNow), {}, kNow, std::nullopt, {}, &window);
    // The card is handed a real strip and still reports none while loading. The strip is made with
    // new under the window, so a parent deletes it whether or not a card takes it in.
    CoachHomeCard loading(coach::FocusLoading {}, strip, kNow, {}, {}, &window);
    EXPECT_EQ(loading.height(), CoachHomeCard::kLoadingHeight);
    EXPECT_EQ(loading.weekStrip(), nullptr);
    // At nine o'clock the greeting is "Morning". The headline needs only the name and the hour and
    // is there at once, whereas the line below depends on the focus and stays empty until that has
    // loaded.
    CoachGreeting greeting(QStringLiteral("Sam"), coach::FocusLoading {}, dayAt(4, 9), &window);
    EXPECT_EQ(greeting.headlineText(), QStringLiteral("Morning, Sam."));
    EXPECT_EQ(greeting.lineText(), QString());
}

// The cards' calls to act are filled buttons and their links text buttons.
TEST_F(HomeWidgetsTest, TheCardsButtonsAreOfTheirKinds)
{
    ClaimPlaybookCard claim({}, {}, &window);
    TeamInvitationCard invitation(
        false, [] {}, &window);
    // Both guide actions are set so that the card shows its button and its link together, one of
    // each kind to compare.
    CoachHomeCard::Actions guided;
    guided.startGuide = [] {};
    guided.skipGuide = [] {};
    CoachHomeCard first(coach::FocusFirstPlay {}, nullptr, kNow, guided, {}, &window);
    CoachHomeCard::Actions seeing;
    seeing.seeWho = [](const ScheduledSession&) {};
    const ScheduledSession team
        = session(QStringLiteral("Team"), dayAt(4, 18), 2, PlanSource::team);
    // The link to who has studied needs all three: a team session, a tally and the seeWho action.
    CoachHomeCard soon(coach::FocusSessionSoon { team, coach::StudyTally { 0, 3 }, 2 }, nullptr,
        kNow, seeing, {}, &window);
    PlayerNowCard learning(container,
        player::FocusLearn { QStringLiteral("watch_animations"), 1, 4 }, {}, kNow, &window);
    const struct {
        QWidget* card;
        const char* key;
        const char* kind;
    } cases[] = {
        { &claim, "claim_playbook_not_now", "text" },
        { &claim, "claim_playbook_keep", "filled" },
        { &invitation, "ask-my-coach", "filled" },
        { &first, "coach-home-cta", "filled" },
        { &first, "i-know-this-link", "text" },
        { &soon, "coach_home_see_who", "text" },
        { &learning, "now-cta", "filled" },
    };
    for (const auto& c : cases) {
        QPushButton* found = button(c.card, QString::fromLatin1(c.key));
        // A failed assertion leaves the test, so the property below is not read through a null
        // pointer.
        ASSERT_NE(found, nullptr) << c.key;
        EXPECT_EQ(found->property("buttonKind").toString(), QString::fromLatin1(c.kind)) << c.key;
    }
}

TEST_F(HomeWidgetsTest, TheWeekStripCountsAndSelects)
{
    const PlannerWeek week = PlannerWeek::containing(kNow);
    const auto team
        = [](int day) { return session(QStringLiteral("t"), dayAt(day, 18), 1, PlanSource::team); };
    const auto mine = [](int day) {
        return session(QStringLiteral("p"), dayAt(day, 18), 1, PlanSource::personal);
    };
    // The sessions are counted by source and a source without any is left out of the line: one
    // personal session gives "1 private" alone, while two team sessions and one personal one name
    // the squad first. The input's order does not matter, as the personal session in the last row
    // stands between the team ones.
    const struct {
        std::vector<ScheduledSession> sessions;
        const char* line;
    } cases[] = {
        { {}, "Nothing on the board this week" },
        { { mine(3) }, "1 private, this week" },
        { { team(2), mine(3), team(5) }, "2 for the squad · 1 private, this week" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(WeekStrip::countLine(c.sessions), QString::fromUtf8(c.line));
    // The key holds the date as decimal digits, 2026 * 10000 + 3 * 100 + 5 = 20260305. The time of
    // day plays no part, so a minute before midnight still belongs to the 5th.
    EXPECT_EQ(WeekStrip::dayKey(dayAt(5, 23, 59)), 20260305);

    std::optional<DateTime> picked;
    std::optional<DateTime> planned;
    WeekStrip strip(week, { team(6), mine(6) }, kNow, dayAt(6, 0),
        { .selectDay = [&](const DateTime& d) { picked = d; },
            .openPlanner = {},
            .newSessionOn = [&](const DateTime& d) { planned = d; } },
        &window);
    // Asserted because chips are taken by position below; the first is Monday's.
    ASSERT_EQ(strip.chips().size(), 7u);
    EXPECT_EQ(strip.footerText(), QStringLiteral("New session on Friday"));
    strip.resize(640, strip.sizeHint().height());
    // Tapping Monday reports Monday at midnight.
    QWidget* monday = strip.chips().front();
    const QPointF centre = QRectF(monday->rect()).center();
    // The buttons argument is the state after the event: the left button is down after the press
    // and no button is down after the release. Press and release go straight to the chip, since
    // sendEvent does no hit testing of its own.
    QMouseEvent press(QEvent::MouseButtonPress, centre, monday->mapToGlobal(centre), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, monday->mapToGlobal(centre),
        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(monday, &press);
    QApplication::sendEvent(monday, &release);
    EXPECT_EQ(picked, week.start);

    // The month in place of the days: its label and link, no chips, no count line.
    auto* monthSection = new QWidget;
    WeekStrip::Actions toggling;
    toggling.toggleMonth = [] {};
    WeekStrip withMonth(week, { team(2) }, kNow, std::nullopt, toggling, &window, monthSection);
    EXPECT_EQ(withMonth.findChild<QLabel*>(QStringLiteral("week-label"))->text(),
        QStringLiteral("CALENDAR"));
    // The button names the view it leads to, so with the month showing it offers the week.
    EXPECT_EQ(button(&withMonth, QStringLiteral("week-calendar"))->text(), QStringLiteral("Week"));
    EXPECT_TRUE(withMonth.chips().empty());
    EXPECT_EQ(withMonth.footerText(), QString());
    // The section was created without a parent. The strip has to adopt it, as that is what places
    // it in the strip and has it deleted along with it.
    EXPECT_EQ(monthSection->parentWidget(), &withMonth);

    // Friday's two sources give two marks, the team's first; two sessions of one source, one.
    WeekStrip resting(
        week, { mine(6), team(6), team(6), mine(3), mine(3) }, kNow, std::nullopt, {}, &window);
    resting.resize(640, resting.sizeHint().height());
    // Shown and laid out before the chips are rendered, because the picture's size and the
    // position of the marks come from the chips' final geometry.
    resting.show();
    QApplication::processEvents();
    // Reads the marks back from a chip's pixels. It walks along one row, starts a run wherever the
    // colour leaves the ground and returns one colour for each run, from left to right. Two marks
    // without a ground pixel between them would count as one.
    const auto markColours = [](QWidget* chip) {
        QImage image(chip->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        chip->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        // Marks 5 px high from y = 50, each a run of the row through their middle.
        std::vector<QColor> runs;
        // Row 58 lies below the marks, which end at row 54, so this is the chip's own fill and not
        // a mark's colour.
        const QColor ground = image.pixelColor(image.width() / 2, 58);
        bool inside = false;
        // Clear of the chip's rounded edges, which blend into the window there.
        for (int x = 12; x < image.width() - 12; ++x) {
            const QColor c = image.pixelColor(x, 52);
            const bool mark = c != ground;
            // The colour is taken two pixels into the run and not at its first pixel, where the
            // mark's edge may be blended with the ground.
            if (mark && !inside)
                runs.push_back(image.pixelColor(x + 2, 52));
            inside = mark;
        }
        return runs;
    };
    // Positions follow from the dates: Friday the 6th is chip 6 - 2 = 4. A personal session comes
    // first in the input, so the team's mark in front shows that marks are ordered by source and
    // not by input, and the two team sessions share one.
    const std::vector<QColor> friday = markColours(resting.chips()[4]);
    ASSERT_EQ(friday.size(), 2u);
    EXPECT_EQ(friday[0].rgb(), PlanSourceMark::colorFor(PlanSource::team, {}, 1.0).rgb());
    EXPECT_EQ(friday[1].rgb(), PlanSourceMark::colorFor(PlanSource::personal, {}, 1.0).rgb());
    // Tuesday the 3rd is chip 1 and has two personal sessions, but one mark. Monday, chip 0, has
    // no session, so its row is plain ground from end to end.
    const std::vector<QColor> tuesday = markColours(resting.chips()[1]);
    ASSERT_EQ(tuesday.size(), 1u);
    EXPECT_EQ(tuesday[0].rgb(), PlanSourceMark::colorFor(PlanSource::personal, {}, 1.0).rgb());
    EXPECT_TRUE(markColours(resting.chips()[0]).empty());

    // Monday, Wednesday and Friday at 10:00, seen on Wednesday at noon: Friday comes next.
    const auto morning = [](int day) {
        return session(QStringLiteral("m"), dayAt(day, 10), 1, PlanSource::personal);
    };
    const std::vector<ScheduledSession> days { morning(2), morning(4), morning(6) };
    EXPECT_EQ(ComingUpRow::focusIndex(days, kNow, std::nullopt), 2);
    // A selected day with a session wins over the time: Monday's session is already past at kNow
    // and still gets the focus.
    EXPECT_EQ(ComingUpRow::focusIndex(days, kNow, dayAt(2, 0)), 0);
    // Tuesday has no session, so the focus falls back to what comes next from now, Friday at 2. It
    // is not the first session after the selected day, which would be Wednesday's at 1.
    EXPECT_EQ(ComingUpRow::focusIndex(days, kNow, dayAt(3, 0)), 2);
    // Seen from Sunday all three sessions are over and none is left to come, so the row falls back
    // to its first card.
    EXPECT_EQ(ComingUpRow::focusIndex(days, dayAt(8, 0), std::nullopt), 0);
    ComingUpRow row({ session(QStringLiteral("d"), dayAt(5, 18), 2, PlanSource::team, true) }, kNow,
        std::nullopt, {}, &window);
    EXPECT_EQ(row.labelText(), QStringLiteral("COMING UP"));
    EXPECT_TRUE(row.findChild<QLabel*>(QStringLiteral("coming-up-draft")));
    ComingUpRow none({}, kNow, std::nullopt, {}, &window);
    // Without sessions the row takes up no height at all, so it leaves no gap in the page.
    EXPECT_EQ(none.height(), 0);
}

// Larger desktop text makes the row of cards taller and keeps two title lines of room, up to
// the routed screens' limit of twice the design.
TEST_F(HomeWidgetsTest, ComingUpCardsGrowWithTheDesktopsText)
{
    QWidget routed(&window);
    // The limit applies to widgets under this one, which is why both the measurements and the rows
    // below use it and not the window.
    TextScaler::limitUnder(&routed, 2.0);
    // The row's height scales directly: 112 * 1.5 = 168 and 112 * 2 = 224, and 2.5 is cut to 2 and
    // gives 224 again. The title box is not a plain multiple of its first value: 1.5 gives 55 and
    // not 54, 2 gives 73 and not 72. Changing the scaling to start from the rounded 36 would break
    // these rows.
    struct Case {
        double desktop;
        int row;
        int titleBox;
    };
    for (const Case& c : { Case { 1.0, 112, 36 }, Case { 1.5, 168, 55 }, Case { 2.0, 224, 73 },
             Case { 2.5, 224, 73 } }) {
        TextScaler::setOverride(c.desktop);
        EXPECT_EQ(ComingUpRow::rowHeightOf(&routed), c.row) << c.desktop;
        EXPECT_EQ(ComingUpRow::titleBoxOf(&routed), c.titleBox) << c.desktop;
        // Built after the override is set, so that it is measured at this text size, and deleted
        // at the end of the pass, so that no row of an earlier size stays under the parent.
        auto* row = new ComingUpRow(
            { session(QStringLiteral("A long session name that needs its second line"),
                dayAt(5, 18), 2, PlanSource::team) },
            kNow, std::nullopt, {}, &routed);
        auto* scroll = row->findChild<QScrollArea*>();
        ASSERT_TRUE(scroll);
        EXPECT_EQ(scroll->height(), c.row) << c.desktop;
        auto* name = row->findChild<QLabel*>(QStringLiteral("coming-up-name"));
        ASSERT_TRUE(name);
        // Measured with the label's own scaled font, so the room for two lines has to grow along
        // with the text.
        EXPECT_GE(name->height(), 2 * QFontMetrics(name->font()).lineSpacing()) << c.desktop;
        // The 14 px type follows the same limit as the row: 21 at 1.5, 28 at 2 and still 28 at
        // 2.5.
        EXPECT_EQ(name->font().pixelSize(), std::lround(14 * std::min(c.desktop, 2.0)));
        delete row;
    }
    // The override is not tied to a widget and would otherwise carry over into the tests that
    // follow.
    TextScaler::setOverride(std::nullopt);
}

// The tab under a selected day: flares onto the callout where the day has a neighbour, none
// left of Monday or right of Sunday, whose callout corner is square there instead.
TEST_F(HomeWidgetsTest, TheDayTabJoinsTheSelectedChipToTheCallout)
{
    // With a flare of 8 px on either side, the body is 60 - 2 * 8 = 44 px wide and covers columns
    // 8 to 51. The pixels probed below are chosen by these numbers.
    const QSize size(60, 11);
    const auto painted = [&](const DayTabPainter& tab) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        tab.paint(painter, QSizeF(size));
        painter.end();
        return image;
    };
    // Pure red above and pure blue below make the gradient easy to read: red has to fall from row
    // 0 to row 10. Neither colour holds any green, which leaves green free to show the ring.
    DayTabPainter flared { .top = Qt::red, .bottom = Qt::blue };
    const QImage both = painted(flared);
    // The body starts 8 px in; the flare fills its corner against the bottom edge.
    EXPECT_EQ(qAlpha(both.pixel(2, 2)), 0);
    EXPECT_EQ(qAlpha(both.pixel(30, 1)), 255);
    EXPECT_GT(qAlpha(both.pixel(6, 10)), 0);
    EXPECT_EQ(qAlpha(both.pixel(1, 9)), 0);
    EXPECT_GT(both.pixelColor(30, 0).red(), both.pixelColor(30, 10).red()) << "accent to surface";
    DayTabPainter monday = flared;
    // Without the flare the body reaches the edge, so the pixel at (2, 2), clear in the flared
    // picture, is now filled. Sunday's is the mirror case at column 57.
    monday.leftFlare = false;
    EXPECT_EQ(qAlpha(painted(monday).pixel(2, 2)), 255);
    DayTabPainter sunday = flared;
    sunday.rightFlare = false;
    EXPECT_EQ(qAlpha(painted(sunday).pixel(57, 2)), 255);
    EXPECT_EQ(qAlpha(both.pixel(57, 2)), 0);
    // Today's ring goes on down both sides.
    DayTabPainter today = flared;
    today.ring = Qt::green;
    const QImage ringed = painted(today);
    // Columns 9 and 51 lie just inside the body's two sides, where the ring's line runs. The same
    // column without a ring has next to no green, so the value here comes from the ring and not
    // from the gradient.
    EXPECT_GT(ringed.pixelColor(9, 1).green(), 200);
    EXPECT_GT(ringed.pixelColor(51, 1).green(), 200);
    EXPECT_LT(both.pixelColor(9, 1).green(), 50);

    const PlannerWeek week = PlannerWeek::containing(kNow);
    // Monday and Sunday each lack the flare on their outer side. Wednesday is kNow's day and the
    // only one with a ring, so a ring on any other selected day would fail here.
    const struct {
        const char* name;
        int day;
        bool leftFlare;
        bool rightFlare;
        bool ring;
    } cases[] = {
        { "Monday", 2, false, true, false },
        { "Wednesday (today)", 4, true, true, true },
        { "Sunday", 8, true, false, false },
    };
    for (const auto& c : cases) {
        WeekStrip strip(week, {}, kNow, dayAt(c.day, 0), {}, &window);
        strip.resize(700, strip.sizeHint().height());
        strip.show();
        QApplication::processEvents();
        ASSERT_TRUE(strip.tabPainter()) << c.name;
        EXPECT_EQ(strip.tabPainter()->leftFlare, c.leftFlare) << c.name;
        EXPECT_EQ(strip.tabPainter()->rightFlare, c.rightFlare) << c.name;
        EXPECT_EQ(strip.tabPainter()->ring.has_value(), c.ring) << c.name;
        // The week starts on the 2nd, so a day's chip is its number less two: 2 gives chip 0, 4
        // gives chip 2 and 8 gives chip 6.
        const QRect chip = strip.chips()[size_t(c.day - 2)]->geometry();
        const QRect tab = strip.dayTab()->geometry();
        // The tab is as wide as its chip plus 8 px for each flare it has. On a side without one it
        // ends flush with the chip, so nothing sticks out past the strip's first or last day.
        EXPECT_EQ(tab.left(), chip.left() - (c.leftFlare ? 8 : 0)) << c.name;
        EXPECT_EQ(tab.right(), chip.right() + (c.rightFlare ? 8 : 0)) << c.name;
        // The callout's position is mapped into the strip's coordinates, because it need not be a
        // direct child of the strip as the chips and the tab are compared here.
        const QRect callout(strip.callout()->mapTo(&strip, QPoint(0, 0)), strip.callout()->size());
        // QRect's bottom() is the last row inside the rectangle, so equality means that the tab
        // overlaps the callout by one row. If they merely met, bottom() would be one less than the
        // callout's top.
        EXPECT_EQ(tab.bottom(), callout.top()) << c.name;

        QImage image(strip.size(), QImage::Format_ARGB32_Premultiplied);
        // Magenta stands for "nothing painted here". A rounded corner leaves the point 2 px in
        // from it uncovered and still magenta, while a square corner covers it.
        image.fill(Qt::magenta);
        strip.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        const QColor magenta(Qt::magenta);
        EXPECT_EQ(image.pixelColor(callout.topLeft() + QPoint(2, 2)) != magenta, c.day == 2)
            << c.name << ": the top-left corner is square only under Monday";
        EXPECT_EQ(image.pixelColor(callout.topRight() + QPoint(-2, 2)) != magenta, c.day == 8)
            << c.name << ": the top-right corner is square only under Sunday";
        // The tab's body runs down from the chip in the accent.
        EXPECT_NE(image.pixelColor(tab.center().x(), tab.top() + 3), magenta) << c.name;
    }
}

// In a zone whose clocks jump from midnight to 01:00 on a Wednesday, the days after it begin
// less than a whole number of days after Monday: a selected Thursday or Sunday still gets its own
// tab, under its own chip.
TEST_F(HomeWidgetsTest, ADayAfterAClockChangeKeepsItsTabUnderItsChip)
{
    // Three hours ahead of UTC, four from 25 March 2026 00:00 (a POSIX zone: no zone database).
    const testing::ScopedTimeZone zone("AAA-3BBB,J84/0,J300/0");
    // Uses startOfDay() and not a time of 00:00 as dayAt() does, because on the 25th that time
    // does not exist in this zone. kNow was also worked out before the zone was switched, so the
    // test makes its own present.
    const auto local = [](int day) {
        return DateTime::fromMillisecondsSinceEpoch(
            QDate(2026, 3, day).startOfDay().toMSecsSinceEpoch());
    };
    // January and February have 59 days, so J84 in the zone's rule is 84 - 59 = 25 March. The
    // check stops the test if the zone did not take effect, as the cases below would then prove
    // nothing.
    ASSERT_EQ(QDate(2026, 3, 25).startOfDay().time(), QTime(1, 0)) << "the zone skips midnight";
    const DateTime now = local(26).addMicroseconds(int64_t(12) * 3600 * 1000000);
    const PlannerWeek week = PlannerWeek::containing(now);
    ASSERT_EQ(week.start, local(23));
    // Thursday the 26th begins 3 * 24 - 1 = 71 hours after Monday. Dividing by 24 and dropping the
    // rest gives 2, Wednesday's chip, where 3 is right. Sunday begins after 143 hours and would
    // land on 5, Saturday's chip, with a right flare it must not have. Days have to be counted by
    // the calendar and not by elapsed hours.
    const struct {
        int day;
        int chip;
        bool rightFlare;
    } cases[] = {
        { 24, 1, true }, // before the change
        { 25, 2, true }, // the day that begins at 01:00
        { 26, 3, true },
        { 29, 6, false },
    };
    for (const auto& c : cases) {
        WeekStrip strip(week, {}, now, local(c.day), {}, &window);
        strip.resize(700, strip.sizeHint().height());
        strip.show();
        QApplication::processEvents();
        ASSERT_TRUE(strip.tabPainter()) << c.day;
        EXPECT_EQ(strip.tabPainter()->rightFlare, c.rightFlare) << c.day;
        const QRect chip = strip.chips()[size_t(c.chip)]->geometry();
        // None of these days is Monday, so each tab has a left flare and starts 8 px before its
        // chip.
        EXPECT_EQ(strip.dayTab()->geometry().left(), chip.left() - 8) << c.day;
    }
}

// A new selection eases over 200 ms: the chip into the accent, the count line out over the
// first half and the callout in over the second while the height follows, the tab fading in.
// Another day keeps the callout and cross-fades its text; clearing fades back to the count line
// while the callout still names the day, and the tab out. Reduced motion does it all at once.
TEST_F(HomeWidgetsTest, TheWeekStripAnimatesTheSelection)
{
    using namespace std::chrono_literals;
    const PlannerWeek week = PlannerWeek::containing(kNow);
    WeekStrip strip(week, {}, kNow, std::nullopt, {}, &window);
    strip.resize(700, strip.sizeHint().height());
    strip.show();
    QApplication::processEvents();
    // The slot below the days that holds either the count line or the callout and fades from one
    // to the other. Its height with the count line is kept, to be compared with the callout's and
    // to check at the end that it comes back.
    CrossFadeHost* slot = strip.calloutSlot();
    ASSERT_TRUE(slot);
    const int countHeight = slot->height();
    EXPECT_FALSE(strip.dayTab());
    EXPECT_EQ(strip.footerText(), QStringLiteral("Nothing on the board this week"));

    strip.setSelectedDay(dayAt(6, 0));
    // The selection is only a target at first. No virtual time has passed, so the chip still has
    // its old look.
    EXPECT_EQ(strip.chipSelection(4), 0.0);
    // A quarter of the way through the 200 ms, inside the first half: the count line is on its way
    // out and the callout has not begun to appear.
    scheduler.advance(50ms);
    EXPECT_GT(strip.chipSelection(4), 0.0);
    EXPECT_LT(strip.chipSelection(4), 1.0);
    EXPECT_TRUE(slot->isFading());
    EXPECT_GT(slot->outgoingOpacity(), 0.0) << "the count line fades out first";
    EXPECT_EQ(slot->incomingOpacity(), 0.0);
    EXPECT_GT(strip.tabOpacity(), 0.0);
    EXPECT_LT(strip.tabOpacity(), 1.0);
    // Now at 150 ms, in the second half: the count line is gone and the callout is coming in. The
    // two are not seen together at any point checked here.
    scheduler.advance(100ms);
    EXPECT_EQ(slot->outgoingOpacity(), 0.0);
    EXPECT_GT(slot->incomingOpacity(), 0.0) << "then the callout fades in";
    // Brings the total to 210 ms, a little past the end, so that the final values are reached. The
    // events processed next let the layout settle before the slot's height is read.
    scheduler.advance(60ms);
    QApplication::processEvents();
    EXPECT_FALSE(slot->isFading());
    EXPECT_EQ(strip.chipSelection(4), 1.0);
    EXPECT_EQ(strip.tabOpacity(), 1.0);
    EXPECT_EQ(strip.footerText(), QStringLiteral("New session on Friday"));
    const int calloutHeight = slot->height();
    EXPECT_GT(calloutHeight, countHeight) << "the slot grows to the callout";

    // Monday: the same callout with a new text, the tab under Monday at once, fading in anew.
    QWidget* callout = strip.callout();
    // Nine o'clock and not midnight: any time on a day selects that day. The value is kept as
    // given, so rememberedDay() further down returns nine o'clock too.
    strip.setSelectedDay(dayAt(2, 9));
    EXPECT_EQ(strip.callout(), callout);
    // The outer slot rests, since callout follows callout. The fade happens one level down, in the
    // callout's own CrossFadeHost, which is looked up below.
    EXPECT_FALSE(slot->isFading());
    ASSERT_TRUE(strip.tabPainter());
    EXPECT_FALSE(strip.tabPainter()->leftFlare);
    // The tab does not slide from Friday to Monday. It already has Monday's shape and begins again
    // from clear.
    EXPECT_EQ(strip.tabOpacity(), 0.0);
    auto* text = findWidget<CrossFadeHost>(callout);
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->isFading());
    scheduler.advance(100ms);
    EXPECT_GT(strip.chipSelection(4), 0.0);
    EXPECT_LT(strip.chipSelection(4), 1.0) << "Friday eases out";
    EXPECT_GT(strip.chipSelection(0), 0.0);
    scheduler.advance(110ms);
    EXPECT_EQ(strip.chipSelection(4), 0.0);
    EXPECT_EQ(strip.footerText(), QStringLiteral("New session on Monday"));

    // Cleared: the callout's picture (still Monday) fades out, the height shrinks, the tab fades.
    strip.setSelectedDay(std::nullopt);
    // The selection is gone, but the day is remembered, because the callout that is fading out
    // still has to name it.
    EXPECT_EQ(strip.rememberedDay(), dayAt(2, 9));
    EXPECT_TRUE(slot->isFading());
    ASSERT_TRUE(slot->outgoing());
    scheduler.advance(100ms);
    EXPECT_LT(slot->height(), calloutHeight);
    EXPECT_GT(slot->height(), countHeight);
    // The tab has to live on until its fade is over. Only after the remaining time does dayTab()
    // return null.
    ASSERT_TRUE(strip.dayTab());
    EXPECT_GT(strip.tabOpacity(), 0.0);
    EXPECT_LT(strip.tabOpacity(), 1.0);
    scheduler.advance(110ms);
    QApplication::processEvents();
    EXPECT_FALSE(strip.dayTab());
    EXPECT_EQ(slot->height(), countHeight);
    EXPECT_EQ(strip.footerText(), QStringLiteral("Nothing on the board this week"));

    // The theme host is shared, so the theme in use is kept and put back below. The results are
    // first gathered in plain booleans, so the old theme is back before any of them is reported.
    const AppTheme previous = ThemeHost::instance().current();
    AppTheme reduced = previous;
    reduced.motion = MotionScale { true };
    ThemeHost::instance().setTheme(reduced, false);
    strip.setSelectedDay(dayAt(8, 0));
    // The scheduler is not advanced between the selection and this line, so these final values
    // must have been set directly in setSelectedDay().
    const bool immediate = strip.chipSelection(6) == 1.0 && strip.tabOpacity() == 1.0
        && !slot->isFading() && strip.footerText() == QStringLiteral("New session on Sunday");
    strip.setSelectedDay(std::nullopt);
    const bool clearedAtOnce
        = strip.chipSelection(6) == 0.0 && !strip.dayTab() && !slot->isFading();
    ThemeHost::instance().setTheme(previous, false);
    EXPECT_TRUE(immediate);
    EXPECT_TRUE(clearedAtOnce);
}

// Monday, Wednesday and Friday at 10:00 seen on Wednesday at noon: the row rests on Friday as
// far as it can scroll; picking Monday scrolls back over 280 ms, and the start fades only while
// cards lie before it.
TEST_F(HomeWidgetsTest, TheComingUpRowScrollsToItsFocus)
{
    const auto morning = [](int day) {
        return session(QStringLiteral("m"), dayAt(day, 10), 1, PlanSource::personal);
    };
    const std::vector<ScheduledSession> days { morning(2), morning(4), morning(6) };
    ComingUpRow first(days, kNow, std::nullopt, {}, &window);
    first.resize(300, first.sizeHint().height());
    first.show();
    QApplication::processEvents();
    // The furthest the row can scroll: three cards, the two gaps between them and 8 px more, less
    // the 300 px that are visible. The third card would start at twice a card and a gap; the
    // smaller of the two is expected, since a row cannot scroll beyond its content.
    const int end = 3 * ComingUpRow::kCardWidth + 2 * ComingUpRow::kGap + 8 - 300;
    EXPECT_EQ(
        first.scrollOffset(), std::min(2 * (ComingUpRow::kCardWidth + ComingUpRow::kGap), end));
    EXPECT_FALSE(first.isScrolling());
    auto* fade = findWidget<EdgeFadeScrollHint>(&first);
    ASSERT_TRUE(fade);
    EXPECT_TRUE(fade->showsStart());
    // The fades take the row's first twentieth and last tenth and switch at once, no easing.
    EXPECT_EQ(fade->startLength(), 15);
    // For a row of 300 px the start fade takes 300 / 20 = 15 and the end fade 300 / 10 = 30. The
    // row rests at its end, so only the start fade is visible.
    EXPECT_EQ(fade->endLength(), 30);
    EXPECT_DOUBLE_EQ(fade->startOpacity(), 1.0);
    EXPECT_DOUBLE_EQ(fade->endOpacity(), 0.0);
    // A real picture of the row and not just the hint's own figures: at full strength the fade
    // must cover the card beneath it at the very edge with the page's colour.
    const QImage shot = first.grab().toImage();
    const int middle = shot.height() / 2;
    EXPECT_EQ(shot.pixelColor(0, middle).rgb(), currentTheme().scaffoldBackground.rgb())
        << "the start edge is all page";

    ComingUpRow monday(days, kNow, dayAt(2, 0), {}, &window);
    // Given before the row is first laid out, so that it opens at the earlier row's offset and
    // moves from there. This is how a row that replaces another can appear to scroll on and not
    // jump.
    monday.scrollFrom(first.scrollOffset());
    monday.resize(300, monday.sizeHint().height());
    monday.show();
    QApplication::processEvents();
    EXPECT_TRUE(monday.isScrolling());
    // Half of the 280 ms, so the offset lies strictly between the old position and Monday's at 0.
    // Another 160 ms make 300 in all, past the end.
    scheduler.advance(std::chrono::milliseconds(140));
    EXPECT_GT(monday.scrollOffset(), 0);
    EXPECT_LT(monday.scrollOffset(), first.scrollOffset());
    scheduler.advance(std::chrono::milliseconds(160));
    EXPECT_FALSE(monday.isScrolling());
    EXPECT_EQ(monday.scrollOffset(), 0);
    EXPECT_FALSE(findWidget<EdgeFadeScrollHint>(&monday)->showsStart());

    // All three fit: nothing to scroll, neither end fades.
    ComingUpRow wide(days, kNow, std::nullopt, {}, &window);
    wide.resize(720, wide.sizeHint().height());
    wide.show();
    QApplication::processEvents();
    EXPECT_EQ(wide.scrollOffset(), 0);
    EXPECT_FALSE(findWidget<EdgeFadeScrollHint>(&wide)->showsStart());
    EXPECT_FALSE(findWidget<EdgeFadeScrollHint>(&wide)->showsEnd());
    // A draft shows "DRAFT" in its top row.
    ComingUpRow draft({ session(QStringLiteral("d"), dayAt(5, 18), 2, PlanSource::team, true) },
        kNow, std::nullopt, {}, &window);
    ASSERT_TRUE(draft.findChild<QLabel*>(QStringLiteral("coming-up-draft")));
    EXPECT_EQ(draft.findChild<QLabel*>(QStringLiteral("coming-up-draft"))->text(),
        QStringLiteral("DRAFT"));
}

// Every date on the strip and the coming-up row in the language's own order and words: the
// chip's spoken date, the selected day over the row, a card's weekday and time, the callout's day.
class WeekStripTest : public HomeWidgetsTest {
protected:
    void switchTo(i18n::AppLocale locale) { testing::switchAppLanguage(locale, scheduler); }
    // The language is shared by the whole program, so English is put back even when a test stops
    // early at an assertion. The base class comes last, so its drain also covers microtasks the
    // switch may have left.
    void TearDown() override
    {
        switchTo(i18n::AppLocale::en);
        HomeWidgetsTest::TearDown();
    }
};

TEST_F(WeekStripTest, DatesFollowTheLanguagesOwnOrder)
{
    // English puts the month before the day and the other languages the day before the month. Full
    // stops differ as well: the German card says "FR" although its date has "Fr.", while French
    // and Portuguese keep the stop on the card. The two forms therefore cannot be cut from each
    // other by one rule.
    const struct {
        i18n::AppLocale locale;
        const char* friday;
        const char* when;
        const char* callout;
    } cases[] = {
        { i18n::AppLocale::en, "Fri, Mar 6", "FRI 18:30", "New session on Friday" },
        { i18n::AppLocale::de, "Fr., 6. März", "FR 18:30", "Neue Einheit am Freitag" },
        { i18n::AppLocale::es, "vie, 6 mar", "VIE 18:30", "Nueva sesión el viernes" },
        { i18n::AppLocale::fr, "ven. 6 mars", "VEN. 18:30", "Nouvelle séance vendredi" },
        { i18n::AppLocale::pt, "sex., 6 de mar.", "SEX. 18:30", "Nova sessão na sexta-feira" },
    };
    const PlannerWeek week = PlannerWeek::containing(kNow);
    const std::vector<ScheduledSession> sessions { session(
        QStringLiteral("t"), dayAt(6, 18, 30), 1, PlanSource::team) };
    for (const auto& c : cases) {
        // The switch comes before the widgets are built and each pass builds new ones, so this
        // covers texts made in a language, not texts changed while shown.
        switchTo(c.locale);
        const std::string language = i18n::languageCode(c.locale).toStdString();
        const QString friday = QString::fromUtf8(c.friday);
        WeekStrip strip(week, sessions, kNow, dayAt(6, 0), {}, &window);
        ASSERT_EQ(strip.chips().size(), 7u);
        EXPECT_EQ(strip.chips()[4]->accessibleName(), friday) << language;
        EXPECT_EQ(strip.footerText(), QString::fromUtf8(c.callout)) << language;
        ComingUpRow row(sessions, kNow, dayAt(6, 0), {}, &window);
        // The heading is the chip's spoken date in capitals, so the two must come from the same
        // format; in German it reads "FR., 6. MÄRZ".
        EXPECT_EQ(row.labelText(), friday.toUpper()) << language;
        auto* when = row.findChild<QLabel*>(QStringLiteral("coming-up-when"));
        ASSERT_TRUE(when);
        EXPECT_EQ(when->text(), QString::fromUtf8(c.when)) << language;
    }
}

// The recent plays scroll by a mouse drag started on a card, which then opens nothing; a short
// press on a card still opens it.
TEST_F(HomeWidgetsTest, TheRecentPlaysRowScrollsByAMouseDrag)
{
    std::vector<StrategyMetadata> plays;
    for (int i = 0; i < 6; ++i) {
        StrategyMetadata::Fields fields;
        fields.id = QStringLiteral("p%1").arg(i);
        fields.name = QStringLiteral("Play %1").arg(i);
        // One hour of age more for each play, so p0 is the newest. The cast matters: an hour is
        // 3,600,000,000 microseconds, more than a 32-bit int can hold, and the product would
        // overflow without it.
        fields.createdAt = kNow.addMicroseconds(-int64_t(i + 1) * 3600 * 1000000);
        plays.push_back(StrategyMetadata(fields));
    }
    QStringList opened;
    RecentStrategiesRow row(
        container, QStringLiteral("Recent"), plays, [&opened](const QString& id) { opened << id; },
        {}, kNow, 220, &window);
    // Narrower than the six cards together, so there is something to scroll.
    row.resize(400, row.sizeHint().height());
    row.show();
    QApplication::processEvents();
    auto* scroll = row.findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    QWidget* card = findWidget<StrategyPreviewCard>(&row);
    ASSERT_TRUE(card);
    // The pointer stands on the screen while the card under it moves with the row.
    const auto send = [](QWidget* to, QEvent::Type type, QPoint global, Qt::MouseButton button,
                          Qt::MouseButtons buttons) {
        QMouseEvent event(type, to->mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
        QApplication::sendEvent(to, &event);
    };
    // Kept in screen coordinates for the whole drag. The card moves under the pointer, so a
    // position in the card's own coordinates would drift with every step and falsify the distance.
    const QPoint at = card->mapToGlobal(card->rect().center());
    send(card, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    for (int step = 1; step <= 4; ++step)
        send(card, QEvent::MouseMove, at - QPoint(50 * step, 0), Qt::NoButton, Qt::LeftButton);
    send(card, QEvent::MouseButtonRelease, at - QPoint(200, 0), Qt::LeftButton, Qt::NoButton);
    // Four steps of 50 px to the left scroll the row by exactly 200: the content follows the
    // pointer one to one, with no distance lost at the start of the drag.
    EXPECT_EQ(scroll->horizontalScrollBar()->value(), 200);
    EXPECT_TRUE(opened.isEmpty()) << "a drag opens nothing";
    // Worked out again, because the card now lies 200 px further left. The press and release at
    // one and the same point are a click, and the list then holds this one entry and none from the
    // drag.
    const QPoint again = card->mapToGlobal(card->rect().center());
    send(card, QEvent::MouseButtonPress, again, Qt::LeftButton, Qt::LeftButton);
    send(card, QEvent::MouseButtonRelease, again, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(opened, QStringList { "p0" });
}

TEST_F(HomeWidgetsTest, PreviewCardsAndBuiltInGroups)
{
    StrategyMetadata::Fields fields;
    fields.id = QStringLiteral("p1");
    fields.name = QStringLiteral("Corner");
    // Just under an hour, so the age is still told in minutes. The 64-bit cast is needed here too,
    // as 59 minutes are 3,540,000,000 microseconds.
    fields.createdAt = kNow.addMicroseconds(-int64_t(59) * 60 * 1000000);
    StrategyPreviewCard plain(container, StrategyMetadata(fields), {}, kNow, &window);
    EXPECT_EQ(plain.ageText(), QStringLiteral("59m ago"));
    EXPECT_FALSE(plain.isHalfField());
    // The half field is read from this flag in the play's metadata. The plain card was built and
    // checked before the flag was set, so the flag is the only difference between the two.
    fields.metadata = JsonMap(Json { { "halfFieldMode", true } });
    StrategyPreviewCard half(container, StrategyMetadata(fields), {}, kNow, &window);
    EXPECT_TRUE(half.isHalfField());
    EXPECT_TRUE(half.findChild<QLabel*>(QStringLiteral("half-field-badge")));

    // Hovered, the card grows to 102 % and is raised: a shadow under it on its row; it lies
    // flat again once the pointer leaves.
    using namespace std::chrono_literals;
    plain.setGeometry(20, 20, plain.width(), 220);
    plain.show();
    EXPECT_EQ(plain.shadow(), nullptr);
    // Hovering is simulated by sending the enter event by hand, so it does not depend on where the
    // real pointer is. The scale then eases and is read once the virtual time has carried it to
    // its end.
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QApplication::sendEvent(&plain, &enter);
    scheduler.advance(160ms);
    EXPECT_TRUE(plain.isHovered());
    EXPECT_DOUBLE_EQ(plain.scale(), 1.02);
    ASSERT_NE(plain.shadow(), nullptr);
    EXPECT_TRUE(plain.shadow()->isVisible());
    EXPECT_FALSE(plain.shadow()->shadows().empty());
    // The shadow is a sibling of the card and not its child, since a child is clipped to its
    // parent and could not be seen around the card's edges. Its geometry therefore has to enclose
    // the card's.
    EXPECT_EQ(plain.shadow()->parentWidget(), &window);
    EXPECT_TRUE(plain.shadow()->geometry().contains(plain.geometry()));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&plain, &leave);
    scheduler.advance(160ms);
    // The shadow is hidden but kept, which is why it can still be asked here, whereas it was null
    // before the first hover.
    EXPECT_FALSE(plain.shadow()->isVisible());

    const auto entry = [](const char* id, DefaultEntryKind kind, bool placeholder = false) {
        DefaultEntry e;
        e.id = QString::fromLatin1(id);
        e.kind = kind;
        e.placeholder = placeholder;
        return e;
    };
    // The first usable entry sets the kind, and the group gathers all usable entries of that kind:
    // a and d. The rule b is of another kind and c is only a placeholder, so d follows a directly
    // although two entries lie between them.
    const auto drills = firstDefaultGroup(
        { entry("a", DefaultEntryKind::drill), entry("b", DefaultEntryKind::rule),
            entry("c", DefaultEntryKind::drill, true), entry("d", DefaultEntryKind::drill) });
    EXPECT_EQ(drills.first, DefaultEntryKind::drill);
    ASSERT_EQ(drills.second.size(), 2u);
    EXPECT_EQ(drills.second[1].id, QStringLiteral("d"));
    // Placeholders do not count even when there is nothing else, so the result has no kind at all.
    EXPECT_EQ(firstDefaultGroup({ entry("x", DefaultEntryKind::play, true) }).first, std::nullopt);
}

TEST_F(HomeWidgetsTest, TheHeroBannerAndItsMotif)
{
    // The steps are taken from the width and include their lower bound: 599 still gives 140, while
    // 600 already gives 160.
    EXPECT_EQ(WelcomeHeroSection::minHeightFor(599), 140);
    EXPECT_EQ(WelcomeHeroSection::minHeightFor(600), 160);
    EXPECT_EQ(WelcomeHeroSection::minHeightFor(900), 180);

    // The texts come in with the banner: from hidden and low to whole and in place.
    WelcomeHeroSection hero(QStringLiteral("Welcome"), QStringLiteral("Two steps"), 160, &window);
    hero.resize(600, 160);
    hero.show();
    QApplication::processEvents();
    auto* title = hero.findChild<QLabel*>(QStringLiteral("welcome-hero-title"));
    ASSERT_TRUE(title);
    // A widget without an opacity effect counts as fully visible, so the check holds whether or
    // not the effect is removed once the animation is over.
    const auto opacity = [](const QWidget* widget) {
        const auto* fade = qobject_cast<const QGraphicsOpacityEffect*>(widget->graphicsEffect());
        return fade ? fade->opacity() : 1.0;
    };
    EXPECT_EQ(opacity(title), 0.0);
    // The title's starting position, kept to measure the slide: after the animation it must be
    // more than 10 px higher.
    const int low = title->y();
    scheduler.advance(std::chrono::milliseconds(600));
    QApplication::processEvents();
    EXPECT_EQ(opacity(title), 1.0);
    EXPECT_EQ(opacity(hero.findChild<QLabel*>(QStringLiteral("welcome-hero-subtitle"))), 1.0);
    EXPECT_LT(title->y(), low - 10) << "slid up into place";

    QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        // The painter lives in a block of its own so that it has ended before pixels are read and
        // before a second painter is opened on the same image. With a width of 0 the motif has no
        // area to fill, and the probed pixel must stay white.
        QPainter painter(&image);
        paintPlayMotif(painter, QSizeF(0, 100), Qt::black);
    }
    EXPECT_EQ(image.pixelColor(146, 86), QColor(Qt::white));
    {
        QPainter painter(&image);
        paintPlayMotif(painter, image.size(), Qt::black);
    }
    // The first player is filled; the line at 14 % runs across the full width.
    EXPECT_LT(image.pixelColor(146, 86).red(), 255);
    // In a picture 100 px high, 14 % is row 14, and column 4 is close to the left edge, so ink
    // here shows that the line starts at the side. Row 50 in the same column stays white, so the
    // ground as a whole is not tinted.
    EXPECT_LT(image.pixelColor(4, 14).red(), 255);
    EXPECT_EQ(image.pixelColor(4, 50), QColor(Qt::white));
}

TEST_F(HomeWidgetsTest, TheNowCardAndTheSetupRail)
{
    PlayerNowCard::Actions skippable;
    skippable.skipTutorials = [] {};
    PlayerNowCard fresh(container, player::FocusLearn { QStringLiteral("explore_strategy"), 0, 4 },
        skippable, kNow, &window);
    EXPECT_EQ(fresh.eyebrowText(), QStringLiteral("Start here"));
    EXPECT_EQ(fresh.titleText(), QStringLiteral("Learn how it works"));
    EXPECT_EQ(fresh.buttonText(), QStringLiteral("Start the tutorial"));
    EXPECT_EQ(fresh.findChild<QPushButton*>(QStringLiteral("i-know-this-link"))->text(),
        QStringLiteral("I know this already"));
    // Two of four steps done turn a first start into a continuation: the eyebrow, the button and
    // the body change with the count, while the kind of focus stays the same.
    PlayerNowCard started(container,
        player::FocusLearn { QStringLiteral("watch_animations"), 2, 4 }, {}, kNow, &window);
    EXPECT_EQ(started.eyebrowText(), QStringLiteral("Pick up where you left off"));
    EXPECT_EQ(started.buttonText(), QStringLiteral("Continue"));
    EXPECT_EQ(started.findChild<QLabel*>(QStringLiteral("now-body"))->text(),
        QStringLiteral("2 of 4 done"));

    TrainingPlan::Fields plan;
    plan.id = QStringLiteral("plan");
    plan.name = QStringLiteral("Match prep");
    PlayerNowCard unscheduled(container,
        player::FocusExercisesDue { TrainingPlan(plan), 1, std::nullopt }, {}, kNow, &window);
    EXPECT_EQ(unscheduled.eyebrowText(), QStringLiteral("From your coach"));
    EXPECT_EQ(unscheduled.titleText(), QStringLiteral("1 exercise due"));
    // The same fields are used again with a date added. The eyebrow then names the weekday of the
    // deadline, the 5th being a Thursday, and no longer the coach. The count goes from 1 to 3 as
    // well, which covers the singular and the plural.
    plan.scheduledAt = dayAt(5, 18);
    PlayerNowCard thursday(container,
        player::FocusExercisesDue { TrainingPlan(plan), 3, std::nullopt }, {}, kNow, &window);
    EXPECT_EQ(thursday.eyebrowText(), QStringLiteral("Before Thursday"));
    EXPECT_EQ(thursday.titleText(), QStringLiteral("3 exercises due"));
    PlayerNowCard loading(container, player::FocusLoading {}, {}, kNow, &window);
    EXPECT_EQ(loading.height(), PlayerNowCard::kLoadingHeight);

    // A play to resume: its name on two lines at most, its subtitle on one; only the body
    // opens the play, a tap beside it (on the eyebrow) does nothing.
    StrategyMetadata::Fields fields;
    fields.id = QStringLiteral("p1");
    fields.name = QStringLiteral("Overload the short side with a late runner from the blind side "
                                 "and a dummy switch in the middle of the field");
    fields.createdAt = kNow;
    int opened = 0;
    PlayerNowCard::Actions opening;
    opening.openPlay = [&opened](const QString&) { ++opened; };
    PlayerNowCard resume(
        container, player::FocusResumePlay { StrategyMetadata(fields) }, opening, kNow, &window);
    resume.resize(360, resume.sizeHint().height());
    resume.show();
    QApplication::processEvents();
    auto* name = resume.findChild<LinesLabel*>(QStringLiteral("now-title"));
    ASSERT_TRUE(name);
    EXPECT_LE(name->shownLines().size(), 2);
    // Only the display is shortened; titleText() still returns the full name.
    EXPECT_EQ(resume.titleText(), fields.name);
    // The events go to the card itself, whatever child lies at that point, so the card has to
    // decide by position whether the body was hit.
    const auto tapAt = [&resume](QPoint at) {
        QMouseEvent press(QEvent::MouseButtonPress, at, resume.mapToGlobal(at), Qt::LeftButton,
            Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, resume.mapToGlobal(at), Qt::LeftButton,
            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&resume, &press);
        QApplication::sendEvent(&resume, &release);
    };
    QWidget* eyebrow = resume.findChild<QWidget*>(QStringLiteral("now-eyebrow"));
    ASSERT_TRUE(eyebrow);
    // geometry() is relative to the widget's parent, so its centre is a valid point on the card
    // only while the eyebrow is a direct child of the card. The same goes for the body area below.
    tapAt(eyebrow->geometry().center());
    EXPECT_EQ(opened, 0);
    QWidget* body = resume.findChild<QWidget*>(QStringLiteral("now-body-area"));
    ASSERT_TRUE(body);
    tapAt(body->geometry().center());
    EXPECT_EQ(opened, 1);

    // The rail is for those who are halfway: exactly one of the two steps done. With both or
    // neither done it has nothing to show and both texts are empty.
    const struct {
        PlayerSetupProgress progress;
        bool shows;
        const char* done;
        const char* todo;
    } rails[] = {
        { { true, false }, true, "Learned", "Add plays" },
        { { false, true }, true, "Added", "Keep learning" },
        { { true, true }, false, "", "" },
        { { false, false }, false, "", "" },
    };
    for (const auto& r : rails) {
        PlayerSetupRail rail(r.progress, {}, &window);
        EXPECT_EQ(PlayerSetupRail::showsFor(r.progress), r.shows);
        EXPECT_EQ(rail.doneText(), QString::fromUtf8(r.done));
        EXPECT_EQ(rail.todoText(), QString::fromUtf8(r.todo));
        // The done step's check is the icon font's.
        const auto* check = findWidget<IconLabel>(&rail);
        // A rail that is not shown has no icon, so a missing label is read as code point 0 and
        // compared with 0. One comparison thus covers both kinds of rows.
        EXPECT_EQ(
            check ? check->codePoint() : char32_t(0), r.shows ? ShellIcons::check : char32_t(0));
        EXPECT_TRUE(test::symbolTextsUnder(rail).isEmpty());
    }
    // Without an action the step to do cannot be pressed.
    PlayerSetupRail idle({ true, false }, {}, &window);
    EXPECT_FALSE(idle.findChild<QPushButton*>(QStringLiteral("rail-todo"))->isEnabled());
}

// The plays of the claim card live on this computer: its icon and title say so.
TEST_F(HomeWidgetsTest, TheClaimCardSpeaksOfThisComputer)
{
    ClaimPlaybookCard card({}, {}, &window);
    const auto* icon = findWidget<IconLabel>(&card);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->codePoint(), ShellIcons::computer);
    const auto* title = card.findChild<QLabel*>(QStringLiteral("claim-title"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), QStringLiteral("These plays exist only on this computer"));
}

// High contrast makes the home cards the theme's cards, outlined in the outline colour; the
// usual themes keep their own hairline.
TEST_F(HomeWidgetsTest, TheCardsAreOutlinedInHighContrastOnly)
{
    for (const bool contrast : { false, true }) {
        SCOPED_TRACE(contrast ? "high contrast" : "normal");
        // Declared before the cards, so they are built under this contrast and are destroyed
        // before it is undone at the end of the pass.
        const ScopedContrast scoped(contrast);
        CoachHomeCard coach(coach::FocusFirstPlay {}, nullptr, kNow, {}, {}, &window);
        PlayerNowCard player(container,
            player::FocusLearn { QStringLiteral("explore_strategy"), 0, 4 }, {}, kNow, &window);
        ClaimPlaybookCard claim({}, {}, &window);
        const std::pair<const char*, QWidget*> cards[]
            = { { "coach", &coach }, { "player", &player }, { "claim", &claim } };
        for (const auto& [name, card] : cards) {
            card->resize(320, 180);
            // Checked in both directions: the outline must be there in high contrast and must be
            // absent otherwise.
            EXPECT_EQ(outlinedAsCard(card), contrast) << name;
        }
    }
}

TEST_F(HomeWidgetsTest, TheSetupRailStaysAndMovesItsColoursInTwoHundredMilliseconds)
{
    using namespace std::chrono_literals;
    // Kept to be restored on the last line, because the test sets a theme of its own twice.
    // Starting from the light theme makes the expected colours independent of the theme an earlier
    // test left in use.
    const AppTheme before = currentTheme();
    AppTheme theme = AppTheme::getLightTheme();
    ASSERT_TRUE(theme.semantic);
    ThemeHost::instance().setTheme(theme, false);
    PlayerSetupRail rail({ true, false }, {}, &window);
    rail.show();
    // The done step in the success colour's container on the page; the muted step to do.
    const ContainerColours done
        = Tones::containerOn(theme.semantic->success, theme.scaffoldBackground);
    const QColor muted
        = Tones::containerOn(theme.scheme.onSurfaceVariant, theme.scaffoldBackground).fill;
    EXPECT_EQ(rail.doneGround(), done.fill);
    EXPECT_EQ(rail.doneInk(), done.ink);
    EXPECT_EQ(rail.todoGround(), muted);

    // An action arrives: the same rail turns the step to do to the accent over 200 ms.
    int taps = 0;
    rail.setProgress({ true, false }, [&] { ++taps; });
    // Still the old colour, since the new one is only a target until time passes. At 100 ms it is
    // neither of the two, and at 210 ms it has arrived.
    EXPECT_EQ(rail.todoGround(), muted);
    scheduler.advance(100ms);
    EXPECT_NE(rail.todoGround(), muted);
    EXPECT_NE(rail.todoGround(), theme.accent());
    scheduler.advance(110ms);
    EXPECT_EQ(rail.todoGround(), theme.accent());
    // The pointer is kept and used again after the next setProgress(), which also checks that the
    // rail changes its button and does not replace it.
    auto* todo = rail.findChild<QPushButton*>(QStringLiteral("rail-todo"));
    ASSERT_TRUE(todo);
    EXPECT_TRUE(todo->isEnabled());
    todo->click();
    EXPECT_EQ(taps, 1);

    // The other step done: the texts change in place.
    rail.setProgress({ false, true }, {});
    EXPECT_EQ(rail.doneText(), QStringLiteral("Added"));
    EXPECT_EQ(rail.todoText(), QStringLiteral("Keep learning"));
    // Taking the action away disables the step at once, without waiting for the colour to ease.
    EXPECT_FALSE(todo->isEnabled());

    // Under Reduce Motion the colours jump.
    theme.motion = MotionScale { .reduced = true };
    ThemeHost::instance().setTheme(theme, false);
    rail.setProgress({ false, true }, [] {});
    EXPECT_EQ(rail.todoGround(), theme.accent());
    ThemeHost::instance().setTheme(before, false);
}

} // namespace

} // namespace velmora
