/*
 * Checks the layout helpers by plain calculation, then confirmations, sheets and snack bars in a
 * real window on virtual time. The widget tests share a fixture whose window holds a navigator
 * with one page: a test asks for a dialog, sheet or bar from that page, lets it settle, acts on
 * it, and reads the outcome from a Task or from the widget's state, geometry or grabbed pixels.
 * Task results arrive through microtasks, so these must be drained before a result is read.
 * Durations run on the scheduler, which settle() itself moves on by at least 400 ms.
 */
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/platform_errors.h"
#include "core/state/state.h"
#include "presentation/routing/navigator.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/foundation/app_sheet.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/busy_ring.h"
#include "presentation/widgets/foundation/confirm.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/layout_info.h"
#include "presentation/widgets/widget_lookup.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPushButton>

#include <gtest/gtest.h>

namespace velmora {

using namespace std::chrono_literals;

namespace {

// Width alone picks the class, while isPhone() also looks at the height: 900 x 900 would be
// expanded and no phone, yet 900 x 500 is a phone of the same class.
TEST(LayoutInfoTest, WidthClassesAndPhones)
{
    struct Row {
        double width;
        double height;
        WidthClass widthClass;
        bool phone;
    };
    // The rows stand on both sides of the class limits 600, 840 and 1200; a limit itself belongs
    // to the wider class, so 599.9 is compact and 600 is medium.
    const Row rows[] = {
        { 599.9, 900, WidthClass::compact, true },
        { 600, 900, WidthClass::medium, false },
        { 839, 900, WidthClass::medium, false },
        { 840, 900, WidthClass::expanded, false },
        { 1199, 900, WidthClass::expanded, false },
        { 1200, 900, WidthClass::large, false },
        // Short but wide: a phone.
        { 900, 500, WidthClass::expanded, true },
    };
    for (const Row& row : rows) {
        const LayoutInfo info { QSizeF(row.width, row.height) };
        EXPECT_EQ(info.widthClass(), row.widthClass) << row.width;
        EXPECT_EQ(info.isPhone(), row.phone) << row.width << "x" << row.height;
    }
    QWidget window;
    window.resize(1000, 700);
    // An infinite width, as a scrolling parent may offer, is replaced by the window's 1000; the
    // finite height of 300 is kept, not swapped for the window's 700.
    const LayoutInfo unbounded
        = LayoutInfo::from(QSizeF(std::numeric_limits<double>::infinity(), 300), &window);
    EXPECT_EQ(unbounded.size, QSizeF(1000, 300));
}

// The padding follows the width handed in: 24 a side at 1000, 16 a side at 700.
TEST(LayoutInfoTest, ContentColumnPadsByTheWidthItIsGiven)
{
    ContentColumn column(new QWidget, 720, true);
    // At 1000 the column is held to 720 and loses 24 on both sides: 720 - 48 = 672. It is centred,
    // so the child starts at (1000 - 720) / 2 = 140 plus the padding.
    EXPECT_EQ(column.childRectFor(QSize(1000, 400)).width(), 672);
    EXPECT_EQ(column.childRectFor(QSize(1000, 400)).left(), 140 + 24);
    // 700 is below the 720 limit, so nothing is left to centre and only the padding goes: 700 - 2
    // * 16 = 668.
    EXPECT_EQ(column.childRectFor(QSize(700, 400)).width(), 668);
    // With the flag false there is no padding, and a limit of 1400 does not bind at 1000, so the
    // child gets the full width.
    ContentColumn bare(new QWidget, 1400, false);
    EXPECT_EQ(bare.childRectFor(QSize(1000, 400)).width(), 1000);
}

// The inset is the screen class's side padding plus half of what the extent has beyond 720.
// Expanded at 1000: 24 + 280 / 2 = 164; large at 1400: 24 + 680 / 2 = 364.
TEST(LayoutInfoTest, ScrolledContentIsInsetByTheScreensClassAndTheExtentBeyondItsWidth)
{
    struct Row {
        WidthClass screen;
        double extent;
        double inset;
    };
    const Row rows[] = {
        { WidthClass::expanded, 1000, 164 },
        { WidthClass::medium, 700, 16 },
        { WidthClass::compact, 720, 16 },
        { WidthClass::large, 1400, 364 },
        // The screen decides the padding, not the scroll view's own width.
        { WidthClass::compact, 1000, 156 },
    };
    for (const Row& row : rows) {
        EXPECT_DOUBLE_EQ(scrollContentInset(row.screen, row.extent), row.inset) << row.extent;
        // Only beyond 720 is the remaining width constant: 1000 - 2 * 164 = 672 = 720 - 2 * 24. At
        // 700 the inset is the bare padding and the content is narrower, so that row is left out.
        if (row.extent > 720) {
            EXPECT_DOUBLE_EQ(row.extent - 2 * row.inset, 720 - 2 * sidePaddingFor(row.screen))
                << "as wide as a padded column of 720";
        }
    }
}

// A window with a navigator on virtual time.
class ShellWidgetTest : public ::testing::Test {
protected:
    // The page is placed before the window is shown, and settle() runs last, so a test starts with
    // the page laid out and no work pending from the start.
    void SetUp() override
    {
        window.resize(1280, 800);
        navigator = new routing::Navigator;
        window.setCentralWidget(navigator);
        page = new QWidget;
        navigator->go(QStringLiteral("/settings"), QStringLiteral("settings"), page);
        window.show();
        settle();
    }
    void TearDown() override
    {
        // takeCentralWidget() hands ownership of the navigator to the caller, so it is deleted
        // here, with the window and scheduler still alive. Work its destruction queues is drained
        // afterwards, before the members go.
        delete window.takeCentralWidget();
        drainMicrotasks();
    }
    void settle()
    {
        // Several rounds, since a microtask may ask for a frame, a frame may post events, and an
        // event may queue further microtasks.
        for (int i = 0; i < 4; ++i) {
            drainMicrotasks();
            scheduler.runFrame();
            QApplication::processEvents();
        }
        // Carries transitions past their end. The same 400 ms also count against a snack bar's
        // duration, so tests that measure an exact timeout do not settle between showing the bar
        // and advancing.
        scheduler.advance(400ms);
        QApplication::processEvents();
    }
    // Sends the key straight to the target, whether or not it has the focus or its window is
    // active. The drain makes a Task ended by the key ready on return; virtual time does not move.
    void key(QWidget* target, int code)
    {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        drainMicrotasks();
    }
    // Searches the window anew on each call, so it gives null when no confirmation is open. A test
    // that opens several in turn settles after closing one, so that the next search meets the new
    // one.
    ConfirmBody* body() const { return findWidget<ConfirmBody>(&window); }
    // Builds a complete request with an icon. Without a typed word the optional stays empty and
    // the confirmation asks for no typing.
    ConfirmRequest request(bool destructive, std::optional<QString> typed = std::nullopt)
    {
        ConfirmRequest r;
        r.title = QStringLiteral("Delete play?");
        r.message = QStringLiteral("It moves to the trash.");
        r.confirmLabel = QStringLiteral("Delete");
        r.icon = ShellIcons::deleteOutline;
        r.isDestructive = destructive;
        r.typeToConfirm = std::move(typed);
        return r;
    }

