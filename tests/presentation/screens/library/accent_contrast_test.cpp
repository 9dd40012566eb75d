/*
 * Draws the widgets that use the accent colour into images and measures, theme by theme, the
 * contrast between each text and the ground it stands on. In each pass the theme is set first,
 * then the widgets are built, sized and drawn, and the area of each part is measured in the image
 * of its own widget. Parts whose drawing is not captured this way are checked from their colours.
 * The theme belongs to the shared ThemeHost, so the one found at the start is put back after the
 * loop.
 */
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "data/services/content/content_sheet_service.h"
#include "presentation/screens/library/library_entry_sheet.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/home/coach_home_card.h"
#include "presentation/widgets/home/home_cards.h"
#include "presentation/widgets/home/messages/app_message_banner.h"
#include "presentation/widgets/home/messages/app_message_poll.h"
#include "presentation/widgets/home/player_cards.h"
#include "presentation/widgets/home/week_strip.h"
#include "presentation/widgets/planner/plan_calendar.h"
#include "presentation/widgets/tutorial/card_style.h"
#include "presentation/widgets/tutorial/coach_tutorial_card.h"
#include "presentation/widgets/tutorial/tutorial_display_info.h"
#include "presentation/widgets/tutorial/tutorial_lesson_card.h"
#include "support/drawn_contrast.h"

#include <QApplication>
#include <QDateTime>
#include <QImage>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <map>

