/*
 * Checks the cards that offer the tutorial's lessons, the progress ring, and the undo offered when
 * tutorials are hidden. The tests build the real widgets under a shared window, find their parts
 * by object name, and click them with events sent directly. Animations and timeouts run on the
 * fixture's virtual clock, while microtasks must be drained before their effects can be read.
 * Theme and interface language outlive a single test: the fixture puts the theme back, and the
 * language test returns to English itself.
 */
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "i18n/locale_settings.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/tutorial/coach_tutorial_card.h"
#include "presentation/widgets/tutorial/progress_ring.h"
#include "presentation/widgets/tutorial/tutorial_display_info.h"
#include "presentation/widgets/tutorial/tutorial_lesson_card.h"
#include "support/high_contrast_look.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cmath>

namespace velmora {

using namespace std::chrono_literals;

namespace {

// Members are destroyed in reverse order, so the window and the widgets still under it go while
// the virtual scheduler is current and alive.
class LessonCardsTest : public ::testing::Test {
protected:
    VirtualScheduler scheduler;
    ScopedCurrentScheduler scope { scheduler };
    QWidget window;
    // The theme host is a singleton. Its theme is saved when the fixture is built, before a test
    // body can change it.
    AppTheme previousTheme = ThemeHost::instance().current();

    void SetUp() override
    {
        window.resize(640, 480);
        window.show();
    }
    void TearDown() override
    {
        ThemeHost::instance().setTheme(previousTheme, false);
        // Runs what the theme change may have queued while the window and the scheduler still
        // exist.
        drainMicrotasks();
    }
    // The events go to the given widget itself without hit testing, so a child lying under the
    // point does not take the press.
    void click(QWidget* widget)
    {
        const QPointF at(widget->width() / 2.0, widget->height() / 3.0);
        QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton,
            Qt::LeftButton, Qt::NoModifier);
        // Qt reports the buttons still held after the event, so a release carries none.
        QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton,
            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
        drainMicrotasks();
    }
    // Null when no descendant has both this type and this object name.
    template<typename T> T* named(QWidget* root, const char* name)
    {
        return root->findChild<T*>(QString::fromLatin1(name));
    }
};

// Paints a ring 200 pixels wide with a 20 pixel stroke and reads one pixel on the middle of the
// stroke, at radius 100 - 10 = 90. Sine gives x and the negated cosine y, because the angle starts
// at the top and y grows downwards: 0 degrees reads (100, 10), 90 degrees reads (190, 100).
QRgb ringPixelAt(double fraction, double degreesClockwiseFromTop)
{
    QImage image(200, 200, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Blue is the track and red the arc, which the two colour checks below tell apart.
    ProgressRingPainter { fraction, QColor(Qt::blue), QColor(Qt::red), 20.0 }.paint(painter, 200);
    painter.end();
    const double radians = degreesClockwiseFromTop * M_PI / 180.0;
    return image.pixel(int(std::lround(100 + 90 * std::sin(radians))),
        int(std::lround(100 - 90 * std::cos(radians))));
}

// The white background is neither reddish nor bluish, since it is high in both channels. An even
// blend of red and blue fails both checks as well.
bool reddish(QRgb pixel)
{
    return qRed(pixel) > 180 && qBlue(pixel) < 100;
}
bool bluish(QRgb pixel)
{
    return qBlue(pixel) > 180 && qRed(pixel) < 100;
}

TEST_F(LessonCardsTest, RingsClampTheirCountsAndEndsAreRoundUntilFull)
{
    // A total of 0 gives 0 rather than a division by zero, and 9 of 7 is cut to a full ring. The
    // text in the centre follows the same limits, and a negative count reads as 0.
    EXPECT_EQ(fractionOf(3, 0), 0.0);
    EXPECT_EQ(fractionOf(9, 7), 1.0);
    EXPECT_EQ(ProgressRing(3, 0, QStringLiteral("Lessons")).centreText(), QStringLiteral("0/0"));
    EXPECT_EQ(ProgressRing(9, 7, QStringLiteral("Lessons")).centreText(), QStringLiteral("7/7"));
    EXPECT_EQ(ProgressRing(-2, 7, QStringLiteral("Lessons")).centreText(), QStringLiteral("0/7"));
    EXPECT_EQ(ProgressRing(1, 7, QStringLiteral("1 of 7 lessons")).accessibleName(),
        QStringLiteral("1 of 7 lessons"));

    // 5/7 sweeps to about 257 degrees: its round start cap reaches back before the top, and the
    // track shows past its end.
    EXPECT_TRUE(reddish(ringPixelAt(5.0 / 7.0, 120)));
    // A round cap reaches half the stroke, 10 pixels, beyond the arc's end; at radius 90 that is
    // about 6.4 degrees. The start cap therefore covers -3, and the end cap covers 260, since it
    // reaches to about 263.5. 300 is bare track.
    EXPECT_TRUE(reddish(ringPixelAt(5.0 / 7.0, -3))) << "round start cap";
    EXPECT_TRUE(reddish(ringPixelAt(5.0 / 7.0, 260))) << "round end cap";
    EXPECT_TRUE(bluish(ringPixelAt(5.0 / 7.0, 300)));
    for (const double at : { 0.0, 90.0, 180.0, 270.0, 359.0 })
        EXPECT_TRUE(reddish(ringPixelAt(1.0, at))) << at;
    EXPECT_TRUE(bluish(ringPixelAt(0.0, 90.0))) << "no arc at 0";
    // The cap of a quarter arc ends near 96.4 degrees, so 97 lies just past it.
    EXPECT_TRUE(bluish(ringPixelAt(0.25, 97))) << "a quarter arc stops near 90 degrees";
}

TEST_F(LessonCardsTest, CoachCardTextsFollowTheCount)
{
    struct Row {
        int completed;
        const char* eyebrow;
        const char* button;
        const char* tooltip;
    };
    // The eyebrow names the lesson that comes next, so one completed lesson reads as "LESSON 2 OF
    // 7". With none completed there is no number.
    for (const Row& row : { Row { 0, "LEARN", "Start", "I know this already" },
             Row { 1, "LESSON 2 OF 7", "Continue", "Skip the remaining lessons" } }) {
        int opened = 0;
        int dismissed = 0;
        auto* card = new CoachTutorialCard(
            QStringLiteral("Create Your First Strategy"), 0xE148, row.completed, 7,
            [&] { ++opened; }, [&] { ++dismissed; }, &window);
        card->resize(360, 160);
        card->show();
        EXPECT_EQ(card->eyebrowText(), QString::fromLatin1(row.eyebrow));
        EXPECT_EQ(named<QLabel>(card, "coach-tutorial-eyebrow")->text(),
            QString::fromLatin1(row.eyebrow));
        auto* open = named<QPushButton>(card, "coach-tutorial-open");
        ASSERT_NE(open, nullptr);
        EXPECT_EQ(open->text(), QString::fromLatin1(row.button));
        auto* close = named<QPushButton>(card, "coach-tutorial-dismiss");
        ASSERT_NE(close, nullptr);
        EXPECT_EQ(close->toolTip(), QString::fromLatin1(row.tooltip));
        open->click();
        close->click();
        click(card);
        // One from the button and one from the card. Dismissing must not add a third.
        EXPECT_EQ(opened, 2) << "the button and a tap on the card";
        EXPECT_EQ(dismissed, 1);
        // The link takes its wording from the same count, so it has to match the tooltip of the
        // card's dismiss button.
        IKnowThisLink link([] {}, row.completed);
        EXPECT_EQ(link.text(), QString::fromLatin1(row.tooltip));
        EXPECT_EQ(link.objectName(), QStringLiteral("i-know-this-link"));
        // Deleted by hand although the window owns it, so the next row starts without the old
        // card.
        delete card;
    }
}

TEST_F(LessonCardsTest, LessonCardsShowTheirInfoAndUnfoldTheirLearns)
{
    const TutorialDisplayInfo info = tutorialInfoFor(QStringLiteral("create_first"));
    EXPECT_EQ(info.title, QStringLiteral("Create Your First Strategy"));
    EXPECT_EQ(info.description, QStringLiteral("Learn how to create and save a new strategy"));
    EXPECT_EQ(info.duration, QStringLiteral("3 min"));
    EXPECT_EQ(info.learns.size(), 5);
    // An unknown id is no error: the id itself serves as the title and the other fields stay
    // empty.
    const TutorialDisplayInfo unknown = tutorialInfoFor(QStringLiteral("juggling"));
    EXPECT_EQ(unknown.title, QStringLiteral("juggling"));
    EXPECT_TRUE(unknown.duration.isEmpty() && unknown.learns.isEmpty());

    int taps = 0;
    auto* card = new TutorialLessonCard(
        QStringLiteral("create_first"), true, [&] { ++taps; }, &window);
    // The height is taken while the learns are still folded away.
    card->resize(560, card->sizeHint().height());
    card->show();
    EXPECT_EQ(card->objectName(), QStringLiteral("lesson_create_first"));
    ASSERT_NE(named<QLabel>(card, "lesson_completed"), nullptr);
    EXPECT_EQ(named<QLabel>(card, "lesson_completed")->text(), QStringLiteral("Completed"));
    EXPECT_EQ(named<QLabel>(card, "lesson_duration")->text(), QStringLiteral("3 min"));
    ASSERT_NE(card->outcomesToggle(), nullptr);
    EXPECT_TRUE(card->outcomesToggle()->text().startsWith(QStringLiteral("What you'll learn")));
    EXPECT_FALSE(card->outcomesList()->isVisible());

    card->outcomesToggle()->click();
    // 100 of the 200 ms: the list is already visible, but its maximum height still holds it below
    // its full size.
    scheduler.advance(100ms);
    EXPECT_TRUE(card->outcomesList()->isVisible());
    EXPECT_LT(card->outcomesList()->maximumHeight(), card->outcomesList()->sizeHint().height())
        << "halfway through the 200 ms unfold";
    // 250 ms in all, past the end of the unfold, so the height limit no longer cuts the list.
    scheduler.advance(150ms);
    EXPECT_GE(card->outcomesList()->maximumHeight(), card->outcomesList()->sizeHint().height());
    EXPECT_EQ(card->outcomesToggle()->accessibleDescription(), QStringLiteral("Expanded"));
    EXPECT_EQ(taps, 0) << "the toggle does not open the lesson";
    click(card);
    EXPECT_EQ(taps, 1);

    // With motion reduced the fold is immediate.
    AppTheme reduced = AppTheme::getLightTheme();
    reduced.motion = MotionScale { true };
    ThemeHost::instance().setTheme(reduced, false);
    // The list is open at this point, so this toggle folds it. The clock is not advanced
    // afterwards: a timed fold would leave the list visible and fail the check.
    card->toggleExpanded();
    drainMicrotasks();
    EXPECT_FALSE(card->outcomesList()->isVisible());
    delete card;

    // An id without info leaves out the toggle and the duration label altogether instead of
    // showing them empty.
    TutorialLessonCard bare(QStringLiteral("juggling"), false, {});
    EXPECT_EQ(bare.outcomesToggle(), nullptr) << "no learns, no toggle";
    EXPECT_EQ(bare.findChild<QLabel*>(QStringLiteral("lesson_duration")), nullptr);
}

// Screen readers hear whether the learns are shown in the interface's own language.
TEST_F(LessonCardsTest, TheLearnsToggleTellsItsStateInTheInterfaceLanguage)
{
    // Changing the language is asynchronous. Up to ten rounds of microtasks and 10 ms of virtual
    // time let it finish, and a change that takes longer fails the assertion instead of hanging
    // the test.
    const auto switchTo = [this](i18n::AppLocale locale) {
        Task<i18n::AppLocale> done = i18n::LocaleSettings::instance().setLocale(locale);
        for (int i = 0; i < 10 && !done.isReady(); ++i) {
            drainMicrotasks();
            scheduler.advance(10ms);
        }
        ASSERT_TRUE(done.isReady());
    };
    const struct {
        i18n::AppLocale locale;
        const char* collapsed;
        const char* expanded;
    } cases[] = {
        { i18n::AppLocale::en, "Collapsed", "Expanded" },
        { i18n::AppLocale::de, "Eingeklappt", "Ausgeklappt" },
        { i18n::AppLocale::es, "Contraído", "Expandido" },
        { i18n::AppLocale::fr, "Réduit", "Développé" },
        { i18n::AppLocale::pt, "Recolhido", "Expandido" },
    };
    QWidget window;
    for (const auto& each : cases) {
        switchTo(each.locale);
        SCOPED_TRACE(i18n::languageCode(each.locale).toStdString());
        // Built after the switch, so that its texts come in the new language. It lives on the
        // stack and is destroyed before its parent window, which would otherwise delete it too.
        TutorialLessonCard card(
            QStringLiteral("create_first"), false, [] {}, &window);
        ASSERT_NE(card.outcomesToggle(), nullptr);
        // The expected texts are UTF-8: read as Latin-1, the accented letters of "Contraído" or
        // "Réduit" would come out wrong.
        EXPECT_EQ(
            card.outcomesToggle()->accessibleDescription(), QString::fromUtf8(each.collapsed));
        card.toggleExpanded();
        // Read with no time advanced, so the description has to change with the toggle and not at
        // the end of the unfold.
        EXPECT_EQ(card.outcomesToggle()->accessibleDescription(), QString::fromUtf8(each.expanded));
    }
    // The language setting is shared, and the other tests here compare English texts.
    switchTo(i18n::AppLocale::en);
}

// With high contrast the lesson cards are the theme's raised, outlined cards (a completed lesson
// keeps its success colour); the usual themes keep their own faint outline.
TEST_F(LessonCardsTest, TheCardsAreOutlinedInHighContrastOnly)
{
    for (const bool contrast : { false, true }) {
        SCOPED_TRACE(contrast ? "high contrast" : "normal");
        // Declared before the cards, so they are built, checked and destroyed while it is in
        // place.
        const ScopedContrast scoped(contrast);
        CoachTutorialCard learn(
            QStringLiteral("Create Your First Strategy"), 0xE148, 0, 7, {}, {}, &window);
        learn.resize(360, 160);
        TutorialLessonCard lesson(QStringLiteral("watch_animations"), false, {}, &window);
        lesson.resize(560, lesson.sizeHint().height());
        EXPECT_EQ(outlinedAsCard(&learn), contrast) << "coach card";
        EXPECT_EQ(outlinedAsCard(&lesson), contrast) << "lesson card";
    }
}

TEST_F(LessonCardsTest, HidingTutorialsOffersUndoForFiveSeconds)
{
    QStringList calls;
    const auto hide = [&]() -> Task<void> {
        calls << QStringLiteral("hide");
        return Task<void>::ready();
    };
    const auto restore = [&]() -> Task<void> {
        calls << QStringLiteral("restore");
        return Task<void>::ready();
    };
    // The restoring callback comes before the hiding one. Both have the same type, so the compiler
    // would not notice a swap.
    Task<void> undone = dismissTutorialsWithUndo(&window, restore, hide);
    drainMicrotasks();
    SnackBar* bar = AppSnack::current(&window);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->text(), QStringLiteral("Tutorials hidden. They stay available under Discover."));
    EXPECT_EQ(bar->duration(), 5000ms);
    // Pressing the action within the five seconds completes the task, with the restore running
    // after the hide.
    bar->pressAction();
    drainMicrotasks();
    ASSERT_TRUE(undone.isReady());
    EXPECT_EQ(calls, (QStringList { "hide", "restore" }));

    calls.clear();
    Task<void> kept = dismissTutorialsWithUndo(&window, restore, hide);
    // Here nobody presses the action: once the full 5000 ms have passed the task completes and
    // nothing is restored.
    scheduler.advance(5000ms);
    drainMicrotasks();
    ASSERT_TRUE(kept.isReady());
    EXPECT_EQ(calls, (QStringList { "hide" }));
}

} // namespace

} // namespace velmora