    // Members are destroyed in reverse order: the window first, then the scope that makes the
    // scheduler current, and the scheduler last, so widgets never outlive the clock they run on.
    VirtualScheduler scheduler;
    ScopedCurrentScheduler scope { scheduler };
    QMainWindow window;
    routing::Navigator* navigator = nullptr;
    QWidget* page = nullptr;
};

// At 1280 x 800 the window is no phone, so the question is a dialog of at most 420 and not a
// sheet. Enter is sent to the body itself, so the body's own key handling confirms, not the
// focused button.
TEST_F(ShellWidgetTest, APlainConfirmationFocusesConfirmAndEnterConfirms)
{
    const Task<bool> asked = showConfirm(page, request(false));
    settle();
    ASSERT_NE(body(), nullptr);
    EXPECT_FALSE(findWidget<AppSheetFrame>(&window));
    EXPECT_LE(body()->width(), 420);
    EXPECT_EQ(body()->initialFocus(), body()->confirmButton());
    key(body(), Qt::Key_Return);
    ASSERT_TRUE(asked.isReady());
    EXPECT_TRUE(asked.result());
}

// Cancel is a text button; the confirm button is filled, red for a destructive question.
TEST_F(ShellWidgetTest, AConfirmationsButtonsAreOfTheirKinds)
{
    for (const bool destructive : { false, true }) {
        const Task<bool> asked = showConfirm(page, request(destructive));
        settle();
        ASSERT_NE(body(), nullptr);
        EXPECT_EQ(body()->cancelButton()->property("buttonKind").toString(), "text");
        EXPECT_EQ(body()->confirmButton()->property("buttonKind").toString(),
            destructive ? "destructive" : "filled");
        // Escape ends the question before the loop asks the next one; otherwise two bodies could
        // be in the window and body() might return the wrong one.
        key(body(), Qt::Key_Escape);
        settle();
        ASSERT_TRUE(asked.isReady());
    }
}

TEST_F(ShellWidgetTest, AConfirmationShowsItsIconOnlyWhenItHasOne)
{
    // A glyph of 0 stands for no icon; the body must then leave the icon widget out altogether,
    // not keep an empty one.
    for (const char32_t glyph : { char32_t(ShellIcons::deleteOutline), char32_t(0) }) {
        ConfirmRequest r = request(false);
        r.icon = glyph;
        const Task<bool> asked = showConfirm(page, r);
        settle();
        ASSERT_NE(body(), nullptr);
        // IconLabel has no meta-object of its own: counted by its type.
        int icons = 0;
        for (QWidget* child : body()->findChildren<QWidget*>())
            icons += dynamic_cast<IconLabel*>(child) ? 1 : 0;
        EXPECT_EQ(icons, glyph ? 1 : 0) << int(glyph);
        key(body(), Qt::Key_Escape);
        settle();
        ASSERT_TRUE(asked.isReady());
    }
}

// Enter must leave the question open, neither confirmed nor cancelled: the Task is still pending
// after it, and only Escape completes it, with false.
TEST_F(ShellWidgetTest, ADestructiveConfirmationFocusesCancelAndEnterNeverConfirms)
{
    const Task<bool> asked = showConfirm(page, request(true));
    settle();
    ASSERT_NE(body(), nullptr);
    EXPECT_EQ(body()->initialFocus(), body()->cancelButton());
    EXPECT_FALSE(body()->enterConfirms());
    key(body(), Qt::Key_Enter);
    EXPECT_FALSE(asked.isReady());
    key(body(), Qt::Key_Escape);
    ASSERT_TRUE(asked.isReady());
    EXPECT_FALSE(asked.result());
}

// A confirmation that waits for a step first: its confirm button is busy and Enter does
// nothing until the step ends; the warning it gives then stands under the message. A failed
// step leaves the confirmation as it would be without one.
TEST_F(ShellWidgetTest, AConfirmationWaitsForItsStepAndShowsItsWarning)
{
    // The outcomes a preparing step can have: a text to show, nothing to show, or an exception. In
    // the last two no warning may appear, and in all three the user can confirm afterwards.
    struct Case {
        const char* what;
        std::optional<QString> warning;
        bool fails;
    };
    const Case cases[] = {
        { "a warning", QStringLiteral("2 changes will be lost."), false },
        { "nothing to add", std::nullopt, false },
        { "a failed step", std::nullopt, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The gate keeps the step suspended until the test opens it, so the waiting state can be
        // examined for as long as needed.
        const Completer<void> gate;
        ConfirmRequest r = request(false);
        // The coroutine holds its own copy of the gate, which shares its state with the one
        // outside: completing that one resumes it. Throwing after the wait makes the step fail
        // late, with the confirmation already on screen.
        r.preparing = [gate, c]() -> Task<std::optional<QString>> {
            Task<void> waiting = gate.task();
            co_await waiting;
            if (c.fails)
                throw StateError(QStringLiteral("no count"));
            co_return c.warning;
        };
        const Task<bool> asked = showConfirm(page, r);
        settle();
        ConfirmBody* b = body();
        ASSERT_NE(b, nullptr);
        EXPECT_NE(buttonBusyRing(b->confirmButton()), nullptr);
        EXPECT_FALSE(b->confirmButton()->isEnabled());
        EXPECT_TRUE(b->cancelButton()->isEnabled()) << "the user may still leave";
        // The same key confirms further down, once the step has ended, so it is the pending step
        // that holds it back here.
        key(b, Qt::Key_Return);
        EXPECT_FALSE(asked.isReady()) << "nothing to confirm yet";

        // Completing the gate only queues the coroutine's continuation; settle() runs it and lets
        // the body take up the result.
        gate.complete();
        settle();
        EXPECT_EQ(buttonBusyRing(b->confirmButton()), nullptr);
        EXPECT_TRUE(b->confirmButton()->isEnabled());
        // The label must be back once the ring has gone.
        EXPECT_EQ(b->confirmButton()->text(), QStringLiteral("Delete"));
        EXPECT_EQ(b->warningLabel()->isVisible(), c.warning.has_value());
        if (c.warning) {
            EXPECT_EQ(b->warningLabel()->text(), *c.warning);
        }
        key(b, Qt::Key_Return);
        ASSERT_TRUE(asked.isReady());
        EXPECT_TRUE(asked.result());
        settle();
    }
}

// The comparison respects case but ignores spaces around the word: "  Alpha  " matches "Alpha",
// "alpha" does not.
TEST_F(ShellWidgetTest, TypingTheWordEnablesConfirmExactlyWhenItMatches)
{
    const Task<bool> asked = showConfirm(page, request(true, QStringLiteral("Alpha")));
    settle();
    ConfirmBody* b = body();
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->typedField(), nullptr);
    EXPECT_EQ(b->initialFocus(), b->typedField());
    const std::pair<const char*, bool> typed[]
        = { { "alpha", false }, { "  Alpha  ", true }, { "Alph", false }, { "Alpha", true } };
    // Matching and failing texts alternate, so the button must also be disabled again after a
    // match. The last text matches, which leaves it enabled for the steps below.
    for (const auto& [text, enabled] : typed) {
        b->typedField()->setText(QString::fromLatin1(text));
        EXPECT_EQ(b->confirmButton()->isEnabled(), enabled) << text;
    }
    // The word matches, yet Enter still does not confirm a destructive question; it takes a click
    // on the button.
    key(b, Qt::Key_Return);
    EXPECT_FALSE(asked.isReady());
    b->confirmButton()->click();
    drainMicrotasks();
    ASSERT_TRUE(asked.isReady());
    EXPECT_TRUE(asked.result());
}

TEST_F(ShellWidgetTest, OnAPhoneSizedWindowTheConfirmationIsASheet)
{
    // 900 is wide enough for the expanded class, but a height of 500 makes the window a phone, and
    // that is what turns the dialog into a sheet.
    window.resize(900, 500);
    settle();
    const Task<bool> asked = showConfirm(page, request(false));
    settle();
    auto* sheet = findWidget<AppSheetFrame>(&window);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->panelRect().width(), std::min(AppSheetFrame::kMaxWidth, sheet->width()));
    // Popping the route from outside gives no answer, which must count as a refusal: the Task
    // completes with false and does not stay pending.
    navigator->pop();
    drainMicrotasks();
    ASSERT_TRUE(asked.isReady());
    EXPECT_FALSE(asked.result());
}

TEST_F(ShellWidgetTest, ASheetIsAtMostSevenHundredTwentyWide)
{
    // The window is wider than the limit, so the limit and not the window decides the panel's
    // width.
    window.resize(1000, 800);
    settle();
    const Task<std::any> shown = showAppSheet(page, new QWidget);
    settle();
    auto* sheet = findWidget<AppSheetFrame>(&window);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->panelRect().width(), 720);
}