namespace velmora::testing {
namespace {

// A moment in March 2026 in local time; march(4, 19, 30) is 19:30 on the 4th. Fixed dates keep the
// cards independent of the day the test runs.
DateTime march(int day, int hour, int minute = 0)
{
    return DateTime::fromMillisecondsSinceEpoch(
        QDateTime(QDate(2026, 3, day), QTime(hour, minute)).toMSecsSinceEpoch());
}

// Every text in the accent, or on it, reads at 4.5:1 on what it is drawn on, in each of the
// sixteen themes: the entry sheet's section titles and both its buttons, the claim card's
// eyebrow and buttons (the message card's are the same), the coming-up card's draft chip on
// either card, the selected day of the calendar and of the week strip, the coach's lesson card,
// the coach's hero card (its eyebrow, its button, "I know this already" and the week strip's
// links), the player's now card and the plan calendar's links.
TEST(AccentContrast, AccentTextsReadOnTheGroundTheyStandOnInEveryTheme)
{
    // Frames and timers run on virtual time for the whole test, so nothing below waits on a real
    // clock.
    VirtualScheduler scheduler;
    ScopedCurrentScheduler scope { scheduler };
    // A copy, not a reference, so it keeps its value while the loop changes the current theme.
    const AppTheme before = currentTheme();
    // Exactly two texts are filled in, which is why two section titles are expected further down.
    ContentSheet sheet;
    sheet.text.objective = QStringLiteral("Keep the ball in the square.");
    sheet.text.procedure = QStringLiteral("Pass and move.");
    // Answers every key with the same sheet, so the entry's id and asset name need not exist.
    state::ProviderContainer container(
        std::vector<state::Override> { contentSheetProvider.overrideWith(
            [sheet](state::Ref&, const QString&) -> Task<std::optional<ContentSheet>> {
                co_return sheet;
            }) });
    for (const NamedTheme& named : everyTheme()) {
        // Adds the theme's name to any failure in this pass; the checks themselves name only the
        // part.
        SCOPED_TRACE(named.name.toStdString());
        // Set before any widget of this pass is built, so none of them starts out with the colours
        // of the previous theme.
        ThemeHost::instance().setTheme(named.theme, false);
        const ColorScheme& scheme = named.theme.scheme;

        LibraryEntrySheet entrySheet(container, nullptr,
            { .id = QStringLiteral("x"),
                .activityId = QStringLiteral("soccer"),
                .asset = QStringLiteral("x.json"),
                .nameKey = QStringLiteral("defaults.none.x"),
                .kind = DefaultEntryKind::drill });
        // The content arrives through a Task and not in the constructor. These rounds let it
        // arrive and the labels be built before they are searched for.
        for (int i = 0; i < 4; ++i) {
            drainMicrotasks();
            scheduler.runFrame();
            QApplication::processEvents();
        }
        // Every widget here gets its final size before it is drawn. Resizing it after that would
        // move the parts away from where the image shows them.
        entrySheet.resize(720, 1400);
        const QImage sheetImage = drawn(entrySheet);
        // Counted because the loop skips labels that are not titles: if none matched, it would
        // otherwise pass without measuring anything.
        int titles = 0;
        for (const QLabel* label : entrySheet.findChildren<QLabel*>()) {
            if (!entrySheet.sectionTitles().contains(label->text()))
                continue;
            ++titles;
            EXPECT_GE(drawnRatio(sheetImage, areaOf(label, &entrySheet)), 4.5)
                << label->text().toStdString();
        }
        EXPECT_EQ(titles, 2);
        EXPECT_GE(drawnRatio(sheetImage, areaOf(entrySheet.saveButton(), &entrySheet)), 4.5)
            << "Save to my Playbook";
        // The inset of 20 measures the inner part of the button, away from the edges where its
        // shape meets the sheet behind it.
        EXPECT_GE(drawnRatio(sheetImage, areaOf(entrySheet.openButton(), &entrySheet, 20)), 4.5)
            << "Open on the field";

        ClaimPlaybookCard claim({}, {});
        claim.resize(360, 220);
        const QImage claimImage = drawn(claim);
        for (const char* key :
            { "claim-eyebrow", "claim_playbook_not_now", "claim_playbook_keep" }) {
            // Parts are found by object name. A missing one ends the test, since there would be
            // nothing to measure, while a low ratio is recorded and the loop goes on to the next
            // part.
            const auto* part = claim.findChild<QWidget*>(QString::fromLatin1(key));
            ASSERT_NE(part, nullptr) << key;
            EXPECT_GE(drawnRatio(claimImage, areaOf(part, &claim, 8)), 4.5) << key;
        }

        // Uses a real lesson's title and icon, looked up by id, so the card is drawn with content
        // the app can show.
        const TutorialDisplayInfo lesson = tutorialInfoFor(QStringLiteral("editor_workspace"));
        CoachTutorialCard learn(lesson.title, lesson.icon, 0, 7, {}, {});
        learn.resize(420, 150);
        const QImage learnImage = drawn(learn);
        for (const char* key : { "coach-tutorial-eyebrow", "coach-tutorial-open" }) {
            const auto* part = learn.findChild<QWidget*>(QString::fromLatin1(key));
            ASSERT_NE(part, nullptr) << key;
            EXPECT_GE(drawnRatio(learnImage, areaOf(part, &learn, 20)), 4.5) << key;
        }

        // Tonight's session, the next one to plan (with the week strip's links) and the first
        // play with its guide and the link that skips it.
        ScheduledSession tonight;
        // Starts at 19:30 on the same day as the 10:15 used as the current time, so the session is
        // 9 hours and 15 minutes away.
        tonight.id = QStringLiteral("s1");
        tonight.name = QStringLiteral("Pressing triggers");
        tonight.start = march(4, 19, 30);
        tonight.itemCount = 4;
        const DateTime now = march(4, 10, 15);
        // Given to the first-play hero alone, the one that offers a guide and a link to skip it.
        // The callbacks do nothing, as no button is pressed.
        CoachHomeCard::Actions guided;
        guided.startGuide = [] {};
        guided.skipGuide = [] {};
        const std::pair<CoachHomeFocus, CoachHomeCard::Actions> heroes[] = {
            { coach::FocusSessionSoon { tonight }, {} },
            { coach::FocusPlanNextSession { 3, std::nullopt }, {} },
            { coach::FocusFirstPlay {}, guided },
        };
        for (const auto& [focus, actions] : heroes) {
            WeekStrip::Actions links;
            links.toggleMonth = [] {};
            // Made anew for each hero, since a widget can sit in only one parent at a time.
            auto* strip = new WeekStrip(PlannerWeek::containing(now), {}, now, std::nullopt, links);
            CoachHomeCard hero(focus, strip, now, actions, {});
            // The width is fixed and the height is the one the card asks for, so each focus gets
            // room for its own content.
            hero.resize(700, hero.sizeHint().height());
            const QImage heroImage = drawn(hero);
            const QString name = hero.titleText();
            int parts = 0;
            // The names cover all three heroes together, so no single hero is expected to show
            // every one. They are plain char pointers, hence the QByteArray below, which compares
            // text and not addresses.
            for (const char* key : { "coach-home-eyebrow", "coach-home-cta", "i-know-this-link",
                     "week-planner", "week-calendar" }) {
                const auto* part = hero.findChild<QWidget*>(QString::fromLatin1(key));
                // isVisibleTo asks whether the part would show if the hero did, so it gives a
                // useful answer even when the card is not open on screen.
                if (!part || !part->isVisibleTo(&hero))
                    continue;
                ++parts;
                // Inside the filled button's rounded ends.
                const int inset = QByteArray(key) == "coach-home-cta" ? 24 : 6;
                EXPECT_GE(drawnRatio(heroImage, areaOf(part, &hero, inset)), 4.5)
                    << name.toStdString() << ": " << key;
            }
            // Each hero must show exactly four of the five names. Without the count, a part that
            // vanished would be skipped above and the test would still pass.
            EXPECT_EQ(parts, 4) << name.toStdString();
        }

        PlayerNowCard learnNow(
            container, player::FocusLearn { QStringLiteral("watch_animations"), 1, 4 }, {}, now);
        learnNow.resize(700, learnNow.sizeHint().height());
        const QImage nowImage = drawn(learnNow);
        for (const char* key : { "now-eyebrow", "now-cta" }) {
            const auto* part = learnNow.findChild<QWidget*>(QString::fromLatin1(key));
            ASSERT_NE(part, nullptr) << key;
            EXPECT_GE(drawnRatio(nowImage, areaOf(part, &learnNow, 24)), 4.5) << key;
        }

        // The selected day and today are the same, so the calendar opens on 4 March.
        PlanCalendar calendar({ .onAddPlan = [](std::optional<DateTime>) {},
            .onViewAll = [] {},
            .initialDay = now,
            .today = now });
        calendar.resize(420, 700);
        // Moves virtual time 50 ms past kDetailMs, so that a change lasting that long is over
        // before the height is read and the image drawn.
        scheduler.advance(std::chrono::milliseconds(PlanCalendar::kDetailMs + 50));
        // The height is asked for again, because the size hint may differ from the first layout
        // once time has moved on.
        calendar.resize(420, calendar.sizeHint().height());
        const QImage calendarImage = drawn(calendar);
        int links = 0;
        for (const QWidget* part : calendar.findChildren<QWidget*>()) {
            const auto* button = qobject_cast<const QPushButton*>(part);
            const auto* label = qobject_cast<const QLabel*>(part);
            // These links are recognised by their words, whether they are buttons or labels. Any
            // other widget yields an empty string and is skipped.
            const QString text = button ? button->text() : (label ? label->text() : QString());
            if (text != QStringLiteral("View All") && text != QStringLiteral("New Plan"))
                continue;
            // A hidden link leaves no pixels of its own in the image, so it is neither measured
            // nor counted.
            if (!part->isVisibleTo(&calendar))
                continue;
            ++links;
            // An inset of 2 is enough for a plain text link, which has no filled shape with
            // rounded ends to stay clear of.
            EXPECT_GE(drawnRatio(calendarImage, areaOf(part, &calendar, 2)), 4.5)
                << text.toStdString();
        }
        // Counts both wordings together, so a link that was renamed or hidden fails here.
        EXPECT_EQ(links, 2);

        // A lesson's "What you'll learn", a notice's call to action and a poll's vote.
        TutorialLessonCard lessonCard(QStringLiteral("watch_animations"), false, {});
        lessonCard.resize(620, lessonCard.sizeHint().height());
        const QImage lessonImage = drawn(lessonCard);
        const auto* toggle = lessonCard.findChild<QWidget*>(QStringLiteral("lesson_learns_toggle"));
        ASSERT_NE(toggle, nullptr);
        EXPECT_GE(drawnRatio(lessonImage, areaOf(toggle, &lessonCard, 2)), 4.5)
            << "What you'll learn";
        // Built from JSON with its texts keyed by language. The label and the address are both
        // given, so that the notice has a button to measure.
        const AppMessage notice
            = AppMessage::fromJson(Json { { "id", "notice-1" }, { "slug", "spring-update" },
                { "kind", "notice" }, { "body", { { "en", "Faster sync this week." } } },
                { "cta_label", { { "en", "What's new" } } },
                { "cta_url", "https://velmora.app/news" } });
        AppMessageNotice banner(container, notice, {}, {});
        banner.resize(620, banner.sizeHint().height());
        const QImage bannerImage = drawn(banner);
        // Asserted first because the next line measures the button through this pointer.
        ASSERT_NE(banner.ctaButton(), nullptr);
        EXPECT_GE(drawnRatio(bannerImage, areaOf(banner.ctaButton(), &banner, 2)), 4.5)
            << "What's new";
        AppMessagePoll poll(
            { QStringLiteral("4-4-2"), QStringLiteral("4-3-3") }, std::nullopt, std::nullopt, {});
        // Picks the first option before the size is read and the image drawn, so the vote button
        // is measured as it looks once a choice has been made.
        poll.toggle(0);
        poll.resize(420, poll.sizeHint().height());
        const QImage pollImage = drawn(poll);
        const auto* vote = poll.findChild<QWidget*>(QStringLiteral("app-message-poll-vote"));
        ASSERT_NE(vote, nullptr);
        EXPECT_GE(drawnRatio(pollImage, areaOf(vote, &poll, 20)), 4.5) << "Vote";

        // Painted in a scheduled frame of their own: the colours they are drawn with.
        for (const QColor& ground : { card_style::accentContainer(), named.theme.baseSurface })
            EXPECT_GE(Tones::contrastRatio(SchemeAccentX::accentOn(scheme, ground), ground), 4.5)
                << "the draft chip";
        // The text colour is derived from this fill by onColor, so the check covers that choice in
        // each theme and not one fixed pair of colours.
        const QColor dayFill = SchemeAccentX::accent(scheme);
        EXPECT_GE(Tones::contrastRatio(Tones::onColor(dayFill), dayFill), 4.5) << "calendar day";
        // The week strip pairs its colours differently from the calendar: the text comes from
        // card_style, which takes no argument and so relies on the theme set at the top of the
        // pass.
        EXPECT_GE(Tones::contrastRatio(card_style::onAccent(), named.theme.accent()), 4.5)
            << "week strip day";
        // The player's recent plays stand on the page.
        const QColor page = named.theme.scaffoldBackground;
        // accentOn is given the ground and returns the accent to use on it; the result is then
        // measured against that same ground.
        EXPECT_GE(Tones::contrastRatio(card_style::accentOn(page), page), 4.5) << "View All";
    }
    // ThemeHost is shared by the whole process, so tests that run later would otherwise inherit
    // the last theme of the loop.
    ThemeHost::instance().setTheme(before, false);
}

} // namespace
} // namespace velmora::testing