TEST_F(ShellWidgetTest, ASheetAskedForInsideADialogRisesInsideThatDialog)
{
    // A dialog is a window above the navigator's: a sheet in the navigator would lie under it.
    QDialog dialog(page);
    dialog.resize(560, 640);
    auto* inside = new QWidget(&dialog);
    dialog.show();
    settle();
    // The ways a sheet can end. Only the pop carries a value; the others must still complete the
    // Task, without an error and without a picked text, or a caller awaiting it would hang.
    enum class End { popped, escape, outside, dialogGone };
    for (const End end : { End::popped, End::escape, End::outside, End::dialogGone }) {
        SCOPED_TRACE(int(end));
        QDialog* host = &dialog;
        std::unique_ptr<QDialog> doomed;
        // This case destroys its host, so it gets a dialog of its own; the shared one must survive
        // for the check after the loop.
        if (end == End::dialogGone) {
            doomed = std::make_unique<QDialog>(page);
            doomed->resize(560, 640);
            doomed->show();
            host = doomed.get();
        }
        // The sheet is asked for once from the dialog itself and otherwise from a child within it;
        // both must find the same kind of host.
        QWidget* from = end == End::dialogGone ? static_cast<QWidget*>(host) : inside;
        auto* content = new QPushButton(QStringLiteral("Pick"));
        const Task<std::any> shown = showAppSheet(from, content);
        settle();
        ASSERT_FALSE(shown.isReady());
        // The content's top-level window is the dialog, which shows that the sheet was not put
        // into the navigator beneath.
        EXPECT_EQ(content->window(), host);
        EXPECT_TRUE(content->isVisible());
        // The content's place in the dialog's coordinates: its top must lie below the middle, 320
        // of 640, and its bottom within the dialog.
        const QRect sheet(content->mapTo(host, QPoint(0, 0)), content->size());
        EXPECT_LE(sheet.bottom(), host->height());
        EXPECT_GT(sheet.top(), host->height() / 2) << "a bottom sheet";
        switch (end) {
        case End::popped:
            EXPECT_TRUE(popModalOf(content, std::any(QStringLiteral("picked"))));
            break;
        case End::escape:
            key(content, Qt::Key_Escape);
            break;
        case End::outside: {
            QWidget* ground = content;
            // Climbs from the content to the barrier around it, found by object name; the content
            // must therefore be a descendant of that barrier.
            while (ground->objectName() != QStringLiteral("DialogModalBarrier"))
                ground = ground->parentWidget();
            // The point (10, 10) is near the barrier's top left corner, well above a sheet that
            // starts in the lower half.
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10),
                Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(ground, &press);
            break;
        }
        case End::dialogGone:
            // Destroys the dialog and the content within it, so from here on the content pointer
            // must not be used; the checks below read only the Task.
            doomed.reset();
            break;
        }
        drainMicrotasks();
        ASSERT_TRUE(shown.isReady());
        ASSERT_FALSE(shown.hasError());
        const std::any& result = shown.result();
        // The pointer form of any_cast gives null for an empty value or another type instead of
        // throwing, so one check serves all the endings.
        const auto* picked = std::any_cast<QString>(&result);
        EXPECT_EQ(picked != nullptr, end == End::popped);
        settle();
    }
    EXPECT_TRUE(dialog.isVisible()) << "the sheet closes, the dialog stays";
}

TEST_F(ShellWidgetTest, SnackDurationsByKindAndAction)
{
    struct Row {
        AppSnackKind kind;
        bool action;
        std::optional<Scheduler::Milliseconds> given;
        Scheduler::Milliseconds expected;
    };
    // An error or an action gives 6000 ms, anything else 3000 ms, and a given duration beats both,
    // as in the last row. That row must stay last, since the timeout check below relies on its
    // 1000 ms.
    const Row rows[] = {
        { AppSnackKind::error, false, std::nullopt, 6000ms },
        { AppSnackKind::success, false, std::nullopt, 3000ms },
        { AppSnackKind::info, false, std::nullopt, 3000ms },
        { AppSnackKind::warning, true, std::nullopt, 6000ms },
        { AppSnackKind::error, true, 1000ms, 1000ms },
    };
    for (const Row& row : rows) {
        SnackBar* bar = AppSnack::of(page).show(row.kind, QStringLiteral("x"),
            row.action ? std::optional<SnackAction>(SnackAction { QStringLiteral("Go"), {} })
                       : std::nullopt,
            row.given);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->duration(), row.expected);
    }
    // Never queued: one bar at a time.
    EXPECT_EQ(AppSnack::current(&window)->text(), QStringLiteral("x"));
    // Enough for the last bar only. Had an earlier 3000 or 6000 ms bar been kept waiting behind
    // it, that one would be showing now.
    scheduler.advance(1000ms);
    QApplication::processEvents();
    EXPECT_EQ(AppSnack::current(&window), nullptr);
}

TEST_F(ShellWidgetTest, ABusyNoticeTurnsTheAppsRingBeforeItsText)
{
    // The long duration keeps the bar up through settle() and the 250 ms below.
    SnackBar* bar = AppSnack::of(page).show(
        AppSnackKind::info, QStringLiteral("Removing the member"), std::nullopt, 10000ms, true);
    ASSERT_NE(bar, nullptr);
    settle();
    auto* ring = findWidget<BusyRing>(bar);
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(ring->isVisible());
    EXPECT_TRUE(ring->isTurning()) << "on the scheduler's ticker, no timer of the bar's own";
    const double before = ring->angle();
    scheduler.advance(250ms);
    EXPECT_NE(ring->angle(), before);
    EXPECT_TRUE(bar->rect().contains(ring->geometry()));
    // The ring has to end within the 28 pixels that follow the bar's left margin of 16, thus left
    // of 44.
    EXPECT_LT(ring->geometry().right(), 16 + 28) << "before the text";
    bar->setBusy(false);
    EXPECT_FALSE(ring->isVisible());
    EXPECT_FALSE(ring->isTurning());
}

TEST_F(ShellWidgetTest, AMessageLongerThanALineWrapsAndTheBarGrowsUpwards)
{
    const QString longer
        = QStringLiteral("The team key was rotated: previously shared invite links "
                         "are no longer valid. Create a new invite.");
    SnackBar* one = AppSnack::of(page).show(AppSnackKind::warning, QStringLiteral("Saved"));
    ASSERT_NE(one, nullptr);
    // The geometry is copied because the next show() puts another bar in this one's place; the
    // later bars are compared with this copy.
    const QRect line = one->geometry();
    EXPECT_EQ(line.height(), 48);
    SnackBar* wrapped = AppSnack::of(page).show(AppSnackKind::warning, longer);
    ASSERT_NE(wrapped, nullptr);
    const int two = wrapped->height();
    EXPECT_GT(two, 48) << "two lines at the bar's full width";
    // The bottom edge stays where the one-line bar had it, so the added height can only go
    // upwards.
    EXPECT_EQ(wrapped->geometry().bottom(), line.bottom());
    EXPECT_EQ(wrapped->text(), longer);
    // A longer message takes a third line; beyond that the bar grows no more.
    SnackBar* three = AppSnack::of(page).show(AppSnackKind::warning, longer + longer);
    ASSERT_NE(three, nullptr);
    EXPECT_GT(three->height(), two);
    SnackBar* most
        = AppSnack::of(page).show(AppSnackKind::warning, longer + longer + longer + longer);
    ASSERT_NE(most, nullptr);
    // Four copies of the message are no taller than two: the height is capped at what two already
    // reach.
    EXPECT_EQ(most->height(), three->height());
    EXPECT_EQ(most->geometry().bottom(), line.bottom());
}

TEST_F(ShellWidgetTest, ABusyNoticeDrawsItsRingBeforeTheTextAndTurnsIt)
{
    // A dot for text: what lights where the text begins is the ring.
    SnackBar* bar = AppSnack::of(page).show(AppSnackKind::info, QStringLiteral("."));
    ASSERT_NE(bar, nullptr);
    // Counts the lighter pixels in an area 22 wide and 24 high, where the text of an idle bar
    // begins and the ring of a busy one stands.
    const auto ringPixels = [&] {
        const QImage image = bar->grab().toImage();
        int lit = 0;
        for (int y = 12; y < 36; ++y)
            for (int x = 14; x < 36; ++x)
                lit += image.pixelColor(x, y).lightness() > 128 ? 1 : 0;
        return lit;
    };
    // The count without a ring, dot included, is the base; the ring has to add more than 20 pixels
    // to it.
    const int idle = ringPixels();
    bar->setBusy(true);
    EXPECT_TRUE(bar->isBusy());
    const QImage before = bar->grab().toImage();
    EXPECT_GT(ringPixels(), idle + 20) << "a ring where the text began";
    scheduler.advance(250ms);
    QApplication::processEvents();
    EXPECT_NE(bar->grab().toImage(), before) << "the ring turns";
    // Its room comes out of the text's: a line that just fitted now wraps.
    const QFontMetricsF metrics(currentTheme().texts.bodyMedium.font());
    QString text = QStringLiteral("Decrypting ");
    // Fills the line until one more letter would come within 10 pixels of the text's room, the
    // bar's width less 32. It fits on one line with little to spare, so the ring's room must push
    // it onto a second.
    while (metrics.horizontalAdvance(text + QLatin1Char('a')) < bar->width() - 32 - 10)
        text += QLatin1Char('a');
    SnackBar* plain = AppSnack::of(page).show(AppSnackKind::info, text);
    EXPECT_EQ(plain->shownLines().size(), 1);
    plain->setBusy(true);
    EXPECT_EQ(plain->shownLines().size(), 2);
    EXPECT_GT(plain->height(), 48);
}

TEST_F(ShellWidgetTest, AMessageWithAnActionShowsWholeFromWideToNarrowWindows)
{
    // A file name is one long word: it breaks anywhere rather than being cut.
    const QString saved = QStringLiteral("Saved to Downloads as Sweep_left_2_20250131_093000.mp4");
    const QString name = QStringLiteral("Lineout_variation_with_a_long_name_20250131_093000.mp4");
    const SnackAction open { QStringLiteral("Open Folder"), {} };
    const QString messages[] = { saved, name };
    // From a full desktop window down to a phone's width, where the action leaves the text the
    // least room.
    const int widths[] = { 1280, 700, 480, 360 };
    for (const int width : widths) {
        window.resize(width, 800);
        settle();
        for (const QString& message : messages) {
            SnackBar* bar = AppSnack::of(page).show(AppSnackKind::success, message, open);
            ASSERT_NE(bar, nullptr);
            const QStringList lines = bar->shownLines();
            // Wrapping may drop the space at a break, so spaces are removed on both sides before
            // comparing. A cut or an ellipsis would still show as a difference.
            QString together = lines.join(QString());
            together.remove(QLatin1Char(' '));
            EXPECT_EQ(together, QString(message).remove(QLatin1Char(' ')))
                << width << ": " << lines.join(QStringLiteral(" / ")).toStdString();
            const QFontMetricsF metrics(currentTheme().texts.bodyMedium.font());
            for (const QString& line : lines)
                EXPECT_LT(metrics.horizontalAdvance(line), bar->width() - 32) << width;
            EXPECT_TRUE(window.rect().contains(bar->geometry())) << width;
        }
    }
}

// White pixels in `area` of `image`: what the white icon or action text lights.
int whitePixels(const QImage& image, const QRect& area)
{
    int lit = 0;
    // QRect::bottom() and right() are the last row and column inside the rectangle, hence the <=:
    // a 20-pixel area from y = 13 covers rows 13 to 32.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            lit += image.pixelColor(x, y).lightness() > 230 ? 1 : 0;
    return lit;
}

TEST_F(ShellWidgetTest, ASolidBarDrawsItsColourItsWhiteIconAndSitsAtItsMargins)
{
    struct Row {
        const char* name;
        SnackLook look;
        QRect expected; // in the 1280 x 800 window
    };
    // With at(20, 100) the bar spans the window less 20 a side, 1280 - 40 = 1240, and ends 100
    // above the bottom: its top is 800 - 100 - 48 = 652. Without it the bar is 560 wide, centred
    // at x = 360, and ends 24 above the bottom.
    const Row rows[] = {
        { "editor green with a check circle",
            SnackLook::solid(SnackColors::green, ShellIcons::checkCircle).at(20, 100),
            QRect(20, 800 - 100 - 48, 1240, 48) },
        { "orange 700 without an icon", SnackLook::solid(SnackColors::orange700).at(20, 100),
            QRect(20, 800 - 100 - 48, 1240, 48) },
        { "red with an error icon, centred", SnackLook::solid(SnackColors::red, ShellIcons::error),
            QRect((1280 - 560) / 2, 800 - 24 - 48, 560, 48) },
    };
    for (const Row& row : rows) {
        SnackBar* bar = AppSnack::of(page).show(
            row.look, QStringLiteral("Done"), SnackAction { QStringLiteral("OK"), {} });
        ASSERT_NE(bar, nullptr) << row.name;
        settle();
        EXPECT_EQ(bar->geometry(), row.expected) << row.name;
        const QImage drawn = window.grab().toImage();
        // A point half way along the bar and 6 pixels down shows plain background: the icon area
        // starts 13 down and ends 36 in.
        const QPoint inside = bar->geometry().topLeft() + QPoint(bar->width() / 2, 6);
        EXPECT_EQ(drawn.pixelColor(inside).rgb(), row.look.background.rgb()) << row.name;
        // The icon lies 16 in, 20 square, vertically centred; without one that place is empty.
        const QRect iconArea(bar->geometry().topLeft() + QPoint(16, 13), QSize(20, 20));
        if (row.look.icon) {
            EXPECT_GT(whitePixels(drawn, iconArea), 25) << row.name;
        }
        // The action's label is white.
        const QRect action = bar->paintedPartRect(0).translated(bar->geometry().topLeft());
        // The action's rectangle is relative to the bar, so it was moved by the bar's corner to
        // fit the picture of the whole window.
        EXPECT_GT(whitePixels(drawn, action), 10) << row.name;
    }
    // Without an icon the text starts where the icon would be.
    SnackBar* plain
        = AppSnack::of(page).show(SnackLook::solid(SnackColors::red700), QStringLiteral("MMMM"));
    settle();
    const QImage drawn = window.grab().toImage();
    // The same area that holds an icon in the rows above; broad letters light enough of it to show
    // that the text has moved up to the margin.
    EXPECT_GT(
        whitePixels(drawn, QRect(plain->geometry().topLeft() + QPoint(16, 13), QSize(20, 20))), 10);
}

// A contrast of 4.5 to 1 is the WCAG AA minimum for text of normal size; four variants, light and
// dark, make eight themes to pass it.
TEST_F(ShellWidgetTest, TheDefaultBarsActionIsTheInversePrimaryReadableInEveryTheme)
{
    const AppThemeVariant variants[] = { AppThemeVariant::nordicCool, AppThemeVariant::midnightLab,
        AppThemeVariant::intensityOrange, AppThemeVariant::classicRugby };
    for (const AppThemeVariant variant : variants) {
        for (const bool dark : { false, true }) {
            ThemePreferences preferences;
            preferences.themeVariant = variant;
            const AppTheme theme
                = dark ? AppTheme::getDarkTheme(preferences) : AppTheme::getLightTheme(preferences);
            const SnackLook look = AppSnack::lookFor(AppSnackKind::info, theme);
            EXPECT_GE(Tones::contrastRatio(look.actionColor, look.background), 4.5)
                << int(variant) << " dark " << dark;
        }
    }
    // The loop examines computed looks only; a bar actually shown must use the same action colour
    // for the current theme.
    const Task<bool> undone
        = showUndoSnackBar(page, QStringLiteral("Play deleted"), QStringLiteral("Undo"));
    const SnackBar* bar = AppSnack::current(&window);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(
        bar->look().actionColor, AppSnack::lookFor(AppSnackKind::info, currentTheme()).actionColor);
}

// The Task tells whether the deletion stands: false once Undo is pressed, true when the bar goes
// for another reason, here replacement or timeout.
TEST_F(ShellWidgetTest, UndoReportsFalseOnceWhenPressedAndTrueWhenReplaced)
{
    const Task<bool> undone
        = showUndoSnackBar(page, QStringLiteral("Play deleted"), QStringLiteral("Undo"));
    SnackBar* bar = AppSnack::current(&window);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->duration(), 5000ms);
    // Pressed twice on purpose: the second press must neither disturb the answer nor complete the
    // Task again.
    bar->pressAction();
    bar->pressAction();
    drainMicrotasks();
    ASSERT_TRUE(undone.isReady());
    EXPECT_FALSE(undone.result());

    const Task<bool> stands
        = showUndoSnackBar(page, QStringLiteral("Folder deleted"), QStringLiteral("Undo"));
    // Another message takes the place of the undo bar, which ends the chance to undo long before
    // the 5000 ms are over.
    showAppSnackBar(page, AppSnackKind::success, QStringLiteral("Saved"));
    drainMicrotasks();
    ASSERT_TRUE(stands.isReady());
    EXPECT_TRUE(stands.result());

    const Task<bool> timedOut
        = showUndoSnackBar(page, QStringLiteral("Moved"), QStringLiteral("Undo"), 2000ms);
    // Exactly the duration given, with no settle() before it, so the bar must close on time and
    // not merely at some later moment.
    scheduler.advance(2000ms);
    drainMicrotasks();
    ASSERT_TRUE(timedOut.isReady());
    EXPECT_TRUE(timedOut.result());
}

} // namespace

} // namespace velmora
